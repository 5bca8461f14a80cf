// The logger page records, saves, opens and exports traces: the exact lines
// of a recording on the fake clock, the live drawing with its cleared band
// and sweep restart, a recording file that cannot be made, Save and its
// configuration request, Open with and without its ".car", a taken request
// slot, the open done by the offline tick, Export; and the play-back window
// closed during fast play.
#include "FixtureLogger.h"
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "logger/FileTraccia.h"
#include "ui/logger/FrmReplay.h"
#include "ui/logger/PctGrafico.h"
#include "logger/Replay.h"
#include "ui/shell/Twips.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

QByteArray Live(int seme)
{
    QByteArray d(95, '\0');
    for (int b = 0; b < d.size(); ++b)
        d[b] = char((seme * 11 + b) & 0xFF);
    return TramaRisposta(0x0C, d);
}

QByteArray Obd(int seme) { return TramaRisposta(0x44, QByteArray(88, char(seme))); }

QList<QByteArray> Righe(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray t = f.readAll();
    EXPECT_TRUE(t.endsWith("\r\n"));
    t.chop(2);
    return t.split('\n');
}

class LoggerTracce : public FixtureLogger {
protected:
    void SetUp() override
    {
        FixtureLogger::SetUp();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliArchivio();
        ReimpostaFiltroLive();
        ImpostaOrologio(&orologio);
        SchedaCorrente = 1;
    }
    void TearDown() override
    {
        FixtureLogger::TearDown();
        ReimpostaGlobaliCiclo();
        ReimpostaReplay();
        ImpostaOrologio(nullptr);
        SchedaCorrente = 0;
    }
    // A reply as the transaction takes it: stored, then decoded.
    void Decodifica(const QByteArray& trama, int n)
    {
        Messaggi[size_t(n)].Risposta = trama;
        ASSERT_TRUE(DecodificaRisposta(trama, Messaggi[size_t(n)]));
    }
    // Record clicked at 2000 ms, then `coppie` pairs of a live reply and the
    // OBD reply obd(k), 50 and 10 ms after the one before.
    void RegistraCoppie(FrmLogger& p, int coppie, const std::function<QByteArray(int)>& obd)
    {
        orologio.t = 2'000'000;
        QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
        ASSERT_EQ(StatoLogger, 1);
        for (int k = 1; k <= coppie; ++k) {
            orologio.Avanza(50'000);
            ASSERT_NO_FATAL_FAILURE(Decodifica(Live(k), MsgLive));
            orologio.Avanza(10'000);
            ASSERT_NO_FATAL_FAILURE(Decodifica(obd(k), MsgObd));
        }
        ASSERT_GE(p.NumeroCampiRun, 3);
    }
    OrologioFinto orologio;
};

TEST_F(LoggerTracce, RecordingWritesThreeExactLinesPerSampleAndDrawsThem)
{
    FrmLogger& p = Pagina();
    orologio.t = 2'000'000; // 2000 ms at the start
    QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
    ASSERT_EQ(StatoLogger, 1);
    for (QToolButton* b : {p.CmdNext, p.CmdPrev, p.CmdZin, p.CmdZOut, p.CmdSaveLogOsc, p.CmdOpen, p.CmdEsporta})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(p.ScrlTime->isVisible());

    orologio.Avanza(50'000);
    Decodifica(Live(1), MsgLive);
    orologio.Avanza(30'000);
    Decodifica(Obd(7), MsgObd);
    orologio.Avanza(20'000);
    Decodifica(Live(2), MsgLive);
    EXPECT_EQ(IndiceLog, 3);
    EXPECT_TRUE(LogConDati);

    const QList<QByteArray> r = Righe(PathLoggerTmp);
    ASSERT_EQ(r.size(), 1 + 4 * 3);
    EXPECT_TRUE(r[0].startsWith("0 TimerApi_uSec 2000 Now ")) << r[0].toStdString();
    const QList<QByteArray> attese = {
        "CMD_READ_MEM1\r",     "0 T 4102032161\r",  "0 R \r", // no live reply before the start
        "CMD_READ_MEM1\r",     "50 T 4102032161\r", "50 R " + Live(1).toHex().toUpper() + "\r",
        "CMD_READ_OBD_DATA\r", "80 T 4102034404\r", "80 R " + Obd(7).toHex().toUpper() + "\r",
        "CMD_READ_MEM1\r",     "100 T 4102032161\r", "100 R " + Live(2).toHex().toUpper(),
    };
    for (int i = 0; i < attese.size(); ++i)
        EXPECT_EQ(r[i + 1], attese[i]) << i;

    // The second and third samples are drawn: one step each, x in ms since the last.
    EXPECT_EQ(p.NumeroCampiRun, 2);
    EXPECT_EQ(p.XCampioni[0], 150 + 30);
    EXPECT_EQ(p.XCampioni[1], 150 + 50);
    EXPECT_EQ(p.IndiciCampioni[1], 2);
    EXPECT_EQ(p.XPuntini, 150 + 225) << "one band cleared ahead";
    // Each drawn sample has its white tick at the bottom of the chart.
    const QImage& img = p.Pct->Immagine();
    const int yTick = Pixel(Twips(p.Pct->height()) - 60);
    EXPECT_EQ(img.pixel(Pixel(180), yTick), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(Pixel(200) + 1, yTick), qRgb(0, 0, 0));
    // The cursor reads the rings: the newest slot right of the drawing.
    p.VisualizzaValoriCursore(5000);
    EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'0\"100"));

    // A gap wider than the chart: the next step restarts the sweep at the left.
    orologio.Avanza(double(Twips(p.Pct->width()) + 1000) * 1000);
    Decodifica(Live(3), MsgLive);
    orologio.Avanza(50'000);
    Decodifica(Live(4), MsgLive);
    EXPECT_EQ(p.XCampioni[0], 150 + 50);
    EXPECT_EQ(p.NumeroCampiRun, 1);

    // The ring wraps after slot 5000; the drawing then uses slots 5000 and 4999.
    IndiceLog = 5000;
    Decodifica(Live(5), MsgLive);
    EXPECT_EQ(IndiceLog, 0);
    EXPECT_EQ(p.IndiciCampioni[size_t(p.NumeroCampiRun - 1)], 5000);

    QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
    EXPECT_EQ(StatoLogger, 2);
    EXPECT_TRUE(p.CmdSaveLogOsc->isEnabled());
    EXPECT_TRUE(p.CmdOpen->isEnabled());
    EXPECT_FALSE(p.CmdEsporta->isEnabled());
    const int n = int(Righe(PathLoggerTmp).size());
    Decodifica(Live(6), MsgLive);
    EXPECT_EQ(int(Righe(PathLoggerTmp).size()), n) << "nothing is recorded after the stop";
}

TEST_F(LoggerTracce, ARecordingFileThatCannotBeMadeStartsNothing)
{
    ASSERT_TRUE(ScriviFileProva(dir.filePath("file"), "x"));
    PathLoggerTmp = dir.filePath("file/Logger.tmp");
    FrmLogger& p = Pagina();
    QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
    EXPECT_EQ(StatoLogger, 0);
    EXPECT_TRUE(p.OptRun[1]->isChecked());
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.contains(PathLoggerTmp));
    EXPECT_TRUE(p.CmdOpen->isEnabled());
    Decodifica(Live(1), MsgLive);
    EXPECT_EQ(IndiceLog, 0);
}

TEST_F(LoggerTracce, SaveCopiesTheRecordingAndAsksForItsConfiguration)
{
    FrmLogger& p = Pagina();
    QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
    for (int k = 0; k < 40; ++k) {
        orologio.Avanza(50'000);
        Decodifica(Live(k), MsgLive);
    }
    QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
    const QString vfl = dir.filePath("giro.vfl");

    // A copy that fails: named, nothing left behind, still stopped.
    ASSERT_TRUE(ScriviFileProva(dir.filePath("file"), "x"));
    DialogoFile = [this](QWidget*, const RichiestaDialogoFile&) { return dir.filePath("file/giro.vfl"); };
    QTest::mouseClick(p.CmdSaveLogOsc, Qt::LeftButton);
    EXPECT_EQ(StatoLogger, 2);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.contains(QStringLiteral("giro.vfl")));
    EXPECT_EQ(RichiestaPendente, 0);

    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return vfl; };
    QTest::mouseClick(p.CmdSaveLogOsc, Qt::LeftButton);
    EXPECT_EQ(StatoLogger, 0);
    EXPECT_EQ(p.PathTraccia, vfl);
    EXPECT_EQ(RichiestaPendente, RichiestaSalvaFile);
    EXPECT_EQ(FileDaSalvare, vfl + ".car");
    EXPECT_FALSE(p.CmdSaveLogOsc->isEnabled());
    EXPECT_TRUE(p.CmdPrev->isEnabled());
    EXPECT_TRUE(p.ScrlTime->isVisible());
    // No live block before the start: the header's reply is empty and
    // skipped, so sample s is ring slot s.
    ASSERT_EQ(CampioniLive.size(), 40u * 9);
    for (int s = 0; s < 40; ++s) {
        const Messaggio& m = LogMessaggiLive[size_t(s)];
        ASSERT_GT(m.NumeroCampi(), 48);
        EXPECT_EQ(CampioniLive[size_t(9 * s)], int64_t(m.Tempo) - int64_t(TempiLogger[0])) << s;
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(CampioniLive[size_t(9 * s + 1 + v)], m.Valore[size_t(p.CanaliLogger[v].Campo)]) << s << " " << v;
    }

    // A taken slot: the trace is saved, the fitter hears that its
    // configuration is not.
    RichiestaPendente = 7;
    box.mostrati.clear();
    QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
    QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return dir.filePath("occupato.vfl"); };
    QTest::mouseClick(p.CmdSaveLogOsc, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("occupato.vfl")));
    EXPECT_EQ(RichiestaPendente, 7);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.endsWith(dir.filePath("occupato.vfl.car")));

    // Offline only the trace is written.
    RichiestaPendente = 0;
    FileDaSalvare.clear();
    StatoComunicazione = 4;
    QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
    QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return dir.filePath("offline.vfl"); };
    QTest::mouseClick(p.CmdSaveLogOsc, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("offline.vfl")));
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(FileDaSalvare.isEmpty());
}

