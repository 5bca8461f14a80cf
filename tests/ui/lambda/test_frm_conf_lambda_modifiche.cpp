// The lambda page's editing as a window: plus and minus on the axes and the
// table (held keys at the page's own pace), the value window on the table,
// typed levels, the highlight, the live outputs and the cell marker.
#include "core/ConfigScale.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/lambda/FrmConfLambda.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/LayoutPrincipale.h"
#include "support/ValoriLiveProva.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A fake clock that lets the "user" act in the value window while the page
// waits for it.
class OrologioUtente : public OrologioFinto {
public:
    // Advances the fake time first, then counts waits only while an action is set; the third such
    // wait runs the action once. Each case sets attese to 0 before arming azione, so the count
    // starts fresh.
    void AttendiFino(double scadenza) override
    {
        OrologioFinto::AttendiFino(scadenza);
        if (azione && ++attese == 3) {
            // The action is copied and cleared before it runs, so a wait it causes itself (the
            // value window closing, say) cannot run it again.
            auto a = azione;
            azione = nullptr;
            a();
        }
    }
    // Work the "user" does inside the page's waiting loop, for example filling and confirming the
    // value window; null means nothing to do.
    std::function<void()> azione;
    // Waits seen since the last reset while an action was armed.
    int attese = 0;
};

// Each case builds a fresh page on a shown main window over the global messages, with the beep and
// the clock routed into the fixture.
class LambdaModifiche : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra(); // the decimal point "."
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        ASSERT_TRUE(dir.isValid());
        // A test dictionary of 120 numbered entries after the header. Entry 2 reads "Not a
        // number", which the invalid-entry case expects as the message box text. The
        // [Frm_EnterValue] section gives the value window's three option labels.
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 120; ++i)
            diz += (i == 2 ? QByteArray("Not a number") : "Voce " + QByteArray::number(i)) + "\r\n";
        diz += "[Frm_EnterValue]\r\nAdd\r\nPercent\r\nAbsolute\r\n";
        CaricaDizionarioProva(dir.path(), diz);
        ASSERT_NO_FATAL_FAILURE(CaricaTabelleSpedite());
        // Crea and the cases write lambda fields up to 68, so the shipped tables must give that
        // message at least 71 fields.
        ASSERT_GE(Messaggi[MsgLambda].NumeroCampi(), 71);
        // Each beep is kept as (hz, ms), so the Escape case can compare the whole list against
        // {{600, 100}}.
        ImpostaBeep([this](int hz, int ms) { beep.push_back({hz, ms}); });
        // The page's waits run on this clock, which lets OrologioUtente act in the value window.
        ImpostaOrologio(&orologio);
    }
    void TearDown() override
    {
        // The page is a Qt child of principale and dies with it. The raw pointer is cleared before
        // the parent is reset so that nothing keeps using it.
        pagina = nullptr;
        principale.reset();
        ChiudiProvaFinestra();
    }

    // A writable reference into the global message values, so the cases can set ECU fields in
    // place.
    static int32_t& Campo(int m, int f) { return Messaggi[static_cast<size_t>(m)].Valore[static_cast<size_t>(f)]; }

    // The page on a main window, with the ECU's values: preset `preset`,
    // rpm axis 800, 1200, ... 5200, load axis 20..80, table counts 60 + f,
    // levels 1 V / 0.5 V.
    void Crea(int preset)
    {
        // Configuration field 38 holds the preset. In these cases preset 2 gives the volts table,
        // 5 the offset table and 4 its own levels.
        Campo(MsgConfigurazione, 38) = preset;
        Campo(MsgStato, 2) = 0x8 | 0x10; // emulation on: the grids and boxes are open
        // Fields 0..11 are the rpm axis: field 0 is 800 and field 11 is 800 + 400 × 11 = 5200.
        for (int f = 0; f < 12; ++f)
            Campo(MsgLambda, f) = 800 + 400 * f;
        // Fields 12..15 are the load axis: 20 × (12 − 11) = 20 up to 20 × 4 = 80.
        for (int f = 12; f < 16; ++f)
            Campo(MsgLambda, f) = 20 * (f - 11);
        // Fields 16..63 are the 48 table cells, each with count 60 + field, so field 16 holds 76
        // and field 26 holds 86.
        for (int f = 16; f < 64; ++f)
            Campo(MsgLambda, f) = 60 + f;
        // Levels are counts on a 5 V / 255 scale: 51 × 5 / 255 = 1.0 V. Fields 65 and 67 are the
        // high levels, 66 and 68 the low ones.
        Campo(MsgLambda, 65) = Campo(MsgLambda, 67) = 51;
        Campo(MsgLambda, 66) = Campo(MsgLambda, 68) = 26;
        principale = std::make_unique<QWidget>();
        principale->resize(800, 560);
        // Parented to principale, which owns and frees it.
        pagina = new FrmConfLambda(principale.get());
        pagina->resize(780, 540);
        // Carica fills the grids and boxes from the global messages, so every field above must be
        // set before this call.
        pagina->Carica();
        principale->show();
        // Key, focus and highlight checks need the window really exposed and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(principale.get()));
        QApplication::setActiveWindow(principale.get());
        // Refreshes the page the way selecting it does, leaving the combos and the enabled state
        // consistent with the preset and the emulation bit.
        pagina->AggiornaSelezioni();
    }

    // The item must exist; a missing item is a null pointer here.
    QString Testo(QTableWidget* g, int r, int c) const { return g->item(r, c)->text(); }
    // Focus goes to the grid first, because the table's yellow highlight only shows while the grid
    // has focus.
    void Cella(QTableWidget* g, int r, int c)
    {
        g->setFocus();
        g->setCurrentCell(r, c);
    }
    static void Premi(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyPress(w, k, m);
    }
    static void Rilascia(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyRelease(w, k, m);
    }
    // The pace timer found by object name; it is null if the page has none with that name.
    QTimer* Passi() const { return pagina->findChild<QTimer*>(QStringLiteral("TimerPassi")); }

    QTemporaryDir dir;
    // Records shown message boxes (mostrati) and hands them the queued answers (risposte).
    RegistroBox box;
    OrologioUtente orologio;
    std::unique_ptr<QWidget> principale;
    FrmConfLambda* pagina = nullptr;
    std::vector<std::pair<int, int>> beep;
};

