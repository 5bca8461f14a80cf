#include "ui/shell/FrmAbilAutoAdat.h"

#include "core/Dialoghi.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {

constexpr int LarghezzaProgetto = 5880;
constexpr int AltezzaProgetto = 2280;
// The shrunk window's offset from the status bar's corner.
constexpr int ScostamentoRidotta = 225;
// Gap between the status bar's value boxes and the shrunk window below them.
constexpr int MargineSottoCaselle = 45;
const QColor Giallo(255, 255, 0);

// The focus goes back to the main window's function-key column.
void FuocoAiTasti(QWidget* principale)
{
    if (principale)
        principale->activateWindow();
    Chiama(Pagine.Frmtasti_Focus);
}

// The restore was not taken (another request holds the slot): the window
// stays and the user is told to press again.
void AvvisaRipristinoNonPreso()
{
    MostraBox(Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 7), QMessageBox::Ok, QMessageBox::Warning,
              TitoloApplicazione);
}

FrmAbilAutoAdat* finestra = nullptr;

} // namespace

FrmAbilAutoAdat::FrmAbilAutoAdat(QWidget* proprietario)
    : QWidget(proprietario, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAbilAutoAdat"));
    setFont(CarattereProgetto(9.75, true));
    setAutoFillBackground(true);

    TxtMsg = new QTextEdit(this);
    TxtMsg->setObjectName(QStringLiteral("TxtMsg"));
    TxtMsg->setReadOnly(true);
    TxtMsg->setFrameStyle(0);
    TxtMsg->setGeometry(RettangoloPixel(143, 180, 5595, 1275));
    QPalette p = TxtMsg->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    TxtMsg->setPalette(p);
    TxtMsg->installEventFilter(this);

    CmdSi = new QPushButton(this);
    CmdSi->setObjectName(QStringLiteral("CmdSi"));
    CmdSi->setGeometry(RettangoloPixel(225, 1620, 2355, 555));
    CmdNo = new QPushButton(this);
    CmdNo->setObjectName(QStringLiteral("CmdNo"));
    CmdNo->setGeometry(RettangoloPixel(3300, 1620, 2355, 555));
    CmdReplace = new QPushButton(this);
    CmdReplace->setObjectName(QStringLiteral("CmdReplace"));
    CmdReplace->setGeometry(RettangoloPixel(225, 90, 2355, 555));
    CmdReplace->setVisible(false);

    connect(CmdSi, &QPushButton::clicked, this, &FrmAbilAutoAdat::Si);
    connect(CmdNo, &QPushButton::clicked, this, &FrmAbilAutoAdat::No);
    connect(CmdReplace, &QPushButton::clicked, this, &FrmAbilAutoAdat::Replace);
}

void FrmAbilAutoAdat::Carica()
{
    CaricaTestiAvviso();
    StatoAvvisoAdattativita = AvvisoInAttesa;
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    if (Pagine.MDIFrm_Titolo)
        setWindowTitle(Pagine.MDIFrm_Titolo());
    else if (parentWidget())
        setWindowTitle(parentWidget()->windowTitle());

    // Design size and colours, centred on the owner (or the screen).
    QPalette p = palette();
    p.setColor(QPalette::Window, QPalette().color(QPalette::Button));
    setPalette(p);
    setFixedSize(Pixel(LarghezzaProgetto), Pixel(AltezzaProgetto));
    QRect sopra;
    if (parentWidget())
        sopra = parentWidget()->frameGeometry();
    else if (const QScreen* schermo = QGuiApplication::primaryScreen())
        sopra = schermo->availableGeometry();
    if (sopra.isValid())
        move(sopra.center() - QPoint(width() / 2, height() / 2));

    CmdSi->setVisible(true);
    CmdNo->setVisible(true);
    TxtMsg->setVisible(true);
    CmdReplace->setVisible(false);
    caricata = true;
}

void FrmAbilAutoAdat::CaricaTestiAvviso()
{
    const QString& m = MarcatoreAvvisoAdattativita;
    // A missing section leaves the text and captions empty.
    const bool trovato = Lingue.CercaMarcatore(m) <= Lingue.UboundVoci();
    auto testo = [&](int j) { return trovato ? Lingue.TestoSezione(m, j) : QString(); };
    TxtMsg->setPlainText(testo(1) + QStringLiteral("\n\n") + testo(2));
    TxtMsg->selectAll();
    TxtMsg->setAlignment(Qt::AlignHCenter);
    QTextCursor c = TxtMsg->textCursor();
    c.clearSelection();
    TxtMsg->setTextCursor(c);
    CmdSi->setText(testo(3));
    CmdNo->setText(testo(4));
    CmdReplace->setText(testo(5));
}

void FrmAbilAutoAdat::Mostra()
{
    if (!caricata)
        Carica();
    show();
    raise();
}

void FrmAbilAutoAdat::Scarica()
{
    chiusuraDalProgramma = true;
    close();
    chiusuraDalProgramma = false;
}

void FrmAbilAutoAdat::Chiudi()
{
    if (caricata)
        Scarica();
}

