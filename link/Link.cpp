/*
 * Runs the link core. Requests arrive on the pipe as length-prefixed frames. RiceviPipe collects
 * their bytes, RichiestaPronta tells when one request is whole, and Elabora cuts it out, applies
 * the exit faults and answers it through Comando, then ApplicaGuasti splits or delays the reply.
 * Exchanges with the ECU go through a LineaSeriale built by the factory. Between requests,
 * LavoroDiFondo polls listed messages to fill a cache that command 6 answers from, and a failed
 * line is marked dead and reopened at most once every reopenMs.
 */
#include "link/Link.h"

#include "link/LineaTermios.h"
#include "src/core/Checksum.h"
#include "sim/Layout.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {
// A request longer than this, or shorter than its 8-byte header, is refused whole rather than
// waited for.
constexpr int LunghezzaMassimaRichiesta = 4096;
const QByteArray Sonda = QByteArray::fromHex("4102032161");
const QByteArray RispostaBoot = QByteArray::fromHex("420104210066");

uint8_t Xor(const QByteArray& b) { return ChecksumXor(b.constData(), b.size()); }

int NumeroGuasto(const QString& s)
{
    bool ok = false;
    // Base 0 accepts decimal, 0x hex or 0-prefixed octal counts; unreadable text gives -1.
    const int n = s.trimmed().toInt(&ok, 0);
    return ok ? n : -1;
}

// "name=value" of a fault line, or empty when the line is another fault.
QString ValoreGuasto(const QString& guasto, const char* nome)
{
    const QString g = guasto.trimmed();
    const QString prefisso = QString::fromLatin1(nome) + "=";
    // Example: "delay-reply=200" with nome "delay-reply" gives "200"; the prefix match ignores
    // case.
    return g.startsWith(prefisso, Qt::CaseInsensitive) ? g.mid(prefisso.size()) : QString();
}
} // namespace

Link::Link(ImpostazioniLink impostazioni, OrologioLink& o, FabbricaLinea f)
    : cfg(std::move(impostazioni)), orologio(o), fabbrica(std::move(f)), attesaEcuMs(cfg.attesaEcuMs)
{
    inizio = orologio.Usec();
    if (!cfg.log.isEmpty()) {
        log = std::make_unique<QFile>(cfg.log);
        if (!log->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "Trelvo: cannot write the traffic log %s\n", qPrintable(cfg.log));
            log.reset();
        } else {
            Registra("START", QByteArray(), QDateTime::currentDateTime().toString(Qt::ISODate));
        }
    }
}

Link::~Link()
{
    ChiudiPorta();
}

void Link::Registra(const char* direzione, const QByteArray& byte, const QString& nota)
{
    if (!log)
        return;
    // Each log line holds the milliseconds since construction on the link clock, then the
    // direction, the bytes in spaced upper-case hex, and the note; it is flushed at once.
    QByteArray riga = QByteArray::number((orologio.Usec() - inizio) / 1000.0, 'f', 3);
    riga += ' ';
    riga += direzione;
    if (!byte.isEmpty())
        riga += ' ' + byte.toHex(' ').toUpper();
    if (!nota.isEmpty())
        riga += ' ' + nota.toUtf8();
    riga += '\n';
    log->write(riga);
    log->flush();
}

void Link::RiceviPipe(const QByteArray& dati)
{
    const double ora = orologio.Usec();
    // What waits from before a long pause is a request cut short (its
    // writer gave up): it must not swallow the requests that follow.
    if (!ingresso.isEmpty() && ora - ultimoIngresso > cfg.interbytePipeMs * 1000.0) {
        Registra("DROP", ingresso, QStringLiteral("(request cut short)"));
        ingresso.clear();
    }
    // The pause is measured from the last bytes that arrived, so a slow but steady writer is never
    // cut off.
    ultimoIngresso = ora;
    ingresso += dati;
}