TEST_F(LambdaModifiche, TastiSugliAssi)
{
    Crea(2);
    QTableWidget* rpm = pagina->GrdRpm;
    // Shift + at 1900 between 1500 and 2000 gives 2000; one request on release.
    rpm->item(0, 2)->setText(QStringLiteral("1500"));
    rpm->item(0, 3)->setText(QStringLiteral("1900"));
    rpm->item(0, 4)->setText(QStringLiteral("2000"));
    Cella(rpm, 0, 3);
    Premi(rpm, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(Testo(rpm, 0, 3), "2000");
    EXPECT_EQ(RichiestaPendente, 0) << "nothing before the release";
    // Axes step at a 250 ms pace while a key is held; the table uses 150 ms.
    EXPECT_EQ(Passi()->interval(), 250);
    Rilascia(rpm, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviEmulazioneLambda);
    // On release the whole rpm axis, all 12 fields, goes into the edit list. Index 3 is field 3
    // with its new value.
    ASSERT_EQ(ModificheMessaggio11.size(), 12u);
    EXPECT_EQ(ModificheMessaggio11[3].Campo, 3);
    EXPECT_EQ(ModificheMessaggio11[3].Valore, 2000);
    // Untouched breakpoints are sent as the ECU holds them: field 11 is still 5200.
    EXPECT_EQ(ModificheMessaggio11[11].Valore, 800 + 400 * 11);

    // A request pending: the key does nothing.
    Premi(rpm, Qt::Key_Minus);
    // With RichiestaPendente still set from the first release, the key is ignored and the text
    // stays "2000".
    Rilascia(rpm, Qt::Key_Minus);
    EXPECT_EQ(Testo(rpm, 0, 3), "2000");
    // Clearing the pending request stands in for the write finishing, which the next step needs.
    RichiestaPendente = 0;
    ModificheMessaggio11.clear();

    // Ctrl+Shift is the small step; a keypad minus steps down.
    Premi(rpm, Qt::Key_Minus, Qt::ShiftModifier | Qt::ControlModifier);
    Rilascia(rpm, Qt::Key_Minus);
    // Ctrl+Shift steps by 100: 2000 − 100 = 1900. The keypad minus below also steps 100, to 1800.
    EXPECT_EQ(Testo(rpm, 0, 3), "1900");
    RichiestaPendente = 0;
    Premi(rpm, Qt::Key_Minus, Qt::KeypadModifier);
    Rilascia(rpm, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(Testo(rpm, 0, 3), "1800");
    RichiestaPendente = 0;
    ModificheMessaggio11.clear();
    // Another key, or Shift alone: no step, no request.
    for (Qt::Key k : {Qt::Key_A, Qt::Key_Shift, Qt::Key_Return}) {
        Premi(rpm, k);
        Rilascia(rpm, k);
    }
    EXPECT_EQ(Testo(rpm, 0, 3), "1800");
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_FALSE(FinestraEnterValue() && FinestraEnterValue()->isVisible()) << "no value window on the axes";

    // The rpm ends.
    rpm->item(0, 11)->setText(QStringLiteral("6000"));
    // 6000 is the rpm top, so a plain + there leaves it unchanged.
    Cella(rpm, 0, 11);
    Premi(rpm, Qt::Key_Plus);
    Rilascia(rpm, Qt::Key_Plus);
    EXPECT_EQ(Testo(rpm, 0, 11), "6000");
    RichiestaPendente = 0;

    // Load axis: Shift - at 60 on the first row gives 0; the load end is 5000.
    QTableWidget* bar = pagina->GrdBar;
    bar->item(0, 0)->setText(QStringLiteral("60"));
    Cella(bar, 0, 0);
    Premi(bar, Qt::Key_Minus, Qt::ShiftModifier);
    Rilascia(bar, Qt::Key_Minus, Qt::ShiftModifier);
    // The Shift step from 60 cannot go below zero on the first row, so it stops at 0.
    EXPECT_EQ(Testo(bar, 0, 0), "0");
    // The load axis sends its 4 fields, 12..15; index 0 is field 12.
    ASSERT_EQ(ModificheMessaggio11.size(), 4u);
    EXPECT_EQ(ModificheMessaggio11[0].Campo, 12);
    EXPECT_EQ(ModificheMessaggio11[0].Valore, 0);
    RichiestaPendente = 0;
    bar->item(3, 0)->setText(QStringLiteral("4950"));
    Cella(bar, 3, 0);
    Premi(bar, Qt::Key_Plus, Qt::ShiftModifier);
    Rilascia(bar, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(Testo(bar, 3, 0), "5000");
    // None of the stops at an end shows a message box.
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(LambdaModifiche, TastoTenutoUnaRichiestaAlRilascio)
{
    Crea(2);
    QTableWidget* rpm = pagina->GrdRpm;
    Cella(rpm, 0, 11); // 5200, no right neighbour
    Premi(rpm, Qt::Key_Plus);
    // The press itself makes the first step and starts the pace timer.
    ASSERT_TRUE(Passi()->isActive());
    // The keyboard's own repeats are not steps; the pace timer's ticks at
    // 250, 500, 750 and 1000 ms are.
    for (int t = 250; t <= 1000; t += 250) {
        // Within each round, a second press without a release and an auto-repeat press/release
        // pair must not step. Only the direct call to PassoTastoPremuto, standing in for a timer
        // tick, does.
        QTest::keyEvent(QTest::Press, rpm, Qt::Key_Plus, Qt::NoModifier, -1);
        QKeyEvent ripetuto(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), true);
        QApplication::sendEvent(rpm, &ripetuto);
        QKeyEvent ripetutoSu(QEvent::KeyRelease, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), true);
        QApplication::sendEvent(rpm, &ripetutoSu);
        pagina->PassoTastoPremuto();
    }
    // Nothing is queued while the key is still down.
    EXPECT_EQ(RichiestaPendente, 0);
    Rilascia(rpm, Qt::Key_Plus);
    EXPECT_FALSE(Passi()->isActive());
    // One step on the press plus four ticks, each 100: 5200 + 5 × 100 = 5700.
    EXPECT_EQ(Testo(rpm, 0, 11), "5700");
    EXPECT_EQ(RichiestaPendente, RichiestaScriviEmulazioneLambda);
    // A tick after the release steps nothing.
    pagina->PassoTastoPremuto();
    EXPECT_EQ(Testo(rpm, 0, 11), "5700");

    // The page hidden with the key still down: the hold ends, its edit is sent.
    RichiestaPendente = 0;
    ModificheMessaggio11.clear();
    Cella(rpm, 0, 0);
    Premi(rpm, Qt::Key_Minus);
    // Hiding the page with Minus still held must end the hold and send what it changed.
    pagina->hide();
    EXPECT_FALSE(pagina->TastoPremuto);
    EXPECT_FALSE(Passi()->isActive());
    EXPECT_EQ(RichiestaPendente, RichiestaScriviEmulazioneLambda);
    ASSERT_EQ(ModificheMessaggio11.size(), 12u);
    // The single step taken on the press: 800 − 100 = 700.
    EXPECT_EQ(ModificheMessaggio11[0].Valore, 700);
}

TEST_F(LambdaModifiche, PassiDellaTabella)
{
    // Volts display: "1" + gives 1.01, count 52; 4.99 + stays.
    Crea(2);
    QTableWidget* g = pagina->GrdEmul;
    // Tag "0" marks the volts display used with preset 2.
    EXPECT_EQ(pagina->TagGrdEmul(), "0");
    g->item(1, 2)->setText(QStringLiteral("1"));
    Cella(g, 1, 2);
    Premi(g, Qt::Key_Plus);
    EXPECT_EQ(Passi()->interval(), 150);
    Rilascia(g, Qt::Key_Plus);
    // One step adds 0.01 V; 1.01 V is sent as count 52.
    EXPECT_EQ(Testo(g, 1, 2), "1.01");
    ASSERT_EQ(ModificheMessaggio11.size(), 48u);
    // Cells are listed column by column, 4 rows each. Row 1, column 2 is index 2 × 4 + 1 = 9,
    // which is field 16 + 9 = 25.
    EXPECT_EQ(ModificheMessaggio11[2 * 4 + 1].Campo, 16 + 2 * 4 + 1);
    EXPECT_EQ(ModificheMessaggio11[2 * 4 + 1].Valore, 52);
    EXPECT_EQ(ModificheMessaggio11[0].Valore, 76) << "the other cells as the ECU holds them";
    RichiestaPendente = 0;
    g->item(0, 0)->setText(QStringLiteral("4.99"));
    Cella(g, 0, 0);
    Premi(g, Qt::Key_Plus);
    Rilascia(g, Qt::Key_Plus);
    // 4.99 is the top of the volts display and is sent as count 255.
    EXPECT_EQ(Testo(g, 0, 0), "4.99");
    EXPECT_EQ(ModificheMessaggio11[0].Valore, 255);
    RichiestaPendente = 0;

    // A block of cells: every one steps, the list still holds 48 fields.
    g->setCurrentCell(0, 0);
    // The current cell and the selection together make the 2 × 2 block, rows 0..1 and columns
    // 0..1.
    g->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    const QString prima = Testo(g, 1, 1);
    Premi(g, Qt::Key_Minus, Qt::ShiftModifier);
    Rilascia(g, Qt::Key_Minus, Qt::ShiftModifier);
    EXPECT_EQ(Testo(g, 0, 0), "4.9");
    EXPECT_NE(Testo(g, 1, 1), prima);
    // Cell (2, 2) is index 2 × 4 + 2 = 10, field 26, count 86. 86 × 5 / 255 ≈ 1.686, shown as
    // 1.68.
    EXPECT_EQ(Testo(g, 2, 2), "1.68"); // outside the block: count 86 as it was
    ASSERT_EQ(ModificheMessaggio11.size(), 48u);
}

TEST_F(LambdaModifiche, PassiDellaTabellaInOffset)
{
    Crea(5);
    QTableWidget* g = pagina->GrdEmul;
    // Preset 5 turns the table into the offset display, tag "1". There a cell shows count − 127.
    ASSERT_EQ(pagina->TagGrdEmul(), "1");
    g->item(0, 0)->setText(QStringLiteral("127"));
    Cella(g, 0, 0);
    for (int i = 0; i < 2; ++i) {
        RichiestaPendente = 0;
        Premi(g, Qt::Key_Plus);
        Rilascia(g, Qt::Key_Plus);
        EXPECT_EQ(Testo(g, 0, 0), "128");
        // 128 is the top (count 255 − 127), so both presses land on 128 and send 255.
        EXPECT_EQ(ModificheMessaggio11[0].Valore, 255);
    }
    RichiestaPendente = 0;
    g->item(0, 1)->setText(QStringLiteral("-120"));
    Cella(g, 0, 1);
    Premi(g, Qt::Key_Minus, Qt::ShiftModifier);
    Rilascia(g, Qt::Key_Minus, Qt::ShiftModifier);
    // The bottom is −127, count 0. Cell (0, 1) is index 1 × 4 + 0 = 4.
    EXPECT_EQ(Testo(g, 0, 1), "-127");
    EXPECT_EQ(ModificheMessaggio11[4].Valore, 0);
}

TEST_F(LambdaModifiche, FinestraDelValoreSullaTabella)
{
    Crea(4);
    QTableWidget* g = pagina->GrdEmul;
    struct Caso {
        const char* valore;
        int opzione; // 0 add, 1 per cent, 2 absolute
        const char* atteso;
    };
    // Preset 4: absolute 2 gives 1.6, per cent -100 gives 0.8.
    const Caso casi[] = {{"2", 2, "1.6"}, {"-100", 1, "0.8"}};
    for (const Caso& c : casi) {
        RichiestaPendente = 0;
        ModificheMessaggio11.clear();
        g->item(0, 0)->setText(QStringLiteral("1.2"));
        Cella(g, 0, 0);
        orologio.attese = 0;
        // The lambda holds c by reference; it runs during Premi below, while c is still alive.
        orologio.azione = [&c] {
            FrmEnterValue* d = FinestraEnterValue();
            ASSERT_TRUE(d && d->isVisible());
            d->OptTipoOper[static_cast<size_t>(c.opzione)]->setChecked(true);
            d->TxtValue->setText(QString::fromUtf8(c.valore));
            QApplication::setActiveWindow(d);
            d->TxtValue->setFocus();
            QTest::keyClick(d->TxtValue, Qt::Key_Return);
        };
        // Enter on the table opens the value window. The page then waits on the fake clock, and
        // the armed action fills in the window and confirms it.
        Premi(g, Qt::Key_Return);
        Rilascia(g, Qt::Key_Return);
        EXPECT_EQ(Testo(g, 0, 0), QString::fromUtf8(c.atteso)) << c.valore;
        EXPECT_EQ(RichiestaPendente, RichiestaScriviEmulazioneLambda);
        EXPECT_EQ(ModificheMessaggio11.size(), 48u);
        // Events must be unblocked again once the window closes.
        EXPECT_FALSE(pagina->BloccaEventi);
    }
    // Escape: a beep, nothing changes, no request.
    RichiestaPendente = 0;
    ModificheMessaggio11.clear();
    orologio.attese = 0;
    orologio.azione = [] {
        FrmEnterValue* d = FinestraEnterValue();
        QApplication::setActiveWindow(d);
        d->TxtValue->setFocus();
        QTest::keyClick(d->TxtValue, Qt::Key_Escape);
    };
    Premi(g, Qt::Key_Return);
    Rilascia(g, Qt::Key_Return);
    EXPECT_EQ(Testo(g, 0, 0), "0.8");
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheMessaggio11.empty());
    // Escape gives one 600 Hz, 100 ms beep and leaves the cell at the previous case's 0.8.
    EXPECT_EQ(beep, (std::vector<std::pair<int, int>>{{600, 100}}));
    // While a request is pending Enter opens nothing.
    RichiestaPendente = 27;
    orologio.attese = 0;
    Premi(g, Qt::Key_Return);
    Rilascia(g, Qt::Key_Return);
    EXPECT_EQ(orologio.attese, 0);
}

TEST_F(LambdaModifiche, EvidenziazioneSenzaSpostareLaCella)
{
    Crea(2);
    QTableWidget* g = pagina->GrdEmul;
    Cella(g, 2, 5);
    QApplication::processEvents();
    // The current cell of a focused grid shows yellow with black text.
    EXPECT_EQ(g->item(2, 5)->background().color(), QColor(255, 255, 0));
    EXPECT_EQ(g->item(2, 5)->foreground().color(), QColor(Qt::black));
    g->setCurrentCell(1, 1);
    EXPECT_NE(g->item(2, 5)->background().color(), QColor(255, 255, 0));
    EXPECT_EQ(g->item(1, 1)->background().color(), QColor(255, 255, 0));
    pagina->TxtEmulLevAltoAnte->setFocus();
    QApplication::processEvents();
    // Focus leaving the grid takes the highlight away, but the current cell stays at (1, 1).
    EXPECT_NE(g->item(1, 1)->background().color(), QColor(255, 255, 0));
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 1);
}

