// How many live blocks per second DecodificaRisposta turns into values:
// field decode, injection offset, millivolts, engine speed and the smoothed
// copy, as the 50 ms polling step does (not recording).
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"

#include "Misure.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

namespace {

// The baseline, measured in the same run: the field decode comparing type
// texts at every field and the smoothed copy made as a whole copy of the
// message, as the decoder did before its layout was compiled.
int32_t DecodificaATesti(const QByteArray& r, Messaggio& m)
{
    // Positions are 1-based, so p = 1 reads r[0]; the cast to uint8_t keeps bytes over 127
    // positive before any sign cast.
    auto b = [&](int64_t p) -> int64_t { return static_cast<uint8_t>(r[static_cast<qsizetype>(p - 1)]); };
    // Only the size of fatti reaches the return value; the flags themselves are never read.
    std::vector<bool> fatti(m.Valore.size(), false);
    for (size_t k = 0; k < m.Valore.size(); ++k) {
        const QString& t = m.TipoCampo[k];
        const int64_t p = m.PosCampo[k];
        // Width in bytes from the type text; any other type gives 0 and the field keeps the value
        // it had.
        const int w = t == QLatin1String("UB") || t == QLatin1String("SB")   ? 1
                      : t == QLatin1String("UW") || t == QLatin1String("SW") ? 2
                      : t == QLatin1String("SL")                             ? 4
                                                                             : 0;
        if (w == 0)
            continue;
        // SL reads bytes p+1 to p+4, so its range check starts one past p: SL at p = 10 needs a
        // reply of at least 14 bytes.
        const int64_t primo = t == QLatin1String("SL") ? p + 1 : p;
        // A field running past the end of the reply is skipped and keeps its old value, which is
        // what the half-length frames below exercise.
        if (primo < 1 || primo + w - 1 > r.size())
            continue;
        // UW and SW are little-endian; SL takes bytes p+3, p+4, p+1, p+2 from most to least
        // significant.
        int64_t g = 0;
        if (t == QLatin1String("UB"))
            g = b(p);
        else if (t == QLatin1String("SB"))
            g = static_cast<int8_t>(b(p));
        else if (t == QLatin1String("UW"))
            g = b(p) | (b(p + 1) << 8);
        else if (t == QLatin1String("SW"))
            g = static_cast<int16_t>(b(p) | (b(p + 1) << 8));
        else
            g = static_cast<int32_t>(static_cast<uint32_t>(b(p + 2) | (b(p + 1) << 8) | (b(p + 4) << 16) | (b(p + 3) << 24)));
        // The scaled value is stored only when it fits in int32; otherwise the raw value is: g =
        // 40000 with scale 100000 gives 4e9, so 40000 is stored.
        const int64_t x = g * m.ScalaCampo[k];
        m.Valore[k] = x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max()
                          ? static_cast<int32_t>(x)
                          : static_cast<int32_t>(g);
        fatti[k] = true;
    }
    // The whole copy stands for the old per-decode cost, and field 35 of it is returned so the
    // copy feeds a result.
    Messaggio copia = m; // the whole message with its texts, every time
    return copia.Valore[35] + static_cast<int32_t>(fatti.size());
}

// Calls passo in batches of 1000 until 2 s have passed and returns the seconds elapsed; fatte gets
// the call count, and the running count is passed as the index so the steps cycle through the
// replies.
double Giri(const std::function<int64_t(int)>& passo, long long& fatte)
{
    using Orologio = std::chrono::steady_clock;
    fatte = 0;
    int64_t controllo = 0;
    const auto inizio = Orologio::now();
    auto adesso = inizio;
    do {
        for (int i = 0; i < 1000; ++i)
            controllo += passo(static_cast<int>(fatte + i));
        fatte += 1000;
        adesso = Orologio::now();
    } while (adesso - inizio < std::chrono::seconds(2));
    // The summed results are used here, so the calls cannot be left out as having no effect.
    if (controllo == 42)
        std::printf(" ");
    return std::chrono::duration<double>(adesso - inizio).count();
}

} // namespace

