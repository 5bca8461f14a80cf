/*
 * Logger page: a toolbar, one label per channel with a show/hide box, a chart, a time scrollbar, a
 * progress bar and a pick list of signals. The channel table CanaliLogger drives labels, colours,
 * baselines and zoom, and every change is written back through SalvaSetup. PlottaGrafico redraws
 * the chart from CampioniLive and the Grafico state. StatoLogger 0 means a loaded trace that zoom,
 * step and scroll move through, and 1 means recording, where DrawLineeRunMode extends the chart
 * one sample per call. The constructor hooks page callbacks into Pagine, and the destructor clears
 * them.
 */
#include "ui/logger/FrmLogger.h"

#include "core/Dialoghi.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "core/ModGlobFunct.h"
#include "core/Tempo.h"
#include "files/Archivio.h"
#include "logger/FileTraccia.h"
#include "ui/logger/FrmReplay.h"
#include "ui/logger/LayoutLogger.h"
#include "ui/logger/PctGrafico.h"
#include "logger/Registrazione.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/DimensioneCheEntra.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Section key for every Lingue.TestoSezione text of this page; the numbers passed with it pick the
// tooltip or message.
const QString Marcatore = QStringLiteral("[Frm_Logger]");
constexpr int PaginaLogger = 1;

// The style hint lets Qt pick some sans serif face when no font of that family is installed.
QFont CaratterePagina(double punti)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    return f;
}

// Toolbar pictures, drawn here: a fitter reads them at a glance.
QIcon Icona(const QString& nome)
{
    // A name that matches no branch below gets a blank transparent picture.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor scuro(40, 40, 40);
    p.setPen(QPen(scuro, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (nome == QLatin1String("OptRun_0")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 0, 0));
        p.drawEllipse(QPointF(24, 24), 14, 14);
    } else if (nome == QLatin1String("OptRun_1")) {
        p.setPen(Qt::NoPen);
        p.setBrush(scuro);
        p.drawRect(11, 11, 26, 26);
    } else if (nome == QLatin1String("CmdOpen")) {
        p.setBrush(QColor(240, 200, 80));
        p.drawPolygon(QPolygonF({QPointF(6, 14), QPointF(18, 14), QPointF(22, 18), QPointF(42, 18), QPointF(42, 38),
                                 QPointF(6, 38)}));
    } else if (nome == QLatin1String("CmdSaveLogOsc")) {
        p.setBrush(QColor(70, 110, 200));
        p.drawRect(8, 8, 32, 32);
        p.setBrush(Qt::white);
        p.drawRect(15, 8, 18, 11);
    } else if (nome == QLatin1String("CmdEsporta")) {
        p.setBrush(Qt::white);
        p.drawRect(8, 6, 26, 36);
        for (int y : {16, 24, 32})
            p.drawLine(13, y, 29, y);
        p.setPen(QPen(QColor(0, 140, 0), 4));
        p.drawLine(QPointF(28, 28), QPointF(44, 28));
        p.drawLine(QPointF(38, 22), QPointF(44, 28));
        p.drawLine(QPointF(38, 34), QPointF(44, 28));
    }
    return QIcon(pm);
}

// Room kept clear each side of a toolbar caption, pixels.
constexpr int MargineTestoPulsante = 3;

// The buttons that read as a caption: their text in the page's own font, so
// that it is drawn at a size a fitter reads, never scaled down with a picture.
QString TestoPulsante(const QString& nome)
{
    // Built once. A name missing from the map yields an empty string, and the constructor then
    // gives that button a drawn icon instead.
    static const QMap<QString, QString> testi = {
        {QStringLiteral("CmdZoomOut"), QStringLiteral("Y\u2212")}, {QStringLiteral("CmdZoomIn"), QStringLiteral("Y+")},
        {QStringLiteral("CmdUp"), QStringLiteral("\u25B2")},       {QStringLiteral("CmdDw"), QStringLiteral("\u25BC")},
        {QStringLiteral("CmdPrev"), QStringLiteral("<<")},         {QStringLiteral("CmdZOut"), QStringLiteral("T\u2212")},
        {QStringLiteral("CmdReset"), QStringLiteral("\u2261")},    {QStringLiteral("CmdZin"), QStringLiteral("T+")},
        {QStringLiteral("CmdNext"), QStringLiteral(">>")},
    };
    return testi.value(nome);
}

// Tick shown in a channel's PctMostra box while the channel is visible.
QPixmap Segno()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(2, 6), QPointF(5, 9));
    p.drawLine(QPointF(5, 9), QPointF(10, 3));
    return pm;
}

