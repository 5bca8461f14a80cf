#pragma once
// The arithmetic of the lambda page, kept apart from its widgets: counts and
// volts, the merges of the shared probe/filter field, the edit lists of a
// preset choice, what the refresh shows from the messages, and the layout in
// twips.
//
// Levels and table cells are counts of 19.6 mV (0..255). Message 11 fields:
// 0..11 rpm axis, 12..15 load axis, 16..63 table (column c, row r at
// 16 + 4 c + r), 64 delay (ms), 65..68 levels (high/low front, high/low
// rear), 69 probe 1 kind, 70 probe 2 kind (bits 0..3) and filter (bits 4..7).
#include "core/Messaggio.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace Lambda {
constexpr int NumRighe = 4;     // load rows of the table
constexpr int NumColonne = 12;  // engine-speed columns
constexpr int NumCelle = NumRighe * NumColonne;
constexpr int PrimoCampoTabella = 16;
constexpr int CampoRitardo = 64;
constexpr int CampoLivelloAltoAnte = 65;
constexpr int CampoSonda1 = 69;
constexpr int CampoSonda2Filtro = 70;
constexpr int CampoPreset = 38;        // message 3
constexpr int BitEmulazione = 0x10;    // message 2 field 2
constexpr int BitObd = 0x4;            // message 2 field 2
constexpr int PresetNessunaSonda = 0;
constexpr int PresetOffset = 5;
constexpr int MaxVociFiltro = 16;      // the filter index is one nibble
constexpr int ProtocolloGenerico = 11; // message 12 field 1
} // namespace Lambda

// The text of a count in volts: the nearest whole millivolt of n x 19.6, cut
// to hundredths of a volt, in the shortest decimal text with `separatore`
// (0 -> "0", 1 -> "0.02", 51 -> "1", 128 -> "2.5", 255 -> "4.99").
QString VoltDaConteggio(int32_t n, const QString& separatore);
// The same with the program's decimal separator.
QString VoltDaConteggio(int32_t n);

// A preset level in millivolts as a count: Round((mV - 19.6) / 19.6), halves
// to even, held within 0..255 (a 0 mV level would otherwise give -1, which a
// byte field stores as 255).
int32_t ConteggioDaMillivoltPreset(int32_t mv);

// Field 70 with the filter index put into its high nibble / the probe 2 kind
// into its low nibble; the other nibble keeps what `campo70` holds.
int32_t UnisciFiltro(int32_t campo70, int indice);
int32_t UnisciSonda2(int32_t campo70, int indice);

// A delay item (seconds, "." or "," as decimal mark) in milliseconds, halves
// to even; no value for a text that is no number.
std::optional<int32_t> RitardoMsDaVoce(const QString& voce);
// The first delay item whose milliseconds are at or above `ritardoMs`; -1
// when none is (items that are no number are passed over).
int IndiceRitardo(const QStringList& voci, int32_t ritardoMs);

// The text of a table cell: the offset from 127 in the offset display (tag
// "1"), volts otherwise.
QString TestoCellaEmul(int32_t conteggio, const QString& tag);

// The edits of a preset choice: message 3 field 38 and the 52 entries of
// message 11 (levels 65..68, then the 48 table cells in column order).
struct ModifichePreset {
    ListaModifiche messaggio3;
    ListaModifiche messaggio11;
    QString tag; // the table's display mode the choice sets ("1" / "0")
};
// No value when no preset record carries the position `p` as its code.
std::optional<ModifichePreset> CostruisciModifichePreset(int p);

// What the refresh shows, from the messages as they stand. Every member
// without a value is a step that could not be carried out (a message or
// field that is missing): the control is left as it is.
struct ModelloLambda {
    std::optional<int> preset;            // item of the preset list, -1 none
    std::optional<bool> livelliAnte;      // front level boxes enabled
    std::optional<bool> livelliPost;      // rear level boxes and the grids enabled
    std::optional<int> abilEmula;         // item of the emulation list
    std::optional<int> sonda1, sonda2;    // -1 none
    std::optional<int> filtro;            // -1 none
    std::optional<int> ritardo;           // -1 none
    std::array<std::optional<QString>, 4> livelli; // fields 65..68 in volts
    std::array<std::optional<int32_t>, Lambda::NumColonne> assRpm;
    std::array<std::optional<int32_t>, Lambda::NumRighe> assCarico;
    std::optional<QString> tag;           // "1" for preset 5, "0" otherwise
    // The 48 cells by field order (column c, row r at 4 c + r); no value
    // when message 11 is shorter than the table.
    std::optional<std::array<int32_t, Lambda::NumCelle>> tabella;
    std::optional<bool> emulazioneVisibile; // false: the adaptive-OBD label instead
};
using LettoreCampo = std::function<std::optional<int32_t>(int messaggio, int campo)>;
// `numeroFiltri` is the number of filter items, `vociRitardo` the delay items.
ModelloLambda LambdaRefreshModel(const LettoreCampo& campo, int numeroFiltri, const QStringList& vociRitardo);

// Enabled states that hang on the preset list's selected item (step after
// the swap): the kind and filter lists, and the delay list (no value when
// the emulation state is unknown).
struct AbilitazioniListe {
    bool sondeEFiltro = false;
    std::optional<bool> ritardo;
};
AbilitazioniListe CalcolaAbilitazioniListe(int indicePreset, std::optional<bool> emulazione);

// --- layout (twips) ---------------------------------------------------------
struct LayoutLambda {
    std::map<QString, QRect> controlli; // by control name
};
// The page W x H twips; `altezzaLista` is a list's own height, `sinistraTabSoglie`
// the table frame's own left edge.
LayoutLambda CalcolaLayoutLambda(int W, int H, int altezzaLista, int sinistraTabSoglie);

struct GeometriaGriglie {
    QRect GrdBar, GrdRpm, GrdEmul, GrdTitolo;
    int larghezzaCarico = 0;  // column of GrdBar and GrdTitolo
    int larghezzaColonna = 0; // every column of GrdRpm and GrdEmul
    int altezzaRiga = 0;      // every row of the three grids and GrdTitolo
};
// The grids inside the table frame: W, L, T its width, left and top, H the
// page height (twips); 30 twips of border on every grid.
GeometriaGriglie DimensionaGriglie(int W, int L, int T, int H);
