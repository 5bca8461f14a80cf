// The arithmetic of the compensation tables: texts, frames, step editor,
// value entry, fill rules and markers.
#include "core/Codec.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/RisposteSimulate.h"
#include "support/Supporto.h"
#include "ui/tuning/TabelleCompensazione.h"

#include <gtest/gtest.h>

namespace {

// Works on the messages read from data/bin/SetCom.ini with no window; each test starts and ends
// with the core globals reset.
class TabelleCompensazioneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 14u);
        // The four table messages must be long enough to hold a full table.
        for (int n : {7, 8, 9, 13})
            ASSERT_GE(Messaggi[n].NumeroCampi(), ValoriMinimiTabella);
    }
    void TearDown() override { ReimpostaGlobaliCore(); }

    static Messaggio& M(int tabella) { return Messaggi[Definizione(tabella).messaggio]; }
    // Splits the interleaved fields: even field 2k is axis point k, and odd field 2k+1 is its per
    // cent.
    static ValoriTabella Valori(int tabella)
    {
        ValoriTabella v;
        for (int k = 0; k < PuntiTabella; ++k) {
            v.asse[k] = M(tabella).Valore[2 * k];
            v.percento[k] = M(tabella).Valore[2 * k + 1];
        }
        return v;
    }
};

TEST_F(TabelleCompensazioneTest, TestiDaiMessaggi)
{
    // Pressure and lean-out axes are shown divided by 1000, 1500 as "1.5" and 2250 as "2.25"; the
    // gas axis is shown as held, -20 as "-20".
    M(TabPressione).Valore[0] = 1500;
    M(TabPressione).Valore[2] = 2250;
    M(TabPressione).Valore[1] = -7;
    M(TabSmagrimento).Valore[4] = 2500;
    M(TabTempGas).Valore[0] = -20;
    TestiTabella t;
    ASSERT_TRUE(TestiDaMessaggio(TabPressione, M(TabPressione), t, QLocale::c()));
    EXPECT_EQ(t.asse[0], "1.5");
    EXPECT_EQ(t.asse[1], "2.25");
    EXPECT_EQ(t.percento[0], "-7");
    ASSERT_TRUE(TestiDaMessaggio(TabSmagrimento, M(TabSmagrimento), t, QLocale::c()));
    EXPECT_EQ(t.asse[2], "2.5");
    ASSERT_TRUE(TestiDaMessaggio(TabTempGas, M(TabTempGas), t, QLocale::c()));
    EXPECT_EQ(t.asse[0], "-20");
    // The locale's separator, both ways.
    const QLocale it(QLocale::Italian);
    ASSERT_TRUE(TestiDaMessaggio(TabPressione, M(TabPressione), t, it));
    EXPECT_EQ(t.asse[1], "2,25");
    EXPECT_EQ(ValoreCella(TabPressione, 0, "2,25", it), 2250);
    // A message too short gives no texts.
    Messaggio corto;
    corto.Valore.resize(10);
    EXPECT_FALSE(TestiDaMessaggio(TabTempGas, corto, t));
    EXPECT_TRUE(TramaTabella(TabTempGas, corto, {}, true).isEmpty());
}

