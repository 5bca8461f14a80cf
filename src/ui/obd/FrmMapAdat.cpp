#include "ui/obd/FrmMapAdat.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/TabelleAdattive.h"
#include "obd/ModelloAdattivo.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace Adattivo;

namespace {

const QString Marcatore = QStringLiteral("[Frm_MappaVcm]");
constexpr int TastoX = 88;

int Campo(int messaggio, int campo) { return ValoreCampo(messaggio, campo).value_or(0); }

QColor SfondoFinestra() { return QApplication::palette().color(QPalette::Window); }

void Opaca(QWidget* w, const QColor& colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colore);
    p.setColor(QPalette::Button, colore);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void Punti(QWidget* w, double punti)
{
    if (punti <= 0)
        return;
    QFont f = w->font();
    f.setPointSizeF(punti);
    w->setFont(f);
}

QTableWidgetItem* Cella(QTableWidget* g, int r, int c)
{
    QTableWidgetItem* i = g->item(r, c);
    if (!i) {
        i = new QTableWidgetItem;
        i->setTextAlignment(Qt::AlignCenter);
        g->setItem(r, c, i);
    }
    return i;
}

} // namespace

// Mid grey: white text (gas grid) and black text (petrol grid) both read on it.
QColor FrmMapAdat::ColoreMarca()
{
    // The mid grey a shade darker, so that the gas samples' white numbers
    // read on it as the other grids' black ones do (4.5:1 both).
    static const QColor grigio = StessaTintaConContrasto(QColor(128, 128, 128), Qt::white, ContrastoMinimoTestoPiccolo);
    return grigio;
}

FrmMapAdat::FrmMapAdat(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmMapAdat"));
    setAutoFillBackground(true);

    auto etichetta = [](QWidget* padre, const char* nome) {
        auto* l = new QLabel(padre);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    // The coloured labels behind the grids: created first, so they stay under.
    LblMapSamplePet = etichetta(this, "LblMapSamplePet");
    LblMapSampleGas = etichetta(this, "LblMapSampleGas");
    for (QLabel* l : {LblMapSamplePet, LblMapSampleGas}) {
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setFrameShape(QFrame::Box);
    }
    QPalette pp = LblMapSamplePet->palette();
    pp.setColor(QPalette::Window, QColor(255, 255, 0));
    LblMapSamplePet->setPalette(pp);
    QPalette pg = LblMapSampleGas->palette();
    // The gas blue at the lightness that holds the black caption at 4.5:1
    // (49, 106, 197 read 4.0:1), as on the status bar.
    pg.setColor(QPalette::Window, QColor(57, 116, 205));
    LblMapSampleGas->setPalette(pg);

    auto griglia = [this](const char* nome) {
        auto* g = NuovaGrigliaFissa(this, QString::fromLatin1(nome), 16, 9);
        g->setSelectionMode(QAbstractItemView::NoSelection);
        g->setFocusPolicy(Qt::NoFocus);
        g->setFrameShape(QFrame::NoFrame);
        g->setRowHidden(0, true);
        g->setColumnHidden(0, true);
        QPalette p = g->palette();
        p.setColor(QPalette::Base, ColoreMarca());
        p.setColor(QPalette::Window, ColoreMarca());
        g->setPalette(p);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 9; ++c) {
                QTableWidgetItem* i = Cella(g, r, c);
                i->setBackground(SfondoFinestra());
                i->setForeground(Qt::black);
            }
        return g;
    };
    GrdMapSamplePet = griglia("GrdMapSamplePet");
    GrdMapSampleGas = griglia("GrdMapSampleGas");

    Frm = new QGroupBox(this);
    Frm->setObjectName(QStringLiteral("Frm"));
    ChkAbiltTara = new QCheckBox(Frm);
    ChkAbiltTara->setObjectName(QStringLiteral("ChkAbiltTara"));
    LblRiempi = etichetta(Frm, "LblRiempi");
    LblRiempi->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    ShpRiempimento = etichetta(Frm, "ShpRiempimento");
    ShpRiempimento->setAutoFillBackground(true);
    LblRiempimento = etichetta(Frm, "LblRiempimento");
    LblRiempimento->setAlignment(Qt::AlignCenter);
    LblRiempimento->setFrameShape(QFrame::Box);
    LblRiempimento->setText(QStringLiteral("0%"));
    LblRiempimento->setProperty("Tag", QStringLiteral("0"));
    CmdCancBenz = new QPushButton(Frm);
    CmdCancBenz->setObjectName(QStringLiteral("CmdCancBenz"));
    Opaca(CmdCancBenz, QColor(255, 255, 0));
    CmdCancBenz->setProperty("Tag", QStringLiteral("0"));

    FrmSupport = new QGroupBox(this);
    FrmSupport->setObjectName(QStringLiteral("FrmSupport"));
    ChkSegno = new QCheckBox(QStringLiteral("Signed Byte"), FrmSupport);
    ChkSegno->setObjectName(QStringLiteral("ChkSegno"));
    FrmSupport->hide();

    // The box has no action of its own: a click only changes the tick shown
    // until the next selection sets it from the ECU.
    connect(CmdCancBenz, &QPushButton::clicked, this, &FrmMapAdat::ClickCancBenz);

    InstallaAnteprimaTasti(this, [this](int codice, int shift) {
        if (codice == TastoX && shift == (ShiftMask | CtrlMask | AltMask))
            InvertiMostraValori();
        Chiama(Pagine.GestioneTastoF2, codice, shift);
    });

    // Load: the marks on cell (1, 1) until the first preparation.
    Pos_x = 1;
    Pos_y = 1;
    Pos_c = Pos_p = SfondoFinestra();
    Pos_y = -1;
    Pos_x = 0;
    CaricaLingua();

    Pagine.FrmMapAdat_AggiornaVisualizzazioniMappe = [this] { AggiornaVisualizzazioniMappe(); };
    Pagine.FrmMapAdat_AggiornaSelezioni = [this] { AggiornaSelezioni(); };
    Pagine.FrmMapAdat_CaricaLingua = [this] { CaricaLingua(); };
}