// The low byte is red, the next byte green and the third blue; the top byte is ignored. Example:
// 0x0000FF gives "#ff0000".
QString NomeColore(uint32_t c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

FrmLogger::FrmLogger(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmLogger"));
    setAutoFillBackground(true);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // A button with a caption from TestoPulsante is text only; any other button shows its drawn
    // icon. NoFocus keeps a click from taking keyboard focus away from the page.
    const auto pulsante = [this](const QString& nome) {
        auto* b = new QToolButton(Frame1);
        b->setObjectName(nome);
        if (const QString testo = TestoPulsante(nome); !testo.isEmpty()) {
            b->setText(testo);
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            b->setIcon(Icona(nome));
        }
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    CmdOpen = pulsante(QStringLiteral("CmdOpen"));
    CmdSaveLogOsc = pulsante(QStringLiteral("CmdSaveLogOsc"));
    CmdEsporta = pulsante(QStringLiteral("CmdEsporta"));
    OptRun[0] = pulsante(QStringLiteral("OptRun_0"));
    OptRun[1] = pulsante(QStringLiteral("OptRun_1"));
    CmdZoomOut = pulsante(QStringLiteral("CmdZoomOut"));
    CmdZoomIn = pulsante(QStringLiteral("CmdZoomIn"));
    CmdUp = pulsante(QStringLiteral("CmdUp"));
    CmdDw = pulsante(QStringLiteral("CmdDw"));
    CmdPrev = pulsante(QStringLiteral("CmdPrev"));
    CmdZOut = pulsante(QStringLiteral("CmdZOut"));
    CmdReset = pulsante(QStringLiteral("CmdReset"));
    CmdZin = pulsante(QStringLiteral("CmdZin"));
    CmdNext = pulsante(QStringLiteral("CmdNext"));
    // QButtonGroup is exclusive by default, so only one of record (id 0) and stop (id 1) is
    // checked at a time.
    gruppoRun = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        OptRun[i]->setCheckable(true);
        gruppoRun->addButton(OptRun[i], i);
    }
    // The page opens in the stopped state.
    OptRun[1]->setChecked(true);
    connect(gruppoRun, &QButtonGroup::idClicked, this, [this](int id) { OptRun_Click(id); });
    // Save and export stay off until a recording stops or a trace is loaded.
    CmdSaveLogOsc->setEnabled(false);
    CmdEsporta->setEnabled(false);

    // Pairs each toolbar button with its handler, and the loop below connects each click to that
    // member function.
    const std::pair<QToolButton*, void (FrmLogger::*)()> clic[] = {
        {CmdZoomIn, &FrmLogger::CmdZoomIn_Click}, {CmdZoomOut, &FrmLogger::CmdZoomOut_Click},
        {CmdUp, &FrmLogger::CmdUp_Click},         {CmdDw, &FrmLogger::CmdDw_Click},
        {CmdReset, &FrmLogger::CmdReset_Click},   {CmdZin, &FrmLogger::CmdZin_Click},
        {CmdZOut, &FrmLogger::CmdZOut_Click},     {CmdNext, &FrmLogger::CmdNext_Click},
        {CmdPrev, &FrmLogger::CmdPrev_Click},     {CmdOpen, &FrmLogger::CmdOpen_Click},
        {CmdSaveLogOsc, &FrmLogger::CmdSaveLogOsc_Click}, {CmdEsporta, &FrmLogger::CmdEsporta_Click}};
    for (const auto& [b, azione] : clic)
        connect(b, &QToolButton::clicked, this, [this, azione] { (this->*azione)(); });

    // Each channel label owns its PctMostra box. Both widgets send their mouse presses through
    // eventFilter.
    for (int i = 0; i < NumeroCanaliLogger; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LblSignal_%1").arg(i));
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setContentsMargins(4, 0, 18, 0);
        l->installEventFilter(this);
        LblSignal[i] = l;
        auto* m = new QLabel(l);
        m->setObjectName(QStringLiteral("PctMostra_%1").arg(i));
        m->setAutoFillBackground(true);
        m->setStyleSheet(QStringLiteral("background: white;"));
        m->setCursor(Qt::PointingHandCursor);
        m->installEventFilter(this);
        PctMostra[i] = m;
    }
    LblTime2 = new QLabel(this);
    LblTime2->setObjectName(QStringLiteral("LblTime2"));
    LblObdVal = new QLabel(this);
    LblObdVal->setObjectName(QStringLiteral("LblObdVal"));
    LblObdVal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (QLabel* l : {LblTime2, LblObdVal})
        l->setStyleSheet(QStringLiteral("QLabel { background: black; color: rgb(0,255,0); padding-left: 4px; }"));

    Pct = new PctGrafico(this);
    Pct->setObjectName(QStringLiteral("Pct"));
    // Movement left of the chart's start leaves the readouts as they are.
    Pct->MouseMosso = [this](double x) {
        if (x >= Grafico.XInizioGrafico)
            VisualizzaValoriCursore(x);
    };
    // The arrows sit on the chart but pass mouse events through, so Pct still receives the moves
    // that drive the cursor.
    for (int i = 0; i < NumeroCanaliLogger; ++i) {
        auto* f = new QLabel(QStringLiteral(">"), Pct);
        f->setObjectName(QStringLiteral("LblFreccia_%1").arg(i));
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        f->setStyleSheet(QStringLiteral("QLabel { background: transparent; font-weight: bold; }"));
        LblFreccia[i] = f;
    }
    ScrlTime = new QScrollBar(Qt::Horizontal, Pct);
    ScrlTime->setObjectName(QStringLiteral("ScrlTime"));
    // Without tracking, valueChanged fires only when a drag ends. sliderMoved drives the live time
    // preview, and valueChanged does the jump.
    ScrlTime->setTracking(false);
    ScrlTime->hide();
    // The filter hides the time preview when a key is released on the bar.
    ScrlTime->installEventFilter(this);
    connect(ScrlTime, &QScrollBar::sliderMoved, this, [this](int v) { ScrlTime_Scroll(v); });
    connect(ScrlTime, &QScrollBar::valueChanged, this, [this](int v) { ScrlTime_Change(v); });
    LblTempoScroll = new QLabel(Pct);
    LblTempoScroll->setObjectName(QStringLiteral("LblTempoScroll"));
    LblTempoScroll->setAlignment(Qt::AlignCenter);
    LblTempoScroll->setStyleSheet(
        QStringLiteral("QLabel { background: rgb(64,64,64); color: white; font-weight: bold; font-style: italic; }"));
    LblTempoScroll->hide();
    // LblBarra is the progress frame, and ShpBarra's width is the filled part.
    LblBarra = new QLabel(Pct);
    LblBarra->setObjectName(QStringLiteral("LblBarra"));
    LblBarra->setStyleSheet(QStringLiteral("QLabel { background: rgb(192,192,192); }"));
    ShpBarra = new QWidget(LblBarra);
    ShpBarra->setObjectName(QStringLiteral("ShpBarra"));
    ShpBarra->setStyleSheet(QStringLiteral("background: rgb(0,0,160);"));
    LblBarra->hide();

    LstVar = new QListWidget(this);
    LstVar->setObjectName(QStringLiteral("LstVar"));
    LstVar->setStyleSheet(QStringLiteral("QListWidget { background: rgb(64,64,64); color: white; font-weight: bold; }"));
    LstVar->hide();
    // The list rows are filled in ListaSegnali order, so a row number is also an index into
    // ListaSegnali.
    connect(LstVar, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { ClickLista(LstVar->row(it)); });

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(212, 208, 200));
    setPalette(pal);

    // Creation: defaults, then the setup file and the signal list.
    CanaliLogger = CanaliPredefiniti();
    // Zero-filled samples let the chart be drawn before any trace or recording exists.
    CampioniLive.assign(ValoriPerCampione, 0);
    CampioniObd.assign(ValoriPerCampione, 0);
    SelezionaCanale(0);
    LeggiSetupCanali(PathOsciSetUp, CanaliLogger);
    ListaSegnali = LeggiListaSegnali(PathOsciList);
    const int lingua = Lingue.IdLingua();
    for (const SegnaleLogger& s : ListaSegnali)
        LstVar->addItem(EstraiNomeSegnale(s, lingua));
    ApplicaListaSegnali(CanaliLogger, ListaSegnali, lingua);
    // Records the language the names were built in; CaricaLingua compares against it to decide
    // whether to rename.
    linguaNomi = lingua;
    for (int i = 0; i < NumeroCanaliLogger; ++i) {
        StileCanale(i, false);
        PctMostra[i]->setPixmap(CanaliLogger[i].Visibile ? Segno() : QPixmap());
        LblFreccia[i]->setVisible(CanaliLogger[i].Visibile);
        LblSignal[i]->setText(CanaliLogger[i].NomeSegnale);
        AggiornaEtichettaCanale(i);
    }
    // The loop above styled every channel as unselected, so channel 0 is marked again.
    SelezionaCanale(0);
    CaricaLingua();

    // Esc first closes the signal list if it is open. Every key then goes on to
    // Pagine.GestioneTastoF2.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) {
        if (codice == TastoEsc && LstVar->isVisible())
            LstVar->hide();
        Chiama(Pagine.GestioneTastoF2, codice, shift);
    });

    // These hooks capture this, which is why the destructor sets each one back to nullptr.
    Pagine.FrmLogger_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmLogger_DrawLineeRunMode = [this] { DrawLineeRunMode(); };
    Pagine.FrmLogger_ApriFileLogger = [this] { ApriFileLogger(); };
    Pagine.FrmLogger_OptRun_Click = [this](int i) { OptRun_Click(i); };
    // The play-back window belongs to the main window; it is made when first shown.
    Pagine.FrmReplay_Mostra = [this] {
        // Nothing is shown when CreaFrmReplay returns null.
        if (FrmReplay* r = CreaFrmReplay(window()))
            r->Mostra();
    };
}

