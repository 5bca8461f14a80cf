#pragma once
// The arithmetic of the map axis editor, apart from its window: the value
// rule of a typed cell, the key-breakpoint lists, the interpolation of the
// breakpoints between the key ones, the spacing check and the even spread of
// a column. The model works on its own copies of the breakpoints and holds
// the grid's texts; the window only shows them and feeds the user's input in.
// Nothing here touches the program-wide axes.
#include "ecu/Assi.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Columns of the axis grid: injection time (ms) and engine speed (rpm).
inline constexpr int ColonnaTinj = 0;
inline constexpr int ColonnaRpm = 1;
// Rows: 0 the header, 1..24 the breakpoints (row k holds breakpoint k - 1);
// row 24 of the injection-time column holds no breakpoint (the blank cell).
inline constexpr int RigheGrigliaAssi = 25;
inline constexpr int UltimaRigaTinj = 23;
inline constexpr int UltimaRigaRpm = 24;

// The largest values the editor produces (rpm; µs) and their quanta.
inline constexpr int32_t MassimoRpm = 8000;
inline constexpr int32_t MassimoTinjUs = 22784;
inline constexpr int32_t QuantoRpm = 64;
inline constexpr int32_t QuantoTinjUs = 128;
// Breakpoint 23 of the rpm axis may hold this marker (8064 rpm): kept as it
// is when the axis had it at opening, never produced otherwise.
inline constexpr uint8_t MarcatoreRpm = 126;

// The key breakpoints behind the lists, in list order.
inline constexpr std::array<int, 9> PuntatoriRpm{1, 3, 6, 9, 12, 15, 18, 21, 23};
inline constexpr std::array<int, 12> PuntatoriTinj{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22};

bool CellaVuotaAssi(int riga, int colonna);
// A cell that holds a breakpoint (not the header, not the blank cell).
bool CellaDatiAssi(int riga, int colonna);

// A cell text read as a number: digits with at most one decimal separator
// (the comma or `separatore`). Empty reads as 0; anything else (a lone
// separator, signs, letters) is no number.
std::optional<double> LeggiTestoAssi(const QString& testo, QChar separatore);
// The value rule, in whole rpm or µs: the number times the column's scale
// rounded, then to the nearest quantum (halves to even), held to 0..maximum.
// A number too large for any whole type is simply above the maximum. No
// value for a text that is no number.
std::optional<int32_t> QuantizzaTestoAssi(const QString& testo, int colonna, QChar separatore);
// The same rule for a number already in the column's unit (rpm or ms).
int32_t QuantizzaValoreAssi(double valore, int colonna);
// A quantised value (rpm or µs) as the grid shows it: whole rpm, or ms with
// up to three decimals and no trailing zeros, without group separators.
QString TestoValoreAssi(int32_t valore, int colonna, QChar separatore);
// The value rule from text to text; the text unchanged when it is no number.
QString ControllaValore(const QString& testo, int colonna, QChar separatore);

// The list entries: "500" .. "7500" rpm; 0.5 .. 22.5 ms.
QStringList VociListaRpm();
QStringList VociListaTinj(QChar separatore);
// The value (rpm; µs) a list entry at `posizione` writes into the grid.
int32_t ValoreVoceRpm(int posizione);
int32_t ValoreVoceTinjUs(int posizione);
// The list entry a breakpoint shows (-1: none): the entry whose value equals
// it, else the one before the first entry lying more than a quantum above it.
int TrovaValoreRPM(uint8_t punto);
int TrovaValoreTNJ(uint8_t punto);
// A choice at list `indice` is taken when it lies above the list before it
// and below the list after it (an empty list counts as -1). `posizioni` are
// the lists' current positions, the chosen one included.
bool SceltaAmmessa(const std::vector<int>& posizioni, int indice);

class ModelloAssi {
public:
    explicit ModelloAssi(QChar separatore = QLatin1Char('.'));

    // The grid from the breakpoints; the marker mode from breakpoint 23.
    void InizializzaDati(const TipoAsseRpm& rpm, const TipoAsseTinj& tinj);

    QString Testo(int riga, int colonna) const;
    void ImpostaTesto(int riga, int colonna, const QString& testo);
    // Leaving a data cell: its text through the value rule (an empty text
    // becomes "0", a text that is no number stays). False for other cells.
    bool ConfermaCella(int riga, int colonna);

    // The grid into the breakpoints, every cell through the value rule
    // (empty or no number counts as 0).
    void CaricaGrigliaInAssi();
    // Every non-key breakpoint of both axes from the key breakpoints, into
    // the grid, then the grid into the breakpoints.
    void SpianaAssi();
    // A list choice: the key breakpoint's cell takes the entry's value, then
    // the grid goes into the breakpoints and is interpolated.
    void ScegliRpm(int indice, int posizione);
    void ScegliTinj(int indice, int posizione);
    // The lines of the spacing report (rpm pairs first), each "header: lower/
    // upper" and CR LF; empty when every pair is far enough apart.
    QString ControllaSpaziatura(const QString& intestazioneTinj, const QString& intestazioneRpm) const;
    // Rows 2 .. alto - 1 of the column spread evenly between row 1 and row alto.
    void AdattaScala(int alto, int colonna);

    const TipoAsseRpm& Rpm() const { return rpm; }
    const TipoAsseTinj& Tinj() const { return tinj; }
    bool ModoMarcatore() const { return modoMarcatore; }
    // The breakpoints to write: the grid's, with the marker when the axis had it.
    TipoAsseRpm RpmDaScrivere() const;

private:
    double Valore(int riga, int colonna) const;
    QChar sep;
    std::array<std::array<QString, 2>, RigheGrigliaAssi> testi{};
    TipoAsseRpm rpm{};
    TipoAsseTinj tinj{};
    bool modoMarcatore = false;
};

// --- layout (twips, in the window's client area) ---------------------------------
// The design size of the window, frame and caption included, and the part of
// it the frame and caption take.
inline constexpr int LarghezzaDisegnoAssi = 9150;
inline constexpr int AltezzaDisegnoAssi = 8490;
inline constexpr int AltezzaCorniceAssi = 450;

struct LayoutAssi {
    QRect CmdOk, CmdDefault, CmdAnnulla, CmdAutoscaleY, CmdAutoscaleX;
    QRect MSFGAssi, lblrpm, lbltnj;
    std::array<QRect, PuntatoriRpm.size()> CmbRPM;
    std::array<QRect, PuntatoriTinj.size()> CmbTINJ;
    int AltezzaRiga = 0;       // header and data rows
    int LarghezzaColonna = 0;  // both columns
    QSize Client;              // the client area the window takes
};
// W = (width - 675) / 5 and H = W / 3: three buttons W x H down the left,
// the two spread buttons W x H/2 at the foot of that column, the grid 2W
// wide beside them, the labels (two list heights, for captions on two
// lines) and lists to its right. `altezzaLista` is the height of one list
// (twips). The grid's header takes two row heights of the 26 it has room
// for, so that its captions can wrap too. With `spreadAlti` the spread
// buttons are W x H as well, for captions that read only on two lines.
LayoutAssi DisponiEditorAssi(int altezzaLista, bool spreadAlti = false);
// A caption on two lines: broken at the blank nearest its middle (a caption
// without one stays on one line).
QString SuDueRighe(const QString& testo);
