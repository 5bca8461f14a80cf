#include "logger/FileTraccia.h"

#include "core/Codec.h"
#include "core/Messaggio.h"
#include "core/ModGlobFunct.h"
#include "core/PostElaborazione.h"
#include "logger/GraficoLogger.h"
#include "logger/Registrazione.h"
#include "logger/Replay.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cstring>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

struct Riga {
    const char* p;
    qsizetype n;
    bool operator==(const char* t) const { return qstrlen(t) == size_t(n) && memcmp(p, t, size_t(n)) == 0; }
};

// The value of each hexadecimal digit (either case), -1 for any other byte.
constexpr std::array<int8_t, 256> ValoriCifre = [] {
    std::array<int8_t, 256> v{};
    v.fill(-1);
    for (int c = 0; c < 10; ++c)
        v[size_t('0' + c)] = int8_t(c);
    for (int c = 0; c < 6; ++c) {
        v[size_t('A' + c)] = int8_t(10 + c);
        v[size_t('a' + c)] = int8_t(10 + c);
    }
    return v;
}();

// The bytes of the first 16-digit stretches of `n` hexadecimal pairs into
// `d`, sixteen digits at a time, and the XOR of those bytes into `x`: how
// many bytes were written (the rest is left to the caller), -1 when a digit
// is not one.
qsizetype DecodificaEsa16(const char* hex, qsizetype n, uint8_t* d, uint8_t& x)
{
    x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_set1_epi8('0'), nove = _mm_set1_epi8(9), a = _mm_set1_epi8('a'),
                  cinque = _mm_set1_epi8(5), dieci = _mm_set1_epi8(10), minuscola = _mm_set1_epi8(0x20),
                  basso = _mm_set1_epi16(0x00FF);
    __m128i somma = _mm_setzero_si128();
    qsizetype k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hex + 2 * k));
        // A digit: c - '0' in 0..9; a letter of either case: (c | 0x20) - 'a' in 0..5.
        const __m128i cifra = _mm_sub_epi8(c, zero);
        const __m128i lettera = _mm_sub_epi8(_mm_or_si128(c, minuscola), a);
        const __m128i eCifra = _mm_cmpeq_epi8(_mm_max_epu8(cifra, nove), nove);
        const __m128i eLettera = _mm_cmpeq_epi8(_mm_max_epu8(lettera, cinque), cinque);
        if (_mm_movemask_epi8(_mm_or_si128(eCifra, eLettera)) != 0xFFFF)
            return -1;
        const __m128i v = _mm_or_si128(_mm_and_si128(eCifra, cifra),
                                       _mm_and_si128(eLettera, _mm_add_epi8(lettera, dieci)));
        // Each pair of values is a 16-bit word: high digit in its low byte.
        const __m128i b = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, basso), 4), _mm_srli_epi16(v, 8));
        const __m128i byte = _mm_packus_epi16(b, b);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + k), byte);
        somma = _mm_xor_si128(somma, byte);
    }
    // The eight lanes of the XOR folded into one (the high half repeats the low).
    somma = _mm_xor_si128(somma, _mm_srli_epi64(somma, 32));
    somma = _mm_xor_si128(somma, _mm_srli_epi64(somma, 16));
    somma = _mm_xor_si128(somma, _mm_srli_epi64(somma, 8));
    x = uint8_t(_mm_cvtsi128_si32(somma));
    return k;
#else
    (void)hex;
    (void)n;
    (void)d;
    return 0;
#endif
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
    char* d = byte.data();
    uint8_t x = 0;
    const qsizetype k16 = DecodificaEsa16(hex, nh / 2, reinterpret_cast<uint8_t*>(d), x);
    if (k16 < 0)
        return false; // a digit that is not one
    int non = 0; // negative once any digit was not one
    for (qsizetype k = k16; k < nh / 2; ++k) {
        const int a = ValoriCifre[uint8_t(hex[2 * k])], b = ValoriCifre[uint8_t(hex[2 * k + 1])];
        non |= a | b;
        const uint8_t v = uint8_t(a * 16 + b);
        d[k] = char(v);
        x ^= v;
    }
    if (non < 0 || x != 0)
        return false;
    return LeggiTempo(r.p, s1 - r.p, tempo);
}

// The line that starts at p, before `fine`: its text without CR LF or LF,
// and where the next line starts. False when the line has no end yet; at the
// end of the trace (`ultimo`) the bytes left are the last line, as they are.
bool ProssimaRiga(const char* p, const char* fine, bool ultimo, Riga& riga, const char*& dopo)
{
    const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(fine - p)));
    if (!nl) {
        if (!ultimo || p == fine)
            return false; // an empty last line holds nothing a reader looks at
        riga = {p, fine - p};
        dopo = fine;
        return true;
    }
    qsizetype lung = nl - p;
    if (lung > 0 && nl[-1] == '\r')
        --lung;
    riga = {p, lung};
    dopo = nl + 1;
    return true;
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

