// End to end: the line write and the switches between matrix and line mode
// through the real dispatcher and link to the simulated ECU; and the same
// requests offline.
#include "ecu/Assi.h"
#include "ecu/Transazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/maps/CambioModoMappa.h"
#include "ui/maps/FixtureRetta.h"
#include "ui/maps/FrmMatrix.h"

namespace {

// Fixture for the end-to-end writes: on top of FixtureRetta it keeps a matrix page and records
// every page the code brings to the front, so each mode switch can be checked by the page id it
// selects.
class FrmRettaScritture : public FixtureRetta {
protected:
    void SetUp() override
    {
        FixtureRetta::SetUp();
        Pagine.MDIFrm_SelezioneScheda = [this](int id) { selezioni.push_back(id); };
    }
    void TearDown() override
    {
        // Destroys the matrix page that Prepara made before the base teardown runs, in the reverse
        // order of creation.
        matrice.reset();
        FixtureRetta::TearDown();
    }
    static sim::Scenario Scenario(bool retta)
    {
        // Without the line template the simulated ECU starts in matrix mode: the matrix-to-line
        // test asserts bit 2 of block byte 15 is clear before connecting.
        sim::Scenario s;
        if (retta)
            s.configFile = QStringLiteral(APP_DIR "/lng/02_lpg_1bar_line.xar");
        return s;
    }
    // The pages, then what the connection reads for them.
    void Prepara(BancoSim& b)
    {
        // The matrix page is built before the line page opens and before the connection, so the
        // refresh hooks Connetti calls find both pages in place.
        matrice = std::make_unique<FrmMatrix>();
        matrice->resize(1000, 600);
        Apri(QSize(1100, 620));
        Connetti(b);
        // Clears the bench's trace after the connection reads, so later checks see only what the
        // test itself caused.
        b.PulisciTraccia();
    }
    void Connetti(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        // Keeps the block just read as the previous one, so the connection starts with no pending
        // difference between them.
        MatSogliePrecedente = MatSoglie;
        // The table must come out of the map before FrmRetta_CalcolaPuntiDaTabellaCorrezioni
        // below, which builds the line's points from it.
        EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
        for (int m : {1, 2, 3, 15})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << m;
        Chiama(Pagine.FrmMatrix_MappaSostituita);
        Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
        Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
        Chiama(Pagine.FrmRetta_DeselezionaPuntiMod);
    }
    static QByteArray MappaEcu(BancoSim& b) { return b.ecu().ram().map; }
    static uint8_t BloccoEcu(BancoSim& b, int i) { return uint8_t(b.ecu().ram().mapBlock[i]); }
    // Expected ECU bytes for a line write: model to table, then packed; tests compare it with the
    // first 552 map bytes, the 24 rows of 23 cells.
    static QByteArray Impaccata(const ModelloRetta& m)
    {
        TipoTabellaCorrezioni t{};
        CalcolaTabellaCorrezioni(t, m);
        TipoMappa mappa;
        ImpaccaTabellaInMappa(mappa, t);
        return QByteArray(reinterpret_cast<const char*>(mappa.Byte.data()), int(mappa.Byte.size()));
    }
    // The matrix the switch makes of a table (the ECU's map bytes).
    static QByteArray MatriceDi(TipoTabellaCorrezioni t)
    {
        TipoMappa m;
        // Uses the current AsseTinj breakpoints and correction step, so a test wanting the ECU's
        // own breakpoints must load the axes first.
        ConvertiTabellaInMatrice(AsseTinj, m, t, PassoCorrezioneAttuale());
        return QByteArray(reinterpret_cast<const char*>(m.Byte.data()), int(m.Byte.size()));
    }
    // The table a line write would leave: the model packed and read back.
    static TipoTabellaCorrezioni TabellaScritta(const ModelloRetta& r)
    {
        TipoTabellaCorrezioni t{};
        CalcolaTabellaCorrezioni(t, r);
        TipoMappa m;
        ImpaccaTabellaInMappa(m, t);
        // Reading the packed map back makes the expected matrix start from the table the ECU would
        // hold, not from the unpacked one.
        EstraiTabellaDaMappa(m, t);
        return t;
    }
    // Message boxes answered by `risposta`, which may also act while the
    // box is open (a tick that takes the slot meanwhile).
    void Box(std::function<QMessageBox::StandardButton(const RichiestaBox&)> risposta)
    {
        // Every box text is recorded before the answer is chosen, so a test can check the full
        // sequence of messages.
        ImpostaGestoreBox([this, risposta](const RichiestaBox& r) {
            testiBox.push_back(r.testo);
            return risposta(r);
        });
    }
    void Esegui()
    {
        // Runs exactly one dispatcher step: a request must be pending, and the slot must be free
        // once it is done.
        ASSERT_NE(RichiestaPendente, 0);
        EseguiRichiesta();
        EXPECT_EQ(RichiestaPendente, 0);
    }

