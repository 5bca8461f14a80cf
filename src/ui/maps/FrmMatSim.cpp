#include "ui/maps/FrmMatSim.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/PostElaborazione.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/maps/CampioniMappa.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/FrmChangeAxis.h"
#include "ui/maps/CambioModoMappa.h"
#include "ui/maps/ControlliMappa.h"
#include "ui/maps/FrmMatrix.h"
#include "ui/maps/IncollaBlocco.h"
#include "ui/maps/PuntoOperativo.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int RigheGriglia = 13;  // header row + 12 injection-time samples
constexpr int ColonneGriglia = 9; // header column + 8 rpm samples
constexpr int32_t PaginaMatriceSemplice = 23;
constexpr int32_t PaginaCompensazioni = 8;
constexpr int TastoC = 67;
constexpr int TastoV = 86;
constexpr int MargineCella = 8;
const QColor VerdeChiaro(192, 255, 192);

const QString MarcatoreMatrix = QStringLiteral("[Frm_Matrix]");
const QString MarcatoreRetta = QStringLiteral("[Frm_Retta]");

QString Tag(const QWidget* w) { return w->property("Tag").toString(); }
void ImpostaTag(QWidget* w, const char* v) { w->setProperty("Tag", QString::fromLatin1(v)); }

} // namespace

FrmMatSim::FrmMatSim(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMatSim"));
    if (!parent)
        setWindowFlags(Qt::FramelessWindowHint);
    PassoGrigliaRpm = 24 / 8;
    PassoGrigliaTinj = 2; // 23 / 12 = 1.92, rounded
    QFont f = font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    CreaControlli();
    resize(Pixel(9645), Pixel(7710));
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });
    RegistraServizi();
    Carica();
}

FrmMatSim::~FrmMatSim()
{
    for (auto h : {&ServiziPagine::FrmMatSim_CaricaMatriceInGriglia, &ServiziPagine::FrmMatSim_CaricaAssiInMatrice,
                   &ServiziPagine::FrmMatSim_CambiaTipoGriglia, &ServiziPagine::FrmMatSim_AggiornaCursMappaSmall,
                   &ServiziPagine::FrmMatSim_AbilitaTasti, &ServiziPagine::FrmMatSim_CaricaLingua,
                   &ServiziPagine::FrmMatSim_MappaSostituita})
        Pagine.*h = nullptr;
    Pagine.FrmMatSim_VisualizzaPuntoMatrice = nullptr;
}

void FrmMatSim::CreaControlli()
{
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    GrdSmall = new GrigliaMatrice(RigheGriglia, ColonneGriglia, this);
    GrdSmall->setObjectName(QStringLiteral("GrdSmall"));

    CmdSwictMap = Pulsante("CmdSwictMap", Disegno::Retta, this);
    // Matrix to line: the ECU's map becomes a line and line mode is set.
    connect(CmdSwictMap, &QPushButton::clicked, this, [] {
        if (ConsentiCambioModo(Lingue.Voce(63)))
            PassaARetta();
    });
    CmdTableComp = Pulsante("CmdTableComp", Disegno::Tabelle, this);
    CmdTableComp->setToolTip(QStringLiteral("TABLES"));
    CmdDw = Pulsante("CmdDw", Disegno::Giu, this);
    CmdUp = Pulsante("CmdUp", Disegno::Su, this);
    CmdUndo = Pulsante("CmdUndo", Disegno::Annulla, this);
    CmdChgAxis = Pulsante("CmdChgAxis", Disegno::Assi, this);
    CmdUndo->installEventFilter(this);
    CmdUndo->setEnabled(false);

    PctCorr = new PannelloBarraCorrezione(this);

    ChkSIM = new CasellaGrafica(this);
    ChkSIM->setObjectName(QStringLiteral("ChkSIM"));
    ChkSIM->setIcon(Icona(Disegno::Semplice));
    Chk64 = new CasellaGrafica(QStringLiteral("-/+ 0,5"), this);
    Chk64->setObjectName(QStringLiteral("Chk64"));

    Lblms = new QLabel(QStringLiteral("(ms)"), this);
    Lblms->setObjectName(QStringLiteral("Lblms"));
    LblRpm = new QLabel(QStringLiteral("(rpm)"), this);
    LblRpm->setObjectName(QStringLiteral("LblRpm"));

    cursore = std::make_unique<CursoreMappa>(GrdSmall, PassoGrigliaRpm, PassoGrigliaTinj);
    caselle = std::make_unique<CaselleModoMappa>(ChkSIM, Chk64, &BloccaEventsChk);

    connect(CmdUp, &QPushButton::clicked, this, [this] { CmdPasso_Click(CmdUp, +1); });
    connect(CmdDw, &QPushButton::clicked, this, [this] { CmdPasso_Click(CmdDw, -1); });
    connect(CmdUndo, &QPushButton::clicked, this, [this] { CmdUndo_Click(); });
    connect(CmdTableComp, &QPushButton::clicked, this,
            [] { Chiama(Pagine.MDIFrm_SelezioneScheda, PaginaCompensazioni); });
    connect(ChkSIM, &QCheckBox::clicked, this, [this] {
        if (BloccaEventsChk == 0)
            caselle->marcaSim = true;
    });
    connect(Chk64, &QCheckBox::clicked, this, [this] {
        if (BloccaEventsChk == 0)
            caselle->marca64 = true;
    });
    connect(GrdSmall, &QTableWidget::cellClicked, this, [this] { GrdSmall->setFocus(); });
    connect(CmdChgAxis, &QPushButton::clicked, this, [this] { ApriEditorAssi(this); });
}