TEST_F(TabelleCompensazioneTest, TramaComeLaCodificaDelMessaggio)
{
    struct Caso {
        int tabella;
        int32_t abilitazione; // held in the message
        int32_t ultimo;       // held in the message
        bool abilitata;       // the box
        std::optional<int32_t> conteggio;
        int32_t ultimoAtteso;
    };
    const Caso casi[] = {
        {TabTempGas, 2, 5, true, std::nullopt, 1},      // any non-zero reads as on, written as 1
        {TabTempRid, 1, 1, false, std::nullopt, 0},     // last value follows the flag
        {TabPressione, 0, 17, true, std::nullopt, 17},  // message 9's last value passes through
        {TabSmagrimento, 1, 40, true, std::nullopt, 40}, // no count chosen: kept
        {TabSmagrimento, 1, 7, false, 12, 12},           // the chosen count
    };
    for (const Caso& c : casi) {
        Messaggio& m = M(c.tabella);
        const int L = m.NumeroCampi() - 1;
        m.Valore[L - 1] = c.abilitazione;
        m.Valore[L] = c.ultimo;
        EXPECT_EQ(AbilitazioneDaMessaggio(m), c.abilitazione != 0);
        ValoriTabella v = Valori(c.tabella);
        v.asse[3] = 30;
        v.percento[4] = -9;
        const QByteArray trama = TramaTabella(c.tabella, m, v, c.abilitata, c.conteggio);
        // The expected frame is the message itself with the two edited points, the flag from the
        // box and the expected last value, encoded and wrapped with 0x41, 0x02 and the table's
        // command.
        Messaggio atteso = m;
        // Axis point 3 is field 6, and per-cent point 4 is field 9.
        atteso.Valore[6] = 30;
        atteso.Valore[9] = -9;
        atteso.Valore[L - 1] = c.abilitata ? 1 : 0;
        atteso.Valore[L] = c.ultimoAtteso;
        QByteArray dati;
        CodificaMessaggio(dati, atteso);
        EXPECT_EQ(trama, CreaTrama(0x41, 0x02, Definizione(c.tabella).comando, dati)) << c.tabella;
        // Byte 3 of the frame is the table's command.
        EXPECT_EQ(static_cast<uint8_t>(trama[3]), Definizione(c.tabella).comando);
    }
    EXPECT_EQ(Definizione(TabTempGas).comando, 0x3A);
    EXPECT_EQ(Definizione(TabTempRid).comando, 0x39);
    EXPECT_EQ(Definizione(TabPressione).comando, 0x3B);
    EXPECT_EQ(Definizione(TabSmagrimento).comando, 0x5E);
    // The axis as shown goes back as mbar and µs.
    EXPECT_EQ(ValoreCella(TabPressione, 0, "1.25"), 1250);
    EXPECT_EQ(ValoreCella(TabSmagrimento, 0, "2.5"), 2500);
    EXPECT_EQ(ValoreCella(TabTempGas, 1, "12.5"), 12); // halves to even
    EXPECT_EQ(ValoreCella(TabTempGas, 1, "abc"), 0);
}

TEST_F(TabelleCompensazioneTest, OfflineLeRisposteSimulateHannoLunghezzaEComando)
{
    struct Caso {
        int tabella;
        int scelta;
        QByteArray* trama;
        int lunghezza;
        uint8_t comando;
    };
    const Caso casi[] = {{TabTempGas, 1, &TramaComGas, 36, 0x37},
                         {TabTempRid, 2, &TramaComRid, 36, 0x36},
                         {TabPressione, 3, &TramaComPress, 68, 0x38},
                         {TabSmagrimento, 4, &TramaComSmag, 68, 0x5D}};
    for (const Caso& c : casi) {
        ValoriTabella v = Valori(c.tabella);
        v.percento[0] = 11;
        *c.trama = TramaTabella(c.tabella, M(c.tabella), v, true);
        CompensazioneScelta = c.scelta;
        TramePreparateOffline(15);
        const QByteArray& r = M(c.tabella).Risposta;
        ASSERT_GT(r.size(), 4) << c.tabella;
        // The answer carries its length at byte 2 and its command at byte 3.
        EXPECT_EQ(static_cast<uint8_t>(r[2]), c.lunghezza);
        EXPECT_EQ(static_cast<uint8_t>(r[3]), c.comando);
        // The per cent 11 from the frame lands in field 1 of the message, and the frame is
        // consumed.
        EXPECT_EQ(M(c.tabella).Valore[1], 11);
        EXPECT_TRUE(c.trama->isEmpty());
    }
}

