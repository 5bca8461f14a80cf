/*
 * Turns raw OBD values into display texts: a protocol name by number, a trim byte as a signed
 * percentage with one decimal, and the status as the code of its lowest set bit, whose text comes
 * from the language tables.
 */
#include "obd/TestiObd.h"

#include "core/Lingue.h"
#include "core/ModGlobFunct.h"

#include <cstdlib>

QString NomeProtocolloObd(int protocollo)
{
    static const char* const nomi[] = {"ISO KL 5BAUD 9141", "ISO KL 5BAUD", "ISO KL FAST", "CAN STD50",
                                       "CAN STD250",        "CAN STD500",   "CAN EXT250",  "CAN EXT500",
                                       "J1850 PWM",         "J1850 VPW",    "GENERIC"};
    // Protocols are numbered 1 to 11; any other number gives an empty name.
    if (protocollo < 1 || protocollo > 11)
        return QString();
    return QString::fromLatin1(nomi[protocollo - 1]);
}

int DecimiCorrezioneObd(int32_t dato)
{
    // Only the low byte counts, and 128 means 0. Byte 140 gives 140/128 x 1000 - 1000 = 93.75, so
    // 94 tenths; byte 0 gives -1000, which is -100.0 %.
    const double byte = static_cast<double>(dato & 0xFF);
    return static_cast<int>(ArrotondaPari(byte / 128.0 * 1000.0 - 1000.0));
}

QString TestoCorrezioneObd(int32_t dato, const QString& separatore)
{
    const int d = DecimiCorrezioneObd(dato);
    // The sign is written separately so that d = -5 still shows "-0,5" (a / 10 is 0). The decimal
    // is left out when it is zero: d = 120 gives "12".
    const int a = std::abs(d);
    QString testo = d < 0 ? QStringLiteral("-") : QString();
    testo += QString::number(a / 10);
    if (a % 10 != 0)
        testo += separatore + QString::number(a % 10);
    return testo;
}

int CodiceStatoObd(int32_t stato)
{
    // The lowest set bit among bits 0 to 4 wins: stato 6 gives code 2, and no bit set gives 6.
    for (int bit = 0; bit < 5; ++bit)
        if (stato & (1 << bit))
            return bit + 1;
    return 6;
}

QString TestoStatoObd(int32_t stato)
{
    return Lingue.TestoSezione(MarcatoreObd, VoceStatoObd(CodiceStatoObd(stato)));
}
