// How many live blocks per second DecodificaRisposta turns into values:
// field decode, injection offset, millivolts, engine speed and the smoothed
// copy, as the 50 ms polling step does (not recording).
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <random>

int main()
{
    QString tabella;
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
    Messaggi[MsgConfigurazione].Valore[0] = 4;
    Messaggi[MsgConfigurazione].Valore[1] = 4;
    Messaggi[MsgConfigurazione].Valore[42] = 1;
    FattoreRpm = CalcolaFattoreRpm(4, 4);
    SommaTempoInj_usec = 150;
    KLambda = 5;
    KPressure = 3;
    MessaggioLiveFiltrato = Messaggi[MsgLive];

    // A handful of plausible live replies, decoded in turn.
    std::mt19937 gen(1);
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

    using Orologio = std::chrono::steady_clock;
    long long decodifiche = 0;
    int64_t controllo = 0;
    const auto inizio = Orologio::now();
    auto adesso = inizio;
    do {
        for (int i = 0; i < 1000; ++i) {
            const QByteArray& r = risposte[static_cast<size_t>(decodifiche + i) % risposte.size()];
            Messaggi[MsgLive].Risposta = r;
            DecodificaRisposta(r, Messaggi[MsgLive]);
            controllo += MessaggioLiveFiltrato.Valore[35];
        }
        decodifiche += 1000;
        adesso = Orologio::now();
    } while (adesso - inizio < std::chrono::seconds(2));
    const double secondi = std::chrono::duration<double>(adesso - inizio).count();
    std::printf("live-block decodes (field decode, post-processing, smoothed copy): %.0f per second "
                "(%lld in %.2f s, %.2f us each; check %lld)\n",
                decodifiche / secondi, decodifiche, secondi, 1e6 * secondi / decodifiche,
                static_cast<long long>(controllo % 1000));
    return 0;
}
