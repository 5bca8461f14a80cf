// The calibration page in the real main window: Start locks the function
// keys, the tab strip and the switch replica, the tick runs the calibration,
// and its end gives them back.
#include "core/ValoriLive.h"
#include "calibration/Taratura.h"
#include "support/CasiChiusuraTaratura.h"
#include "support/DizionarioSpedito.h"
#include "maintenance/AzioneSuiBox.h"
#include "ui/FixtureMdi.h"
#include "ui/tuning/FrmAutoTuning.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

class AutoTuningMdi : public FixtureMdi {
protected:
    void TearDown() override
    {
        ReimpostaTaratura();
        TipiIniettore = {TipoIniettore{}};
        FixtureMdi::TearDown();
    }
};

} // namespace

TEST_F(AutoTuningMdi, StartLocksTheNavigationUntilTheRunEnds)
{
    ImpostaPercorsi(dir.path());
    PathParaTun = QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt");
    TipiIniettore = {TipoIniettore{QStringLiteral("A,x")}};
    ReimpostaTaratura();
    Carica();
    auto* pagina = qobject_cast<FrmAutoTuning*>(Finestre.FrmAutoTuning.data());
    ASSERT_NE(pagina, nullptr);
    SelezioneScheda(5);
    QWidget* tasti = mdi->findChild<QWidget*>(QStringLiteral("FrmLeft"));
    QWidget* schede = mdi->findChild<QWidget*>(QStringLiteral("SSTab1"));
    ASSERT_NE(tasti, nullptr);
    ASSERT_NE(schede, nullptr);
    ASSERT_NE(Finestre.FrmCommutatore.data(), nullptr);
    InstallaTaratura();

    StatoComunicazione = 2;

    ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers
    FlagRicercaEcu = 0;
    for (int i = 0; i < 8; ++i) // the identity firing order: not advanced
        Messaggi[15].Valore[static_cast<size_t>(6 + i)] = i;
    QTest::mouseClick(pagina->CmdCalStart, Qt::LeftButton);
    EXPECT_EQ(FlagAvvioTaratura, 1);
    EXPECT_FALSE(tasti->isEnabled());
    EXPECT_FALSE(schede->isEnabled());
    EXPECT_FALSE(Finestre.FrmCommutatore->isEnabled());

    bool bloccatiDurante = false;
    FasiTaratura[0] = [&] {
        bloccatiDurante = !tasti->isEnabled() && !schede->isEnabled() && StatoComunicazione == 7;
        AnnullaTaratura = true; // Esc
        return TaraturaAnnullata;
    };
    Timer1Tick();
    EXPECT_TRUE(bloccatiDurante);
    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_TRUE(tasti->isEnabled());
    EXPECT_TRUE(schede->isEnabled());
    EXPECT_TRUE(Finestre.FrmCommutatore->isEnabled());
    EXPECT_TRUE(pagina->CmdCalStart->isEnabled());
    EXPECT_FALSE(pagina->CmdCalCancel->isEnabled());
    EXPECT_TRUE(QFile::exists(PathSatoTun));
}

