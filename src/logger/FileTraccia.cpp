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
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <numeric>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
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

// 1 for a live block's name line, 2 for an OBD one's, 0 for any other line.
int TipoNome(const Riga& r)
{
    if (r == "CMD_READ_MEM1")
        return 1;
    return r == "CMD_READ_OBD_DATA" ? 2 : 0;
}

// A field the codec can ever decode in the message: one that exists, lies
// in every list of the layout and has a known type. The others never change.
bool Decodificabile(const Messaggio& m, int k)
{
    const auto c = static_cast<size_t>(k);
    return k >= 0 && c < m.Valore.size() && c < m.TipoCampo.size() && c < m.PosCampo.size()
        && c < m.ScalaCampo.size() && CodiceDi(m.TipoCampo[c]) != CodiceCampo::Sconosciuto;
}

// Where a reader puts its samples: into arrays of its own that grow (one
// reader over the whole trace), nowhere (a first pass that only counts the
// blocks kept), or into given slots of the final arrays (a stretch of a
// trace read side by side with others).
enum class Uscita { Vettori, Conta, Posti };

// What a reader carries from one block to the next, per kind (live, OBD):
// the message's values (a short reply keeps the fields it lacks) and the
// last sample's elements.
struct StatoTipo {
    std::vector<int32_t> valore;
    std::array<int32_t, 8> valori{};
};
using StatoLettore = std::array<StatoTipo, 2>;

// The reader's state between the pieces of a trace: the private message
// copies, the last values of either kind and the samples built so far.
class LettoreTraccia {
public:
    static constexpr size_t Nessuno = SIZE_MAX;

    LettoreTraccia(const TabellaCanali& canali, Messaggio live, Messaggio obd, Uscita uscita = Uscita::Vettori)
        : canali_(canali), live_(std::move(live)), obd_(std::move(obd)), uscita_(uscita)
    {
        // Only the fields a sample takes are decoded, and those their unit
        // conversion reads: the rest of a reply is never looked at.
        for (int v = 0; v < NumeroCanaliLogger; ++v)
            for (int k : CampiConversioneLive(canali_[v].Campo))
                if (std::find(sceltiLive_.begin(), sceltiLive_.end(), k) == sceltiLive_.end())
                    sceltiLive_.push_back(k);
        for (int k : sceltiLive_)
            if (Decodificabile(live_, k))
                mutevoli_[0].push_back(k);
        for (int k : sceltiObd_)
            if (Decodificabile(obd_, k))
                mutevoli_[1].push_back(k);
    }

