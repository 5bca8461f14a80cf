/*
 * Tests the frame builder CreaTrama with CalcolaChecksum, and the field codec that turns the
 * Valore vector of a Messaggio into payload bytes (CodificaMessaggio) and a reply frame back into
 * values (DecodificaRisposta). A layout is four parallel vectors: type code, 1-based byte position
 * in the frame, scale and value. Encoding divides each value by its scale and writes the fields
 * back to back in field order; decoding reads each field at its position and multiplies by the
 * scale. The fixture resets core globals, the live filter and logger recording before each test.
 */
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "logger/Registrazione.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }
QString HexDi(const QByteArray& b) { return QString::fromLatin1(b.toHex().toUpper()); }

Messaggio UnCampo(const char* tipo, int32_t pos, int32_t scala, int32_t valore = 0)
{
    Messaggio m;
    m.Tipo = 99; // no post-processing
    m.TipoCampo = {QString::fromLatin1(tipo)};
    m.PosCampo = {pos};
    m.ScalaCampo = {scala};
    m.Valore = {valore};
    return m;
}

class Codec : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaFiltroLive();
        ReimpostaRegistrazioneLogger();
    }
};

} // namespace

TEST_F(Codec, CreaTramaDaiComandiSenzaPayload)
{
    // Empty payload: 41 02, length 03, command 21, then the checksum 61 that makes the XOR of all
    // five bytes zero (41^02^03^21 = 61).
    EXPECT_EQ(HexDi(CreaTrama(0x41, 0x02, 0x21, {})), "4102032161");
    EXPECT_EQ(HexDi(CreaTrama(0x41, 0x02, 0x44, {})), "4102034404");
    EXPECT_EQ(CalcolaChecksum({}), 0);
}

TEST_F(Codec, CreaTramaAlLimiteDellaLunghezza)
{
    // The length byte is the payload size + 3; 252 payload bytes give 255, the most a byte holds,
    // while 253 would need 256, so CreaTrama returns an empty array.
    const QByteArray massima = CreaTrama(0x41, 0x02, 0x13, QByteArray(252, '\x5A'));
    ASSERT_EQ(massima.size(), 257);
    EXPECT_EQ(static_cast<uint8_t>(massima[2]), 255);
    EXPECT_EQ(CalcolaChecksum(massima), 0);
    EXPECT_TRUE(CreaTrama(0x41, 0x02, 0x13, QByteArray(253, '\x5A')).isEmpty());
}

TEST_F(Codec, OgniTramaCostruitaHaXorZero)
{
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> byte(0, 255);
    // Payload sizes 0, 3, ..., 252 with random header bytes; each frame must be payload + 5 bytes
    // long and XOR to zero.
    for (int n = 0; n <= 252; n += 3) {
        QByteArray payload;
        for (int i = 0; i < n; ++i)
            payload.append(static_cast<char>(byte(gen)));
        const QByteArray t = CreaTrama(static_cast<uint8_t>(byte(gen)), static_cast<uint8_t>(byte(gen)),
                                       static_cast<uint8_t>(byte(gen)), payload);
        ASSERT_EQ(t.size(), n + 5);
        EXPECT_EQ(static_cast<uint8_t>(t[2]), n + 3);
        EXPECT_EQ(CalcolaChecksum(t), 0) << "payload of " << n;
    }
}

struct CasoCodifica {
    const char* tipo;
    int32_t valore;
    int32_t scala;
    const char* atteso; // hexadecimal
};

class CodificaCampo : public ::testing::TestWithParam<CasoCodifica> {};

TEST_P(CodificaCampo, DaIByteAttesi)
{
    const auto& c = GetParam();
    // The buffer starts non-empty and the expected hex holds none of it, so CodificaMessaggio
    // replaces the buffer's content rather than appending.
    QByteArray payload("resto");
    CodificaMessaggio(payload, UnCampo(c.tipo, 6, c.scala, c.valore));
    EXPECT_EQ(HexDi(payload), QString::fromLatin1(c.atteso))
        << c.tipo << " " << c.valore << "/" << c.scala;
}

