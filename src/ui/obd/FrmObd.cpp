/*
 * Runs the OBD page: the ECU's OBD settings (kind, protocol, management mode, warning-lamp
 * switch-off, second bank) and its live values (fuel status, trims, average with its bar). Clicks
 * only stage field values in campi12 and set marks in marche; AggiornaVisualizzazione, reached
 * through the Pagine hooks set in the constructor, serves at most one mark per call while
 * RichiestaPendente is 0 by filling a ListaModifiche and calling RichiediOperazione.
 * AggiornaSelezioniObd writes the ECU's values back into the controls with BloccoClickObd raised
 * so the handlers ignore them. Disponi places everything from twips layouts, then DisponiStatoObd
 * lays out the data frame and redraws the bar scale.
 */
#include "ui/obd/FrmObd.h"

#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ui/obd/FrmInitObd.h"
#include "ui/obd/FrmObdBarra.h"
#include "ui/obd/FrmObdImpostazioni.h"
#include "ui/obd/ImmagineConnettoreObd.h"
#include "obd/TestiObd.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/AdattaLista.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/ListaChiusa.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyleOption>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// A field with no value reads as 0, so callers cannot tell a missing field from a zero one.
int32_t Campo(int messaggio, int campo) { return ValoreCampo(messaggio, campo).value_or(0); }

// Works on a copy of the widget's palette, so every other colour role keeps its value.
void Colora(QWidget* w, QPalette::ColorRole ruolo, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(ruolo, c);
    w->setPalette(p);
}

// The small map's button face: a little grid with a marked cell.
QIcon IconaMappetta(int lato)
{
    QPixmap f(lato, lato);
    f.fill(Qt::transparent);
    QPainter g(&f);
    // Example: lato 34 gives c = 8, cells starting at 1, 9, 17 and 25; the red cell is row 1,
    // column 2.
    const int n = 4, c = (lato - 2) / n;
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k) {
            g.setPen(QColor(60, 60, 60));
            g.setBrush(r == 1 && k == 2 ? QColor(220, 0, 0) : QColor(255, 255, 255));
            g.drawRect(1 + k * c, 1 + r * c, c - 1, c - 1);
        }
    return QIcon(f);
}

// The two picture sizes (twips).
const QSize ImmagineGrande(2850, 1650);
// Converted to pixels with Pixel where drawn; Disponi passes both to the page layout, which picks
// one.
const QSize ImmaginePiccola(1950, 1125);
// The map button's size, passed to CalcolaLayoutDatiObd with sinistraCmdMappetta.
const QSize DimCmdMappetta(600, 465);

} // namespace

