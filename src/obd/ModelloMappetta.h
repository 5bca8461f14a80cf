#pragma once
// Pure arithmetic of the small OBD map window and of the threshold hint
// window: grid texts and headers, the three load bands, font sizes, the
// window's use of the request slot, and the hints from the petrol samples
// and the live operating point.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace Mappetta {

// --- grid ------------------------------------------------------------------
// Cell text: the signed value of the learnt correction.
QString TestoCella(uint8_t b);
// Row header of grid row r (1..15): r x the load step, a blank and the
// message-14 value of that row when there is one.
QString IntestazioneRiga(int r, int32_t passoRighe, std::optional<int32_t> valore14);
// Column header of grid column c (0..8): c x 512.
QString IntestazioneColonna(int c);
// --- load bands ----------------------------------------------------------------
// The three bars beside the grid (twips, top and height each): bytes 2 and 3
// of the threshold block scaled from the map's 23 steps to 16 rows. A band
// of no row (or past the grid) gets height 0, never below.
struct Bande {
    std::array<int, 3> alto{}, altezza{};
};
Bande CalcolaBande(uint8_t byte2, uint8_t byte3, int altoGriglia, int altezzaIntestazione, int altezzaRiga,
                   int fondoGriglia);

// Font size of the window's controls by its width in twips.
int DimFontMappetta(int larghezzaTwips);

// Column width and row height of the grid (twips) from its first size:
// floor(size / 15) / 9 (or 16) x 15, rounded half to even.
int LarghezzaColonna(int larghezzaGriglia);
int AltezzaRiga(int altezzaGriglia);

// --- the request slot ---------------------------------------------------------
inline constexpr int32_t CodiceRiservato = 48;
// Writes the window's request into the slot only when the slot is empty or
// holds the window's own reservation: a request posted meanwhile by another
// page is never overwritten. True when written.
bool ScriviSlot(int32_t& slot, int32_t codice);
// The end of a timer tick: the reservation alone is taken back.
void FineTick(int32_t& slot);

// --- hints ---------------------------------------------------------------------
struct SuggerimentoBenzina {
    bool valido = false;       // at least 11 petrol samples
    int celle = 0;
    int massimo = 0, minimo = 0;
    int differenzaMinima = 0;  // (max - min) / 2 + 1, halves to even
    int obiettivo = 0;         // min + (max - min) / 2, halves to even
};
SuggerimentoBenzina CalcolaSuggerimentoBenzina(const QByteArray& tbenz);

// The live suggestion: item (cell + 1) of the threshold's list with its unit
// (" Rpm" for the engine-speed kind 1, " %" for the vacuum kind 0), or
// " --- %" when the list has no such item.
QString TestoSuggerimentoLive(int tipo, int colonna, int riga, const QStringList& voci);

// --- layout (twips) -------------------------------------------------------------
struct LayoutMappetta {
    QRect griglia;                 // whole columns and rows
    int larghezzaColonna = 0, altezzaRiga = 0;
    std::array<QRect, 4> pulsanti; // Open, Save, Reset, Clipboard
    QRect breveTermine, lungoTermine;
    std::array<QRect, 4> banco1, banco2; // caption, status, short trim, long trim
    int larghezzaBande = 0;
    int dimFont = 9;
};
// Nothing to lay out (both sides below 300 twips): none.
std::optional<LayoutMappetta> CalcolaLayoutMappetta(int W, int H);

} // namespace Mappetta