// Worked cases: UB 300 keeps the low byte 0x2C (300 - 256), SB 200 and -200 give 7F and 80, UW
// 75/25 gives 3, and among halves UB 5/2 gives 2 while 7/2 gives 4, and SB 3/2 gives 1 while -1/2
// gives -1.
INSTANTIATE_TEST_SUITE_P(
    TipiCampo, CodificaCampo,
    ::testing::Values(CasoCodifica{"UB", 5, 2, "02"}, CasoCodifica{"UB", 7, 2, "04"},
                      CasoCodifica{"UB", 300, 1, "2C"}, CasoCodifica{"UB", -1, 1, "FF"},
                      CasoCodifica{"UB", 255, 1, "FF"},
                      CasoCodifica{"SB", 3, 2, "01"}, CasoCodifica{"SB", -1, 2, "FF"},
                      CasoCodifica{"SB", -200, 1, "80"}, CasoCodifica{"SB", 200, 1, "7F"},
                      CasoCodifica{"SB", -3, 2, "FE"},
                      CasoCodifica{"UW", -1, 1, "FFFF"}, CasoCodifica{"UW", 65536, 1, "0000"},
                      CasoCodifica{"UW", 4660, 1, "3412"}, CasoCodifica{"UW", 75, 25, "0300"},
                      CasoCodifica{"UW", 250, 100, "0200"}, CasoCodifica{"UW", 350, 100, "0400"},
                      CasoCodifica{"SW", -1, 1, "FFFF"}, CasoCodifica{"SW", 65536, 1, "0000"},
                      CasoCodifica{"SW", 4660, 1, "3412"},
                      CasoCodifica{"SL", 1, 1, "01000000"}, CasoCodifica{"SL", -2, 1, "FEFFFFFF"},
                      // Unknown codes take no byte; type codes are case sensitive.
                      CasoCodifica{"XX", 1, 1, ""}, CasoCodifica{"ub", 1, 1, ""},
                      // A quotient that cannot be converted keeps the field's width.
                      CasoCodifica{"UB", 5, 0, "00"}, CasoCodifica{"UW", 5, 0, "0000"},
                      CasoCodifica{"SL", 5, 0, "00000000"}, CasoCodifica{"UB", 70000, 1, "00"}),
    [](const auto& info) { return std::string(info.param.tipo) + "_" + std::to_string(info.index); });

// Positions play no part in encoding: fields go out in vector order and the unknown XX writes
// nothing, giving 3412, FE, 07 and 04030201.
TEST_F(Codec, CodificaIgnoraLePosizioniEMetteICampiInFila)
{
    Messaggio m;
    m.TipoCampo = {"UW", "XX", "SB", "UB", "SL"};
    m.PosCampo = {40, 1, 2, 90, 3};
    m.ScalaCampo = {1, 1, 1, 1, 1};
    m.Valore = {0x1234, 9, -2, 7, 0x01020304};
    QByteArray payload;
    CodificaMessaggio(payload, m);
    EXPECT_EQ(HexDi(payload), "3412FE0704030201");
}

struct CasoDecodifica {
    const char* tipo;
    int32_t pos;
    int32_t scala;
    const char* risposta; // hexadecimal frame
    int32_t atteso;
};

class DecodificaCampo : public ::testing::TestWithParam<CasoDecodifica> {};

TEST_P(DecodificaCampo, DaIlValoreAtteso)
{
    const auto& c = GetParam();
    // 777 and Tempo 55 are overwritten only if decoding reaches them; a successful decode must set
    // Tempo to 0.
    Messaggio m = UnCampo(c.tipo, c.pos, c.scala, 777);
    m.Tempo = 55;
    EXPECT_TRUE(DecodificaRisposta(Hex(c.risposta), m));
    EXPECT_EQ(m.Valore[0], c.atteso) << c.tipo << " at " << c.pos << " in " << c.risposta;
    EXPECT_EQ(m.Tempo, 0);
}

// Position 6 is frame index 5, the byte after the first five. For SW at 7, indices 6 and 7 hold FF
// 80, read little-endian as 0x80FF = -32513. Scaled cases: 100 * 10 = 1000, -1 * -3 = 3, and 65535
// * 100000 does not fit 32 bits, so 65535 stays.
INSTANTIATE_TEST_SUITE_P(
    TipiCampo, DecodificaCampo,
    ::testing::Values(CasoDecodifica{"UB", 6, 1, "4201050000FF", 255},
                      CasoDecodifica{"SB", 6, 1, "4201050000FF", -1},
                      CasoDecodifica{"SB", 6, 1, "42010500007F", 127},
                      CasoDecodifica{"UW", 6, 1, "4201060000FFFF", 65535},
                      CasoDecodifica{"SW", 6, 1, "4201060000FFFF", -1},
                      CasoDecodifica{"UW", 6, 1, "42010600003412", 4660},
                      CasoDecodifica{"SW", 7, 1, "420107000000FF80", -32513},
                      // SL at P reads P+2, P+1, P+4, P+3 as bytes 0..3; byte P is not read.
                      CasoDecodifica{"SL", 6, 1, "4201090000EE01020304", 0x03040102},
                      CasoDecodifica{"SL", 6, 1, "4201090000EE00010000", 1},
                      CasoDecodifica{"SL", 6, 1, "4201090000EEFFFFFFFF", -1},
                      // Raw times scale; a product beyond 32 bits keeps the raw value.
                      CasoDecodifica{"UB", 6, 10, "420105000064", 1000},
                      CasoDecodifica{"UW", 6, 25, "4201060000FFFF", 1638375},
                      CasoDecodifica{"SB", 6, -3, "4201050000FF", 3},
                      CasoDecodifica{"UW", 6, 100000, "4201060000FFFF", 65535},
                      CasoDecodifica{"SL", 6, 2, "4201090000EEFFFF7FFF", 0x7FFFFFFF}),
    [](const auto& info) { return std::string(info.param.tipo) + "_" + std::to_string(info.index); });