TEST_F(TabelleCompensazioneTest, PassiConIntervalliEVicini)
{
    struct Caso {
        int tabella, riga, colonna;
        int32_t valore;
        bool piu, shift;
        Vicini vicini;
        int32_t atteso;
    };
    // Worked: gas per cent 98 steps to 99, while 100 stays 100; pressure per cent -95 with Shift
    // stops at -100; gas axis 120 with Shift reaches 127, and TabTempRid -125 falls to -127; an
    // empty Vicini checks the range only.
    const Caso casi[] = {
        {TabTempGas, 1, 3, 98, true, false, {}, 99},
        {TabTempGas, 1, 3, 100, true, false, {}, 100},
        {TabPressione, 1, 3, -95, false, true, {}, -100},
        {TabTempGas, 0, 15, 120, true, true, {std::nullopt, 110}, 127},
        {TabTempRid, 0, 1, -125, false, true, {-100, std::nullopt}, -127},
        {TabTempGas, 0, 4, 40, true, false, {41, 30}, 40},         // right neighbour pulls back
        {TabPressione, 0, 3, 1500, false, true, {1600, 1450}, 1460}, // left check raises
        {TabPressione, 0, 3, 1500, true, false, {1500, 1510}, 1520}, // both: the left decides
        {TabSmagrimento, 0, 15, 3000, false, true, {std::nullopt, 5000}, 2500}, // an end: range only
        {TabSmagrimento, 0, 14, 20000, true, false, {std::nullopt, 19950}, 20000},
        {TabSmagrimento, 0, 1, 1000, true, false, {1100, std::nullopt}, 1000},
        {TabPressione, 0, 2, 0, false, false, {}, 0},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(PassoCella(c.tabella, c.riga, c.colonna, c.valore, c.piu, c.shift, c.vicini), c.atteso)
            << c.tabella << " " << c.riga << " " << c.colonna << " " << c.valore;
    EXPECT_EQ(TestoCella(TabPressione, 0, 1460), "1.46");
    EXPECT_EQ(TestoCella(TabSmagrimento, 0, 2600), "2.6"); // the lean-out axis: one decimal
}

TEST_F(TabelleCompensazioneTest, InserimentoDiValori)
{
    struct Caso {
        int tabella, riga, colonna;
        int32_t tipo;
        float e;
        QString cella;
        Vicini vicini;
        QString atteso;
    };
    // Tipo 1 adds, 2 applies a per cent and 3 sets the value, as the cases show: 10 plus 50 per
    // cent is 15, an absolute 50 between neighbours 45 and 5 is held to 44, and absolute 127 on
    // the pressure axis is held to 4000 mbar.
    const Caso casi[] = {
        {TabTempGas, 1, 5, 3, -120, "0", {}, "-100"},
        {TabTempGas, 1, 5, 1, -60, "-60", {}, "-100"},
        {TabPressione, 1, 5, 3, 55.4f, "0", {}, "55"},
        {TabSmagrimento, 1, 5, 1, -60, "-60", {}, "-100"},
        {TabPressione, 0, 5, 2, 10, "2", {3000, 1000}, "2.2"},
        {TabTempGas, 0, 5, 3, 50, "10", {45, 5}, "44"},
        {TabTempGas, 0, 5, 2, 50, "10", {}, "15"},
        {TabPressione, 0, 5, 3, 127, "1", {}, "4"},          // held to 4000 mbar
        {TabSmagrimento, 0, 1, 3, 9, "1", {5000, std::nullopt}, "9"}, // column 1 is an end for the entry
        {TabSmagrimento, 0, 15, 3, 0.5f, "8", {std::nullopt, 6000}, "0.5"},
        {TabSmagrimento, 0, 7, 3, 9, "1", {5000, 4000}, "4.9"},
    };
    for (const Caso& c : casi) {
        auto t = TestoDaInserimento(c.tabella, c.riga, c.colonna, c.tipo, c.e, c.cella, c.vicini, QLocale::c());
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(*t, c.atteso) << c.tabella << " " << c.riga << " " << c.tipo << " " << c.e;
    }
    // Tipo 0 is no entry, so it gives no text.
    EXPECT_FALSE(TestoDaInserimento(TabTempGas, 1, 5, 0, 3, "1", {}).has_value());
}

TEST_F(TabelleCompensazioneTest, RiempimentiDelloSmagrimento)
{
    // Only the two ends count: every inner point starts at 99 and is overwritten.
    auto conEstremi = [](int32_t a, int32_t b) {
        std::array<int32_t, PuntiTabella> p{};
        p.fill(99);
        p[0] = a;
        p[14] = b;
        return p;
    };
    // Inner points are the linear blend truncated toward zero: going up, point 3 is 10*3/14 =
    // 2.14, giving 2; going down, point 8 is 10 - 160/14 = -1.43, giving -1, not -2.
    const std::array<int32_t, PuntiTabella> su = {0, 0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 7, 8, 9, 10};
    EXPECT_EQ(RiempiPercentuali(conEstremi(0, 10)), su);
    const std::array<int32_t, PuntiTabella> giu = {10, 8, 7, 5, 4, 2, 1, 0, -1, -2, -4, -5, -7, -8, -10};
    EXPECT_EQ(RiempiPercentuali(conEstremi(10, -10)), giu);

    std::array<double, PuntiTabella> ms{};
    ms.fill(42);
    ms[0] = 1.0;
    ms[14] = 8.0;
    const auto r = RiempiAsse(ms);
    // 1.0 to 8.0 over 14 steps gives 0.5 per point.
    for (int m = 1; m < 14; ++m)
        EXPECT_DOUBLE_EQ(r[m], 1.0 + 0.5 * m) << m;
    // With equal ends of 2.34 the inner points come out as 2.3, one decimal, while the ends may
    // keep 2.34.
    ms[0] = ms[14] = 2.34;
    for (double v : RiempiAsse(ms))
        EXPECT_TRUE(v == 2.34 || v == 2.3);
    EXPECT_DOUBLE_EQ(RiempiAsse(ms)[7], 2.3);
}

TEST_F(TabelleCompensazioneTest, ColonneDeiMarcatori)
{
    // Columns clamp to 0..15: -3 gives 0 and 20 gives 15, while gas 4 gives column 4.
    EXPECT_EQ(ColonnaMarcatore(TabTempRid, -3), 0);
    EXPECT_EQ(ColonnaMarcatore(TabTempRid, 20), 15);
    EXPECT_EQ(ColonnaMarcatore(TabTempGas, 4), 4);
    EXPECT_EQ(ColonnaMarcatore(TabSmagrimento, 0x37), 7);
    EXPECT_EQ(ColonnaMarcatore(TabSmagrimento, 0x3F), 15);
    // These are the live-message fields each table's marker reads from.
    EXPECT_EQ(CampoMarcatore(TabTempRid), 45);
    EXPECT_EQ(CampoMarcatore(TabTempGas), 46);
    EXPECT_EQ(CampoMarcatore(TabPressione), 47);
    EXPECT_EQ(CampoMarcatore(TabSmagrimento), 44);
}

} // namespace