bool Link::RichiestaPronta() const
{
    if (ingresso.size() < 2)
        return false;
    // The request length is little-endian and counts the whole request with its header: bytes 10
    // 00 mean 16.
    const int n = static_cast<uint8_t>(ingresso[0]) | (static_cast<uint8_t>(ingresso[1]) << 8);
    if (n < 8 || n > LunghezzaMassimaRichiesta)
        return true; // cannot be framed: answered at once
    // A framable request waits until all n bytes are in; any bytes beyond n stay for the next
    // request.
    return ingresso.size() >= n;
}

QByteArray Link::Risposta(int tipo, const QByteArray& payload, int s3, int s4)
{
    const int n = 8 + static_cast<int>(payload.size());
    QByteArray r;
    r.reserve(n);
    // The reply length is written high byte first and covers the 8-byte header and the payload;
    // then come the type, two status values, the current mode, the current port and a zero byte.
    r.append(char(n >> 8)).append(char(n & 0xFF)).append(char(tipo)).append(char(s3)).append(char(s4))
        .append(char(modo)).append(char(porta)).append(char(0));
    r += payload;
    return r;
}

// A refusal is type 9 with status 9; its other status tells whether the ECU was last seen
// answering.
QByteArray Link::Rifiuto() { return Risposta(9, QByteArray(), VistaEcu(), 9); }

// Gives 1 only while a line is open and not dead and the last exchange got bytes back.
int Link::VistaEcu() const { return linea && !morta && ultimoRisposto ? 1 : 0; }

std::vector<PezzoUscita> Link::Elabora()
{
    if (!RichiestaPronta())
        return {};
    const int n = static_cast<uint8_t>(ingresso[0]) | (static_cast<uint8_t>(ingresso[1]) << 8);
    // An unframable length discards everything waiting, because no request boundary can be found
    // in it.
    if (n < 8 || n > LunghezzaMassimaRichiesta) {
        Registra(">", ingresso, "(cannot be framed)");
        ingresso.clear();
        const QByteArray r = Rifiuto();
        Registra("<", r);
        return {{r, 0}};
    }
    const QByteArray richiesta = ingresso.left(n);
    ingresso.remove(0, n);
    Registra(">", richiesta);
    const int comando = static_cast<uint8_t>(richiesta[2]);
    const QByteArray testo = richiesta.mid(8);

    // Faults that end the link without a reply.
    ++richiesteViste;
    for (const QString& g : cfg.guasti) {
        // exit-after=3 ends the link on the third framed request, which gets no reply.
        if (const QString v = ValoreGuasto(g, "exit-after"); !v.isEmpty() && NumeroGuasto(v) == richiesteViste) {
            Registra("EXIT", QByteArray(), "fault " + g);
            finito = true;
            codiceUscita = 1;
            return {};
        }
        if (const QString v = ValoreGuasto(g, "exit-on"); !v.isEmpty() && comando == 6 && testo.size() >= 4) {
            const QStringList p = v.split(':');
            const int cmdEcu = static_cast<uint8_t>(testo[3]);
            // exit-on=cmd:count checks byte 3 of a command-6 payload and counts per ECU command,
            // with the counter moving only on a match: exit-on=0x21:2 ends on the second such
            // request.
            if (p.size() == 2 && NumeroGuasto(p[0]) == cmdEcu && ++vistiPerComandoEcu[cmdEcu] == NumeroGuasto(p[1])) {
                Registra("EXIT", QByteArray(), "fault " + g);
                finito = true;
                codiceUscita = 1;
                return {};
            }
        }
    }

    const QByteArray r = Comando(comando, testo);
    Registra("<", r);
    // Command 1 closes the port and ends the link once its reply has been built.
    if (comando == 1)
        finito = true;
    return ApplicaGuasti(r, comando, testo);
}

