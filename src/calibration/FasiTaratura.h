#pragma once
// What the six calibration phases share: the judged ECU transactions, the
// engine checks, the page texts that several phases write, the log's data
// lines and the minimum-opening check of the injector and idle regulation.
#include "calibration/Taratura.h"

#include <QString>
#include <cstdint>
#include <optional>

// Field of a message as last decoded; 0 for a field the table does not hold.
int32_t CampoTaratura(int messaggio, int campo);
void ImpostaCampoTaratura(int messaggio, int campo, int32_t valore);

// Reads message N: true when the pipe answered well and the ECU answered;
// the reply is then stored and decoded.
bool LeggiTaratura(int messaggio);
// Writes message N from its values with the ECU command: true only when the
// pipe answered well, the ECU answered and took the frame (status 0). A
// write the ECU never saw is a failure like a failed read: a run must not go
// on believing the ECU holds what it does not.
bool ScriviTaratura(int messaggio, uint8_t comando);
// Reads messages 1 and 2 (the pass of every engine loop).
bool LeggiMotoreTaratura();

// Ignition key on (message 1 field 37 bit 0x1).
bool ChiaveAccesaTaratura();
// Engine speed of the last read (message 1 field 32).
int32_t RpmTaratura();
// Speed 0 or below "Rpm minimi".
bool RpmBassiTaratura();
// The counted speed check of phases 1 and 6: a good speed sets the countdown
// back to 10; a low one counts down and fails (true) once it is below 0.
bool ControlloRpmContatoFallito();

// The engine checks of one pass, in their order: Esc, messages 1 and 2 read,
// (the correction caption), key on, speed (counted or not) and, when given,
// the fuel value of message 2 field 0 the pass must not find.
struct ControlliPasso {
    bool RpmContati = false;
    bool MostraCorrezione = false;
    std::optional<int32_t> CarburanteVietato;
};
// TaraturaRiuscita (0) when the pass goes on; otherwise the run's result:
// TaraturaAnnullata, TaraturaErroreLink, TaraturaChiaveSpenta,
// TaraturaRpmPersi or TaraturaCarburanteErrato.
EsitoTaratura ControlliMotoreTaratura(const ControlliPasso& controlli);

// The data line of one sample: clock, sample number, its time, the petrol
// references, the sum (or average) so far, the speed and the correction.
void RigaCampioneTaratura(int64_t n, int64_t tempo, int64_t tara, int64_t rpm);

// The parameters of a correction loop (phase 5 "inj", phase 6 "minimo").
struct ParametriCorrezione {
    int32_t Campioni = 0;
    double Frequenza = 0; // µs
    int32_t CicliInTolleranza = 0;
    int32_t MaxFuori = 0;
    int32_t Tolleranza = 0; // %
    int32_t Quota = 0;      // %
    int32_t Massima = 0;    // µs
};
ParametriCorrezione ParametriCorrezioneIniettori();
ParametriCorrezione ParametriCorrezioneMinimo();
// The change of message 2 field 6 a cycle out of tolerance proposes: the
// share of the gap to the reference, limited to the maximum, never taking the
// correction below 0 in straight-line mode, in whole steps.
int32_t CorrezioneProposta(const ParametriCorrezione& p, double riferimento);

// CR LF, absolute entry 44 and the phase number: the step caption.
QString TestoPassoTaratura();
// The correction caption of LblTaraAdjust: its Tag and message 2 field 6 in
// ms with one decimal (half to even) in the locale's number format.
QString TestoCorrezioneTaratura();
// Whole seconds (half to even) left until the deadline.
int64_t SecondiMancanti(double scadenzaUsec);
// The countdown line of a settling: "Please wait", a blank and the seconds left.
QString TestoAttesaTaratura(double scadenzaUsec);
// The clock in whole ms (half to even), the first item of every data line.
int64_t MillisecondiLog();

// A value rounded half to even and held in 32 bits.
int32_t ArrotondaTaratura(double x);
// A correction rounded half to even to a whole multiple of PassoCorrezione.
int32_t CorrezioneAPassi(double correzione);

// The minimum-opening check of a proposed change of message 2 field 6: true
// when every active injector (state above 0, among the first message 3 field
// 1) keeps petrol time + applied correction + change at or above the minimum
// injection time (message 3 field 36). Otherwise false, and `correzione`
// becomes the change that takes the first injector that fell short to that
// minimum, rounded to a whole number of steps. No ECU traffic.
bool ControllaMinimaApertura(int32_t& correzione);

// The correction phase 5 starts from: the type's value of line 5 less its
// dead time and the petrol reference (without the decoder's offset), never
// below 0, in whole steps; 0 without a type.
int32_t CorrezioneInizialeIniettori();

// The injector type chosen for the run, or nothing when the index is outside
// the table.
struct TipoIniettore;
const TipoIniettore* IniettoreTaratura();

// The closing steps of phase 6 after the map is written, as
// PassiChiusuraMancanti names them.
inline const QString PassoChiusuraTabelle = QStringLiteral("learnt tables cleared");
inline const QString PassoChiusuraErrori = QStringLiteral("error memory cleared");
inline const QString PassoChiusuraFunzioni = QStringLiteral("suspended functions switched back on");
inline const QString PassoChiusuraPressione = QStringLiteral("pressure table re-centred and written");
// "Calibration written, closing steps not completed" with the steps of
// PassiChiusuraMancanti, one a line.
QString TestoChiusuraIncompleta();
// The same for the steps given.
QString TestoChiusuraIncompleta(const QStringList& passi);