    std::unique_ptr<FrmMatrix> matrice;
    std::vector<int> selezioni;
    std::vector<QString> testiBox;
};

TEST_F(FrmRettaScritture, TenPressesWriteTheLineOnceAndANewConnectionReadsItBack)
{
    BancoSim b(Scenario(true));
    Prepara(b);
    ClicPunto(3);
    // Each press is followed by 120 ms and a tick, so a new press always comes before the delayed
    // write falls due and nothing is posted during the run.
    for (int k = 0; k < 10; ++k) {
        Premi(frm->CmdUp);
        b.Avanza(120);
        frm->Timer1_Timer();
    }
    EXPECT_EQ(RichiestaPendente, 0);
    // Once the presses stop, the write falls due within three ticks 200 ms apart.
    for (int k = 0; k < 3 && RichiestaPendente == 0; ++k) {
        b.Avanza(200);
        frm->Timer1_Timer();
    }
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRetta);
    EXPECT_FALSE(frm->FrmModPnt->isEnabled());
    const ModelloRetta scritta = Retta;
    Esegui();
    EXPECT_TRUE(b.box.mostrati.empty());
    EXPECT_TRUE(frm->FrmModPnt->isEnabled());
    EXPECT_EQ(MappaEcu(b).left(552), Impaccata(scritta));
    // Bit 2 of block byte 15 set means the ECU holds the line.
    EXPECT_TRUE(BloccoEcu(b, 15) & 0x04);

    // A second connection rebuilds the same line.
    ReimpostaGlobaliRetta();
    Connetti(b);
    EXPECT_FLOAT_EQ(Retta.Alfa, scritta.Alfa);
    EXPECT_FLOAT_EQ(Retta.Offset, scritta.Offset);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(PassiPunto(Retta, i), PassiPunto(scritta, i)) << i;
    // 0.12 plus ten up steps of 0.06 gives 0.72, to within a hundredth after packing and reading
    // back.
    EXPECT_NEAR(Retta.Arricchimento[3], 0.12 + 10 * 0.06, 0.0101);
    EXPECT_EQ(frm->TxtYPos[2]->text(), "0.72");
}

TEST_F(FrmRettaScritture, MatrixWithAZeroDiagonalBecomesTheStraightLine)
{
    BancoSim b(Scenario(false));
    for (int i = 0; i < 23; ++i)
        b.ecu().ram().map[23 * i + i] = 0;
    ASSERT_FALSE(BloccoEcu(b, 15) & 0x04);
    Prepara(b);
    b.box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(matrice->CmdSwictMap, Qt::LeftButton);
    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_EQ(b.box.mostrati[0].testo, "L1 Voce 63");
    EXPECT_EQ(RichiestaPendente, RichiestaScriviRettaEParametri);
    // The line page is drawn before the write, animated.
    EXPECT_TRUE(frm->AnimazioneInCorso());
    Esegui();
    EXPECT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_FLOAT_EQ(Retta.Alfa, 1.0f);
    EXPECT_FLOAT_EQ(Retta.Offset, 0.0f);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Retta.Arricchimento[std::size_t(i)], 0.0f) << i;
        EXPECT_EQ(PassiPunto(Retta, i), PassiPosizioneDefault[std::size_t(i)]) << i;
    }
    EXPECT_TRUE(BloccoEcu(b, 15) & 0x04);
    // Page 6 is the line page; the offline cases select it for byte 15 = 0x04 as well.
    EXPECT_EQ(selezioni, (std::vector<int>{6}));
    EXPECT_EQ(frm->TxtALfaPos->text(), "1.00");
}