namespace {

// The arrays of a day's trace fill some 50 MB: where the system offers large
// pages, taking that memory a small page at a time costs more than decoding
// the trace. Only a hint: the memory is the same.
void PagineGrandi(std::vector<int32_t>& v)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t pagina = uintptr_t(2) << 20;
    const auto inizio = (reinterpret_cast<uintptr_t>(v.data()) + pagina - 1) & ~(pagina - 1);
    const auto fine = reinterpret_cast<uintptr_t>(v.data() + v.capacity()) & ~(pagina - 1);
    if (fine > inizio)
        madvise(reinterpret_cast<void*>(inizio), fine - inizio, MADV_HUGEPAGE);
#else
    (void)v;
#endif
}

// The reader's state between the pieces of a trace: the private message
// copies, the last values of either kind and the arrays built so far.
class LettoreTraccia {
public:
    LettoreTraccia(const TabellaCanali& canali, Messaggio live, Messaggio obd)
        : canali_(canali), live_(std::move(live)), obd_(std::move(obd))
    {
        // Only the fields a sample takes are decoded, and those their unit
        // conversion reads: the rest of a reply is never looked at.
        for (int v = 0; v < NumeroCanaliLogger; ++v)
            for (int k : CampiConversioneLive(canali_[v].Campo))
                if (std::find(sceltiLive_.begin(), sceltiLive_.end(), k) == sceltiLive_.end())
                    sceltiLive_.push_back(k);
    }

    // Reads the whole lines in [p, p + n); a block is read once its reply
    // line is whole. The result is how many bytes were used: the rest, from
    // a line or block not yet whole on, comes again with the next piece.
    // `ultimo`: these bytes end the trace (its last line may lack its end).
    qsizetype Leggi(const char* p, qsizetype n, bool ultimo)
    {
        const char* fine = p + n;
        const char* q = p;
        Riga nome, richiesta, risposta;
        const char *dopoNome = nullptr, *dopoRichiesta = nullptr, *dopoRisposta = nullptr;
        while (ProssimaRiga(q, fine, ultimo, nome, dopoNome)) {
            if (intestazione_) { // the first line is never parsed
                intestazione_ = false;
                q = dopoNome;
                continue;
            }
            const bool eLive = nome == "CMD_READ_MEM1";
            if (!eLive && !(nome == "CMD_READ_OBD_DATA")) {
                q = dopoNome;
                continue;
            }
            // The request line between them is not read.
            if (!ProssimaRiga(dopoNome, fine, ultimo, richiesta, dopoRichiesta)
                || !ProssimaRiga(dopoRichiesta, fine, ultimo, risposta, dopoRisposta)) {
                if (!ultimo)
                    break; // the block goes on in the next piece
                q = dopoNome; // a name line without its reply line at the end
                continue;
            }
            q = Campione(eLive, risposta) ? dopoRisposta : dopoNome;
        }
        return q - p;
    }

    size_t Campioni() const { return l_.size() / ValoriPerCampione; }

    // Room for about that many samples in all, so that the arrays do not
    // grow by copies while the trace is read.
    void Riserva(size_t campioni)
    {
        l_.reserve(campioni * ValoriPerCampione);
        o_.reserve(campioni * ValoriPerCampione);
        PagineGrandi(l_);
        PagineGrandi(o_);
    }

    CampioniTraccia Risultato()
    {
        CampioniTraccia c;
        if (!l_.empty()) {
            c.live.swap(l_);
            c.obd.swap(o_);
        }
        return c;
    }

private:
    // One block: false when its reply line is not a kept frame.
    bool Campione(bool eLive, const Riga& risposta)
    {
        int32_t t = 0;
        if (!TramaRisposta(risposta, eLive ? "4201630C00" : "42015C4400", t, byte_))
            return false;
        if (eLive) {
            DecodificaCampiScelti(byte_, live_, sceltiLive_, decodificatiLive_);
            PostElaboraRispostaPrivata(live_, decodificatiLive_);
            for (int v = 0; v < NumeroCanaliLogger; ++v)
                valoriLive_[size_t(v)] = CampoDi(live_, canali_[v].Campo);
        } else {
            DecodificaCampiScelti(byte_, obd_, sceltiObd_, decodificatiObd_);
            valoriObd_ = {CampoDi(obd_, 26), CampoDi(obd_, 27), TrimObdPercento(CampoDi(obd_, 30)),
                          TrimObdPercento(CampoDi(obd_, 34)), TrimObdPercento(CampoDi(obd_, 38)),
                          TrimObdPercento(CampoDi(obd_, 42)), CampoDi(obd_, 0), 0};
        }
        Aggiungi(l_, t, valoriLive_);
        Aggiungi(o_, t, valoriObd_);
        return true;
    }

