// Measuring the firing order and turning it into the injection sequence.
#include "FixtureScritture.h"
#include "support/TracciaEcu.h"

#include "core/Pipe.h"
#include "ecu/Modifiche.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/Sequenza.h"
#include "ecu/Transazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"

namespace {

class SequenzaTest : public FixtureScritture {
protected:
    // Optionally starts the simulated engine, then connects and reads message 3 so the cylinder
    // count is known. It leaves the link in mode 1 with an empty trace and sets the text the page
    // shows when measurement is impossible.
    void Prepara(BancoSim& b, bool motoreAcceso)
    {
        if (motoreAcceso) {
            b.ecu().keyOn();
            ASSERT_TRUE(b.ecu().start());
            b.Avanza(5000); // settle at idle
        }
        ASSERT_TRUE(b.Connetti());
        ASSERT_TRUE(Transazione::LeggiMessaggio(3));
        QByteArray r;
        ASSERT_EQ(InviaComando(CmdPipeModoLink, QByteArray(1, 1), AttesaPipe_usec, r), PipeOk);
        b.PulisciTraccia();
        Pagine.FrmSeqInj_STR_IMPOSSIBILE = [] { return QStringLiteral("Sequence measurement impossible"); };
    }
};

TEST_F(SequenzaTest, MeasuresUnderTheLongWaitAndWritesTheSequence)
{
    sim::Scenario s;
    s.firingOrder = {0, 2, 3, 1};
    BancoSim b(s);
    Prepara(b, true);
    ModificheMessaggio15 = {{9, 6, 0}};

    // The measurement is code 0x5C with the cylinder count 4 as its one-byte parameter, as step 2
    // below checks.
    ASSERT_TRUE(AcquisisciSequenza(0x5C, 4));

    const auto p = Passi(b);
    // The expected steps are mode 2, the long wait, the 0x5C measurement, the normal wait, the
    // 0x6E read of message 15, and mode 1.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_TRUE(E_Modo(p[0], 2));
    EXPECT_EQ(p[1].pipe, 8);
    EXPECT_EQ(p[1].payload.toHex().toUpper(), QByteArray("D0070000"));
    EXPECT_EQ(p[2].ecu, 0x5C);
    EXPECT_EQ(p[2].payload, QByteArray(1, 4));
    EXPECT_EQ(p[3].pipe, 8);
    EXPECT_EQ(p[3].payload.toHex().toUpper(), QByteArray("64000000"));
    EXPECT_EQ(p[4].ecu, 0x6E);
    EXPECT_TRUE(E_Modo(p[5], 1));
    EXPECT_TRUE(FormaVuota(ModificheMessaggio15));
    // Field 78 at 0 marks a measurement that found the order, and the order itself lies in fields
    // 79 onward.
    EXPECT_EQ(Messaggi[15].Valore[78], 0);

    ASSERT_EQ(Messaggi[3].Valore[1], 4);
    ASSERT_TRUE(CreaSequenzaIniezione());
    EXPECT_TRUE(b.box.mostrati.empty());
    ASSERT_TRUE(ScriviMessaggio15());
    // Each field 6 + k holds the cylinder fired after cylinder k. The order 0, 2, 3, 1 gives 0→2,
    // 1→0, 2→3 and 3→1, and the unused cylinders 4 to 7 point to themselves.
    const int attesi[8] = {2, 0, 3, 1, 4, 5, 6, 7};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(b.ecu().get(15, 6 + k), attesi[k]) << k;
}

TEST_F(SequenzaTest, AnEngineThatDoesNotRunMakesTheMeasurementImpossible)
{
    BancoSim b;
    Prepara(b, false);
    const QByteArray prima = b.ecu().messageData(15);
    ASSERT_TRUE(AcquisisciSequenza(0x5C, 4));
    EXPECT_EQ(Messaggi[15].Valore[78], 1);

    // Field 78 at 1 makes the build fail with a single box offering only Ok.
    EXPECT_FALSE(CreaSequenzaIniezione());
    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_EQ(b.box.mostrati[0].testo, QStringLiteral("Sequence measurement impossible"));
    EXPECT_EQ(b.box.mostrati[0].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_TRUE(FormaVuota(ModificheMessaggio15));
    // Writing the list now keeps the fitter's sequence.
    ASSERT_TRUE(ScriviMessaggio15());
    // Fields 6 to 13 keep the values the ECU held before the measurement.
    for (int k = 6; k <= 13; ++k)
        EXPECT_EQ(b.ecu().get(15, k), sim::readField(prima, 15, k)) << k;
}

TEST_F(SequenzaTest, AFailedMeasurementSetsTheNormalWaitAndGivesTheModeBack)
{
    BancoSim b;
    Prepara(b, true);
    ASSERT_TRUE(b.ecu().addFault("cmd=0x5C silent"));
    // A marker value in field 78 shows that a failed measurement stores nothing in message 15.
    Messaggi[15].Valore[78] = 7;
    const ListaModifiche lista{{1, 6, 0}};
    ModificheMessaggio15 = lista;

    EXPECT_FALSE(AcquisisciSequenza(0x5C, 4));

    const auto p = Passi(b);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[2].ecu, 0x5C);
    EXPECT_EQ(p[3].pipe, 8);
    EXPECT_EQ(p[3].payload.toHex().toUpper(), QByteArray("64000000"));
    EXPECT_TRUE(E_Modo(p[4], 1));
    EXPECT_EQ(Messaggi[15].Valore[78], 7);
    EXPECT_EQ(ModificheMessaggio15.size(), 1u);
    EXPECT_EQ(ModificheMessaggio15[0].Campo, 6);
}

TEST_F(SequenzaTest, AFailedModeCommandSendsNothingElse)
{
    ImpostazioniLink s = BancoSim::ImpostazioniBanco();
    s.guasti << "exit-after=4"; // connection (2, 3), mode 1, then the measurement's mode 2
    BancoSim b(sim::Scenario(), s);
    ASSERT_TRUE(b.Connetti());
    QByteArray r;
    InviaComando(CmdPipeModoLink, QByteArray(1, 1), AttesaPipe_usec, r);
    b.PulisciTraccia();
    EXPECT_FALSE(AcquisisciSequenza(0x5C, 4));
    // Only the mode 2 request goes out, and nothing follows it.
    EXPECT_EQ(Passi(b).size(), 1u);
}

struct CasoSequenza {
    const char* nome;
    int cilindri;
    std::vector<int32_t> ordine;
    std::vector<int32_t> attesa; // fields 6..13; empty: no sequence
};
class SequenzaDaOrdine : public FixtureScritture, public ::testing::WithParamInterface<CasoSequenza> {};

TEST_P(SequenzaDaOrdine, GivesTheSuccessorOfEachCylinder)
{
    const CasoSequenza& c = GetParam();
    RegistroBox box;
    Messaggi[3].Valore[1] = c.cilindri;
    Messaggi[15].Valore[78] = 0;
    // The order goes into fields 79 onward, and field 78 at 0 marks it usable.
    for (size_t k = 0; k < c.ordine.size(); ++k)
        Messaggi[15].Valore[79 + k] = c.ordine[k];

    const bool fatta = CreaSequenzaIniezione();

    if (c.attesa.empty()) {
        EXPECT_FALSE(fatta);
        EXPECT_EQ(box.mostrati.size(), 1u);
        EXPECT_TRUE(FormaVuota(ModificheMessaggio15));
        return;
    }
    EXPECT_TRUE(fatta);
    EXPECT_TRUE(box.mostrati.empty());
    ASSERT_EQ(ModificheMessaggio15.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(ModificheMessaggio15[size_t(k)].Campo, 6 + k);
        EXPECT_EQ(ModificheMessaggio15[size_t(k)].Maschera, 0);
        EXPECT_EQ(ModificheMessaggio15[size_t(k)].Valore, c.attesa[size_t(k)]) << k;
    }
}

// In the eight-cylinder case the order 0, 4, 1, 5, 2, 6, 3, 7 gives successors 4, 5, 6, 7, 1, 2,
// 3, 0. Orders with a repeated, out-of-range or negative cylinder, and counts of 1 or 9, give no
// sequence.
INSTANTIATE_TEST_SUITE_P(
    Ordini, SequenzaDaOrdine,
    ::testing::Values(
        CasoSequenza{"eight", 8, {0, 4, 1, 5, 2, 6, 3, 7}, {4, 5, 6, 7, 1, 2, 3, 0}},
        CasoSequenza{"four_in_order", 4, {0, 1, 2, 3}, {1, 2, 3, 0, 4, 5, 6, 7}},
        CasoSequenza{"four", 4, {0, 2, 3, 1}, {2, 0, 3, 1, 4, 5, 6, 7}},
        CasoSequenza{"two", 2, {1, 0}, {1, 0, 2, 3, 4, 5, 6, 7}},
        CasoSequenza{"repeated_cylinder", 4, {0, 0, 1, 2}, {}},
        CasoSequenza{"cylinder_beyond_count", 4, {0, 1, 2, 7}, {}},
        CasoSequenza{"negative_cylinder", 4, {0, 1, -1, 3}, {}},
        CasoSequenza{"one_cylinder", 1, {0}, {}},
        CasoSequenza{"nine_cylinders", 9, {0, 1, 2, 3, 4, 5, 6, 7}, {}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(FixtureScritture, AnImpossibleMeasurementShowsThePageTextAndWritesNoSequence)
{
    RegistroBox box;
    Pagine.FrmSeqInj_STR_IMPOSSIBILE = [] { return QStringLiteral("impossible"); };
    Messaggi[3].Valore[1] = 4;
    Messaggi[15].Valore[78] = 1;
    for (int k = 0; k < 4; ++k)
        Messaggi[15].Valore[size_t(79 + k)] = 3 - k; // a valid-looking order that must not be used
    ModificheMessaggio15 = {{5, 6, 0}};
    EXPECT_FALSE(CreaSequenzaIniezione());
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, QStringLiteral("impossible"));
    // The earlier entry for field 6 is cleared too, so a later write keeps the ECU's existing
    // sequence.
    EXPECT_TRUE(FormaVuota(ModificheMessaggio15));
}

} // namespace