#include "ui/tuning/LayoutCompensa.h"

namespace {

TEST(LayoutCompensaTest, CorniciGrigliaEColonne)
{
    const LayoutCompensaTwips l = LayoutCompensa(LarghezzaCompensa, AltezzaCompensa);
    const int G = 164; // 2 % of 8205
    // The first frame starts one gap down, spans the width between the two margins and is 1559
    // high; each next frame starts one gap below the last.
    EXPECT_EQ(l.cornici[0], QRect(MargineCompensa, G, LarghezzaCompensa - 2 * MargineCompensa, 1559));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(l.cornici[i].top(), l.cornici[i - 1].bottom() + 1 + G);
    EXPECT_EQ(l.ripristina.top(), l.cornici[3].bottom() + 1 + G);
    // The restore label sits 75 to the right of the button, centred on the same line.
    EXPECT_EQ(l.etichettaRipristina.left(), l.ripristina.right() + 1 + 75);
    EXPECT_EQ(l.etichettaRipristina.center().y(), l.ripristina.center().y());
    EXPECT_LE(l.ripristina.bottom(), AltezzaCompensa);
    // Inside a frame: the box, then the grid below it; the grid fits.
    EXPECT_EQ(l.casella.top(), 31 + 300);
    EXPECT_EQ(l.griglia.top(), l.casella.bottom() + 1 + 31);
    EXPECT_LE(l.griglia.bottom(), l.cornici[0].height());
    EXPECT_LE(l.larghezzaColonna0 + 15 * l.larghezzaColonna, l.griglia.width());
    // Two rows fill the grid height less 60, within one unit of rounding.
    EXPECT_NEAR(2 * l.altezzaRiga, l.griglia.height() - 60, 1);
    // Column k of the marker is the left edge of grid column k + 1.
    EXPECT_EQ(SinistraMarcatore(l, 0), l.griglia.x() + l.larghezzaColonna0);
    EXPECT_EQ(SinistraMarcatore(l, 15), l.griglia.x() + l.larghezzaColonna0 + 15 * l.larghezzaColonna);
    // The lean-out controls stay inside the frame, right of the box.
    EXPECT_GT(l.conteggio.left(), l.casella.right());
    EXPECT_LE(l.riempiPercento.right(), l.griglia.right());
}

} // namespace
