// The arithmetic of the calibration's result: the correction in map steps,
// the profiled matrix re-anchored at the operating cell, the line shifted
// through the correction, the minimum-opening check, the steps of a
// correction, and the guards that keep a result outside the map from being
// written.
#include "calibration/FasiTaratura.h"
#include "calibration/MappaTaratura.h"
#include "calibration/Taratura.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "support/TracciaEcu.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MappaTaratura, CorrectionInStepsRoundsDown)
{
    struct Caso {
        int32_t c, passo, b;
    };
    for (const Caso& k : {Caso{-100, 128, -1}, Caso{100, 128, 0}, Caso{384, 128, 3}, Caso{-192, 128, -2},
                          Caso{-128, 128, -1}, Caso{100, 64, 1}, Caso{20000, 128, 156}})
        EXPECT_EQ(PassiMappaTaratura(k.c, k.passo), k.b) << k.c << " / " << k.passo;
}

TEST(MappaTaratura, MatrixIsAnchoredAtTheOperatingCellAndLimited)
{
    // A profile that adds the column index to every cell, and a huge value in
    // one corner: the operating cell (column 5, row 7) holds b, the others
    // keep their difference to it, and the limits act cell by cell.
    TabellaCorrezione t;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 23; ++c)
            t(c, r) = 10 + c;
    t(0, 0) = 1000;
    t(22, 23) = -1000;
    TipoMappa m;
    RiempiMappaTaratura(t, 3, 5, 7, m);
    EXPECT_EQ(int8_t(m(5, 7)), 3);
    EXPECT_EQ(int8_t(m(0, 3)), -2);
    EXPECT_EQ(int8_t(m(22, 3)), 20);
    EXPECT_EQ(int8_t(m(0, 0)), 127);
    EXPECT_EQ(int8_t(m(22, 23)), -128);

    // A flat table beyond the limits: every cell at the limit.
    TabellaCorrezione piatta;
    piatta.Cella.fill(200);
    RiempiMappaTaratura(piatta, 200, 0, 0, m);
    for (uint8_t b : m.Byte)
        ASSERT_EQ(int8_t(b), 127);
    piatta.Cella.fill(-300);
    RiempiMappaTaratura(piatta, -300, 0, 0, m);
    for (uint8_t b : m.Byte)
        ASSERT_EQ(int8_t(b), -128);
}

TEST(MappaTaratura, LineIsShiftedThroughTheCorrectionAtTheIdleTime)
{
    TipoTabellaCorrezioni t{};
    for (int k = 0; k < VociTabellaCorrezioni; ++k)
        t[std::size_t(k)] = 0.5f - 0.01f * float(k);
    const TipoTabellaCorrezioni prima = t;
    // Idle petrol time 2770 µs: entry 21, which must become 0.384 ms.
    ASSERT_TRUE(SpostaTabellaTaratura(384, 2770, t));
    const float delta = 0.384f - prima[21];
    EXPECT_FLOAT_EQ(t[21], 0.384f);
    for (int k = 0; k <= 172; ++k)
        EXPECT_FLOAT_EQ(t[std::size_t(k)], std::max(0.0f, prima[std::size_t(k)] + delta)) << k;
    EXPECT_EQ(t[172], 0.0f); // pushed below 0
    for (int k = 173; k <= 179; ++k)
        EXPECT_EQ(t[std::size_t(k)], prima[std::size_t(k)]) << k;
    EXPECT_EQ(t[180], t[0]);
    for (int k = 181; k < VociTabellaCorrezioni; ++k)
        EXPECT_EQ(t[std::size_t(k)], prima[std::size_t(k)]) << k;

    // A negative correction floors the idle entry at 0 too.
    TipoTabellaCorrezioni n = prima;
    ASSERT_TRUE(SpostaTabellaTaratura(-256, 2770, n));
    EXPECT_EQ(n[21], 0.0f);

    // Entry 179 is the last the line holds; 180 would be the offset.
    TipoTabellaCorrezioni fuori = prima;
    EXPECT_TRUE(SpostaTabellaTaratura(0, 179 * 128 + 127, fuori));
    fuori = prima;
    EXPECT_FALSE(SpostaTabellaTaratura(0, 180 * 128, fuori));
    EXPECT_EQ(fuori, prima);
}

