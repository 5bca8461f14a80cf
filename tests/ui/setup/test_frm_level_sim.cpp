// The level pop-up end to end: a threshold moved with the bar's arrow goes
// through the request slot, the dispatcher and the link to the simulated
// ECU; a threshold the ECU or the slot refuses puts the bar back.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/setup/FrmLevelPopUp.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class LevelSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioProva(dir.path(), LinguaProva("English", 60, "Voce"));
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        // One normal sensor type, known by the code the ECU is given below.
        TipiSensoreLivello = {TipoSensoreLivello{QStringLiteral("Normal"), {1, 200, 400, 600, 800, 2}, 7, 0}};
        banco = std::make_unique<BancoSim>();
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        banco->ecu().setField(3, 25, 7);
        banco->ecu().setField(3, 26, 0);
        const int soglie[4] = {200, 400, 600, 800};
        for (int i = 0; i < 4; ++i)
            banco->ecu().setField(3, 28 + i, soglie[i]);
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
        StatoComunicazione = 2;
        SchedaCorrente = 4;
        pop = std::make_unique<FrmLevelPopUp>();
        pop->CaricaSoglieLivello();
        pop->show();
        QApplication::setActiveWindow(pop.get());
        banco->PulisciTraccia();
    }
    void TearDown() override
    {
        pop.reset();
        banco.reset();
        TipiSensoreLivello = {TipoSensoreLivello{}};
        ReimpostaGlobaliProgramma();
    }
    // A click on the right-hand arrow of a row's bar.
    void FrecciaDestra(int riga)
    {
        QScrollBar* b = pop->HScrLevel[static_cast<size_t>(riga)];
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 3, b->height() / 2));
    }
    int64_t Ecu(int campo) const { return banco->ecu().get(3, campo).value_or(-1); }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmLevelPopUp> pop;
};

TEST_F(LevelSim, UnaSogliaRifiutataRiportaLaBarraAlValoreDellaEcu)
{
    // Row 2 of a normal sensor shows field 29 (400).
    QScrollBar* riga2 = pop->HScrLevel[2];
    ASSERT_EQ(riga2->value(), 400);

    // Taken: the ECU holds the new threshold and the bar shows it.
    FrecciaDestra(2);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(banco->TestiBox().empty());
    EXPECT_EQ(Ecu(29), 408);
    pop->CaricaLivelliAttuale();
    EXPECT_EQ(riga2->value(), 408);

    // The ECU does not answer the write: one box, and at the next 100 ms
    // call the bar shows again what the ECU holds.
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x11 silent")));
    FrecciaDestra(2);
    EXPECT_EQ(riga2->value(), 416);
    Timer1Tick();
    EXPECT_EQ(banco->TestiBox().size(), 1u);
    EXPECT_EQ(Ecu(29), 408);
    pop->CaricaLivelliAttuale();
    EXPECT_EQ(riga2->value(), 408);
    EXPECT_EQ(pop->LblLevelVal[2]->text(), QStringLiteral("1.99 (v)"));

    // Another request holds the slot: the bar goes back at once.
    RichiestaPendente = RichiestaScriviMessaggio2;
    FrecciaDestra(2);
    EXPECT_EQ(riga2->value(), 408);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
}

} // namespace
