// The injection-sequence page: the advanced rule, the IN and OUT lines, the
// lists, Acquire and Reset with their checks, on a real window.
#include "FixturePopupSetup.h"

#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ecu/RegoleConfigurazione.h"
#include "ecu/Sequenza.h"
#include "core/ValoriLive.h"
#include "ui/setup/CalcoliSequenza.h"
#include "ui/setup/FrmSeqInj.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using A8 = std::array<int32_t, 8>;

TEST(CalcoliSequenza, AdvancedLooksAtTheCylindersInUseAndAtTheOutcome)
{
    // By these cases a sequence counts as advanced when any of its first n entries (n clamped to
    // 8) is off its own position and the outcome is 0 or 3. Outcomes 1 and 2 never count, and n of
    // 0 looks at nothing.
    const struct { A8 seq; int32_t n, esito; bool atteso; } casi[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7}, 8, 0, false},
        {{2, 0, 3, 1, 4, 5, 6, 7}, 4, 0, true},
        {{2, 0, 3, 1, 4, 5, 6, 7}, 4, 1, false},
        {{2, 0, 3, 1, 4, 5, 6, 7}, 4, 2, false},
        {{2, 0, 3, 1, 4, 5, 6, 7}, 4, 3, true},
        {{0, 1, 2, 3, 4, 5, 0, 0}, 6, 0, false}, // fields 12, 13 not looked at
        {{0, 1, 2, 3, 4, 5, 0, 0}, 7, 0, true},
        {{1, 0, 2, 3, 4, 5, 6, 7}, 0, 0, false},
        {{0, 1, 2, 3, 4, 5, 6, 0}, 12, 0, true}, // clamped to 8
    };
    for (const auto& c : casi) {
        // 79 zeroed fields hold both the eight-entry sequence block and the outcome field that
        // each case sets.
        std::vector<int32_t> m15(79, 0);
        std::copy(c.seq.begin(), c.seq.end(), m15.begin() + CampoSequenzaPagina);
        m15[CampoEsitoMisura] = c.esito;
        // The cylinder count and outcome are streamed so that a failing row of the table can be
        // told apart.
        EXPECT_EQ(SonoAnticipato(c.n, m15), c.atteso) << c.n << " " << c.esito;
    }
}

TEST(CalcoliSequenza, InAndOutLinesStandInColumns)
{
    // Each of the first n entries is shown as entry plus one between dashes, so {0,2,3,1} gives
    // "-1-3-4-2-" and the 9s past n never show. The head comes first, and the lines are joined by
    // CRLF.
    const QString t = TestoSequenza(QStringLiteral("Done"), A8{0, 2, 3, 1, 9, 9, 9, 9}, A8{0, 1, 2, 3, 9, 9, 9, 9}, 4);
    EXPECT_EQ(t, QStringLiteral("Done\r\n IN: -1-3-4-2-\r\nOUT: -1-2-3-4-"));
    // With an empty head and n of 0, each line keeps only its opening dash.
    EXPECT_EQ(TestoSequenza(QString(), A8{}, A8{}, 0), QStringLiteral("\r\n IN: -\r\nOUT: -"));
    // The language's own heads: the shorter padded on the left, whichever it is.
    struct Teste {
        const char *in, *out, *atteso;
    };
    // "Uscita:" (7 chars) gets two spaces to match "Ingresso:" (9), and "IN:" gets four to match
    // "OUTPUT:". Heads of equal length get no padding.
    const Teste teste[] = {
        {"Ingresso:", "Uscita:", "Ok\r\nIngresso: -1-3-\r\n  Uscita: -1-2-"},
        {"IN:", "OUTPUT:", "Ok\r\n    IN: -1-3-\r\nOUTPUT: -1-2-"},
        {"A:", "B:", "Ok\r\nA: -1-3-\r\nB: -1-2-"},
    };
    for (const Teste& c : teste)
        EXPECT_EQ(TestoSequenza(QStringLiteral("Ok"), A8{0, 2}, A8{0, 1}, 2, true, QString::fromUtf8(c.in),
                                QString::fromUtf8(c.out)),
                  QString::fromUtf8(c.atteso))
            << c.in;
    // The outcome picks the heading's item in the [FrmSeqInj] section: 1 gives item 5, 2 gives
    // item 6, and 0 or any other value, even a negative one, gives item 7. The page tests below
    // read the same items.
    EXPECT_EQ(OffsetEsito(1), 5);
    EXPECT_EQ(OffsetEsito(2), 6);
    EXPECT_EQ(OffsetEsito(0), 7);
    EXPECT_EQ(OffsetEsito(-3), 7);
}

