// Texts of the OBD values: protocol names, trims, status codes, the average.
#include "obd/TestiObd.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(TestiObd, NomiDeiProtocolliEFuoriTabella)
{
    EXPECT_EQ(NomeProtocolloObd(1), "ISO KL 5BAUD 9141");
    EXPECT_EQ(NomeProtocolloObd(3), "ISO KL FAST");
    // Number 4 is the 50 kbit CAN, number 6 the 500 kbit one.
    EXPECT_EQ(NomeProtocolloObd(4), "CAN STD50");
    EXPECT_EQ(NomeProtocolloObd(6), "CAN STD500");
    EXPECT_EQ(NomeProtocolloObd(8), "CAN EXT500");
    EXPECT_EQ(NomeProtocolloObd(10), "J1850 VPW");
    EXPECT_EQ(NomeProtocolloObd(11), "GENERIC");
    for (int n : {0, 12, 255, -1})
        EXPECT_TRUE(NomeProtocolloObd(n).isEmpty()) << n;
}

// One table for every window that shows a trim (OBD page, small OBD map,
// status bar): they all take their text from here.
TEST(TestiObd, CorrezioniConPuntoEVirgola)
{
    struct Caso {
        int32_t dato;
        int decimi;
        const char* punto;
        const char* virgola;
    };
    const Caso casi[] = {
        {128, 0, "0", "0"},           {129, 8, "0.8", "0,8"},       {136, 62, "6.2", "6,2"}, // 6.25: half to even
        {140, 94, "9.4", "9,4"},      {120, -62, "-6.2", "-6,2"},   {0, -1000, "-100", "-100"},
        {255, 992, "99.2", "99,2"},   {127, -8, "-0.8", "-0,8"},    {64, -500, "-50", "-50"},
        {100, -219, "-21.9", "-21,9"}, {0x180, 0, "0", "0"}, // only the low byte counts
    };
    for (const Caso& k : casi) {
        EXPECT_EQ(DecimiCorrezioneObd(k.dato), k.decimi) << k.dato;
        EXPECT_EQ(TestoCorrezioneObd(k.dato, QStringLiteral(".")), k.punto) << k.dato;
        EXPECT_EQ(TestoCorrezioneObd(k.dato, QStringLiteral(",")), k.virgola) << k.dato;
    }
    EXPECT_FLOAT_EQ(PercentualeCorrezioneObd(140), 9.4f); // 9.375 -> 9.4
    // Without a separator given, the program's own (read at start-up).
    const QString prima = SeparatoreDecimale;
    SeparatoreDecimale = QStringLiteral(",");
    EXPECT_EQ(TestoCorrezioneObd(136), QStringLiteral("6,2"));
    SeparatoreDecimale = prima;
    // Every byte: the single-precision formula, rounded half to even, agrees.
    for (int32_t b = 0; b < 256; ++b) {
        const float t = static_cast<float>(b) / 128.0f * 100.0f - 100.0f;
        const float x = t * 10.0f;
        const float giu = std::floor(x);
        int atteso = static_cast<int>(giu);
        if (x - giu > 0.5f || (x - giu == 0.5f && atteso % 2 != 0))
            ++atteso;
        EXPECT_EQ(DecimiCorrezioneObd(b), atteso) << b;
    }
}

TEST(TestiObd, CodiceDelBitPiuBasso)
{
    const std::pair<int32_t, int> casi[] = {{0x01, 1}, {0x02, 2}, {0x06, 2}, {0x04, 3}, {0x08, 4}, {0x10, 5},
                                            {0x00, 6}, {0x20, 6}, {0x1F, 1}, {0x18, 4}, {0x03, 1}};
    for (auto [stato, codice] : casi)
        EXPECT_EQ(CodiceStatoObd(stato), codice) << stato;
    EXPECT_EQ(VoceStatoObd(1), 2);
    EXPECT_EQ(VoceStatoObd(6), 7);
}

TEST(TestiObd, MediaConSegno)
{
    EXPECT_EQ(MediaObdConSegno(200), -56);
    EXPECT_EQ(MediaObdConSegno(127), 127);
    EXPECT_EQ(MediaObdConSegno(128), -128);
    EXPECT_EQ(MediaObdConSegno(255), -1);
    EXPECT_EQ(MediaObdConSegno(0), 0);
}

} // namespace