int main()
{
    QString tabella;
    // The installed folder is tried before the source tree.
    for (const char* p : {APP_DIR "/bin/SetCom.ini", SOURCE_DIR "/data/bin/SetCom.ini"})
        if (QFile::exists(QString::fromUtf8(p))) {
            tabella = QString::fromUtf8(p);
            break;
        }
    if (tabella.isEmpty()) {
        std::fprintf(stderr, "SetCom.ini not found\n");
        return 1;
    }
    LeggiSetCom(tabella);
    if (Messaggi.size() <= MsgConfigurazione || Messaggi[MsgLive].NumeroCampi() < 52) {
        std::fprintf(stderr, "message table without the live block\n");
        return 1;
    }
    // Fixed configuration values and factors that post-processing reads, so every run decodes
    // alike.
    Messaggi[MsgConfigurazione].Valore[0] = 4;
    Messaggi[MsgConfigurazione].Valore[1] = 4;
    Messaggi[MsgConfigurazione].Valore[42] = 1;
    FattoreRpm = CalcolaFattoreRpm(4, 4);
    SommaTempoInj_usec = 150;
    KLambda = 5;
    KPressure = 3;
    // The smoothed copy starts from the live message's layout.
    MessaggioLiveFiltrato = Messaggi[MsgLive];

    // A handful of plausible live replies, decoded in turn.
    std::mt19937 gen(1);
    // Seed 1 gives the same replies on every run.
    std::vector<QByteArray> risposte;
    for (int i = 0; i < 16; ++i) {
        Messaggio m = Messaggi[MsgLive];
        for (int k = 0; k < m.NumeroCampi(); ++k)
            m.Valore[k] = std::uniform_int_distribution<int>(0, 120)(gen);
        for (int k = 8; k <= 15; ++k)
            m.Valore[k] = 2500 + 10 * i;
        m.Valore[32] = 5000 + 100 * i; // period
        m.Valore[37] = 1;              // key on
        QByteArray payload;
        CodificaMessaggio(payload, m);
        risposte.push_back(CreaTrama(0x42, 0x01, 0x0C, QByteArray(1, '\0') + payload));
    }

    // The values are those of the decoder comparing texts, on the recorded
    // live frames and on short ones.
    for (const QByteArray& r : risposte)
        for (const QByteArray& t : {r, r.left(r.size() / 2)}) {
            // a and b start from the same message, so fields skipped on a short frame compare
            // equal.
            Messaggio a = Messaggi[MsgLive];
            Messaggio b = Messaggi[MsgLive];
            DecodificaATesti(t, a);
            DecodificaCampi(t, b);
            // Any difference stops the program before anything is timed.
            if (a.Valore != b.Valore) {
                std::printf("the compiled layout decodes a frame differently\n");
                return 1;
            }
        }

    misure::StampaCarico("at the start");
    long long nuove = 0, vecchie = 0;
    // Each step stores the reply and then decodes it, as polling does, returning the smoothed
    // field 35.
    const double sNuove = Giri(
        [&](int i) {
            const QByteArray& r = risposte[static_cast<size_t>(i) % risposte.size()];
            Messaggi[MsgLive].Risposta = r;
            DecodificaRisposta(r, Messaggi[MsgLive]);
            return MessaggioLiveFiltrato.Valore[35];
        },
        nuove);
    // The baseline works on its own copy and leaves Messaggi untouched.
    Messaggio m = Messaggi[MsgLive];
    const double sVecchie = Giri(
        [&](int i) { return DecodificaATesti(risposte[static_cast<size_t>(i) % risposte.size()], m); }, vecchie);
    // For example, 3,000,000 calls in 2.0 s give 1,500,000 a second, 0.67 us each.
    const double alSecondo = nuove / sNuove;
    const double base = vecchie / sVecchie;
    std::printf("live-block decodes with post-processing and the smoothed copy: %.0f a second (%.2f us each)\n",
                alSecondo, 1e6 / alSecondo);
    std::printf("baseline, field decode comparing type texts and a whole-message copy only: %.0f a second\n", base);
    std::printf("ratio %.1f; goal over 1000000 a second: %s\n", alSecondo / base, alSecondo > 1e6 ? "met" : "NOT met");
    misure::StampaCarico("at the end");
    return 0;
}
