#pragma once
// Pure arithmetic of the adaptive maps page and the adaptive-correction
// column: cell texts and colours of the learnt tables, the fill gauge, the
// column's request step (one request per refresh, in a fixed priority), the
// list-value conversions and the follow-up selection, the region statistics
// and the geometry of the region bars. No widget, no link: the windows feed
// these with what they show and apply what comes back.
#include "core/Messaggio.h"
#include "ecu/Mappa.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace Adattivo {

inline constexpr int Righe = 15;
inline constexpr int Colonne = 8;
inline constexpr int PrimoByteCelle = 6;
// A whole table frame: header, count byte, 120 cells, checksum.
inline constexpr int LunghezzaTrama = 127;

// --- tables -------------------------------------------------------------------
// The 120 cells of a table frame, row by row. A frame shorter than a whole
// table (not read, cleared, cut) reads as 120 empty cells: a cut frame could
// put its checksum where a cell stands.
std::array<uint8_t, 120> CelleTabella(const QByteArray& tabella);
inline int Firmato(uint8_t b) { return b >= 128 ? int(b) - 256 : int(b); }
// Number of non-empty cells.
int CelleNonVuote(const QByteArray& tabella);

// Text of a cell of the adaptive maps page: empty unless the values are
// shown; signed only when asked.
QString TestoCella(uint8_t b, bool mostraValori, bool segno);

enum class ColoreCella { Vuota, Giallo, Verde, Rosso };
// Petrol grid: yellow where a sample is stored.
ColoreCella ColorePetrolio(uint8_t b);
// Gas grid, from the learnt result (signed) and the histogram: empty where
// both are 0; red for a result at or below t = floor(field 48 / 2) that is
// negative; green otherwise.
ColoreCella ColoreGas(uint8_t risultato, uint8_t istogramma, int32_t correzioneMassima);
QColor Colore(ColoreCella c, const QColor& sfondo);

// Fill gauge of the petrol-sample table.
struct Riempimento {
    int celle = 0;
    int percento = 0; // floor(celle * 100 / 120)
    QColor colore;    // dark red up to 30 %, yellow up to 50 %, green above
};
Riempimento CalcolaRiempimento(const QByteArray& tbenz);
int LarghezzaBarraRiempimento(int percento, int larghezzaEtichetta);

// --- list values ---------------------------------------------------------------
// The value a list item reads (the locale's number), or none.
std::optional<double> ValoreVoce(const QString& testo);
// OBD target: the signed value of its byte, and the byte of a shown value
// (rounded half to even), none when it does not fit one signed byte.
int TargetDaByte(uint8_t b);
std::optional<uint8_t> ByteDaTarget(double valore);
// A shown value rounded half to even into 0..255, or none.
std::optional<uint8_t> ByteArrotondato(double valore);
// A shown value rounded half to even, or none when it leaves 32 bits.
std::optional<int32_t> InteroArrotondato(double valore);
// Largest correction: shown ms x 1000 / PassoCorrezione, toward zero.
int32_t CorrezioneInUnita(double ms, int32_t passoCorrezione);
// Closed-loop delay: shown s x 1000, toward zero.
int32_t RitardoInMs(double secondi);

// The lists of the column, in their request order.
enum ListaTuning {
    LtPeriodAcq,
    LtSogliaVac,
    LtTarget,
    LtMaxValCorr,
    LtMiDiff,
    LtClosedLoopDelay,
    LtOreAdat,
    LtSohRpm,
    LtTempAdat,
    NumListeTuning
};
// True when an item of that list can be written into its field: lists
// whose value is a byte (stability, target) take only items that fit it,
// the index lists take the first 256 items, the rest any number that fits
// its field after conversion. Items that cannot are left out when the list
// is filled, so a choice never wraps.
bool VoceAmmessa(ListaTuning lista, int indice, const QString& testo, int32_t passoCorrezione);

// Follow-up selection: the first item whose value is at least v (-1: none).
int PrimoAlmeno(const std::vector<std::optional<double>>& valori, double v, int da = 0);
// The first item equal to v (-1: none).
int PrimoUguale(const std::vector<std::optional<double>>& valori, double v);

// --- the column's request step ---------------------------------------------
enum MarcaTuning {
    MkAdatStat,
    MkCancIsto,
    MkPeriodAcq,
    MkSogliaVac,
    MkTarget,
    MkMaxValCorr,
    MkMiDiff,
    MkClosedLoopDelay,
    MkOreAdat,
    MkMil,
    MkRegioni,
    MkSohRpm,
    MkTempAdat,
    NumMarche
};
using MarcheTuning = std::array<bool, NumMarche>;