TEST(CalcoliSequenza, AcquireChecksInjectorsThenTheEngine)
{
    // This is the least engine state that passes: key on, exactly 200 rpm, and both of the other
    // two fields at 0.
    const StatoMotore buono{true, 200, 0, 0};
    const A8 gas{3, 3, 3, 3, 3, 3, 3, 3};
    // The third case fails on the injector even though its engine state would also fail, so
    // injectors are checked before the engine. Only the first n injector states must be 3.
    const struct { A8 stati; int32_t n; StatoMotore m; RifiutoSequenza atteso; } casi[] = {
        {gas, 4, buono, RifiutoSequenza::Nessuno},
        {{3, 3, 4, 3, 3, 3, 3, 3}, 4, buono, RifiutoSequenza::Iniettore},
        {{3, 3, 3, 0, 3, 3, 3, 3}, 4, StatoMotore{}, RifiutoSequenza::Iniettore},
        {{3, 3, 3, 3, 0, 4, 0, 0}, 4, buono, RifiutoSequenza::Nessuno}, // beyond n
        {gas, 4, StatoMotore{true, 199, 0, 0}, RifiutoSequenza::Motore},
        {gas, 4, StatoMotore{true, 900, 0, 3}, RifiutoSequenza::Motore},
        {gas, 4, StatoMotore{true, 900, 3, 0}, RifiutoSequenza::Motore},
        {gas, 4, StatoMotore{false, 900, 0, 0}, RifiutoSequenza::Motore},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ControlloAcquisizione(c.stati, c.n, c.m), c.atteso);
}

TEST(CalcoliSequenza, NoticeHasOneLinePerSettingOffItsFirstChoice)
{
    const TestiAvviso t{QStringLiteral("Dir"), QStringLiteral("Petrol to gas"), QStringLiteral("Delay"),
                        QStringLiteral("Overlap")};
    // Each line is name, colon, text and CRLF. Direction 2 yields its line, while 0xFD yields
    // none.
    EXPECT_EQ(RigheAvviso(2, 0, 0, t), QStringLiteral("Dir: Petrol to gas\r\n"));
    EXPECT_EQ(RigheAvviso(0xFD, 0, 0, t), QString());
    // Nonzero delay and overlap each add their own line after the direction.
    EXPECT_EQ(RigheAvviso(2, 100, 50, t), QStringLiteral("Dir: Petrol to gas\r\nDelay: 0\r\nOverlap: 0\r\n"));
}

