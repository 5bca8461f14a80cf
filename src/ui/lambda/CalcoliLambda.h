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
#include <Qt>
#include <array>
#include <utility>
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
// The scale file's sections of the page's two lists.
inline const QString SezioneRitardo = QStringLiteral("[Ritardo attivazione Emulaz s]");
inline const QString SezioneFiltro = QStringLiteral("[Filtro lambda]");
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
// The position in the preset list of a stored preset code, -1 when no
// record has it; no value without a code or for one beyond 16 bits.
std::optional<int> PosizionePreset(std::optional<int32_t> codice);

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
// The same grids in pixels: rows in whole pixels (at least one) and each
// grid exactly its rows plus its border, so that no strip is left under the
// last row; the table starts where the rpm axis ends.
GeometriaGriglie GrigliePixel(const GeometriaGriglie& twips);

// --- editing of the table, its axes and the levels ----------------------------
namespace Lambda {
constexpr int CampoAsseCarico = 12;
constexpr int MsPassoAsse = 250;    // pace of a held key on the axes
constexpr int MsPassoTabella = 150; // and on the table
constexpr int MassimoRpm = 6000;
constexpr int MassimoCarico = 5000;
constexpr int PresetUnVolt = 1;     // levels 0..1 V
constexpr int PresetAltoBasso = 4;  // levels 0.8..1.6 V
} // namespace Lambda

// A number as a cell or box shows it, with `separatore` as decimal mark; no
// value for an empty text or one that is no number.
std::optional<double> NumeroTesto(const QString& testo, const QString& separatore);
// The shortest decimal text of x with `separatore`.
QString TestoNumero(double x, const QString& separatore);

// What a key-down on a data grid asks for: a step up or down, small or
// large. No value: the key is refused (a request pending, a step already
// running, a key other than plus or minus).
struct PassoTasto {
    bool su = true;
    bool grande = false;
};
std::optional<PassoTasto> FiltraTastoGriglia(int tasto, Qt::KeyboardModifiers modificatori, bool richiestaPendente,
                                             bool tastoPremuto);

// One step of an axis cell: v plus or minus the step, held under `superiore`
// and then over `inferiore` (the lower limit wins when the two cross).
int32_t PassoAsse(int32_t v, bool su, int32_t passo, int32_t inferiore, int32_t superiore);
// The limits of an axis cell from its neighbours' texts (no text: no
// neighbour; a text that is no number leaves the default).
struct LimitiAsse {
    int32_t inferiore = 0, superiore = 0;
};
LimitiAsse CalcolaLimitiAsse(const std::optional<QString>& precedente, const std::optional<QString>& successiva,
                             int32_t massimo, const QString& separatore);
// The limits of cell `i` of an axis from its neighbours among `celle` (the
// first cell has no lower one, the last no upper one).
LimitiAsse LimitiCellaAsse(const QStringList& celle, int i, int32_t massimo, const QString& separatore);
// One step of an axis cell's text: 100 rpm (1000 large) on the rpm axis, 10
// (100 large) on the load axis, held within `limiti`; a text that is no
// number counts as 0.
QString PassoCellaAsse(const QString& testo, bool rpm, bool su, bool grande, const LimitiAsse& limiti,
                       const QString& separatore);

// One step of a table cell's text by display mode (`tag` "1": offset) and
// preset list index; one count (five when large) in volts, 1 (10) as offset.
QString PassoCellaEmul(const QString& testo, bool su, bool grande, const QString& tag, int preset,
                       const QString& separatore);
// A table cell after the value window's operation (1 add, 2 per cent, 3
// absolute, other: unchanged) with value `v`.
QString ApplicaValoreCellaEmul(const QString& testo, int32_t operazione, double v, const QString& tag, int preset,
                               const QString& separatore);
// The count a table cell stands for (a text that is no number counts as 0),
// held within 0..255.
int32_t ConteggioCellaEmul(const QString& testo, const QString& tag, const QString& separatore);

// Edit lists of message 11: the rpm axis (12 entries, fields 0..11), the
// load axis (4 entries, fields 12..15), the table (48, fields 16..63) from
// the texts as the grids show them.
ListaModifiche ListaAsseRpm(const QStringList& celle, const QString& separatore);
ListaModifiche ListaAsseCarico(const QStringList& celle, const QString& separatore);
// `celle` by row then column (row r, column c at r * NumColonne + c).
ListaModifiche ListaTabellaEmul(const QStringList& celle, const QString& tag, const QString& separatore);
// The reverse: the texts of the table's cells by row then column, from the
// 48 counts by field order (column c, row r at 4 c + r).
QStringList TestiTabellaEmul(const std::array<int32_t, Lambda::NumCelle>& tabella, const QString& tag);
// The texts of an axis's breakpoints; a null text where a value is missing.
template <size_t N>
QStringList TestiAsse(const std::array<std::optional<int32_t>, N>& asse)
{
    QStringList t;
    for (const auto& v : asse)
        t << (v ? QString::number(*v) : QString());
    return t;
}

// The highest level that may be typed, millivolts, by preset list index.
int32_t CapLivelloMv(int preset);
// The checked text of a typed level: capped, floored at 0, rounded to tens
// of millivolts. No value: empty or no number.
std::optional<QString> ControllaTestoLivello(const QString& testo, int preset, const QString& separatore);
// A typed voltage as a count: Round(Round(V x 1000) / 19.6), within 0..255.
int32_t ConteggioDaVolt(double volt);
// Whether a confirmed level passes its partner: a high level below its low
// partner, or a low level above its high one.
bool LivelloOltreCompagno(double livello, double compagno, bool alto);
// The count written for a confirmed level box: the partner's when the level
// passes it, else its own.
int32_t ConteggioLivelloConfermato(double livello, double compagno, bool alto);
// Every "," or "." in `testo` made the decimal separator (other separators:
// unchanged).
QString NormalizzaSeparatore(const QString& testo, const QString& separatore);

// The page's two lists as the scale file's lines give them: the line after
// each section marker (a section present twice: the later one). `errori`
// counts what the filling reports: no lines at all, and each marker on the
// last line, with no items after it.
struct ListeScalaLambda {
    std::optional<QString> ritardo; // Lambda::SezioneRitardo
    std::optional<QString> filtro;  // Lambda::SezioneFiltro
    int errori = 0;
};
ListeScalaLambda LeggiListeScalaLambda(const QStringList& righe);

// The table cell (column, row) of the engine's speed and load: the cell of
// the largest breakpoints not above the values, the first when below the
// first, the last at or above the last. No value when the first rpm
// breakpoint is empty (the axes are not filled yet).
std::optional<std::pair<int, int>> CellaMarcatore(const QStringList& assRpm, const QStringList& assCarico, double rpm,
                                                  double carico, const QString& separatore);
