// The value-entry dialog with real key and mouse events, and the caller's
// protocol that every grid runs.
#include "core/Dialoghi.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/FixtureMdi.h"
#include "ui/shell/FrmEnterValue.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A fake clock that records, at every wait, how long it waits and what the
// user sees, and can act at a given wait (the user's key while the caller polls).
class OrologioRegistra : public OrologioFinto {
public:
    // One record per wait: its length, and whether the main window and the dialog were enabled and
    // visible as it began.
    struct Passo {
        double attesa;
        bool principaleAbilitata, dialogoVisibile, dialogoAbilitato;
    };
    // Records before advancing, so the state is what the user saw during the wait; the action runs
    // after the wait that brings passi to passoAzione.
    void AttendiFino(double scadenza) override
    {
        const FrmEnterValue* d = FinestraEnterValue();
        // The wait's length is the deadline less the fake time it starts from; the tests expect
        // 100'000 for each poll and 200'000 for the last wait.
        passi.push_back({scadenza - t, principale && principale->isEnabled(), d && d->isVisible(),
                         d && d->isEnabled()});
        OrologioFinto::AttendiFino(scadenza);
        // passi grows by one each wait, so the action fires once per cleared log, and Chiedi
        // clears it before every call.
        if (azione && static_cast<int>(passi.size()) == passoAzione)
            azione();
    }
    QWidget* principale = nullptr;
    std::vector<Passo> passi;
    int passoAzione = 3;
    std::function<void()> azione;
};

class FrmEnterValueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        Pagine = ServiziPagine();
        // English by default, so "." is the decimal point; the limits test switches to Italian for
        // its comma rows.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(dir.isValid());
        // Two language blocks, each a title, a placeholder line, the messages E2 to E8 the limits
        // test expects in its boxes, and a [Frm_EnterValue] section with the three option captions
        // in option order.
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"),
                                    "###\r\n#English\r\nTitle\r\nx\r\nE2\r\nE3\r\nE4\r\nE5\r\nE6\r\nE7\r\nE8\r\n"
                                    "[Frm_EnterValue]\r\nAdd\r\nPercent\r\nAbsolute\r\n"
                                    "###\r\n#Italiano\r\nTitolo\r\nx\r\nI2\r\nI3\r\nI4\r\nI5\r\nI6\r\nI7\r\nI8\r\n"
                                    "[Frm_EnterValue]\r\nAggiungi\r\nPercentuale\r\nAssoluto\r\n"));
        // Language id 0 gives the English block, until the caption test sets id 1 for the Italian
        // one.
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "0\r\n"));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        // Globals the dialog writes; set here so no test starts from another's answer.
        TipoOperazione = OperazioneAssoluto;
        ValoreInserito = 0;

        principale = std::make_unique<QWidget>();
        principale->setGeometry(0, 0, 1000, 700);
        // A focusable child standing for the grid that calls ChiediValore.
        griglia = new QWidget(principale.get());
        griglia->setFocusPolicy(Qt::StrongFocus);
        principale->show();
        orologio.principale = principale.get();
        // Installed before any call, so every wait of the caller's poll is logged by the recording
        // clock and beeps are logged instead of sounded.
        ImpostaOrologio(&orologio);
        ImpostaBeep([this](int hz, int ms) { beep.push_back({hz, ms}); });
    }
    void TearDown() override
    {
        principale.reset(); // takes the dialog with it
        // FinestraEnterValue must report no dialog once its main window is gone.
        EXPECT_EQ(FinestraEnterValue(), nullptr);
        ImpostaBeep(nullptr);
        ImpostaOrologio(nullptr);
        Pagine = ServiziPagine();
        // Back to the C locale so later tests in the run do not inherit English number formatting.
        QLocale::setDefault(QLocale::c());
    }

    static FrmEnterValue* D() { return FinestraEnterValue(); }
    static void Attiva(QWidget* fuoco)
    {
        QApplication::setActiveWindow(D());
        fuoco->setFocus();
    }
    // On the button's round mark (the middle of the wide button is empty).
    static void Clic(QRadioButton* o) { QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2)); }
    // The text is set directly, then Return is pressed in the box as the user would confirm.
    static void Scrivi(const QString& testo)
    {
        D()->TxtValue->setText(testo);
        Attiva(D()->TxtValue);
        QTest::keyClick(D()->TxtValue, Qt::Key_Return);
    }
    static void Esc()
    {
        Attiva(D()->TxtValue);
        QTest::keyClick(D()->TxtValue, Qt::Key_Escape);
    }

    // Opens the dialog through the caller's protocol; `utente` runs at the
    // poll's third wait (the dialog open, the main window disabled).
    int32_t Chiedi(const std::function<void()>& utente, VarianteChiamante v = VarianteChiamante::Standard,
                   const SoglieValore& s = SoglieRitardi)
    {
        // Clears the log so the counts and the third-wait action apply to this call only.
        orologio.passi.clear();
        orologio.azione = utente;
        return ChiediValore(griglia, s, v);
    }

    QTemporaryDir dir;
    OrologioRegistra orologio;
    RegistroBox box;
    std::unique_ptr<QWidget> principale;
    QWidget* griglia = nullptr;
    std::vector<std::pair<int, int>> beep;
};

