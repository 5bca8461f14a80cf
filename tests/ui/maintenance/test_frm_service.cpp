// The service window with real clicks: the counters from message 2, the
// blinking time to service, the interval list, the erase buttons behind their
// Yes/No question; offline no erase and the interval down to a saved file.
#include "maintenance/FixtureManutenzione.h"

#include "files/FileConfigurazione.h"
#include "ui/shell/Aggiornamento.h"
#include "core/ValoriLive.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ServizioProva : public FixtureManutenzione {
protected:
    void Ore(int32_t gas, int32_t minutiGas, int32_t benzina, int32_t minutiBenzina, int32_t dalServizio,
             int32_t intervallo)
    {
        M(MsgStato, 3, gas);
        M(MsgStato, 10, minutiGas);
        M(MsgStato, 4, benzina);
        M(MsgStato, 11, minutiBenzina);
        M(MsgStato, 7, dalServizio);
        M(MsgStato, 9, intervallo);
    }
    QColor SfondoAlServizio() const { return servizio->TxtToService->palette().color(QPalette::Base); }
    void Scegli(int indice) { ScegliVoce(servizio->CmbService, indice); }
};

TEST_F(ServizioProva, CountersAndTimeToService)
{
    struct Caso {
        int32_t gas, minuti, benzina, minutiB, dalServizio, intervallo;
        QString tGas, tBenzina, tServizio;
        int voce;
    };
    const std::vector<Caso> casi = {
        {12, 34, 7, 5, 0, 0, " 12.34", " 7.05", " - - ", 0},
        {12, 75, 0, 0, 0, 0, " 13.15", " 0.00", " - - ", 0},
        {1, 30, 2, 0, 499, 500, " 1.30", " 2.00", " 0.30", 4},
        {65535, 0, 65535, 0, 10, 1000, " - - ", " - - ", " 990.00", 6},
    };
    Servizio();
    for (const Caso& c : casi) {
        Ore(c.gas, c.minuti, c.benzina, c.minutiB, c.dalServizio, c.intervallo);
        servizio->AggiornaVisualizzazioni(true);
        EXPECT_EQ(servizio->TxtTGas->text(), c.tGas);
        EXPECT_EQ(servizio->TxtTPetrol->text(), c.tBenzina);
        EXPECT_EQ(servizio->TxtToService->text(), c.tServizio);
        EXPECT_EQ(servizio->CmbService->currentIndex(), c.voce) << c.intervallo;
    }
    EXPECT_EQ(servizio->CmbService->itemText(0), Lingue.Voce(19));
    EXPECT_EQ(servizio->CmbService->count(), 9);
    EXPECT_EQ(servizio->LblTGas->text(), "Time on gas (h.mm)");
    EXPECT_EQ(servizio->CmdToService->text(), "Reset");

    // An interval no item reads: the list keeps its selection.
    Ore(0, 0, 0, 0, 0, 750);
    servizio->AggiornaVisualizzazioni(true);
    EXPECT_EQ(servizio->CmbService->currentIndex(), 5);
    Ore(0, 0, 0, 0, 0, 600);
    servizio->AggiornaVisualizzazioni(true);
    EXPECT_EQ(servizio->CmbService->currentIndex(), 5);
    // The display tick does not touch the list.
    Ore(0, 0, 0, 0, 0, 0);
    servizio->AggiornaVisualizzazioni(false);
    EXPECT_EQ(servizio->CmbService->currentIndex(), 5);
}

TEST_F(ServizioProva, OverdueBlinksWhiteAndOrangeAtEveryRefresh)
{
    Servizio();
    Ore(0, 30, 0, 0, 499, 500);
    SchedaCorrente = 21;
    Timer2Tick();
    EXPECT_EQ(servizio->TxtToService->text(), " 0.30");
    EXPECT_EQ(SfondoAlServizio(), QColor(Qt::white));
    M(MsgStato, 7, 500);
    std::vector<QColor> colori;
    for (int i = 0; i < 4; ++i) {
        Timer2Tick();
        EXPECT_EQ(servizio->TxtToService->text(), " - 0.30");
        colori.push_back(SfondoAlServizio());
    }
    const QColor arancio(0xFF, 0x80, 0x00);
    EXPECT_EQ(colori, (std::vector<QColor>{arancio, Qt::white, arancio, Qt::white}));
    // Back in time: white again.
    M(MsgStato, 7, 10);
    Timer2Tick();
    Timer2Tick();
    EXPECT_EQ(SfondoAlServizio(), QColor(Qt::white));
}

