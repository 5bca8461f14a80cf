#pragma once
// Trace recording: the state the logger page drives, the two sample rings
// and the trace file "\bin\Logger.tmp" that the reply decoder feeds.
#include "core/Messaggio.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int32_t UltimoIndiceLog = 5000; // rings hold slots 0 .. 5000

inline uint8_t StatoLogger = 0;                 // 0 idle, 1 recording, 2 stopped
inline std::array<double, 2> TempiLogger{0, 0}; // start and stop time, whole ms
inline std::unique_ptr<QFile> FileLogger;       // the open trace while recording
inline std::vector<Messaggio> LogMessaggiLive;  // sample i: the live block
inline std::vector<Messaggio> LogMessaggiObd;   // sample i: the OBD block
inline int32_t IndiceLog = 0;                   // slot of the next sample
inline bool LogConDati = false;                 // more than one sample since the start

// The fixed request texts written in the trace beside each sample.
inline constexpr const char* RichiestaTraceLive = "4102032161";
inline constexpr const char* RichiestaTraceObd = "4102034404";

// Sample time in whole milliseconds of the microsecond clock, rounded half
// to even and kept inside 0 .. 2^31-1 (it wraps instead of overflowing, so
// differences of sample times stay right across the wrap).
int32_t TempoCampioneMs();

// Record button: start time, new "\bin\Logger.tmp" with its header line and
// the first live block (from the smoothed live copy), empty rings, then
// StatoLogger = 1. Returns false, and changes nothing else, when the file
// cannot be created.
bool AvviaRegistrazioneLogger();
// Stop button: StatoLogger = 2, stop time, file closed.
void FermaRegistrazioneLogger();

// One recorded sample (called by the decoder while StatoLogger is 1).
// Live: the smoothed live copy and message 12. OBD: message 1 and the OBD
// block just decoded. Trims of the OBD copy become per cent.
void RegistraCampioneLive(const Messaggio& liveFiltrato);
void RegistraCampioneObd(const Messaggio& obd);

// OBD fuel-trim byte (128 = 0 %) as per cent, rounded half to even.
int32_t TrimObdPercento(int32_t grezzo);

// Back to idle with empty rings and no file (tests use it between cases).
void ReimpostaRegistrazioneLogger();