class LambdaLivelli : public LambdaModifiche {
protected:
    // Types `testo` into the box with real keys (replacing its text), then Enter.
    void Digita(QLineEdit* b, const QString& testo, bool invio = true)
    {
        // Select-all plus Backspace empties the box through real key handling. The typed keys then
        // pass through the box's per-key filter.
        b->setFocus();
        QApplication::processEvents();
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Backspace);
        QTest::keyClicks(b, testo);
        if (invio)
            QTest::keyClick(b, Qt::Key_Return);
    }
    // A yellow base colour marks a box whose text is being edited and not yet committed.
    static bool InModifica(QLineEdit* b) { return b->palette().color(QPalette::Base) == QColor(255, 255, 0); }
};

TEST_F(LambdaLivelli, SeparatoreNormalizzatoColCursore)
{
    SeparatoreDecimale = QStringLiteral(",");
    Crea(2);
    QLineEdit* b = pagina->TxtEmulLevAltoAnte;
    // With "," as the separator, a typed "." becomes "," and the cursor stays after the typed
    // character.
    Digita(b, QStringLiteral("1.5"), false);
    EXPECT_EQ(b->text(), "1,5");
    EXPECT_EQ(b->cursorPosition(), 3);
    EXPECT_TRUE(InModifica(b));
    QTest::keyClick(b, Qt::Key_Left);
    QTest::keyClick(b, Qt::Key_Left);
    QTest::keyClicks(b, QStringLiteral("."));
    // The second "." at position 1 is also turned into "," and no check rejects it.
    EXPECT_EQ(b->text(), "1,,5");
    EXPECT_EQ(b->cursorPosition(), 2);
}

