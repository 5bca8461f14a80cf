#include "ui/setup/FrmSeqInj.h"

#include "ecu/RegoleConfigurazione.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Messaggio.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ecu/Sequenza.h"
#include "ui/setup/CalcoliSequenza.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/ListaLeggera.h"
#include "ui/shell/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

const QString MarcatoreSequenza = QStringLiteral("[FrmSeqInj]");
const QString Segnaposto = QStringLiteral(" - - ");
// "[Testi]": the heads of the IN and OUT lines.
constexpr int TestiTestaIn = 59, TestiTestaOut = 60;
// Places in twips.
constexpr int XLine2 = 7740;
constexpr int LarghezzaProgetto = 7725;
constexpr int AltezzaProgetto = 4485;
constexpr int XColonnaSinistra = 3960, LarghezzaColonnaSinistra = 1695;
constexpr int XColonnaDestra = 5760, LarghezzaColonnaDestra = 1815;
// The setup page's own entries the Acquire notice falls back on while the
// page has no controls of those names.
const QString MarcatoreConfig = QStringLiteral("[Frm_Config]");
constexpr int OffsetSovrapposizione = 10, OffsetRitardoIniettori = 11, OffsetDirezione = 12;
constexpr int VocePrimaDirezione = 55;
// The page's entry: the measurement not started, the slot taken while the
// Acquire notice was open.
constexpr int OffsetAltraOperazione = 20;

// The window whose procedures the hooks call now.
FrmSeqInj* Registrata = nullptr;

QFont Carattere()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(12);
    f.setBold(true);
    return f;
}

int32_t Campo(int messaggio, int campo, int32_t altrimenti = 0)
{
    return ValoreCampo(messaggio, campo).value_or(altrimenti);
}

std::array<int32_t, RigheSequenza> Campi(int messaggio, int primo)
{
    std::array<int32_t, RigheSequenza> v{};
    for (int i = 0; i < RigheSequenza; ++i)
        v[static_cast<size_t>(i)] = Campo(messaggio, primo + i);
    return v;
}

QString TitoloBox() { return TitoloProgramma(); }

void Box(const QString& testo) { MostraBox(testo, QMessageBox::Ok, QMessageBox::NoIcon, TitoloBox()); }

// A text of the setup page: its control's caption when it has one, else
// its dictionary entry.
QString TestoConfig(const char* controllo, int offset)
{
    if (QWidget* c = Finestre.FrmConfig) {
        if (auto* l = c->findChild<QLabel*>(QLatin1String(controllo)))
            return l->text();
    }
    const int m = Lingue.CercaMarcatore(MarcatoreConfig);
    return Lingue.VoceDizionario(Lingue.IdLingua(), m + offset);
}

QString PrimaDirezione()
{
    if (QWidget* c = Finestre.FrmConfig) {
        if (auto* l = c->findChild<QComboBox*>(QStringLiteral("CmbswitchDir")); l && l->count() > 0)
            return l->itemText(0);
    }
    return Lingue.VoceDizionario(Lingue.IdLingua(), VocePrimaDirezione);
}

} // namespace