// Builds the children unplaced; nothing has a position until Disponi runs from the first resize.
FrmObd::FrmObd(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmObd"));
    setAutoFillBackground(true);

    auto gruppo = [this](const char* nome) {
        auto* g = new QGroupBox(this);
        g->setObjectName(QString::fromLatin1(nome));
        return g;
    };
    FrmInfo = gruppo("FrmInfo");
    FrmPid = gruppo("FrmPid");

    auto etichetta = [](QWidget* padre, const char* nome, Qt::Alignment a) {
        auto* l = new QLabel(padre);
        l->setObjectName(QString::fromLatin1(nome));
        l->setAlignment(a);
        return l;
    };
    const Qt::Alignment sinistra = Qt::AlignLeft | Qt::AlignVCenter;
    // Captions read from their top, level with their lists.
    const Qt::Alignment alto = Qt::AlignLeft | Qt::AlignTop;
    LblTipoObd = etichetta(FrmInfo, "LblTipoObd", alto);
    LblAbilObd = etichetta(FrmInfo, "LblAbilObd", alto);
    LblGestObd = etichetta(FrmInfo, "LblGestObd", alto);
    // Lists are not editable, so their text is only ever one of the items CaricaLingua or Carica
    // put in.
    auto lista = [this](const char* nome) {
        auto* c = new ListaLeggera(FrmInfo);
        c->setObjectName(QString::fromLatin1(nome));
        c->setEditable(false);
        ProteggiListaChiusa(c);
        return c;
    };
    CmbTipoObd = lista("CmbTipoObd");
    CmbAbilObd = lista("CmbAbilObd");
    CmbGestObd = lista("CmbGestObd");
    CmdRunObd = new QPushButton(FrmInfo);
    CmdRunObd->setObjectName(QStringLiteral("CmdRunObd"));
    CmdStopObd = new QPushButton(FrmInfo);
    CmdStopObd->setObjectName(QStringLiteral("CmdStopObd"));
    // Stop is yellow and hidden; AggiornaParametriObd shows either it or Run from field 2 of the
    // status message.
    Colora(CmdStopObd, QPalette::Button, QColor(255, 255, 128));
    CmdStopObd->hide();
    ChkSpegnispia = new QCheckBox(FrmInfo);
    ChkSpegnispia->setObjectName(QStringLiteral("ChkSpegnispia"));
    ChkSpegnispia->hide(); // shown once the ECU reports the switch-off on
    // Index 0 is the large picture and 1 the small one; Disponi shows the one its layout picks.
    for (int i = 0; i < 2; ++i) {
        ImgObd[i] = new ImmagineConnettoreObd(FrmInfo);
        ImgObd[i]->setObjectName(QStringLiteral("ImgObd_%1").arg(i));
    }
    // Each picture is drawn when the layout first chooses it (Disponi).
    LblNumEcuObd = etichetta(FrmInfo, "LblNumEcuObd", Qt::AlignLeft | Qt::AlignTop);
    LblNumEcuObd->setAutoFillBackground(true);
    Colora(LblNumEcuObd, QPalette::Window, Qt::white);
    Colora(LblNumEcuObd, QPalette::WindowText, Qt::black);
    LblNumEcuObd->setFrameShape(QFrame::Box);
    LblNumEcuObd->setIndent(4);
    // "No ECU" and its dashes are one line wider than the box in some
    // languages: the words go on the next line rather than off the edge.
    LblNumEcuObd->setWordWrap(true);

    LblShortTerm = etichetta(FrmPid, "LblShortTerm", Qt::AlignHCenter | Qt::AlignTop);
    LblLongTerm = etichetta(FrmPid, "LblLongTerm", Qt::AlignHCenter | Qt::AlignTop);
    LblStatusB1 = etichetta(FrmPid, "LblStatusB1", sinistra);
    LblStatusB2 = etichetta(FrmPid, "LblStatusB2", sinistra);
    // Narrow captions wrap rather than lose their ends.
    for (QLabel* l : {LblShortTerm, LblLongTerm, LblStatusB1, LblStatusB2})
        l->setWordWrap(true);
    // Each value box shows TestoObdAssente until the first refresh writes a value.
    auto valore = [&](const char* nome) {
        QLabel* l = etichetta(FrmPid, nome, Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        Colora(l, QPalette::Window, Qt::white);
        Colora(l, QPalette::WindowText, Qt::black);
        l->setText(TestoObdAssente);
        return l;
    };
    LblPidVal03_B1 = valore("LblPidVal03_B1");
    LblPidVal03_B2 = valore("LblPidVal03_B2");
    LblPidVal06 = valore("LblPidVal06");
    LblPidVal07 = valore("LblPidVal07");
    LblPidVal08 = valore("LblPidVal08");
    LblPidVal09 = valore("LblPidVal09");
    ChkBankB2 = new QCheckBox(FrmPid);
    ChkBankB2->setObjectName(QStringLiteral("ChkBankB2"));
    LblmediaTitolo = etichetta(FrmPid, "LblmediaTitolo", Qt::AlignLeft | Qt::AlignBottom);
    ShpBack = new BarraMediaObd(FrmPid);
    LblMediaObd = valore("LblMediaObd");
    Colora(LblMediaObd, QPalette::Window, QColor(255, 255, 128));
    // The five scale labels under the bar; DisegnaScalaMediaObd sets their text and places them.
    for (int i = 0; i < 5; ++i) {
        LblObdValMedio[i] = etichetta(FrmPid, "", Qt::AlignCenter);
        LblObdValMedio[i]->setObjectName(QStringLiteral("LblObdValMedio_%1").arg(i));
    }
    CmdMappetta = new QPushButton(FrmPid);
    CmdMappetta->setObjectName(QStringLiteral("CmdMappetta"));
    // The icon is 330 twips square at the screen's scale.
    CmdMappetta->setIcon(IconaMappetta(Pixel(330)));
    CmdMappetta->setIconSize(QSize(Pixel(330), Pixel(330)));
    // The live fields first in the order of keys, the titles under the values.
    LblShortTerm->lower();
    LblLongTerm->lower();

    // clicked and activated fire only for the user's own action, not for setChecked or
    // setCurrentIndex, so the refresh writing the ECU's values does not stage anything.
    connect(ChkSpegnispia, &QCheckBox::clicked, this, [this] { ClickSpegnispia(); });
    connect(ChkBankB2, &QCheckBox::clicked, this, [this] { ClickBankB2(); });
    connect(CmbTipoObd, &QComboBox::activated, this, &FrmObd::ClickTipoObd);
    connect(CmbGestObd, &QComboBox::activated, this, &FrmObd::ClickGestObd);
    connect(CmbAbilObd, &QComboBox::activated, this, &FrmObd::ClickAbilObd);
    // Run and Stop only mark; AggiornaVisualizzazione makes the request when the slot is free.
    connect(CmdRunObd, &QPushButton::clicked, this, [this] { marche.CmdRunObd = true; });
    connect(CmdStopObd, &QPushButton::clicked, this, [this] { marche.CmdStopObd = true; });
    // The map window opens through the Pagine hook, so this page needs no link to its class.
    connect(CmdMappetta, &QPushButton::clicked, this, [] { Chiama(Pagine.FrmMappetta_Mostra); });

    // Keys pressed on this page are handed to GestioneTastoF2 with their code and shift state.
    InstallaAnteprimaTasti(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });

    // The refresh and the language change reach this page only through these hooks; the destructor
    // clears each one so no call lands on a destroyed page.
    Pagine.FrmObd_AggiornaVisualizzazione = [this] { AggiornaVisualizzazione(); };
    Pagine.FrmObd_AggiornaSelezioniObd = [this] { AggiornaSelezioniObd(); };
    Pagine.FrmObd_AggiornaParametriObd = [this] { AggiornaParametriObd(); };
    Pagine.FrmObd_CaricaLingua = [this] { CaricaLingua(); };
    // An index outside the list gives an empty text rather than touching the combo.
    Pagine.FrmObd_VoceCmbAbilObd = [this](int i) {
        return i >= 0 && i < CmbAbilObd->count() ? CmbAbilObd->itemText(i) : QString();
    };
    RegistraInizializzaObd(this);
}