TEST_F(LambdaLivelli, CasiDelControlloEDelConteggio)
{
    SeparatoreDecimale = QStringLiteral(",");
    struct Caso {
        int preset;
        const char* scritto;
        int campo;
        int32_t conteggio;
        const char* mostrato;
    };
    // Examples on the 5 / 255 scale: 2.345 V gives 119.6, sent as 119 and shown as 119 × 5 / 255 =
    // 2.33. With preset 4, "3" is sent as 82 and shown as 1.6. With preset 1, "1,2" is sent as 51,
    // shown "1". A low of −1 stops at 0. A rear high of 6 stops at 255, shown 4,99.
    const Caso casi[] = {
        {2, "2,345", 65, 119, "2,33"}, {1, "1,2", 65, 51, "1"}, {4, "3", 65, 82, "1,6"},
        {2, "-1", 66, 0, "0"},         {5, "6", 67, 255, "4,99"},
    };
    for (const Caso& c : casi) {
        Crea(c.preset);
        QLineEdit* b = c.campo == 65   ? pagina->TxtEmulLevAltoAnte
                       : c.campo == 66 ? pagina->TxtEmulLevBassoAnte
                                       : pagina->TxtEmulLevAltoPost;
        ASSERT_TRUE(b->isEnabled()) << c.scritto;
        // The high box is set to 1 before the low box is typed, so the low is checked against a
        // known high.
        if (c.campo == 66)
            pagina->TxtEmulLevAltoAnte->setText(QStringLiteral("1"));
        RichiestaPendente = 0;
        ModificheMessaggio11.clear();
        Digita(b, QString::fromUtf8(c.scritto));
        EXPECT_EQ(b->text(), QString::fromUtf8(c.mostrato)) << c.scritto;
        ASSERT_EQ(ModificheMessaggio11.size(), 1u) << c.scritto;
        EXPECT_EQ(ModificheMessaggio11[0].Campo, c.campo);
        EXPECT_EQ(ModificheMessaggio11[0].Valore, c.conteggio) << c.scritto;
        // A level edit is sent as one field with mask 0.
        EXPECT_EQ(ModificheMessaggio11[0].Maschera, 0);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviEmulazioneLambda);
        EXPECT_FALSE(InModifica(b)) << c.scritto;
        // Leaving the box keeps the committed level.
        pagina->GrdEmul->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(b->text(), QString::fromUtf8(c.mostrato));
        // The page is torn down before the next case builds it with another preset.
        pagina = nullptr;
        principale.reset();
    }
    EXPECT_TRUE(box.mostrati.empty());
}

