// The lambda page end to end: a pick goes through the request slot, the
// dispatcher and the link to the simulated ECU, and the page shows what the
// ECU took; offline the local copies change instead.
#include "core/ConfigScale.h"
#include "core/FiltroLive.h"
#include "core/PostElaborazione.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/lambda/FrmConfLambda.h"
#include "ui/lambda/CalcoliLambda.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class FrmConfLambdaSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma(); // the decimal point "."
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioProva(dir.path(), LinguaProva("English", 120, "Voce"));
        CaricaTabelleSpedite();
        banco = std::make_unique<BancoSim>();
    }
    void TearDown() override
    {
        pagina.reset();
        banco.reset();
        ReimpostaGlobaliProgramma();
    }

    // Connected and idle, the page's messages read, page 17 in front. The
    // ECU's message 11 gets distinct axes and cells first, so that a write
    // that touched more than its fields would show.
    void Avvia(bool emulazione)
    {
        StatoComunicazione = 0;
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        for (int f = 0; f < 12; ++f)
            banco->ecu().setField(11, f, 800 + 400 * f);
        for (int f = 12; f < 16; ++f)
            banco->ecu().setField(11, f, 20 * (f - 11));
        for (int f = 16; f < 64; ++f)
            banco->ecu().setField(11, f, 60 + f);
        banco->ecu().setField(11, 69, 1);
        banco->ecu().setField(11, 70, 0x21);
        banco->ecu().setField(3, 38, 2);
        const int64_t stato = *banco->ecu().get(2, 2);
        banco->ecu().setField(2, 2, emulazione ? (stato | 0x10) : (stato & ~0x10));
        for (int m : {MsgStato, MsgConfigurazione, MsgProduzione, MsgLambda, MsgObd})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        ApriPagina();
        ASSERT_EQ(pagina->CmbSondaSel->currentIndex(), 2);
        prima11.clear();
        for (int f = 0; f < Messaggi[MsgLambda].NumeroCampi(); ++f)
            prima11.push_back(Ecu(11, f));
    }
    // The page on line, loaded, shown and refreshed as page 17's selection does.
    void ApriPagina()
    {
        StatoComunicazione = 2;
        SchedaCorrente = 17;
        pagina = std::make_unique<FrmConfLambda>();
        pagina->resize(780, 540);
        pagina->Carica();
        pagina->show();
        pagina->AggiornaSelezioni();
    }
    static void Scegli(QComboBox* lista, int i) { ScegliConClic(lista, i); }
    void Esegui()
    {
        ASSERT_NE(RichiestaPendente, 0);
        Timer1Tick();
        EXPECT_EQ(RichiestaPendente, 0);
    }
    int64_t Ecu(int m, int f) const { return banco->ecu().get(m, f).value_or(-99999); }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmConfLambda> pagina;
    std::vector<int64_t> prima11;
};

TEST_F(FrmConfLambdaSim, PresetScrittoNellEcuSoloNeiCampiElencati)
{
    Avvia(true);
    Scegli(pagina->CmbSondaSel, 1);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviSondaLambda);
    Esegui();
    EXPECT_TRUE(banco->box.mostrati.empty());
    EXPECT_EQ(Ecu(3, 38), 1);
    for (int f = 0; f < static_cast<int>(prima11.size()); ++f) {
        int64_t atteso = prima11[static_cast<size_t>(f)];
        if (f >= 16 && f <= 63)
            atteso = 22;
        else if (f == 65 || f == 67)
            atteso = 40;
        else if (f == 66 || f == 68)
            atteso = 4;
        EXPECT_EQ(Ecu(11, f), atteso) << "field " << f;
    }
    // Emulation stays on with a real probe; the page shows what the ECU holds.
    EXPECT_NE(Ecu(2, 2) & 0x10, 0);
    EXPECT_EQ(pagina->CmbSondaSel->currentIndex(), 1);
    EXPECT_EQ(pagina->TagGrdEmul(), "0");
    EXPECT_EQ(pagina->GrdEmul->item(3, 11)->text(), "0.43");
    EXPECT_EQ(pagina->TxtEmulLevAltoAnte->text(), "0.78");
    EXPECT_EQ(pagina->GrdRpm->item(0, 11)->text(), "5200");
}

