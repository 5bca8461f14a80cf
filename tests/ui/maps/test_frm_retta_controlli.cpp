// The line page's resets, file buttons and switch to the matrix, with real
// clicks: what they change, what they post, and what they refuse.
#include "files/FileConfigurazione.h"
#include "ui/maps/FixtureRetta.h"
#include "ui/maps/FrmMatSim.h"
#include "ui/maps/FrmMatrix.h"

#include <QDir>
#include <QFile>

namespace {

class FrmRettaControlli : public FixtureRetta {
protected:
    void SetUp() override
    {
        FixtureRetta::SetUp();
        Pagine.FrmConfig_PercorsoConfSistema = [this] { return percorsoConf; };
        Pagine.MDIFrm_ImpostaTitolo = [this](const QString& t) { titoli.push_back(t); };
        Pagine.MDIFrm_Titolo = [] { return QStringLiteral("Main title"); };
    }
    void Clic(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QString Testo(int n) const { return QStringLiteral("L1 Voce %1").arg(30 + n); }

    QString percorsoConf;
    std::vector<QString> titoli;
};

TEST_F(FrmRettaControlli, ResetLoadsOnlyALineTemplate)
{
    struct Caso {
        const char* nome;
        QString percorso;
        QString messaggio; // empty: loaded and posted
    };
    const Caso casi[] = {
        {"line template", QStringLiteral(APP_DIR "/lng/02_lpg_1bar_line.xar"), QString()},
        {"matrix template", QStringLiteral(APP_DIR "/lng/01_lpg_1bar_Rovodu34.xar"), Testo(18)},
        {"no configuration", QString(), Testo(16)},
        {"missing file", QStringLiteral(APP_DIR "/lng/missing.xar"), Testo(17)},
    };
    for (const Caso& c : casi) {
        ReimpostaGlobaliRetta();
        ReimpostaGlobaliMappa();
        MatSoglie[15] = 0x04; // the ECU in line mode
        RichiestaPendente = 0;
        posti.clear();
        box.clear();
        Apri();
        percorsoConf = c.percorso;
        MappaCorrezione.Byte[0] = 7;
        risposte = {QMessageBox::Yes};
        Clic(frm->CmdReset);
        ASSERT_GE(box.size(), 1u) << c.nome;
        EXPECT_EQ(box[0].pulsanti, QMessageBox::Yes | QMessageBox::No) << c.nome;
        EXPECT_EQ(box[0].titolo, " ") << c.nome;
        EXPECT_EQ(box[0].testo, Testo(9)) << c.nome;
        if (c.messaggio.isEmpty()) {
            EXPECT_EQ(box.size(), 1u) << c.nome;
            EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRetta})) << c.nome;
            EXPECT_NEAR(Retta.Alfa, 1.05, 1e-6);
            EXPECT_EQ(frm->TxtXPos[1]->text(), "3.8");
            EXPECT_EQ(frm->TxtYPos[1]->text(), "0.18");
            EXPECT_EQ(frm->GetSelPunto(), -1);
            // The frames rest while the line is written, as after a move.
            EXPECT_FALSE(frm->FrmModPnt->isEnabled());
            EXPECT_FALSE(frm->FrmModLine->isEnabled());
        } else {
            ASSERT_EQ(box.size(), 2u) << c.nome;
            EXPECT_TRUE(box[1].testo.startsWith(c.messaggio)) << c.nome << ": " << box[1].testo.toStdString();
            EXPECT_TRUE(posti.empty()) << c.nome;
            EXPECT_EQ(MappaCorrezione.Byte[0], 7) << c.nome;
            EXPECT_FLOAT_EQ(Retta.Alfa, 1.0f) << c.nome; // still the default model
        }
        frm.reset();
    }
}