TEST_F(LambdaLivelli, AltoNonSottoIlBasso)
{
    SeparatoreDecimale = QStringLiteral(",");
    Crea(2);
    pagina->TxtEmulLevBassoAnte->setText(QStringLiteral("0,8"));
    QLineEdit* alto = pagina->TxtEmulLevAltoAnte;
    Digita(alto, QStringLiteral("0,5"));
    // A high level typed below the low (0,5 < 0,8) is raised to the low's value and sent as count
    // 41.
    EXPECT_EQ(alto->text(), "0,8");
    ASSERT_EQ(ModificheMessaggio11.size(), 1u);
    EXPECT_EQ(ModificheMessaggio11[0].Valore, 41);
    EXPECT_TRUE(InModifica(alto)) << "the moved box shows it until it is left";
    pagina->GrdEmul->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(InModifica(alto));
    EXPECT_EQ(alto->text(), "0,8");
    // The low box of the rear probe above its high box: it comes down.
    RichiestaPendente = 0;
    pagina->TxtEmulLevAltoPost->setText(QStringLiteral("1"));
    Digita(pagina->TxtEmulLevBassoPost, QStringLiteral("2"));
    // Here the other way round: a rear low typed above its high (2 > 1) comes down to 1, field 68,
    // count 51.
    EXPECT_EQ(pagina->TxtEmulLevBassoPost->text(), "1");
    EXPECT_EQ(ModificheMessaggio11[0].Campo, 68);
    EXPECT_EQ(ModificheMessaggio11[0].Valore, 51);
}

