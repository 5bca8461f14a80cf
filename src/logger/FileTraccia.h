#pragma once
// Trace files: the reader that turns a trace's bytes into the chart's sample
// arrays, the copy of "\bin\Logger.tmp" that Save makes, and the table that
// Export writes.
//
// A trace: a first line (never parsed), then per sample a name line
// ("CMD_READ_MEM1" live, "CMD_READ_OBD_DATA" OBD), a request line
// "<ms> T <hex>" and a reply line "<ms> R <hex>". Lines end with CR LF; a
// lone LF is accepted too.
#include "logger/CanaliLogger.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QIODevice;
struct Messaggio;

// The reader's piece: small enough to stay in the processor's cache while
// its lines are decoded, large enough that reads cost little.
inline constexpr qsizetype DimensioneLetturaTraccia = 256 * 1024;

struct CampioniTraccia {
    std::vector<int32_t> live{0};
    std::vector<int32_t> obd{0};
};

// The reader: one pass over the bytes, read in pieces of `dimensioneLettura`
// bytes (a line may run across pieces). Live and OBD frames are decoded into
// private copies of `live` and `obd` (taken by value), with no program-wide
// effect. A block is kept only when its reply line has three fields, the
// frame starts "4201630C00" (live) or "42015C4400" (OBD) and its XOR is 0. A
// read that fails gives the empty arrays. `progresso` (optional) is called
// now and then with the fraction read.
CampioniTraccia CaricaFileLog(QIODevice& sorgente, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso = {},
                              qsizetype dimensioneLettura = DimensioneLetturaTraccia);
// The same from bytes in memory.
CampioniTraccia CaricaFileLog(const QByteArray& testo, const TabellaCanali& canali, Messaggio live,
                              Messaggio obd, const std::function<void(double)>& progresso = {});
// The same from a file; a file that cannot be read, or one larger than any
// recording (DimensioneMassimaTraccia), gives the empty arrays. A large file
// is read on as many threads as the machine has (CaricaFileLogInParallelo),
// with the same result; `progresso` is called on the calling thread only.
CampioniTraccia CaricaFileLog(const QString& path, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso = {});
// Bytes at a position of a trace: how many were copied to `d` (at most `n`;
// 0 past the end), negative for a failing read. Called from every thread at
// once; `filo` tells which (0 the calling one, up to `fili` - 1).
using LetturaTraccia = std::function<qint64(int filo, qint64 posizione, char* d, qint64 n)>;
// The reader on `fili` threads side by side (the calling one among them)
// over the `totale` bytes `leggi` gives: the trace is cut into stretches of
// about `tratto` bytes, each moved to a line where the one-thread reader
// starts a block. The samples, their order and every element are the
// one-thread reader's; a failing read gives the empty arrays as well.
// `progresso` runs on the calling thread as stretches are done. The
// conversions read the program's settings (the engine speed's factors) from
// every thread: nothing may change them while it runs.
CampioniTraccia CaricaFileLogInParallelo(qint64 totale, const LetturaTraccia& leggi, const TabellaCanali& canali,
                                         const Messaggio& live, const Messaggio& obd, int fili, qint64 tratto,
                                         const std::function<void(double)>& progresso = {},
                                         qsizetype dimensioneLettura = DimensioneLetturaTraccia);
// The same over bytes in memory.
CampioniTraccia CaricaFileLogInParallelo(const QByteArray& testo, const TabellaCanali& canali, const Messaggio& live,
                                         const Messaggio& obd, int fili, qsizetype tratto,
                                         const std::function<void(double)>& progresso = {},
                                         qsizetype dimensioneLettura = DimensioneLetturaTraccia);

// The trace writer: the first line, and the three lines of one sample (name,
// request and reply line, each ending CR LF), t in ms since the start.
QByteArray IntestazioneTraccia(int64_t inizioMs, const QString& adesso);
QByteArray BloccoTraccia(bool obd, int64_t t, const QByteArray& risposta);

// XOR of all bytes (0 for a whole valid frame).
uint8_t XorTrama(const QByteArray& byte);

// Copies the trace source into the destination, lines ending CR LF. False
// when the copy failed: the partial destination is removed.
bool CopiaFileLogger(const QString& sorgente, const QString& destinazione);

// The export table: a header line, then one line per sample of fourteen
// whole numbers separated by " # ".
QByteArray TestoEsportazione(const std::vector<int32_t>& live, const std::vector<int32_t>& obd,
                             const TabellaCanali& canali);