FrmSeqInj::FrmSeqInj(QWidget* parent) : PaginaPopup(parent)
{
    setObjectName(QStringLiteral("FrmSeqInj"));
    setFixedSize(Pixel(LarghezzaProgetto), AltezzaTitolo + 2 * Bordo + Pixel(AltezzaProgetto));
    QWidget* area = Contenuto();
    const QFont carattere = Carattere();

    Shape1 = new QFrame(area);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    QPalette ps = Shape1->palette();
    ps.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x80));
    Shape1->setPalette(ps);
    Shape1->setGeometry(RettangoloPixel(3900, 60, 3735, 4395));

    chkanticipato = new QCheckBox(area);
    chkanticipato->setObjectName(QStringLiteral("chkanticipato"));
    chkanticipato->setFont(carattere);
    // The box needs one line; the label below takes the rest of its height,
    // so that a long outcome and both lines show in full.
    chkanticipato->setGeometry(RettangoloPixel(120, 120, 3615, 615));
    // Only the user's click: the refresh's own change must not come back here.
    connect(chkanticipato, &QCheckBox::clicked, this, &FrmSeqInj::chkanticipato_Click);

    LblSequenza = new QLabel(area);
    LblSequenza->setObjectName(QStringLiteral("LblSequenza"));
    LblSequenza->setTextFormat(Qt::PlainText);
    LblSequenza->setFrameShape(QFrame::Box);
    LblSequenza->setAlignment(Qt::AlignCenter);
    LblSequenza->setWordWrap(true);
    // The platform's fixed font, and a fixed pitch asked for in any case: a
    // platform whose fixed font names a family without saying so still
    // gets a fixed-pitch face.
    QFont fisso = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fisso.setFixedPitch(true);
    fisso.setStyleHint(QFont::Monospace, fisso.styleStrategy());
    fisso.setPointSizeF(12);
    fisso.setBold(true);
    LblSequenza->setFont(fisso);
    LblSequenza->setGeometry(RettangoloPixel(120, 840, 3615, 1575));

    CmdAcquire = new QPushButton(area);
    CmdAcquire->setObjectName(QStringLiteral("CmdAcquire"));
    CmdAcquire->setFont(carattere);
    CmdAcquire->setGeometry(RettangoloPixel(120, 2520, 3615, 855));
    connect(CmdAcquire, &QPushButton::clicked, this, &FrmSeqInj::CmdAcquire_Click);

    CmdResetSeq = new QPushButton(area);
    CmdResetSeq->setObjectName(QStringLiteral("CmdResetSeq"));
    CmdResetSeq->setFont(carattere);
    CmdResetSeq->setGeometry(RettangoloPixel(120, 3480, 3615, 855));
    connect(CmdResetSeq, &QPushButton::clicked, this, &FrmSeqInj::CmdResetSeq_Click);

    auto linea = [area](const char* nome, int x) {
        auto* l = new QFrame(area);
        l->setObjectName(QLatin1String(nome));
        l->setFrameShape(QFrame::VLine);
        l->setFrameShadow(QFrame::Plain);
        l->setGeometry(Pixel(x), Pixel(120), 1, Pixel(4320 - 120));
        return l;
    };
    Line1 = linea("Line1", 3840);
    Line2 = linea("Line2", XLine2);

    auto titolo = [area, &carattere](const char* nome) {
        auto* l = new QLabel(area);
        l->setObjectName(QLatin1String(nome));
        l->setTextFormat(Qt::PlainText);
        l->setFont(carattere);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        return l;
    };
    LblInjBenz = titolo("LblInjBenz");
    LblOutGasTitolo = titolo("LblOutGasTitolo");

    for (int i = 0; i < RigheSequenza; ++i) {
        const int y = 600 + 480 * i;
        auto* l = new QLabel(area);
        l->setObjectName(QStringLiteral("LblNInjB_%1").arg(i));
        l->setTextFormat(Qt::PlainText);
        l->setFont(carattere);
        l->setFrameShape(QFrame::Box);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(RettangoloPixel(XColonnaSinistra, y, LarghezzaColonnaSinistra, 375));
        LblNInjB[static_cast<size_t>(i)] = l;

        auto* c = new ListaLeggera(area);
        c->setObjectName(QStringLiteral("CmbNInj_%1").arg(i));
        c->setFont(carattere);
        c->setEditable(false);
        // A list that cannot be edited shows this only while nothing is selected.
        c->setPlaceholderText(Segnaposto);
        c->setGeometry(RettangoloPixel(XColonnaDestra, y, LarghezzaColonnaDestra, 420));
        connect(c, &QComboBox::activated, this, [this, i] { CmbNInj_Click(i); });
        CmbNInj[static_cast<size_t>(i)] = c;
    }

    InstallaAnteprimaTasti(this, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });

    Pagine.FrmSeqInj_AggiornaSelezioni = [this] { AggiornaSelezioni(true); };
    Pagine.FrmSeqInj_AggiornaComandi = [this] { AggiornaComandi(); };
    Pagine.FrmSeqInj_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmSeqInj_STR_IMPOSSIBILE = [this] { return STR_IMPOSSIBILE; };
    Pagine.FrmSeqInj_SonoAnticipato = [this] { return SonoAnticipato(); };
    Registrata = this;

    CaricaLingua();
}