void FrmMatSim::RegistraServizi()
{
    Pagine.FrmMatSim_CaricaMatriceInGriglia = [this] {
        CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
        MappaNota();
    };
    Pagine.FrmMatSim_CaricaAssiInMatrice = [this] { CaricaAssiInMatrice(GrdSmall, AsseRpm, AsseTinj); };
    Pagine.FrmMatSim_CambiaTipoGriglia = [this] { CambiaTipoGriglia(SchedaCorrente); };
    Pagine.FrmMatSim_AggiornaCursMappaSmall = [this] { AggiornaCursMappaSmall(); };
    Pagine.FrmMatSim_VisualizzaPuntoMatrice = [this](int32_t rw, int32_t cl) { VisualizzaPuntoMatrice(rw, cl); };
    Pagine.FrmMatSim_AbilitaTasti = [this] { AbilitaTasti(); };
    Pagine.FrmMatSim_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmMatSim_MappaSostituita = [this] { MappaSostituita(); };
}

void FrmMatSim::Carica()
{
    caselle->marca64 = false;
    BloccaEventsChk = 0;
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
    // The first undo copy is the map held now; it is not offered (Undo must
    // never send a map that was not read from this ECU).
    MappaCorrezioneUndo = MappaCorrezione;
    MappaNota();
    CaricaLingua();
}

bool FrmMatSim::UndoValido() const { return UndoDisponibile == 1 && MappaCorrezione == mappaNota; }

void FrmMatSim::MappaNota() { mappaNota = MappaCorrezione; }

// --- public procedures -----------------------------------------------------------

void FrmMatSim::CambiaTipoGriglia(int32_t)
{
    ColoraMatriceVuota(GrdSmall, Qt::black, VerdeChiaro);
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
    MappaNota();
    AbilitaTasti();
}

void FrmMatSim::CaricaLingua()
{
    const int lingua = Lingue.IdLingua();
    const int k = Lingue.CercaMarcatore(MarcatoreMatrix, lingua);
    CmdChgAxis->setToolTip(Lingue.VoceDizionario(lingua, k + 6));
    CmdSwictMap->setToolTip(Lingue.VoceDizionario(lingua, k + 7));
    Chk64->setToolTip(Lingue.VoceDizionario(lingua, k + 8));
    ChkSIM->setToolTip(Lingue.VoceDizionario(lingua, k + 9));
    const int m = Lingue.CercaMarcatore(MarcatoreRetta, lingua);
    CmdTableComp->setToolTip(Lingue.VoceDizionario(lingua, m + 15));
}

void FrmMatSim::ColoraMatriceVuota(QTableWidget* Grd, const QColor& ForeClr, const QColor& BackClr)
{
    if (!Grd)
        return;
    Grd->setUpdatesEnabled(false);
    const QPalette p = QApplication::palette();
    for (int r = 0; r < Grd->rowCount(); ++r)
        for (int c = 0; c < Grd->columnCount(); ++c) {
            QTableWidgetItem* it = Grd->item(r, c);
            if (!it)
                continue;
            if (r == 0 || c == 0) {
                it->setBackground(p.color(QPalette::Button));
            } else {
                it->setBackground(BackClr);
                it->setForeground(ForeClr);
            }
        }
    Grd->setCurrentCell(1, 1);
    Grd->setUpdatesEnabled(true);
}

void FrmMatSim::CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact)
{
    CampioniInMappa(Grd, MatX, Fact);
}

void FrmMatSim::ModificaValoriGrigliaLibera(QTableWidget* Grd, int32_t TpyO, float Value, int Fact)
{
    OperazioneBlocco(Grd, TpyO, Value, Fact);
}

void FrmMatSim::AggiornaUndo() { AggiornaUndoMappa(); }

void FrmMatSim::ReplaceUndo()
{
    DisabilitaModifica();
    ImpostaTag(CmdUndo, "1");
    ScambiaMappaUndo();
    MappaNota();
    ScriviOAnnulla();
}

