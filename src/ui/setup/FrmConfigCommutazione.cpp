// The setup page's changeover and gas-end settings: what a pick writes and
// what the refresh shows.
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/ControlloModifiche.h"
#include "ecu/ErroriCompensazioni.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/setup/FrmConfig.h"
#include "ui/setup/RitardiCommutazione.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QTableWidget>
#include <QLabel>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// The forced-changeover time that means "off".
constexpr int32_t ForzaturaSpenta = 1638375;

std::optional<double> Numero(const QString& testo)
{
    bool ok = false;
    const double v = QLocale().toDouble(testo.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A number rounded half to even into an int; no value when it does not fit.
std::optional<int32_t> Intero(double v)
{
    const double r = ArrotondaPari(v);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(r);
}

// The item whole, or times 1000.
std::optional<int32_t> Voce(const QComboBox* lista, int indice, double fattore)
{
    const auto v = Numero(lista->itemText(indice));
    if (!v)
        return std::nullopt;
    return Intero(*v * fattore);
}

// The first item from `primo` on whose number times `fattore` is at or above
// (or, `uguale`, equal to) `valore`; -1 when none.
int Cerca(const QComboBox* lista, int primo, double valore, double fattore, bool uguale)
{
    for (int i = std::max(primo, 0); i < lista->count(); ++i) {
        const auto v = Numero(lista->itemText(i));
        if (!v)
            continue;
        const double n = *v * fattore;
        if (uguale ? n == valore : n >= valore)
            return i;
    }
    return -1;
}

const QColor GialloCella(0xFF, 0xFF, 0x00);

} // namespace

void FrmConfig::CollegaCommutazione()
{
    // A list whose item does not read as a number is refused with the page's box.
    auto semplice = [this](QComboBox* lista, QLabel* didascalia, int campo, double fattore, bool zeroSpento,
                           int32_t valoreSpento) {
        CollegaLista(lista, didascalia, [this, lista, didascalia, campo, fattore, zeroSpento,
                                         valoreSpento](int i) -> std::optional<Scrittura> {
            if (zeroSpento && i == 0)
                return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3, {Modifica{valoreSpento, campo, 0}});
            const auto v = Voce(lista, i, fattore);
            if (!v) {
                MostraValoreRifiutato(lista->itemText(i), didascalia->text());
                return std::nullopt;
            }
            return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3, {Modifica{*v, campo, 0}});
        });
    };
    semplice(CmbSwtchForce, LblSwtchForce, 37, 1000.0, true, ForzaturaSpenta);
    semplice(CmbSwitchSovrap, LblSwitchSovra, 5, 1.0, false, 0);
    semplice(CmbTempoSeqInj, LblTempoSeqInj, 41, 1.0, false, 0);
    semplice(CmbTempoAutoCalda, LblTempoAutoCalda, 43, 1.0, true, 0);
    semplice(CmbSwtchBar, LblSwtchBar, 39, 1000.0, false, 0);
    semplice(CmbSwtchDelayPress, LblSwtchDelayPress, 40, 1000.0, false, 0);
    CollegaLista(CmbFineGas, LblFineGas, [](int i) {
        return std::optional(NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3,
                                            {Modifica{i == 0 ? 0 : 1, 33, 128}}));
    });
    CollegaLista(CmbSwtchTemp, LblSwtchTemp, [this](int i) -> std::optional<Scrittura> {
        const auto gradi = Voce(CmbSwtchTemp, i, 1.0);
        if (!gradi) {
            MostraValoreRifiutato(CmbSwtchTemp->itemText(i), LblSwtchTemp->text());
            return std::nullopt;
        }
        Scrittura s = NuovaScrittura(MsgConfigurazione, RichiestaScriviTempCommutazione,
                                     {Modifica{4, 33, 4}, Modifica{*gradi, 2, 0}});
        // The delay table follows the new temperature: a shifted copy of
        // message 6 is prepared as its write frame; the local message 6
        // changes only from what the ECU answers.
        if (MsgRitardiCommutazione < static_cast<int>(Messaggi.size())) {
            Messaggio copia = Messaggi[MsgRitardiCommutazione];
            SpostaTemperatureRitardi(*gradi, std::max(CmbTempZero->currentIndex(), 0), copia);
            const QByteArray trama = TramaRitardi(copia);
            s.dati = [trama] { TramaRitCom = trama; };
        }
        return s;
    });

    // --- delay table --------------------------------------------------------------------
    PassiAggiornamento[PassoRitardi] = [this] { AggiornaRitardi(); };
    connect(CmbSwtchRitardo, &QComboBox::activated, this, [this](int i) { SceltaRitardoUnico(i); });
    GrdTemp->installEventFilter(this);
    connect(GrdTemp, &QTableWidget::currentCellChanged, this, [this](int, int, int riga, int colonna) {
        // The cell left goes back to the window colour, the new one is highlighted.
        if (riga >= 0 && colonna >= 0)
            if (QTableWidgetItem* c = GrdTemp->item(riga, colonna); c && colonna > 0) {
                c->setBackground(GrdTemp->palette().color(QPalette::Base));
                c->setForeground(Qt::black);
            }
        EvidenziaCella();
    });

    // --- refresh steps ----------------------------------------------------------------
    PassiAggiornamento[PassoSwtchTemp] = [this] {
        // A missing flag fails the test of its bit, a missing temperature the
        // scan's first comparison: either counts as held, item 0.
        const auto flag = ValoreCampo(MsgConfigurazione, 33);
        const auto t = ValoreCampo(MsgConfigurazione, 2);
        if (!flag || (*flag & 4) == 0 || !t)
            CmbSwtchTemp->setCurrentIndex(0);
        else
            CmbSwtchTemp->setCurrentIndex(Cerca(CmbSwtchTemp, 0, *t, 1.0, false));
    };
    PassiAggiornamento[PassoSwtchForce] = [this] {
        if (const auto ms = ValoreCampo(MsgConfigurazione, 37))
            CmbSwtchForce->setCurrentIndex(*ms == ForzaturaSpenta ? 0 : Cerca(CmbSwtchForce, 1, *ms, 1000.0, true));
    };
    PassiAggiornamento[PassoSwitchSovrap] = [this] {
        if (const auto ms = ValoreCampo(MsgConfigurazione, 5))
            CmbSwitchSovrap->setCurrentIndex(Cerca(CmbSwitchSovrap, 0, *ms, 1.0, false));
    };
    PassiAggiornamento[PassoTempoSeqInj] = [this] {
        if (const auto ms = ValoreCampo(MsgConfigurazione, 41))
            CmbTempoSeqInj->setCurrentIndex(Cerca(CmbTempoSeqInj, 0, *ms, 1.0, false));
    };
    PassiAggiornamento[PassoTempoAutoCalda] = [this] {
        CmbTempoAutoCalda->setCurrentIndex(-1);
        if (const auto t = ValoreCampo(MsgConfigurazione, 43))
            CmbTempoAutoCalda->setCurrentIndex(*t == 0 ? 0 : Cerca(CmbTempoAutoCalda, 1, *t, 1.0, false));
    };
    PassiAggiornamento[PassoFineGas] = [this] {
        if (const auto flag = ValoreCampo(MsgConfigurazione, 33))
            CmbFineGas->setCurrentIndex((*flag & 128) != 0 ? 1 : 0);
    };
    PassiAggiornamento[PassoSwtchBarDelayPress] = [this] {
        if (const auto p = ValoreCampo(MsgConfigurazione, 39))
            CmbSwtchBar->setCurrentIndex(Cerca(CmbSwtchBar, 0, *p / 1000.0, 1.0, false));
        if (const auto ms = ValoreCampo(MsgConfigurazione, 40))
            CmbSwtchDelayPress->setCurrentIndex(Cerca(CmbSwtchDelayPress, 0, *ms, 1000.0, false));
    };
}

