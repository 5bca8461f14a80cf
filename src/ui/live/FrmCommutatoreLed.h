#pragma once
// The LEDs of the changeover-switch replica: which colour each LED shows for
// the ECU's LED state word and the blink phase, and the blink clock. Kept
// apart from the window so that every state can be checked.
#include <cstdint>
#include <optional>

constexpr int NumLedCommutatore = 7;
constexpr uint32_t LedNero = 0x000000;
constexpr uint32_t LedVerde = 0x00FF00;
constexpr uint32_t LedRosso = 0x0000FF;
constexpr uint32_t LedArancio = 0x0080FF;

// One LED: its place on the window (twips), its pair in the state word,
// whether it needs the key bit, its steady and its blink colour (&HBBGGRR).
struct DescrizioneLed {
    int sinistra;
    int alto;
    int32_t bitVeloce;
    int32_t bitLento;
    bool richiedeChiave;
    uint32_t coloreFisso;
    uint32_t coloreLampeggio;
};

// ShpLevAct(0) to ShpLevAct(6).
const DescrizioneLed& Led(int indice);

// The fill colour of LED `indice`. `stato` is field 49 of the live message
// and `flag` its field 37 (bit 0 = key on); a field the table lacks leaves
// the LED off. Phases: the slow blink is lit in 2 and 3, the fast in 1 and 3.
uint32_t ColoreLed(int indice, std::optional<int32_t> stato, std::optional<int32_t> flag, int fase);

// The blink clock: when `ora` is strictly past `prossima`, the next switch
// is counted from now and the phase advances (3 back to 0). True when it
// advanced.
bool AvanzaFase(double ora, double periodo, double& prossima, uint8_t& fase);