class FrmSeqInjTest : public FixturePopupSetup {
protected:
    void SetUp() override
    {
        FixturePopupSetup::SetUp();
        // The order below was measured in this connection unless a case says
        // otherwise.
        OrdineMisuratoInConnessione = true;
        // Field 1 of message 3 is the cylinder count. It sets how many lists and labels show and
        // how many sequence entries are looked at.
        Imposta(3, 1, 4);
        // The set sequence lives in fields 6..13 of message 15; the identity here is not advanced.
        Sequenza({0, 1, 2, 3, 4, 5, 6, 7});
        // All eight measured-order fields are cleared first, so entries 4..7 read 0 before the
        // first four get the order {0,2,3,1}.
        for (int k = 0; k < 8; ++k)
            Imposta(15, 79 + k, 0);
        const int32_t ordine[4] = {0, 2, 3, 1};
        for (int k = 0; k < 4; ++k)
            Imposta(15, 79 + k, ordine[k]);
        // Field 78 of message 15 is the outcome; 0 makes the heading item 7.
        Imposta(15, 78, 0);
        // Cylinder i's injector state is field 16 - i of message 3, so cylinder 2 is field 14. 3
        // is the state that Acquire accepts.
        for (int i = 0; i < 8; ++i)
            Imposta(3, 16 - i, 3);
        // This engine state passes the checks of both Acquire and Reset: key on, 800 rpm, and
        // message 2 fields 0 and 1 at zero.
        MotoreABenzina();
        // The page is built only after every field it reads has been set.
        finestra = std::make_unique<FrmSeqInj>();
        finestra->show();
    }
    void TearDown() override
    {
        finestra.reset();
        FixturePopupSetup::TearDown();
    }
    static void Sequenza(const A8& s)
    {
        for (int k = 0; k < 8; ++k)
            Imposta(15, 6 + k, s[static_cast<size_t>(k)]);
    }
    static void MotoreABenzina()
    {
        Imposta(1, 37, 1);
        Imposta(1, 32, 800);
        Imposta(2, 0, 0);
        Imposta(2, 1, 0);
    }
    // value(i) returns an empty string when the label has fewer lines, so a missing line fails on
    // its text rather than crashing.
    QString Riga(int i) const { return finestra->LblSequenza->text().split(QStringLiteral("\r\n")).value(i); }
    std::unique_ptr<FrmSeqInj> finestra;
};

TEST_F(FrmSeqInjTest, RefreshShowsTheOrderTheSequenceAndTheRows)
{
    finestra->AggiornaSelezioni(true);
    EXPECT_FALSE(finestra->AggiornamentoInCorso);
    // The window's width is checked in twips, not in pixels.
    EXPECT_EQ(Twips(finestra->width()), 7830);
    EXPECT_EQ(Riga(0), Voce("[FrmSeqInj]", 7));
    EXPECT_EQ(Riga(1), QStringLiteral(" IN: -1-3-4-2-"));
    EXPECT_EQ(Riga(2), QStringLiteral("OUT: -1-2-3-4-"));
    // The left labels show the measured order plus one, as on the IN line.
    const char* sinistra[4] = {"1", "3", "4", "2"};
    for (int i = 0; i < 8; ++i) {
        // Only as many lists and labels as cylinders are visible.
        EXPECT_EQ(finestra->CmbNInj[i]->isVisible(), i < 4) << i;
        EXPECT_EQ(finestra->LblNInjB[i]->isVisible(), i < 4) << i;
        if (i < 4) {
            EXPECT_EQ(finestra->LblNInjB[i]->text(), QLatin1String(sinistra[i]));
            // Each list shows its own sequence entry plus one and offers one item per cylinder.
            EXPECT_EQ(finestra->CmbNInj[i]->currentText(), QString::number(i + 1));
            EXPECT_EQ(finestra->CmbNInj[i]->count(), 4);
        }
    }
    EXPECT_FALSE(finestra->chkanticipato->isChecked());
    // A refresh posts no request.
    EXPECT_EQ(RichiestaPendente, 0);

    // A stored value beyond the list: the placeholder. Outcome 1 and 2 lines.
    Imposta(15, 7, 9);
    Imposta(15, 78, 2);
    finestra->AggiornaSelezioni(true);
    EXPECT_EQ(finestra->CmbNInj[1]->currentIndex(), -1);
    EXPECT_EQ(finestra->CmbNInj[1]->placeholderText(), QStringLiteral(" - - "));
    EXPECT_EQ(Riga(0), Voce("[FrmSeqInj]", 6));
    EXPECT_FALSE(finestra->chkanticipato->isChecked()) << "a failed measurement is never advanced";
    Imposta(15, 78, 1);
    // Outcome 1 gives item 5 even on a refresh called with false.
    finestra->AggiornaSelezioni(false);
    EXPECT_EQ(Riga(0), Voce("[FrmSeqInj]", 5));
    EXPECT_FALSE(Riga(0).isEmpty());
}

