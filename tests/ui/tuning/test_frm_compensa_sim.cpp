// The compensation tables pop-up end to end: an edit goes through the
// request slot, the dispatcher and the link to the simulated ECU, and the
// pop-up shows what the ECU holds afterwards.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/tuning/FrmCompensa.h"

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The messages of the four tables; Avvia reads each from the ECU before the pop-up opens, and the
// restore test compares field 1 of each.
constexpr int MessaggiTabelle[] = {8, 7, 9, 13};

class FrmCompensaSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra();
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioProva(dir.path(), LinguaProva("English", 60, "Voce"));
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        banco = std::make_unique<BancoSim>();
    }
    // The pop-up is destroyed before the bench, and then the program globals are reset for the
    // next test.
    void TearDown() override
    {
        frm.reset();
        banco.reset();
        ReimpostaGlobaliProgramma();
    }

    // Connects with state 0, reads the four table messages so the grids start from the ECU's
    // values, then sets state 2 and page 8 before the pop-up is built.
    void Avvia()
    {
        StatoComunicazione = 0;
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        for (int m : MessaggiTabelle)
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        StatoComunicazione = 2;
        SchedaCorrente = 8;
        frm = std::make_unique<FrmCompensa>();
        frm->show();
        QApplication::setActiveWindow(frm.get());
        // Clearing the trace here means ComandiEcu sees only the commands the test itself causes.
        banco->PulisciTraccia();
    }
    void Esegui()
    {
        // One Timer1Tick cycle must consume the pending write; ControllaScritture then lets the
        // pop-up act on the outcome, which is how the failure tests see the grid reloaded.
        ASSERT_EQ(RichiestaPendente, RichiestaScriviCompensazioni);
        Timer1Tick();
        EXPECT_EQ(RichiestaPendente, 0);
        frm->ControllaScritture();
    }
    // The ECU commands sent through the pipe since the trace was cleared.
    std::vector<int> ComandiEcu() const { return banco->ComandiEcu(); }
    // Keeps only the four table write commands, in order, and drops the rest, such as the 0x38
    // read.
    static std::vector<int> Scritture(const std::vector<int>& comandi)
    {
        std::vector<int> v;
        for (int c : comandi)
            if (c == 0x3A || c == 0x39 || c == 0x3B || c == 0x5E)
                v.push_back(c);
        return v;
    }
    // A missing field reads as -99999, so it shows plainly in a failed expectation.
    int64_t Ecu(int m, int f) const { return banco->ecu().get(m, f).value_or(-99999); }
    QTableWidget* G(int t) const { return frm->Griglie[t]; }
    void Passo(int t, int r, int c, Qt::Key tasto)
    {
        G(t)->setFocus();
        G(t)->setCurrentCell(r, c);
        QTest::keyClick(G(t), tasto);
    }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<FrmCompensa> frm;
};

TEST_F(FrmCompensaSim, UnaCellaDellaPressioneScriveSoloLaSuaTabella)
{
    Avvia();
    const int64_t prima = Ecu(9, 5);
    Passo(TabPressione, 1, 3, Qt::Key_Plus);
    // Field 5 of message 9 is row 1, column 3; Plus adds one but stops at 100, the per-cent limit.
    const int64_t attesa = std::min<int64_t>(prima + 1, 100);
    Esegui();
    EXPECT_EQ(Scritture(ComandiEcu()), std::vector<int>{0x3B});
    EXPECT_EQ(Ecu(9, 5), attesa);
    EXPECT_TRUE(banco->box.mostrati.empty());
    // Reopened: the grid reads it back from the message.
    G(TabPressione)->item(1, 3)->setText("0");
    frm->hide();
    frm->show();
    EXPECT_EQ(G(TabPressione)->item(1, 3)->text(), QString::number(attesa));
}

TEST_F(FrmCompensaSim, LaCasellaTolta)
{
    const int L = Messaggi[8].NumeroCampi() - 1;
    // With both the flag and the last field at 1, the gas box starts checked.
    banco->ecu().setField(8, L - 1, 1);
    banco->ecu().setField(8, L, 1);
    Avvia();
    ASSERT_TRUE(frm->Caselle[TabTempGas]->isChecked());
    QCheckBox* c = frm->Caselle[TabTempGas];
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    Esegui();
    EXPECT_EQ(Scritture(ComandiEcu()), std::vector<int>{0x3A});
    // Unchecking writes 0 to the flag and, following it, to the last field.
    EXPECT_EQ(Ecu(8, L - 1), 0);
    EXPECT_EQ(Ecu(8, L), 0);
    EXPECT_FALSE(frm->Caselle[TabTempGas]->isChecked());
}