TEST_F(LoggerTracce, OpenAsksForOfflineWorkAndItsConfiguration)
{
    const QString vfl = dir.filePath("giro.vfl");
    ASSERT_TRUE(ScriviFileProva(vfl, IntestazioneTraccia(5, "x") + BloccoTraccia(false, 0, Live(1))
                                          + BloccoTraccia(true, 20, Obd(3)) + BloccoTraccia(false, 50, Live(2))));
    FrmLogger& p = Pagina();
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return vfl; };

    // Without its ".car": the box, and the trace opens all the same.
    QTest::mouseClick(p.CmdOpen, Qt::LeftButton);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Critical);
    EXPECT_EQ(box.mostrati[0].testo, Lingue.TestoSezione(QStringLiteral("[Frm_Logger]"), 14));
    EXPECT_EQ(FlagOffline, 1);
    EXPECT_EQ(p.PathTraccia, vfl);
    EXPECT_TRUE(ApriLoggerRichiesto);
    EXPECT_EQ(RichiestaPendente, 0);

    // With it, and a first switch to offline work: the trace's configuration
    // is loaded rather than the default template.
    ASSERT_TRUE(ScriviFileProva(vfl + ".car", "x"));
    FlagOffline = 0;
    ApriLoggerRichiesto = false;
    PrimoAvvio = 1;
    std::vector<QString> caricati;
    Ciclo.CaricaFileOffline = [&](int32_t, const QString& f) { caricati.push_back(f); };
    QTest::mouseClick(p.CmdOpen, Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, RichiestaCaricaFile);
    EXPECT_EQ(FileDaCaricare, vfl + ".car");
    Timer1Tick(); // offline now, the request on the local copies, then the trace
    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_EQ(caricati, std::vector<QString>{vfl + ".car"});
    EXPECT_FALSE(ApriLoggerRichiesto);
    EXPECT_EQ(CampioniLive.size(), 3u * 9);
    EXPECT_EQ(CampioniObd[9 + 7], 3) << "the OBD sample's control-unit count (field 0)";
    EXPECT_EQ(StatoLogger, 0);
    EXPECT_TRUE(p.CmdEsporta->isEnabled());
    EXPECT_TRUE(p.ScrlTime->isVisible());
    EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'0\"0"));

    // A taken slot is never replaced.
    RichiestaPendente = 7;
    ApriLoggerRichiesto = false;
    box.mostrati.clear();
    QTest::mouseClick(p.CmdOpen, Qt::LeftButton);
    EXPECT_EQ(RichiestaPendente, 7);
    EXPECT_FALSE(ApriLoggerRichiesto);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, Lingue.TestoSezione(QStringLiteral("[FrmMisc]"), 17));
    Ciclo = ServiziCiclo();
}