TEST_F(LambdaLivelli, VociNonValideEUscitaSenzaInvio)
{
    Crea(2);
    QLineEdit* b = pagina->TxtEmulLevAltoAnte; // 1 V from the ECU
    // Two Ok answers, one for each message box that the bad text and the empty text bring up.
    box.risposte = {QMessageBox::Ok, QMessageBox::Ok};
    Digita(b, QStringLiteral("abc"));
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "Not a number");
    EXPECT_EQ(b->text(), "1");
    // Empty text is refused too and brings the second box, and the box again shows the ECU's 1.
    Digita(b, QString());
    EXPECT_EQ(box.mostrati.size(), 2u);
    EXPECT_EQ(b->text(), "1");
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(ModificheMessaggio11.empty());
    // Typed, then left without Enter: the ECU's value comes back, nothing sent.
    Digita(b, QStringLiteral("3.3"), false);
    pagina->TxtEmulLevBassoAnte->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(b->text(), "1");
    EXPECT_FALSE(InModifica(b));
    EXPECT_EQ(RichiestaPendente, 0);
    // A request pending: refused, the remembered value back, the list untouched.
    RichiestaPendente = 27;
    // A list entry set in advance; the refused edit must leave it as the only one.
    ModificheMessaggio11 = {Modifica{9, 64, 0}};
    Digita(b, QStringLiteral("2"));
    EXPECT_EQ(b->text(), "1");
    ASSERT_EQ(ModificheMessaggio11.size(), 1u);
    EXPECT_EQ(ModificheMessaggio11[0].Campo, 64);
    EXPECT_EQ(RichiestaPendente, 27);
}