std::vector<PezzoUscita> Link::ApplicaGuasti(const QByteArray& r, int, const QByteArray&)
{
    // Faults apply in the order of their lines, each to the pieces built so far.
    std::vector<PezzoUscita> pezzi{{r, 0}};
    for (const QString& g : cfg.guasti) {
        if (const QString v = ValoreGuasto(g, "delay-reply"); !v.isEmpty()) {
            for (auto& p : pezzi)
                p.ritardoUsec += NumeroGuasto(v) * 1000.0;
        } else if (const QString s = ValoreGuasto(g, "split-reply"); !s.isEmpty()) {
            const QStringList p = s.split(':');
            // split-reply=3:50 sends the first 3 bytes of the last piece and the rest 50 ms later;
            // a split point at 0 or at or past the end changes nothing.
            const int primi = p.value(0).toInt();
            const double pausa = p.value(1).toInt() * 1000.0;
            if (primi > 0 && primi < pezzi.back().byte.size()) {
                PezzoUscita resto{pezzi.back().byte.mid(primi), pezzi.back().ritardoUsec + pausa};
                pezzi.back().byte.truncate(primi);
                pezzi.push_back(resto);
            }
        } else if (g.trimmed().compare("stray-byte", Qt::CaseInsensitive) == 0 && !byteVagante) {
            // Only the first reply processed under stray-byte gets the extra byte, timed with the
            // last piece.
            byteVagante = true; // once
            Registra("STRAY", QByteArray(1, '\x5A'));
            pezzi.push_back({QByteArray(1, '\x5A'), pezzi.back().ritardoUsec});
        }
    }
    return pezzi;
}