TEST_F(FrmEnterValueTest, LimitsAndNumbersOverModeAndText)
{
    const struct Caso {
        // 0 Add, 1 Percent, 2 Absolute, the order of the captions.
        int modo; // option index
        SoglieValore soglie;
        const char* testo;
        bool virgola; // comma locale
        // After a confirm, 1, 2 and 3 follow the mode index 0, 1 and 2; 0 after a rejection.
        int32_t tipo;
        float valore;
        // n stands for the message "En": E2 for a text that reads as no number, E3 and E4 for the
        // add limits, E5 and E6 for percent, E7 and E8 for absolute; SoglieRitardi in absolute
        // mode, for one, accepts 127 and -127 but not 128 (E7) or -127.5 (E8).
        int voce; // message shown (0: none)
    } casi[] = {
        {2, SoglieRitardi, "127", false, 3, 127, 0},
        {2, SoglieRitardi, "-127", false, 3, -127, 0},
        {2, SoglieRitardi, "128", false, 0, 0, 7},
        {2, SoglieRitardi, "-127.5", false, 0, 0, 8},
        {0, SoglieRitardi, "255", false, 1, 255, 0},
        {0, SoglieRitardi, "255.5", false, 0, 0, 3},
        {0, SoglieRitardi, "-256", false, 0, 0, 4},
        {1, SoglieMappa, "50", false, 2, 50, 0},
        {1, SoglieMappa, "60", false, 0, 0, 5},
        {1, SoglieMappa, "-51", false, 0, 0, 6},
        {0, SoglieMappa, "101", false, 0, 0, 3},
        // A maximum below the minimum: the maximum is tested first.
        {2, SoglieValore{0, 0, 0, 0, -5, 5}, "0", false, 0, 0, 7},
        {2, SoglieRitardi, "", false, 0, 0, 2},
        {2, SoglieRitardi, "-", false, 0, 0, 2},
        {2, SoglieRitardi, "1-2", false, 0, 0, 2},
        {2, SoglieRitardi, "1.2.3", false, 0, 0, 2},
        {2, SoglieRitardi, "1,5", true, 3, 1.5f, 0},
        {2, SoglieRitardi, "1.5", true, 3, 1.5f, 0},
        {2, SoglieRitardi, "1.5", false, 3, 1.5f, 0},
        {2, SoglieRitardi, "1,5", false, 0, 0, 2}, // never 15
        {2, SoglieRitardi, "1,000", false, 0, 0, 2},
        {0, SoglieRitardi, "-2,25", true, 1, -2.25f, 0},
    };
    Chiedi([&] {
        for (const Caso& c : casi) {
            SCOPED_TRACE(c.testo);
            // Each row sets its own locale: in Italian both "1,5" and "1.5" read as 1.5, while in
            // English "1,5" and "1,000" are rejected, never read with a grouping comma.
            QLocale::setDefault(c.virgola ? QLocale(QLocale::Italian, QLocale::Italy)
                                          : QLocale(QLocale::English, QLocale::UnitedStates));
            D()->SistemaSoglie(c.soglie.MaxAdd, c.soglie.MinAdd, c.soglie.MaxPerc, c.soglie.MinPerc,
                               c.soglie.MaxAbs, c.soglie.MinAbs);
            Clic(D()->OptTipoOper[static_cast<size_t>(c.modo)]);
            // CloseMe back to false so an accepted row does not end the caller's poll mid-table,
            // and 99 in both globals shows that a rejected entry writes 0 over them.
            D()->CloseMe = false;
            TipoOperazione = 99;
            ValoreInserito = 99;
            box.mostrati.clear();

            Scrivi(QString::fromUtf8(c.testo));

            EXPECT_EQ(TipoOperazione, c.tipo);
            EXPECT_EQ(ValoreInserito, c.valore);
            EXPECT_EQ(D()->CloseMe, c.voce == 0);
            if (c.voce == 0) {
                EXPECT_TRUE(box.mostrati.empty());
            } else {
                ASSERT_EQ(box.mostrati.size(), 1u);
                EXPECT_EQ(box.mostrati[0].testo, QStringLiteral("E%1").arg(c.voce));
                EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::Ok);
                EXPECT_EQ(D()->TxtValue->text(), QStringLiteral("0"));
                EXPECT_TRUE(D()->isVisible());
            }
        }
        // Every row done, this ends the poll.
        D()->CloseMe = true;
    });
}