FrmSeqInj::~FrmSeqInj()
{
    // Nothing may call into a window that is gone.
    if (Registrata == this) {
        Pagine.FrmSeqInj_AggiornaSelezioni = nullptr;
        Pagine.FrmSeqInj_AggiornaComandi = nullptr;
        Pagine.FrmSeqInj_CaricaLingua = nullptr;
        Pagine.FrmSeqInj_STR_IMPOSSIBILE = nullptr;
        Pagine.FrmSeqInj_SonoAnticipato = nullptr;
        Registrata = nullptr;
    }
}

void FrmSeqInj::showEvent(QShowEvent* evento)
{
    // The program's title in the fitter's language, as the main window's.
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    PaginaPopup::showEvent(evento);
}

QString FrmSeqInj::Messaggio(int offset) const
{
    return Lingue.VoceDizionario(Lingue.IdLingua(), SeqOffsetLingua + offset);
}

void FrmSeqInj::CaricaLingua()
{
    const int m = Lingue.CercaMarcatore(MarcatoreSequenza);
    if (m <= Lingue.UboundVoci())
        SeqOffsetLingua = m;
    LblOutGasTitolo->setText(Lingue.VoceDizionario(Lingue.IdLingua(), m + 1));
    LblInjBenz->setText(Lingue.VoceDizionario(Lingue.IdLingua(), m + 2));
    CmdAcquire->setText(Lingue.VoceDizionario(Lingue.IdLingua(), m + 3));
    CmdResetSeq->setText(Lingue.VoceDizionario(Lingue.IdLingua(), m + 8));
    chkanticipato->setText(Lingue.VoceDizionario(Lingue.IdLingua(), m + 9));
    STR_IMPOSSIBILE = Lingue.VoceDizionario(Lingue.IdLingua(), m + 17);
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    PosizionaTitoli();
}

// Each header centred over its column, wrapped to the column when longer.
void FrmSeqInj::PosizionaTitoli()
{
    auto metti = [](QLabel* l, int x, int larghezza) {
        const int w = Pixel(larghezza);
        const int h = l->heightForWidth(w) > 0 ? l->heightForWidth(w) : l->sizeHint().height();
        const int spazio = Pixel(600) - Pixel(60);
        l->setGeometry(Pixel(x), Pixel(60) + std::max(0, (spazio - h) / 2), w, std::min(h, spazio));
    };
    metti(LblInjBenz, XColonnaSinistra, LarghezzaColonnaSinistra);
    metti(LblOutGasTitolo, XColonnaDestra, LarghezzaColonnaDestra);
}

bool FrmSeqInj::SonoAnticipato()
{
    const bool anticipato = SequenzaAnticipata();
    chkanticipato->setChecked(anticipato);
    return anticipato;
}