class RisultatoTaratura : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaTaratura();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliRetta();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
        ImpostaPercorsi(QStringLiteral("/nonexistent-base-folder"));
    }
    void TearDown() override
    {
        ReimpostaTaratura();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliRetta();
        ReimpostaGlobaliCore();
    }
    static void Live(int campo, int32_t v) { ImpostaCampoTaratura(MsgLive, campo, v); }
};

TEST_F(RisultatoTaratura, OperatingPointOrIdleTimeOutsideTheMapBuildsNothing)
{
    struct Caso {
        bool retta;
        int32_t f50, f51;
        double tara;
        bool costruita;
    };
    const Caso casi[] = {
        {false, 23, 22, 0, true},     {false, 24, 0, 0, false},     {false, -1, 0, 0, false},
        {false, 0, 23, 0, false},     {false, 0, -1, 0, false},     {true, 0, 0, 179 * 128, true},
        {true, 0, 0, 180 * 128, false}, {true, 99, 99, 2770, true}, // line mode ignores the cell
    };
    for (const Caso& k : casi) {
        ReimpostaGlobaliMappa();
        MappaCorrezione.Byte.fill(0x55);
        MappaCorrezioneUndo.Byte.fill(0x66);
        MatSoglie[15] = k.retta ? 0x4 : 0;
        Live(50, k.f50);
        Live(51, k.f51);
        TempoBenzinaTara = k.tara;
        ImpostaCampoTaratura(MsgStato, 6, 384);
        QString nota;
        EXPECT_EQ(CostruisciMappaTaratura(&nota), k.costruita) << k.f50 << " " << k.f51 << " " << k.tara;
        if (!k.costruita) {
            for (uint8_t b : MappaCorrezione.Byte)
                ASSERT_EQ(b, 0x55);
            for (uint8_t b : MappaCorrezioneUndo.Byte)
                ASSERT_EQ(b, 0x66);
        }
    }
}

TEST_F(RisultatoTaratura, MatrixWithoutProfileIsFlatAndTheUndoCopyIsEmptied)
{
    Live(50, 2);
    Live(51, 20);
    ImpostaCampoTaratura(MsgStato, 6, -100);
    PassoCorrezione = 128;
    QString nota;
    ASSERT_TRUE(CostruisciMappaTaratura(&nota));
    EXPECT_TRUE(nota.isEmpty());
    for (int k = 0; k < ByteMappa; ++k) {
        ASSERT_EQ(int8_t(MappaCorrezione.Byte[std::size_t(k)]), -1) << k;
        ASSERT_EQ(MappaCorrezioneUndo.Byte[std::size_t(k)], 0xFF) << k;
    }
    EXPECT_EQ(MatSoglie[15] & 0x4, 0);
}

TEST_F(RisultatoTaratura, RefusedProfileLeavesTheMapFlatWithoutABox)
{
    QTemporaryDir base;
    ImpostaPercorsi(base.path());
    QDir(base.path()).mkpath(QStringLiteral("lng"));
    ScriviFileProva(base.filePath(QStringLiteral("lng/PROFI_GPL.coe")), "[div_fact]\r\n0\r\n");
    RegistroBox box;
    Live(50, 3);
    Live(51, 4);
    ImpostaCampoTaratura(MsgStato, 6, 256);
    PassoCorrezione = 128;
    CaricaDizionarioNumerato(base);
    OffsetLinguaTune = 0;
    QString nota;
    ASSERT_TRUE(CostruisciMappaTaratura(&nota));
    // The page's text from the dictionary: the refusal, the file, the reason.
    EXPECT_TRUE(nota.startsWith(QStringLiteral("V65 "))) << nota.toStdString();
    EXPECT_TRUE(nota.contains(QStringLiteral("PROFI_GPL.coe"))) << nota.toStdString();
    EXPECT_TRUE(nota.endsWith(QStringLiteral("\r\nV76"))) << nota.toStdString();
    EXPECT_TRUE(box.mostrati.empty());
    for (uint8_t b : MappaCorrezione.Byte)
        ASSERT_EQ(int8_t(b), 2);
}