FrmLogger::~FrmLogger()
{
    Pagine.FrmLogger_CaricaLingua = nullptr;
    Pagine.FrmLogger_DrawLineeRunMode = nullptr;
    Pagine.FrmLogger_ApriFileLogger = nullptr;
    Pagine.FrmLogger_OptRun_Click = nullptr;
    Pagine.FrmReplay_Mostra = nullptr;
}

// StatoLogger 0 is the idle state in which a loaded trace is browsed; 1 is recording.
bool FrmLogger::Idle() const { return StatoLogger == 0; }

// Recomputed on each call from the chart's current height in twips, so the baselines follow a
// resize.
std::array<int32_t, NumeroCanaliLogger> FrmLogger::LineeBase() const
{
    std::array<int32_t, NumeroCanaliLogger> b{};
    const int h = Twips(Pct->height());
    for (int i = 0; i < NumeroCanaliLogger; ++i)
        b[i] = LineaBase(h, CanaliLogger[i].Offset);
    return b;
}

void FrmLogger::CaricaLingua()
{
    // Maps each toolbar button to its tooltip's number in the Marcatore section; the run buttons
    // use 7 and 8 below.
    struct Suggerimento {
        int offset;
        QToolButton* FrmLogger::*pulsante;
    };
    const Suggerimento tabella[] = {
        {1, &FrmLogger::CmdZoomOut}, {2, &FrmLogger::CmdZoomIn}, {3, &FrmLogger::CmdUp},    {4, &FrmLogger::CmdDw},
        {5, &FrmLogger::CmdOpen},    {6, &FrmLogger::CmdSaveLogOsc}, {9, &FrmLogger::CmdPrev}, {10, &FrmLogger::CmdZOut},
        {11, &FrmLogger::CmdReset},  {12, &FrmLogger::CmdZin},   {13, &FrmLogger::CmdNext},
    };
    for (const Suggerimento& s : tabella)
        (this->*s.pulsante)->setToolTip(Lingue.TestoSezione(Marcatore, s.offset));
    OptRun[0]->setToolTip(Lingue.TestoSezione(Marcatore, 7));
    OptRun[1]->setToolTip(Lingue.TestoSezione(Marcatore, 8));

    // The signal names and the readouts already on the page speak the new
    // language at once, as a page opened in it would.
    const int lingua = Lingue.IdLingua();
    // The tooltips are refreshed on every call. The names and readouts change only when the
    // language differs from the one they were built in.
    if (linguaNomi == lingua)
        return;
    // Bounded by both counts, so a list and a signal table of different lengths cannot index past
    // either one.
    for (int r = 0; r < LstVar->count() && r < static_cast<int>(ListaSegnali.size()); ++r)
        LstVar->item(r)->setText(EstraiNomeSegnale(ListaSegnali[static_cast<size_t>(r)], lingua));
    // A copy of the old names is kept, because the labels are matched by the name they showed
    // before RinominaCanali changed it.
    const TabellaCanali prima = CanaliLogger;
    RinominaCanali(CanaliLogger, ListaSegnali, linguaNomi, lingua);
    for (int i = 0; i < NumeroCanaliLogger; ++i) {
        const QString vecchio = prima[i].NomeSegnale;
        const QString testo = LblSignal[i]->text();
        // Only the leading name is swapped, and the rest of the label is kept. Example: "name
        // [x2]" becomes "newname [x2]". A label that does not start with the old name is left
        // alone.
        if (!vecchio.isEmpty() && testo.startsWith(vecchio))
            LblSignal[i]->setText(CanaliLogger[i].NomeSegnale + testo.mid(vecchio.size()));
    }
    for (QLabel* l : {LblTime2, LblObdVal})
        l->setText(Lingue.Ritraduci(l->text(), linguaNomi, lingua));
    // Updated last, because RinominaCanali and Ritraduci both need the old language.
    linguaNomi = lingua;
}