// --- delay table ------------------------------------------------------------------------

void FrmConfig::AggiornaRitardi()
{
    const bool giaInCorso = AggiornamentoInCorso;
    AggiornamentoInCorso = true;
    for (int k = 0; k < CoppieRitardi; ++k) {
        // A field the message lacks leaves its cell as it was.
        if (const auto t = ValoreCampo(MsgRitardiCommutazione, 2 * k))
            GrdTemp->item(0, k + 1)->setText(QString::number(*t));
        if (const auto ms = ValoreCampo(MsgRitardiCommutazione, 2 * k + 1))
            GrdTemp->item(1, k + 1)->setText(TestoRitardo(*ms));
    }
    // The single list: from the end, the first item at or below the first delay.
    auto sedici = [](const QString& testo) -> std::optional<int32_t> {
        const auto v = InteroCella(testo);
        if (!v || *v < std::numeric_limits<int16_t>::min() || *v > std::numeric_limits<int16_t>::max())
            return std::nullopt;
        return v;
    };
    const auto primo = sedici(GrdTemp->item(1, 1)->text());
    for (int i = CmbSwtchRitardo->count() - 1; i >= 0; --i) {
        const auto voce = sedici(CmbSwtchRitardo->itemText(i));
        if (!voce || !primo || *voce <= *primo) {
            CmbSwtchRitardo->setCurrentIndex(i);
            break;
        }
    }
    RipristinaCella();
    AggiornamentoInCorso = giaInCorso;
}

bool FrmConfig::ScriviTabellaRitardi(bool ogniRitardo)
{
    QStringList temperature, ritardi;
    for (int c = 1; c <= CoppieRitardi; ++c) {
        temperature << GrdTemp->item(0, c)->text();
        ritardi << GrdTemp->item(1, c)->text();
    }
    std::optional<Messaggio> m6;
    if (MsgRitardiCommutazione < static_cast<int>(Messaggi.size()))
        m6 = MessaggioDaTabella(Messaggi[MsgRitardiCommutazione], temperature, ritardi, ogniRitardo);
    // The frame is stored only when the slot takes the request: a request
    // still waiting keeps its own frame.
    const QByteArray trama = m6 ? TramaRitardi(*m6) : QByteArray();
    if (!m6 || RichiestaPendente != 0
        || !RichiediOperazione(RichiestaScriviRitardi, true, [&trama] { TramaRitCom = trama; })) {
        // Not written: the table shows again what the ECU holds.
        AggiornaRitardi();
        return false;
    }
    return true;
}