QByteArray Link::Comando(int comando, const QByteArray& testo)
{
    switch (comando) {
    case 1:
        ChiudiPorta();
        return Risposta(1, QByteArray(), 0, 0);
    // Like command 1, this closes the port, and it also restores mode 0, the configured ECU wait
    // and an empty family.
    case 2:
        ChiudiPorta();
        modo = 0;
        attesaEcuMs = cfg.attesaEcuMs;
        famiglia.clear();
        return Risposta(1, QByteArray(), 0, 0);
    case 3: {
        // The payload is a port number from 0 to 19; when no line opens, the answer is status 4
        // with no probe.
        if (testo.size() != 1 || static_cast<uint8_t>(testo[0]) > 19)
            return Rifiuto();
        ApriPorta(static_cast<uint8_t>(testo[0]));
        if (!linea)
            return Risposta(0, QByteArray(), 0, 4);
        const EsitoScambio e = Scambio(Sonda, cfg.probeMs, false);
        const QByteArray& f = e.risposta;
        // A good probe reply has no diagnosis, 0x21 in byte 3 as in the probe, and is either 44
        // bytes long or exactly the fixed boot reply.
        const bool valida = e.diagnosi == 0 && f.size() >= 5 && static_cast<uint8_t>(f[3]) == 0x21
                            && (f.size() == 44 || f == RispostaBoot);
        if (valida)
            return Risposta(0, f, 1, 0);
        // Failure status is 4 when the line is gone or dead; otherwise it is the exchange's
        // diagnosis, or 1 when the exchange was clean but the reply did not fit.
        return Risposta(0, QByteArray(), 0, morta || !linea ? 4 : (e.diagnosi ? e.diagnosi : 1));
    }
    case 4:
        // Mode 2 turns off both the polling cache and background polling.
        if (testo.size() != 1 || static_cast<uint8_t>(testo[0]) > 2)
            return Rifiuto();
        modo = static_cast<uint8_t>(testo[0]);
        return Risposta(1, QByteArray(), VistaEcu(), 0);
    case 6: {
        if (testo.size() < 5 || static_cast<uint8_t>(testo[0]) != 0x41 || static_cast<uint8_t>(testo[1]) != 0x02
            || testo.size() != static_cast<uint8_t>(testo[2]) + 2)
            return Rifiuto();
        // The polling cache answers a listed request while it is fresh.
        if (modo != 2 && cfg.pollFreshMs > 0 && linea && !morta) {
            // A cached reply stays fresh for pollFreshMs after it was stored, and it is returned
            // with status 5 without touching the line.
            for (auto& [msg, s] : sondati)
                if (s.richiesta == testo && !s.cache.isEmpty()
                    && orologio.Usec() - s.tempoCache < cfg.pollFreshMs * 1000.0)
                    return Risposta(0, s.cache, 1, 5);
        }
        // A dead line is reopened here at most once per reopenMs; until then the request fails
        // with status 4.
        if (morta && !RiapriSeServe())
            return Risposta(0, QByteArray(), 0, 4);
        if (!linea)
            return Risposta(0, QByteArray(), 0, 4);
        const EsitoScambio e = Scambio(testo, attesaEcuMs, false);
        return Risposta(0, e.risposta, e.risposto ? 1 : 0, e.diagnosi);
    }
    case 8: {
        if (testo.size() != 4)
            return Rifiuto();
        // The first two of the four bytes give a little-endian wait in milliseconds; 0 restores
        // the configured wait.
        const int ms = static_cast<uint8_t>(testo[0]) | (static_cast<uint8_t>(testo[1]) << 8);
        // Waiting on the ECU longer than the program waits on us would turn
        // every slow exchange into the program's time-out.
        if (ms > cfg.attesaPipeMs)
            return Rifiuto();
        attesaEcuMs = ms == 0 ? cfg.attesaEcuMs : ms;
        return Risposta(1, QByteArray(), VistaEcu(), 0);
    }
    case 10:
        famiglia = testo;
        return Risposta(1, QByteArray(), VistaEcu(), 0);
    case 11: {
        if (testo.size() != 2 || static_cast<uint8_t>(testo[1]) > 1)
            return Rifiuto();
        const int msg = static_cast<uint8_t>(testo[0]);
        // Second byte 0 removes the message from the list. Second byte 1 adds it if the settings
        // hold its frame, and adding a message already listed keeps its state.
        if (testo[1] == 0) {
            sondati.erase(msg);
        } else {
            if (!cfg.poll.contains(msg))
                return Rifiuto();
            if (!sondati.count(msg))
                sondati[msg].richiesta = cfg.poll.value(msg);
        }
        return Risposta(1, QByteArray(), VistaEcu(), 0);
    }
    default:
        return Rifiuto();
    }
}

int Link::BaudFamiglia() const
{
    if (famiglia.isEmpty())
        return cfg.baud;
    // A zero from familyBaud falls back to the configured [BAUD].
    const int baud = sim::familyBaud(static_cast<uint8_t>(famiglia[0]));
    return baud != 0 ? baud : cfg.baud;
}

void Link::ChiudiPorta()
{
    if (linea) {
        linea->Chiudi();
        Registra("CLOSE", QByteArray(), dispositivo);
    }
    linea.reset();
    morta = false;
    ultimoRisposto = false;
    // Closing forgets every cached reply and makes every listed message due at once on the next
    // open line.
    for (auto& [msg, s] : sondati) {
        s.cache.clear();
        s.ultimoScambio = -1e18;
    }
}