FrmMapAdat::~FrmMapAdat()
{
    Pagine.FrmMapAdat_AggiornaVisualizzazioniMappe = nullptr;
    Pagine.FrmMapAdat_AggiornaSelezioni = nullptr;
    Pagine.FrmMapAdat_CaricaLingua = nullptr;
}

void FrmMapAdat::CaricaLingua()
{
    LblMapSamplePet->setText(Lingue.TestoSezione(Marcatore, 1));
    LblMapSampleGas->setText(Lingue.TestoSezione(Marcatore, 2));
    CmdCancBenz->setText(Lingue.TestoSezione(Marcatore, 3));
    Frm->setTitle(Lingue.TestoSezione(Marcatore, 4));
    ChkAbiltTara->setText(Lingue.TestoSezione(Marcatore, 7));
    testoDomanda = Lingue.TestoSezione(Marcatore, 9);
    LblRiempi->setText(Lingue.TestoSezione(Marcatore, 18));
}

void FrmMapAdat::AggiornaSelezioni()
{
    const int flag = Campo(MsgStato, 2);
    ChkAbiltTara->setChecked((flag & 0x28) == 0x28);
    ChkAbiltTara->setEnabled((flag & 0x14) == 0);
}

void FrmMapAdat::ClickCancBenz()
{
    const QString titolo = Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione;
    // The samples are the ECU's own: offline the request would clear nothing.
    if (!EcuRispondeOAvvisa(titolo))
        return;
    if (MostraBox(testoDomanda, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, titolo)
        != QMessageBox::Yes)
        return;
    // The question let the cycle run: the ECU may have gone meanwhile. The
    // refresh that serves the mark looks for it again and drops the mark.
    CmdCancBenz->setProperty("Tag", QStringLiteral("1"));
}

