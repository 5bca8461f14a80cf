#pragma once
// The arithmetic of the strategy parameters page, kept apart from the widgets:
// how an item of a list becomes the byte of the map parameter block or the
// field of message 15 it sets, which item the page shows for what the ECU
// holds, the strategy options and enables from the flag byte, the four
// strategy lamps and the layout of the page.
//
// Item texts are read as exact decimals (mantissa and number of decimals),
// so every comparison is made in whole microseconds or rpm: "0.9" ms is
// 900 µs exactly, never 899.999...
#include "core/Messaggio.h"
#include "ecu/Mappa.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Param {

// A number read from an item: valore = mantissa / 10^decimali.
struct Decimale {
    int64_t mantissa = 0;
    int decimali = 0;
};
// Reads an item's text with the given decimal separator (digits, an optional
// leading minus, at most one separator, at most 9 decimals); no value for
// anything else.
std::optional<Decimale> LeggiDecimale(const QString& testo, const QString& separatore);

// The lists of the page whose item sets one value.
enum Lista : int {
    GiriMinimo,        // idle identification speed, from: bytes 6 and 7
    GiriA,             // idle identification speed, to: byte 7
    NumIniettateRientro, // m15[77]
    GiriDa,            // contribution speed, from: byte 8
    GiriFine,          // contribution speed, to: byte 0
    TempoInjBen,       // petrol time of the contribution: byte 9
    ValoreContr,       // contribution value: byte 10
    TempoMortoBenz,    // petrol dead time: byte 1
    TempoMortoGas,     // gas dead time: m15[0]
    MaxDutyTime,       // m15[1]
    MaxDutyIsteresi,   // m15[2]
    MaxPIsteresiRpm,   // m15[75]
    MaxPIsteresiTinj,  // m15[76]
    NumeroListe
};

// Where a list's value lives and how an item's number becomes it:
// units = trunc(number x moltiplica / divide).
struct RegolaLista {
    bool blocco = false;   // true: byte `posizione` of the block; false: field `posizione` of message 15
    int posizione = 0;
    int64_t moltiplica = 1;
    int64_t divide = 1;
    bool esatta = false;   // the refresh matches number x moltiplica / divide exactly, not truncated
};
RegolaLista Regola(Lista l);

// number x moltiplica / divide truncated toward zero; no value when it does not fit 32 bits.
std::optional<int64_t> Unita(const Decimale& d, int64_t moltiplica, int64_t divide);
// True when number x moltiplica / divide equals `valore` exactly.
bool UgualeEsatto(const Decimale& d, int64_t moltiplica, int64_t divide, int64_t valore);

// The write of one choice.
enum class EsitoScelta {
    Blocco,        // `blocco` is the new block (request 28)
    Messaggio15,   // `modifica` is the one edit of message 15 (request 54)
    NonNumero,     // the item is no number: nothing to write
    FuoriByte,     // a block byte would leave 0..255: refused, nothing written
};
struct Scelta {
    EsitoScelta esito = EsitoScelta::NonNumero;
    TipoMatSoglie blocco{};
    Modifica modifica{};
};
// The write of the item `testo` of list `l` from the block as it stands.
// The idle speed sets byte 6 and byte 7 = byte 6 + 4; no byte is ever wrapped.
Scelta CodificaScelta(Lista l, const QString& testo, const TipoMatSoglie& blocco, const QString& separatore);

// The item the refresh shows: the first that meets the list's rule for the
// value the ECU holds; -1 when none does (or the value is missing).
int IndiceMostrato(Lista l, const QStringList& voci, std::optional<int32_t> valore, const QString& separatore);

// The ECU value a list shows, from the block and message 15.
std::optional<int32_t> ValoreEcu(Lista l, const TipoMatSoglie& blocco, const Messaggio& m15);

// Maximum duty on/off: the edit of item 0 (off) or 1 (on); the item shown.
Modifica ModificaMaxDuty(int indice);
int IndiceMaxDuty(std::optional<int32_t> m15_5);

// Strategy options.
uint8_t ByteOpzioneBassa(uint8_t b15, int opzione); // 0 gas, 1 petrol, 2 return
uint8_t ByteOpzioneAlta(uint8_t b15, int opzione);  // 0 gas, 1 petrol, 2 contribution
struct StatoBassi {
    int opzione = 0;          // the option left selected
    bool listeGiri = false;   // cmbGiriMinimo and cmbGiriA enabled
};
StatoBassi StatoStrategiaBassa(uint8_t b15);
struct StatoAlti {
    int opzione = 0;                     // -1: no option selected
    bool listeContributo = false;        // cmbGiriDa, cmbGiriFine, cmbTempoInjBen
    bool valoreContr = false;            // cmbValoreContr
    std::optional<bool> tempoMortoBenz;  // CmbTempoMortoBenz; no value: left as it was
};
StatoAlti StatoStrategiaAlta(uint8_t b15);

// The generated lists: "0", then passo, 2 x passo, ... up to massimo.
QStringList VociGenerate(int passo, int massimo);

// The hidden panel's boxes: the bit of byte 15 each one shows.
inline constexpr std::array<uint8_t, 8> BitCaselle{0x01, 0x02, 0x04, 0x08, 0x20, 0x10, 0x40, 0x80};
// The line-mode box: it shows its bit and cannot be changed from the panel.
inline constexpr int CasellaModoRetta = 2;

// Lamps: shown and lit for lamp 0..3.
struct Lampada {
    bool visibile = false;
    bool accesa = false;
};
std::array<Lampada, 4> StatoLampade(uint8_t b15, std::optional<int32_t> m15_5, std::optional<int32_t> m1_37,
                                    std::optional<int32_t> m1_44);

// Layout of the page in twips: every named control's rectangle, relative to
// its own frame (frames relative to the page).
struct Disposizione {
    std::vector<std::pair<QString, QRect>> controlli;
};
// altezzaLampada / larghezzaLampada: a lamp picture in twips; altezzaAvanzate:
// the advanced panel's own height; righeAvanzate: the tops of its five rows.
Disposizione CalcolaLayoutParam(int larghezza, int altezza, int larghezzaLampada, int altezzaLampada,
                                int altezzaAvanzate, const std::array<int, 5>& righeAvanzate, int altezzaRiga);

} // namespace Param