void Link::ApriPorta(int n)
{
    ChiudiPorta();
    porta = n;
    dispositivo = cfg.DispositivoPorta(n);
    // With no mapping, or with "none", the port has no line, so command 3 answers status 4.
    if (dispositivo.isEmpty() || dispositivo.compare("none", Qt::CaseInsensitive) == 0) {
        Registra("OPEN", QByteArray(), QStringLiteral("port %1: no device").arg(n));
        return;
    }
    std::unique_ptr<LineaSeriale> l = fabbrica ? fabbrica(n, dispositivo) : nullptr;
    if (!l || !l->Apri(BaudFamiglia())) {
        QString perche;
        // Only a termios line can report why it failed; other lines log an empty reason and print
        // nothing.
        if (const auto* t = dynamic_cast<const LineaTermios*>(l.get()))
            perche = t->UltimoErrore();
        Registra("OPEN", QByteArray(), QStringLiteral("port %1: %2 failed %3").arg(n).arg(dispositivo, perche));
        if (!perche.isEmpty())
            std::fprintf(stderr, "Trelvo: %s: %s\n", qPrintable(dispositivo), qPrintable(perche));
        return;
    }
    Registra("OPEN", QByteArray(), QStringLiteral("port %1: %2 %3").arg(n).arg(dispositivo).arg(BaudFamiglia()));
    linea = std::move(l);
    // Waits settleMs on the link clock and then discards what arrived meanwhile, so bytes from the
    // start-up are not read as a reply.
    orologio.DormiFino(orologio.Usec() + cfg.settleMs * 1000.0);
    linea->Svuota();
}

void Link::SegnaMorta()
{
    if (!linea || morta)
        return;
    Registra("DEAD", QByteArray(), dispositivo);
    // The line object is kept, closed, so that RiapriSeServe can reopen the same device; the
    // reopen timer starts now.
    linea->Chiudi();
    morta = true;
    ultimoRisposto = false;
    ultimaRiapertura = orologio.Usec();
}

bool Link::RiapriSeServe()
{
    const double ora = orologio.Usec();
    // Example: with reopenMs 1000, a line marked dead at 5.0 s is first retried at 6.0 s, and a
    // failed retry restarts the wait.
    if (ora - ultimaRiapertura < cfg.reopenMs * 1000.0)
        return false;
    ultimaRiapertura = ora;
    if (!linea->Apri(BaudFamiglia())) {
        Registra("REOPEN", QByteArray(), dispositivo + " failed");
        return false;
    }
    Registra("REOPEN", QByteArray(), dispositivo);
    morta = false;
    linea->Svuota();
    return true;
}