void FrmMapAdat::AbilitaCancBenz()
{
    AbilitaSeEcuRisponde(CmdCancBenz);
}

void FrmMapAdat::AggiornaVisualizzazioniMappe()
{
    // 1. The clear request waits in the button's mark for a free slot; an
    // ECU gone meanwhile takes the mark with it, and the fitter is told.
    AbilitaCancBenz();
    if (!EcuInLinea() && CmdCancBenz->property("Tag").toString().toInt() == 1) {
        CmdCancBenz->setProperty("Tag", QStringLiteral("0"));
        EcuRispondeOAvvisa();
    }
    if (RichiestaPendente == 0 && CmdCancBenz->property("Tag").toString().toInt() == 1) {
        RichiediOperazione(RichiestaAzzeraTBenz, true);
        CmdCancBenz->setProperty("Tag", QStringLiteral("0"));
    }
    // 2. The operating cell.
    Pos_x = ColonnaMappaAdattiva();
    Pos_y = RigaMappaAdattiva();
    // 3. The gauge shows while learning and the dynamic map are both on.
    const bool gauge = (Campo(MsgStato, 2) & 0x28) == 0x28;
    for (QWidget* w : {static_cast<QWidget*>(ShpRiempimento), static_cast<QWidget*>(LblRiempimento),
                       static_cast<QWidget*>(LblRiempi)})
        if (w->isVisibleTo(Frm) != gauge)
            w->setVisible(gauge);
    // 4. - 6. Redraws of what changed.
    if (TBenz != copiaBenz) {
        AggiornaColoraGridSamplePet(TBenz, GrdMapSamplePet);
        AggiornaRiempimentoBenzina(TBenz);
        copiaBenz = TBenz;
    }
    if (TGas != copiaGas) {
        AggiornaGridSampleGas(TGas, GrdMapSampleGas);
        copiaGas = TGas;
    }
    if (TRisult != copiaRisult || TIsto != copiaIsto) {
        ColoraGridSampleGas(TRisult, TIsto, GrdMapSampleGas);
        copiaRisult = TRisult;
        copiaIsto = TIsto;
    }
    // 7. The marks follow the operating cell; none without a reading now.
    const bool vivi = ValoriLiveValidi();
    const int rigaVoluta = vivi ? Pos_y + 1 : 0, colonnaVoluta = vivi ? Pos_x + 1 : 0;
    if (rigaMarcata != rigaVoluta || colonnaMarcata != colonnaVoluta) {
        if (rigaMarcata >= 1) {
            Smarca(GrdMapSampleGas, Pos_c);
            Smarca(GrdMapSamplePet, Pos_p);
        }
        rigaMarcata = rigaVoluta;
        colonnaMarcata = colonnaVoluta;
        if (rigaMarcata >= 1) {
            Marca(GrdMapSampleGas, Pos_c);
            Marca(GrdMapSamplePet, Pos_p);
        }
    }
    // 8. The fuel in use lights the label behind its grid.
    const bool chiave = vivi && (Campo(MsgLive, 37) & 0x01);
    const bool benzina = Campo(MsgStato, 1) == 0;
    Evidenzia(LblMapSamplePet, chiave && benzina);
    Evidenzia(LblMapSampleGas, chiave && !benzina);
}

void FrmMapAdat::Evidenzia(QLabel* etichetta, bool opaco)
{
    if (etichetta->autoFillBackground() != opaco)
        etichetta->setAutoFillBackground(opaco);
}

// The marked cell takes the grids' own background colour; its own colour
// is kept to be put back when the mark moves on.
void FrmMapAdat::Marca(QTableWidget* griglia, QColor& proprio)
{
    QTableWidgetItem* cella = Cella(griglia, rigaMarcata, colonnaMarcata);
    proprio = cella->background().color();
    cella->setBackground(ColoreMarca());
    cella->setForeground(griglia == GrdMapSampleGas ? Qt::white : Qt::black);
}