// The choice a list stands at: its index and the value its item reads.
struct VoceScelta {
    int indice = -1;
    std::optional<double> valore;
};

struct SceltaTuning {
    bool adatStat = false;
    std::array<VoceScelta, NumListeTuning> liste{};
    int32_t limite1 = 0, limite2 = 0;
};

struct RichiestaTuning {
    int32_t codice = 0;      // 0: nothing posted
    bool indicatore = true;  // the busy indicator (all but the re-read)
    int messaggio = 0;       // 2, 3 or 14: `modifiche` replaces that edit list
    ListaModifiche modifiche;
    std::optional<TipoMatSoglie> matSoglieNuova;
    std::optional<int32_t> valoreComPress; // the pressure frame's last value (request 15)
    int marca = -1;          // the mark served (-1: the re-read or none)
};

// One request step: the first marked control in the fixed order (the
// 3-second re-read between the first seven and the last six) becomes the
// request; its mark is cleared. A mark whose choice cannot be written is
// cleared and nothing is posted.
RichiestaTuning PassoRichiestaTuning(MarcheTuning& marche, const SceltaTuning& scelta,
                                     const TipoMatSoglie& matSoglie, int32_t passoCorrezione, double adessoUsec,
                                     double& prossimaLetturaUsec);

// --- regions -------------------------------------------------------------------
using LimitiRegioni = std::array<int32_t, 4>;
// A boundary button: down moves boundary k (1 or 2) one row on, up one row
// back, each keeping 3 rows on the side it moves toward; a boundary already
// closer than that stays.
void SpostaLimite(LimitiRegioni& limiti, int k, bool giu);

struct StatisticheRegione {
    int conteggio = 0;
    int media = 0; // rounded half to even
    int massimo = 0; // never below 0
    int minimo = 0;  // never above 0
};
StatisticheRegione CalcolaStatistiche(const QByteArray& trisult, int daRiga, int aRiga);
// mean x PassoCorrezione / 1000 rounded to one decimal, with the locale's
// separator ("0", "0.4", "-1.2").
QString TestoMs(double unita, int32_t passoCorrezione);
// The scale label of tick i of 9 (from -M to +M correction units).
QString TestoScala(int i, int32_t correzioneMassima, int32_t passoCorrezione);

// Marker positions on a bar (twips), none when field 48 is 0.
std::optional<int> PosizioneMedia(const QRect& barra, int larghezzaMarcatore, int media, int32_t campo48);
std::optional<int> PosizioneMassimo(const QRect& barra, int larghezzaMarcatore, int massimo, int32_t campo48);
std::optional<int> PosizioneMinimo(const QRect& barra, int larghezzaMarcatore, int minimo, int32_t campo48);

// --- the column's layout (twips) -----------------------------------------------
inline int q(double x) { return int(std::floor(x / 15.0)) * 15; }

struct LayoutRegione {
    QRect cornice;                 // LblMediaMappettaBack
    std::array<QRect, 4> zone;     // dark red, light red, light green, green
    QRect tolleranza;              // white band
    QRect media, massimo, minimo;  // markers at their start positions
    QRect descrizione, testo;      // LblDesc, LblMedia
};
struct LayoutTuning {
    std::array<LayoutRegione, 3> regioni;
    QRect titolo;
    QRect chkAdatStat, cmdCancIsto, cmdMil;
    std::array<QRect, 9> etichette; // LblTarget, LblMinDiff, LblMaxValCorr, LblPeriodAcq, LblSogliaVac,
                                    // LblSOH_RPM_ADAT, LblClosedLoopDelay, LblOreAdat, LblTempAdat
    std::array<QRect, 9> liste;     // beside each label
    std::array<QRect, 9> info;      // at each label's left and top
    std::array<QRect, 2> su, giu;   // CmdUP(i), cmdDw(i)
    std::array<int, 9> scalaX{};    // tick positions
    int scalaAlto = 0, scalaBasso = 0; // line ends
    int etichettaScalaAlto = 0;
};
LayoutTuning CalcolaLayoutTuning(int W, int H, const LimitiRegioni& limiti);

// --- the adaptive maps page's layout (twips) ----------------------------------
// Fractions of the page's width and height, each rounded down to 15 twips;
// the panel's controls relative to the panel.
struct LayoutMappe {
    QRect pannello, grigliaBenzina, grigliaGas, etichettaBenzina, etichettaGas, supporto;
    QRect chkAbiltTara, lblRiempi, lblRiempimento, cmdCancBenz;
    int larghezzaColonna = 0, altezzaRiga = 0; // of both grids
};
LayoutMappe CalcolaLayoutMappe(int W, int H);

} // namespace Adattivo
