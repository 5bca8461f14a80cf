#pragma once
// Port numbers of the program (0 = USB, 1..19 = COM n) and the serial
// devices behind them. The communication process and the program's port
// list use this one mapping, so a port shows as present exactly when the
// link can open it.
#include <QString>

// The device for a port number by the default mapping: port 0 the first of
// /dev/serial/by-id/* (sorted), /dev/ttyUSB0..7, /dev/ttyACM0..7 that
// exists; port n the device /dev/ttyS<n-1>. Empty when there is none.
QString DispositivoPredefinitoPorta(int porta);

// True when the default device of the port exists.
bool PortaPresente(int porta);