void FrmLogger::SelezionaCanale(int indice)
{
    // An out-of-range index leaves the current selection and styles untouched.
    if (indice < 0 || indice >= NumeroCanaliLogger)
        return;
    StileCanale(CanaleSelezionato, false);
    CanaleSelezionato = indice;
    StileCanale(CanaleSelezionato, true);
}

void FrmLogger::StileCanale(int i, bool selezionato)
{
    const QString colore = NomeColore(CanaliLogger[i].Colore);
    // A selected channel shows its colour as background with black text. The others show coloured
    // text on black.
    LblSignal[i]->setStyleSheet(selezionato ? QStringLiteral("QLabel { background: %1; color: black; }").arg(colore)
                                            : QStringLiteral("QLabel { background: black; color: %1; }").arg(colore));
    LblFreccia[i]->setStyleSheet(
        QStringLiteral("QLabel { background: transparent; font-weight: bold; color: %1; }").arg(colore));
}

void FrmLogger::AggiornaEtichettaCanale(int i)
{
    const CanaleLogger& c = CanaliLogger[i];
    // A hidden channel's label is blank. A visible one reads its name and zoom, such as "name
    // [x4]" at zoom 4.
    LblSignal[i]->setText(c.Visibile ? c.NomeSegnale + QLatin1String(" [x") + QString::number(c.Zoom)
                                           + QLatin1Char(']')
                                     : QString());
}

void FrmLogger::SalvaSetup()
{
    // The warning shows only on the first failed save, because erroreSetupMostrato is never
    // cleared here; later failures are silent.
    if (SalvaSetupCanali(PathOsciSetUp, CanaliLogger) || erroreSetupMostrato)
        return;
    // The change holds for this run; the fitter hears of it once.
    erroreSetupMostrato = true;
    MostraBox(Lingue.TestoSezione(Marcatore, 19) + QLatin1String("\n\n") + PathOsciSetUp, QMessageBox::Ok,
              QMessageBox::Warning, TitoloApplicazione);
}

void FrmLogger::MostraLista(int indice)
{
    // ClickLista ignores any call while the current signal's row is being preselected.
    BloccoClickLista = true;
    for (int r = 0; r < LstVar->count(); ++r)
        if (LstVar->item(r)->text() == CanaliLogger[indice].NomeSegnale)
            LstVar->setCurrentRow(r);
    BloccoClickLista = false;
    const QRect l = LblSignal[indice]->geometry();
    // The list opens over the channel's label. It is capped at 260 pixels high and at the room
    // left below the label, less 4.
    LstVar->setGeometry(l.left(), l.top(), l.width(), std::min(height() - l.top() - 4, 260));
    LstVar->show();
    LstVar->raise();
}

void FrmLogger::ClickLista(int riga)
{
    // Rejects re-entry and any row outside ListaSegnali.
    if (BloccoClickLista || riga < 0 || riga >= int(ListaSegnali.size()))
        return;
    BloccoClickLista = true;
    // The change goes to the selected channel; eventFilter selected it before the list opened.
    CanaleLogger& c = CanaliLogger[CanaleSelezionato];
    const SegnaleLogger& s = ListaSegnali[size_t(riga)];
    c.Campo = s.Campo;
    c.Scala = s.Scala;
    c.Unita = s.Unita;
    c.NomeSegnale = EstraiNomeSegnale(s, Lingue.IdLingua());
    AggiornaEtichettaCanale(CanaleSelezionato);
    LstVar->hide();
    SalvaSetup();
    // The trace file is read again only when one is loaded and the page is idle. During a
    // recording, only the chart is redrawn.
    if (!PathTraccia.isEmpty() && Idle()) {
        // The trace is read again with the channel's new field.
        MostraProgresso(true);
        // The fill spans the bar's inner width, 60 twips in from each side, matching ShpBarra's
        // position set in Disponi.
        const int larghezza = LblBarra->width() - Pixel(120);
        CampioniTraccia t =
            CaricaFileLog(PathTraccia, CanaliLogger, Messaggi.size() > MsgLive ? Messaggi[MsgLive] : Messaggio{},
                          Messaggi.size() > MsgObd ? Messaggi[MsgObd] : Messaggio{}, [this, larghezza](double f) {
                              ShpBarra->resize(int(larghezza * f), ShpBarra->height());
                              ShpBarra->repaint();
                          });
        CampioniLive = std::move(t.live);
        CampioniObd = std::move(t.obd);
        MostraProgresso(false);
    }
    PlottaGrafico();
    BloccoClickLista = false;
}

void FrmLogger::ClickMostra(int i)
{
    CanaleLogger& c = CanaliLogger[i];
    c.Visibile = !c.Visibile;
    PctMostra[i]->setPixmap(c.Visibile ? Segno() : QPixmap());
    LblFreccia[i]->setVisible(c.Visibile);
    AggiornaEtichettaCanale(i);
    SalvaSetup();
    PlottaGrafico();
}

bool FrmLogger::eventFilter(QObject* o, QEvent* e)
{
    // Presses on a channel's box toggle its visibility. Presses on its label select it, and the
    // right button also opens the list. Both are consumed, and all other events go on to QWidget.
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        for (int i = 0; i < NumeroCanaliLogger; ++i) {
            if (o == PctMostra[i]) {
                ClickMostra(i);
                return true;
            }
            if (o == LblSignal[i]) {
                SelezionaCanale(i);
                if (me->button() == Qt::RightButton)
                    MostraLista(i);
                return true;
            }
        }
    }
    // Only sliderMoved shows the preview, so a key release on the bar clears it.
    if (o == ScrlTime && e->type() == QEvent::KeyRelease)
        LblTempoScroll->hide();
    return QWidget::eventFilter(o, e);
}

// --- chart -------------------------------------------------------------------------

