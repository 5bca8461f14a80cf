#pragma once
// The guard of every hand edit of corrections (map cells and buttons,
// compensation tables, injector settings): while the ECU's automatic
// adaptation runs, a hand correction may be overwritten, so the edit is
// stopped and the warning window asks whether to suspend the adaptation.
// The user then repeats the edit.
//
// The guard and the warning window (ui/shell/FrmAbilAutoAdat.h) share the
// values below; the window is reached through Pagine.FrmAbilAutoAdat_Mostra.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Bits of message 2 field 2 that mean the adaptation is on.
inline constexpr int32_t BitAdattamentoObd = 0x04;
inline constexpr int32_t BitMappaDinamica = 0x20;

// Answers of the warning window.
enum RispostaAvvisoAdattativita : uint8_t {
    AvvisoInAttesa = 0,   // the question is open
    AvvisoRisposto = 1,   // No, Replace, or the window was closed
    AvvisoSospendi = 2,   // Yes: the adaptation is to be suspended
};

// 1 after the user answered No: every edit passes without asking until the
// next page change (the page selection sets it back to 0).
inline uint8_t NonChiedereAdattativita = 0;
// The adaptation bits found on (0x04, 0x20 or both), which Replace sets again.
inline int32_t BitAdattativitaSospesa = 0;
// The warning window's answer (RispostaAvvisoAdattativita).
inline uint8_t StatoAvvisoAdattativita = AvvisoInAttesa;

// The dictionary section of the warning window: +1, +2 the warning, +3 Yes,
// +4 No, +5 Replace, +6 the suspension was not taken (another request
// pending), +7 the adaptation was not restored (another request pending),
// +8 the close's question while the car connected holds the suspension,
// +9 the close's word on the cars that keep it (their list follows).
inline const QString MarcatoreAvvisoAdattativita = QStringLiteral("[Frm_AbilAutoAdat]");

// "[Testi]" + 79: the suspensions could not be kept for later starts (%1 the
// file and why).
inline constexpr int VoceSospensioneNonAnnotata = 79;

// Wait step while the question is open (microseconds).
inline constexpr double AttesaAvvisoAdattativita_usec = 150'000;

// Called by an edit handler before it changes corrections by hand. True:
// abandon the edit (the adaptation is on and the user was asked); false: go
// on. After a Yes the two adaptation bits are cleared through request 27
// (a periodic read waiting in the slot gives way to it; one the dispatcher
// is carrying out is waited for, and the write goes right after it). When
// the slot is taken by another request of the fitter's, or the car is lost
// before the write's turn came, nothing is written or remembered, the user
// is told and the window is closed. Without the car in line (offline, the
// line lost, a search running) no adaptation runs on the copies in memory
// that the edit changes: it goes on without a question.
bool ControllaAutoAdattamento();

// The warning window's Replace (and its close by hand while the adaptation
// is suspended; `dallaChiusura`: the Yes of the program's close): request 27
// is posted with the busy indicator and message 2's edit list becomes one
// edit that sets BitAdattativitaSospesa in field 2. A read the dispatcher is
// carrying out is waited for, as for the suspension. False when another
// request of the fitter's holds the slot: nothing is queued and the window
// stays, so the user can try again. When the car is lost before the
// restore's turn came, the user is told, the reminder is up again and the
// close that waited for the restore stays.
bool AccodaRipristinoAdattamento(bool dallaChiusura = false);

// The adaptation this program left suspended on a car: which car (its
// identity as read on connection, IdentitaEcuCollegata) and the bits that
// Replace is to set again there. Remembered when the suspension is taken
// while an ECU is connected, one for each car, and kept in the program's
// settings (PathSospensioniLasciate) beyond this run: a reminder left on a
// car outlives the window that showed it (a close, a new connection, the
// program's close) and comes back at the next connection to that car while
// the car still holds the suspension.
struct SospensioneLasciata {
    QByteArray ecu;
    int32_t bit = 0;
};
inline std::vector<SospensioneLasciata> AdattamentoLasciatoSospeso;

// "adaptation-suspended.txt" in the program's settings (PathImpostazioni):
// one line a car, the bits to set again in decimal, a blank, the car's
// identity in hexadecimal.
QString PathSospensioniLasciate();
// Reads the suspensions an earlier run left (start-up does it before the
// main window loads). A missing or unreadable file leaves none; a line that
// cannot be read is skipped.
void CaricaSospensioniLasciate();
// Why the suspensions could not be kept in the settings at the last change
// (the file and the reason); empty when they are.
inline QString ErroreSospensioniLasciate;

// The user's close of the main window while the program has left a car
// with its adaptation suspended: true when the program may close.
// - The car connected holds it: Yes restores it (request 27, the close then
//   waits for the write), No leaves it suspended, Cancel stays; a restore
//   that cannot be queued now, or is dropped before it goes, is said and
//   the program stays.
// - Only cars not connected (offline, no ECU answering, another car): the
//   fitter is told which cars keep it and how to restore it; Ok closes,
//   Cancel stays.
// A suspension still waiting for the program's read when the close goes on
// is not sent: the car keeps its adaptation.
bool ChiusuraConfermataAdattamento();

// The connected ECU as a car: its identification record and its production
// data (serial, batch, week, year, customer, software level), as read in
// this connection.
QByteArray IdentitaEcuCollegata();

// Replace, or the close by hand that acts as it, may go now: a suspension
// left on a car is restored only through that car, so while no ECU answers
// the fitter is told why (EcuRispondeOAvvisa, its box titled as the main window) and
// false is returned; the suspension stays, and so does its reminder. A
// suspension of the copy of a file loaded offline is restored there.
bool RipristinoPossibileOAvvisa();

// The cycle, once a connection has read its ECU: when the remembered
// suspension is this car's and the car still holds it (none of its bits is
// back on in message 2), the shrunk reminder is shown again. Any other shrunk
// reminder (another car's, a file copy's, or of a suspension this car no
// longer holds) is closed without restoring anything.
void SospensioneAllaConnessione();
// The cycle, after each tick's work: a suspension that the car in line no
// longer holds (a bit of it reads on again: Replace has gone through, the
// fitter set it again, or a connection found it on) is forgotten, so that a
// later connection does not offer to restore what the fitter may have turned
// off since.
void SeguiSospensioneLasciata();

// The values above back to their start-up state (tests use it between cases).
void ReimpostaGlobaliGuardiaAdattamento();