TEST_F(FrmRettaScritture, LineBecomesIdenticalRowsAndTheMatrixPageOfTheModeComesToTheFront)
{
    for (const bool semplice : {false, true}) {
        BancoSim b(Scenario(true));
        if (semplice)
            b.ecu().ram().mapBlock[15] = char(uint8_t(b.ecu().ram().mapBlock[15]) | 0x08);
        selezioni.clear();
        Prepara(b);
        b.box.risposte = {QMessageBox::Yes};
        QTest::mouseClick(frm->CmdSwictMap, Qt::LeftButton);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviMappaEParametri);
        Esegui();
        EXPECT_EQ(b.box.mostrati.size(), 1u);
        const QByteArray m = MappaEcu(b);
        // Switching from the line gives identical rows: rows 1 to 23 must each equal row 0.
        for (int r = 1; r < 24; ++r)
            EXPECT_EQ(m.mid(23 * r, 23), m.left(23)) << "row " << r;
        EXPECT_NE(m.left(23), QByteArray(23, '\0')); // the template's line is not flat
        EXPECT_FALSE(BloccoEcu(b, 15) & 0x04);
        EXPECT_EQ(selezioni, (std::vector<int>{semplice ? 23 : 12}));
        frm.reset();
        matrice.reset();
    }
}

TEST_F(FrmRettaScritture, AFailedMapWriteLeavesTheModeAndReadsTheEcuBack)
{
    BancoSim b(Scenario(false));
    Prepara(b);
    const QByteArray prima = MappaEcu(b);
    const uint8_t bloccoPrima = BloccoEcu(b, 15);
    const QString cella = matrice->GrdInj->item(5, 5)->text();
    // The fault keeps the simulated ECU silent on the command it names, so the map write of the
    // switch fails.
    ASSERT_TRUE(b.ecu().addFault(QStringLiteral("cmd=0x13 silent")));
    b.box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(matrice->CmdSwictMap, Qt::LeftButton);
    Esegui();
    ASSERT_EQ(b.box.mostrati.size(), 2u);
    EXPECT_EQ(b.box.mostrati[1].testo, "L1 Voce 29");
    EXPECT_EQ(BloccoEcu(b, 15), bloccoPrima);
    EXPECT_FALSE(BloccoEcu(b, 15) & 0x04);
    // After the failure the ECU is searched for again, no page is selected, and the block keeps
    // its matrix mode.
    EXPECT_EQ(FlagRicercaEcu, 1);
    EXPECT_TRUE(selezioni.empty());

    // The new read: the matrix page shows the map the ECU kept.
    b.ecu().clearFaults();
    // With the fault cleared a new connection reads the untouched map back, and the matrix grid
    // shows the same cell as before.
    Connetti(b);
    EXPECT_EQ(MappaEcu(b), prima);
    EXPECT_FALSE(MatSoglie[15] & 0x04);
    EXPECT_EQ(matrice->GrdInj->item(5, 5)->text(), cella);
}

TEST_F(FrmRettaScritture, OfflineLineWritesSetTheModeAndMapWritesChooseThePageByTheBits)
{
    Apri();
    // State 4 is offline: EseguiRichiestaOffline applies each request to the local copies.
    StatoComunicazione = 4;
    // 24: bit 2 set, the line redrawn from the packed table, frames back.
    Retta.Arricchimento[2] = 0.5f;
    RicalcolaYmod(Retta); // as every step of the page leaves it
    // Disabled here so the check below shows that the offline line write enables the frame again.
    frm->FrmModPnt->setEnabled(false);
    RichiestaPendente = RichiestaScriviRetta;
    EseguiRichiestaOffline();
    EXPECT_TRUE(MatSoglie[15] & 0x04);
    EXPECT_TRUE(frm->FrmModPnt->isEnabled());
    EXPECT_EQ(frm->TxtYPos[1]->text(), "0.50");
    EXPECT_TRUE(selezioni.empty());
    // 51: the same, then page 6.
    MatSoglie[15] = 0;
    RichiestaPendente = RichiestaScriviRettaEParametri;
    EseguiRichiestaOffline();
    EXPECT_TRUE(MatSoglie[15] & 0x04);
    EXPECT_EQ(selezioni, (std::vector<int>{6}));
    // 50: the block copied, the page by its bits.
    struct Caso {
        uint8_t byte15;
        int pagina;
    };
    // Request 50 copies MatSoglieNuova into MatSoglie and picks the page from byte 15: 0x00 gives
    // 12, 0x08 gives 23, 0x04 gives 6.
    for (const Caso c : {Caso{0x00, 12}, Caso{0x08, 23}, Caso{0x04, 6}}) {
        selezioni.clear();
        MatSoglieNuova = MatSoglie;
        MatSoglieNuova[15] = c.byte15;
        RichiestaPendente = RichiestaScriviMappaEParametri;
        EseguiRichiestaOffline();
        EXPECT_EQ(MatSoglie[15], c.byte15);
        EXPECT_EQ(selezioni, (std::vector<int>{c.pagina})) << int(c.byte15);
        EXPECT_EQ(RichiestaPendente, 0);
    }
}