    // A sample of nine elements, written in place: the copy of eight known
    // elements is a few moves, not a library call per sample.
    static void Aggiungi(std::vector<int32_t>& v, int32_t t, const std::array<int32_t, 8>& valori)
    {
        const size_t n = v.size();
        v.resize(n + ValoriPerCampione);
        v[n] = t;
        std::memcpy(v.data() + n + 1, valori.data(), sizeof valori);
    }

    const TabellaCanali& canali_;
    Messaggio live_, obd_;
    bool intestazione_ = true;
    std::array<int32_t, 8> valoriLive_{}; // the last sample's channel values
    std::array<int32_t, 8> valoriObd_{};  // the last OBD sample's elements
    std::vector<int32_t> l_, o_;
    QByteArray byte_;                  // the frame of the block being read
    std::vector<int> sceltiLive_;      // the live fields a sample needs
    // The OBD fields a sample takes (no conversion of them reads others).
    const std::vector<int> sceltiObd_{26, 27, 30, 34, 38, 42, 0};
    std::vector<bool> decodificatiLive_, decodificatiObd_; // kept: no allocation per block
};

// Once a first stretch has been read, the arrays are sized for the whole
// trace at the density of that stretch, a little over.
void StimaCampioni(LettoreTraccia& lettore, qint64 letti, qint64 totale)
{
    if (letti <= 0 || totale <= letti || lettore.Campioni() == 0)
        return;
    const double stima = double(lettore.Campioni()) * double(totale) / double(letti) * 1.02 + 64;
    // A block takes at least some 30 bytes: never more than that many.
    lettore.Riserva(size_t(std::min(stima, double(totale) / 30.0 + 64)));
}

// Progress now and then: at most about a hundred calls per trace.
struct Progresso {
    const std::function<void(double)>& chiamata;
    double ultima = 0;
    void operator()(double f)
    {
        if (chiamata && f - ultima >= 0.01) {
            ultima = f;
            chiamata(f);
        }
    }
};

} // namespace

CampioniTraccia CaricaFileLog(const QByteArray& testo, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso)
{
    QBuffer b;
    b.setData(testo);
    b.open(QIODevice::ReadOnly);
    return CaricaFileLog(b, canali, std::move(live), std::move(obd), progresso);
}

CampioniTraccia CaricaFileLog(QIODevice& sorgente, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso, qsizetype dimensioneLettura)
{
    LettoreTraccia lettore(canali, std::move(live), std::move(obd));
    Progresso avanza{progresso};
    const qint64 totale = sorgente.isSequential() ? 0 : sorgente.size();
    // The bytes of a line (or block) not yet whole stay at the front of the
    // buffer and the next read goes after them; a line longer than the
    // buffer makes it grow.
    QByteArray buffer(std::max<qsizetype>(dimensioneLettura, 1), Qt::Uninitialized);
    qsizetype tenuti = 0;
    qint64 letti = 0;
    bool stimato = false;
    for (;;) {
        if (tenuti == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qint64 n = sorgente.read(buffer.data() + tenuti, buffer.size() - tenuti);
        if (n < 0)
            return {}; // a failing read: nothing of the trace is shown
        letti += n;
        const bool ultimo = n == 0;
        const qsizetype disponibili = tenuti + qsizetype(n);
        const qsizetype usati = lettore.Leggi(buffer.constData(), disponibili, ultimo);
        if (ultimo)
            break;
        if (!stimato) {
            StimaCampioni(lettore, letti - (disponibili - usati), totale);
            stimato = lettore.Campioni() > 0;
        }
        tenuti = disponibili - usati;
        if (tenuti > 0 && usati > 0)
            memmove(buffer.data(), buffer.constData() + usati, size_t(tenuti));
        if (totale > 0)
            avanza(double(letti) / double(totale));
    }
    if (progresso)
        progresso(1.0);
    return lettore.Risultato();
}

CampioniTraccia CaricaFileLog(const QString& path, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso)
{
    QFile f(path);
    // Unbuffered: the reader keeps its own buffer, the bytes are copied once.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || f.size() > DimensioneMassimaTraccia)
        return {}; // far beyond any recording: not read
    return CaricaFileLog(f, canali, std::move(live), std::move(obd), progresso);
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