// While a calibration's restore is due the close of the main window asks
// first, naming what the ECU still holds; No keeps the program open, Yes
// closes it with the restore kept for the next start. Nothing due: no question.
TEST_F(AutoTuningMdi, ClosingWithARestoreDueAsksFirst)
{
    ImpostaPercorsi(dir.path());
    ASSERT_NO_FATAL_FAILURE(DizionarioSpedito("[Frm_AutoTuning]", 80, false));
    Carica();
    RegistroBox box;
    StatoComunicazione = 2;
    ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers
    EXPECT_FALSE(mdi->close()); // nothing due: deferred to the tick as always
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(FlagChiusura, 1);
    FlagChiusura = 0;

    CopiaMessaggio2Taratura = Messaggi[MsgStato];
    CopiaMessaggio3Taratura = Messaggi[MsgConfigurazione];
    CopiaMessaggio9Taratura = Messaggi[MsgCompPressione];
    ASSERT_TRUE(RipristinoTaraturaDovuto());
    box.risposte = {QMessageBox::No};
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(mdi->isVisible());
    EXPECT_EQ(FlagChiusura, 0);
    ASSERT_EQ(box.mostrati.size(), 1u);
    const RichiestaBox& domanda = box.mostrati[0];
    EXPECT_EQ(domanda.pulsanti, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(domanda.testo.startsWith(QStringLiteral("The program closes with the ECU still in the calibration")))
        << domanda.testo.toStdString();
    EXPECT_TRUE(domanda.testo.contains(QStringLiteral("- pressure compensation")));
    EXPECT_TRUE(domanda.testo.contains(QStringLiteral("Close the program anyway?")));

    box.risposte = {QMessageBox::Yes};
    EXPECT_FALSE(mdi->close());
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_EQ(box.mostrati.size(), 2u);
    EXPECT_TRUE(QFile::exists(PathRipristinoTaratura())); // offered at the next start
}

// The longest text the page shows, a run's end after the line went while the
// map was being written (the whole list of what the ECU still holds, then how
// to close), is held whole by the message box in both languages at the three
// screen sizes: its last line ("Press Esc to close.") included.
TEST_F(AutoTuningMdi, TheMessageBoxHoldsTheLongestText)
{
    for (int colonna : {1, 2}) {
        ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path(), "[Frm_AutoTuning]", 100, colonna));
        ReimpostaTaratura();
        Carica();
        mdi->showNormal();
        auto* pagina = qobject_cast<FrmAutoTuning*>(Finestre.FrmAutoTuning.data());
        ASSERT_NE(pagina, nullptr);
        const QString testo = TestoTaraturaLineaPersaInScritturaMappa();
        ASSERT_TRUE(testo.endsWith(TestoTune(17)));
        ASSERT_TRUE(testo.contains(QStringLiteral("- ") + TestoTune(66)));
        for (const auto& [px, py] : {std::pair{1280, 800}, std::pair{1366, 768}, std::pair{1920, 1080}}) {
            SCOPED_TRACE(std::to_string(px) + (colonna == 1 ? " English" : " Italian"));
            mdi->resize(px, py);
            QApplication::processEvents();
            SelezioneScheda(5);
            QApplication::processEvents();
            SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalMsg"), testo);
            QLabel* l = pagina->LblCalMsg;
            ASSERT_TRUE(l->isVisible());
            const QRect stanza = l->contentsRect();
            const QRect serve = l->fontMetrics().boundingRect(stanza, int(l->alignment()) | Qt::TextWordWrap, l->text());
            EXPECT_LE(serve.height(), stanza.height());
            EXPECT_LE(serve.width(), stanza.width());
            // Inside the white step box.
            EXPECT_TRUE(pagina->LblCalStep->geometry().contains(l->geometry()));
        }
        mdi.reset();
    }
}

// The close box of the main window with a calibration's restore due, in the
// shipped words, answered with Enter as a careless fitter answers it: a
// restore that waits on disk only for another car is said (it names that
// car, never the connected ECU as in the calibration's set-up) and the
// program closes; wherever a Yes would leave a car changed with nothing on
// disk, Enter keeps the program open.
TEST_F(AutoTuningMdi, TheCloseSpeaksOfTheCarConnectedAndEnterKeepsACarWithNothingOnDisk)
{
    ImpostaPercorsi(dir.path());
    ASSERT_NO_FATAL_FAILURE(DizionarioSpedito("[Frm_AutoTuning]", 150, false));
    Carica();
    StatoComunicazione = 2;
    ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers
    const QString setup = QStringLiteral("The program closes with the ECU still in the calibration set-up");
    const QString attende = QStringLiteral("A calibration's restore waits for its own car");
    for (const CasoChiusuraTaratura& c : CasiChiusuraTaratura()) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(PreparaChiusuraTaratura(c));
        FlagChiusura = 0;
        QMessageBox::StandardButtons pulsanti;
        QString testo;
        {
            AzioneSuiBox invio([&](QMessageBox& box) {
                pulsanti = box.standardButtons();
                testo = box.text();
                QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
            });
            EXPECT_FALSE(mdi->close()); // the close itself comes at the next tick
            ASSERT_EQ(invio.testi.size(), 1u);
        }
        EXPECT_EQ(FlagChiusura, ChiudeConInvio(c) ? 1 : 0);
        EXPECT_TRUE(mdi->isVisible());
        EXPECT_EQ(pulsanti, c.pulsanti);
        EXPECT_EQ(testo.startsWith(setup), c.questa) << testo.toStdString();
        EXPECT_EQ(testo.contains(attende), c.altre) << testo.toStdString();
        EXPECT_EQ(testo.contains(QStringLiteral(": 2417, 31, 38/2010")), c.altre) << testo.toStdString();
        EXPECT_EQ(testo.contains(QStringLiteral(": 3102, 12, 5/2011")), c.questa) << testo.toStdString();
        if (c.altre && c.suDisco) {
            EXPECT_TRUE(testo.contains(QStringLiteral("closing the program loses nothing"))) << testo.toStdString();
        }
        if (!c.suDisco) {
            EXPECT_TRUE(testo.endsWith(QStringLiteral("Close the program anyway?"))) << testo.toStdString();
        }
    }
    QDir(PathRipristinoTaratura()).removeRecursively();
}