TEST_F(LambdaModifiche, UsciteDalVivoEMarcatore)
{
    SeparatoreDecimale = QStringLiteral(",");
    Crea(2);
    MessaggioLiveFiltrato = Messaggi[MsgLive];
    // Live fields 38 and 39 are the two outputs, shown divided by 1000 with three decimals: 998
    // becomes 0,998.
    MessaggioLiveFiltrato.Valore[38] = 998;
    MessaggioLiveFiltrato.Valore[39] = 1234;
    // With emulation bit 0x10 cleared, the outputs and their labels are hidden.
    Campo(MsgStato, 2) &= ~0x10;
    pagina->AggiornaVisualizzazioniLambda();
    EXPECT_FALSE(pagina->TxtLambdaOut1->isVisibleTo(pagina));
    EXPECT_FALSE(pagina->LblLambdaOut2->isVisibleTo(pagina));
    Campo(MsgStato, 2) |= 0x10;
    // The same refresh reached through the page table, as the polling cycle calls it.
    Chiama(Pagine.FrmConfLambda_AggiornaVisualizzazioniLambda);
    for (QWidget* w : std::initializer_list<QWidget*>{pagina->TxtLambdaOut1, pagina->TxtLambdaOut2,
                                                      pagina->LblLambdaOut1, pagina->LblLambdaOut2})
        EXPECT_TRUE(w->isVisibleTo(pagina)) << w->objectName().toStdString();
    EXPECT_EQ(pagina->TxtLambdaOut1->text(), "0,998");
    EXPECT_EQ(pagina->TxtLambdaOut2->text(), "1,234");
    Campo(MsgStato, 2) &= ~0x10;
    MessaggioLiveFiltrato.Valore[38] = 5;
    pagina->AggiornaVisualizzazioniLambda();
    EXPECT_FALSE(pagina->TxtLambdaOut1->isVisibleTo(pagina));
    // While hidden, the text keeps its last value: the 5 written meanwhile is not shown.
    EXPECT_EQ(pagina->TxtLambdaOut1->text(), "0,998");

    // The marker: rpm axis 800, 1200, ..., load 20, 40, 60, 80.
    QTableWidget* g = pagina->GrdEmul;
    auto angolo = [this, g](int r, int c) {
        // The marker sits one pixel inside the top-left corner of the cell, in page coordinates.
        return g->viewport()->mapTo(pagina, g->visualRect(g->model()->index(r, c)).topLeft()) + QPoint(1, 1);
    };
    struct Caso {
        int rpm, carico, riga, colonna;
    };
    // Live field 32 is rpm and field 48 is load. 1199 and 39 fall just below the second
    // breakpoints and stay in cell (0, 0). 0 stops at the first cell. 9000 and 900 stop at the
    // last cell, as does exactly 5200 and 80.
    const Caso casi[] = {{1200, 40, 1, 1}, {1199, 39, 0, 0}, {0, 0, 0, 0}, {9000, 900, 3, 11}, {5200, 80, 3, 11}};
    for (const Caso& c : casi) {
        Campo(MsgLive, 32) = c.rpm;
        Campo(MsgLive, 48) = c.carico;
        pagina->AggiornaVisualizzazioniLambda();
        EXPECT_EQ(pagina->PctGrdLambda->pos(), angolo(c.riga, c.colonna))
            << c.rpm << " " << c.carico;
        EXPECT_EQ(pagina->PctGrdLambda->size(), QSize(11, 11));
    }
    // An axis being edited moves it at once; an empty first breakpoint leaves it.
    pagina->GrdRpm->item(0, 11)->setText(QStringLiteral("9500"));
    pagina->AggiornaVisualizzazioniLambda();
    EXPECT_EQ(pagina->PctGrdLambda->pos(), angolo(3, 10));
    pagina->GrdRpm->item(0, 0)->setText(QString());
    Campo(MsgLive, 32) = 0;
    // With the first breakpoint empty, the refresh leaves the marker where it was, at (3, 10).
    pagina->AggiornaVisualizzazioniLambda();
    EXPECT_EQ(pagina->PctGrdLambda->pos(), angolo(3, 10));
}

} // namespace

