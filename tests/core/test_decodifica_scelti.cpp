// The decode of a few chosen fields of a reply (what the trace reader uses):
// each chosen field as the decode of the whole reply gives it, the others
// and their marks left as they were.
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"
#include "files/FileConfigurazione.h"
#include "logger/Registrazione.h"
#include "support/Supporto.h"

#include <gtest/gtest.h>

namespace {

class DecodificaCampiScelti : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaFiltroLive();
        ReimpostaRegistrazioneLogger();
    }

    // Every field type, at the frame's first byte, inside it and at its last
    // byte; one of an unknown type, one before the frame, one after it.
    static Messaggio Campi()
    {
        Messaggio m;
        m.Tipo = 99; // no post-processing
        m.TipoCampo = {"UB", "SB", "UW", "SW", "SL", "UB", "XX", "UB", "UW", "SW"};
        m.PosCampo = {1, 7, 8, 10, 11, 16, 6, 0, 16, 17};
        m.ScalaCampo = {1, 1, 3, -2, 1, 10, 1, 1, 1, 1};
        m.Valore = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -10};
        return m;
    }
};

// The frame of 16 bytes the table's fields lie in (field 5 takes its last,
// field 8 and 9 run past it).
QByteArray Trama16() { return QByteArray::fromHex("4201100C00F3FE3412CDAB0102030405"); }

TEST_F(DecodificaCampiScelti, EachChosenFieldAsTheWholeDecodeGivesIt)
{
    const QByteArray intera = Trama16();
    const struct Caso {
        const char* nome;
        QByteArray risposta;
        std::vector<int> scelti;
    } casi[] = {
        {"every field", intera, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"the frame's first and last byte", intera, {0, 5}},
        {"a signed word with a negative scale, a long", intera, {3, 4}},
        {"in any order, twice", intera, {4, 1, 4, 2}},
        {"an unknown type, before and after the frame", intera, {6, 7, 8, 9}},
        {"no such field", intera, {-1, 10, 1000}},
        {"none", intera, {}},
        {"a short reply: the long and the last byte missing", intera.left(13), {0, 2, 3, 4, 5}},
        {"a reply ending inside a word", intera.left(8), {2, 1}},
        {"an empty reply", QByteArray(), {0, 1, 2, 3, 4, 5}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const Messaggio prima = Campi();
        Messaggio tutti = prima;
        std::vector<bool> freschi;
        DecodificaCampi(c.risposta, tutti, &freschi);

        Messaggio scelti = prima;
        scelti.Tempo = 44;
        // Marks left from an earlier reply: only the chosen fields' change.
        std::vector<bool> marcati(prima.Valore.size(), true);
        ::DecodificaCampiScelti(c.risposta, scelti, c.scelti, marcati);
        EXPECT_EQ(scelti.Tempo, 0);
        for (size_t k = 0; k < prima.Valore.size(); ++k) {
            SCOPED_TRACE(k);
            const bool scelto = std::find(c.scelti.begin(), c.scelti.end(), int(k)) != c.scelti.end();
            EXPECT_EQ(scelti.Valore[k], scelto ? tutti.Valore[k] : prima.Valore[k]);
            // An unknown type is no field of the reply: its mark stays.
            const bool tenuto = !scelto || prima.TipoCampo[k] == "XX";
            EXPECT_EQ(marcati[k], tenuto ? true : bool(freschi[k]));
        }
    }
    // Marks of another size are made anew, all clear but the chosen fields'.
    Messaggio m = Campi();
    std::vector<bool> marcati(3, true);
    ::DecodificaCampiScelti(intera, m, {2}, marcati);
    std::vector<bool> attesi(m.Valore.size(), false);
    attesi[2] = true;
    EXPECT_EQ(marcati, attesi);
    EXPECT_EQ(m.Valore[2], 0x1234 * 3);
}

// A field type changed after the layout was compiled is read as its new type.
TEST_F(DecodificaCampiScelti, AFieldTypeChangedSinceIsDecodedAsTheNewType)
{
    Messaggio m = Campi();
    CompilaLayout(m);
    std::vector<bool> marcati;
    ::DecodificaCampiScelti(Trama16(), m, {1}, marcati);
    EXPECT_EQ(m.Valore[1], -2); // SB 0xFE
    m.TipoCampo[1] = QStringLiteral("UB");
    ::DecodificaCampiScelti(Trama16(), m, {1}, marcati);
    EXPECT_EQ(m.Valore[1], 0xFE);
}

// The engine speed's conversion reads the key state: decoded with it (as the
// trace reader asks), it is the full decode's speed whatever the key state
// an earlier reply left; without it, a stale key state gives another speed.
TEST_F(DecodificaCampiScelti, AConversionReadingAnotherFieldGetsItFromTheSameReply)
{
    AssicuraApplicazione();
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    ASSERT_GT(Messaggi.size(), size_t(MsgLive));
    FattoreRpm = 15000000.0 * 4 / 4;
    const std::vector<int> giri = CampiConversioneLive(32);
    ASSERT_EQ(giri, (std::vector<int>{32, 37}));
    auto Risposta = [](uint8_t chiave) {
        QByteArray d(95, '\0');
        for (int b = 0; b < d.size(); ++b)
            d[b] = char(b * 5 + 1);
        // Frame position p is data byte p - 6 (after the header and a zero).
        const int periodo = Messaggi[MsgLive].PosCampo[32] - 6, stato = Messaggi[MsgLive].PosCampo[37] - 6;
        d[periodo] = char(0x10);
        d[periodo + 1] = char(0x27); // 10000
        d[stato] = char(chiave);
        return TramaRisposta(0x0C, d);
    };
    for (const uint8_t chiavePrima : {0, 1})
        for (const uint8_t chiave : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "key " << int(chiavePrima) << " then " << int(chiave));
            Messaggio intera = Messaggi[MsgLive];
            std::vector<bool> freschi;
            DecodificaCampi(Risposta(chiave), intera, &freschi);
            PostElaboraRispostaPrivata(intera, freschi);

            Messaggio scelta = Messaggi[MsgLive];
            std::vector<bool> marcati;
            ::DecodificaCampiScelti(Risposta(chiavePrima), scelta, giri, marcati);
            PostElaboraRispostaPrivata(scelta, marcati);
            ::DecodificaCampiScelti(Risposta(chiave), scelta, giri, marcati);
            PostElaboraRispostaPrivata(scelta, marcati);
            EXPECT_EQ(scelta.Valore[32], intera.Valore[32]);
            EXPECT_EQ(intera.Valore[32], chiave ? 15000000 / 10000 : 0);

            Messaggio sola = Messaggi[MsgLive];
            sola.Valore[37] = chiavePrima;
            ::DecodificaCampiScelti(Risposta(chiave), sola, {32}, marcati);
            PostElaboraRispostaPrivata(sola, marcati);
            EXPECT_EQ(sola.Valore[32] == intera.Valore[32], chiave == chiavePrima);
        }
}

} // namespace
