// The compiled field layout against the decoder it replaces: the same
// values for every kind of frame (live, status, configuration, the whole
// shipped table, short, unknown type codes, overflowing scales), a layout
// changed after it was compiled, and the smoothed live copy taken over by
// values alone.
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "LayoutProva.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

// The field decode with the type texts compared at every field, as the
// field-type table reads.
std::vector<int32_t> DecodificaDiRiferimento(const QByteArray& r, const Messaggio& m)
{
    std::vector<int32_t> v = m.Valore;
    auto b = [&](int64_t p) -> int64_t { return static_cast<uint8_t>(r[static_cast<qsizetype>(p - 1)]); };
    for (size_t k = 0; k < v.size(); ++k) {
        const QString& t = m.TipoCampo[k];
        const int64_t p = m.PosCampo[k];
        const int larghezza = t == "UB" || t == "SB" ? 1 : t == "UW" || t == "SW" ? 2 : t == "SL" ? 4 : 0;
        if (larghezza == 0)
            continue;
        const int64_t primo = t == "SL" ? p + 1 : p;
        if (primo < 1 || primo + larghezza - 1 > r.size())
            continue;
        int64_t g = 0;
        if (t == "UB")
            g = b(p);
        else if (t == "SB")
            g = b(p) > 127 ? b(p) - 256 : b(p);
        else if (t == "UW")
            g = b(p) + 256 * b(p + 1);
        else if (t == "SW")
            g = static_cast<int16_t>(b(p) + 256 * b(p + 1));
        else
            g = static_cast<int32_t>(static_cast<uint32_t>(b(p + 2) + (b(p + 1) << 8) + (b(p + 4) << 16) + (b(p + 3) << 24)));
        const int64_t prodotto = g * m.ScalaCampo[k];
        v[k] = prodotto >= std::numeric_limits<int32_t>::min() && prodotto <= std::numeric_limits<int32_t>::max()
                   ? static_cast<int32_t>(prodotto)
                   : static_cast<int32_t>(g);
    }
    return v;
}

// The frame's covering length: the last byte any field reads.
int Copertura(const Messaggio& m)
{
    int fine = 6;
    for (size_t k = 0; k < m.TipoCampo.size(); ++k) {
        const QString& t = m.TipoCampo[k];
        const int w = t == "UB" || t == "SB" ? 1 : t == "UW" || t == "SW" ? 2 : t == "SL" ? 5 : 0;
        fine = std::max(fine, m.PosCampo[k] + w - 1);
    }
    return fine;
}

QByteArray TramaCasuale(std::mt19937& g, int lunghezza)
{
    QByteArray t(lunghezza, '\0');
    for (char& c : t)
        c = static_cast<char>(g() & 0xFF);
    return t;
}

void Confronta(const QByteArray& trama, Messaggio m, const char* caso)
{
    SCOPED_TRACE(caso);
    const std::vector<int32_t> atteso = DecodificaDiRiferimento(trama, m);
    DecodificaCampi(trama, m);
    EXPECT_EQ(m.Valore, atteso) << trama.toHex().toStdString();
}

class LayoutCompilatoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaFiltroLive();
    }
    void TearDown() override
    {
        ReimpostaGlobaliCore();
        ReimpostaFiltroLive();
    }
    std::mt19937 g{20261214};
};

TEST_F(LayoutCompilatoTest, GliStessiValoriDelDecoderATestiSuOgniTipoDiTrama)
{
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    ASSERT_GE(Messaggi.size(), 16u);
    for (const Messaggio& m : Messaggi) {
        ASSERT_TRUE(m.Layout) << "compiled when the table was read";
        const int n = Copertura(m);
        for (int i = 0; i < 20; ++i) {
            Confronta(TramaCasuale(g, n), m, "whole frame");
            Confronta(TramaCasuale(g, n / 2), m, "short frame");
        }
        Confronta(QByteArray(), m, "empty frame");
    }

    // Unknown codes (lower case, other texts), a 4-byte field and scales that overflow.
    Messaggio strano = MessaggioDaCampi(1, "X", "UB,6,1;ub,7,3;U8,8,1;SL,8,100000;SW,13,-70000;XX,14,2;SB,15,-1;UW,16,0");
    strano.Valore = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 50; ++i)
        Confronta(TramaCasuale(g, 18), strano, "unknown types, overflow");
    Confronta(TramaCasuale(g, 12), strano, "short unknown types");
}

// A layout changed after it was compiled is compiled again (the tests and
// the tools build and change layouts by hand).
TEST_F(LayoutCompilatoTest, UnLayoutCambiatoDopoLaCompilazioneVieneRicompilato)
{
    Messaggio m = MessaggioDaCampi(1, "X", "UB,6,1;UB,7,1");
    CompilaLayout(m);
    const QByteArray trama = QByteArray::fromHex("420106010080FF00");
    m.TipoCampo[1] = QStringLiteral("SB");
    Confronta(trama, m, "type changed");
    DecodificaCampi(trama, m);
    EXPECT_EQ(m.Valore[1], -1);
    m.TipoCampo.push_back("UW");
    m.PosCampo.push_back(6);
    m.ScalaCampo.push_back(1);
    m.Valore.push_back(0);
    DecodificaCampi(trama, m);
    EXPECT_EQ(m.Valore[2], 0xFF80);
    // Encoding follows the same layout.
    QByteArray payload;
    CodificaMessaggio(payload, m);
    EXPECT_EQ(payload.size(), 4);
}

// The smoothed copy taken over by values gives what a whole copy gives.
TEST_F(LayoutCompilatoTest, LaCopiaLisciataPerValoriEUgualeAllaCopiaIntera)
{
    KLambda = 3;
    KPressure = 7;
    Messaggio live = MessaggioDaCampi(MsgLive, "CMD_READ_MEM1", CampiLive);
    CompilaLayout(live);
    Messaggio riferimento = live;
    Messaggio filtratoDiRiferimento;
    const int n = Copertura(live);
    for (int i = 0; i < 60; ++i) {
        const QByteArray trama = TramaCasuale(g, n);
        live.Risposta = trama;
        DecodificaRisposta(trama, live);
        const Messaggio veloce = MessaggioLiveFiltrato;

        // The same step with the copy forced whole.
        std::swap(MessaggioLiveFiltrato, filtratoDiRiferimento);
        MessaggioLiveFiltrato.Layout.reset();
        riferimento.Risposta = trama;
        DecodificaRisposta(trama, riferimento);
        std::swap(MessaggioLiveFiltrato, filtratoDiRiferimento);

        ASSERT_EQ(veloce.Valore, filtratoDiRiferimento.Valore) << i;
        ASSERT_EQ(veloce.Risposta, trama);
        ASSERT_EQ(veloce.TipoCampo, live.TipoCampo);
        ASSERT_EQ(veloce.Tempo, 0);
        ASSERT_EQ(live.Valore, riferimento.Valore);
    }
}

} // namespace