TEST_F(FrmSeqInjTest, WithoutAMeasurementOfThisConnectionNoOrderIsShownAsMeasured)
{
    // The fields hold an outcome 0 and an order, as an ECU's computed fields,
    // the program's defaults or a file do, with nothing measured.
    OrdineMisuratoInConnessione = false;
    finestra->AggiornaSelezioni(true);
    // With no measurement in this connection, the heading is the no-measurement text and the IN
    // line and left labels are left empty.
    EXPECT_EQ(Riga(0), Lingue.TestoSezione(MarcatoreTesti, VoceNessunaMisura));
    EXPECT_NE(Riga(0), Voce("[FrmSeqInj]", 7));
    EXPECT_EQ(Riga(1), QStringLiteral(" IN: -"));
    EXPECT_EQ(Riga(2), QStringLiteral("OUT: -1-2-3-4-")) << "the sequence is a setting: shown";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(finestra->LblNInjB[i]->text(), QStringLiteral("-")) << i;

    // A measurement comes: the refresh shows it.
    OrdineMisuratoInConnessione = true;
    // AggiornaComandi alone reads the flag again, with no AggiornaSelezioni call.
    finestra->AggiornaComandi();
    EXPECT_EQ(Riga(0), Voce("[FrmSeqInj]", 7));
    EXPECT_EQ(Riga(1), QStringLiteral(" IN: -1-3-4-2-"));
    EXPECT_EQ(finestra->LblNInjB[1]->text(), QStringLiteral("3"));
    // The connection ends: the refresh takes it away again.
    OrdineMisuratoInConnessione = false;
    finestra->AggiornaComandi();
    EXPECT_EQ(Riga(1), QStringLiteral(" IN: -"));
}

TEST_F(FrmSeqInjTest, WithoutAnEcuAcquireAndResetAreGreyedAndRefuseWithTheReason)
{
    finestra->AggiornaSelezioni(true);
    EXPECT_TRUE(finestra->CmdAcquire->isEnabled());
    EXPECT_TRUE(finestra->CmdResetSeq->isEnabled());
    // The key bit and the engine in memory are an old reading's.
    FonteValoriLive = FonteLive::Nessuna;
    finestra->AggiornaComandi();
    for (QPushButton* b : {finestra->CmdAcquire, finestra->CmdResetSeq}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->isEnabled());
        // A click before the refresh greyed it.
        b->setEnabled(true);
        box.mostrati.clear();
        // Even when enabled, the click refuses with a single box, posts nothing and greys the
        // button again.
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_EQ(box.mostrati.size(), 1u);
        EXPECT_EQ(box.mostrati[0].testo, TestoNessunaEcuRisponde());
        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_FALSE(b->isEnabled());
    }
}

