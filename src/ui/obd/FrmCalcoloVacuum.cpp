/*
 * A non-modal fixed-size hint window: CaricaMessaggio sets the hint's type, message and caption
 * and brings the window up, and Timer1Tick, every 500 ms while a caption is set, flashes the
 * message yellow and red and refreshes the value box from the live readings. The value text
 * depends on the hint type, the adaptive map's current column and row, and the items of one combo
 * box taken from `colonna`.
 */
#include "ui/obd/FrmCalcoloVacuum.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "ecu/TabelleAdattive.h"
#include "ui/obd/FrmTuning.h"
#include "obd/ModelloMappetta.h"
#include "ui/shell/PostoFinestre.h"
#include "ui/shell/Twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

namespace {
const QColor Giallo(255, 255, 0);
const QColor Rosso(255, 0, 0);
// A value box without a reading.
const QString TestoSenzaLettura = QStringLiteral(" - - ");

// The combo's items in order; a null combo gives an empty list.
QStringList Voci(const QComboBox* c)
{
    QStringList v;
    if (c)
        for (int i = 0; i < c->count(); ++i)
            v << c->itemText(i);
    return v;
}
} // namespace

FrmCalcoloVacuum::FrmCalcoloVacuum(QWidget* proprietario)
    : QWidget(proprietario, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                                | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmCalcoloVacuum"));
    // Closing by the Esc button, the Esc key or the title bar destroys the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    // The sizes here and the rectangles below are in twips, turned into pixels.
    setFixedSize(Pixel(5250), Pixel(1935));

    auto grassetto = [](QWidget* w) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    };
    LblMessaggio = new QLabel(this);
    LblMessaggio->setObjectName(QStringLiteral("LblMessaggio"));
    LblMessaggio->setAlignment(Qt::AlignCenter);
    LblMessaggio->setWordWrap(true);
    LblMessaggio->setAutoFillBackground(true);
    grassetto(LblMessaggio);
    LblVaccumSuggerito = new QLabel(this);
    LblVaccumSuggerito->setObjectName(QStringLiteral("LblVaccumSuggerito"));
    LblVaccumSuggerito->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grassetto(LblVaccumSuggerito);
    // Nothing read yet: the value box says so as every other box does.
    LblPercVac = new QLabel(TestoSenzaLettura, this);
    LblPercVac->setObjectName(QStringLiteral("LblPercVac"));
    LblPercVac->setAlignment(Qt::AlignCenter);
    LblPercVac->setFrameShape(QFrame::Box);
    LblPercVac->setAutoFillBackground(true);
    {
        QPalette p = LblPercVac->palette();
        p.setColor(QPalette::Window, Qt::white);
        LblPercVac->setPalette(p);
    }
    grassetto(LblPercVac);
    CmdEsc = new QPushButton(QStringLiteral("Esc"), this);
    CmdEsc->setObjectName(QStringLiteral("CmdEsc"));
    connect(CmdEsc, &QPushButton::clicked, this, &QWidget::close);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);

    LblMessaggio->setGeometry(RettangoloPixel(90, 75, 5070, 1035));
    LblVaccumSuggerito->setGeometry(RettangoloPixel(90, 1200, 2790, 390));
    LblPercVac->setGeometry(RettangoloPixel(2940, 1200, 1200, 390));
    CmdEsc->setGeometry(RettangoloPixel(4260, 1200, 900, 390));
    // Caption and value box stay hidden until CaricaMessaggio brings a non-empty caption.
    LblVaccumSuggerito->hide();
    LblPercVac->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &FrmCalcoloVacuum::Timer1Tick);
    // The timer runs from construction; its ticks do nothing while the caption is empty.
    Timer1->start();
    if (proprietario)
        posto = new SeguePagina(this);
}

void FrmCalcoloVacuum::CaricaMessaggio(int tipo, const QString& messaggio, const QString& didascalia)
{
    // The type is kept for Timer1Tick, which picks the combo list and the suggestion text by it.
    TipoSuggerimento = tipo;
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    LblVaccumSuggerito->setVisible(!didascalia.isEmpty());
    LblPercVac->setVisible(!didascalia.isEmpty());
    // The message's CR LF line breaks, as a label shows them.
    LblMessaggio->setText(QString(messaggio).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    LblVaccumSuggerito->setText(didascalia);
    // A long caption is written smaller rather than cut.
    QFont f = LblMessaggio->font();
    // The caption shrinks in 0.5 pt steps from the message font until it fits the label with 4 px
    // to spare. For example, from 9 pt it tries 9, 8.5 and so on down to 6.5. When nothing fits,
    // the last size tried, 6.5, stays.
    for (double punti = f.pointSizeF(); punti > 6; punti -= 0.5) {
        f.setPointSizeF(punti);
        if (QFontMetrics(f).horizontalAdvance(didascalia) + 4 <= LblVaccumSuggerito->width())
            break;
    }
    // The caption takes the message label's bold font at the size found.
    LblVaccumSuggerito->setFont(f);
    // Where it covers nothing the fitter works on, and from then on
    // following the page in front (SeguePagina); shown again, it stays.
    if (!isVisible() && posto)
        posto->Colloca();
    show();
    raise();
}

void FrmCalcoloVacuum::Timer1Tick()
{
    // With no caption there is no flashing and the value box keeps its text.
    if (LblVaccumSuggerito->text().isEmpty())
        return;
    QPalette p = LblMessaggio->palette();
    // Any colour other than yellow turns yellow, so the first tick shows yellow; each tick swaps
    // the colour, a full cycle every second.
    p.setColor(QPalette::Window, p.color(QPalette::Window) == Giallo ? Rosso : Giallo);
    LblMessaggio->setPalette(p);
    const QComboBox* lista = nullptr;
    if (colonna)
        lista = TipoSuggerimento == 1 ? colonna->CmbSOH_RPM_ADAT : colonna->CmbSogliaVac;
    // The hint follows the engine's cell only while it is read now; without
    // a reading it names no cell and no value.
    if (!ValoriLiveValidi()) {
        LblPercVac->setText(TestoSenzaLettura);
        return;
    }
    // The live suggestion for the adaptive map's current cell, with the chosen list's items passed
    // as plain text.
    LblPercVac->setText(Mappetta::TestoSuggerimentoLive(TipoSuggerimento, ColonnaMappaAdattiva(), RigaMappaAdattiva(),
                                                        Voci(lista)));
}