void FrmMapAdat::Smarca(QTableWidget* griglia, const QColor& proprio)
{
    QTableWidgetItem* cella = Cella(griglia, rigaMarcata, colonnaMarcata);
    cella->setBackground(proprio);
    cella->setForeground(Qt::black);
}

void FrmMapAdat::AggiornaColoraGridSamplePet(const QByteArray& tabella, QTableWidget* griglia)
{
    griglia->setUpdatesEnabled(false);
    const auto celle = CelleTabella(tabella);
    const bool segno = ChkSegno->isChecked();
    for (int r = 0; r < Righe; ++r)
        for (int c = 0; c < Colonne; ++c) {
            const uint8_t b = celle[size_t(8 * r + c)];
            QTableWidgetItem* i = Cella(griglia, r + 1, c + 1);
            i->setText(TestoCella(b, MostraValori, segno));
            i->setBackground(Colore(ColorePetrolio(b), SfondoFinestra()));
            i->setForeground(Qt::black);
        }
    griglia->setUpdatesEnabled(true);
    // A redraw paints whole grids: the mark goes back on its cell.
    if (rigaMarcata >= 1)
        Marca(griglia, griglia == GrdMapSampleGas ? Pos_c : Pos_p);
}

void FrmMapAdat::AggiornaGridSampleGas(const QByteArray& tabella, QTableWidget* griglia)
{
    const auto celle = CelleTabella(tabella);
    const bool segno = ChkSegno->isChecked();
    for (int r = 0; r < Righe; ++r)
        for (int c = 0; c < Colonne; ++c)
            Cella(griglia, r + 1, c + 1)->setText(TestoCella(celle[size_t(8 * r + c)], MostraValori, segno));
}

void FrmMapAdat::ColoraGridSampleGas(const QByteArray& risultato, const QByteArray& istogramma,
                                     QTableWidget* griglia)
{
    const int32_t campo48 = Campo(MsgConfigurazione, 48);
    const auto ris = CelleTabella(risultato);
    const auto isto = CelleTabella(istogramma);
    griglia->setUpdatesEnabled(false);
    for (int r = 0; r < Righe; ++r)
        for (int c = 0; c < Colonne; ++c) {
            const size_t k = size_t(8 * r + c);
            QTableWidgetItem* i = Cella(griglia, r + 1, c + 1);
            i->setBackground(Colore(ColoreGas(ris[k], isto[k], campo48), SfondoFinestra()));
            i->setForeground(Qt::black);
        }
    griglia->setUpdatesEnabled(true);
    // A redraw paints whole grids: the mark goes back on its cell.
    if (rigaMarcata >= 1)
        Marca(griglia, griglia == GrdMapSampleGas ? Pos_c : Pos_p);
}

void FrmMapAdat::AggiornaRiempimentoBenzina(const QByteArray& tabella)
{
    const Riempimento r = CalcolaRiempimento(tabella);
    LblRiempimento->setProperty("Tag", QString::number(r.percento));
    LblRiempimento->setText(QString::number(r.percento) + QLatin1Char('%'));
    const QRect g = LblRiempimento->geometry();
    ShpRiempimento->setGeometry(g.x(), g.y(), LarghezzaBarraRiempimento(r.percento, g.width()), g.height());
    QPalette p = ShpRiempimento->palette();
    p.setColor(QPalette::Window, r.colore);
    ShpRiempimento->setPalette(p);
}

void FrmMapAdat::InvertiMostraValori()
{
    MostraValori = !MostraValori;
    FrmSupport->setVisible(MostraValori);
    AggiornaColoraGridSamplePet(TBenz, GrdMapSamplePet);
    AggiornaGridSampleGas(TGas, GrdMapSampleGas);
    ColoraGridSampleGas(TRisult, TIsto, GrdMapSampleGas);
}

