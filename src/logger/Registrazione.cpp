/*
 * Records logger samples into two parallel rings of Messaggio, one for live blocks and one for OBD
 * blocks, and appends each sample as text to the trace file. AvviaRegistrazioneLogger opens the
 * file, writes the header and first block, and empties the rings. The decoder then calls
 * RegistraCampioneLive or RegistraCampioneObd, which fill the same slot of both rings with the
 * block just received and the other block's current table copy, write one block, and advance
 * IndiceLog. Sample times are milliseconds folded below 2^31 and written relative to the start
 * time.
 */
#include "logger/Registrazione.h"

#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "logger/FileTraccia.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

constexpr int32_t PaginaLogger = 1; // page id of the logger page
// 2^31 ms, the period after which sample times wrap back to 0.
constexpr int64_t GiroMs = int64_t(1) << 31;

void ScriviTesto(const QByteArray& testo)
{
    if (!FileLogger || !FileLogger->isOpen())
        return; // no trace open: the lines are lost, the sample is still kept
    FileLogger->write(testo);
    // Each write is flushed, so the file on disk holds every sample written so far.
    FileLogger->flush();
}

int64_t TempoDaInizio(int32_t tempo)
{
    // Example: start 2147483000, sample 500 gives -2147482500, plus 2^31 is 1148 ms.
    int64_t t = static_cast<int64_t>(tempo) - static_cast<int64_t>(TempiLogger[0]);
    if (t < 0)
        t += GiroMs; // the sample clock wrapped since the start
    return t;
}

void AssicuraAnelli()
{
    // The rings hold 5001 slots and are grown here if shorter; an index outside them restarts at
    // 0.
    const size_t n = static_cast<size_t>(UltimoIndiceLog) + 1;
    if (LogMessaggiLive.size() < n)
        LogMessaggiLive.resize(n);
    if (LogMessaggiObd.size() < n)
        LogMessaggiObd.resize(n);
    if (IndiceLog < 0 || IndiceLog > UltimoIndiceLog)
        IndiceLog = 0;
}

void ConvertiTrim(Messaggio& obd)
{
    // Fields 30, 34, 38 and 42 are the trims; a message with fewer fields converts only those it
    // has.
    for (int k : {30, 34, 38, 42})
        if (k < obd.NumeroCampi())
            obd.Valore[k] = TrimObdPercento(obd.Valore[k]);
}

void AvanzaAnello()
{
    ++IndiceLog;
    // Becomes true once the index passes 1, that is after the second sample.
    if (!LogConDati && IndiceLog > 1)
        LogConDati = true;
    // After slot 5000 comes slot 0, so the oldest samples are overwritten.
    if (IndiceLog > UltimoIndiceLog)
        IndiceLog = 0;
    if (SchedaCorrente == PaginaLogger)
        Chiama(Pagine.FrmLogger_DrawLineeRunMode);
}

const Messaggio& MessaggioTabella(int n)
{
    static const Messaggio vuoto;
    return n < static_cast<int>(Messaggi.size()) ? Messaggi[n] : vuoto;
}

} // namespace

int32_t TempoCampioneMs()
{
    // Negative or non-finite readings give 0; fmod folds the rest into 0 .. 2^31-1, so 2147483650
    // ms becomes 2.
    const double ms = ArrotondaPari(TempoUsec() / 1000.0);
    if (!std::isfinite(ms) || ms < 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(ms, static_cast<double>(GiroMs))));
}

int32_t TrimObdPercento(int32_t grezzo)
{
    // Example: 128 gives 0, 192 gives 50, 0 gives -100, and 129 (0.78125) rounds to 1.
    return static_cast<int32_t>(ArrotondaPari(static_cast<double>(grezzo) * 100.0 / 128.0 - 100.0));
}

bool AvviaRegistrazioneLogger()
{
    TempiLogger[0] = TempoCampioneMs();
    FileLogger = std::make_unique<QFile>(PathLoggerTmp);
    if (!FileLogger->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Nothing is recorded without its file: the state stays as it was.
        FileLogger.reset();
        return false;
    }
    // The header's date uses the system locale's short format.
    const QString adesso = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    ScriviTesto(IntestazioneTraccia(static_cast<int64_t>(TempiLogger[0]), adesso)
                + BloccoTraccia(false, 0, MessaggioLiveFiltrato.Risposta));
    LogConDati = false;
    LogMessaggiLive.assign(static_cast<size_t>(UltimoIndiceLog) + 1, Messaggio{});
    LogMessaggiObd.assign(static_cast<size_t>(UltimoIndiceLog) + 1, Messaggio{});
    IndiceLog = 0;
    // Recording state is set only after the file opened and the rings were reset.
    StatoLogger = 1;
    return true;
}

void FermaRegistrazioneLogger()
{
    // The rings are kept after stopping, so the recorded samples stay readable.
    StatoLogger = 2;
    TempiLogger[1] = TempoCampioneMs();
    if (FileLogger)
        FileLogger->close();
    FileLogger.reset();
}

void RegistraCampioneLive(const Messaggio& liveFiltrato)
{
    AssicuraAnelli();
    const int32_t adesso = TempoCampioneMs();
    Messaggio& live = LogMessaggiLive[IndiceLog];
    live = liveFiltrato;
    live.Tempo = adesso;
    Messaggio& obd = LogMessaggiObd[IndiceLog];
    obd = MessaggioTabella(MsgObd);
    obd.Tempo = adesso;
    ConvertiTrim(obd);
    // Only the block that arrived goes to the file, with its time since the start.
    ScriviTesto(BloccoTraccia(false, TempoDaInizio(adesso), live.Risposta));
    AvanzaAnello();
}

void RegistraCampioneObd(const Messaggio& decodificato)
{
    AssicuraAnelli();
    const int32_t adesso = TempoCampioneMs();
    Messaggio& live = LogMessaggiLive[IndiceLog];
    live = MessaggioTabella(MsgLive);
    live.Tempo = adesso;
    Messaggio& obd = LogMessaggiObd[IndiceLog];
    obd = decodificato;
    obd.Tempo = adesso;
    ConvertiTrim(obd);
    // true marks the written block as an OBD one.
    ScriviTesto(BloccoTraccia(true, TempoDaInizio(adesso), obd.Risposta));
    AvanzaAnello();
}

void ReimpostaRegistrazioneLogger()
{
    StatoLogger = 0;
    TempiLogger = {0, 0};
    if (FileLogger)
        FileLogger->close();
    FileLogger.reset();
    LogMessaggiLive.clear();
    LogMessaggiObd.clear();
    IndiceLog = 0;
    LogConDati = false;
}