// Clears each hook the constructor set, and the OBD init registration.
FrmObd::~FrmObd()
{
    Pagine.FrmObd_AggiornaVisualizzazione = nullptr;
    Pagine.FrmObd_AggiornaSelezioniObd = nullptr;
    Pagine.FrmObd_AggiornaParametriObd = nullptr;
    Pagine.FrmObd_CaricaLingua = nullptr;
    Pagine.FrmObd_VoceCmbAbilObd = nullptr;
    RegistraInizializzaObd(nullptr);
}

// The language goes first so OffsetLinguaObd is set before protocol 11 takes its dictionary name;
// staged fields and marks from an earlier session are dropped.
void FrmObd::Carica()
{
    CaricaLingua();
    marche = Marche();
    campi12.clear();
    TabellaProtocolliObd = LeggiProtocolliObd(RigheConfigScale);
    CmbTipoObd->clear();
    for (VoceProtocolloObd& v : TabellaProtocolliObd) {
        // Protocol 11 has no fixed name in the table: its text is the dictionary entry at
        // OffsetLinguaObd + 7.
        if (v.NumeroProtocollo == 11)
            v.NomeProtocollo = Lingue.VoceDizionario(Lingue.IdLingua(), OffsetLinguaObd + 7);
        CmbTipoObd->addItem(v.NomeProtocollo);
    }
    // The list shows nothing until AggiornaSelezioniObd selects the ECU's protocol.
    CmbTipoObd->setCurrentIndex(-1);
    Disponi();
}

void FrmObd::CaricaLingua()
{
    // All texts are read at fixed steps from the marker's index M; OffsetLinguaObd changes only
    // when the marker lies within the dictionary.
    const int M = Lingue.CercaMarcatore(MarcatoreObd);
    if (M <= Lingue.UboundVoci())
        OffsetLinguaObd = M + 1;
    const int lingua = Lingue.IdLingua();
    auto voce = [&](int j) { return Lingue.VoceDizionario(lingua, M + j); };
    FrmInfo->setTitle(voce(12));
    TestoNessunaCentralina = voce(13);
    FrmPid->setTitle(voce(16));
    LblShortTerm->setText(voce(17));
    LblLongTerm->setText(voce(18));
    ChkSpegnispia->setText(voce(20));
    CmdRunObd->setText(voce(21));
    // The generic protocol's item is a dictionary text: renamed in place.
    for (size_t k = 0; k < TabellaProtocolliObd.size() && static_cast<int>(k) < CmbTipoObd->count(); ++k)
        if (TabellaProtocolliObd[k].NumeroProtocollo == 11) {
            TabellaProtocolliObd[k].NomeProtocollo = Lingue.VoceDizionario(lingua, OffsetLinguaObd + 7);
            CmbTipoObd->setItemText(static_cast<int>(k), TabellaProtocolliObd[k].NomeProtocollo);
        }
    LblAbilObd->setText(voce(24));
    LblTipoObd->setText(voce(25));
    CmdStopObd->setText(voce(26));
    ChkBankB2->setText(voce(29));
    LblStatusB1->setText(voce(30));
    LblStatusB2->setText(voce(31));
    AdattaDidascalieBanco();
    // The block is put back as it was rather than cleared, so a caller that held it keeps it.
    const bool blocco = BloccoClickObd;
    BloccoClickObd = true;
    CmbAbilObd->clear();
    for (int j = 32; j <= 36; ++j)
        CmbAbilObd->addItem(voce(j));
    LblGestObd->setText(voce(37));
    CmbGestObd->clear();
    for (int j = 38; j <= 40; ++j)
        CmbGestObd->addItem(voce(j));
    // Both lists stay blank until AggiornaSelezioniObd selects the ECU's values.
    CmbAbilObd->setCurrentIndex(-1);
    CmbGestObd->setCurrentIndex(-1);
    BloccoClickObd = blocco;
    LblmediaTitolo->setText(voce(41));
    LblNumEcuObd->clear(); // written again at the next refresh
    Disponi();
}

// --- settings ------------------------------------------------------------------

void FrmObd::ClickSpegnispia()
{
    // The whole handler is skipped while the refresh is writing the controls.
    if (BloccoClickObd)
        return;
    // Only acts while bit 0x80 of field 84 is set, the same bit that enables the box in
    // AggiornaSelezioniObd.
    if ((Campo(MsgObd, 84) & 0x80) == 0)
        return;
    const bool spunta = ChkSpegnispia->isChecked();
    if (spunta) {
        // The car's warning lamp would no longer show petrol faults: only
        // after the fitter said yes.
        const auto r = MostraBox(Lingue.VoceDizionario(Lingue.IdLingua(), OffsetLinguaObd + 41),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QString());
        // On refusal the box is unticked under the block and nothing is staged or marked.
        if (r != QMessageBox::Yes) {
            BloccoClickObd = true;
            ChkSpegnispia->setChecked(false);
            BloccoClickObd = false;
            return;
        }
    }
    // Staged only; ServiMessaggio12 later sends it with any other staged field of message 12.
    campi12[25] = spunta ? 1 : 0;
    marche.ChkSpegnispia = true;
}

