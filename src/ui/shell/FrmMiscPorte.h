#pragma once
// The port list of the miscellaneous page and the port file it writes.
//
// The list never opens a device: a port counts as present when the device the
// communication process would use for it exists (core/PorteSeriali.h), so the
// page offers exactly the ports the link can reach. The prober is a parameter
// so that tests can say which ports exist.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

using SondaPorta = std::function<bool(int porta)>;

// Highest serial port number probed for the list.
inline constexpr int UltimaPortaElencata = 19;
// Serial ports the page can offer at once.
inline constexpr int PorteOfferte = 6;

// The serial ports to offer, ascending, at most six (the lowest): every port
// 1..19 the prober finds, plus the port in use when the ECU answered there
// (the communication process holds it, so it may not probe as free); that
// port is listed once, and only when it is 1..19. With `soloUsb` the list is
// empty.
std::vector<int> ElencaPorte(const SondaPorta& sonda, int statoEcu, int portaInUso, bool soloUsb);

// "Com " and the number with at least two digits: 3 -> "Com 03".
QString DidascaliaPorta(int porta);

// The line of the port file for each choice (CR LF included): USB " 0 ",
// serial port n its number, a search of all ports an empty line.
QByteArray RigaPortaUsb();
QByteArray RigaPortaSeriale(int porta);
QByteArray RigaRicercaTutte();

// Writes the whole file through a temporary file that replaces it only when
// everything was written, so a failure never leaves half a file. False with
// the system's reason in *errore.
bool ScriviFileIntero(const QString& path, const QByteArray& dati, QString* errore);
