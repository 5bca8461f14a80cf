#pragma once
// The arithmetic of the injection-sequence page, apart from its widgets: the
// advanced-sequence rule, the IN and OUT lines, the duplicate test and the
// checks that Acquire and Reset make before they post anything.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

// Message 15: fields 6..13 the sequence, 78 the outcome of the last
// measurement, 79..86 the measured firing order.
constexpr int CampoSequenzaPagina = 6;
constexpr int CampoEsitoMisura = 78;
constexpr int CampoOrdineMisurato = 79;
constexpr int RigheSequenza = 8;
// The least engine speed (rpm) at which the ECU can measure the order.
constexpr int32_t GiriMinimiMisura = 200;

// The cylinder count as rows, lines and tests use it: 0..8.
int CilindriValidi(int32_t n);


// The three lines of LblSequenza: the outcome text, " IN: -" with the
// measured order (1-based, each followed by "-"), "OUT: -" with the sequence.
// Without a measured order the IN line is its head alone. The heads are the
// language's own; the shorter is padded on the left, so that the numbers of
// both lines stand in the same columns.
QString TestoSequenza(const QString& esitoTesto, const std::array<int32_t, RigheSequenza>& ordine,
                      const std::array<int32_t, RigheSequenza>& sequenza, int32_t n, bool ordineMisurato = true,
                      const QString& testaIn = QStringLiteral("IN:"), const QString& testaOut = QStringLiteral("OUT:"));
// The dictionary offset of the outcome line: +5 for outcome 1, +6 for 2,
// +7 for any other value.
int OffsetEsito(int32_t esito);

// Duplicates among the lists that show: true when two show the same text.
bool CiSonoDoppioni(const std::vector<QString>& testiVisibili);

// What stops Acquire or Reset before anything is posted.
enum class RifiutoSequenza { Nessuno, Iniettore, Motore };
struct StatoMotore {
    bool chiave = false;       // message 1 field 37 bit 0
    int32_t giri = 0;          // message 1 field 32
    int32_t carburante0 = 0;   // message 2 field 0 (commanded)
    int32_t carburante1 = 0;   // message 2 field 1 (actual)
};
// The engine check: key on, at least 200 rpm, petrol on both fuel fields.
bool MotoreABenzina(const StatoMotore& m);
// Acquire's checks in order: an injector of cylinder i < n in state 0 or 4
// (statiIniettori[i] = message 3 field 16 - i), then the engine.
RifiutoSequenza ControlloAcquisizione(const std::array<int32_t, RigheSequenza>& statiIniettori, int32_t n,
                                      const StatoMotore& m);

// The lines of the Acquire notice, each ended by CR LF: the direction
// (field 33 bit 1), the per-injector delay (field 41), the overlap (field 5).
struct TestiAvviso {
    QString direzione;       // caption of the direction row
    QString primaDirezione;  // first item of the direction list
    QString ritardoIniettori;
    QString sovrapposizione;
};
QString RigheAvviso(int32_t campo33, int32_t campo41, int32_t campo5, const TestiAvviso& testi);