void FrmObd::ClickBankB2()
{
    if (BloccoClickObd)
        return;
    // Both fields are written 0 unless the box is ticked and bit 0x01 of field 84 is set; ticked
    // with the bit set gives field 21 = 8 and field 22 = 9.
    const bool due = ChkBankB2->isChecked() && (Campo(MsgObd, 84) & 0x01) != 0;
    campi12[21] = due ? 8 : 0;
    campi12[22] = due ? 9 : 0;
    marche.ChkBankB2 = true;
}

void FrmObd::ClickTipoObd(int indice)
{
    // activated can pass an index past the protocol table; such an index, or -1, stages nothing.
    if (BloccoClickObd || indice < 0 || indice >= static_cast<int>(TabellaProtocolliObd.size()))
        return;
    campi12[1] = TabellaProtocolliObd[static_cast<size_t>(indice)].NumeroProtocollo;
    // A protocol picked by hand clears the forced flag, so the once-only notice in
    // AggiornaSelezioniObd is not given for it.
    protocolloForzatoInviato = false;
    marche.CmbTipoObd = true;
}

void FrmObd::ClickGestObd(int indice)
{
    if (BloccoClickObd)
        return;
    // Its list is made when the request is served: a kind change served
    // first fills the list of message 14 with other entries.
    gestioneScelta = indice == 1 ? 1 : indice == 2 ? 2 : 0;
    // Indexes 1 and 2 keep their value and any other, -1 included, becomes 0;
    // AggiornaVisualizzazione writes it to field 0 of message 14.
    marche.CmbGestObd = true;
}

void FrmObd::ClickAbilObd(int)
{
    if (BloccoClickObd)
        return;
    // The index is not kept: RichiediAbilitazioneObd reads the list's current item when the mark
    // is served.
    marche.CmbAbilObd = true;
}

void FrmObd::ServiMessaggio12()
{
    // Every marked setting of message 12 in one list, one entry per field.
    ListaModifiche lista;
    // One change per staged field; the value goes first and the field second in each Modifica.
    for (const auto& [campo, valore] : campi12)
        lista.push_back(Modifica{valore, campo, 0});
    // With nothing staged the list still holds one default entry, so the request never goes out
    // empty.
    if (lista.empty())
        lista.push_back(Modifica{});
    // The forced flag is read before the request and written back after it, so its value after
    // RichiediOperazione is the one it had before.
    const bool forzato = protocolloForzatoInviato;
    ModificheMessaggio12 = lista;
    campi12.clear();
    // Clears the three marks this message serves; CmbGestObd, CmbAbilObd, Run and Stop stay
    // marked.
    marche.ChkSpegnispia = marche.ChkBankB2 = marche.CmbTipoObd = false;
    RichiediOperazione(RichiestaScriviMessaggio12, true);
    protocolloForzatoInviato = forzato;
}

void FrmObd::RichiediAbilitazioneObd()
{
    // The list's item counts as a choice only when the user marked it and an item is selected;
    // otherwise BitDaVoceTipoObd gets false.
    const bool scelta = marche.CmbAbilObd && CmbAbilObd->currentIndex() >= 0;
    const BitTipoObd b = BitDaVoceTipoObd(CmbAbilObd->currentIndex(), scelta);
    // Fields 50 and 48 are rewritten with their present values; only bit 0x1 of field 49 takes the
    // new setting.
    ModificheMessaggio3 = ListaModifiche{Modifica{Campo(MsgConfigurazione, 50), 50, 0},
                                         Modifica{Campo(MsgConfigurazione, 48), 48, 0},
                                         Modifica{b.anelloObd ? 1 : 0, 49, 0x1}};
    // Field 2 bit 0x4 follows the OBD setting, bit 0x20 is cleared, bit 0x8 follows the adaptive
    // setting.
    ModificheMessaggio2 = ListaModifiche{Modifica{b.obd ? 1 : 0, 2, 0x4}, Modifica{0, 2, 0x20},
                                         Modifica{b.adattivo ? 1 : 0, 2, 0x8}};
    // The adaptation hours of the adaptive-correction column (not written by
    // this request; the column's own request writes them).
    int32_t ore = 65535;
    // The hours stay 65535 without a tuning window, its list, a choice past the first item or a
    // whole number; "12" gives 12.
    if (Finestre.FrmTuning)
        if (auto* c = Finestre.FrmTuning->findChild<QComboBox*>(QStringLiteral("CmbOreAdat")))
            if (c->currentIndex() > 0) {
                bool ok = false;
                const int32_t v = c->currentText().trimmed().toInt(&ok);
                if (ok)
                    ore = v;
            }
    ModificheMessaggio14 = ListaModifiche{Modifica{ore, 3, 0}, Modifica{65535, 4, 0}};
    RichiediOperazione(RichiestaScriviModoAdattivo, true);
}