TEST_F(Codec, RispostaCortaLasciaICampiMancantiERiportaIlDifetto)
{
    Messaggio m;
    m.Tipo = 99;
    m.TipoCampo = {"UB", "UW", "SL", "UB"};
    m.PosCampo = {6, 7, 8, 13};
    m.ScalaCampo = {1, 1, 1, 10};
    m.Valore = {-5, -6, -7, -8};
    // The frame ends inside the UW field: nothing after byte 7 is read.
    EXPECT_FALSE(DecodificaRisposta(Hex("420109000011AA"), m));
    // Decoding stops at the first field that does not fit: UB at 6 got 0x11, the UW at 7 lacks
    // index 7, so it and the later fields keep -6, -7 and -8.
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{0x11, -6, -7, -8}));

    // An empty frame fails and changes nothing.
    EXPECT_FALSE(DecodificaRisposta({}, m));
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{0x11, -6, -7, -8}));

    // A position before the frame is no byte of the reply either.
    Messaggio fuori = UnCampo("UB", 0, 1, 3);
    EXPECT_FALSE(DecodificaRisposta(Hex("4201050001"), fuori));
    EXPECT_EQ(fuori.Valore[0], 3);

    // Full frame: UW at 7 reads 22 33 as 0x3322, SL at 8 takes positions 10, 9, 12, 11 (55 44 77
    // 66) as 0x66774455, and UB at 13 reads 0x88 = 136, times 10 = 1360.
    EXPECT_TRUE(DecodificaRisposta(Hex("42010900001122334455667788"), m));
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{0x11, 0x3322, 0x66774455, 1360}));
}

TEST_F(Codec, CampoDiTipoIgnotoRestaComEra)
{
    Messaggio m;
    m.Tipo = 99;
    m.TipoCampo = {"UB", "U8", "UB"};
    m.PosCampo = {6, 7, 7};
    m.ScalaCampo = {1, 10, 1};
    m.Valore = {0, 12, 0};
    // Three decodes of the same frame: the unknown U8 field keeps 12 each time, and the UB after
    // it, also at 7, reads 02.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(DecodificaRisposta(Hex("42010600000102"), m));
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{1, 12, 2}));
}

TEST_F(Codec, LayoutPiuCortoDeiValoriNonLeggeFuori)
{
    // One field in the layout but three values: only the first is decoded or encoded; 44 and 45
    // are left alone and add no bytes.
    Messaggio m = UnCampo("UB", 6, 1, 0);
    m.Valore = {0, 44, 45};
    EXPECT_TRUE(DecodificaRisposta(Hex("420105000009"), m));
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{9, 44, 45}));
    QByteArray payload;
    CodificaMessaggio(payload, m);
    EXPECT_EQ(HexDi(payload), "09");
}

TEST_F(Codec, ValoriCasualiFannoIlGiroCompleto)
{
    // Back-to-back fields of every 1- and 2-byte type, scales as the table uses.
    Messaggio m;
    m.Tipo = 99;
    const char* tipi[] = {"UB", "SB", "UW", "SW", "UW", "SB", "UB", "SW"};
    const int32_t scale[] = {1, 1, 1, 1, 25, 1, 1, 100};
    int32_t pos = 6;
    for (int k = 0; k < 8; ++k) {
        m.TipoCampo.push_back(tipi[k]);
        m.PosCampo.push_back(pos);
        m.ScalaCampo.push_back(scale[k]);
        // Positions advance by 1 for byte types and 2 for word types, so the eight fields sit back
        // to back from 6.
        pos += (tipi[k][1] == 'B') ? 1 : 2;
    }
    m.Valore.assign(8, 0);
    std::mt19937 gen(11);
    for (int giro = 0; giro < 200; ++giro) {
        for (int k = 0; k < 8; ++k) {
            const QString t = m.TipoCampo[k];
            int lo = 0, hi = 255;
            if (t == "SB") { lo = -128; hi = 127; }
            if (t == "UW") { lo = 0; hi = 65535; }
            if (t == "SW") { lo = -32768; hi = 32767; }
            // Values are whole multiples of the field's scale, so dividing on encode and
            // multiplying on decode returns them exactly.
            m.Valore[k] = std::uniform_int_distribution<int>(lo, hi)(gen) * scale[k];
        }
        QByteArray payload;
        CodificaMessaggio(payload, m);
        // The zero byte before the payload fills frame index 4, so the first field lands at index
        // 5, position 6.
        const QByteArray risposta = CreaTrama(0x42, 0x01, 0x0E, QByteArray(1, '\0') + payload);
        Messaggio letto = m;
        letto.Valore.assign(8, -1);
        ASSERT_TRUE(DecodificaRisposta(risposta, letto));
        ASSERT_EQ(letto.Valore, m.Valore);
    }
}