TEST_F(FrmSeqInjTest, AMeasuredSequenceShowsAdvancedHereAndOnTheSetupPage)
{
    // The setup page as far as this page uses it, without its own hook.
    QWidget config;
    config.setObjectName(QStringLiteral("FrmConfig"));
    auto* box = new QLabel(&config);
    box->setObjectName(QStringLiteral("LblStatoAnticipoB"));
    box->setGeometry(100, 50, 60, 20);
    auto* val = new QLabel(&config);
    val->setObjectName(QStringLiteral("LblStatoAnticipoVal"));
    // The page finds the setup page's labels through Finestre by object name.
    Finestre.FrmConfig = &config;

    // With four cylinders, {2,0,3,1} is off position and the outcome is 0, so the sequence is
    // advanced and OUT reads -3-1-4-2-.
    Sequenza({2, 0, 3, 1, 4, 5, 6, 7});
    finestra->AggiornaSelezioni(true);
    EXPECT_EQ(Riga(2), QStringLiteral("OUT: -3-1-4-2-"));
    EXPECT_TRUE(finestra->chkanticipato->isChecked());
    EXPECT_TRUE(finestra->SonoAnticipato());
    EXPECT_EQ(val->text(), QStringLiteral("ON"));
    EXPECT_TRUE(box->autoFillBackground());
    // The value label is centred horizontally on the box, at x 130 for a box spanning 100..160.
    EXPECT_EQ(val->geometry().center().x(), box->geometry().center().x());

    // The hook, when the setup page has one, is used instead.
    std::vector<bool> stati;
    // Once a hook is set, the page reports the state through it and leaves the labels alone, so
    // the text stays "ON".
    Pagine.FrmConfig_MostraStatoAnticipo = [&](bool a) { stati.push_back(a); };
    Sequenza({0, 1, 2, 3, 4, 5, 6, 7});
    finestra->AggiornaSelezioni(true);
    EXPECT_EQ(stati, std::vector<bool>{false});
    EXPECT_EQ(val->text(), QStringLiteral("ON"));
    Finestre.FrmConfig = nullptr;

    // Six cylinders: fields 6..11 only.
    Imposta(3, 1, 6);
    // Only fields 12 and 13 are swapped, and with six cylinders they are not looked at, so the
    // sequence is not advanced.
    Sequenza({0, 1, 2, 3, 4, 5, 7, 6});
    EXPECT_FALSE(Pagine.FrmSeqInj_SonoAnticipato());
    EXPECT_FALSE(finestra->chkanticipato->isChecked());

    // A click on the box is set back to the computed state.
    QTest::mouseClick(finestra->chkanticipato, Qt::LeftButton);
    EXPECT_FALSE(finestra->chkanticipato->isChecked());
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(FrmSeqInjTest, TwoListsOnOneCylinderWarnOnceAndWriteAllTheSame)
{
    finestra->AggiornaSelezioni(true);
    finestra->CmbNInj[1]->setFocus();
    QTest::keyClick(finestra->CmbNInj[1], Qt::Key_Up); // "2" -> "1", as list 0
    ASSERT_EQ(box.mostrati.size(), 1u);
    // The warning is two items joined by a blank line, with only Ok and no icon.
    EXPECT_EQ(box.mostrati[0].testo, Voce("[FrmSeqInj]", 18) + "\r\n\r\n" + Voce("[FrmSeqInj]", 19));
    EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box.mostrati[0].icona, QMessageBox::NoIcon);
    // List i writes field 6 + i, so picking "1" (index 0) on list 1 makes a single change: field
    // 7, value 0, mask 0.
    ASSERT_EQ(ModificheMessaggio15.size(), 1u);
    EXPECT_EQ(ModificheMessaggio15[0].Campo, 7);
    EXPECT_EQ(ModificheMessaggio15[0].Valore, 0);
    EXPECT_EQ(ModificheMessaggio15[0].Maschera, 0);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);

    // Another duplicate; then, while the request is pending, a choice does nothing.
    RichiestaPendente = 0;
    finestra->AggiornaSelezioni(true);
    box.mostrati.clear();
    finestra->CmbNInj[3]->setFocus();
    QTest::keyClick(finestra->CmbNInj[3], Qt::Key_Up); // "4" -> "3": duplicate of list 2
    EXPECT_EQ(box.mostrati.size(), 1u);
    finestra->AggiornaSelezioni(true);
    box.mostrati.clear();
    // The write is still pending, so the choice shows no box and leaves the change, field 9 from
    // list 3, as it was.
    QTest::keyClick(finestra->CmbNInj[3], Qt::Key_Up);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(ModificheMessaggio15[0].Campo, 9);
}