void FrmObd::AggiornaVisualizzazione()
{
    // The OBD kind, its link's connect and stop are the ECU's settings, and
    // offline their request changes nothing: a choice made before the list
    // was greyed, or just before the ECU went, is dropped, the list shows
    // the kind the program holds again, and the fitter is told why.
    if (!EcuInLinea() && (marche.CmbAbilObd || marche.CmdStopObd || marche.CmdRunObd)) {
        marche.CmbAbilObd = marche.CmdStopObd = marche.CmdRunObd = false;
        MostraTipoObd();
        EcuRispondeOAvvisa();
    }
    // One request per call, in this order: lamp switch-off, Run, Stop, kind, management, then bank
    // or protocol. The rest wait for a later call with a free slot; lamp and bank marked together
    // go in one message 12, since ServiMessaggio12 sends every staged field.
    if (RichiestaPendente == 0) {
        if (marche.ChkSpegnispia) {
            ServiMessaggio12();
        } else if (marche.CmdRunObd) {
            RichiediOperazione(RichiestaInizializzaObd, false);
            marche.CmdRunObd = false;
        } else if (marche.CmdStopObd) {
            RichiediAbilitazioneObd();
            marche.CmdStopObd = false;
        } else if (marche.CmbAbilObd) {
            RichiediAbilitazioneObd();
            marche.CmbAbilObd = false;
        } else if (marche.CmbGestObd) {
            marche.CmbGestObd = false;
            ModificheMessaggio14 = ListaModifiche{Modifica{gestioneScelta, 0, 0}};
            RichiediOperazione(RichiestaScriviMessaggio14, true);
        } else if (marche.ChkBankB2 || marche.CmbTipoObd) {
            ServiMessaggio12();
        }
    }
    // The live values are refreshed on every call, whether or not a request was made.
    AggiornaParametriObd();
}

void FrmObd::MostraTipoObd()
{
    const bool blocco = BloccoClickObd;
    BloccoClickObd = true;
    // Cleared first, so an ECU value with no matching item leaves the list blank.
    CmbAbilObd->setCurrentIndex(-1);
    if (const int v = VoceTipoObd(Campo(MsgStato, 2), Campo(MsgConfigurazione, 49)); v >= 0 && v < CmbAbilObd->count())
        CmbAbilObd->setCurrentIndex(v);
    BloccoClickObd = blocco;
}

void FrmObd::AggiornaSelezioniObd()
{
    // Raised for the whole method and lowered to false at its end, not restored.
    BloccoClickObd = true;
    const int32_t f84 = Campo(MsgObd, 84);
    // Kind.
    MostraTipoObd();
    // Warning-lamp switch-off; cleared once when PID 01 is gone.
    if (Campo(MsgObd, 25) != 0) {
        ChkSpegnispia->setChecked(true);
        ChkSpegnispia->setVisible(true);
        const bool senzaPid01 = (f84 & 0x80) == 0;
        // The clearing is staged only on the first refresh where field 25 is set without the PID
        // 01 bit; azzeramento25Visto stays true while that holds, so it is not staged again, and
        // resets when field 25 is clear or the bit returns.
        if (senzaPid01 && !azzeramento25Visto) {
            campi12[25] = 0;
            marche.ChkSpegnispia = true;
        }
        azzeramento25Visto = senzaPid01;
    } else {
        ChkSpegnispia->setChecked(false);
        azzeramento25Visto = false;
    }
    ChkSpegnispia->setEnabled((f84 & 0x80) != 0);
    // Second bank.
    const bool banco2 = (f84 & 0x01) != 0;
    ChkBankB2->setVisible(banco2);
    // Ticked only when the second bank exists and field 21 is not 0.
    ChkBankB2->setChecked(banco2 && Campo(MsgObd, 21) != 0);
    for (QWidget* w : {static_cast<QWidget*>(LblPidVal03_B2), static_cast<QWidget*>(LblStatusB2),
                       static_cast<QWidget*>(LblPidVal08), static_cast<QWidget*>(LblPidVal09)})
        w->setVisible(banco2);
    // Protocol.
    int riga = -1;
    for (size_t i = 0; i < TabellaProtocolliObd.size(); ++i)
        if (TabellaProtocolliObd[i].NumeroProtocollo == Campo(MsgObd, 1)) {
            riga = static_cast<int>(i);
            break;
        }
    // riga stays -1 when the ECU's protocol is not in the table, which leaves the list blank.
    CmbTipoObd->setCurrentIndex(riga < CmbTipoObd->count() ? riga : -1);
    // Management mode.
    const int32_t g = Campo(MsgObd2, 0);
    // Only values 0 to 2 that have an item are shown; any other leaves the list blank.
    CmbGestObd->setCurrentIndex(g >= 0 && g <= 2 && g < CmbGestObd->count() ? g : -1);
    // The forced generic protocol that could not be written is said once.
    if (protocolloForzatoInviato && RichiestaPendente == RichiestaScriviMessaggio12) {
        // Given only while the message-12 request that sent the forced protocol is pending, and
        // then only if the ECU still reports another protocol.
        protocolloForzatoInviato = false;
        if (Campo(MsgObd, 1) != 11)
            MostraBox(Lingue.Voce(29), QMessageBox::Ok, QMessageBox::NoIcon, QString());
    }
    // Runs last, while the block is still raised, so the protocol it may stage is not undone by a
    // handler.
    VerificaProtocolloObd();
    BloccoClickObd = false;
}