void FrmSeqInj::MostraStatoSuConfigurazione(bool anticipato)
{
    if (Pagine.FrmConfig_MostraStatoAnticipo) {
        Pagine.FrmConfig_MostraStatoAnticipo(anticipato);
        return;
    }
    // The setup page without its own hook: its two labels by name.
    QWidget* c = Finestre.FrmConfig;
    if (!c)
        return;
    auto* val = c->findChild<QLabel*>(QStringLiteral("LblStatoAnticipoVal"));
    auto* box = c->findChild<QLabel*>(QStringLiteral("LblStatoAnticipoB"));
    if (!val || !box)
        return;
    val->setText(anticipato ? QStringLiteral("ON") : QStringLiteral("OFF"));
    QPalette p = box->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0xFF, 0x80));
    box->setPalette(p);
    box->setAutoFillBackground(anticipato);
    box->update();
    val->adjustSize();
    const QRect b = box->geometry();
    val->move(b.left() + (b.width() - val->width()) / 2, b.top() + (b.height() - val->height()) / 2);
    val->raise();
}

// The fixed-pitch text at 12 points, smaller only when a long outcome text
// would not fit the box otherwise.
void FrmSeqInj::AdattaCarattereSequenza()
{
    QFont f = LblSequenza->font();
    const QRect area = LblSequenza->contentsRect();
    for (double punti = 12; punti >= 7; punti -= 0.5) {
        f.setPointSizeF(punti);
        const QRect serve = QFontMetrics(f).boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, LblSequenza->text());
        if (serve.height() <= area.height() && serve.width() <= area.width())
            break;
    }
    if (f != LblSequenza->font())
        LblSequenza->setFont(f);
}

void FrmSeqInj::AggiornaSelezioni(bool tutto)
{
    AggiornamentoInCorso = true;
    setFixedWidth(Pixel(XLine2 + 90));

    const int n = CilindriValidi(Campo(MsgConfigurazione, 1));
    misurato = OrdineMisuratoInConnessione;
    const auto sequenza = Campi(MsgStrategia, CampoSequenzaPagina);
    const auto ordine = Campi(MsgStrategia, CampoOrdineMisurato);
    for (int i = 0; i < RigheSequenza; ++i) {
        QComboBox* c = CmbNInj[static_cast<size_t>(i)];
        if (tutto) {
            c->clear();
            for (int k = 1; k <= n; ++k)
                c->addItem(QString::number(k));
            c->setVisible(i < n);
        }
        LblNInjB[static_cast<size_t>(i)]->setVisible(i < n);
        const int32_t v = sequenza[static_cast<size_t>(i)];
        // A stored value the list has no item for shows the placeholder.
        c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1);
        LblNInjB[static_cast<size_t>(i)]->setText(
            misurato ? QString::number(static_cast<int64_t>(ordine[static_cast<size_t>(i)]) + 1)
                     : QStringLiteral("-"));
    }
    // The outcome and the order are shown only as an ECU of this connection
    // measured them; otherwise they were measured by nobody.
    const QString esito = misurato ? Messaggio(OffsetEsito(Campo(MsgStrategia, CampoEsitoMisura, 0)))
                                   : Lingue.TestoSezione(MarcatoreTesti, VoceNessunaMisura);
    LblSequenza->setText(TestoSequenza(esito, ordine, sequenza, n, misurato,
                                       Lingue.TestoSezione(MarcatoreTesti, TestiTestaIn),
                                       Lingue.TestoSezione(MarcatoreTesti, TestiTestaOut)));
    AdattaCarattereSequenza();
    AggiornaComandi();

    const bool anticipato = SonoAnticipato();
    MostraStatoSuConfigurazione(anticipato);
    AggiornamentoInCorso = false;
}

void FrmSeqInj::AggiornaComandi()
{
    // Both buttons ask the engine, as the ECU reads it now, for a measurement
    // or a write: offered only while an ECU answers.
    for (QPushButton* b : {CmdAcquire, CmdResetSeq})
        AbilitaSeEcuRisponde(b);
    if (misurato != OrdineMisuratoInConnessione && !AggiornamentoInCorso)
        AggiornaSelezioni(false);
}

bool FrmSeqInj::EcuRisponde()
{
    if (EcuRispondeOAvvisa())
        return true;
    // The buttons say the same from now on.
    AggiornaComandi();
    return false;
}