TEST_F(FrmRettaScritture, APressNotYetWrittenGoesIntoTheMatrixOfTheSwitch)
{
    BancoSim b(Scenario(true));
    Prepara(b);
    // The axes, as the connection reads them: the matrix takes the line at its breakpoints.
    ASSERT_EQ(LeggiScriviAssi(VettoreAsseRpm, VettoreAsseTinj, false), 0);
    ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, -1));
    const TipoTabellaCorrezioni tabellaEcu = TabellaCorrezioni;
    ClicPunto(3);
    // Six presses with no tick: the delayed line write stays armed and unsent.
    for (int k = 0; k < 6; ++k)
        Premi(frm->CmdUp);
    ASSERT_TRUE(frm->scrittura.Armata());
    const ModelloRetta premuta = Retta;
    b.box.risposte = {QMessageBox::Yes};
    QTest::mouseClick(frm->CmdSwictMap, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviMappaEParametri);
    Esegui();
    EXPECT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_FALSE(BloccoEcu(b, 15) & 0x04);
    EXPECT_EQ(MappaEcu(b).left(552), MatriceDi(TabellaScritta(premuta)));
    EXPECT_NE(MappaEcu(b).left(552), MatriceDi(tabellaEcu)) << "the presses change the matrix";
    // Nothing of the line is written over the matrix afterwards.
    b.Avanza(600);
    frm->Timer1_Timer();
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(FrmRettaScritture, APressThatStaysInLineModeIsStillWrittenAfterNo)
{
    BancoSim b(Scenario(true));
    Prepara(b);
    ClicPunto(3);
    Premi(frm->CmdUp);
    const ModelloRetta premuta = Retta;
    // Answering No keeps line mode, so the armed write from the press must still be posted within
    // three ticks.
    b.box.risposte = {QMessageBox::No};
    QTest::mouseClick(frm->CmdSwictMap, Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, 0);
    for (int k = 0; k < 3 && RichiestaPendente == 0; ++k) {
        b.Avanza(200);
        frm->Timer1_Timer();
    }
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRetta);
    Esegui();
    EXPECT_EQ(MappaEcu(b).left(552), Impaccata(premuta));
}

TEST_F(FrmRettaScritture, TheResetsRefuseInMatrixModeAndRestTheFramesWhileTheirWriteRuns)
{
    BancoSim b(Scenario(true));
    Prepara(b);
    const QByteArray prima = MappaEcu(b);
    // The ECU holds a matrix (read since): no question, no write.
    MatSoglie[15] = uint8_t(MatSoglie[15] & ~0x04);
    QTest::mouseClick(frm->CmdResetLine, Qt::LeftButton);
    ASSERT_EQ(b.TestiBox(), std::vector<QString>{"L1 Voce 75"});
    EXPECT_EQ(RichiestaPendente, 0);
    MatSoglie[15] = uint8_t(MatSoglie[15] | 0x04);

    // A tick takes the slot while the question is open: the fitter is told,
    // the line stays.
    const ModelloRetta retta = Retta;
    // Answers Yes to the Yes/No question while taking the slot for another request, as a tick
    // could while the box is open.
    Box([](const RichiestaBox& r) {
        if (r.pulsanti == (QMessageBox::Yes | QMessageBox::No)) {
            RichiestaPendente = RichiestaLeggiErrori;
            return QMessageBox::Yes;
        }
        return QMessageBox::Ok;
    });
    QTest::mouseClick(frm->CmdResetLine, Qt::LeftButton);
    ASSERT_EQ(testiBox, (std::vector<QString>{"L1 Voce 40", "L1 Voce 67"}));
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);
    // The refused reset leaves the points and the frames as they were, and the slot keeps the
    // other request.
    EXPECT_EQ(Retta.Arricchimento, retta.Arricchimento);
    EXPECT_TRUE(frm->FrmModPnt->isEnabled());

    // Taken: the frames rest until the dispatcher has written the line.
    RichiestaPendente = 0;
    testiBox.clear();
    Box([](const RichiestaBox&) { return QMessageBox::Yes; });
    QTest::mouseClick(frm->CmdResetLine, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRetta);
    EXPECT_FALSE(frm->FrmModPnt->isEnabled());
    EXPECT_FALSE(frm->FrmModLine->isEnabled());
    const ModelloRetta dritta = Retta;
    Esegui();
    EXPECT_TRUE(frm->FrmModPnt->isEnabled());
    EXPECT_TRUE(frm->FrmModLine->isEnabled());
    EXPECT_EQ(MappaEcu(b).left(552), Impaccata(dritta));
    EXPECT_NE(MappaEcu(b), prima);
    // Only the question is shown; the successful write adds no box.
    EXPECT_EQ(testiBox, std::vector<QString>{"L1 Voce 40"});
}