    // A reader that starts at a block inside the trace: there is no first
    // line to skip, and the values the trace left in the messages before
    // this point are not known. The elements of a kind stay unknown until
    // one reply of that kind has carried every field its sample takes.
    void DaMezzo()
    {
        intestazione_ = false;
        noto_ = {false, false};
    }
    // The state the trace left before this reader's first byte.
    void Riprendi(const StatoLettore& s)
    {
        live_.Valore = s[0].valore;
        obd_.Valore = s[1].valore;
        valoriLive_ = s[0].valori;
        valoriObd_ = s[1].valori;
        noto_ = {true, true};
    }
    StatoTipo Stato(int tipo) const
    {
        return tipo == 0 ? StatoTipo{live_.Valore, valoriLive_} : StatoTipo{obd_.Valore, valoriObd_};
    }
    // Samples go to the slots from `live` and `obd` on, `massimo` at most:
    // the reader stops there.
    void Posti(int32_t* live, int32_t* obd, size_t massimo)
    {
        posti_ = {live, obd};
        massimo_ = massimo;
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
        while (!Fermo() && ProssimaRiga(q, fine, ultimo, nome, dopoNome)) {
            if (intestazione_) { // the first line is never parsed
                intestazione_ = false;
                q = dopoNome;
                continue;
            }
            const int tipo = TipoNome(nome);
            if (tipo == 0) {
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
            q = Campione(tipo == 1, risposta) ? dopoRisposta : dopoNome;
        }
        return q - p;
    }

    bool Fermo() const { return uscita_ == Uscita::Posti && n_ >= massimo_; }
    size_t Campioni() const { return n_; }
    // Per kind: the first sample of that kind (Nessuno when none), how many
    // samples from the first on carry unknown elements of that kind, and
    // whether the state at the end is known.
    size_t Primo(int tipo) const { return primo_[size_t(tipo)]; }
    size_t Ignoti(int tipo) const { return ignoti_[size_t(tipo)]; }
    bool Noto(int tipo) const { return noto_[size_t(tipo)]; }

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
        if (uscita_ != Uscita::Conta) {
            const int tipo = eLive ? 0 : 1;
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
            // Every field of the kind fresh from one reply: from here on its
            // elements owe nothing to the blocks before.
            const std::vector<bool>& fresco = eLive ? decodificatiLive_ : decodificatiObd_;
            if (!noto_[size_t(tipo)])
                noto_[size_t(tipo)] = std::all_of(mutevoli_[size_t(tipo)].begin(), mutevoli_[size_t(tipo)].end(),
                                                  [&](int k) { return fresco[size_t(k)]; });
            if (primo_[size_t(tipo)] == Nessuno)
                primo_[size_t(tipo)] = n_;
            for (size_t k = 0; k < 2; ++k)
                if (!noto_[k] && primo_[k] != Nessuno)
                    ignoti_[k] = n_ + 1 - primo_[k];
            if (uscita_ == Uscita::Posti) {
                Scrivi(posti_[0] + n_ * ValoriPerCampione, t, valoriLive_);
                Scrivi(posti_[1] + n_ * ValoriPerCampione, t, valoriObd_);
            } else {
                Aggiungi(l_, t, valoriLive_);
                Aggiungi(o_, t, valoriObd_);
            }
        }
        ++n_;
        return true;
    }

    // A sample of nine elements, written in place: the copy of eight known
    // elements is a few moves, not a library call per sample.
    static void Scrivi(int32_t* d, int32_t t, const std::array<int32_t, 8>& valori)
    {
        d[0] = t;
        std::memcpy(d + 1, valori.data(), sizeof valori);
    }
    static void Aggiungi(std::vector<int32_t>& v, int32_t t, const std::array<int32_t, 8>& valori)
    {
        const size_t n = v.size();
        v.resize(n + ValoriPerCampione);
        Scrivi(v.data() + n, t, valori);
    }

    const TabellaCanali& canali_;
    Messaggio live_, obd_;
    const Uscita uscita_;
    bool intestazione_ = true;
    std::array<int32_t, 8> valoriLive_{}; // the last sample's channel values
    std::array<int32_t, 8> valoriObd_{};  // the last OBD sample's elements
    std::vector<int32_t> l_, o_;
    std::array<int32_t*, 2> posti_{};
    size_t massimo_ = 0;
    size_t n_ = 0; // samples kept
    std::array<bool, 2> noto_{true, true};
    std::array<size_t, 2> primo_{Nessuno, Nessuno}, ignoti_{0, 0};
    QByteArray byte_;                  // the frame of the block being read
    std::vector<int> sceltiLive_;      // the live fields a sample needs
    // The OBD fields a sample takes (no conversion of them reads others).
    const std::vector<int> sceltiObd_{26, 27, 30, 34, 38, 42, 0};
    std::array<std::vector<int>, 2> mutevoli_; // of those, the ones a reply can change
    std::vector<bool> decodificatiLive_, decodificatiObd_; // kept: no allocation per block
};

// The memory of part i of n of the array's room taken now (a hint: the
// system may decline).
void Prendi(std::vector<int32_t>& v, size_t i, size_t n)
{
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t pagina = 4096;
    const auto inizio = reinterpret_cast<uintptr_t>(v.data());
    const uintptr_t byte = v.capacity() * sizeof(int32_t);
    const uintptr_t da = (inizio + byte * i / n + pagina - 1) & ~(pagina - 1);
    const uintptr_t a = (inizio + byte * (i + 1) / n + pagina - 1) & ~(pagina - 1);
    const uintptr_t fine = (inizio + byte) & ~(pagina - 1);
    if (std::min(a, fine) > da)
        madvise(reinterpret_cast<void*>(da), std::min(a, fine) - da, MADV_POPULATE_WRITE);
#else
    (void)v;
    (void)i;
    (void)n;
#endif
}