TEST_F(FrmConfLambdaSim, NessunaSondaConEmulazioneAccesaLaSpegne)
{
    Avvia(true);
    const int64_t altriBit = Ecu(2, 2) & ~0x10;
    Scegli(pagina->CmbSondaSel, 0);
    Esegui();
    EXPECT_EQ(Ecu(3, 38), 0);
    EXPECT_EQ(Ecu(2, 2) & 0x10, 0);
    EXPECT_EQ(Ecu(2, 2) & ~0x10, altriBit);
    for (int f = 16; f <= 63; ++f)
        EXPECT_EQ(Ecu(11, f), 127) << f;
    for (int f = 65; f <= 68; ++f)
        EXPECT_EQ(Ecu(11, f), 0) << f;
    EXPECT_EQ(pagina->CmbAbilEmula->currentIndex(), 0);
    EXPECT_FALSE(pagina->CmbSonda1->isEnabled());
}

TEST_F(FrmConfLambdaSim, SceltePerRichiesta40E27)
{
    Avvia(false);
    Scegli(pagina->CmbFiltro, 3);
    Esegui();
    EXPECT_EQ(Ecu(11, 70), 0x31);
    Scegli(pagina->CmbSonda2, 2);
    Esegui();
    EXPECT_EQ(Ecu(11, 70), 0x32);
    Scegli(pagina->CmbAbilEmula, 1);
    Esegui();
    EXPECT_NE(Ecu(2, 2) & 0x10, 0);
    EXPECT_EQ(pagina->CmbAbilEmula->currentIndex(), 1);
    EXPECT_TRUE(pagina->CmbRitardo->isEnabled());
    Scegli(pagina->CmbRitardo, 4); // 5 s
    Esegui();
    EXPECT_EQ(Ecu(11, 64), 5000);
    EXPECT_EQ(pagina->CmbRitardo->currentIndex(), 4);
    EXPECT_TRUE(banco->box.mostrati.empty());
}

TEST_F(FrmConfLambdaSim, FuoriLineaCambianoLeCopieLocaliSenzaSpegnereLEmulazione)
{
    Avvia(true);
    StatoComunicazione = 4;
    banco->PulisciTraccia();
    Scegli(pagina->CmbSondaSel, 0);
    Esegui();
    EXPECT_TRUE(banco->Richieste().empty()); // nothing went to the ECU
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[38], 0);
    EXPECT_NE(Messaggi[MsgStato].Valore[2] & 0x10, 0);
    for (int f = 16; f <= 63; ++f)
        EXPECT_EQ(Messaggi[MsgLambda].Valore[static_cast<size_t>(f)], 127) << f;
    EXPECT_EQ(Messaggi[MsgLambda].Valore[65], 0);
    EXPECT_EQ(Ecu(3, 38), 2);
    // The page in front was refreshed from the local copies.
    EXPECT_EQ(pagina->CmbSondaSel->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbAbilEmula->currentIndex(), 1);
    EXPECT_EQ(pagina->GrdEmul->item(0, 0)->text(), "2.48");
}

