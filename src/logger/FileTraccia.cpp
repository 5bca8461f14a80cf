#include "logger/FileTraccia.h"

#include "core/Codec.h"
#include "core/Messaggio.h"
#include "core/ModGlobFunct.h"
#include "core/PostElaborazione.h"
#include "logger/GraficoLogger.h"
#include "logger/Registrazione.h"
#include "logger/Replay.h"

#include <QFile>
#include <QSaveFile>
#include <array>

namespace {

struct Riga {
    const char* p;
    qsizetype n;
    bool operator==(const char* t) const { return qstrlen(t) == size_t(n) && memcmp(p, t, size_t(n)) == 0; }
};

int Cifra(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A whole decimal time; false when it is not one.
bool LeggiTempo(const char* p, qsizetype n, int32_t& t)
{
    if (n <= 0)
        return false;
    qsizetype i = 0;
    bool meno = false;
    if (p[0] == '-' || p[0] == '+') {
        meno = p[0] == '-';
        i = 1;
    }
    if (i >= n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    v = meno ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    t = int32_t(v);
    return true;
}

// The frame of a reply line (time, kind, frame: split at the first two
// spaces; everything after the second space is the frame) when it starts
// with the expected prefix and its XOR is 0.
bool TramaRisposta(const Riga& r, const char* prefisso, int32_t& tempo, QByteArray& byte)
{
    const char* fine = r.p + r.n;
    const char* s1 = static_cast<const char*>(memchr(r.p, ' ', size_t(r.n)));
    if (!s1)
        return false;
    const char* s2 = static_cast<const char*>(memchr(s1 + 1, ' ', size_t(fine - s1 - 1)));
    if (!s2 || s1 == r.p || s2 == s1 + 1 || s2 + 1 >= fine)
        return false; // a field is missing or empty
    const char* hex = s2 + 1;
    const qsizetype nh = fine - hex;
    const size_t np = qstrlen(prefisso);
    if (size_t(nh) < np || memcmp(hex, prefisso, np) != 0)
        return false;
    if (nh % 2 != 0)
        return false;
    byte.resize(nh / 2);
    uint8_t x = 0;
    for (qsizetype k = 0; k < nh / 2; ++k) {
        const int a = Cifra(hex[2 * k]), b = Cifra(hex[2 * k + 1]);
        if (a < 0 || b < 0)
            return false;
        const uint8_t v = uint8_t(a * 16 + b);
        byte[k] = char(v);
        x ^= v;
    }
    if (x != 0)
        return false;
    return LeggiTempo(r.p, s1 - r.p, tempo);
}

int32_t CampoDi(const Messaggio& m, int k) { return k >= 0 && k < m.NumeroCampi() ? m.Valore[size_t(k)] : 0; }

} // namespace

QByteArray IntestazioneTraccia(int64_t inizioMs, const QString& adesso)
{
    return "0 TimerApi_uSec " + QByteArray::number(static_cast<qlonglong>(inizioMs)) + " Now " + adesso.toLocal8Bit()
           + "\r\n";
}

QByteArray BloccoTraccia(bool obd, int64_t t, const QByteArray& risposta)
{
    const QByteArray tempo = QByteArray::number(static_cast<qlonglong>(t));
    QByteArray b;
    b.reserve(64 + 2 * risposta.size());
    b += obd ? "CMD_READ_OBD_DATA\r\n" : "CMD_READ_MEM1\r\n";
    b += tempo + " T " + (obd ? RichiestaTraceObd : RichiestaTraceLive) + "\r\n";
    b += tempo + " R " + risposta.toHex().toUpper() + "\r\n";
    return b;
}

uint8_t XorTrama(const QByteArray& byte)
{
    uint8_t x = 0;
    for (char c : byte)
        x ^= uint8_t(c);
    return x;
}

CampioniTraccia CaricaFileLog(const QByteArray& testo, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso)
{
    // Split once into lines (CR LF or LF).
    std::vector<Riga> righe;
    righe.reserve(size_t(testo.count('\n')) + 1);
    const char* p = testo.constData();
    const qsizetype n = testo.size();
    qsizetype inizio = 0;
    while (inizio <= n) {
        const char* nl = static_cast<const char*>(memchr(p + inizio, '\n', size_t(n - inizio)));
        const qsizetype fine = nl ? nl - p : n;
        qsizetype lung = fine - inizio;
        if (nl && lung > 0 && p[fine - 1] == '\r')
            --lung;
        righe.push_back({p + inizio, lung});
        if (!nl)
            break;
        inizio = fine + 1;
    }

    std::vector<int32_t> l, o;
    const size_t stima = righe.size() / 3 + 1;
    l.reserve(stima * ValoriPerCampione);
    o.reserve(stima * ValoriPerCampione);
    std::array<int32_t, 8> valoriObd{};   // the last OBD sample's elements
    std::array<int32_t, 8> valoriLive{};  // the last sample's channel values
    QByteArray byte;
    const size_t ultima = righe.size() >= 2 ? righe.size() - 2 : 0; // a name line needs its reply line
    const size_t passoProgresso = 20000;
    // Line 0 is the header line: never parsed.
    for (size_t i = 1; i < ultima; ++i) {
        if (progresso && i % passoProgresso == 0)
            progresso(double(i) / double(righe.size()));
        const Riga& nome = righe[i];
        const bool eLive = nome == "CMD_READ_MEM1";
        const bool eObd = !eLive && nome == "CMD_READ_OBD_DATA";
        if (!eLive && !eObd)
            continue;
        int32_t t = 0;
        if (!TramaRisposta(righe[i + 2], eLive ? "4201630C00" : "42015C4400", t, byte))
            continue;
        if (eLive) {
            std::vector<bool> decodificati;
            DecodificaCampi(byte, live, &decodificati);
            live.Risposta = byte;
            PostElaboraRispostaPrivata(live, decodificati);
            for (int v = 0; v < NumeroCanaliLogger; ++v)
                valoriLive[v] = CampoDi(live, canali[v].Campo);
        } else {
            DecodificaCampi(byte, obd);
            obd.Risposta = byte;
            valoriObd = {CampoDi(obd, 26), CampoDi(obd, 27), TrimObdPercento(CampoDi(obd, 30)),
                         TrimObdPercento(CampoDi(obd, 34)), TrimObdPercento(CampoDi(obd, 38)),
                         TrimObdPercento(CampoDi(obd, 42)), CampoDi(obd, 0), 0};
        }
        l.push_back(t);
        l.insert(l.end(), valoriLive.begin(), valoriLive.end());
        o.push_back(t);
        o.insert(o.end(), valoriObd.begin(), valoriObd.end());
        i += 2;
    }
    if (progresso)
        progresso(1.0);
    CampioniTraccia c;
    if (!l.empty()) {
        c.live.swap(l);
        c.obd.swap(o);
    }
    return c;
}

CampioniTraccia CaricaFileLog(const QString& path, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > DimensioneMassimaTraccia)
        return {}; // far beyond any recording: not read into memory
    const QByteArray testo = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {};
    return CaricaFileLog(testo, canali, std::move(live), std::move(obd), progresso);
}

bool CopiaFileLogger(const QString& sorgente, const QString& destinazione)
{
    QFile in(sorgente);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray testo = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    // Every line ends CR LF in the copy.
    testo.replace("\r\n", "\n");
    testo.replace('\r', '\n');
    if (!testo.isEmpty() && !testo.endsWith('\n'))
        testo.append('\n');
    testo.replace("\n", "\r\n");
    QSaveFile out(destinazione);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(testo) != testo.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit(); // nothing is left behind on failure
}

QByteArray TestoEsportazione(const std::vector<int32_t>& live, const std::vector<int32_t>& obd,
                             const TabellaCanali& canali)
{
    QByteArray t = "Tempo # ";
    for (int v = 0; v < NumeroCanaliLogger; ++v) {
        if (v > 0)
            t += " # ";
        t += canali[v].NomeSegnale.toUtf8();
    }
    t += " # pid 03 # pid 06 # pid 07 # pid 11 # STAPOPEN \r\n";
    const size_t n = std::min(live.size(), obd.size()) / ValoriPerCampione;
    for (size_t s = 0; s < n; ++s) {
        const size_t b = s * ValoriPerCampione;
        QByteArray r;
        for (int k = 0; k < 9; ++k) {
            if (k > 0)
                r += " # ";
            r += QByteArray::number(live[b + size_t(k)]);
        }
        for (int k = 1; k <= 5; ++k)
            r += " # " + QByteArray::number(obd[b + size_t(k)]);
        t += r + "\r\n";
    }
    return t;
}