TEST_F(FrmEnterValueTest, TypingAndPastingKeepOnlyTheNumbersCharacters)
{
    Chiedi([&] {
        QLineEdit* t = D()->TxtValue;
        Attiva(t);
        t->clear();
        // Only digits, '-', ',' and '.' get through: "a1 b-2x,3.4+e" becomes "1-2,3.4".
        QTest::keyClicks(t, "a1 b-2x,3.4+e");
        EXPECT_EQ(t->text(), QStringLiteral("1-2,3.4"));
        QTest::keyClick(t, Qt::Key_Backspace);
        EXPECT_EQ(t->text(), QStringLiteral("1-2,3."));

        t->setText(QStringLiteral("9"));
        t->setCursorPosition(0);
        QApplication::clipboard()->setText(QStringLiteral("x1y,5 %"));
        // The paste is filtered the same way, "x1y,5 %" to "1,5", and inserted at the cursor
        // before the 9.
        QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(t->text(), QStringLiteral("1,59"));
        EXPECT_EQ(t->cursorPosition(), 3) << "the cursor stays after the pasted part";
        EXPECT_FALSE(D()->CloseMe) << "a dropped character cancels nothing";
        QTest::keyClick(t, Qt::Key_Escape);
    });
}

TEST_F(FrmEnterValueTest, EnterOnAnOptionConfirmsEscAndTheCloseBoxCancel)
{
    // Enter's key-up on an option confirms as Enter in the box.
    EXPECT_EQ(Chiedi([&] {
                  D()->TxtValue->setText(QStringLiteral("-12"));
                  Clic(D()->OptTipoOper[0]);
                  Attiva(D()->OptTipoOper[0]);
                  QTest::keyClick(D()->OptTipoOper[0], Qt::Key_A); // any other key does nothing
                  EXPECT_FALSE(D()->CloseMe);
                  // Return on the focused option confirms the text with that option's mode: Add
                  // with -12.
                  QTest::keyClick(D()->OptTipoOper[0], Qt::Key_Return);
              }),
              OperazioneSomma);
    EXPECT_EQ(ValoreInserito, -12.0f);

    // Esc after a valid value: nothing, even though the value was accepted.
    EXPECT_EQ(Chiedi([&] {
                  D()->TxtValue->setText(QStringLiteral("5"));
                  Attiva(D()->TxtValue);
                  Esc();
              }),
              NessunaOperazione);
    // Esc also writes 0 into ValoreInserito, over the -12 the previous call left.
    EXPECT_EQ(ValoreInserito, 0.0f);

    // The close box: as Esc, and the dialog stays loaded with its text.
    EXPECT_EQ(Chiedi([&] {
                  D()->TxtValue->setText(QStringLiteral("7"));
                  QCloseEvent chiusura;
                  // Marked spontaneous and sent to the window handle, it arrives as a close from
                  // the window manager would, not as a call from the program.
                  QSpontaneKeyEvent::setSpontaneous(&chiusura);
                  QApplication::sendEvent(D()->windowHandle(), &chiusura);
                  // Ignored, which keeps the dialog loaded; CloseMe still ends the poll.
                  EXPECT_FALSE(chiusura.isAccepted());
                  EXPECT_TRUE(D()->CloseMe);
              }),
              NessunaOperazione);
    EXPECT_TRUE(D()->Caricata());
    EXPECT_EQ(D()->TxtValue->text(), QStringLiteral("7"));

    // The key that closes a message box (its press went to the box) does
    // not act on the dialog behind it.
    EXPECT_EQ(Chiedi([&] {
                  Attiva(D()->OptTipoOper[2]);
                  // Releases with no press before them, as when a message box took the press.
                  QTest::keyRelease(D()->OptTipoOper[2], Qt::Key_Return);
                  QTest::keyRelease(D()->OptTipoOper[2], Qt::Key_Escape);
                  EXPECT_FALSE(D()->CloseMe);
                  Esc();
              }),
              NessunaOperazione);
}