// The emulation on the running engine: the ECU's outputs follow the table
// cell the engine is in, held between the levels; the page shows them in
// volts and puts its marker on that cell.
TEST_F(FrmConfLambdaSim, UsciteEmulateSeguonoLaCellaDelMotore)
{
    for (int preset : {1, 5}) {
        SCOPED_TRACE(preset);
        pagina.reset();
        banco.reset(); // the old bench gives its clock back first
        banco = std::make_unique<BancoSim>();
        StatoComunicazione = 0;
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        sim::SimEcu& ecu = banco->ecu();
        ecu.keyOn();
        ASSERT_TRUE(ecu.start());
        ecu.engine().tReducer = 85;
        banco->Avanza(20000);
        // On gas, as a finished changeover leaves it.
        ecu.setField(2, 0, 3);
        ecu.setField(2, 1, 3);
        for (int i = 0; i < *ecu.get(3, 1); ++i)
            ecu.setField(3, 16 - i, 3);
        banco->Avanza(500);
        // Axes around the engine's point, so that it sits well inside
        // column 5, row 2.
        const double rpm = ecu.engine().rpm, carico = ecu.engine().manifold;
        ASSERT_GT(rpm, 400);
        for (int k = 0; k < 12; ++k)
            ecu.setField(11, k, std::max<qint64>(0, qint64(rpm) + (k - 5) * 300 - 150));
        for (int k = 0; k < 4; ++k)
            ecu.setField(11, 12 + k, std::max<qint64>(0, qint64(carico) + (k - 2) * 200 - 100));
        for (int f = 16; f < 64; ++f)
            ecu.setField(11, f, 2 * f); // distinct cells, 32..126
        ecu.setField(11, 64, 300);     // activation delay, ms
        ecu.setField(11, 65, 80);      // front high / low
        ecu.setField(11, 66, 40);
        ecu.setField(11, 67, 255);
        ecu.setField(11, 68, 0);
        ecu.setField(3, 38, preset);
        ecu.setField(2, 2, *ecu.get(2, 2) | 0x10);
        banco->Avanza(1000); // the delay passed
        ASSERT_EQ(*ecu.get(2, 1), 3);

        for (int m : {MsgStato, MsgConfigurazione, MsgLambda})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        FattoreRpm = CalcolaFattoreRpm(Messaggi[MsgConfigurazione].Valore[1], Messaggi[MsgConfigurazione].Valore[0]);
        KLambda = 10;
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgLive));
        ValoriLiveRicevuti(FonteLive::Ecu); // as the polling records it
        ApriPagina();
        Chiama(Pagine.FrmConfLambda_AggiornaVisualizzazioniLambda);

        const int cella = 2 * (16 + 5 * 4 + 2); // column 5, row 2
        const int64_t uscita = Ecu(1, 38);
        if (preset == 1) {
            // 72 is inside the front levels 40..80.
            EXPECT_NEAR(uscita, cella, 1);
        } else {
            // The offset preset: the real probe plus the cell's offset.
            const double sonda = double(Ecu(1, 35)) * 5000 / 1024;
            const double atteso = std::clamp(sonda + (cella - 127) * 19.6, 0.0, 5000.0) * 255 / 5000;
            EXPECT_NEAR(double(uscita), atteso, 1.0);
        }
        // The page shows it in volts with three decimals.
        ASSERT_TRUE(pagina->TxtLambdaOut1->isVisibleTo(pagina.get()));
        const double mostrato = NumeroTesto(pagina->TxtLambdaOut1->text(), SeparatoreDecimale).value_or(-1);
        EXPECT_NEAR(mostrato, double(uscita) * 5000 / 255 / 1000, 0.001) << pagina->TxtLambdaOut1->text().toStdString();
        // The marker on the engine's cell.
        const QRect r = pagina->GrdEmul->visualRect(pagina->GrdEmul->model()->index(2, 5));
        EXPECT_EQ(pagina->PctGrdLambda->pos(),
                  pagina->GrdEmul->viewport()->mapTo(pagina.get(), r.topLeft()) + QPoint(1, 1));
    }
}

// A held key on the rpm axis, end to end: five steps, one write, and the
// ECU's message 11 holds the new axis.
TEST_F(FrmConfLambdaSim, TastoTenutoScriveLAsseNellEcu)
{
    Avvia(true);
    QTableWidget* g = pagina->GrdRpm;
    g->setFocus();
    g->setCurrentCell(0, 11); // 5200, no right neighbour
    QTest::keyPress(g, Qt::Key_Plus);
    for (int t = 250; t <= 1000; t += 250) {
        banco->Avanza(250);
        pagina->PassoTastoPremuto();
    }
    banco->Avanza(100);
    EXPECT_EQ(RichiestaPendente, 0);
    QTest::keyRelease(g, Qt::Key_Plus);
    Esegui();
    EXPECT_EQ(Ecu(11, 11), 5200 + 500);
    for (int f = 0; f < 11; ++f)
        EXPECT_EQ(Ecu(11, f), prima11[static_cast<size_t>(f)]) << f;
    for (int f = 12; f < Messaggi[MsgLambda].NumeroCampi(); ++f)
        EXPECT_EQ(Ecu(11, f), prima11[static_cast<size_t>(f)]) << f;
    EXPECT_EQ(g->item(0, 11)->text(), "5700");
    EXPECT_TRUE(banco->box.mostrati.empty());
}

} // namespace