TEST_F(FrmRettaControlli, ResetsAskFirstAndDoNothingWhileARequestIsPending)
{
    Apri();
    percorsoConf = QStringLiteral(APP_DIR "/lng/02_lpg_1bar_line.xar");
    // No: nothing.
    risposte = {QMessageBox::No};
    Clic(frm->CmdReset);
    EXPECT_EQ(box.size(), 1u);
    EXPECT_TRUE(posti.empty());
    EXPECT_FLOAT_EQ(Retta.Alfa, 1.0f);
    // Pending: not even the question.
    box.clear();
    RichiestaPendente = 11;
    for (QPushButton* b : {frm->CmdReset, frm->CmdResetLine, frm->CmdModSave, frm->CmdSwictMap})
        Clic(b);
    EXPECT_TRUE(box.empty());
    // The open, the one of every page, says why it opens nothing.
    Clic(frm->CmdModOpen);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].pulsanti, QMessageBox::Ok);
    box.clear();
    EXPECT_EQ(RichiestaPendente, 11);
    RichiestaPendente = 0;

    // The points back on the straight line; slope and offset stay.
    Retta.Alfa = 1.2f;
    Retta.Offset = 0.3f;
    Retta.XSpostamento[3] = 0.256f;
    Retta.Arricchimento[5] = 0.5f;
    risposte = {QMessageBox::Yes};
    Clic(frm->CmdResetLine);
    EXPECT_EQ(box.back().testo, Testo(10));
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRetta}));
    EXPECT_EQ(PassiPunto(Retta, 3), 59);
    EXPECT_EQ(frm->TxtYPos[4]->text(), "0.00");
    EXPECT_EQ(frm->TxtALfaPos->text(), "1.20");
    EXPECT_TRUE(frm->AnimazioneInCorso());
}

TEST_F(FrmRettaControlli, OfflineSaveWritesTheFileAndTheCaptionSaysOffline)
{
    StatoComunicazione = 4;
    Apri();
    const QString file = dir.filePath("salvato.car");
    frm->MostraArchivio = [&] {
        EXPECT_EQ(ModoArchivio, 1);
        FileDaSalvare = file;
        SuffissoTitolo = QStringLiteral(" - [salvato.car] ");
    };
    Clic(frm->CmdModSave);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaSalvaFile}));
    ASSERT_FALSE(titoli.empty());
    EXPECT_TRUE(titoli.back().contains(QStringLiteral(" - [L1 Voce 47] "))) << titoli.back().toStdString();
    EXPECT_TRUE(titoli.back().endsWith(QStringLiteral(" - [salvato.car] ")));

    // A dialog closed without a file posts nothing.
    posti.clear();
    RichiestaPendente = 0;
    frm->MostraArchivio = [] {};
    Clic(frm->CmdModSave);
    EXPECT_TRUE(posti.empty());
}

TEST_F(FrmRettaControlli, OpenRefusesAnIncompatibleFileOnlineAndAsksForAGoodOne)
{
    StatoComunicazione = 2;
    Apri();
    const QString file = dir.filePath("altro.car");
    frm->MostraArchivio = [&] {
        EXPECT_EQ(ModoArchivio, 2);
        FileDaCaricare = file;
    };
    // Neither this file nor the default template holds a firmware record.
    Clic(frm->CmdModOpen);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_TRUE(box[0].testo.endsWith(QDir::toNativeSeparators(file)));
    EXPECT_EQ(box[0].pulsanti, QMessageBox::Ok);
    EXPECT_TRUE(posti.empty());
    EXPECT_TRUE(FileDaCaricare.isEmpty());

    // Offline the same refusal: no copy of another firmware is worked on.
    box.clear();
    StatoComunicazione = 4;
    Clic(frm->CmdModOpen);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_TRUE(posti.empty());

    // A file of the template's firmware goes into the local copies without a question.
    box.clear();
    const QByteArray fw = "[FW]\r\n" + TramaRisposta(0x21, QByteArray(38, '\x04')).toHex().toUpper() + "\r\n";
    PathConfigDefault = dir.filePath("default.xar");
    ASSERT_TRUE(ScriviFileProva(PathConfigDefault, fw));
    ASSERT_TRUE(ScriviFileProva(file, fw));
    Clic(frm->CmdModOpen);
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaCaricaFile}));
    EXPECT_EQ(FileDaCaricare, file);
}