TEST_F(LoggerTracce, ExportWritesTheShownTrace)
{
    FrmLogger& p = Pagina();
    p.MostraTraccia(TracciaSintetica(3, 50, [](int k, int v) { return 10 * k + v; }), std::vector<int32_t>(27, 4));
    const QString txt = dir.filePath("tabella.txt");
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile&) { return txt; };
    QTest::mouseClick(p.CmdEsporta, Qt::LeftButton);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), TestoEsportazione(CampioniLive, CampioniObd, p.CanaliLogger));
    DialogoFile = [](QWidget*, const RichiestaDialogoFile&) { return QString(); }; // cancelled: nothing
    QTest::mouseClick(p.CmdEsporta, Qt::LeftButton);
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(LoggerTracce, SaveAndExportAddTheFiltersExtensionToANameTypedWithout)
{
    FrmLogger& p = Pagina();
    StatoComunicazione = 4; // only the trace is written
    QTest::mouseClick(p.OptRun[0], Qt::LeftButton);
    for (int k = 0; k < 5; ++k) {
        orologio.Avanza(50'000);
        Decodifica(Live(k), MsgLive);
    }
    QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
    std::vector<RichiestaDialogoFile> chieste;
    QString digitato = dir.filePath("giro");
    DialogoFile = [&](QWidget*, const RichiestaDialogoFile& r) {
        chieste.push_back(r);
        return digitato;
    };
    QTest::mouseClick(p.CmdSaveLogOsc, Qt::LeftButton);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(p.PathTraccia, dir.filePath("giro.vfl"));
    EXPECT_FALSE(QFile::exists(dir.filePath("giro")));
    // The file is one the Open and play-back dialogs list.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.vfl")}), QStringList{QStringLiteral("giro.vfl")});

    // The export of a trace shown.
    p.MostraTraccia(TracciaSintetica(3, 50, [](int k, int v) { return 10 * k + v; }), std::vector<int32_t>(27, 4));
    digitato = dir.filePath("tabella");
    QTest::mouseClick(p.CmdEsporta, Qt::LeftButton);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath("tabella.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("tabella")));

    // A name typed with an extension of its own keeps it.
    digitato = dir.filePath("tabella.csv");
    QTest::mouseClick(p.CmdEsporta, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("tabella.csv")));
    EXPECT_FALSE(QFile::exists(dir.filePath("tabella.csv.txt")));
    ASSERT_EQ(chieste.size(), 3u);
    for (const RichiestaDialogoFile& r : chieste)
        EXPECT_TRUE(r.salva);
}

TEST_F(LoggerTracce, ReplayWindowClosedDuringFastPlay)
{
    ImpostaOrologio(nullptr); // the real clock: fast play runs in batches of real time
    CartellaBase = dir.path();
    QDir(dir.path()).mkdir(QStringLiteral("bin"));
    std::vector<int32_t> tempi;
    std::vector<QString> risposte;
    for (int i = 0; i < 20000; ++i) {
        tempi.push_back(i * 50);
        risposte.push_back(QString::fromLatin1(Live(i).toHex().toUpper()));
    }
    ImpostaTracciaReplay({tempi, risposte});
    auto r = std::make_unique<FrmReplay>();
    r->Mostra();
    EXPECT_TRUE(QFile::exists(dir.filePath("bin/LogReplay.txt")));
    EXPECT_EQ(r->Slider1->value(), 100);
    QTest::mouseClick(r->CmdSpeed, Qt::LeftButton);
    EXPECT_FALSE(r->CmdSpeed->isEnabled());
    QApplication::processEvents();
    const int32_t dove = ReplayIndice;
    EXPECT_GT(dove, 0);
    EXPECT_LT(dove, 19999) << "fast play leaves the window room between batches";
    r->close();
    EXPECT_FALSE(r->Player->InRiproduzione());
    QApplication::processEvents();
    EXPECT_EQ(ReplayIndice, dove);
    EXPECT_EQ(r->windowTitle(), QString::number(tempi[size_t(dove - 1)]));
    r.reset();
    QApplication::processEvents();
}

} // namespace