TEST_F(ServizioProva, ChoicesAndErasesSendOneEditOfMessage2)
{
    Servizio();
    Ore(3, 0, 4, 0, 20, 500);
    servizio->AggiornaVisualizzazioni(true);
    ASSERT_EQ(servizio->CmbService->itemText(6), "1000");
    // Two questions, in each language their own text.
    for (int lingua : {0, 1}) {
        const int m = Lingue.CercaMarcatore(QStringLiteral("[FrmService]"));
        const QString azzera = Lingue.VoceDizionario(lingua, m + 7), riparte = Lingue.VoceDizionario(lingua, m + 8);
        EXPECT_FALSE(riparte.isEmpty()) << lingua;
        EXPECT_NE(azzera, riparte) << lingua;
    }

    struct Caso {
        const char* nome;
        std::function<void()> azione;
        QMessageBox::StandardButton risposta; // NoButton: no question
        int32_t campo, valore;
        int domanda = 0; // the question's entry in the window's section
    };
    const std::vector<Caso> casi = {
        {"item 0", [&] { Scegli(0); }, QMessageBox::NoButton, 9, 32768},
        {"item 1000", [&] { Scegli(6); }, QMessageBox::NoButton, 9, 33768},
        // The time to service restarts the interval; the other counters go to zero.
        {"interval erase, Yes", [&] { QTest::mouseClick(servizio->CmdToService, Qt::LeftButton); }, QMessageBox::Yes, 9, 33268, 8},
        {"gas erase, Yes", [&] { QTest::mouseClick(servizio->CmdTGas, Qt::LeftButton); }, QMessageBox::Yes, 3, 65535, 7},
        {"petrol erase, Yes", [&] { QTest::mouseClick(servizio->CmdTPetrol, Qt::LeftButton); }, QMessageBox::Yes, 4, 65535, 7},
        {"gas erase, No", [&] { QTest::mouseClick(servizio->CmdTGas, Qt::LeftButton); }, QMessageBox::No, -1, 0, 7},
        {"interval erase, No", [&] { QTest::mouseClick(servizio->CmdToService, Qt::LeftButton); }, QMessageBox::No, -1, 0, 8},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        RichiestaPendente = 0;
        SvuotaModifiche(ModificheMessaggio2);
        box.mostrati.clear();
        if (c.risposta != QMessageBox::NoButton)
            box.risposte = {c.risposta};
        c.azione();
        if (c.risposta != QMessageBox::NoButton) {
            ASSERT_EQ(box.mostrati.size(), 1u);
            EXPECT_EQ(box.mostrati[0].testo, Lingue.TestoSezione("[FrmService]", c.domanda));
            EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
        } else {
            EXPECT_TRUE(box.mostrati.empty());
        }
        if (c.campo < 0) {
            EXPECT_EQ(RichiestaPendente, 0);
            EXPECT_TRUE(ModificheVuote(ModificheMessaggio2));
            continue;
        }
        EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
        ASSERT_EQ(ModificheMessaggio2.size(), 1u);
        EXPECT_EQ(ModificheMessaggio2[0].Campo, c.campo);
        EXPECT_EQ(ModificheMessaggio2[0].Valore, c.valore);
        EXPECT_EQ(ModificheMessaggio2[0].Maschera, 0);
    }
}

TEST_F(ServizioProva, NothingIsSentWhileARequestIsPending)
{
    Servizio();
    Ore(3, 0, 4, 0, 20, 500);
    servizio->AggiornaVisualizzazioni(true);
    RichiestaPendente = RichiestaLeggiErrori;
    for (QPushButton* b : {servizio->CmdTGas, servizio->CmdTPetrol, servizio->CmdToService})
        QTest::mouseClick(b, Qt::LeftButton);
    Scegli(6);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);
    EXPECT_TRUE(ModificheMessaggio2.empty() || ModificheVuote(ModificheMessaggio2));
    // The list shows what the ECU holds, not the refused choice.
    EXPECT_EQ(servizio->CmbService->currentIndex(), 4);
    // And the window stays open.
    servizio->ChiudiDallUtente();
    EXPECT_TRUE(servizio->isVisible());
}

