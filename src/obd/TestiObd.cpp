#include "obd/TestiObd.h"

#include "core/Lingue.h"

#include <cfenv>
#include <cmath>

QString NomeProtocolloObd(int protocollo)
{
    static const char* const nomi[] = {"ISO KL 5BAUD 9141", "ISO KL 5BAUD", "ISO KL FAST", "CAN STD50",
                                       "CAN STD250",        "CAN STD500",   "CAN EXT250",  "CAN EXT500",
                                       "J1850 PWM",         "J1850 VPW",    "GENERIC"};
    if (protocollo < 1 || protocollo > 11)
        return QString();
    return QString::fromLatin1(nomi[protocollo - 1]);
}

float PercentualeCorrezioneObd(int32_t dato)
{
    const float a = static_cast<float>(dato & 0xFF);
    const float t = a / 128.0f * 100.0f - 100.0f;
    // k / 128 x 100 is a multiple of 1/32, so t x 10 is exact and nearbyint
    // (round to nearest, ties to even) sees the true half.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const float decimi = std::nearbyint(t * 10.0f);
    std::fesetround(modo);
    return decimi / 10.0f + 0.0f; // + 0 turns a -0 into 0
}

QString TestoCorrezioneObd(int32_t dato, const QLocale& locale)
{
    // The shortest text of the single-precision value (7 significant digits).
    QString t = QString::number(static_cast<double>(PercentualeCorrezioneObd(dato)), 'g', 7);
    return t.replace(QLatin1Char('.'), locale.decimalPoint());
}

int CodiceStatoObd(int32_t stato)
{
    for (int bit = 0; bit < 5; ++bit)
        if (stato & (1 << bit))
            return bit + 1;
    return 6;
}

QString TestoStatoObd(int32_t stato)
{
    return Lingue.TestoSezione(MarcatoreObd, VoceStatoObd(CodiceStatoObd(stato)));
}