void FrmLogger::PlottaGrafico()
{
    Frame1->setEnabled(false);
    const bool idle = Idle();
    // All sizes are passed in twips. The idle flag tells CalcolaGrafico whether it is drawing a
    // whole trace or the start of a live recording.
    DisegnoGrafico d = CalcolaGrafico(CampioniLive, Grafico, CanaliLogger, LineeBase(), Twips(Pct->width()),
                                      Twips(Pct->height()), idle);
    Grafico.XFineGrafico = d.XFineGrafico;
    Pct->Ridisegna(d, CanaliLogger, LineeBase());
    XCampioni = std::move(d.XCampioni);
    // While recording, only the first X is kept; DrawLineeRunMode appends one entry per sample.
    if (!idle)
        XCampioni.resize(1); // the live drawing fills it while recording
    // CmdNext changes only when CalcolaGrafico returns a state for it.
    if (d.cmdNext)
        CmdNext->setEnabled(*d.cmdNext);
    for (int i = 0; i < NumeroCanaliLogger; ++i)
        LblFreccia[i]->setVisible(CanaliLogger[i].Visibile);
    Frame1->setEnabled(true);
}

TestiObdLogger FrmLogger::TestiObd() const
{
    // Texts 15 to 18 of the section label the OBD readout.
    return {Lingue.TestoSezione(Marcatore, 15), Lingue.TestoSezione(Marcatore, 16), Lingue.TestoSezione(Marcatore, 17),
            Lingue.TestoSezione(Marcatore, 18)};
}

void FrmLogger::VisualizzaValoriCursore(double x)
{
    Pct->ImpostaCursore(x);
    // When idle, the reading comes from the loaded samples. While recording, it comes from the
    // live message log through IndiciCampioni and the first logger time.
    const LetturaCursore l =
        Idle() ? LetturaIdle(x, Grafico, XCampioni, CampioniLive, CampioniObd, CanaliLogger, TestiObd())
               : LetturaRegistrazione(x, XCampioni, IndiciCampioni, LogMessaggiLive, LogMessaggiObd, TempiLogger[0],
                                      CanaliLogger, TestiObd());
    // When no sample lies under x, every readout keeps its old text.
    if (!l.trovata)
        return;
    for (int j = 0; j < NumeroCanaliLogger; ++j)
        if (l.etichette[j] && LblSignal[j]->text() != *l.etichette[j])
            LblSignal[j]->setText(*l.etichette[j]);
    if (l.tempo && LblTime2->text() != *l.tempo)
        LblTime2->setText(*l.tempo);
    if (l.obd && LblObdVal->text() != *l.obd)
        LblObdVal->setText(*l.obd);
}

// --- navigation ---------------------------------------------------------------------

void FrmLogger::ZoomCanale(bool ingrandisci)
{
    CanaleLogger& c = CanaliLogger[CanaleSelezionato];
    // ZoomVerticale gets the channel's field, current zoom and direction, and returns the new
    // zoom.
    c.Zoom = ZoomVerticale(c.Campo, c.Zoom, ingrandisci);
    SalvaSetup();
    VisualizzaValoriCursore(Pct->Cursore());
    PlottaGrafico();
}

void FrmLogger::CmdZoomIn_Click() { ZoomCanale(true); }
void FrmLogger::CmdZoomOut_Click() { ZoomCanale(false); }

void FrmLogger::SpostaCanale(bool su)
{
    CanaleLogger& c = CanaliLogger[CanaleSelezionato];
    c.Offset = su ? OffsetSu(c.Offset) : OffsetGiu(c.Offset);
    SalvaSetup();
    // Disponi moves the channel's arrow to the new baseline and redraws the chart, so no separate
    // PlottaGrafico is needed.
    Disponi();
    VisualizzaValoriCursore(Pct->Cursore());
}

void FrmLogger::CmdUp_Click() { SpostaCanale(true); }
void FrmLogger::CmdDw_Click() { SpostaCanale(false); }

void FrmLogger::CmdReset_Click()
{
    // Offsets are reset for all channels at once; Disponi then repositions the arrows and redraws.
    DistribuisciLineeBase(CanaliLogger);
    Disponi();
    SalvaSetup();
}

void FrmLogger::ApplicaZoomTempo(const PassoZoomTempo& p)
{
    Grafico.ZoomTempo = p.zoom;
    // Each button changes only when the zoom step reports a state for it.
    if (p.cmdZin)
        CmdZin->setEnabled(*p.cmdZin);
    if (p.cmdZOut)
        CmdZOut->setEnabled(*p.cmdZOut);
    PlottaGrafico();
    VisualizzaValoriCursore(Pct->Cursore());
}

void FrmLogger::CmdZin_Click() { ApplicaZoomTempo(ZoomTempoAvanti(Grafico.ZoomTempo)); }
void FrmLogger::CmdZOut_Click() { ApplicaZoomTempo(ZoomTempoIndietro(Grafico.ZoomTempo)); }

void FrmLogger::ApplicaPassoTempo(const PassoTempo& p)
{
    Grafico.TempoInizioGrafico = p.tempoInizio;
    Grafico.IndiceInizioGrafico = p.indiceInizio;
    PlottaGrafico();
    VisualizzaValoriCursore(Pct->Cursore());
    // The guard stops the valueChanged from this setValue from re-entering ScrlTime_Change. The
    // thumb shows the start index divided by ValoriPerPassoScroll.
    BloccoScrollTempo = true;
    ScrlTime->setValue(Grafico.IndiceInizioGrafico / ValoriPerPassoScroll);
    BloccoScrollTempo = false;
}

void FrmLogger::CmdNext_Click() { ApplicaPassoTempo(PassoAvanti(CampioniLive, Grafico)); }
void FrmLogger::CmdPrev_Click() { ApplicaPassoTempo(PassoIndietro(CampioniLive, Grafico)); }

void FrmLogger::ScrlTime_Scroll(int valore)
{
    // IndiceScroll is the sample index under the thumb. ValoreScrollVisto remembers the dragged
    // value so that ScrlTime_Change can tell a finished drag from a step.
    IndiceScroll = valore * ValoriPerPassoScroll;
    ValoreScrollVisto = valore;
    LblTempoScroll->setText(TestoTempoScroll(CampioniLive, valore));
    LblTempoScroll->show();
    LblTempoScroll->raise();
}