void FrmObd::VerificaProtocolloObd()
{
    // All three must hold: bit 0x10 of field 2 of the status message, field 6 of the production
    // message equal to 8, and a protocol other than 11.
    const bool condizione = (Campo(MsgStato, 2) & 0x10) != 0 && Campo(MsgProduzione, 6) == 8 && Campo(MsgObd, 1) != 11;
    // Reacts only when the condition turns true; protocolloForzatoVisto keeps it quiet while it
    // stays true.
    if (condizione && !protocolloForzatoVisto) {
        MostraBox(Lingue.VoceDizionario(Lingue.IdLingua(), OffsetLinguaObd + 8), QMessageBox::Ok,
                  QMessageBox::NoIcon, QString());
        // Staged and marked like a manual choice; AggiornaVisualizzazione sends it in message 12.
        campi12[1] = 11;
        marche.CmbTipoObd = true;
        protocolloForzatoInviato = true;
    }
    protocolloForzatoVisto = condizione;
}

// --- live values -------------------------------------------------------------------

void FrmObd::AggiornaParametriObd()
{
    // Without a source of live values (no ECU in this connection, no trace)
    // the page reads as with no OBD unit found: every value " - - ".
    const int32_t unita = ValoriLiveValidi() ? Campo(MsgObd, 0) : 0;
    QLabel* const trim[4] = {LblPidVal06, LblPidVal07, LblPidVal08, LblPidVal09};
    if (unita >= 1) {
        QString info = QStringLiteral("\nNUM ECU: %1\nINIT: %2\nADR: ").arg(unita).arg(NomeProtocolloObd(Campo(MsgObd, 1)));
        // The low byte of fields 14 to 17, two upper-case hex digits each: 0x33, 0xF1, 0x10 and
        // 0x0A give "33F1100A".
        for (int f = 14; f <= 17; ++f)
            info += QStringLiteral("%1").arg(Campo(MsgObd, f) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
        if (LblNumEcuObd->text() != info)
            LblNumEcuObd->setText(info);
        // Fuel-system status: not read (field 18 = 0) shows "no status".
        const int32_t f18 = Campo(MsgObd, 18);
        QLabel* const stato[2] = {LblPidVal03_B1, LblPidVal03_B2};
        for (int b = 0; b < 2; ++b) {
            // A negative field 18 shows the absent text; 0 shows dictionary entry 6; above 0 each
            // bank's field 26 or 27 is turned into its entry by CodiceStatoObd.
            if (f18 < 0) {
                stato[b]->setText(TestoObdAssente);
                stato[b]->setToolTip(QString());
                continue;
            }
            const int codice = f18 < 1 ? 6 : CodiceStatoObd(Campo(MsgObd, 26 + b));
            const QString t = Lingue.VoceDizionario(Lingue.IdLingua(), OffsetLinguaObd + codice);
            stato[b]->setText(t);
            stato[b]->setToolTip(t);
        }
        // Trim i is read from field 30 + 4i, but only shown when its flag, field 19 + i, is 1 or
        // more.
        const int dati[4] = {30, 34, 38, 42};
        for (int i = 0; i < 4; ++i) {
            if (Campo(MsgObd, 19 + i) < 1) {
                trim[i]->setText(TestoObdAssente);
                trim[i]->setToolTip(QString());
            } else {
                trim[i]->setText(TestoCorrezioneObd(Campo(MsgObd, dati[i])));
            }
        }
        LblMediaObd->setText(QString::number(MediaObdConSegno(Campo(MsgObd, 32))));
    } else {
        for (QLabel* l : trim)
            l->setText(TestoObdAssente);
        LblPidVal03_B1->setText(TestoObdAssente);
        LblPidVal03_B2->setText(TestoObdAssente);
        LblMediaObd->setText(TestoObdAssente);
        const QString info = TestoNessunaCentralina + TestoObdAssente;
        if (LblNumEcuObd->text() != info)
            LblNumEcuObd->setText(info);
    }
    // Connect and Stop act on the OBD link of a connected ECU: neither is
    // offered without one (offline, a trace, the line lost).
    const int32_t f2 = Campo(MsgStato, 2);
    // Online with bit 0x4 of field 2 shows Stop; bit 0x10 or 0x20 without it hides both; 0 shows
    // Run. Offline both are hidden.
    const bool stop = EcuInLinea() && (f2 & 0x4) != 0;
    const bool nessuno = !EcuInLinea() || (!stop && (f2 & 0x30) != 0);
    CmdStopObd->setVisible(stop);
    CmdRunObd->setVisible(!stop && !nessuno);
    // Nor is the kind of OBD, which the ECU alone keeps.
    AbilitaSeEcuRisponde(CmbAbilObd);
    DisegnaScalaMediaObd();
    DisegnaPuntoMediaObd();
}

void FrmObd::DisegnaScalaMediaObd(bool forza)
{
    // The scale and band are rebuilt only when the target or field 50 changed since the last
    // drawing, unless forza.
    const int target = MatSoglie[13];
    const int32_t f50 = Campo(MsgConfigurazione, 50);
    if (!forza && target == TagTarget && f50 == TagSemiampiezza)
        return;
    TagTarget = target;
    TagSemiampiezza = f50;
    // Makes DisegnaPuntoMediaObd place the marker again even when the average's text has not
    // changed.
    marcatoreScaduto = true;
    const QRect& bar = datiLayout.Barra;
    const ScalaMediaObd s = CalcolaScalaMediaObd(target, f50, bar.width());
    ShpBack->ImpostaBarra(Pixel(bar.width()));
    // The layout works in twips; the bar takes pixels, hence the division by TwipsPerPixel.
    ShpBack->ImpostaBanda(s.sinistraBanda / TwipsPerPixel, s.larghezzaBanda / TwipsPerPixel);
    std::array<double, 5> larghezze{};
    for (int i = 0; i < 5; ++i) {
        LblObdValMedio[i]->setText(QString::number(s.valori[static_cast<size_t>(i)]));
        LblObdValMedio[i]->adjustSize();
        // Widths go back to twips so SinistreEtichetteScala can centre each label within the bar's
        // twips.
        larghezze[static_cast<size_t>(i)] = Twips(LblObdValMedio[i]->width());
    }
    const std::array<double, 5> x = SinistreEtichetteScala(s, larghezze);
    // The labels sit 15 twips under the bar.
    for (int i = 0; i < 5; ++i)
        LblObdValMedio[i]->move(Pixel(bar.x() + static_cast<int>(x[static_cast<size_t>(i)])),
                                Pixel(bar.y() + bar.height() + 15));
}

void FrmObd::DisegnaPuntoMediaObd()
{
    const QString testo = LblMediaObd->text();
    // Skipped when the text is unchanged and the scale has not been redrawn since.
    if (testo == TagMarcatore && !marcatoreScaduto)
        return;
    TagMarcatore = testo;
    marcatoreScaduto = false;
    // The target's low byte read as a signed value: 240 gives -16, 16 stays 16.
    const int b = TagTarget & 0xFF;
    bool media = false;
    // media is true only when the text reads as a whole number; otherwise the marker is drawn as
    // having no average.
    testo.trimmed().toInt(&media);
    ShpBack->ImpostaMarcatore(SinistraMarcatoreObd(testo, b >= 128 ? b - 256 : b, ShpBack->LarghezzaBarra(),
                                                   BarraMediaObd::LarghezzaMarcatore()),
                              media);
}

// --- layout --------------------------------------------------------------------------

void FrmObd::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    // The geometry depends on the page's size, so each resize lays it out again.
    Disponi();
}