TEST_F(FrmEnterValueTest, FirstUseIsZeroAbsoluteLaterUsesKeepTextAndMode)
{
    QString testo;
    bool assoluto = false, tuttoSelezionato = false;
    Chiedi([&] {
        testo = D()->TxtValue->text();
        assoluto = D()->OptTipoOper[2]->isChecked();
        EXPECT_EQ(D()->windowTitle(), QStringLiteral("Title 3.02.04 - 14/03/2011"));
        EXPECT_EQ(D()->OptTipoOper[0]->text(), QStringLiteral("Add"));
        EXPECT_EQ(D()->OptTipoOper[2]->text(), QStringLiteral("Absolute"));
        // 3990 by 2625 twips at 15 per pixel give 266 by 175 pixels.
        EXPECT_EQ(D()->size(), QSize(3990 / 15, 2625 / 15));
        EXPECT_EQ(D()->TxtValue->geometry(), QRect(8, 20, 247, 24));
        Clic(D()->OptTipoOper[1]);
        // Percent and 12.5, which the second call must find again.
        Scrivi(QStringLiteral("12.5"));
    });
    EXPECT_EQ(testo, QStringLiteral("0"));
    EXPECT_TRUE(assoluto);
    EXPECT_EQ(TipoOperazione, OperazionePercento);
    EXPECT_FALSE(D()->isVisible());

    Chiedi([&] {
        testo = D()->TxtValue->text();
        // Reopening selects the whole kept text, so typing replaces it.
        tuttoSelezionato = D()->TxtValue->selectedText() == testo;
        EXPECT_TRUE(D()->OptTipoOper[1]->isChecked());
        Esc();
    });
    EXPECT_EQ(testo, QStringLiteral("12.5"));
    EXPECT_TRUE(tuttoSelezionato);
}