void FrmLogger::ScrlTime_Change(int valore)
{
    if (BloccoScrollTempo)
        return;
    BloccoScrollTempo = true;
    LblTempoScroll->hide();
    // A finished drag arrives with the same value sliderMoved last reported. Any other value comes
    // from an arrow, a page click or a key.
    if (valore == ValoreScrollVisto) {
        // A drag: jump to the sample under the thumb.
        if (IndiceScroll + ValoriPerCampione <= int64_t(CampioniLive.size())) {
            Grafico.TempoInizioGrafico = CampioniLive[size_t(IndiceScroll)];
            Grafico.IndiceInizioGrafico = IndiceScroll;
            PlottaGrafico();
            VisualizzaValoriCursore(Pct->Cursore());
        }
    } else {
        // An arrow, a click beside the thumb or a key: half a chart.
        BloccoScrollTempo = false;
        if (valore > ValoreScrollVisto)
            CmdNext_Click();
        else
            CmdPrev_Click();
        // ApplicaPassoTempo leaves the guard clear, so it is set again before the thumb snaps to
        // where the step actually landed rather than where it was clicked.
        BloccoScrollTempo = true;
        ValoreScrollVisto = Grafico.IndiceInizioGrafico / ValoriPerPassoScroll;
        ScrlTime->setValue(ValoreScrollVisto);
    }
    BloccoScrollTempo = false;
}

// --- layout ---------------------------------------------------------------------------

void FrmLogger::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Disponi();
}

void FrmLogger::Disponi()
{
    // Falls back to 9 points when DimFontSchede is not positive.
    const double punti = DimFontSchede > 0 ? DimFontSchede : 9;
    const QFont carattere = CaratterePagina(punti);
    // Every child gets the page font first; the list and captions are then set bold on top of it.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(carattere);
    QFont grassetto = carattere;
    grassetto.setBold(true);
    LstVar->setFont(grassetto);
    // The toolbar's captions in bold at the page's size, or at the largest
    // size (not below 7 points) at which the widest of them fits its button
    // with a margin each side.
    QList<QToolButton*> testuali;
    for (QToolButton* b : Frame1->findChildren<QToolButton*>())
        if (b->toolButtonStyle() == Qt::ToolButtonTextOnly)
            testuali.append(b);
    // The room is the button's side in pixels, less the margin on each side.
    const int stanza = Pixel(LatoPulsanteLogger) - 2 * MargineTestoPulsante;
    // The measure returns the widest caption's width at size d. Sizes run between punti and
    // min(punti, 7) in half-point steps. When none fits, the smallest is used: 7 for a 9-point
    // page, or punti itself for a 6-point page.
    const double dimensione = DimensioneMassimaCheEntra(punti, std::min(punti, 7.0), 0.5, stanza, [&](double d) {
                                  QFont f = grassetto;
                                  f.setPointSizeF(d);
                                  const QFontMetrics fm(f);
                                  int larghezza = 0;
                                  for (const QToolButton* b : testuali)
                                      larghezza = std::max(larghezza, fm.horizontalAdvance(b->text()));
                                  return larghezza;
                              }).value_or(std::min(punti, 7.0));
    QFont didascalie = grassetto;
    didascalie.setPointSizeF(dimensione);
    for (QToolButton* b : testuali)
        b->setFont(didascalie);
    // One text line's height in twips, which CalcolaLayoutLogger uses to size rows.
    const int riga = Twips(QFontMetrics(carattere).height());
    const LayoutLogger l = CalcolaLayoutLogger(Twips(width()), Twips(height()), riga);
    // Controls are found by object name, so each widget needs the name set in the constructor; a
    // name with no matching widget is skipped.
    for (const auto& [nome, rett] : l.controlli)
        if (QWidget* w = findChild<QWidget*>(nome))
            w->setGeometry(RettangoloPixel(rett));
    const int hPct = Twips(Pct->height());
    // Each arrow sits at its channel's baseline for the chart's current height.
    for (int i = 0; i < NumeroCanaliLogger; ++i)
        LblFreccia[i]->setGeometry(0, Pixel(AltoFreccia(hPct, CanaliLogger[i].Offset)), Pixel(200),
                                   Pixel(AltezzaFreccia));
    ScrlTime->setGeometry(0, 0, Pct->width() - Pixel(60), ScrlTime->sizeHint().height());
    LblTempoScroll->setGeometry(Pct->width() - Pixel(1200), ScrlTime->height(), Pixel(1200), Pixel(330));
    // Centres a progress frame 4800 by 360 twips on the chart.
    LblBarra->setGeometry(Pct->width() / 2 - Pixel(2400), Pct->height() / 2 - Pixel(180), Pixel(4800), Pixel(360));
    ShpBarra->setGeometry(Pixel(60), Pixel(60), ShpBarra->width(), LblBarra->height() - Pixel(120));
    // After a resize, the live sweep starts again at the chart's left edge.
    PlottaGrafico();
    XUltimoCampione = XPuntini = Grafico.XInizioGrafico;
}

void FrmLogger::MostraProgresso(bool visibile)
{
    LblBarra->setVisible(visibile);
    if (visibile) {
        LblBarra->raise();
        ShpBarra->resize(0, LblBarra->height() - Pixel(120));
        // Painted at once, because the load that follows blocks the event loop.
        LblBarra->repaint();
    }
}

// --- recording ------------------------------------------------------------------------

void FrmLogger::OptRun_Click(int indice)
{
    if (indice == 0) {
        // A second record click while already recording does nothing.
        if (StatoLogger == 1)
            return;
        // When the temporary file cannot be started, the stop button is checked again and the
        // error names PathLoggerTmp.
        if (!AvviaRegistrazioneLogger()) {
            // Nothing is recorded without its file.
            OptRun[1]->setChecked(true);
            MostraBox(Lingue.TestoSezione(Marcatore, 20) + QLatin1String("\n\n") + PathLoggerTmp, QMessageBox::Ok,
                      QMessageBox::Critical, TitoloApplicazione);
            return;
        }
        // Each buffer restarts with one element: the sweep's starting point.
        CampioniLive.assign(1, 0);
        CampioniObd.assign(1, 0);
        XCampioni.assign(1, 0);
        IndiciCampioni.assign(1, 0);
        NumeroCampiRun = 0;
        XUltimoCampione = XPuntini = Grafico.XInizioGrafico;
        // Recording always draws at ZoomTempo 100, which is the limit at which CmdZOut is disabled
        // for a loaded trace.
        Grafico.ZoomTempo = 100;
        // Navigation, save, open and export stay off for the whole recording.
        for (QToolButton* b : {CmdNext, CmdPrev, CmdZin, CmdZOut, CmdSaveLogOsc, CmdOpen, CmdEsporta})
            b->setEnabled(false);
        ScrlTime->hide();
        PlottaGrafico();
        OptRun[0]->setChecked(true);
    } else {
        // Stop is shown checked even when nothing was being recorded.
        OptRun[1]->setChecked(true);
        if (StatoLogger != 1)
            return;
        FermaRegistrazioneLogger();
        CmdSaveLogOsc->setEnabled(true);
        CmdOpen->setEnabled(true);
        // Export stays off after a recording stops; it comes back only with a trace opened from a
        // file.
        CmdEsporta->setEnabled(false);
    }
}