void FrmConfig::SceltaRitardoUnico(int indice)
{
    if (AggiornamentoInCorso)
        return;
    if (RichiestaPendente != 0 || indice < 0 || indice >= CmbSwtchRitardo->count()) {
        AggiornaRitardi();
        return;
    }
    const auto secondi = NumeroCella(CmbSwtchRitardo->itemText(indice));
    if (!secondi || *secondi < RitardoMin || *secondi > RitardoMax) {
        MostraValoreRifiutato(CmbSwtchRitardo->itemText(indice), LblSwtchRitardo->text());
        AggiornaRitardi();
        return;
    }
    for (int c = 1; c <= CoppieRitardi; ++c)
        GrdTemp->item(1, c)->setText(CmbSwtchRitardo->itemText(indice).trimmed());
    // The value chosen goes to every pair, also to one whose stored delay
    // merely rounds to it.
    ScriviTabellaRitardi(true);
}

bool FrmConfig::FiltroGrigliaRitardi(QEvent* evento)
{
    switch (evento->type()) {
    case QEvent::FocusIn:
        EvidenziaCella();
        return false;
    case QEvent::FocusOut:
        RipristinaCella();
        return false;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        const int segno = SegnoTasto(k->key());
        if (segno == 0)
            return false;
        // The held key is stepped by the loop; a second press is dropped.
        if (k->isAutoRepeat() || TastoPremuto)
            return true;
        if (RichiestaPendente != 0 || GrdTemp->currentColumn() < 1 || GrdTemp->currentRow() < 0)
            return true;
        const bool dieci = (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                           == Qt::ShiftModifier;
        VariaCella(segno > 0, dieci);
        return true;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(evento);
        // X11 sends a release before each repeated press: it does not end the hold.
        if (k->isAutoRepeat())
            return false;
        TastoPremuto = false;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            QPointer<FrmConfig> pagina(this);
            InserisciRitardo();
            // The page may have gone while the dialog was open.
            return !pagina;
        }
        return false;
    }
    default:
        return false;
    }
}

void FrmConfig::VariaCella(bool piu, bool dieci)
{
    const int riga = GrdTemp->currentRow(), colonna = GrdTemp->currentColumn();
    QPointer<FrmConfig> pagina(this);
    TastoPremuto = true;
    int32_t n = InteroCella(GrdTemp->item(riga, colonna)->text()).value_or(0);
    while (true) {
        n = PassoCellaRitardi(riga, n, piu, dieci);
        GrdTemp->item(riga, colonna)->setText(QString::number(n));
        // The release comes in while the wait processes events.
        AttesaUsec(150000);
        if (!pagina)
            return;
        if (!TastoPremuto)
            break;
        // A refresh during the hold may have rewritten the cell.
        n = InteroCella(GrdTemp->item(riga, colonna)->text()).value_or(n);
    }
    ScriviTabellaRitardi();
}

void FrmConfig::InserisciRitardo()
{
    const int riga = GrdTemp->currentRow(), colonna = GrdTemp->currentColumn();
    if (riga < 0 || colonna < 1 || RichiestaPendente != 0)
        return;
    QPointer<FrmConfig> pagina(this);
    const int32_t tipo = ChiediValore(GrdTemp, SoglieRitardi);
    if (!pagina || tipo == NessunaOperazione)
        return;
    const auto cella = NumeroCella(GrdTemp->item(riga, colonna)->text());
    float v = 0;
    switch (tipo) {
    case OperazioneSomma:
    case OperazionePercento:
        if (!cella) {
            AggiornaRitardi();
            return;
        }
        v = tipo == OperazioneSomma ? static_cast<float>(*cella) + ValoreInserito
                                    : static_cast<float>(*cella) * (1.0f + ValoreInserito / 100.0f);
        break;
    default:
        v = ValoreInserito;
        break;
    }
    GrdTemp->item(riga, colonna)->setText(QString::number(LimitaCellaRitardi(riga, v)));
    ScriviTabellaRitardi();
}

void FrmConfig::EvidenziaCella()
{
    const int r = GrdTemp->currentRow(), c = GrdTemp->currentColumn();
    if (r < 0 || c < 1)
        return;
    GrdTemp->item(r, c)->setBackground(GialloCella);
    GrdTemp->item(r, c)->setForeground(Qt::black);
}

void FrmConfig::RipristinaCella()
{
    const int r = GrdTemp->currentRow(), c = GrdTemp->currentColumn();
    if (r < 0 || c < 1)
        return;
    GrdTemp->item(r, c)->setBackground(GrdTemp->palette().color(QPalette::Base));
    GrdTemp->item(r, c)->setForeground(Qt::black);
}