TEST_F(RisultatoTaratura, LineModeKeepsTheLineBitAndPacksTheShiftedTable)
{
    MatSoglie[15] = 0x4 | 0x8;
    for (int k = 0; k < VociTabellaCorrezioni; ++k)
        TabellaCorrezioni[std::size_t(k)] = 0.2f;
    TempoBenzinaTara = 2770;
    ImpostaCampoTaratura(MsgStato, 6, 384);
    QTemporaryDir diz;
    CaricaDizionarioNumerato(diz);
    OffsetLinguaTune = 0;
    // The line page: back on its default points, then the new line drawn animated.
    Retta.X.fill(9.0f);
    Retta.Arricchimento.fill(1.0f);
    ModelloRetta standard;
    DisponiMatriceModDefault(standard);
    std::vector<std::string> pagina;
    Pagine = ServiziPagine{};
    Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni = [&pagina, standard] {
        EXPECT_EQ(Retta.X, standard.X);
        EXPECT_EQ(Retta.Arricchimento, standard.Arricchimento);
        pagina.push_back("points");
    };
    Pagine.FrmRetta_PlottaAnimata = [&pagina] { pagina.push_back("animated"); };
    QString nota;
    ASSERT_TRUE(CostruisciMappaTaratura(&nota));
    Pagine = ServiziPagine{};
    EXPECT_EQ(pagina, (std::vector<std::string>{"points", "animated"}));
    // No system configuration: the table in memory was shifted, and the
    // note says the line-mode reason.
    EXPECT_EQ(nota, QStringLiteral("V75"));
    EXPECT_EQ(MatSoglie[15], 0x4 | 0x8);
    TipoTabellaCorrezioni letta{};
    EstraiTabellaDaMappa(MappaCorrezione, letta);
    EXPECT_NEAR(letta[21], 0.384f, 0.008f);
    EXPECT_NEAR(letta[0], 0.384f, 0.008f);
    EXPECT_NEAR(letta[175], 0.2f, 0.008f);
}

TEST_F(RisultatoTaratura, MinimumOpeningCheck)
{
    // 4 cylinders, minimum 2000 µs; injectors 0..3 petrol times and applied
    // corrections; injector 1 inactive.
    ImpostaCampoTaratura(MsgConfigurazione, 1, 4);
    ImpostaCampoTaratura(MsgConfigurazione, 36, 2000);
    const int32_t stati[] = {1, 0, 2, 1};
    const int32_t tempi[] = {2500, 100, 2100, 2400};
    const int32_t corr[] = {0, 0, 0, -300};
    for (int i = 0; i < 4; ++i) {
        ImpostaCampoTaratura(MsgConfigurazione, 16 - i, stati[i]);
        Live(15 - i, tempi[i]);
        Live(31 - i, corr[i]);
    }
    PassoCorrezione = 128;
    struct Caso {
        int32_t proposta;
        bool esito;
        int32_t risultato;
    };
    // Injector 1 (inactive, 100 µs) never counts. -100 takes injector 2 just
    // to the minimum. -128 leaves injector 2 short: round(-100 / 128) steps.
    // -512 leaves injector 0 short first (1988): round(-500 / 128) = -4 steps.
    for (const Caso& k : {Caso{0, true, 0}, Caso{-100, true, -100}, Caso{-128, false, -128},
                          Caso{-512, false, -512}, Caso{256, true, 256}}) {
        int32_t c = k.proposta;
        EXPECT_EQ(ControllaMinimaApertura(c), k.esito) << k.proposta;
        EXPECT_EQ(c, k.risultato) << k.proposta;
    }
    // The first short injector gives the limit.
    Live(15, 1500);
    int32_t c = 0;
    EXPECT_FALSE(ControllaMinimaApertura(c));
    EXPECT_EQ(c, 512); // (2000 - 1500) / 128 = 3.9 -> 4 steps
    // No cylinders: nothing to check.
    ImpostaCampoTaratura(MsgConfigurazione, 1, 0);
    c = -5000;
    EXPECT_TRUE(ControllaMinimaApertura(c));
    EXPECT_EQ(c, -5000);
}

TEST_F(RisultatoTaratura, CorrectionsAreWholeSteps)
{
    struct Caso {
        int32_t passo;
        double c;
        int32_t atteso;
    };
    for (const Caso& k : {Caso{128, 64, 0}, Caso{128, 100, 128}, Caso{64, 100, 128}, Caso{128, 192, 256},
                          Caso{128, -64, 0}, Caso{128, -65, -128}, Caso{64, 96, 128}, Caso{64, 32, 0}}) {
        PassoCorrezione = k.passo;
        EXPECT_EQ(CorrezioneAPassi(k.c), k.atteso) << k.c << " / " << k.passo;
    }
}

} // namespace