namespace {

TEST_F(LoggerTracce, WhileRecordingTheReadoutShowsTheSampleUnderTheCursor)
{
    FrmLogger& p = Pagina();
    ASSERT_NO_FATAL_FAILURE(RegistraCoppie(p, 4, Obd));
    // No mouse has moved: the boxes read the sample under the cursor at the
    // time origin, each text whole in its box.
    EXPECT_TRUE(p.LblTime2->text().startsWith(QStringLiteral("Time: 0'0\""))) << p.LblTime2->text().toStdString();
    const QStringList banchi = p.LblObdVal->text().split(QLatin1Char('\n'));
    ASSERT_EQ(banchi.size(), 4) << p.LblObdVal->text().toStdString();
    EXPECT_EQ(banchi[0], Lingue.TestoSezione(QStringLiteral("[Frm_Logger]"), 15));
    EXPECT_EQ(banchi[2], Lingue.TestoSezione(QStringLiteral("[Frm_Logger]"), 16));
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(p.LblSignal[j]->text().count(QLatin1Char('\n')), 1) << "name and value, " << j;
    for (QLabel* l : {p.LblTime2, p.LblObdVal}) {
        SCOPED_TRACE(l->objectName().toStdString());
        const QRect r = l->fontMetrics().boundingRect(l->contentsRect(), int(l->alignment()), l->text());
        EXPECT_LE(r.width(), l->contentsRect().width());
        EXPECT_LE(r.height(), l->contentsRect().height());
    }
    QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
}

// An OBD reply of one unit in closed loop on both banks, trims of +25 % on
// bank 1 and +50 % / -50 % on bank 2; `banchi` is the unit's bank byte.
QByteArray ObdBanchi(int banchi)
{
    QByteArray d(88, '\0');
    d[0] = 1;
    d[26] = d[27] = 0x02;
    d[30] = d[34] = char(160);
    d[38] = char(192);
    d[42] = char(64);
    d[84] = char(banchi);
    return TramaRisposta(0x44, d);
}

TEST_F(LoggerTracce, WhileRecordingBankTwoReadsNothingOnACarWithOneBank)
{
    const QString chiuso = Lingue.TestoSezione(QStringLiteral("[Frm_Logger]"), 17);
    struct Caso {
        int banchi;
        QString banco2;
    };
    const Caso casi[] = {
        {0x80, QStringLiteral(" - - ")},                // PID 01 only: no second bank
        {0x81, chiuso + QStringLiteral(" ; 50 ; -50")}, // a second bank: its reading
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.banchi);
        FrmLogger& p = Pagina();
        // The OBD block is in the table before the start: every slot carries it.
        Decodifica(ObdBanchi(c.banchi), MsgObd);
        ASSERT_EQ(Messaggi[MsgObd].Valore[84], c.banchi);
        ASSERT_NO_FATAL_FAILURE(RegistraCoppie(p, 3, [&](int) { return ObdBanchi(c.banchi); }));
        const QString attesa = Lingue.TestoSezione(QStringLiteral("[Frm_Logger]"), 15) + QStringLiteral("\n") + chiuso
                               + QStringLiteral(" ; 25 ; 25\n") + Lingue.TestoSezione(QStringLiteral("[Frm_Logger]"), 16)
                               + QStringLiteral("\n") + c.banco2;
        // As the drawing grows, and under the mouse moved over the chart.
        EXPECT_EQ(p.LblObdVal->text(), attesa);
        // Pixel 16 is 240 twips: the step of the live sample at 170 ms. The
        // mouse comes from left of the time origin, so each case moves it.
        QTest::mouseMove(p.Pct, QPoint(2, 120));
        QTest::mouseMove(p.Pct, QPoint(16, 100));
        QApplication::processEvents();
        EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'0\"170"));
        EXPECT_EQ(p.LblObdVal->text(), attesa);
        QTest::mouseClick(p.OptRun[1], Qt::LeftButton);
        ASSERT_EQ(StatoLogger, 2);
    }
}

} // namespace