TEST_F(FrmEnterValueTest, CallerDisablesPollsEnablesWaitsThenHides)
{
    const struct {
        VarianteChiamante variante;
        bool conferma;
        bool principaleAbilitataNellAttesaFinale;
        bool beep;
    } casi[] = {
        {VarianteChiamante::Standard, false, true, false},
        {VarianteChiamante::Standard, true, true, false},
        {VarianteChiamante::Mappa, false, true, true},
        {VarianteChiamante::Mappa, true, true, false},
        {VarianteChiamante::Lambda, false, false, true},
        {VarianteChiamante::Lambda, true, false, false},
    };
    // The protocol every variant keeps: three polls of 100'000 with the main window disabled and
    // the dialog up and enabled, the user acting at the third, then a wait of 200'000 with the
    // dialog still shown, and only after it the dialog hidden and the main window enabled.
    for (const auto& c : casi) {
        // A distinct number per row for the trace, from the variant and whether it confirms.
        SCOPED_TRACE(static_cast<int>(c.variante) * 2 + c.conferma);
        beep.clear();
        const int32_t tipo = Chiedi(
            [&] {
                if (c.conferma)
                    Scrivi(QStringLiteral("3"));
                else
                    Esc();
            },
            c.variante);
        EXPECT_EQ(tipo, c.conferma ? TipoOperazione : NessunaOperazione);
        const auto& p = orologio.passi;
        ASSERT_EQ(p.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(p[i].attesa, 100'000);
            EXPECT_FALSE(p[i].principaleAbilitata);
            EXPECT_TRUE(p[i].dialogoVisibile);
            EXPECT_TRUE(p[i].dialogoAbilitato);
        }
        EXPECT_EQ(p[3].attesa, 200'000);
        // Standard and Mappa enable the main window before the final wait, Lambda only after it.
        EXPECT_EQ(p[3].principaleAbilitata, c.principaleAbilitataNellAttesaFinale);
        EXPECT_TRUE(p[3].dialogoVisibile);
        EXPECT_TRUE(principale->isEnabled());
        EXPECT_FALSE(D()->isVisible());
        // A cancel beeps once at 600 Hz for 100 ms in Mappa and Lambda; Standard never beeps, and
        // no confirm does.
        EXPECT_EQ(beep, (c.beep ? std::vector<std::pair<int, int>>{{600, 100}} : std::vector<std::pair<int, int>>{}));
    }
}

// A call made while the dialog is open returns no operation at once: no wait is logged and no beep
// sounds, even for Mappa.
TEST_F(FrmEnterValueTest, SecondCallWhileOpenReturnsAtOnce)
{
    int32_t secondo = -1;
    std::size_t passiPrima = 0, passiDopo = 0;
    Chiedi([&] {
        passiPrima = orologio.passi.size();
        secondo = ChiediValore(griglia, SoglieMappa, VarianteChiamante::Mappa);
        passiDopo = orologio.passi.size();
        Esc();
    });
    EXPECT_EQ(secondo, NessunaOperazione);
    EXPECT_EQ(passiDopo, passiPrima);
    EXPECT_TRUE(beep.empty());
}

TEST_F(FrmEnterValueTest, CaptionsFollowALanguageChange)
{
    // A first call loads the dialog so D() is not null for the language change.
    Chiedi([] { Esc(); });
    Lingue.SetIdLingua(1);
    // Through the page hook, as the program reloads captions after a language change.
    Chiama(Pagine.FrmEnterValue_CaricaLingua);
    EXPECT_EQ(D()->OptTipoOper[0]->text(), QStringLiteral("Aggiungi"));
    EXPECT_EQ(D()->OptTipoOper[1]->text(), QStringLiteral("Percentuale"));
    EXPECT_EQ(D()->OptTipoOper[2]->text(), QStringLiteral("Assoluto"));
}

TEST(ValoreInserito, OperationsOnACell)
{
    // Worked: add gives 10 + -2.5 = 7.5; percent raises 80 by 25% to 100; absolute replaces the
    // cell with -3; no operation leaves 80.
    EXPECT_EQ(ApplicaOperazione(OperazioneSomma, 10, -2.5), 7.5);
    EXPECT_EQ(ApplicaOperazione(OperazionePercento, 80, 25), 100);
    EXPECT_EQ(ApplicaOperazione(OperazioneAssoluto, 80, -3), -3);
    EXPECT_EQ(ApplicaOperazione(NessunaOperazione, 80, -3), 80);
}

} // namespace

// A grid of a page of the real main window: the whole main window is
// disabled, the dialog not; the dialog goes with the main window.
class FrmEnterValueMdi : public FixtureMdi {};

TEST_F(FrmEnterValueMdi, OverTheRealMainWindow)
{
    Carica();
    QWidget* griglia = Finestre.FrmConfig;
    ASSERT_NE(griglia, nullptr);
    bool principaleAbilitata = true, dialogoAbilitato = false;
    // Queued on the main window, this runs inside the caller's poll, since the poll serves the
    // event loop.
    QTimer::singleShot(0, mdi.get(), [&] {
        FrmEnterValue* d = FinestraEnterValue();
        ASSERT_NE(d, nullptr);
        principaleAbilitata = mdi->isEnabled();
        dialogoAbilitato = d->isEnabled() && d->TxtValue->isEnabled();
        // Owned by the MDI main window without being its child, so disabling the main window
        // leaves the dialog enabled.
        EXPECT_EQ(d->Proprietario(), mdi.get());
        EXPECT_EQ(d->parentWidget(), nullptr);
        d->CloseMe = true;
    });
    ChiediValore(griglia, SoglieCompensazioni);
    EXPECT_FALSE(principaleAbilitata);
    EXPECT_TRUE(dialogoAbilitato);
    EXPECT_TRUE(mdi->isEnabled());
    // Destroying the main window destroys the dialog too.
    mdi.reset();
    EXPECT_EQ(FinestraEnterValue(), nullptr);
}

// Timers of the main window keep running while the caller polls, on the
// real clock.
TEST(FrmEnterValueTempoReale, TimersRunDuringThePoll)
{
    AssicuraApplicazione();
    RegistroBox box;
    QWidget principale;
    principale.show();
    // The timer closes the dialog at its fourth tick: the poll ends only when
    // the timer ran inside it, whenever the machine gets round to it. The
    // bound, far beyond, keeps a poll that serves no timer from hanging.
    int tic = 0;
    bool scaduto = false;
    const auto chiudi = [] {
        if (FrmEnterValue* d = FinestraEnterValue())
            d->CloseMe = true;
    };
    // Ticks every 50 ms on the main window; only the event loop the poll runs can fire it.
    QTimer timer(&principale);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++tic == 4)
            chiudi();
    });
    timer.start(50);
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] {
        scaduto = true;
        chiudi();
    });
    limite.start(60'000);
    // No fake clock is installed here, so the poll waits in real time.
    ChiediValore(&principale, SoglieRitardi);
    EXPECT_FALSE(scaduto) << "waited 60 s for four ticks of the main window's timer during the poll; ticks: " << tic;
    EXPECT_GE(tic, 4);
}
