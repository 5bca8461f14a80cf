#include "ui/shell/FrmAbilAutoAdat.h"

#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ecu/GuardiaAdattamento.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace {

// Twips to pixels (15 to a pixel).
constexpr int Px(int twips) { return twips / 15; }

constexpr int LarghezzaProgetto = Px(5880);
constexpr int AltezzaProgetto = Px(2280);
const QColor Giallo(255, 255, 0);

FrmAbilAutoAdat* finestra = nullptr;

} // namespace

FrmAbilAutoAdat::FrmAbilAutoAdat(QWidget* proprietario)
    : QWidget(proprietario, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmAbilAutoAdat"));
    QFont carattere(QStringLiteral("MS Sans Serif"));
    carattere.setPointSizeF(9.75);
    carattere.setBold(true);
    setFont(carattere);
    setAutoFillBackground(true);

    TxtMsg = new QTextEdit(this);
    TxtMsg->setObjectName(QStringLiteral("TxtMsg"));
    TxtMsg->setReadOnly(true);
    TxtMsg->setFrameStyle(0);
    TxtMsg->setGeometry(Px(143), Px(180), Px(5595), Px(1275));
    QPalette p = TxtMsg->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Button));
    TxtMsg->setPalette(p);
    TxtMsg->installEventFilter(this);

    CmdSi = new QPushButton(this);
    CmdSi->setObjectName(QStringLiteral("CmdSi"));
    CmdSi->setGeometry(Px(225), Px(1620), Px(2355), Px(555));
    CmdNo = new QPushButton(this);
    CmdNo->setObjectName(QStringLiteral("CmdNo"));
    CmdNo->setGeometry(Px(3300), Px(1620), Px(2355), Px(555));
    CmdReplace = new QPushButton(this);
    CmdReplace->setObjectName(QStringLiteral("CmdReplace"));
    CmdReplace->setGeometry(Px(225), Px(90), Px(2355), Px(555));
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
    setFixedSize(LarghezzaProgetto, AltezzaProgetto);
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
    // Replace does. The close is never refused.
    if (!chiusuraDalProgramma && StatoAvvisoAdattativita == AvvisoSospendi)
        AccodaRipristinoAdattamento();
    StatoAvvisoAdattativita = AvvisoRisposto;
    caricata = false;
    evento->accept();
    if (parentWidget())
        parentWidget()->activateWindow();
}

void FrmAbilAutoAdat::Si()
{
    const int larghezza = 2 * CmdReplace->x() + CmdReplace->width() + Px(90);
    const int altezza = 2 * CmdReplace->y() + CmdReplace->height() + Px(375);
    setFixedSize(larghezza, altezza);
    // Over the status bar's corner, at the bottom left of the main window.
    if (const QWidget* proprietario = parentWidget()) {
        const QRect g = proprietario->geometry();
        move(g.left() + Px(225), g.bottom() - altezza - Px(225));
    }
    CmdSi->setVisible(false);
    CmdNo->setVisible(false);
    TxtMsg->setVisible(false);
    CmdReplace->setVisible(true);
    StatoAvvisoAdattativita = AvvisoSospendi;
    if (parentWidget())
        parentWidget()->activateWindow();
}

void FrmAbilAutoAdat::No()
{
    StatoAvvisoAdattativita = AvvisoRisposto;
    NonChiedereAdattativita = 1;
    Scarica();
}

void FrmAbilAutoAdat::Replace()
{
    StatoAvvisoAdattativita = AvvisoRisposto;
    AccodaRipristinoAdattamento();
    Scarica();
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