void FrmMatSim::VisualizzaPuntoMatrice(int32_t, int32_t) { AggiornaBarraDaMessaggi(PctCorr); }

void FrmMatSim::AbilitaTasti()
{
    CmdUp->setEnabled(true);
    CmdDw->setEnabled(true);
    GrdSmall->setEnabled(true);
    CmdUndo->setEnabled(UndoValido());
    if (Tag(CmdUp) == QLatin1String("1")) {
        CmdUp->setFocus();
        ImpostaTag(CmdUp, "0");
    }
    if (Tag(CmdDw) == QLatin1String("1")) {
        CmdDw->setFocus();
        ImpostaTag(CmdDw, "0");
    }
    if (Tag(CmdUndo) == QLatin1String("1")) {
        CmdDw->setFocus();
        ImpostaTag(CmdUndo, "0");
    }
}

void FrmMatSim::CaricaAssiInMatrice(QTableWidget* Grd, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj)
{
    AssiInCampioni(Grd, rpm, tinj);
}

void FrmMatSim::CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact)
{
    if (!Grd)
        return;
    Grd->setUpdatesEnabled(false);
    MappaInCampioni(Grd, MatX, Fact);
    Grd->setUpdatesEnabled(true);
}

void FrmMatSim::AggiornaCursMappaSmall()
{
    cursore->Aggiorna(ValoreCampo(1, 50).value_or(0), ValoreCampo(1, 51).value_or(0));
    caselle->Serve();
    AggiornaPassoCorrezione();
}

void FrmMatSim::IncollaBloccoGriglia()
{
    if (RichiestaPendente != 0)
        return;
    const QClipboard* appunti = QGuiApplication::clipboard();
    const QString testo = appunti ? appunti->text() : QString();
    const auto celle = LeggiBloccoIncollato(testo, GrdSmall->currentRow(), GrdSmall->currentColumn(),
                                            GrdSmall->rowCount(), GrdSmall->columnCount());
    // Nothing to paste: no re-interpolation, nothing written.
    if (celle.empty() || GrdSmall->currentRow() < 1 || GrdSmall->currentColumn() < 1)
        return;
    AggiornaUndo();
    for (const CellaIncollata& c : celle)
        if (QTableWidgetItem* it = GrdSmall->item(c.riga, c.colonna))
            it->setText(QString::number(c.valore));
    CaricaGrigliaInMatrice(GrdSmall, MappaCorrezione, FattoreMappa());
    ScriviOAnnulla();
}

void FrmMatSim::MappaSostituita()
{
    UndoDisponibile = 0;
    CmdUndo->setEnabled(false);
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
    MappaNota();
}

// --- events ----------------------------------------------------------------------

void FrmMatSim::TastoSu(int codice, int shift)
{
    Chiama(Pagine.GestioneTastoF2, codice, shift);
    if (GrdSmall->hasFocus())
        GrdSmall_KeyUp(codice, shift);
}

void FrmMatSim::GrdSmall_KeyUp(int codice, int shift)
{
    if (shift == CtrlMask && codice == TastoC) {
        if (QClipboard* appunti = QGuiApplication::clipboard()) {
            appunti->clear();
            appunti->setText(CopiaSelezioneGriglia(GrdSmall));
        }
    } else if (shift == CtrlMask && codice == TastoV) {
        IncollaBloccoGriglia();
    }
    if (codice == TastoInvio)
        InserisciValore();
}

void FrmMatSim::CmdPasso_Click(QPushButton* pulsante, int verso)
{
    if (RichiestaPendente != 0)
        return;
    if (ControllaAutoAdattamento())
        return;
    DisabilitaModifica();
    ImpostaTag(pulsante, "1");
    const int fact = FattoreMappa();
    // The up step starts from the samples the map holds (a sample shown above
    // 127 after an offline step goes back to what was stored).
    if (verso > 0)
        CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, fact);
    AggiornaUndo();
    ModificaValoriGrigliaLibera(GrdSmall, OperazioneSomma, fact == 2 ? 0.5f * verso : 1.0f * verso, fact);
    CaricaGrigliaInMatrice(GrdSmall, MappaCorrezione, fact);
    ScriviOAnnulla();
}

void FrmMatSim::CmdUndo_Click()
{
    if (RichiestaPendente != 0)
        return;
    if (!UndoValido()) {
        UndoDisponibile = 0;
        CmdUndo->setEnabled(false);
        return;
    }
    if (ControllaAutoAdattamento())
        return;
    ReplaceUndo();
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
}