void FrmObd::Disponi()
{
    // Without a page font size the widgets keep their own fonts; the value boxes then get no
    // larger font either.
    if (DimFontSchede > 0) {
        const QFont f = CarattereProgetto(DimFontSchede);
        for (QWidget* w : findChildren<QWidget*>())
            w->setFont(f);
        const QFont valori = CarattereProgetto(DimFontSchede + 2);
        for (QLabel* l : {LblPidVal03_B1, LblPidVal03_B2, LblPidVal06, LblPidVal07, LblPidVal08, LblPidVal09, LblMediaObd})
            l->setFont(valori);
        LblNumEcuObd->setFont(CarattereProgetto(DimFontSchede, true));
    }
    // Every rectangle is in twips, computed from the page's size and a list's natural height.
    LayoutPaginaObd l = CalcolaLayoutPaginaObd(Twips(width()), Twips(height()), Twips(CmbTipoObd->sizeHint().height()),
                                               ImmagineGrande, ImmaginePiccola);
    if (DimFontSchede > 0) {
        // Lists wider than their field take the room their captions leave
        // before a smaller type.
        int didascalie = 0, voci = 0;
        for (QLabel* e : {LblTipoObd, LblAbilObd, LblGestObd})
            didascalie = std::max(didascalie, e->fontMetrics().horizontalAdvance(e->text()) + 2 * e->margin() + 4);
        for (QComboBox* c : {CmbTipoObd, CmbAbilObd, CmbGestObd})
            voci = std::max(voci, LarghezzaListaPerLeVoci(c, DimFontSchede));
        // The frame's title stands above the first list: a list grown left
        // stays clear of it too.
        QStyleOptionGroupBox titolo;
        titolo.initFrom(FrmInfo);
        titolo.text = FrmInfo->title();
        titolo.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect rTitolo =
            FrmInfo->style()->subControlRect(QStyle::CC_GroupBox, &titolo, QStyle::SC_GroupBoxLabel, FrmInfo);
        // The caption column is as wide as the widest caption, or as far as the frame title's
        // right edge reaches past the first caption, whichever is more.
        const int didascalieTw = std::max(Twips(didascalie), Twips(rTitolo.right() + 1) - l.LblTipoObd.x());
        AllargaListeObd(l, didascalieTw, Twips(voci), ImmaginePiccola);
    }
    // Kept for DisponiStatoObd, which runs at the end of this method and on its own.
    sinistraCmdMappetta = l.sinistraCmdMappetta;
    FrmInfo->setGeometry(RettangoloPixel(l.FrmInfo));
    FrmPid->setGeometry(RettangoloPixel(l.FrmPid));
    LblTipoObd->setGeometry(RettangoloPixel(l.LblTipoObd));
    LblAbilObd->setGeometry(RettangoloPixel(l.LblAbilObd));
    LblGestObd->setGeometry(RettangoloPixel(l.LblGestObd));
    CmbTipoObd->setGeometry(RettangoloPixel(l.CmbTipoObd));
    CmbAbilObd->setGeometry(RettangoloPixel(l.CmbAbilObd));
    CmbGestObd->setGeometry(RettangoloPixel(l.CmbGestObd));
    // A list narrower than its longest item shows it in a smaller font.
    if (DimFontSchede > 0)
        for (QComboBox* c : {CmbTipoObd, CmbAbilObd, CmbGestObd})
            AdattaListaAlCampo(c, DimFontSchede);
    CmdRunObd->setGeometry(RettangoloPixel(l.CmdRunObd));
    // Stop shares Run's rectangle; AggiornaParametriObd shows at most one of them.
    CmdStopObd->setGeometry(RettangoloPixel(l.CmdRunObd));
    ChkSpegnispia->setGeometry(RettangoloPixel(l.ChkSpegnispia));
    ImmagineConnettoreObd* immagine = ImgObd[l.immagineGrande ? 0 : 1];
    // Each picture is drawn once, the first time the layout picks it, and kept after that.
    if (!immagine->Disegnata()) {
        const QSize twips = l.immagineGrande ? ImmagineGrande : ImmaginePiccola;
        immagine->Disegna(QSize(Pixel(twips.width()), Pixel(twips.height())));
    }
    ImgObd[0]->setVisible(l.immagineGrande);
    ImgObd[1]->setVisible(!l.immagineGrande);
    immagine->setGeometry(RettangoloPixel(l.ImgObd));
    LblNumEcuObd->setGeometry(RettangoloPixel(l.LblNumEcuObd));
    // Last, because it reads FrmPid's new size.
    DisponiStatoObd();
}

