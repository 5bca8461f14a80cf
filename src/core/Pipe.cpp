#include "core/Pipe.h"

#include "core/CanalePipe.h"
#include "core/Checksum.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Tempo.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>

namespace {
// A reply can never be longer than this; a longer length field is garbage.
constexpr int LunghezzaMassimaRisposta = 8 + 4096;

class CanaleProcesso : public CanalePipe {
public:
    bool Avvia(const QString& programma) override
    {
        processo = std::make_unique<QProcess>();
        processo->setProgram(programma);
        // Its messages go to our standard error; its replies stay on stdout.
        processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo->start(QIODevice::ReadWrite);
        if (!processo->waitForStarted(10000)) {
            processo.reset();
            return false;
        }
        return true;
    }
    bool Attivo() override { return processo && processo->state() != QProcess::NotRunning; }
    bool Terminato() override { return processo && processo->state() == QProcess::NotRunning; }
    QString StatoUscita() override
    {
        if (!processo)
            return QString();
        if (processo->exitStatus() == QProcess::CrashExit)
            return TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 45),
                               QStringLiteral("it stopped abnormally: %1"))
                .arg(processo->errorString());
        return TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 44), QStringLiteral("exit code %1"))
            .arg(processo->exitCode());
    }
    bool Scrivi(const QByteArray& trama) override
    {
        // With the child gone the request simply goes nowhere: the caller
        // checks the process before and after.
        if (!Attivo())
            return true;
        if (processo->write(trama) != trama.size())
            return false;
        processo->waitForBytesWritten(1000);
        return true;
    }
    QByteArray LeggiDisponibili() override
    {
        if (!processo)
            return {};
        if (processo->bytesAvailable() == 0 && processo->state() == QProcess::Running)
            processo->waitForReadyRead(0);
        return processo->readAllStandardOutput();
    }
    void AttendiDati(double scadenza) override
    {
        if (!processo || processo->bytesAvailable() > 0 || !Attivo())
            return;
        const double resto = scadenza - TempoUsec();
        if (resto <= 0)
            return;
        const int ms = static_cast<int>(std::min(std::ceil(resto / 1000.0), 2'000'000'000.0));
        if (!QCoreApplication::instance()) {
            processo->waitForReadyRead(ms);
            return;
        }
        // One event loop for the whole wait: it ends at the reply's first
        // bytes, at the process's end or at the deadline; window events run
        // in it meanwhile.
        QEventLoop ciclo;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &ciclo, &QEventLoop::quit);
        QObject::connect(processo.get(), &QProcess::readyReadStandardOutput, &ciclo, &QEventLoop::quit);
        QObject::connect(processo.get(), &QProcess::finished, &ciclo, &QEventLoop::quit);
        timer.start(ms);
        if (ciclo.exec() == -1) // the application is quitting: no loop runs any more
            processo->waitForReadyRead(ms);
    }
    ~CanaleProcesso() override
    {
        if (processo && processo->state() != QProcess::NotRunning) {
            processo->closeWriteChannel(); // end of file ends the link
            if (!processo->waitForFinished(2000))
                processo->kill();
            processo->waitForFinished(1000);
        }
    }

private:
    std::unique_ptr<QProcess> processo;
};

CanaleProcesso& CanalePredefinito()
{
    // Lives until the program ends; the child sees end of file then and ends.
    static CanaleProcesso* c = new CanaleProcesso;
    return *c;
}
CanalePipe* canale = nullptr;

// False after a request the process left unanswered (time-out), until it
// answers again: the close then does not wait on it once more.
bool processoRisponde = true;
// The box about the process's end is shown once.
bool fineProcessoDetta = false;
} // namespace

void CanalePipe::AttendiDati(double scadenzaUsec)
{
    AttesaUsec(std::clamp(scadenzaUsec - TempoUsec(), 0.0, 1000.0));
}

CanalePipe& CanaleCorrente() { return canale ? *canale : CanalePredefinito(); }
void ImpostaCanale(CanalePipe* c) { canale = c; }
std::unique_ptr<CanalePipe> CreaCanaleProcesso() { return std::make_unique<CanaleProcesso>(); }

