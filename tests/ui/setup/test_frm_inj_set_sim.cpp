// The injector pop-up end to end: its edits go through the request slot, the
// dispatcher and the link to the simulated ECU, and the rows show what the
// ECU took after the re-read. The engine runs on gas unless a case says so.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "support/ValoriLiveProva.h"
#include "ui/setup/FrmInjSetPopUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class InjSetSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma(); // the decimal point "."
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioProva(dir.path(), LinguaProva("English", 60, "Voce"));
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        banco = std::make_unique<BancoSim>();
    }
    void TearDown() override
    {
        pop.reset();
        banco.reset();
        ReimpostaGlobaliProgramma();
    }

    // Connected, engine running on the fuel given, messages 2 and 3 and the
    // map block read, page 3 in front with the pop-up refreshed.
    void Avvia(bool gas = true)
    {
        StatoComunicazione = 0;
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        banco->ecu().keyOn();
        ASSERT_TRUE(banco->ecu().start());
        banco->Avanza(2000);
        if (gas) {
            // As a finished changeover leaves it: every injector on gas.
            banco->ecu().setField(2, 0, 3);
            banco->ecu().setField(2, 1, 3);
            for (int i = 0; i < *banco->ecu().get(3, 1); ++i)
                banco->ecu().setField(3, 16 - i, 3);
        }
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        StatoComunicazione = 2;
        // The live block in, as the polling keeps it: the ECU answers.
        ValoriLiveDiEcuCheRisponde();
        SchedaCorrente = 3;
        pop = std::make_unique<FrmInjSetPopUp>();
        pop->AggiornaSelezioni(true);
        pop->show();
        pop->ProssimaLettura = 1e18; // re-reads only where a case asks for one
        banco->PulisciTraccia();
    }
    // The pending request carried out by the 50 ms tick.
    void Esegui()
    {
        ASSERT_NE(RichiestaPendente, 0);
        Timer1Tick();
        EXPECT_EQ(RichiestaPendente, 0);
    }
    // The 2-second re-read, carried out.
    void Rileggi()
    {
        pop->ProssimaLettura = 0;
        pop->RichiediAggiornamentoBlocco3();
        ASSERT_EQ(RichiestaPendente, RichiestaLeggiMessaggio3);
        Esegui();
        pop->AggiornaTempiInj();
    }
    int64_t Ecu(int m, int f) const { return banco->ecu().get(m, f).value_or(-99999); }
    std::vector<QString> Box() const { return banco->TestiBox(); }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmInjSetPopUp> pop;
};

TEST_F(InjSetSim, OneStepOfAnOffsetReachesTheEcuAndComesBackAtTheReRead)
{
    Avvia();
    ASSERT_EQ(Ecu(3, 22), 0);
    QScrollBar* s = pop->HScrTime[2];
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 4, s->height() / 2));
    Esegui();
    EXPECT_EQ(Ecu(3, 22), 64);
    EXPECT_TRUE(Box().empty());
    Rileggi();
    EXPECT_EQ(pop->HScrTime[2]->value(), 1);
    EXPECT_EQ(pop->LblTimeCor[2]->text(), "0.06");
    // Changed in the ECU behind the program's back: the re-read follows.
    banco->ecu().setField(3, 22, -128);
    Rileggi();
    EXPECT_EQ(pop->HScrTime[2]->value(), -2);
    EXPECT_EQ(pop->LblTimeCor[2]->text(), "-0.12");
    EXPECT_EQ(RichiestaPendente, 0); // the re-read's refresh writes nothing back
}

TEST_F(InjSetSim, ModeOffLeavesTheGroupAndPetrolTestNeedsGas)
{
    Avvia();
    const int cilindri = static_cast<int>(Ecu(3, 1));
    ASSERT_GE(cilindri, 4);
    // A group of injectors 1 and 3, written into the ECU's block.
    QTest::mouseClick(pop->ChkBank[0], Qt::LeftButton);
    Esegui();
    QTest::mouseClick(pop->ChkBank[2], Qt::LeftButton);
    Esegui();
    EXPECT_EQ(static_cast<uint8_t>(banco->ecu().ram().mapBlock.at(14)), 5);
    EXPECT_TRUE(pop->ChkBank[2]->isChecked());

    // "Off" on injector 3.
    const int spento = 2;
    pop->CmbSelecT[2]->setCurrentIndex(spento);
    emit pop->CmbSelecT[2]->activated(spento);
    ASSERT_EQ(RichiestaPendente, RichiestaImpostaIniettori);
    Esegui();
    EXPECT_TRUE(Box().empty());
    EXPECT_EQ(Ecu(3, 16 - 2), 0);
    EXPECT_EQ(static_cast<uint8_t>(banco->ecu().ram().mapBlock.at(14)), 0);
    EXPECT_EQ(MatSoglie[14], 0);
    for (QCheckBox* c : pop->ChkBank)
        EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(pop->CmbSelecT[2]->currentIndex(), 2);
    EXPECT_EQ(TipoRichiestaIniettori, NessunaRichiestaIniettori);

    // Back to gas: the ECU's steps end at 3.
    pop->CmbSelecT[2]->setCurrentIndex(0);
    emit pop->CmbSelecT[2]->activated(0);
    Esegui();
    EXPECT_TRUE(Box().empty());
    EXPECT_EQ(Ecu(3, 16 - 2), 3);
    EXPECT_EQ(pop->CmbSelecT[2]->currentIndex(), 0);

    // On petrol the petrol test is refused before anything is sent.
    banco->ecu().setField(2, 0, 0);
    banco->ecu().setField(2, 1, 0);
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
    banco->PulisciTraccia();
    pop->CmbSelecT[0]->setCurrentIndex(1);
    emit pop->CmbSelecT[0]->activated(1);
    EXPECT_EQ(Box(), std::vector<QString>{"Voce 22"});
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(pop->CmbSelecT[0]->currentIndex(), 0);
    EXPECT_TRUE(banco->Richieste().empty());
}

TEST_F(InjSetSim, SliderWritesTheSensitivityAndAFailedWriteShowsTheEcuValueAgain)
{
    Avvia();
    const int64_t prima = Ecu(3, 47);
    pop->SldBadBit->setFocus();
    while (pop->SldBadBit->value() != 12)
        QTest::keyClick(pop->SldBadBit, pop->SldBadBit->value() < 12 ? Qt::Key_Right : Qt::Key_Left);
    pop->RichiediAggiornamentoBlocco3();
    Esegui();
    EXPECT_EQ(Ecu(3, 47), 12);
    EXPECT_EQ(pop->SldBadBit->value(), 12);
    EXPECT_EQ(pop->LblBadBit_Val->text(), "1.2");

    ASSERT_TRUE(banco->ecu().addFault("cmd=0x11 silent"));
    QTest::keyClick(pop->SldBadBit, Qt::Key_Right);
    EXPECT_EQ(pop->SldBadBit->value(), 13);
    pop->RichiediAggiornamentoBlocco3();
    Esegui();
    EXPECT_EQ(Box(), std::vector<QString>{"Voce 29"});
    EXPECT_EQ(Ecu(3, 47), 12);
    pop->RichiediAggiornamentoBlocco3(); // the next display tick
    EXPECT_EQ(pop->SldBadBit->value(), 12);
    EXPECT_EQ(pop->LblBadBit_Val->text(), "1.2");
    (void)prima;
}

} // namespace