void FrmAbilAutoAdat::closeEvent(QCloseEvent* evento)
{
    // Closed by hand while the adaptation is suspended: set it again, as
    // Replace does; when the restore cannot be queued now the window stays,
    // so the suspension is not forgotten. The program's close always goes.
    if (!chiusuraDalProgramma && StatoAvvisoAdattativita == AvvisoSospendi && !AccodaRipristinoAdattamento()) {
        evento->ignore();
        AvvisaRipristinoNonPreso();
        return;
    }
    StatoAvvisoAdattativita = AvvisoRisposto;
    caricata = false;
    evento->accept();
    if (parentWidget())
        parentWidget()->activateWindow();
}

QSize DimensioneAvvisoRidotto(const QRect& replaceTwips)
{
    return QSize(2 * replaceTwips.x() + replaceTwips.width() + 90, 2 * replaceTwips.y() + replaceTwips.height() + 375);
}

QPoint PosizioneAvvisoRidotto(const QPoint& principaleTwips, const QPoint& barraTwips, int fondoCaselleTwips)
{
    return principaleTwips + barraTwips + QPoint(ScostamentoRidotta, fondoCaselleTwips + MargineSottoCaselle);
}

void FrmAbilAutoAdat::Si()
{
    const QSize d = DimensioneAvvisoRidotto(RettangoloTwips(CmdReplace->geometry()));
    setFixedSize(Pixel(d.width()), Pixel(d.height()));
    if (QWidget* proprietario = parentWidget()) {
        if (const QWidget* bar = Finestre.FrmBar; bar && proprietario->isAncestorOf(bar)) {
            // At the status bar's left, under its value boxes: the engine
            // speed and the other values stay in sight while it blinks (the
            // calibration reads them). Its place in the main window, the
            // main window's place on the screen.
            const QPoint barra = bar->mapTo(proprietario, QPoint(0, 0));
            const QWidget* caselle = bar->findChild<QWidget*>(QStringLiteral("TxtBarRpm"));
            const int fondo = caselle ? caselle->mapTo(bar, QPoint(0, caselle->height())).y() : bar->height();
            const QPoint p = PosizioneAvvisoRidotto(QPoint(Twips(proprietario->x()), Twips(proprietario->y())),
                                                    QPoint(Twips(barra.x()), Twips(barra.y())), Twips(fondo));
            move(Pixel(p.x()), Pixel(p.y()));
        } else {
            // No status bar yet: the main window's bottom left.
            const QRect g = proprietario->geometry();
            move(g.left() + Pixel(ScostamentoRidotta), g.bottom() - height() - Pixel(ScostamentoRidotta));
        }
    }
    CmdSi->setVisible(false);
    CmdNo->setVisible(false);
    TxtMsg->setVisible(false);
    CmdReplace->setVisible(true);
    StatoAvvisoAdattativita = AvvisoSospendi;
    FuocoAiTasti(parentWidget());
}

void FrmAbilAutoAdat::No()
{
    StatoAvvisoAdattativita = AvvisoRisposto;
    NonChiedereAdattativita = 1;
    Scarica();
    FuocoAiTasti(parentWidget());
}

void FrmAbilAutoAdat::Replace()
{
    if (!AccodaRipristinoAdattamento()) {
        // Still suspended: the window keeps blinking until the restore is taken.
        AvvisaRipristinoNonPreso();
        return;
    }
    StatoAvvisoAdattativita = AvvisoRisposto;
    Scarica();
    FuocoAiTasti(parentWidget());
}

void FrmAbilAutoAdat::Lampeggio()
{
    QPalette p = palette();
    const bool giallo = p.color(QPalette::Window) == Giallo;
    p.setColor(QPalette::Window, giallo ? QPalette().color(QPalette::Button) : Giallo);
    setPalette(p);
}

bool FrmAbilAutoAdat::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The text never keeps the focus: it goes to the first visible button.
    if (oggetto == TxtMsg && evento->type() == QEvent::FocusIn) {
        for (QPushButton* b : {CmdSi, CmdNo, CmdReplace})
            if (b->isVisible()) {
                b->setFocus();
                break;
            }
    }
    return QWidget::eventFilter(oggetto, evento);
}

FrmAbilAutoAdat* CreaFrmAbilAutoAdat(QWidget* proprietario)
{
    if (!finestra) {
        finestra = new FrmAbilAutoAdat(proprietario);
        QObject::connect(finestra, &QObject::destroyed, [] {
            finestra = nullptr;
            Pagine.FrmAbilAutoAdat_Mostra = nullptr;
            Pagine.FrmAbilAutoAdat_Chiudi = nullptr;
        });
        Pagine.FrmAbilAutoAdat_Mostra = [] {
            if (finestra)
                finestra->Mostra();
        };
        Pagine.FrmAbilAutoAdat_Chiudi = [] {
            if (finestra)
                finestra->Chiudi();
        };
    }
    return finestra;
}

FrmAbilAutoAdat* FinestraAvvisoAdattativita() { return finestra; }

void LampeggiaAvvisoAdattativita()
{
    if (finestra && StatoAvvisoAdattativita == AvvisoSospendi)
        finestra->Lampeggio();
}