// Feeds the reader the bytes `leggi(d, n)` gives (0 at the end, negative for
// a failing read) a piece at a time through `buffer`. The bytes of a line
// (or block) not yet whole stay at the front of the buffer and the next read
// goes after them; a line longer than the buffer makes it grow.
// `dopoPezzo(letti, tenuti)` runs after each piece but the last. False when
// a read failed. The reader: LettoreTraccia, or one with the same Leggi and
// Fermo.
template <typename Lettore, typename Lettura, typename DopoPezzo>
bool Scorri(Lettore& lettore, QByteArray& buffer, Lettura&& leggi, DopoPezzo&& dopoPezzo)
{
    qsizetype tenuti = 0;
    for (;;) {
        if (tenuti == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qint64 n = leggi(buffer.data() + tenuti, qint64(buffer.size() - tenuti));
        if (n < 0)
            return false;
        const bool ultimo = n == 0;
        const qsizetype disponibili = tenuti + qsizetype(n);
        const qsizetype usati = lettore.Leggi(buffer.constData(), disponibili, ultimo);
        if (ultimo || lettore.Fermo())
            return true;
        tenuti = disponibili - usati;
        if (tenuti > 0 && usati > 0)
            memmove(buffer.data(), buffer.constData() + usati, size_t(tenuti));
        dopoPezzo(n, tenuti);
    }
}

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

// --- a large trace read on several threads ---------------------------------------------
//
// The trace is cut into stretches that start at a block the one-thread
// reader starts a block at as well. A first pass counts each stretch's
// samples (which blocks are kept depends on their own lines alone), the sums
// give each stretch its slots in the final arrays, and a second pass decodes
// every stretch straight into its slots. A sample's elements of a kind also
// hold what the blocks before left (the last values of the other kind, the
// fields a short reply lacks): a stretch's reader marks the samples whose
// elements it could not know, and once all are read, those few are written
// again in order from the state the stretch before ended in. The result is
// the one-thread reader's, element for element.

// A trace smaller than this is read on one thread: starting threads would
// cost more than it saves.
constexpr qint64 SogliaLetturaParallela = qint64(4) << 20;

// The first line in [da, a) at which a stretch can start: a name line after
// a whole line that is not a name line. The one-thread reader starts a block
// at such a line: it is no block's request line (a block starts at a name
// line only) nor its reply line (a kept reply line is no name line), and the
// line before it is read as no name. -1 when there is none (the stretch
// joins the one before), -2 when a read failed. `da` > 0: the first line is
// never one.
qint64 InizioTratto(const LetturaTraccia& leggiA, int filo, qint64 da, qint64 a)
{
    QByteArray buffer(16 * 1024, Qt::Uninitialized);
    qint64 base = da - 1; // where buffer[0] lies in the trace
    qsizetype tenuti = 0;
    // -2: inside the line cut by `da`; -1: the first whole line comes; else
    // whether the line before was a name line.
    int prima = -2;
    for (;;) {
        if (tenuti == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qint64 n = leggiA(filo, base + tenuti, buffer.data() + tenuti, qint64(buffer.size() - tenuti));
        if (n <= 0)
            return n < 0 ? -2 : -1;
        const char* p = buffer.constData();
        const char* fine = p + tenuti + n;
        const char* q = p;
        Riga riga;
        const char* dopo = nullptr;
        while (ProssimaRiga(q, fine, false, riga, dopo)) {
            const qint64 inizio = base + (q - p);
            if (prima == -2) {
                prima = -1;
            } else {
                if (inizio >= a)
                    return -1;
                const bool nome = TipoNome(riga) != 0;
                if (nome && prima == 0)
                    return inizio;
                prima = nome ? 1 : 0;
            }
            q = dopo;
        }
        tenuti = fine - q;
        memmove(buffer.data(), q, size_t(tenuti));
        base += q - p;
        if (base >= a)
            return -1;
    }
}

// A few threads kept for the whole open (the calling one among them), that
// run the passes one after the other: a thread costs its start each time.
class Squadra {
public:
    explicit Squadra(int fili)
    {
        for (int k = 1; k < fili; ++k) {
            try {
                altri_.emplace_back([this, k] { Lavora(k); });
            } catch (const std::system_error&) {
                break; // no thread to be had: fewer do the work
            }
        }
    }
    ~Squadra()
    {
        {
            const std::lock_guard<std::mutex> g(guardia_);
            fine_ = true;
        }
        inizio_.notify_all();
        for (std::thread& t : altri_)
            t.join();
    }
    Squadra(const Squadra&) = delete;
    Squadra& operator=(const Squadra&) = delete;

    int Fili() const { return int(altri_.size()) + 1; }

    // Runs lavoro(i, filo) for every i < quanti, each thread taking the next
    // i (filo: which thread, 0 the calling one); `fatto(fatti)` on the
    // calling thread after each job it ran (fatti: the jobs done by all so
    // far). Returns once every job is done; the first exception of any job
    // is thrown again here.
    template <typename Lavoro, typename Fatto>
    void Esegui(size_t quanti, Lavoro&& lavoro, Fatto&& fatto)
    {
        std::atomic<size_t> prossimo{0}, fatti{0};
        std::exception_ptr errore;
        const std::function<void(int)> compito = [&](int filo) {
            for (size_t i; (i = prossimo.fetch_add(1)) < quanti;) {
                try {
                    lavoro(i, filo);
                    const size_t f = fatti.fetch_add(1) + 1;
                    if (filo == 0)
                        fatto(f);
                } catch (...) {
                    const std::lock_guard<std::mutex> g(guardia_);
                    if (!errore)
                        errore = std::current_exception();
                    prossimo = quanti;
                }
            }
        };
        {
            const std::lock_guard<std::mutex> g(guardia_);
            compito_ = &compito;
            ++giro_;
            inCorso_ = int(altri_.size());
        }
        inizio_.notify_all();
        compito(0);
        std::unique_lock<std::mutex> g(guardia_);
        finito_.wait(g, [this] { return inCorso_ == 0; });
        compito_ = nullptr;
        if (errore)
            std::rethrow_exception(errore);
    }

private:
    void Lavora(int filo)
    {
        uint64_t visto = 0;
        std::unique_lock<std::mutex> g(guardia_);
        for (;;) {
            inizio_.wait(g, [&] { return fine_ || giro_ != visto; });
            if (fine_)
                return;
            visto = giro_;
            const std::function<void(int)>* compito = compito_;
            g.unlock();
            (*compito)(filo);
            g.lock();
            if (--inCorso_ == 0)
                finito_.notify_one();
        }
    }

    std::vector<std::thread> altri_;
    std::mutex guardia_;
    std::condition_variable inizio_, finito_;
    const std::function<void(int)>* compito_ = nullptr;
    uint64_t giro_ = 0;
    int inCorso_ = 0;
    bool fine_ = false;
};

// The name lines of a stretch, every whole line looked at: no fewer than the
// blocks the stretch keeps (each starts at one of them), and far cheaper to
// count than those, whose reply lines must be decoded to tell.
struct ContaNomi {
    size_t nomi = 0;
    qsizetype Leggi(const char* p, qsizetype n, bool ultimo)
    {
        const char* fine = p + n;
        const char* q = p;
        Riga riga;
        const char* dopo = nullptr;
        while (ProssimaRiga(q, fine, ultimo, riga, dopo)) {
            nomi += TipoNome(riga) != 0;
            q = dopo;
        }
        return q - p;
    }
    bool Fermo() const { return false; }
};

// The reader of the stretch [da, a) through positional reads.
template <typename Lettore>
bool LeggiTratto(Lettore& lettore, const LetturaTraccia& leggiA, int filo, qint64 da, qint64 a, QByteArray& buffer)
{
    qint64 posizione = da;
    return Scorri(
        lettore, buffer,
        [&](char* d, qint64 n) {
            const qint64 voluti = std::min(n, a - posizione);
            const qint64 letti = voluti > 0 ? leggiA(filo, posizione, d, voluti) : 0;
            posizione += std::max<qint64>(letti, 0);
            return letti;
        },
        [](qint64, qsizetype) {});
}

} // namespace

CampioniTraccia CaricaFileLogInParallelo(qint64 totale, const LetturaTraccia& leggiA, const TabellaCanali& canali,
                                         const Messaggio& live, const Messaggio& obd, int fili, qint64 tratto,
                                         const std::function<void(double)>& progresso, qsizetype dimensioneLettura)
{
    fili = std::max(1, fili);
    Progresso avanza{progresso};
    Squadra squadra(fili);
    // The stretches' starts: near equal cuts, each moved to the first line a
    // stretch can start at.
    const qint64 tagli = std::max<qint64>(1, (totale + std::max<qint64>(tratto, 1) - 1) / std::max<qint64>(tratto, 1));
    std::vector<qint64> inizi(size_t(tagli - 1), -1);
    squadra.Esegui(
        inizi.size(),
        [&](size_t j, int filo) {
            inizi[j] = InizioTratto(leggiA, filo, totale * qint64(j + 1) / tagli, totale * qint64(j + 2) / tagli);
        },
        [](size_t) {});
    std::vector<qint64> bordi{0};
    if (std::find(inizi.begin(), inizi.end(), -2) != inizi.end())
        return {}; // a failing read: nothing of the trace is shown
    for (qint64 b : inizi)
        if (b > bordi.back())
            bordi.push_back(b);
    bordi.push_back(totale);
    const size_t tratti = bordi.size() - 1;

    // Each thread's buffer, kept from stretch to stretch: fresh memory costs.
    std::vector<QByteArray> buffer(static_cast<size_t>(squadra.Fili()));
    auto bufferDi = [&](int filo) -> QByteArray& {
        QByteArray& b = buffer[size_t(filo)];
        if (b.isEmpty())
            b = QByteArray(std::max<qsizetype>(dimensioneLettura, 1), Qt::Uninitialized);
        return b;
    };

    // First pass: room for each stretch's samples. A trace as the program
    // writes it keeps a block at every name line: their count is the room,
    // exact or a little over. A text of many name lines and few kept blocks
    // would ask for far more room than its samples need: its blocks are
    // counted as the reader keeps them instead (a pass of its own).
    // This pass reads the file first, maybe from the disk: each thread reads
    // one run of stretches in order, which the system reads ahead as one.
    std::vector<size_t> conti(tratti, 0);
    std::atomic<bool> fallita{false};
    const size_t parti = std::min(tratti, size_t(squadra.Fili()));
    squadra.Esegui(
        parti,
        [&](size_t g, int filo) {
            for (size_t r = tratti * g / parti; r < tratti * (g + 1) / parti; ++r) {
                ContaNomi n;
                if (!LeggiTratto(n, leggiA, filo, bordi[r], bordi[r + 1], bufferDi(filo)))
                    fallita = true;
                conti[r] = n.nomi;
            }
        },
        [&](size_t fatti) { avanza(0.1 * double(fatti) / double(parti)); });
    if (fallita)
        return {}; // a failing read: nothing of the trace is shown
    // A block of a live or OBD sample takes some 250 bytes.
    if (std::accumulate(conti.begin(), conti.end(), size_t(0)) > size_t(totale / 100) + 64) {
        squadra.Esegui(
            tratti,
            [&](size_t r, int filo) {
                LettoreTraccia l(canali, live, obd, Uscita::Conta);
                if (r > 0)
                    l.DaMezzo();
                if (!LeggiTratto(l, leggiA, filo, bordi[r], bordi[r + 1], bufferDi(filo)))
                    fallita = true;
                conti[r] = l.Campioni();
            },
            [&](size_t fatti) { avanza(0.1 + 0.2 * double(fatti) / double(tratti)); });
        if (fallita)
            return {};
    }
    // Each stretch's first slot.
    std::vector<size_t> primo(tratti, 0);
    auto Somme = [&](const std::vector<size_t>& n) {
        size_t somma = 0;
        for (size_t r = 0; r < tratti; ++r) {
            primo[r] = somma;
            somma += n[r];
        }
        return somma;
    };
    const size_t posto = Somme(conti);
    if (posto == 0) {
        if (progresso)
            progresso(1.0);
        return {};
    }

    CampioniTraccia c;
    for (std::vector<int32_t>* v : {&c.live, &c.obd}) {
        v->clear();
        v->reserve(posto * ValoriPerCampione);
        PagineGrandi(*v);
    }
    // The arrays' memory taken by all threads at once, then cleared.
    squadra.Esegui(
        size_t(squadra.Fili()),
        [&](size_t i, int) {
            Prendi(c.live, i, size_t(squadra.Fili()));
            Prendi(c.obd, i, size_t(squadra.Fili()));
        },
        [](size_t) {});
    for (std::vector<int32_t>* v : {&c.live, &c.obd})
        v->resize(posto * ValoriPerCampione);
    auto posti = [&](LettoreTraccia& l, size_t r, size_t massimo) {
        l.Posti(c.live.data() + primo[r] * ValoriPerCampione, c.obd.data() + primo[r] * ValoriPerCampione,
                massimo);
    };

    // Second pass: each stretch decoded into its slots.
    std::vector<std::unique_ptr<LettoreTraccia>> lettori(tratti);
    squadra.Esegui(
        tratti,
        [&](size_t r, int filo) {
            auto l = std::make_unique<LettoreTraccia>(canali, live, obd, Uscita::Posti);
            if (r > 0)
                l->DaMezzo();
            posti(*l, r, conti[r]);
            if (!LeggiTratto(*l, leggiA, filo, bordi[r], bordi[r + 1], bufferDi(filo)))
                fallita = true;
            lettori[r] = std::move(l);
        },
        [&](size_t fatti) { avanza(0.3 + 0.7 * double(fatti) / double(tratti)); });
    if (fallita)
        return {};
    // Room left by blocks not kept: the stretches after it move up, in
    // order (none moves onto one not yet moved).
    std::vector<size_t> tenuti(tratti);
    for (size_t r = 0; r < tratti; ++r)
        tenuti[r] = lettori[r]->Campioni();
    if (tenuti != conti) {
        const std::vector<size_t> prima = primo;
        const size_t campioni = Somme(tenuti);
        if (campioni == 0) {
            if (progresso)
                progresso(1.0);
            return {};
        }
        for (size_t r = 0; r < tratti; ++r)
            for (std::vector<int32_t>* v : {&c.live, &c.obd})
                if (tenuti[r] > 0 && primo[r] != prima[r])
                    memmove(v->data() + primo[r] * ValoriPerCampione, v->data() + prima[r] * ValoriPerCampione,
                            tenuti[r] * ValoriPerCampione * sizeof(int32_t));
        for (std::vector<int32_t>* v : {&c.live, &c.obd})
            v->resize(campioni * ValoriPerCampione);
    }

    // In order: the samples a stretch could not know, from the state the
    // stretch before ended in.
    StatoLettore stato{lettori[0]->Stato(0), lettori[0]->Stato(1)};
    for (size_t r = 1; r < tratti; ++r) {
        const LettoreTraccia& l = *lettori[r];
        const size_t n = l.Campioni();
        // Elements of a kind decoded from an unknown state: read again.
        size_t daRileggere = 0;
        for (int k = 0; k < 2; ++k)
            if (l.Ignoti(k) > 0)
                daRileggere = std::max(daRileggere, l.Primo(k) + l.Ignoti(k));
        StatoLettore riletto = stato;
        if (daRileggere > 0) {
            LettoreTraccia x(canali, live, obd, Uscita::Posti);
            x.DaMezzo();
            x.Riprendi(stato);
            posti(x, r, daRileggere);
            if (!LeggiTratto(x, leggiA, 0, bordi[r], bordi[r + 1], bufferDi(0)) || x.Campioni() != daRileggere)
                return {};
            riletto = {x.Stato(0), x.Stato(1)};
        }
        for (int k = 0; k < 2; ++k) {
            // Before the stretch's first sample of a kind, its elements are
            // the ones the stretch before ended with.
            const size_t senza = std::min(l.Primo(k), n);
            std::vector<int32_t>& v = k == 0 ? c.live : c.obd;
            for (size_t s = daRileggere; s < senza; ++s)
                std::memcpy(v.data() + (primo[r] + s) * ValoriPerCampione + 1, stato[size_t(k)].valori.data(),
                            sizeof stato[size_t(k)].valori);
        }
        for (int k = 0; k < 2; ++k) {
            if (l.Noto(k))
                stato[size_t(k)] = l.Stato(k);
            else if (l.Primo(k) != LettoreTraccia::Nessuno)
                stato[size_t(k)] = riletto[size_t(k)];
        }
    }
    if (progresso)
        progresso(1.0);
    return c;
}

namespace {

// How many threads read a trace of that size: one below the threshold.
int FiliLettura(qint64 totale)
{
    if (totale < SogliaLetturaParallela)
        return 1;
    return int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 16));
}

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
    QByteArray buffer(std::max<qsizetype>(dimensioneLettura, 1), Qt::Uninitialized);
    qint64 letti = 0;
    bool stimato = false;
    const bool letto = Scorri(
        lettore, buffer, [&](char* d, qint64 n) { return sorgente.read(d, n); },
        [&](qint64 n, qsizetype tenuti) {
            letti += n;
            if (!stimato) {
                StimaCampioni(lettore, letti - tenuti, totale);
                stimato = lettore.Campioni() > 0;
            }
            if (totale > 0)
                avanza(double(letti) / double(totale));
        });
    if (!letto)
        return {}; // a failing read: nothing of the trace is shown
    if (progresso)
        progresso(1.0);
    return lettore.Risultato();
}

