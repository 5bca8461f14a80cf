#pragma once
// A guard for test runs: a test, or a picture run of the pages, must never
// reach a serial device of the machine it runs on (a bench with an interface
// plugged in would send search frames to a real ECU). While the environment
// variable LINK_PORT_GUARD names a file, the link refuses to open any device
// of the machine and adds a line to that file for each refusal; the
// pseudo-terminals a test makes for itself and the simulated line stay open
// to it. The test run sets the variable for every test and fails when the
// file holds a line.
#include <QString>

// The environment variable that turns the guard on.
inline constexpr const char* VariabileGuardiaPorte = "LINK_PORT_GUARD";

// True when `percorso` is a device of the machine: a path under /dev (as
// written or once its links are followed), pseudo-terminals under /dev/pts
// aside.
bool DispositivoDellaMacchina(const QString& percorso);

// True when the link may open `dispositivo`. False while the guard is on and
// it is a device of the machine: the refusal is added to the guard's file
// and `perche` says why.
bool AperturaConsentita(const QString& dispositivo, QString* perche = nullptr);