void FrmLogger::PlottaPuntiniRunTime()
{
    // Clears one band PassoPuntini wide, marks each visible channel's baseline with a dot there,
    // and advances XPuntini.
    Pct->PulisciBanda(XPuntini, PassoPuntini);
    const auto basi = LineeBase();
    for (int i = 0; i < NumeroCanaliLogger; ++i)
        if (CanaliLogger[i].Visibile)
            Pct->Punto(XPuntini, basi[i], CanaliLogger[i].Colore);
    XPuntini += PassoPuntini;
}

void FrmLogger::DrawLineeRunMode()
{
    // Needs logged data, a valid index, and a live log long enough to hold UltimoIndiceLog.
    if (!LogConDati || IndiceLog < 0 || LogMessaggiLive.size() <= size_t(UltimoIndiceLog))
        return;
    // IndiceLog is the next slot of a ring that wraps after UltimoIndiceLog, so the newest message
    // is the slot before it. Example: IndiceLog 0 gives UltimoIndiceLog and UltimoIndiceLog - 1; 1
    // gives 0 and UltimoIndiceLog; 5 gives 4 and 3.
    const int32_t nuovo = IndiceLog == 0 ? UltimoIndiceLog : IndiceLog - 1;
    const int32_t precedente = IndiceLog == 0 ? UltimoIndiceLog - 1 : (IndiceLog == 1 ? UltimoIndiceLog : IndiceLog - 2);
    // Once the sweep passes the chart's width, the arrays are cut to the samples of the sweep just
    // drawn (at least one) and the count restarts.
    if (Twips(Pct->width()) < XUltimoCampione) {
        // The sweep starts again at the left edge.
        XUltimoCampione = XPuntini = Grafico.XInizioGrafico;
        XCampioni.resize(size_t(std::max(1, NumeroCampiRun)));
        IndiciCampioni.resize(size_t(std::max(1, NumeroCampiRun)));
        NumeroCampiRun = 0;
    }
    const Messaggio& mn = LogMessaggiLive[size_t(nuovo)];
    const Messaggio& mp = LogMessaggiLive[size_t(precedente)];
    // The new x advances by the time between the two messages. It is worked in 64 bits and clamped
    // to half the int32 range so that later sums stay in range.
    const int64_t x64 = int64_t(XUltimoCampione) + int64_t(mn.Tempo) - int64_t(mp.Tempo);
    const int32_t x = int32_t(std::clamp<int64_t>(x64, INT32_MIN / 2, INT32_MAX / 2));
    // The baseline dots catch up only while they lag behind the new sample.
    if (XPuntini < x)
        PlottaPuntiniRunTime();
    Pct->TickCampione(x);
    // Grows both arrays one entry at a time when the sweep outruns them.
    if (size_t(NumeroCampiRun) >= XCampioni.size()) {
        XCampioni.resize(size_t(NumeroCampiRun) + 1);
        IndiciCampioni.resize(size_t(NumeroCampiRun) + 1);
    }
    XCampioni[size_t(NumeroCampiRun)] = x;
    IndiciCampioni[size_t(NumeroCampiRun)] = nuovo;
    ++NumeroCampiRun;
    const auto basi = LineeBase();
    for (int i = 0; i < NumeroCanaliLogger; ++i) {
        const CanaleLogger& c = CanaliLogger[i];
        if (!c.Visibile)
            continue;
        // A field outside the message reads as 0.
        const auto valore = [&](const Messaggio& m) {
            return c.Campo >= 0 && c.Campo < m.NumeroCampi() ? m.Valore[size_t(c.Campo)] : 0;
        };
        const int32_t yN = YValore(basi[i], c.Zoom, valore(mn));
        const int32_t yP = YValore(basi[i], c.Zoom, valore(mp));
        // Draws a step: a horizontal line at the new value back to the last x, then a vertical
        // line at the last x joining the old value to the new one.
        Pct->Linea(x, yN, XUltimoCampione, yN, c.Colore);
        Pct->Linea(XUltimoCampione, yN, XUltimoCampione, yP, c.Colore);
    }
    Pct->Aggiorna();
    // The next sample's step starts from here.
    XUltimoCampione = x;
    // The readout keeps showing the sample under the cursor as the drawing
    // grows, so the values, the time and the banks are never blank boxes
    // while the trace is being recorded.
    VisualizzaValoriCursore(Pct->Cursore());
}

// --- trace files -------------------------------------------------------------------------

