// The setup page's settings of the engine-speed signal, the injector and the
// sensors, fuel and services, and the system configuration template: what a
// pick writes and what the refresh shows.
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/PostElaborazione.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/ControlloModifiche.h"
#include "ecu/RegoleConfigurazione.h"
#include "files/Archivio.h"
#include "ui/setup/FrmConfig.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Item numbers of the language table whose texts the boxes of this file show: the rpm-wire refusal
// while on gas, the key-on refusals of the cylinder count and the injector type, and the question
// before a template is loaded.
constexpr int VoceGasInserito = 16;
constexpr int VoceCilindriChiaveInserita = 17;
constexpr int VoceTipoInjChiaveInserita = 25;
constexpr int VoceCaricaConfigurazione = 61;

// The light green of the advanced-sequence box.
const QColor VerdeAnticipo(0x80, 0xFF, 0x80);

// An item's text as the list shows it, read as a number in the user's locale.
std::optional<double> NumeroVoce(const QString& testo)
{
    // Parsed by QLocale, so with a comma decimal separator "2,5" reads as 2.5. A text that does
    // not parse, or gives an infinite or NaN value, yields no number.
    bool ok = false;
    const double v = QLocale().toDouble(testo.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// An item that must be a whole number that fits an int.
std::optional<int32_t> InteroVoce(const QString& testo)
{
    // Whole numbers only: "2" and "2.0" give 2, and "2.5" is refused. A magnitude above the int
    // maximum is refused before the cast, so the conversion never overflows.
    const auto v = NumeroVoce(testo);
    if (!v || *v != std::floor(*v) || std::fabs(*v) > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

// An item truncated toward zero (the lists of whole degrees).
std::optional<int32_t> TroncaVoce(const QString& testo)
{
    // Like InteroVoce, but a fractional item keeps its truncated part: 12.9 gives 12 and -3.7
    // gives -3.
    const auto v = NumeroVoce(testo);
    if (!v || std::fabs(*v) > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(TroncaVersoZero(*v));
}

// A missing field reads as 0, so any bit test on it is false. The refresh steps call ValoreCampo
// directly where a missing field must leave the list alone.
int32_t Campo(int messaggio, int campo) { return ValoreCampo(messaggio, campo).value_or(0); }

// Bit 0 of field 37 of the live message; a missing field counts as key off.
bool ChiaveInserita() { return (Campo(MsgLive, 37) & 0x1) != 0; }

// The boxes carry the main window's title when that function is registered, otherwise the program
// title.
QString TitoloBox() { return Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloProgramma(); }

// A two-choice list of a flag bit: 0 clears, 1 sets.
FrmConfig::Scrittura Bit(int messaggio, int32_t codice, int campo, int32_t maschera, int indice)
{
    // Index 0 writes 0 and any other index writes 1, with `maschera` as the edit's third value;
    // the writes of whole fields pass 0 there.
    return FrmConfig::NuovaScrittura(messaggio, codice, {Modifica{indice == 0 ? 0 : 1, campo, maschera}});
}

void SelezionaBit(QComboBox* lista, int messaggio, int campo, int32_t maschera)
{
    // Item 1 only when every bit of the mask is set: with mask 128 a value of 0x81 gives item 1
    // and 0x01 gives item 0. A missing field leaves the list as it was.
    if (const auto v = ValoreCampo(messaggio, campo))
        lista->setCurrentIndex((*v & maschera) == maschera ? 1 : 0);
}

void SelezionaPrimoAlmeno(QComboBox* lista, std::optional<double> valore)
{
    // A missing value leaves the selection. When every item is below the value, IndicePrimoAlmeno
    // gives -1 and the list shows nothing.
    if (valore)
        lista->setCurrentIndex(IndicePrimoAlmeno(VociLista(lista), *valore));
}

// The first item from `primo` on whose value equals `valore` exactly, or -1.
int IndiceUguale(const QComboBox* lista, int primo, int32_t valore)
{
    // Items that are not numbers are skipped. With items "OFF", "10", "15", primo 1 and valore 15,
    // the result is 2; a value not listed gives -1.
    for (int i = std::max(primo, 0); i < lista->count(); ++i) {
        const auto v = NumeroVoce(lista->itemText(i));
        if (v && *v == static_cast<double>(valore))
            return i;
    }
    return -1;
}

} // namespace

QString FrmConfig::PercorsoConfSistema() const
{
    const int i = CmbConfSistema->currentIndex();
    // An index beyond the path list gives an empty path, as no selection does.
    return i >= 0 && i < percorsiConfigurazioni.size() ? percorsiConfigurazioni[i] : QString();
}

std::optional<int32_t> FrmConfig::VelocitaSoglia(bool ridotta)
{
    // With no item chosen, the speed comes from the stored period, cylinders and coils (fields 3,
    // 1 and 0), the same value the refresh scans the list with.
    const int i = CmbSwtchRpm->currentIndex();
    if (i < 0) {
        // No item: the speed the refresh shows from the stored period.
        return RpmMostrato(Campo(MsgConfigurazione, 3), Campo(MsgConfigurazione, 1), Campo(MsgConfigurazione, 0));
    }
    const auto v = InteroVoce(CmbSwtchRpm->itemText(i));
    if (!v) {
        MostraValoreRifiutato(CmbSwtchRpm->itemText(i), LblSwtchRpm->text());
        return std::nullopt;
    }
    // The coil write takes the item through RpmRidotto, while the factor write takes the item as
    // it stands.
    return ridotta ? RpmRidotto(*v) : *v;
}

void FrmConfig::MostraFiloRpm(bool senzaFilo)
{
    // Setting the index from code does not emit activated, so this only shows the choice and
    // writes nothing. Without the wire the x1/x2 factor row shows; with it, the coil row shows.
    CmbFiloRpm->setCurrentIndex(senzaFilo ? 0 : 1);
    CmbFattorex1x2->setVisible(senzaFilo);
    LblFattorex1x2->setVisible(senzaFilo);
    CmbNumBobine->setVisible(!senzaFilo);
    LblNumBobine->setVisible(!senzaFilo);
}

std::optional<FrmConfig::Scrittura> FrmConfig::SceltaNumCilindri(int indice)
{
    // With the key on, the count is refused and the whole page is set again from the messages,
    // which puts this list back.
    if (ChiaveInserita()) {
        MostraBox(Lingue.Voce(VoceCilindriChiaveInserita), QMessageBox::Ok, QMessageBox::Critical, TitoloBox());
        AggiornaSelezioni();
        return std::nullopt;
    }
    const auto n = InteroVoce(CmbNumCilindri->itemText(indice));
    // Only counts from 1 to 8 are written.
    if (!n || *n < 1 || *n > 8) {
        MostraValoreRifiutato(CmbNumCilindri->itemText(indice), LblNumCilindri->text());
        return std::nullopt;
    }
    // Without a message 3 there is no base for the prepared message, so nothing is requested.
    if (MsgConfigurazione >= static_cast<int>(Messaggi.size()))
        return std::nullopt;
    // Messaggio -1: the request carries no edit list. Instead, `dati` prepares message 3 with the
    // new count and sets the injector request globals, and it runs only when the slot takes the
    // request.
    Scrittura s;
    s.messaggio = -1;
    s.codice = RichiestaImpostaIniettori;
    const int32_t cilindri = *n;
    s.dati = [cilindri] {
        // Messaggi is read when the lambda runs, not when the pick is made.
        Messaggio3Cilindri = PreparaMessaggio3Cilindri(Messaggi[MsgConfigurazione], cilindri);
        StatoRichiestoIniettori = IniettoreAGas;
        ValoreRichiestaIniettori = static_cast<uint8_t>(cilindri);
        TipoRichiestaIniettori = RichiestaNumeroCilindri;
    };
    return s;
}

std::optional<FrmConfig::Scrittura> FrmConfig::SceltaFiloRpm(int indice)
{
    const int32_t richiesto = Campo(MsgStato, 0);
    const int32_t inUso = Campo(MsgStato, 1);
    // Refused when the key is on and either field 0 or field 1 of the state message holds 3.
    if (ChiaveInserita() && (richiesto == 3 || inUso == 3)) {
        MostraBox(Lingue.Voce(VoceGasInserito), QMessageBox::Ok, QMessageBox::Critical, TitoloBox());
        // The wire choice and its rows are put back from bit 0 of field 33 with the refresh flag
        // raised. RicordaIndici then records the restored indices as the ones the page shows.
        AggiornamentoInCorso = true;
        MostraFiloRpm((Campo(MsgConfigurazione, 33) & 0x1) != 0);
        AggiornamentoInCorso = false;
        RicordaIndici();
        return std::nullopt;
    }
    // Item 0 (no wire) sets bit 0 of field 33 and item 1 clears it, the same mapping MostraFiloRpm
    // reads back.
    return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3, {Modifica{indice == 0 ? 1 : 0, 33, 1}});
}

std::optional<FrmConfig::Scrittura> FrmConfig::SceltaTipoInj(int indice)
{
    bool chiesto = false;
    // With the key on, the user must confirm. Any answer but Yes refreshes the page, and `chiesto`
    // makes a refused request refresh it too.
    if (ChiaveInserita()) {
        chiesto = true;
        if (MostraBox(Lingue.Voce(VoceTipoInjChiaveInserita), QMessageBox::Yes | QMessageBox::No,
                      QMessageBox::NoIcon, TitoloBox())
            != QMessageBox::Yes) {
            AggiornaSelezioni();
            return std::nullopt;
        }
    }
    const QString nome = CmbTipoInj->itemText(indice);
    // An empty item has no type to look up, so the page is set back from the messages.
    if (nome.isEmpty()) {
        AggiornaSelezioni();
        return std::nullopt;
    }
    // Found by its name as the list shows it: of two types with one name the
    // first is written.
    for (const TipoIniettore& t : TipiIniettore) {
        if (NomeCatalogo(t.Nome) != nome)
            continue;
        // One request writes five fields of message 3 (code and parameters) and field 0 of message
        // 15 from the same catalog entry.
        Scrittura s;
        s.messaggio = MsgConfigurazione;
        s.codice = RichiestaScriviTipoIniettori;
        s.modifiche = {Modifica{t.Codice, 4, 0}, Modifica{t.Par2, 6, 0}, Modifica{t.Par3, 7, 0},
                       Modifica{t.Par4, 8, 0}, Modifica{t.Par7, 36, 0}};
        s.secondoMessaggio = MsgStrategia;
        s.secondeModifiche = {Modifica{t.Par8, 0, 0}};
        s.aggiornaSeNonPresa = chiesto;
        return s;
    }
    // No type shows that name: nothing is written.
    return std::nullopt;
}

std::optional<FrmConfig::Scrittura> FrmConfig::SceltaConfSistema(int indice)
{
    // Loading replaces the configuration, so it waits for Ok; Cancel or closing the box sets the
    // list back.
    if (MostraBox(Lingue.Voce(VoceCaricaConfigurazione), QMessageBox::Ok | QMessageBox::Cancel,
                  QMessageBox::Question, TitoloBox())
        != QMessageBox::Ok) {
        AggiornaSelezioni();
        return std::nullopt;
    }
    // The listed file itself, not a path rebuilt from the shown name.
    const QString percorso = indice >= 0 && indice < percorsiConfigurazioni.size() ? percorsiConfigurazioni[indice]
                                                                                    : QString();
    const QFileInfo file(percorso);
    // The path must name an existing readable file at pick time.
    if (percorso.isEmpty() || !file.isFile() || !file.isReadable()) {
        AggiornaSelezioni();
        return std::nullopt;
    }
    Scrittura s;
    // No edit list. The path reaches the loader through FileDaCaricare, and the title suffix is
    // cleared, only when the slot takes the request. A refusal refreshes the page, because the
    // user has already answered the box.
    s.messaggio = -1;
    s.codice = RichiestaCaricaFile;
    s.dati = [percorso] {
        FileDaCaricare = percorso;
        SuffissoTitolo.clear();
    };
    s.aggiornaSeNonPresa = true;
    return s;
}

// Each handler builds the write of a pick, and each refresh step fills its slot of
// PassiAggiornamento. Slots not filled here or in CollegaCommutazione stay empty and are passed.
void FrmConfig::CollegaImpostazioni()
{
    // --- engine-speed signal ---------------------------------------------------
    CollegaLista(CmbNumCilindri, LblNumCilindri, [this](int i) { return SceltaNumCilindri(i); });
    CollegaLista(CmbFiloRpm, LblFiloRpm, [this](int i) { return SceltaFiloRpm(i); });
    // A coil count changes how the signal maps to speed. The period in field 3 is recomputed for
    // the new count at the threshold the list shows, so the threshold speed stays the same.
    CollegaLista(CmbNumBobine, LblNumBobine, [this](int i) -> std::optional<Scrittura> {
        const auto bobine = InteroVoce(CmbNumBobine->itemText(i));
        if (!bobine) {
            MostraValoreRifiutato(CmbNumBobine->itemText(i), LblNumBobine->text());
            return std::nullopt;
        }
        const auto rpm = VelocitaSoglia(true);
        if (!rpm)
            return std::nullopt;
        const double k = CalcolaFattoreRpm(Campo(MsgConfigurazione, 1), *bobine);
        return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3,
                         {Modifica{*bobine, 0, 0}, Modifica{PeriodoDaRpm(k, *rpm), 3, 0}});
    });
    // Item 0 is factor 1 and any other item is factor 2. Field 35 holds the period of the
    // threshold speed under that base factor, so both fields are written together.
    CollegaLista(CmbFattorex1x2, LblFattorex1x2, [this](int i) -> std::optional<Scrittura> {
        const int32_t fattore = i == 0 ? 1 : 2;
        const auto rpm = VelocitaSoglia(false);
        if (!rpm)
            return std::nullopt;
        return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3,
                         {Modifica{fattore, 42, 0}, Modifica{PeriodoDaRpm(FattoreRpmBase(fattore), *rpm), 35, 0}});
    });
    // The threshold is written as two periods of the same reduced speed: field 3 in the
    // coil-and-cylinder scaling, field 35 in the base-factor scaling of field 42.
    CollegaLista(CmbSwtchRpm, LblSwtchRpm, [this](int i) -> std::optional<Scrittura> {
        const auto v = InteroVoce(CmbSwtchRpm->itemText(i));
        if (!v) {
            MostraValoreRifiutato(CmbSwtchRpm->itemText(i), LblSwtchRpm->text());
            return std::nullopt;
        }
        const int32_t rpm = RpmRidotto(*v);
        const double k = CalcolaFattoreRpm(Campo(MsgConfigurazione, 1), Campo(MsgConfigurazione, 0));
        const double b = FattoreRpmBase(Campo(MsgConfigurazione, 42));
        return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3,
                         {Modifica{PeriodoDaRpm(k, rpm), 3, 0}, Modifica{PeriodoDaRpm(b, rpm), 35, 0}});
    });
    CollegaLista(CmbswitchDir, LblDirSwtich,
                 [](int i) { return std::optional(Bit(MsgConfigurazione, RichiestaScriviMessaggio3, 33, 2, i)); });
    // The hysteresis item must be a whole number; it is written as field 34.
    CollegaLista(CmbSwtchIsteresi, LblIsteresi, [this](int i) -> std::optional<Scrittura> {
        const auto v = InteroVoce(CmbSwtchIsteresi->itemText(i));
        if (!v) {
            MostraValoreRifiutato(CmbSwtchIsteresi->itemText(i), LblIsteresi->text());
            return std::nullopt;
        }
        return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3, {Modifica{*v, 34, 0}});
    });
    // Bit 4 of field 5 of message 15.
    CollegaLista(CmbSogliaTensRpm, LblSogliaTensRpm,
                 [](int i) { return std::optional(Bit(MsgStrategia, RichiestaScriviMessaggio15, 5, 4, i)); });

    // --- injector, sensors, fuel and services ------------------------------------
    CollegaLista(CmbTipoInj, LblTipoInj, [this](int i) { return SceltaTipoInj(i); });
    CollegaLista(CmbMinOn, LblMinOn, [this](int i) -> std::optional<Scrittura> {
        // The item is read in milliseconds and written to field 36 in microseconds; PassoMinOn
        // compares the other way round.
        const auto ms = NumeroVoce(CmbMinOn->itemText(i));
        if (!ms) {
            MostraValoreRifiutato(CmbMinOn->itemText(i), LblMinOn->text());
            return std::nullopt;
        }
        return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3, {Modifica{MinOnMicrosecondi(*ms), 36, 0}});
    });
    // The map sensor type is the list index itself, written to field 46.
    CollegaLista(CmbTipoSensMap, LblTipoSensMap, [](int i) {
        return std::optional(NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3, {Modifica{i, 46, 0}}));
    });
    // The index selects a row of the temperature-sensor table, and that row's Par2 is written to
    // field 45.
    CollegaLista(CmbTipoSensTemp, LblTipoSensTemp, [](int i) -> std::optional<Scrittura> {
        if (i < 0 || i >= static_cast<int>(TipiSensoreTemp.size()))
            return std::nullopt;
        return NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3,
                         {Modifica{TipiSensoreTemp[static_cast<size_t>(i)].Par2, 45, 0}});
    });
    CollegaLista(CmbTipoLev, LblTipoLev, [](int i) -> std::optional<Scrittura> {
        if (i < 0 || i >= static_cast<int>(TipiSensoreLivello.size()))
            return std::nullopt;
        const TipoSensoreLivello& t = TipiSensoreLivello[static_cast<size_t>(i)];
        // The level-sensor row gives field 25 (code), field 26 (options) and its six parameters in
        // fields 27 to 32.
        Scrittura s = NuovaScrittura(MsgConfigurazione, RichiestaScriviMessaggio3, {Modifica{t.Codice, 25, 0}, Modifica{t.Opzioni, 26, 0}});
        for (int k = 0; k < 6; ++k)
            s.modifiche.push_back(Modifica{t.Par[static_cast<size_t>(k)], 27 + k, 0});
        return std::optional(s);
    });
    CollegaLista(CmbTurbo, LblTurbo,
                 [](int i) { return std::optional(Bit(MsgConfigurazione, RichiestaScriviMessaggio3, 33, 64, i)); });
    CollegaLista(CmbServizi, LblServizi,
                 [](int i) { return std::optional(Bit(MsgConfigurazione, RichiestaScriviMessaggio3, 33, 8, i)); });
    CollegaLista(CmbEmergenza, LblEmergenza,
                 [](int i) { return std::optional(Bit(MsgConfigurazione, RichiestaScriviMessaggio3, 49, 4, i)); });
    // Monofuel is bit 128 of field 2 of the state message (message 2), not of message 3.
    CollegaLista(CmbMonoFuel, LblMonoFuel,
                 [](int i) { return std::optional(Bit(MsgStato, RichiestaScriviMessaggio2, 2, 128, i)); });
    CollegaLista(CmbMinTempGas, LblMinTempGas, [this](int i) -> std::optional<Scrittura> {
        // Off writes the first temperature of the list with the bit cleared.
        const int voce = i == 0 ? 1 : i;
        // Example with items "OFF", "10", "15": pick 0 writes 10 with bit 2 of field 5 cleared,
        // and pick 2 writes 15 with the bit set. A list that holds only the off item gives empty
        // text, and the pick is refused.
        const QString testo = voce < CmbMinTempGas->count() ? CmbMinTempGas->itemText(voce) : QString();
        const auto gradi = TroncaVoce(testo);
        if (!gradi) {
            // The refusal names the item the user picked, not the item read for off.
            MostraValoreRifiutato(CmbMinTempGas->itemText(i), LblMinTempGas->text());
            return std::nullopt;
        }
        return NuovaScrittura(MsgStrategia, RichiestaScriviMessaggio15,
                         {Modifica{*gradi, 3, 0}, Modifica{i == 0 ? 0 : 1, 5, 2}});
    });
    CollegaLista(CmbDeltaMinTempGas, LblDeltaMinTempGas, [this](int i) -> std::optional<Scrittura> {
        // The delta is truncated to whole degrees and written as field 4 of message 15.
        const auto delta = TroncaVoce(CmbDeltaMinTempGas->itemText(i));
        if (!delta) {
            MostraValoreRifiutato(CmbDeltaMinTempGas->itemText(i), LblDeltaMinTempGas->text());
            return std::nullopt;
        }
        return NuovaScrittura(MsgStrategia, RichiestaScriviMessaggio15, {Modifica{*delta, 4, 0}});
    });

    // --- template ------------------------------------------------------------------
    CollegaLista(CmbConfSistema, LblConfSistema, [this](int i) { return SceltaConfSistema(i); });
    CollegaLista(CmbConfSistemaId, Label1, [this](int i) -> std::optional<Scrittura> {
        bool numero = false;
        // toInt reads the id without the locale and refuses any text that is not a plain integer.
        int32_t id = CmbConfSistemaId->itemText(i).toInt(&numero);
        if (!numero) {
            MostraValoreRifiutato(CmbConfSistemaId->itemText(i), Label1->text());
            return std::nullopt;
        }
        // A template without id writes the id the ECU holds: nothing changes.
        if (id < 0)
            id = Campo(MsgStrategia, 47);
        return NuovaScrittura(MsgStrategia, RichiestaScriviMessaggio15, {Modifica{id, 47, 0}});
    });

    // --- refresh steps ----------------------------------------------------------------
    PassiAggiornamento[PassoNumCilindri] = [this] {
        // The list is rebuilt on each refresh, from 1 to the limit CilindriLimitati derives from
        // field 6 of the production message (8 when missing). It is then set to the first count at
        // or above the stored one.
        CmbNumCilindri->clear();
        const int32_t massimo = CilindriLimitati(ValoreCampo(MsgProduzione, 6).value_or(8));
        for (int n = 1; n <= massimo; ++n)
            CmbNumCilindri->addItem(QString::number(n));
        SelezionaPrimoAlmeno(CmbNumCilindri, ValoreCampo(MsgConfigurazione, 1));
    };
    PassiAggiornamento[PassoSwtchRpm] = [this] {
        const auto periodo = ValoreCampo(MsgConfigurazione, 3);
        const auto cilindri = ValoreCampo(MsgConfigurazione, 1);
        const auto bobine = ValoreCampo(MsgConfigurazione, 0);
        // Without the speed the scan's first comparison fails, which counts
        // as a match: the first item.
        if (!periodo || !cilindri || !bobine)
            CmbSwtchRpm->setCurrentIndex(0);
        else
            SelezionaPrimoAlmeno(CmbSwtchRpm, RpmMostrato(*periodo, *cilindri, *bobine));
    };
    // Bit 2 of field 33.
    PassiAggiornamento[PassoswitchDir] = [this] { SelezionaBit(CmbswitchDir, MsgConfigurazione, 33, 2); };
    PassiAggiornamento[PassoSwtchIsteresi] = [this] {
        SelezionaPrimoAlmeno(CmbSwtchIsteresi, ValoreCampo(MsgConfigurazione, 34));
        // The hysteresis list is enabled only while bit 2 of field 33 is clear, the state the
        // direction list shows as item 0.
        if (const auto flag = ValoreCampo(MsgConfigurazione, 33))
            CmbSwtchIsteresi->setEnabled((*flag & 2) == 0);
    };
    PassiAggiornamento[PassoNumBobineFiloRpm] = [this] {
        SelezionaPrimoAlmeno(CmbNumBobine, ValoreCampo(MsgConfigurazione, 0));
        // A missing field 33 leaves the wire choice and the row visibility as they were.
        if (const auto flag = ValoreCampo(MsgConfigurazione, 33))
            MostraFiloRpm((*flag & 1) != 0);
    };
    PassiAggiornamento[PassoServiziEmergenza] = [this] {
        SelezionaBit(CmbServizi, MsgConfigurazione, 33, 8);
        SelezionaBit(CmbEmergenza, MsgConfigurazione, 49, 4);
    };
    PassiAggiornamento[PassoFattorex1x2] = [this] {
        // 1 shows item 0, 2 shows item 1, and any other stored factor clears the selection.
        if (const auto f = ValoreCampo(MsgConfigurazione, 42))
            CmbFattorex1x2->setCurrentIndex(*f == 1 ? 0 : *f == 2 ? 1 : -1);
    };
    PassiAggiornamento[PassoTipoLev] = [this] {
        const auto codice = ValoreCampo(MsgConfigurazione, 25);
        // A code outside the int16 range is not looked up. A table index the list cannot show
        // leaves the selection.
        if (!codice || *codice < std::numeric_limits<int16_t>::min() || *codice > std::numeric_limits<int16_t>::max())
            return;
        const int32_t k = CercaSensoreLivello(static_cast<int16_t>(*codice));
        if (k >= 0 && k < CmbTipoLev->count())
            CmbTipoLev->setCurrentIndex(k);
    };
    PassiAggiornamento[PassoTipoInj] = [this] {
        const auto codice = ValoreCampo(MsgConfigurazione, 4);
        if (!codice)
            return;
        // The first named type with the stored code decides, taken as the same index in the list.
        // A type beyond the list's count leaves the selection.
        for (size_t k = 0; k < TipiIniettore.size(); ++k) {
            if (TipiIniettore[k].Nome.isEmpty() || TipiIniettore[k].Codice != *codice)
                continue;
            if (static_cast<int>(k) < CmbTipoInj->count())
                CmbTipoInj->setCurrentIndex(static_cast<int>(k));
            return;
        }
    };
    PassiAggiornamento[PassoMinOn] = [this] {
        const auto usec = ValoreCampo(MsgConfigurazione, 36);
        if (!usec)
            return;
        // Compared in whole microseconds: the item 2.008 is 2008, not 2007.99...
        int scelto = -1;
        for (int i = 0; i < CmbMinOn->count() && scelto < 0; ++i) {
            const auto ms = NumeroVoce(CmbMinOn->itemText(i));
            // With 2008 µs stored and items "2.000" and "2.008", the second gives 2007.999… ×
            // 1000, which rounds to 2008, so item 1 is chosen. A non-number item is taken when the
            // scan reaches it, and no match clears the list.
            if (!ms || ArrotondaPari(*ms * 1000.0) >= *usec)
                scelto = i;
        }
        CmbMinOn->setCurrentIndex(scelto);
    };
    PassiAggiornamento[PassoTurbo] = [this] { SelezionaBit(CmbTurbo, MsgConfigurazione, 33, 64); };
    PassiAggiornamento[PassoTipoSensTempMap] = [this] { AggiornaTipiSensori(); };
    PassiAggiornamento[PassoMonoFuel] = [this] { SelezionaBit(CmbMonoFuel, MsgStato, 2, 128); };
    PassiAggiornamento[PassoSogliaTensRpm] = [this] { SelezionaBit(CmbSogliaTensRpm, MsgStrategia, 5, 4); };
    PassiAggiornamento[PassoMinTempGas] = [this] { AggiornaMinTempGas(); };
    PassiAggiornamento[PassoStatoAnticipo] = [this] { AggiornaStatoAnticipo(); };
}