namespace {

// The page as the fitter sees it with the emulation on: the marker drawn on
// its cell, a selected block in yellow. The picture is kept in the test's
// folder for a look (LAMBDA_PICTURE_DIR when set).
TEST_F(LambdaModifiche, FiguraConMarcatoreEBlocco)
{
    Crea(2);
    // A font size for the tabs, set before the wider layout is painted for the picture.
    DimFontSchede = 9;
    pagina->resize(1100, 560);
    principale->resize(1120, 580);
    QApplication::processEvents();
    QTableWidget* g = pagina->GrdEmul;
    g->setFocus();
    g->setCurrentCell(1, 3);
    g->setRangeSelected(QTableWidgetSelectionRange(1, 3, 2, 5), true);
    Campo(MsgStato, 2) |= 0x10;
    MessaggioLiveFiltrato = Messaggi[MsgLive];
    MessaggioLiveFiltrato.Valore[38] = 998;
    MessaggioLiveFiltrato.Valore[39] = 450;
    // 2100 lies between 2000 (column 3) and 2400, and 70 between 60 (row 2) and 80, so the marker
    // goes on cell (2, 3).
    Campo(MsgLive, 32) = 2100; // column 3
    Campo(MsgLive, 48) = 70;   // row 2
    pagina->AggiornaVisualizzazioniLambda();
    QApplication::processEvents();
    const QImage figura = pagina->grab().toImage();
    const QString cartella = qEnvironmentVariableIsSet("LAMBDA_PICTURE_DIR")
                                 ? qEnvironmentVariable("LAMBDA_PICTURE_DIR")
                                 : dir.path();
    figura.save(cartella + QStringLiteral("/lambda_marcatore.png"));
    // The marker's middle is red, over the table.
    const QPoint centro = pagina->PctGrdLambda->geometry().center();
    EXPECT_TRUE(pagina->PctGrdLambda->isVisible());
    EXPECT_TRUE(g->geometry().contains(centro));
    const QColor c = figura.pixelColor(centro);
    EXPECT_GT(c.red(), 150);
    EXPECT_LT(c.green(), 60);
    // A cell of the block away from the marker shows yellow.
    const QRect cella = g->visualRect(g->model()->index(1, 5));
    // Cell (1, 5) is in the selected block but away from the marker, and is sampled 3 pixels
    // inside its corner.
    const QColor b = figura.pixelColor(g->viewport()->mapTo(pagina, cella.topLeft() + QPoint(3, 3)));
    EXPECT_EQ(b, QColor(255, 255, 0));
    EXPECT_TRUE(pagina->TxtLambdaOut1->isVisible());
    // This case keeps SetUp's "." separator.
    EXPECT_EQ(pagina->TxtLambdaOut1->text(), "0.998");
}

} // namespace