Link::EsitoScambio Link::Scambio(const QByteArray& richiesta, int attesaMs, bool proprio)
{
    EsitoScambio e;
    if (!linea || morta) {
        e.diagnosi = 4;
        return e;
    }
    // Old input is dropped first, so only bytes that arrive after this write can form the reply.
    linea->Svuota();
    Registra("TX", richiesta);
    bool errore = false;
    QByteArray avanzo; // reply bytes read together with the echo
    if (!linea->Scrivi(richiesta)) {
        SegnaMorta();
        e.diagnosi = 4;
        NotaScambio(richiesta, e);
        return e;
    }
    const double interbyte = cfg.interbyteMs * 1000.0;
    if (cfg.eco) {
        // The interface hands back what was sent: drop as many bytes.
        qsizetype daScartare = richiesta.size();
        double scadenza = orologio.Usec() + attesaMs * 1000.0;
        while (daScartare > 0) {
            const QByteArray b = linea->Leggi(scadenza, errore);
            if (errore || b.isEmpty())
                break;
            daScartare -= b.size();
            scadenza = orologio.Usec() + interbyte;
            if (daScartare < 0) // the reply began in the same read: keep it
                avanzo = b.right(-daScartare);
        }
    }
    QByteArray ricevuti; // every byte that came, for the log
    QByteArray trama;
    int attesi = -1;     // frame length once the length byte is in
    bool incompleta = false;
    double scadenza = orologio.Usec() + attesaMs * 1000.0;
    while (true) {
        const QByteArray b = avanzo.isEmpty() ? linea->Leggi(scadenza, errore) : avanzo;
        avanzo.clear();
        if (errore) {
            if (!ricevuti.isEmpty())
                Registra("RX", ricevuti);
            SegnaMorta();
            e.diagnosi = 4;
            e.risposto = false;
            NotaScambio(richiesta, e);
            return e;
        }
        if (b.isEmpty()) {
            incompleta = !ricevuti.isEmpty();
            break;
        }
        ricevuti += b;
        bool completa = false;
        for (char c : b) {
            const uint8_t u = static_cast<uint8_t>(c);
            // A frame starts at 0x42 followed by 0x01. Bytes before it are skipped, and a repeated
            // 0x42 keeps the start.
            if (trama.isEmpty()) {
                if (u == 0x42)
                    trama.append(c);
            } else if (trama.size() == 1) {
                if (u == 0x01)
                    trama.append(c);
                else if (u != 0x42)
                    trama.clear();
            } else {
                trama.append(c);
                if (trama.size() == 3) {
                    // The third byte plus 2 is the frame size, so length 4 gives 6 bytes; a length
                    // under 4 stops reading with the frame marked incomplete.
                    attesi = u + 2;
                    if (u < 4) {
                        incompleta = true;
                        completa = true;
                        break;
                    }
                }
                if (attesi > 0 && trama.size() == attesi) {
                    completa = true;
                    break;
                }
            }
        }
        if (completa)
            break;
        // Once bytes have come, each further read waits only interbyteMs instead of the full ECU
        // wait; an empty read then ends the reply.
        scadenza = orologio.Usec() + interbyte;
    }
    if (!ricevuti.isEmpty())
        Registra("RX", ricevuti);
    e.risposta = trama;
    e.risposto = !ricevuti.isEmpty();
    // The diagnosis is 1 when nothing came, 2 for a short or malformed frame, 3 when the XOR of
    // the frame is not zero, 6 when byte 3 differs from the request's, and 0 when good.
    if (ricevuti.isEmpty())
        e.diagnosi = 1;
    else if (incompleta || attesi < 0 || trama.size() != attesi)
        e.diagnosi = 2;
    else if (Xor(trama) != 0)
        e.diagnosi = 3;
    else if (richiesta.size() < 4 || static_cast<uint8_t>(trama[3]) != static_cast<uint8_t>(richiesta[3]))
        e.diagnosi = 6;
    else
        e.diagnosi = 0;
    Q_UNUSED(proprio);
    NotaScambio(richiesta, e);
    return e;
}

void Link::NotaScambio(const QByteArray& richiesta, const EsitoScambio& e)
{
    ultimoRisposto = e.risposto;
    const double ora = orologio.Usec();
    for (auto& [msg, s] : sondati) {
        if (s.richiesta != richiesta)
            continue;
        s.ultimoScambio = ora;
        // Every exchange of a listed request counts as its poll, but only a good, non-empty reply
        // replaces the cache.
        if (e.diagnosi == 0 && !e.risposta.isEmpty()) {
            s.cache = e.risposta;
            s.tempoCache = ora;
        }
    }
}

double Link::ProssimoLavoroUsec() const
{
    // -1 means there is no background work: mode 2, no open line, a dead line, or nothing listed.
    if (modo == 2 || !linea || morta || sondati.empty())
        return -1;
    double prossimo = 1e300;
    for (const auto& [msg, s] : sondati)
        prossimo = std::min(prossimo, s.ultimoScambio + cfg.pollPeriodMs * 1000.0);
    // A message that was never polled gives a large negative due time, which is clamped to 0 so it
    // is due at once.
    return std::max(prossimo, 0.0);
}

bool Link::LavoroDiFondo()
{
    const double prossimo = ProssimoLavoroUsec();
    if (prossimo < 0 || orologio.Usec() < prossimo)
        return false;
    // The most overdue listed message.
    Sondato* scelto = nullptr;
    for (auto& [msg, s] : sondati)
        if (!scelto || s.ultimoScambio < scelto->ultimoScambio)
            scelto = &s;
    Registra("POLL", scelto->richiesta);
    // The reply is not returned; it only refreshes the cache and the last-seen status through
    // NotaScambio.
    Scambio(scelto->richiesta, attesaEcuMs, true);
    return true;
}