CampioniTraccia CaricaFileLogInParallelo(const QByteArray& testo, const TabellaCanali& canali, const Messaggio& live,
                                         const Messaggio& obd, int fili, qsizetype tratto,
                                         const std::function<void(double)>& progresso, qsizetype dimensioneLettura)
{
    const LetturaTraccia leggiA = [&testo](int, qint64 posizione, char* d, qint64 n) -> qint64 {
        const qint64 m = std::clamp<qint64>(qint64(testo.size()) - posizione, 0, n);
        if (m > 0)
            std::memcpy(d, testo.constData() + posizione, size_t(m));
        return m;
    };
    return CaricaFileLogInParallelo(testo.size(), leggiA, canali, live, obd, fili, tratto, progresso,
                                    dimensioneLettura);
}

CampioniTraccia CaricaFileLog(const QString& path, const TabellaCanali& canali, Messaggio live, Messaggio obd,
                              const std::function<void(double)>& progresso)
{
    QFile f(path);
    // Unbuffered: the reader keeps its own buffer, the bytes are copied once.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || f.size() > DimensioneMassimaTraccia)
        return {}; // far beyond any recording: not read
    const qint64 totale = f.size();
    const int fili = FiliLettura(totale);
    if (fili <= 1)
        return CaricaFileLog(f, canali, std::move(live), std::move(obd), progresso);
    // Positional reads, each thread through its own opening of the file:
    // the system reads ahead for each as it goes on, as for one reader (and
    // further, told that each reads in order).
    posix_fadvise(f.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // The other threads' openings (-1: not yet), closed at the end.
    struct Aperti {
        std::vector<int> fd;
        ~Aperti()
        {
            for (int d : fd)
                if (d >= 0)
                    ::close(d);
        }
    } aperti{std::vector<int>(static_cast<size_t>(fili), -1)};
    const QByteArray nome = QFile::encodeName(path);
    const LetturaTraccia leggiA = [&](int filo, qint64 posizione, char* d, qint64 n) -> qint64 {
        int fd = f.handle();
        if (filo > 0) {
            int& proprio = aperti.fd[size_t(filo)];
            if (proprio < 0) {
                proprio = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
                if (proprio < 0)
                    return -1;
                posix_fadvise(proprio, 0, 0, POSIX_FADV_SEQUENTIAL);
            }
            fd = proprio;
        }
        for (;;) {
            const ssize_t r = ::pread(fd, d, size_t(n), off_t(posizione));
            if (r >= 0 || errno != EINTR)
                return qint64(r);
        }
    };
    // Some four stretches a thread: one slowed by the machine's other work
    // holds the rest up less.
    return CaricaFileLogInParallelo(totale, leggiA, canali, live, obd, fili,
                                    std::max<qint64>(qint64(1) << 20, totale / (4 * fili)), progresso);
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
