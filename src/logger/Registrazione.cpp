#include "logger/Registrazione.h"

#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Tempo.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

constexpr int32_t PaginaLogger = 1; // page id of the logger page
constexpr int64_t GiroMs = int64_t(1) << 31;

void ScriviRiga(const QByteArray& riga)
{
    if (!FileLogger || !FileLogger->isOpen())
        return; // no trace open: the line is lost, the sample is still kept
    FileLogger->write(riga);
    FileLogger->write("\r\n", 2);
}

// The three lines of one sample; t is the time since the recording started.
void ScriviBlocco(const char* nome, int64_t t, const char* richiesta, const QByteArray& risposta)
{
    const QByteArray tempo = QByteArray::number(static_cast<qlonglong>(t));
    ScriviRiga(nome);
    ScriviRiga(tempo + " T " + richiesta);
    ScriviRiga(tempo + " R " + StringaInHex(risposta).toLatin1());
    if (FileLogger && FileLogger->isOpen())
        FileLogger->flush();
}

int64_t TempoDaInizio(int32_t tempo)
{
    int64_t t = static_cast<int64_t>(tempo) - static_cast<int64_t>(TempiLogger[0]);
    if (t < 0)
        t += GiroMs; // the sample clock wrapped since the start
    return t;
}

void AssicuraAnelli()
{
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
    for (int k : {30, 34, 38, 42})
        if (k < obd.NumeroCampi())
            obd.Valore[k] = TrimObdPercento(obd.Valore[k]);
}

void AvanzaAnello()
{
    ++IndiceLog;
    if (!LogConDati && IndiceLog > 1)
        LogConDati = true;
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
    const double ms = ArrotondaPari(TempoUsec() / 1000.0);
    if (!std::isfinite(ms) || ms < 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::fmod(ms, static_cast<double>(GiroMs))));
}

int32_t TrimObdPercento(int32_t grezzo)
{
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
    const QString adesso = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    ScriviRiga("0 TimerApi_uSec " + QByteArray::number(static_cast<qlonglong>(TempiLogger[0])) + " Now "
               + adesso.toLocal8Bit());
    ScriviBlocco("CMD_READ_MEM1", 0, RichiestaTraceLive, MessaggioLiveFiltrato.Risposta);
    LogConDati = false;
    LogMessaggiLive.assign(static_cast<size_t>(UltimoIndiceLog) + 1, Messaggio{});
    LogMessaggiObd.assign(static_cast<size_t>(UltimoIndiceLog) + 1, Messaggio{});
    IndiceLog = 0;
    StatoLogger = 1;
    return true;
}

void FermaRegistrazioneLogger()
{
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
    ScriviBlocco("CMD_READ_MEM1", TempoDaInizio(adesso), RichiestaTraceLive, live.Risposta);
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
    ScriviBlocco("CMD_READ_OBD_DATA", TempoDaInizio(adesso), RichiestaTraceObd, obd.Risposta);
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
