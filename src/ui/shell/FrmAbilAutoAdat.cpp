#include "ui/shell/FrmAbilAutoAdat.h"

#include "core/Dialoghi.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/PostoFinestre.h"
#include "ui/shell/Twips.h"

#include <QCloseEvent>
#include <QList>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int LarghezzaProgetto = 5880;
constexpr int AltezzaProgetto = 2280;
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
    // A tool window: a title and a close box, no minimise or maximise box.
    // Window managers give a transient utility window both, and minimising
    // it hides the main window with it; a toolbar window they give neither
    // (its utility and normal types stay behind it for the others). The
    // type goes on the window the system makes, so it is made now.
    winId();
    setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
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

    ricollocazione.setSingleShot(true);
    ricollocazione.setInterval(0);
    connect(&ricollocazione, &QTimer::timeout, this, &FrmAbilAutoAdat::Ricolloca);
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

void FrmAbilAutoAdat::MostraSospesa()
{
    Mostra();
    Si();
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
    if (!chiusuraDalProgramma && StatoAvvisoAdattativita == AvvisoSospendi) {
        if (!RipristinoPossibileOAvvisa()) {
            evento->ignore();
            return;
        }
        if (!AccodaRipristinoAdattamento()) {
            evento->ignore();
            AvvisaRipristinoNonPreso();
            return;
        }
    }
    StatoAvvisoAdattativita = AvvisoRisposto;
    const bool riservava = caricata && CmdReplace->isVisibleTo(this);
    caricata = false;
    SeguiPrincipale(false);
    evento->accept();
    // The status bar takes back the room it kept for the shrunk window.
    if (riservava)
        Chiama(Pagine.MDIFrm_MDIForm_Resize);
    if (parentWidget())
        parentWidget()->activateWindow();
}

QSize DimensioneAvvisoRidotto(const QRect& replaceTwips)
{
    return QSize(2 * replaceTwips.x() + replaceTwips.width() + 90, 2 * replaceTwips.y() + replaceTwips.height() + 375);
}

QPoint PosizioneAvvisoRidotto(const QSize& finestra, const QRect& schermo, const QRect& barra,
                              const QList<QRect>& valori)
{
    const int scostamento = Pixel(ScostamentoRidotta);
    const int margine = Pixel(MargineSottoCaselle);
    int fondoValori = barra.top();
    for (const QRect& v : valori)
        fondoValori = std::max(fondoValori, v.bottom() + 1);
    if (valori.isEmpty())
        fondoValori = barra.bottom() + 1;
    const auto libera = [&](const QRect& r) {
        return std::none_of(valori.begin(), valori.end(), [&](const QRect& v) { return v.intersects(r); });
    };
    // Under the value boxes at the bar's left, when the screen has room there.
    const QRect sotto(QPoint(barra.left() + scostamento, fondoValori + margine), finestra);
    if (schermo.contains(sotto) && libera(sotto))
        return sotto.topLeft();
    // Otherwise just above the bar, over the page's corner; on the screen.
    QPoint p(barra.left() + scostamento, barra.top() - margine - finestra.height());
    p.setX(std::clamp(p.x(), schermo.left(), std::max(schermo.left(), schermo.right() + 1 - finestra.width())));
    p.setY(std::clamp(p.y(), schermo.top(), std::max(schermo.top(), schermo.bottom() + 1 - finestra.height())));
    return p;
}

QList<QRect> TestiBarra(const QWidget* bar)
{
    // The captions ("Rpm", "Pressure", ...) and the value boxes alike: the
    // fitter reads both while the window blinks (the calibration reads them).
    QList<QRect> testi;
    for (const QWidget* c : bar->findChildren<QWidget*>()) {
        const QString nome = c->objectName();
        if ((nome.startsWith(QLatin1String("Txt")) || nome.startsWith(QLatin1String("Lbl"))) && c->isVisibleTo(bar)
            && c->width() > 0 && c->height() > 0)
            testi.append(QRect(c->mapToGlobal(QPoint(0, 0)), c->size()));
    }
    return testi;
}