TEST_F(FrmCompensaSim, ScritturaFallitaMostraLaVoce29ELaTabellaDellEcu)
{
    Avvia();
    const QString prima = G(TabSmagrimento)->item(1, 4)->text();
    // A silent ECU on 0x5E makes the lean-out write fail after the grid has already changed.
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x5E silent")));
    Passo(TabSmagrimento, 1, 4, Qt::Key_Minus);
    EXPECT_NE(G(TabSmagrimento)->item(1, 4)->text(), prima);
    Esegui();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_EQ(banco->box.mostrati[0].testo, Lingue.VoceDizionario(Lingue.IdLingua(), 29));
    // After entry 29 is shown, the grid goes back to the ECU's value.
    EXPECT_EQ(G(TabSmagrimento)->item(1, 4)->text(), prima);
}

TEST_F(FrmCompensaSim, UnaRiletturaFallitaTieneLaTabellaScrittaEQuellaSeguenteNonLaDisfa)
{
    Avvia();
    // The pressure table (message 9, read with 0x38): the ECU takes the write
    // and then does not answer the read-back, or answers it without data.
    const struct {
        const char* guasto;
        size_t box;
    } casi[] = {{"cmd=0x38 silent once", 1}, {"cmd=0x38 status=0x00 once", 0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.guasto);
        banco->box.mostrati.clear();
        const int64_t p2 = Ecu(9, 5), p3 = Ecu(9, 7);
        // Stepping up below 100 and down at 100 keeps each edit a real change, whatever the ECU
        // starts with.
        const int64_t a2 = p2 < 100 ? p2 + 1 : p2 - 1, a3 = p3 < 100 ? p3 + 1 : p3 - 1;
        ASSERT_TRUE(banco->ecu().addFault(QString::fromLatin1(c.guasto)));
        Passo(TabPressione, 1, 3, p2 < 100 ? Qt::Key_Plus : Qt::Key_Minus);
        Esegui();
        // A silent read-back shows one message box, and an answer without data shows none.
        EXPECT_EQ(banco->box.mostrati.size(), c.box);
        EXPECT_EQ(Ecu(9, 5), a2);
        // The page keeps the table as written; its copy is read again later.
        EXPECT_EQ(G(TabPressione)->item(1, 3)->text(), QString::number(a2));
        EXPECT_EQ(Messaggi[9].Valore[5], a2);
        EXPECT_TRUE(Transazione::DaRileggere(9));
        // The search that a silent ECU raises is the cycle's matter: the
        // bench stays connected.
        FlagRicercaEcu = 0;
        // The next edit builds on it: the first edit stays in the ECU.
        Passo(TabPressione, 1, 4, p3 < 100 ? Qt::Key_Plus : Qt::Key_Minus);
        // The second write must carry the first edit too, so field 5 still holds a2 after it.
        Esegui();
        EXPECT_EQ(banco->box.mostrati.size(), c.box);
        EXPECT_EQ(Ecu(9, 5), a2);
        EXPECT_EQ(Ecu(9, 7), a3);
        EXPECT_EQ(G(TabPressione)->item(1, 3)->text(), QString::number(a2));
        EXPECT_EQ(G(TabPressione)->item(1, 4)->text(), QString::number(a3));
        EXPECT_FALSE(Transazione::DaRileggere(9)) << "read back since";
    }
}

TEST_F(FrmCompensaSim, RipristinoDaUnModelloScriveLeQuattroTabelleERiconnette)
{
    Avvia();
    const QString file = dir.filePath("modello.xar");
    StatoComunicazione = 2;
    ASSERT_TRUE(SalvaConfigurazioneDaEcu(file));
    std::vector<int64_t> salvati;
    for (int m : MessaggiTabelle)
        salvati.push_back(Ecu(m, 1));
    // The ECU's tables changed afterwards.
    for (int m : MessaggiTabelle)
        banco->ecu().setField(m, 1, salvati[0] == 33 ? 34 : 33);
    banco->PulisciTraccia();
    // The file selection is stubbed to pick the model just saved.
    frm->MostraSelezAlim = [&] { FileDaCaricare = file; };
    QTest::mouseClick(frm->CmdRipristinaTutto, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaCaricaFileCompensazioni);
    Timer1Tick();
    EXPECT_EQ(RichiestaPendente, 0);
    // One tick writes all four tables from the file, clears the file name and sets FlagRicercaEcu
    // for a reconnect.
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(FileDaCaricare.isEmpty());
    auto scritte = Scritture(ComandiEcu());
    // Sorted and deduplicated, so the check ignores the order and any repeats of the writes.
    std::sort(scritte.begin(), scritte.end());
    scritte.erase(std::unique(scritte.begin(), scritte.end()), scritte.end());
    EXPECT_EQ(scritte, (std::vector<int>{0x39, 0x3A, 0x3B, 0x5E}));
    for (size_t i = 0; i < salvati.size(); ++i)
        EXPECT_EQ(Ecu(MessaggiTabelle[i], 1), salvati[i]) << MessaggiTabelle[i];
}

} // namespace