TEST_F(FrmSeqInjTest, AcquireRefusesOrNoticesThenMeasures)
{
    finestra->AggiornaSelezioni(true);
    Imposta(3, 14, 4); // cylinder 2 in test mode
    QTest::mouseClick(finestra->CmdAcquire, Qt::LeftButton);
    ASSERT_EQ(box.mostrati.size(), 1u);
    // A cylinder that is not in state 3 refuses with item 12 before any engine check.
    EXPECT_EQ(box.mostrati[0].testo, Voce("[FrmSeqInj]", 12));
    EXPECT_EQ(RichiestaPendente, 0);

    Imposta(3, 14, 3);
    // The three cases are rpm one below 200, message 2 field 1 nonzero, and key off; each refuses
    // with item 4.
    const struct { int32_t chiave, giri, f1; } rifiuti[] = {{1, 199, 0}, {1, 800, 3}, {0, 800, 0}};
    for (const auto& r : rifiuti) {
        box.mostrati.clear();
        Imposta(1, 37, r.chiave);
        Imposta(1, 32, r.giri);
        Imposta(2, 1, r.f1);
        QTest::mouseClick(finestra->CmdAcquire, Qt::LeftButton);
        ASSERT_EQ(box.mostrati.size(), 1u);
        EXPECT_EQ(box.mostrati[0].testo, Voce("[FrmSeqInj]", 4));
        EXPECT_EQ(RichiestaPendente, 0);
    }

    // 200 rpm on petrol, key on; the direction off its first choice only.
    box.mostrati.clear();
    MotoreABenzina();
    Imposta(1, 32, 200);
    // Message 3 field 33 is the direction, field 41 the delay and field 5 the overlap. Only the
    // direction is set off its first choice here.
    Imposta(3, 33, 2);
    Imposta(3, 41, 0);
    Imposta(3, 5, 0);
    QTest::mouseClick(finestra->CmdAcquire, Qt::LeftButton);
    ASSERT_EQ(box.mostrati.size(), 1u);
    const QStringList righe = box.mostrati[0].testo.split(QStringLiteral("\r\n"));
    ASSERT_EQ(righe.size(), 4) << box.mostrati[0].testo.toStdString(); // head, blank, one line, end
    EXPECT_EQ(righe[0], Voce("[FrmSeqInj]", 16));
    // The direction line takes its name from the setup page's item 12 and its text from dictionary
    // entry (0, 55).
    EXPECT_EQ(righe[2], Voce("[Frm_Config]", 12) + ": " + Lingue.VoceDizionario(0, 55));
    EXPECT_EQ(RichiestaPendente, RichiestaAcquisisciSequenza);

    // All three: three lines; nothing is posted while a request is pending.
    box.mostrati.clear();
    RichiestaPendente = 0;
    Imposta(3, 41, 100);
    Imposta(3, 5, 2);
    QTest::mouseClick(finestra->CmdAcquire, Qt::LeftButton);
    ASSERT_EQ(box.mostrati.size(), 1u);
    // Five CRLFs: one after the head, one for the blank line, and one after each of the three
    // setting lines.
    EXPECT_EQ(box.mostrati[0].testo.count(QStringLiteral("\r\n")), 5);
    EXPECT_EQ(RichiestaPendente, RichiestaAcquisisciSequenza);
    box.mostrati.clear();
    // While the acquisition is pending, a second click shows not even the notice.
    QTest::mouseClick(finestra->CmdAcquire, Qt::LeftButton);
    EXPECT_TRUE(box.mostrati.empty());
}

// The notice lets the cycle run: a request that took the slot meanwhile
// keeps it, and the fitter is told that the measurement was not started.
TEST_F(FrmSeqInjTest, AcquireSaysSoWhenAnotherRequestTookTheSlotDuringItsNotice)
{
    finestra->AggiornaSelezioni(true);
    Imposta(3, 5, 2); // an overlap time: the notice names it
    std::vector<RichiestaBox> mostrati;
    // The test's handler is saved so it can be put back once the click returns.
    const GestoreBox precedente = GestoreBoxCorrente();
    ImpostaGestoreBox([&](const RichiestaBox& b) {
        mostrati.push_back(b);
        // Only the first box, the notice, takes the slot, which lets the click's second box show
        // what follows.
        if (mostrati.size() == 1)
            RichiestaPendente = RichiestaScriviMessaggio3; // another page's write comes in
        return QMessageBox::Ok;
    });
    QTest::mouseClick(finestra->CmdAcquire, Qt::LeftButton);
    ImpostaGestoreBox(precedente);
    ASSERT_EQ(mostrati.size(), 2u);
    EXPECT_TRUE(mostrati[0].testo.startsWith(Voce("[FrmSeqInj]", 16)));
    EXPECT_FALSE(Voce("[FrmSeqInj]", 20).isEmpty());
    EXPECT_EQ(mostrati[1].testo, Voce("[FrmSeqInj]", 20));
    EXPECT_EQ(mostrati[1].icona, QMessageBox::Warning);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3) << "the other request keeps the slot";
}