void FrmObd::DisponiStatoObd()
{
    LblmediaTitolo->adjustSize();
    // The bank captions at the page's size, on one line, with the label's margin.
    int banco = 0;
    // Measured with the frame's font, not the caption's own, which AdattaDidascalieBanco may have
    // shrunk.
    for (QLabel* e : {LblStatusB1, LblStatusB2})
        banco = std::max(banco, QFontMetrics(FrmPid->font()).horizontalAdvance(e->text()) + 2 * e->margin() + 4);
    datiLayout = CalcolaLayoutDatiObd(Twips(FrmPid->width()), Twips(FrmPid->height()), Twips(LblmediaTitolo->height()),
                                      Twips(LblmediaTitolo->width()), Twips(LblObdValMedio[0]->sizeHint().height()),
                                      sinistraCmdMappetta, DimCmdMappetta, Twips(banco));
    const LayoutDatiObd& d = datiLayout;
    LblStatusB1->setGeometry(RettangoloPixel(d.LblStatusB1));
    LblStatusB2->setGeometry(RettangoloPixel(d.LblStatusB2));
    LblPidVal03_B1->setGeometry(RettangoloPixel(d.LblPidVal03_B1));
    LblPidVal03_B2->setGeometry(RettangoloPixel(d.LblPidVal03_B2));
    LblPidVal06->setGeometry(RettangoloPixel(d.LblPidVal06));
    LblPidVal07->setGeometry(RettangoloPixel(d.LblPidVal07));
    LblPidVal08->setGeometry(RettangoloPixel(d.LblPidVal08));
    LblPidVal09->setGeometry(RettangoloPixel(d.LblPidVal09));
    LblShortTerm->setGeometry(RettangoloPixel(d.LblShortTerm));
    LblLongTerm->setGeometry(RettangoloPixel(d.LblLongTerm));
    ChkBankB2->setGeometry(RettangoloPixel(d.ChkBankB2));
    LblmediaTitolo->setGeometry(RettangoloPixel(d.LblmediaTitolo));
    const QRect bar = RettangoloPixel(d.Barra);
    // The bar is widened by the marker's width, so a marker at the bar's right end is not cut off.
    ShpBack->setGeometry(bar.x(), bar.y(), bar.width() + BarraMediaObd::LarghezzaMarcatore(), bar.height());
    LblMediaObd->setGeometry(RettangoloPixel(d.LblMediaObd));
    CmdMappetta->setGeometry(RettangoloPixel(d.CmdMappetta));
    // After the geometry, since the fitting reads each caption's new width.
    AdattaDidascalieBanco();
    // Forced, because the bar may have moved or changed width while the target and field 50 stayed
    // the same.
    DisegnaScalaMediaObd(true);
}

// The bank captions are narrow: "Bank" over "1" reads badly beside the
// status text, so they take a smaller font where their text would wrap.
void FrmObd::AdattaDidascalieBanco()
{
    // Each caption starts again from the frame's font, so a caption that became wide enough
    // returns to full size; the font is set only when it changes.
    for (QLabel* l : {LblStatusB1, LblStatusB2}) {
        QFont f = FrmPid->font();
        f.setPointSizeF(DimFontSuUnaRiga(f, l->text(), l->width()));
        if (l->font() != f)
            l->setFont(f);
    }
}