void AvviaProcessoCom()
{
    // A dead child must not kill the program through a write on its pipe.
    std::signal(SIGPIPE, SIG_IGN);
    const QString programma = QDir(QCoreApplication::applicationDirPath()).filePath("Trelvo");
    if (!CanaleCorrente().Avvia(programma))
        MostraBox("Error 005 - Can't create process", QMessageBox::Ok, QMessageBox::NoIcon, TitoloProgramma());
}

int32_t ScriviPipe(int32_t comando, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, int32_t p5,
                   const QByteArray& dati)
{
    const qsizetype lunghezza = dati.size() + 8;
    if (lunghezza > 0xFFFF) {
        // Its length would not fit the two length bytes: the link would
        // frame garbage.
        MostraBox("WritePipe_Err: frame too long", QMessageBox::Ok, QMessageBox::NoIcon, TitoloApplicazione);
        return 4;
    }
    QByteArray trama;
    trama.reserve(lunghezza);
    trama.append(char(lunghezza & 0xFF)).append(char((lunghezza >> 8) & 0xFF)).append(char(comando & 0xFF))
        .append(char(p1)).append(char(p2)).append(char(p3)).append(char(p4)).append(char(p5 & 0xFF));
    trama += dati;
    return CanaleCorrente().Scrivi(trama) ? 0 : 4;
}

int32_t AnalizzaRispostaPipe(const QByteArray& r, int32_t& tipo, int32_t& s3, int32_t& s4, int32_t& s5,
                             int32_t& s6, int32_t& s7, QByteArray& dati)
{
    auto b = [&](int i) { return static_cast<int32_t>(static_cast<uint8_t>(r[i])); };
    dati.clear();
    tipo = -1;
    if (r.size() < 8 || b(0) * 256 + b(1) != r.size())
        return 1;
    s3 = b(3);
    s4 = b(4);
    s5 = b(5);
    s6 = b(6);
    s7 = b(7);
    tipo = b(2);
    switch (tipo) {
    case 0:
    case 6:
    case 7:
    case 8:
    case 10:
        dati = r.mid(8);
        return 0;
    case 1:
    case 2:
    case 5:
        return 0;
    case 3:
        dati = r.mid(8, 1);
        return 0;
    case 4:
        if (r.size() < 9)
            return 3;
        dati = r.mid(8, 1);
        return 0;
    case 11:
        if (r.size() < 10)
            return 3;
        dati = r.mid(8, 2);
        return 0;
    default:
        return 2;
    }
}

namespace {
// An ECU reply frame that answers the request: its own length, the
// request's command echoed, XOR of all its bytes 0.
bool RispostaEcuValida(const QByteArray& richiesta, const QByteArray& trama)
{
    if (richiesta.size() < 4 || trama.size() < 5 || trama.size() != static_cast<uint8_t>(trama[2]) + 2)
        return false;
    if (trama[3] != richiesta[3])
        return false;
    return ChecksumBuono(trama.constData(), trama.size());
}
} // namespace

namespace {
// The process is not running: a request cannot be answered. A process that
// ran and ended is said once, with how it ended; one that never started was
// said by the start-up. Either way the program closes.
int32_t ProcessoAssente(CanalePipe& c)
{
    if (c.Terminato() && !fineProcessoDetta) {
        fineProcessoDetta = true;
        const QString stato = c.StatoUscita();
        const QString testo = TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 43),
                                          QStringLiteral("The communication process has ended%1. The program closes."))
                                  .arg(stato.isEmpty() ? QString() : QStringLiteral(" (") + stato + QStringLiteral(")"));
        MostraBox(testo, QMessageBox::Ok, QMessageBox::Critical, TitoloProgramma());
    }
    FlagRicercaEcu = 0;
    FlagChiusura = 1;
    return PipeNessunaRisposta;
}
} // namespace