void FrmMatSim::InserisciValore()
{
    if (RichiestaPendente != 0)
        return;
    if (ControllaAutoAdattamento())
        return;
    AggiornaUndo();
    const int32_t tipo = ChiediValore(GrdSmall, SoglieMappa, VarianteChiamante::Mappa);
    const int fact = FattoreMappa();
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, fact);
    // The slot may have been taken while the dialog was open.
    if (tipo != NessunaOperazione && RichiestaPendente == 0) {
        ModificaValoriGrigliaLibera(GrdSmall, tipo, ValoreInserito, fact);
        CaricaGrigliaInMatrice(GrdSmall, MappaCorrezione, fact);
        ScriviOAnnulla();
    }
    if (SchedaCorrente == PaginaMatriceSemplice)
        GrdSmall->setFocus();
    else
        GrdSmall->clearFocus();
}

void FrmMatSim::DisabilitaModifica()
{
    for (QWidget* w : std::initializer_list<QWidget*>{CmdUndo, CmdUp, CmdDw, GrdSmall})
        w->setEnabled(false);
}

void FrmMatSim::ScriviOAnnulla()
{
    MappaNota();
    if (RichiediOperazione(RichiestaScriviMappa, true))
        return;
    // Another request took the slot meanwhile: the edit is taken back rather
    // than left in memory unwritten.
    MappaCorrezione = MappaCorrezioneUndo;
    MappaNota();
    CaricaMatriceInGriglia(GrdSmall, MappaCorrezione, FattoreMappa());
    AbilitaTasti();
}

void FrmMatSim::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Form_Resize();
}

bool FrmMatSim::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto == CmdUndo && evento->type() == QEvent::EnabledChange && CmdUndo->isEnabled() && !UndoValido())
        CmdUndo->setEnabled(false);
    return QWidget::eventFilter(oggetto, evento);
}

void FrmMatSim::Form_Resize()
{
    if (inLayout)
        return;
    inLayout = true;
    const EsitoLayoutMatSim l = LayoutMatSim(Twips(width()), Twips(height()));
    const auto metti = [](QWidget* w, const QRect& r) { w->setGeometry(RettangoloPixel(r)); };
    metti(Shape1, l.Shape1);
    metti(GrdSmall, l.GrdSmall);
    QFont fg = GrdSmall->font();
    const QString sep = QLocale().decimalPoint();
    const QStringList campioni{QStringLiteral("-64") + sep + QStringLiteral("5"), QStringLiteral("-128"),
                               QStringLiteral("10000")};
    for (double punti = l.puntiGriglia;; punti -= 1) {
        fg.setPointSizeF(punti);
        const QFontMetrics fm(fg);
        int largo = 0;
        for (const QString& t : campioni)
            largo = std::max(largo, fm.horizontalAdvance(t));
        if (punti <= 6 || (largo + MargineCella <= Pixel(l.larghezzaColonna) && fm.height() <= Pixel(l.altezzaRiga)))
            break;
    }
    GrdSmall->setFont(fg);
    for (int c = 0; c < GrdSmall->columnCount(); ++c)
        GrdSmall->setColumnWidth(c, Pixel(l.larghezzaColonna));
    for (int r = 0; r < GrdSmall->rowCount(); ++r)
        GrdSmall->setRowHeight(r, Pixel(l.altezzaRiga));
    metti(Lblms, l.Lblms);
    metti(LblRpm, l.LblRpm);
    metti(CmdSwictMap, l.CmdSwictMap);
    metti(CmdTableComp, l.CmdTableComp);
    metti(CmdDw, l.CmdDw);
    metti(CmdUp, l.CmdUp);
    metti(CmdUndo, l.CmdUndo);
    metti(PctCorr, l.PctCorr);
    metti(ChkSIM, l.ChkSIM);
    metti(Chk64, l.Chk64);
    metti(CmdChgAxis, l.CmdChgAxis);
    for (QPushButton* b : {CmdSwictMap, CmdTableComp, CmdDw, CmdUp, CmdUndo, CmdChgAxis}) {
        const int lato = std::max(std::min(b->width(), b->height()) - 10, 8);
        b->setIconSize(QSize(lato, lato));
    }
    ChkSIM->setIconSize(QSize(std::max(ChkSIM->height() - 6, 8), std::max(ChkSIM->height() - 6, 8)));
    for (QWidget* w : std::initializer_list<QWidget*>{Lblms, LblRpm, ChkSIM, Chk64})
        Punti(w, DimFontSchede);
    for (double punti = Chk64->font().pointSizeF(); punti > 6; punti -= 0.5) {
        QFont f = Chk64->font();
        f.setPointSizeF(punti);
        if (QFontMetrics(f).horizontalAdvance(Chk64->text()) + 8 <= Chk64->width()
            && QFontMetrics(f).height() <= Chk64->height()) {
            Chk64->setFont(f);
            break;
        }
    }
    Shape1->lower();
    inLayout = false;
}