TEST_F(FrmSeqInjTest, ResetChecksTheEngineOnlyAndWritesThePlainSequence)
{
    finestra->AggiornaSelezioni(true);
    Imposta(1, 37, 0);
    // An injector in state 4 would stop Acquire, but Reset refuses here only because the key is
    // off.
    Imposta(3, 16, 4); // injector states are not looked at
    QTest::mouseClick(finestra->CmdResetSeq, Qt::LeftButton);
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, Voce("[FrmSeqInj]", 4));
    EXPECT_EQ(RichiestaPendente, 0);

    box.mostrati.clear();
    MotoreABenzina();
    // A direction off its first choice raises no notice for Reset.
    Imposta(3, 33, 2);
    QTest::mouseClick(finestra->CmdResetSeq, Qt::LeftButton);
    EXPECT_TRUE(box.mostrati.empty());
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio15);
    // Reset writes the identity into fields 6..13, one change per field with mask 0.
    ASSERT_EQ(ModificheMessaggio15.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(ModificheMessaggio15[k].Campo, 6 + k);
        EXPECT_EQ(ModificheMessaggio15[k].Valore, k);
        EXPECT_EQ(ModificheMessaggio15[k].Maschera, 0);
    }
}

TEST_F(FrmSeqInjTest, OfflineWriteChangesMessage15AndLeavesThePageAlone)
{
    finestra->AggiornaSelezioni(true);
    SchedaCorrente = 22;
    StatoComunicazione = 4;
    MotoreABenzina();
    QTest::mouseClick(finestra->CmdResetSeq, Qt::LeftButton);
    // Field 6 is set to 5 after the click, so the offline run has to bring it back to 0.
    Imposta(15, 6, 5); // differs from what the reset writes
    const QString prima = finestra->LblSequenza->text();
    // Run offline, the write changes message 15 in memory, frees the slot and leaves the page's
    // label as it was.
    EseguiRichiestaOffline();
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(Leggi(15, 6), 0);
    EXPECT_EQ(finestra->LblSequenza->text(), prima);
    // The communication state is put back for the fixture's teardown.
    StatoComunicazione = 0;
}

TEST_F(FrmSeqInjTest, CaptionsAndTheImpossibleText)
{
    EXPECT_EQ(finestra->objectName(), QStringLiteral("FrmSeqInj"));
    EXPECT_EQ(finestra->CmdAcquire->text(), Voce("[FrmSeqInj]", 3));
    EXPECT_EQ(finestra->CmdResetSeq->text(), Voce("[FrmSeqInj]", 8));
    EXPECT_EQ(finestra->chkanticipato->text(), Voce("[FrmSeqInj]", 9));
    EXPECT_EQ(finestra->LblOutGasTitolo->text(), Voce("[FrmSeqInj]", 1));
    EXPECT_EQ(finestra->LblInjBenz->text(), Voce("[FrmSeqInj]", 2));
    // The hook returns the same text the page holds, item 17.
    EXPECT_EQ(Pagine.FrmSeqInj_STR_IMPOSSIBILE(), Voce("[FrmSeqInj]", 17));
    EXPECT_FALSE(finestra->STR_IMPOSSIBILE.isEmpty());
    // What the page asks for, not which face this machine resolves it to.
    const QFont f = finestra->LblSequenza->font();
    EXPECT_TRUE(f.fixedPitch());
    EXPECT_TRUE(f.styleHint() == QFont::Monospace || f.styleHint() == QFont::TypeWriter) << f.styleHint();
}

} // namespace

namespace {

TEST_F(FrmSeqInjTest, AWindowThatGoesTakesItsHooksWithIt)
{
    // The page registers its hooks while it lives and clears all four when it is destroyed.
    ASSERT_TRUE(Pagine.FrmSeqInj_AggiornaSelezioni);
    finestra.reset();
    EXPECT_FALSE(Pagine.FrmSeqInj_AggiornaSelezioni);
    EXPECT_FALSE(Pagine.FrmSeqInj_STR_IMPOSSIBILE);
    EXPECT_FALSE(Pagine.FrmSeqInj_SonoAnticipato);
    EXPECT_FALSE(Pagine.FrmSeqInj_CaricaLingua);
}

} // namespace