void FrmConfig::AggiornaTipiSensori()
{
    // The list's item is the type's code; of two types with one value the
    // later decides. Without the value every comparison fails, and a failed
    // comparison counts as a match: the last type decides.
    const auto par = ValoreCampo(MsgConfigurazione, 45);
    int scelto = -1;
    for (const TipoSensoreTemp& t : TipiSensoreTemp)
        if ((!par || t.Par2 == *par) && t.Codice >= 0 && t.Codice < CmbTipoSensTemp->count())
            scelto = t.Codice;
    // -1, no selection, when no type matches or none has a code inside the list.
    CmbTipoSensTemp->setCurrentIndex(scelto);
    // A map type outside the list clears the selection; a missing field leaves it.
    if (const auto tipo = ValoreCampo(MsgConfigurazione, 46))
        CmbTipoSensMap->setCurrentIndex(*tipo >= 0 && *tipo < CmbTipoSensMap->count() ? *tipo : -1);
}

void FrmConfig::AggiornaMinTempGas()
{
    // A missing field fails its test: a failed test of the bit shows item 0
    // (off), a failed comparison of a scan counts as a match on the scan's
    // first item.
    const auto flag = ValoreCampo(MsgStrategia, 5);
    const auto gradi = ValoreCampo(MsgStrategia, 3);
    if (!flag || (*flag & 2) == 0)
        CmbMinTempGas->setCurrentIndex(0);
    else if (!gradi)
        CmbMinTempGas->setCurrentIndex(CmbMinTempGas->count() > 1 ? 1 : -1);
    else
        CmbMinTempGas->setCurrentIndex(IndiceUguale(CmbMinTempGas, 1, *gradi));
    const auto delta = ValoreCampo(MsgStrategia, 4);
    // A missing delta shows item 0; a delta not listed clears the selection.
    CmbDeltaMinTempGas->setCurrentIndex(delta ? IndiceUguale(CmbDeltaMinTempGas, 0, *delta) : 0);
}

// SequenzaAnticipata decides the state shown.
void FrmConfig::AggiornaStatoAnticipo() { MostraStatoAnticipo(SequenzaAnticipata()); }

void FrmConfig::MostraStatoAnticipo(bool anticipato)
{
    LblStatoAnticipoVal->setText(anticipato ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // Opaque green while advanced, transparent otherwise.
    QPalette p = LblStatoAnticipoB->palette();
    // The green is always put in the palette, and setAutoFillBackground decides whether the box
    // paints it.
    p.setColor(QPalette::Window, VerdeAnticipo);
    LblStatoAnticipoB->setPalette(p);
    LblStatoAnticipoB->setAutoFillBackground(anticipato);
    LblStatoAnticipoVal->adjustSize();
    const QRect box = LblStatoAnticipoB->geometry();
    // The text is centred on the box. A box 100×20 at (10,5) with a 30×14 text places the text at
    // (45,8).
    LblStatoAnticipoVal->move(box.x() + (box.width() - LblStatoAnticipoVal->width()) / 2,
                              box.y() + (box.height() - LblStatoAnticipoVal->height()) / 2);
    // The text is raised above its siblings so that the box's fill does not cover it.
    LblStatoAnticipoVal->raise();
}