TEST_F(ServizioProva, OfflineNoCounterIsErasedAndTheIntervalIsAnEditOfTheCopy)
{
    Servizio();
    SchedaCorrente = 21;
    ValoriLiveDiEcuCheRisponde();
    Ore(1246, 58, 5, 6, 100, 500);
    Messaggi[MsgStato].Risposta = CreaRispostaSimulata(Messaggi[MsgStato], CodiceRispostaSimulata(MsgStato));
    servizio->AggiornaVisualizzazioni(true);
    for (QPushButton* b : {servizio->CmdTGas, servizio->CmdTPetrol, servizio->CmdToService})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // Offline: no ECU answers; the counters are the ECU's own.
    StatoComunicazione = 4;
    FonteValoriLive = FonteLive::Nessuna;
    servizio->AggiornaVisualizzazioni(false);
    for (QPushButton* b : {servizio->CmdTGas, servizio->CmdTPetrol, servizio->CmdToService}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->isEnabled());
        // A click that comes before the refresh greyed it: the true reason,
        // no question, nothing posted.
        b->setEnabled(true);
        box.mostrati.clear();
        box.risposte = {QMessageBox::Yes};
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(box.mostrati.size(), 1u);
        EXPECT_EQ(box.mostrati[0].testo, TestoNessunaEcuRisponde());
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_FALSE(b->isEnabled());
        EseguiRichiestaOffline();
    }
    EXPECT_EQ(servizio->TxtTGas->text(), " 1246.58");
    EXPECT_EQ(servizio->TxtTPetrol->text(), " 5.06");
    EXPECT_EQ(servizio->TxtToService->text(), " 399.02");

    // The interval is a setting: offline it edits the program's copy as
    // every offline edit does, taken as an ECU reads it back; no count of
    // the ECU's restarts in the copy.
    box.mostrati.clear();
    Scegli(6);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio2);
    EseguiRichiestaOffline();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(V(MsgStato, 9), 1000);
    EXPECT_EQ(V(MsgStato, 7), 100);
    EXPECT_EQ(V(MsgStato, 10), 58);
    EXPECT_EQ(servizio->TxtTGas->text(), " 1246.58");
    EXPECT_EQ(servizio->TxtToService->text(), " 899.02");
    EXPECT_EQ(servizio->CmbService->currentIndex(), 6);

    // The saved file holds the counters as the car had them, and the interval.
    const QString file = dir.filePath("offline.car");
    ASSERT_TRUE(SalvaConfigurazioneDaMemoria(file));
    SezioniConfigurazione s;
    ASSERT_TRUE(LeggiSezioniConfigurazione(file, s));
    Messaggio letto = Messaggi[MsgStato];
    std::fill(letto.Valore.begin(), letto.Valore.end(), -1);
    DecodificaRisposta(QByteArray::fromHex(s.Linea("[BLK_2]").toLatin1()), letto);
    EXPECT_EQ(letto.Valore[3], 1246);
    EXPECT_EQ(letto.Valore[10], 58);
    EXPECT_EQ(letto.Valore[4], 5);
    EXPECT_EQ(letto.Valore[9], 1000);
    StatoComunicazione = 0;
}

TEST_F(ServizioProva, KeyUpReachesF2AndCloseBoxHides)
{
    Servizio();
    std::vector<int> tasti;
    Pagine.GestioneTastoF2 = [&](int c, int) { tasti.push_back(c); };
    QTest::keyRelease(servizio->CmdTGas, Qt::Key_F2);
    EXPECT_EQ(tasti, std::vector<int>{113});
    bool abilitato = false;
    Pagine.MDIFrm_AbilitaDisabilitaForm = [&](bool s) { abilitato = s; };
    servizio->ChiudiDallUtente();
    EXPECT_FALSE(servizio->isVisible());
    EXPECT_TRUE(abilitato);
}

} // namespace

namespace {

TEST_F(ServizioProva, LongerCaptionsOfAnotherLanguageStayWhole)
{
    Servizio();
    const QRect prima = servizio->geometry();
    Lingue.SetIdLingua(1);
    servizio->CaricaLingua();
    EXPECT_EQ(servizio->LblToService->text(), Lingue.TestoSezione("[FrmService]", 5));
    EXPECT_TRUE(servizio->LblToService->text().startsWith("Tempo"));
    // Each caption whole at the window's own type, as its neighbours: the
    // window grows about its centre for "Tempo alla prossima assistenza
    // (h.mm)", which once shrank to 7 points beside 10-point neighbours.
    for (QLabel* l : {servizio->LblTGas, servizio->LblTPetrol, servizio->LblService, servizio->LblToService}) {
        EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
        EXPECT_DOUBLE_EQ(l->font().pointSizeF(), servizio->Contenuto()->font().pointSizeF()) << l->text().toStdString();
    }
    EXPECT_GE(servizio->width(), prima.width());
    EXPECT_LE(std::abs(servizio->geometry().center().x() - prima.center().x()), 1);
    for (QWidget* w : servizio->Contenuto()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(servizio))
            EXPECT_TRUE(servizio->Contenuto()->rect().contains(w->geometry())) << w->objectName().toStdString();
    // Back in English: the designed width again.
    Lingue.SetIdLingua(0);
    servizio->CaricaLingua();
    EXPECT_EQ(servizio->width(), prima.width());
}

} // namespace