// A run ended by a lost line shows its result and "Press Esc to close.": the
// Esc key closes it as the Esc button does, wherever the focus was left (the
// key column, where the pages put it; the Ok button answered with the mouse
// and hidden; a key of the column switched off by the start; nothing), and
// F2 does not leave the page while the run holds it. The keys come from the
// window system to the main window, delivered where the focus is.
TEST_F(AutoTuningMdi, EscClosesTheResultWhereverTheFocusWasLeft)
{
    for (int colonna : {1, 2}) {
        SCOPED_TRACE(colonna == 1 ? "English" : "Italian");
        ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path(), "[Frm_AutoTuning]", 100, colonna));
        ImpostaPercorsi(dir.path());
        PathParaTun = QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt");
        TipiIniettore = {TipoIniettore{QStringLiteral("A,x")}};
        ReimpostaTaratura();
        Carica();
        mdi->show();
        mdi->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mdi.get())) << "the main window was not activated";
        auto* pagina = qobject_cast<FrmAutoTuning*>(Finestre.FrmAutoTuning.data());
        ASSERT_NE(pagina, nullptr);
        const QString chiudiConEsc = TestoTune(17);
        ASSERT_FALSE(chiudiConEsc.isEmpty());
        QWidget* tasti = mdi->findChild<QWidget*>(QStringLiteral("FrmLeft"));
        ASSERT_NE(tasti, nullptr);
        QWidget* tastoTune = mdi->findChild<QWidget*>(QStringLiteral("OptBut_2"));
        ASSERT_NE(tastoTune, nullptr);
        InstallaTaratura();
        for (int i = 0; i < 8; ++i) // the identity firing order: not advanced
            Messaggi[15].Valore[static_cast<size_t>(6 + i)] = i;

        const struct {
            const char* caso;
            std::function<void()> primaDellAvvio; // before Start is clicked
            std::function<void()> nellaFase;      // in the run, before the line goes
        } casi[] = {
            {"the key column", [] { Chiama(Pagine.Frmtasti_Focus); }, {}},
            {"Ok answered with the mouse, then hidden", {},
             [pagina] {
                 pagina->CmdCalOk->show();
                 pagina->CmdCalOk->setFocus();
                 QTest::mouseClick(pagina->CmdCalOk, Qt::LeftButton);
                 pagina->CmdCalOk->hide();
             }},
            {"a key of the column, switched off by Start", [tastoTune] { tastoTune->setFocus(); }, {}},
            {"nothing", [this] {
                 if (QWidget* f = mdi->focusWidget())
                     f->clearFocus();
             }, {}},
        };
        for (const auto& c : casi) {
            SCOPED_TRACE(c.caso);
            SelezioneScheda(5);
            // No link in this window: the run talks to no ECU at its end.
            StatoComunicazione = 2;
            ValoriLiveRicevuti(FonteLive::Ecu); // an ECU that answers
            StatoEcu = 0;
            FlagRicercaEcu = 0;
            if (c.primaDellAvvio)
                c.primaDellAvvio();
            QTest::mouseClick(pagina->CmdCalStart, Qt::LeftButton);
            ASSERT_EQ(FlagAvvioTaratura, 1);
            FasiTaratura[0] = [&] {
                if (c.nellaFase)
                    c.nellaFase();
                return TaraturaErroreLink;
            };
            // Inside the wait for Esc: F2 first (the run holds the page), then Esc.
            bool visto = false, fine = false, f2Fuori = false;
            QTimer tasto;
            tasto.setInterval(20);
            int passi = 0;
            QObject::connect(&tasto, &QTimer::timeout, [&] {
                ++passi;
                if (!pagina->LblCalMsg->text().endsWith(chiudiConEsc) && passi < 250)
                    return; // the result is not shown yet
                if (!visto) {
                    visto = true;
                    QTest::keyClick(mdi->windowHandle(), Qt::Key_F2);
                    f2Fuori = !pagina->isVisible();
                    QTest::keyClick(mdi->windowHandle(), Qt::Key_Escape);
                } else if (!fine && passi > 500) {
                    fine = true;
                    AnnullaTaratura = true; // Esc was lost: end the wait, the test fails below
                }
            });
            tasto.start();
            Timer1Tick();
            tasto.stop();
            EXPECT_TRUE(visto) << "the result with its Esc line was shown";
            EXPECT_FALSE(fine) << "the Esc key ended the wait for Esc";
            EXPECT_FALSE(f2Fuori) << "F2 left the page while the run held it";
            EXPECT_TRUE(pagina->isVisible());
            EXPECT_EQ(StatoComunicazione, 2);
            EXPECT_TRUE(tasti->isEnabled());
            EXPECT_EQ(FlagChiusura, 0);
        }
    }
}