TEST_F(FrmRettaScritture, AnOnlineSaveThatLostTheSlotSaysSoAndKeepsTheTitle)
{
    BancoSim b(Scenario(true));
    Prepara(b);
    std::vector<QString> titoli;
    Pagine.MDIFrm_ImpostaTitolo = [&](const QString& t) { titoli.push_back(t); };
    SuffissoTitolo = QStringLiteral(" - [prima.car] ");
    const QString file = dir.filePath("linea.car");
    frm->MostraArchivio = [&] {
        FileDaSalvare = file;
        SuffissoTitolo = QStringLiteral(" - [linea.car] ");
        // The slot is taken while the file dialog is open, so the save must refuse and undo the
        // dialog's choice.
        RichiestaPendente = RichiestaLeggiErrori; // a tick meanwhile
    };
    QTest::mouseClick(frm->CmdModSave, Qt::LeftButton);
    ASSERT_EQ(b.TestiBox(), std::vector<QString>{"L1 Voce 67"});
    EXPECT_TRUE(titoli.empty());
    // The suffix and the file chosen in the dialog are both reverted, and the window title is
    // never set.
    EXPECT_EQ(SuffissoTitolo, " - [prima.car] ");
    EXPECT_EQ(FileDaSalvare, "");
    EXPECT_EQ(RichiestaPendente, RichiestaLeggiErrori);

    // Taken: the dispatcher saves the ECU's configuration into the file.
    RichiestaPendente = 0;
    frm->MostraArchivio = [&] {
        FileDaSalvare = file;
        SuffissoTitolo = QStringLiteral(" - [linea.car] ");
    };
    QTest::mouseClick(frm->CmdModSave, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaSalvaFile);
    ASSERT_EQ(titoli.size(), 1u);
    // The title shows the new file before the dispatcher runs the save.
    EXPECT_TRUE(titoli[0].endsWith(" - [linea.car] "));
    Esegui();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(b.TestiBox().size(), 1u);
}

TEST_F(FrmRettaScritture, AnOnlineSaveTheDispatcherReportsFailedPutsTheEarlierTitleBack)
{
    BancoSim b(Scenario(true));
    Prepara(b);
    QString titolo = QStringLiteral("Before");
    Pagine.MDIFrm_Titolo = [&] { return titolo; };
    Pagine.MDIFrm_ImpostaTitolo = [&](const QString& t) { titolo = t; };
    SuffissoTitolo = QStringLiteral(" - [prima.car] ");
    frm->MostraArchivio = [&] {
        // The folder does not exist, so the dispatcher's save fails and shows its own box.
        FileDaSalvare = dir.filePath("manca/linea.car"); // a folder that is not there
        SuffissoTitolo = QStringLiteral(" - [linea.car] ");
    };
    QTest::mouseClick(frm->CmdModSave, Qt::LeftButton);
    ASSERT_EQ(RichiestaPendente, RichiestaSalvaFile);
    EXPECT_TRUE(titolo.endsWith(" - [linea.car] "));
    Esegui();
    EXPECT_EQ(b.TestiBox().size(), 1u) << "the dispatcher's failure box";
    // After the failure both the window title and the suffix go back to what they were before the
    // save.
    EXPECT_EQ(titolo, "Before");
    EXPECT_EQ(SuffissoTitolo, " - [prima.car] ");
}

} // namespace