void FrmLogger::CaricaTracciaInPagina(bool daSalvataggio)
{
    MostraProgresso(true);
    const int larghezza = LblBarra->width() - Pixel(120);
    CampioniTraccia t =
        CaricaFileLog(PathTraccia, CanaliLogger, Messaggi.size() > MsgLive ? Messaggi[MsgLive] : Messaggio{},
                      Messaggi.size() > MsgObd ? Messaggi[MsgObd] : Messaggio{}, [this, larghezza](double f) {
                          // Painted directly: no window event runs during a load.
                          ShpBarra->resize(int(larghezza * f), ShpBarra->height());
                          ShpBarra->repaint();
                      });
    CampioniLive = std::move(t.live);
    CampioniObd = std::move(t.obd);
    // The scroll range follows the freshly loaded samples.
    ScrlTime->setMaximum(MassimoScroll(CampioniLive));
    MostraProgresso(false);
    Grafico.IndiceInizioGrafico = 0;
    // An empty trace starts at time 0.
    Grafico.TempoInizioGrafico = CampioniLive.empty() ? 0 : CampioniLive[0];
    BloccoScrollTempo = true;
    ScrlTime->setValue(0);
    BloccoScrollTempo = false;
    ValoreScrollVisto = 0;
    CmdSaveLogOsc->setEnabled(false);
    // Set before drawing, because PlottaGrafico and the readout choose the whole-trace path only
    // when Idle() is true.
    StatoLogger = 0;
    PlottaGrafico();
    VisualizzaValoriCursore(Grafico.XInizioGrafico);
    CmdPrev->setEnabled(true);
    // The time zoom runs from 10 to 100; the button that would pass either end is disabled.
    CmdZin->setEnabled(Grafico.ZoomTempo != 10);
    CmdZOut->setEnabled(Grafico.ZoomTempo != 100);
    // A trace just saved from a recording keeps export off; one opened from a file turns it on.
    if (!daSalvataggio)
        CmdEsporta->setEnabled(true);
    ScrlTime->show();
    ScrlTime->raise();
}

// Shows samples that are already in memory, with no file read and no progress bar. Save and the
// zoom buttons are left as they are.
void FrmLogger::MostraTraccia(std::vector<int32_t> live, std::vector<int32_t> obd)
{
    StatoLogger = 0;
    CampioniLive = std::move(live);
    CampioniObd = std::move(obd);
    ScrlTime->setMaximum(MassimoScroll(CampioniLive));
    Grafico.IndiceInizioGrafico = 0;
    Grafico.TempoInizioGrafico = CampioniLive.empty() ? 0 : CampioniLive[0];
    BloccoScrollTempo = true;
    ScrlTime->setValue(0);
    BloccoScrollTempo = false;
    PlottaGrafico();
    VisualizzaValoriCursore(Grafico.XInizioGrafico);
    CmdPrev->setEnabled(true);
    CmdEsporta->setEnabled(true);
    ScrlTime->show();
    ScrlTime->raise();
}

void FrmLogger::CmdOpen_Click()
{
    const QString path = MostraDialogoFile(
        window(), {false, CartellaDati, QStringLiteral("View Files  (*.vfl);;Text Files  (*.txt)")});
    // A cancelled dialog or a missing file leaves the page unchanged.
    if (path.isEmpty() || !EsisteFile(path))
        return;
    Chiama(Pagine.MDIFrm_Clessidra, true);
    // The destructor clears the busy pointer on every return below.
    struct Freccia {
        ~Freccia() { Chiama(Pagine.MDIFrm_Clessidra, false); }
    } freccia; // the pointer comes back however the handler ends
    const QString car = path + QStringLiteral(".car");
    const bool conCar = EsisteFile(car);
    // A file with a .car companion needs a request slot, and a pending request is never
    // overwritten.
    if (conCar && RichiestaPendente != 0) {
        // A pending request is never replaced: the fitter tries again.
        MostraBox(Lingue.TestoSezione(QStringLiteral("[FrmMisc]"), 17), QMessageBox::Ok, QMessageBox::Warning,
                  TitoloApplicazione);
        return;
    }
    // FlagOffline is set only when StatoComunicazione is not 4.
    if (StatoComunicazione != 4)
        FlagOffline = 1;
    // The path and the open flag are set before the branch, so they hold even when the .car file
    // is missing.
    PathTraccia = path;
    ApriLoggerRichiesto = true;
    if (conCar) {
        FileDaCaricare = car;
        RichiestaPendente = RichiestaCaricaFile;
    } else {
        MostraBox(Lingue.TestoSezione(Marcatore, 14), QMessageBox::Ok, QMessageBox::Critical, TitoloApplicazione);
    }
}

void FrmLogger::ApriFileLogger() { CaricaTracciaInPagina(false); }

void FrmLogger::CmdSaveLogOsc_Click()
{
    // Saving works only in StatoLogger 2.
    if (StatoLogger != 2)
        return;
    const QString path =
        MostraDialogoFile(window(), {true, CartellaDati, QStringLiteral("View Files  (*.vfl)"), true});
    if (path.isEmpty())
        return;
    MostraProgresso(true);
    // The copy reports no progress, so the bar is shown full.
    ShpBarra->resize(LblBarra->width() - Pixel(120), ShpBarra->height());
    const bool copiato = CopiaFileLogger(PathLoggerTmp, path);
    MostraProgresso(false);
    if (!copiato) {
        MostraBox(Lingue.TestoSezione(Marcatore, 21) + QLatin1String("\n\n") + path, QMessageBox::Ok,
                  QMessageBox::Critical, TitoloApplicazione);
        return; // still stopped: Save can be tried again
    }
    // The saved copy is read back so the page shows exactly what was written; passing true keeps
    // export off.
    PathTraccia = path;
    CaricaTracciaInPagina(true);
    if (StatoComunicazione != 4) {
        const QString car = path + QStringLiteral(".car");
        // The request stores the .car path only when RichiediOperazione accepts it. A refusal
        // produces a warning that names the companion file.
        if (!RichiediOperazione(RichiestaSalvaFile, true, [car] { FileDaSalvare = car; }))
            MostraBox(Lingue.TestoSezione(Marcatore, 22) + QLatin1String("\n\n") + car, QMessageBox::Ok,
                      QMessageBox::Warning, TitoloApplicazione);
    }
}

void FrmLogger::CmdEsporta_Click()
{
    // Pending events are processed before the modal dialog opens.
    ElaboraEventiPendenti();
    const QString path = MostraDialogoFile(window(), {true, CartellaDati, QStringLiteral("Mod Files (*.txt)"), true});
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file intact.
    QSaveFile f(path);
    const QByteArray testo = TestoEsportazione(CampioniLive, CampioniObd, CanaliLogger);
    if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size() || !f.commit())
        MostraBox(Lingue.TestoSezione(Marcatore, 21) + QLatin1String("\n\n") + path, QMessageBox::Ok,
                  QMessageBox::Critical, TitoloApplicazione);
}