void FrmAbilAutoAdat::Ricolloca()
{
    QWidget* proprietario = parentWidget();
    if (!proprietario || StatoAvvisoAdattativita != AvvisoSospendi || !CmdReplace->isVisibleTo(this))
        return;
    // In the room the main window's layout keeps for it beside the status
    // bar (RiservaBarraAvviso), from its frame as the window system draws it.
    move(PostoAvvisoRidotto(DimensioneConCornice(), AmbienteDi(proprietario)).topLeft());
}

QSize FrmAbilAutoAdat::DimensioneConCornice() const
{
    return size().grownBy(CorniceDi(this));
}

int RiservaBarraAvviso()
{
    if (!finestra || !finestra->Caricata() || StatoAvvisoAdattativita != AvvisoSospendi
        || !finestra->CmdReplace->isVisibleTo(finestra))
        return 0;
    return RiservaBarraPerAvviso(finestra->DimensioneConCornice().width());
}

void FrmAbilAutoAdat::SeguiPrincipale(bool segui)
{
    // The main window moved, resized or maximised, or its bar laid out
    // again: the shrunk window goes along, once the layout has settled.
    QList<QObject*> osservati;
    if (QWidget* proprietario = parentWidget())
        osservati << proprietario;
    if (QWidget* bar = Finestre.FrmBar)
        osservati << bar;
    for (QObject* o : osservati) {
        o->removeEventFilter(this);
        if (segui)
            o->installEventFilter(this);
    }
    if (!segui)
        ricollocazione.stop();
}

void FrmAbilAutoAdat::Si()
{
    // The one button left holds its whole caption in every language: a longer
    // one widens it, and the window with it.
    const int serve = CmdReplace->sizeHint().width();
    if (CmdReplace->fontMetrics().horizontalAdvance(CmdReplace->text()) + 2 * CmdReplace->fontMetrics().averageCharWidth()
        > CmdReplace->width())
        CmdReplace->resize(std::max(serve, CmdReplace->width()), CmdReplace->height());
    const QSize d = DimensioneAvvisoRidotto(RettangoloTwips(CmdReplace->geometry()));
    setFixedSize(Pixel(d.width()), Pixel(d.height()));
    CmdSi->setVisible(false);
    CmdNo->setVisible(false);
    TxtMsg->setVisible(false);
    CmdReplace->setVisible(true);
    StatoAvvisoAdattativita = AvvisoSospendi;
    // The main window makes room for it beside the status bar, then it goes there.
    Chiama(Pagine.MDIFrm_MDIForm_Resize);
    Ricolloca();
    SeguiPrincipale(true);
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
    // No ECU answers: nothing can reach the car that holds the suspension;
    // the window stays and says why.
    if (!RipristinoPossibileOAvvisa())
        return;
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

void FrmAbilAutoAdat::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    if (evento->type() != QEvent::LanguageChange || !caricata)
        return;
    CaricaTestiAvviso();
    if (Pagine.MDIFrm_Titolo)
        setWindowTitle(Pagine.MDIFrm_Titolo());
}

bool FrmAbilAutoAdat::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto != TxtMsg && oggetto->isWidgetType() && !isAncestorOf(static_cast<QWidget*>(oggetto))) {
        switch (evento->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::WindowStateChange:
            ricollocazione.start();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(oggetto, evento);
    }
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
            Pagine.FrmAbilAutoAdat_MostraSospesa = nullptr;
        });
        Pagine.FrmAbilAutoAdat_Mostra = [] {
            if (finestra)
                finestra->Mostra();
        };
        Pagine.FrmAbilAutoAdat_Chiudi = [] {
            if (finestra)
                finestra->Chiudi();
        };
        Pagine.FrmAbilAutoAdat_MostraSospesa = [] {
            if (finestra)
                finestra->MostraSospesa();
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
