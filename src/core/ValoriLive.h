#pragma once
// How long the ECU's live block stands for the car. FonteValoriLive (in
// Globali.h) says where the live values in memory come from, and every view
// asks ValoriLiveValidi() or EcuInLinea() before it shows one; a block of the
// ECU stays its source only while it is fresh: the display refresh, before
// it draws, lowers the source once no block has come for
// DurataValoriLive_usec (the polling held by a box or a long request, a
// silent line), so that nothing read that long ago is shown as live.
#include "core/Globali.h"

#include <QString>

class QWidget;

// About what a fitter still calls live; the polling reads a block every
// 50 ms while idle.
inline constexpr double DurataValoriLive_usec = 1'000'000.0;
// When (TempoUsec) the source's last live block was decoded.
inline double IstanteValoriLive_usec = 0;

// A live block of that source has just been decoded.
void ValoriLiveRicevuti(FonteLive fonte);
// The ECU's last block older than the bound: no source any more. A trace
// played back stands as long as it is the source, paused or not.
void ScadenzaValoriLive();

// The refusal of a command that acts on the car or on its reading now, used
// while no ECU answers (offline, the line lost, a search): the true reason.
QString TestoNessunaEcuRisponde();
// The guard of such a command: true while the ECU of this connection
// answers; otherwise the refusal is shown in a warning box titled `titolo`
// and false is returned.
bool EcuRispondeOAvvisa(const QString& titolo);
// The same guard, its box titled as the main window.
bool EcuRispondeOAvvisa();
// A control that acts on the car alone: enabled while the ECU of this
// connection answers, greyed otherwise (touched only when that changes, so
// the display refresh may call it on every tick).
void AbilitaSeEcuRisponde(QWidget* controllo);