TEST_F(FrmRettaControlli, SwitchToMatrixGuardsAndConversion)
{
    Apri();
    for (int i = 0; i < 23; ++i)
        AsseTinj[std::size_t(i)] = uint8_t(i * 7);
    MatSoglie[15] = 0x04 | 0x01;
    // Key on with gas in use: entry 16 only.
    Campo(1, 37, 1);
    Campo(2, 1, 3);
    Clic(frm->CmdSwictMap);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].testo, "L1 Voce 16");
    EXPECT_EQ(box[0].pulsanti, QMessageBox::Ok);
    EXPECT_TRUE(posti.empty());
    // Gas commanded only, key on: the same.
    Campo(2, 1, 0);
    Campo(2, 0, 3);
    Clic(frm->CmdSwictMap);
    EXPECT_EQ(box.size(), 2u);
    EXPECT_TRUE(posti.empty());
    // Key off: the question, titled with the main window's caption; No.
    Campo(1, 37, 0);
    box.clear();
    risposte = {QMessageBox::No};
    const TipoMappa prima = MappaCorrezione;
    Clic(frm->CmdSwictMap);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].testo, Testo(11));
    EXPECT_EQ(box[0].titolo, "Main title");
    EXPECT_TRUE(posti.empty());
    EXPECT_EQ(MappaCorrezione, prima);
    // Yes: every row of the map is the table at the breakpoints, bit 2 cleared.
    TabellaCorrezioni[std::size_t(AsseTinj[4])] = 0.26f; // 2 steps of 128 µs
    risposte = {QMessageBox::Yes};
    Clic(frm->CmdSwictMap);
    EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviMappaEParametri}));
    EXPECT_EQ(MatSoglieNuova[15], 0x01);
    for (int r = 0; r < 24; ++r) {
        EXPECT_EQ(MappaCorrezione(4, r), 2) << r;
        EXPECT_EQ(MappaCorrezione(3, r), 0) << r;
    }
}

} // namespace

namespace {

TEST_F(FrmRettaControlli, MatrixPagesSwitchWithTheSameGuards)
{
    Apri();
    FrmMatrix matrice;
    FrmMatSim semplice;
    for (QPushButton* b : {matrice.CmdSwictMap, semplice.CmdSwictMap}) {
        box.clear();
        posti.clear();
        // Key on with gas commanded: entry 16 only.
        Campo(1, 37, 1);
        Campo(2, 0, 3);
        Campo(2, 1, 0);
        Clic(b);
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].testo, "L1 Voce 16");
        // A pending request: nothing at all.
        Campo(1, 37, 0);
        RichiestaPendente = 11;
        Clic(b);
        EXPECT_EQ(box.size(), 1u);
        RichiestaPendente = 0;
        // No: nothing changes.
        risposte = {QMessageBox::No};
        const TipoTabellaCorrezioni prima = TabellaCorrezioni;
        Clic(b);
        ASSERT_EQ(box.size(), 2u);
        EXPECT_EQ(box[1].testo, "L1 Voce 63");
        EXPECT_EQ(box[1].titolo, "Main title");
        EXPECT_TRUE(posti.empty());
        EXPECT_EQ(TabellaCorrezioni, prima);
        // Yes: the line from the diagonal, bit 2 set, request 51.
        MatSoglie[15] = 0x08;
        risposte = {QMessageBox::Yes};
        Clic(b);
        EXPECT_EQ(posti, (std::vector<int32_t>{RichiestaScriviRettaEParametri}));
        EXPECT_EQ(MatSoglieNuova[15], 0x0C);
        EXPECT_FLOAT_EQ(Retta.Alfa, 1.0f);
        RichiestaPendente = 0;
    }
}

} // namespace