void FrmSeqInj::CmbNInj_Click(int indice)
{
    if (AggiornamentoInCorso || RichiestaPendente != 0)
        return;
    std::vector<QString> testi;
    for (QComboBox* c : CmbNInj)
        if (!c->isHidden())
            testi.push_back(c->currentText());
    if (CiSonoDoppioni(testi))
        Box(Messaggio(18) + QStringLiteral("\r\n\r\n") + Messaggio(19));
    const int valore = CmbNInj[static_cast<size_t>(indice)]->currentIndex();
    RichiediOperazione(RichiestaScriviMessaggio15, true, [indice, valore] {
        ModificheMessaggio15 = ListaModifiche{Modifica{valore, CampoSequenzaPagina + indice, 0}};
    });
}

namespace {
StatoMotore MotoreAttuale()
{
    // The engine as the ECU reads it now: an old reading is as the key off.
    StatoMotore m;
    m.chiave = EcuInLinea() && (Campo(MsgLive, 37) & 1) != 0;
    m.giri = Campo(MsgLive, 32);
    m.carburante0 = Campo(MsgStato, 0);
    m.carburante1 = Campo(MsgStato, 1);
    return m;
}
} // namespace

void FrmSeqInj::CmdAcquire_Click()
{
    if (RichiestaPendente != 0 || !EcuRisponde())
        return;
    std::array<int32_t, RigheSequenza> stati{};
    for (int i = 0; i < RigheSequenza; ++i)
        stati[static_cast<size_t>(i)] = Campo(MsgConfigurazione, 16 - i, 3);
    switch (ControlloAcquisizione(stati, Campo(MsgConfigurazione, 1), MotoreAttuale())) {
    case RifiutoSequenza::Iniettore:
        Box(Messaggio(12));
        return;
    case RifiutoSequenza::Motore:
        Box(Messaggio(4));
        return;
    case RifiutoSequenza::Nessuno:
        break;
    }
    TestiAvviso testi;
    testi.direzione = TestoConfig("LblDirSwtich", OffsetDirezione);
    testi.primaDirezione = PrimaDirezione();
    testi.ritardoIniettori = TestoConfig("LblTempoSeqInj", OffsetRitardoIniettori);
    testi.sovrapposizione = TestoConfig("LblSwitchSovra", OffsetSovrapposizione);
    const QString righe =
        RigheAvviso(Campo(MsgConfigurazione, 33), Campo(MsgConfigurazione, 41), Campo(MsgConfigurazione, 5), testi);
    // The notice only informs: nothing is changed and the measurement goes on.
    if (!righe.isEmpty()) {
        Box(Messaggio(16) + QStringLiteral("\r\n\r\n") + righe);
        // The box let the cycle run: the ECU may have gone meanwhile, or
        // another page's request taken the slot; either way nothing is
        // measured, and the fitter is told which.
        if (!EcuRisponde())
            return;
        if (RichiestaPendente != 0) {
            MostraBox(Messaggio(OffsetAltraOperazione), QMessageBox::Ok, QMessageBox::Warning, TitoloBox());
            return;
        }
    }
    RichiediOperazione(RichiestaAcquisisciSequenza, true);
}

void FrmSeqInj::CmdResetSeq_Click()
{
    if (RichiestaPendente != 0 || !EcuRisponde())
        return;
    if (!MotoreABenzina(MotoreAttuale())) {
        Box(Messaggio(4));
        return;
    }
    RichiediOperazione(RichiestaScriviMessaggio15, true, [] {
        ListaModifiche lista;
        for (int k = 0; k < RigheSequenza; ++k)
            lista.push_back(Modifica{k, CampoSequenzaPagina + k, 0});
        ModificheMessaggio15 = lista;
    });
}

void FrmSeqInj::chkanticipato_Click()
{
    // The box only displays: the refresh sets it back to the computed state.
    AggiornaSelezioni(true);
}