int32_t InviaComando(int32_t comando, const QByteArray& dati, int32_t attesaUsec, QByteArray& risposta)
{
    // The wait for the reply runs window events: a search started in it
    // would send its own requests before this one's reply was read.
    const AttesaInCorso attesa;
    risposta.clear();
    CanalePipe& c = CanaleCorrente();
    // The program is closing: the operation under way must not go on
    // sending and raising boxes. Only the close's own command 1 goes.
    if (FlagChiusura == 1 && comando != CmdPipeFine)
        return PipeNessunaRisposta;
    if (!c.Attivo())
        return ProcessoAssente(c);
    // Whatever waits in the pipe now answers nothing we are going to ask
    // (a reply that came after its request was given up, a stray byte).
    c.LeggiDisponibili();

    if (ScriviPipe(comando, 0, 0, 0, 0, 0, dati) != 0) {
        MostraBox("Error 008 - Pipe send error ", QMessageBox::Ok, QMessageBox::Critical, "Comunication error");
        return PipeNessunaRisposta;
    }

    QByteArray letti;
    double scadenza = TempoUsec() + attesaUsec;
    while (true) {
        // Blocks until the reply's bytes come, the process ends or the
        // deadline passes; window events run meanwhile.
        c.AttendiDati(scadenza);
        letti += c.LeggiDisponibili();
        if (letti.size() >= 2) {
            const int n = static_cast<uint8_t>(letti[0]) * 256 + static_cast<uint8_t>(letti[1]);
            if (n < 8 || n > LunghezzaMassimaRisposta) {
                break; // no length to wait for: malformed as it stands
            }
            if (letti.size() >= n) {
                letti.truncate(n); // anything after it is dropped before the next request
                break;
            }
        }
        if (!c.Attivo())
            return ProcessoAssente(c);
        if (TempoUsec() >= scadenza) {
            if (MostraBox("Error 007 - Time Out", QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::NoIcon,
                          "Comunication error ")
                == QMessageBox::Retry) {
                scadenza = TempoUsec() + attesaUsec;
                continue;
            }
            processoRisponde = false;
            // During a firmware update Cancel gives up this step only: the
            // update then says what the ECU holds, and the program must not
            // close on a half-written ECU.
            if (StatoComunicazione == 6)
                return PipeNessunaRisposta;
            FlagRicercaEcu = 0;
            FlagChiusura = 1;
            return PipeNessunaRisposta;
        }
    }
    processoRisponde = true;

    int32_t s4 = 0, s7 = 0;
    int32_t esito = AnalizzaRispostaPipe(letti, TipoRisposta, StatoEcu, s4, ModoLink, PortaInUso, s7, DatiRisposta);
    if (esito != PipeOk)
        MostraBox("Error 006 - Comunication error", QMessageBox::Ok, QMessageBox::Critical, "Comunication  error");
    if (StatoEcu != 1 && StatoComunicazione != 0 && StatoComunicazione != 4 && StatoComunicazione != 6
        && StatoComunicazione != 7)
        FlagRicercaEcu = 1;
    // The ECU is silent now: what it sent before is no reading of the car any more.
    if (StatoEcu != 1 && FonteValoriLive == FonteLive::Ecu)
        FonteValoriLive = FonteLive::Nessuna;
    risposta = letti;
    if (esito == PipeOk && StatoEcu != 1)
        esito = PipeEcuMuta;
    else if (esito == PipeOk && comando == CmdPipeTramaEcu && !RispostaEcuValida(dati, DatiRisposta)) {
        // A frame that does not answer this request (cut, corrupted, another
        // command's) must never be decoded into a message.
        DatiRisposta.clear();
        esito = PipeEcuMuta;
    }
    return esito;
}

bool ProcessoComRisponde() { return processoRisponde; }

void ReimpostaStatoPipe()
{
    processoRisponde = true;
    fineProcessoDetta = false;
}

bool ProcessoComAttivo() { return CanaleCorrente().Attivo(); }

QStringList ElencoProcessi()
{
    QStringList nomi;
    const QDir proc("/proc");
    for (const QString& voce : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        voce.toInt(&numero);
        if (!numero)
            continue;
        QFile f(proc.filePath(voce + "/comm"));
        if (f.open(QIODevice::ReadOnly))
            nomi << QString::fromLocal8Bit(f.readAll()).trimmed();
    }
    nomi << QString();
    return nomi;
}