void FrmMapAdat::PreparaGriglieCampioni()
{
    GrdMapSamplePet->hide();
    GrdMapSampleGas->hide();
    PassoRigheMappa = (Campo(MsgConfigurazione, 33) & 0x40) ? 128 : 64;
    if (Pos_y == -1)
        Pos_y = 0; // cells are centred from creation
    for (QTableWidget* g : {GrdMapSamplePet, GrdMapSampleGas}) {
        for (int r = 1; r < 16; ++r)
            Cella(g, r, 0)->setText(QString::number(r * PassoRigheMappa));
        for (int c = 1; c < 9; ++c)
            Cella(g, 0, c)->setText(QString::number(c * 512));
        const int larghezza = std::max(1, g->width() / 8);
        const int altezza = std::max(1, g->height() / 15);
        for (int c = 1; c < 9; ++c)
            g->setColumnWidth(c, larghezza);
        for (int r = 1; r < 16; ++r)
            g->setRowHeight(r, altezza);
        g->show();
    }
}

void FrmMapAdat::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmMapAdat::Disponi()
{
    if (inLayout)
        return;
    inLayout = true;
    // A resize turns the values on; grids drawn while they were off get
    // their numbers back here, or the switch would say on with empty cells.
    const bool valoriSpenti = !MostraValori;
    MostraValori = true;
    for (QWidget* w : findChildren<QWidget*>())
        if (w != ChkSegno)
            Punti(w, DimFontSchede);
    Punti(this, DimFontSchede);
    const LayoutMappe l = CalcolaLayoutMappe(Twips(width()), Twips(height()));
    auto metti = [](QWidget* w, const QRect& r) { w->setGeometry(RettangoloPixel(r)); };
    metti(Frm, l.pannello);
    metti(LblMapSamplePet, l.etichettaBenzina);
    metti(LblMapSampleGas, l.etichettaGas);
    // The grids take whole cells: the leftover pixels would show the mark colour.
    auto griglia = [](QTableWidget* g, const QRect& r) {
        QRect p = RettangoloPixel(r);
        p.setWidth(std::max(8, p.width() / 8 * 8));
        p.setHeight(std::max(15, p.height() / 15 * 15));
        g->setGeometry(p);
    };
    griglia(GrdMapSamplePet, l.grigliaBenzina);
    griglia(GrdMapSampleGas, l.grigliaGas);
    metti(FrmSupport, l.supporto);
    ChkSegno->setGeometry(8, std::max(0, FrmSupport->height() / 2 - 8), std::max(10, FrmSupport->width() - 16), 20);
    metti(ChkAbiltTara, l.chkAbiltTara);
    QRect caption = l.lblRiempi;
    caption.setHeight(std::max(15, l.lblRiempimento.top() - l.lblRiempi.top()));
    metti(LblRiempi, caption);
    metti(LblRiempimento, l.lblRiempimento);
    // The clear button is widened, still centred under the gauge, when its
    // caption would be cut.
    QRect pulsante = RettangoloPixel(l.cmdCancBenz);
    const int serve = QFontMetrics(CmdCancBenz->font()).horizontalAdvance(CmdCancBenz->text()) + 16;
    if (serve > pulsante.width()) {
        const int centro = pulsante.center().x();
        pulsante.setWidth(std::min(serve, Frm->width() - 4));
        pulsante.moveLeft(std::max(2, centro - pulsante.width() / 2));
    }
    CmdCancBenz->setGeometry(pulsante);
    PreparaGriglieCampioni();
    AggiornaRiempimentoBenzina(TBenz);
    ShpRiempimento->lower();
    // Texts of the grids follow the row height.
    for (QTableWidget* g : {GrdMapSamplePet, GrdMapSampleGas}) {
        QFont f = g->font();
        const int alto = std::max(6, g->rowHeight(1) - 4);
        while (f.pointSizeF() > 6 && QFontMetrics(f).height() > alto)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        g->setFont(f);
    }
    if (valoriSpenti) {
        AggiornaColoraGridSamplePet(TBenz, GrdMapSamplePet);
        AggiornaGridSampleGas(TGas, GrdMapSampleGas);
    }
    inLayout = false;
}
