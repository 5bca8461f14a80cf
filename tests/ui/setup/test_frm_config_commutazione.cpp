// The setup page's changeover and gas-end settings: what a pick posts, what
// the refresh shows, and the temperature shift of the delay table.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Modifiche.h"
#include "ecu/RisposteSimulate.h"
#include "FixturePaginaConfig.h"
#include "support/Supporto.h"
#include "ui/setup/RitardiCommutazione.h"
#include "ui/shell/FrmEnterValue.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A fake clock that runs an action at each of its waits (numbered from 1).
class OrologioPasso : public OrologioFinto {
public:
    // Lets the base fake clock handle the wait first, then counts it. An action therefore sees 1
    // at the first wait after attese was reset, and tests use that number to choose the wait at
    // which a key is released or a dialog is answered.
    void AttendiFino(double scadenza) override
    {
        OrologioFinto::AttendiFino(scadenza);
        ++attese;
        // A copy: the action may replace itself.
        if (auto a = azione)
            a(attese);
    }
    // Counts waits since the last reset. Premi, Rispondi and the hold test set it to 0 before each
    // press, so the numbering restarts for every press.
    int attese = 0;
    // When empty, waits run nothing. The helpers clear it after their press because their lambdas
    // capture locals by reference, and those locals end when the helper returns.
    std::function<void(int)> azione;
};

using Edits = std::vector<std::tuple<int, int, int>>;

// Flattens the edit list into (field, mask, value) tuples, so a whole list compares against a
// literal in one EXPECT and prints readably when it fails.
Edits Edit(const ListaModifiche& l)
{
    Edits v;
    for (const Modifica& m : l)
        v.emplace_back(m.Campo, m.Maschera, m.Valore);
    return v;
}

// Each test builds the page with Crea after SetUp has loaded the dictionary, the set-com data, the
// scale lists and the stepping clock. Libera runs before each pick so that earlier posts cannot
// block or leak into the next case.
class Commutazione : public FixturePaginaConfig {
protected:
    void SetUp() override
    {
        // Wrapped so that a fatal failure inside the helper also ends SetUp; a bare ASSERT inside
        // the helper would only return from the helper.
        ASSERT_NO_FATAL_FAILURE(PreparaCartella());
        // Dictionary entry i reads "E i" for i from 0 to 399, so any text the page takes from the
        // dictionary is predictable.
        QByteArray diz = "###\r\n#E\r\n";
        for (int i = 0; i < 400; ++i)
            diz += "E " + QByteArray::number(i) + "\r\n";
        CaricaDizionarioProva(dir.path(), diz);
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        // These are the items of each list. The force list and the auto-heat list carry one item
        // before these values: index 3 of the force list writes 5000, and index 0 of the auto-heat
        // list writes 0 in ScrittureDelleListe.
        RigheConfigScale = {"[Temperatura di commutazione]", "20|30|40|50",
                            "[Forza commutazione s]", "2|3|5",
                            "[Tempo di sovrapposizione ms]", "100|200|300",
                            "[Ritardo commutazione singoli inj ms]", "0|50|100",
                            "[Tempo AutoCalda s]", "30|60",
                            "[Pressione di fine gas bar]", "800|1200",
                            "[Tempo di fine gas ms]", "2500|5000"};
        SchedaCorrente = 2;
        // Waits in the page's stepping loop go through this clock, so tests can act at each wait
        // without real time passing.
        ImpostaOrologio(&orologio);
    }
    // Clears everything a pick could post. As the tests below show, a pending request makes the
    // page refuse picks and presses, so each case must start from zero.
    void Libera()
    {
        RichiestaPendente = 0;
        ModificheMessaggio3.clear();
        TramaRitCom.clear();
    }
    Messaggio& M6() { return Messaggi[MsgRitardiCommutazione]; }
    // Message 6 with these temperatures and delays (ms).
    void Tabella(const std::array<int32_t, 8>& t, const std::array<int32_t, 8>& ms)
    {
        // The table needs eight pairs, with the temperature at even field 2k and the milliseconds
        // at odd field 2k+1; for example, pair 3 is fields 6 and 7.
        ASSERT_GE(M6().NumeroCampi(), 16);
        for (size_t k = 0; k < 8; ++k) {
            M6().Valore[2 * k] = t[k];
            M6().Valore[2 * k + 1] = ms[k];
        }
    }
    // Row 0 shows temperatures and row 1 shows delays in whole seconds (2500 ms shows "2"). Column
    // 0 holds titles, so pair k sits in column k+1.
    QString Cella(int r, int c) { return pagina->GrdTemp->item(r, c)->text(); }
    // The grid must be shown, in the active window and focused, or QTest key events do not reach
    // it; the current cell is then painted yellow.
    void Seleziona(int r, int c)
    {
        pagina->FrmRitardoCommutazione->show();
        QApplication::setActiveWindow(pagina.get());
        pagina->GrdTemp->setFocus();
        pagina->GrdTemp->setCurrentCell(r, c);
    }
    // A press released at the n-th wait of the stepping loop; the cell as each wait found it.
    QStringList Premi(Qt::Key tasto, Qt::KeyboardModifiers mod, int rilascioAlPasso)
    {
        QStringList visti;
        // Row and column are read before the press and copied into the action, so every wait
        // records the same cell.
        const int r = pagina->GrdTemp->currentRow(), c = pagina->GrdTemp->currentColumn();
        orologio.attese = 0;
        // Records the cell at every wait and sends the release at the chosen one. The press below
        // returns only after the page's loop has seen that release.
        orologio.azione = [&, r, c, tasto, mod, rilascioAlPasso](int n) {
            visti << Cella(r, c);
            if (n == rilascioAlPasso)
                QTest::keyRelease(pagina->GrdTemp, tasto, mod);
        };
        QTest::keyPress(pagina->GrdTemp, tasto, mod);
        // Cleared because the action holds a reference to visti, which ends with this call.
        orologio.azione = nullptr;
        return visti;
    }
    // The value dialog, answered at its first poll.
    void Rispondi(const QString& testo, int opzione, bool annulla = false)
    {
        // The dialog is modal, so the answer must come from inside a clock wait. The action does
        // nothing until the dialog is visible, then answers once.
        orologio.attese = 0;
        orologio.azione = [testo, opzione, annulla, this](int) {
            FrmEnterValue* d = FinestraEnterValue();
            if (!d || !d->isVisible())
                return;
            // Cleared before acting, so the answer is given a single time even if more waits
            // follow while the dialog closes.
            orologio.azione = nullptr;
            QApplication::setActiveWindow(d);
            d->OptTipoOper[static_cast<size_t>(opzione)]->setChecked(true);
            d->TxtValue->setText(testo);
            d->TxtValue->setFocus();
            QTest::keyClick(d->TxtValue, annulla ? Qt::Key_Escape : Qt::Key_Return);
            // A Return that leaves the dialog open counts as a refusal; Escape then closes the
            // dialog so its modal loop ends.
            if (!annulla && !d->CloseMe) {
                rifiutato = true;
                QTest::keyClick(d->TxtValue, Qt::Key_Escape);
            }
        };
    }
    // The frame that message 6 with these changes would make.
    QByteArray Atteso(const std::function<void(Messaggio&)>& modifica)
    {
        // Works on a copy, so the expected frame differs from the current message only in the
        // fields the lambda changes.
        Messaggio m = M6();
        modifica(m);
        return TramaRitardi(m);
    }

    OrologioPasso orologio;
    // Set by Rispondi when Return did not close the dialog; the tests reset it for each case.
    bool rifiutato = false;
};

TEST_F(Commutazione, ScrittureDelleListe)
{
    // Each case names a list through a member pointer, the index to pick, and the request and
    // message-3 edits expected.
    struct Caso {
        QComboBox* FrmConfig::*lista;
        int indice;
        int32_t richiesta;
        Edits modifiche;
    };
    // Temperature picks post request 16, setting bit 4 of field 33 and putting the degrees in
    // field 2 (index 2 gives 40, index 0 gives 20). Every other list posts request 7 with a single
    // edit; the gas-end list writes bit 128 of field 33.
    const Caso casi[] = {
        {&FrmConfig::CmbSwtchTemp, 2, 16, {{33, 4, 4}, {2, 0, 40}}},
        {&FrmConfig::CmbSwtchTemp, 0, 16, {{33, 4, 4}, {2, 0, 20}}},
        {&FrmConfig::CmbSwtchForce, 0, 7, {{37, 0, 1638375}}},
        {&FrmConfig::CmbSwtchForce, 3, 7, {{37, 0, 5000}}},
        {&FrmConfig::CmbSwitchSovrap, 2, 7, {{5, 0, 300}}},
        {&FrmConfig::CmbTempoSeqInj, 1, 7, {{41, 0, 50}}},
        {&FrmConfig::CmbTempoAutoCalda, 0, 7, {{43, 0, 0}}},
        {&FrmConfig::CmbTempoAutoCalda, 2, 7, {{43, 0, 60}}},
        {&FrmConfig::CmbFineGas, 1, 7, {{33, 128, 1}}},
        {&FrmConfig::CmbFineGas, 0, 7, {{33, 128, 0}}},
        {&FrmConfig::CmbSwtchBar, 0, 7, {{39, 0, 800}}},
        {&FrmConfig::CmbSwtchDelayPress, 0, 7, {{40, 0, 2500}}},
    };
    Crea();
    // The pressure list shows bar, so the stored 800 appears as "0.8".
    EXPECT_EQ(pagina->CmbSwtchBar->itemText(0), "0.8");
    for (const Caso& c : casi) {
        QComboBox* lista = pagina.get()->*c.lista;
        SCOPED_TRACE(lista->objectName().toStdString() + " " + std::to_string(c.indice));
        Libera();
        Scegli(lista, c.indice);
        EXPECT_EQ(RichiestaPendente, c.richiesta);
        EXPECT_EQ(Edit(ModificheMessaggio3), c.modifiche);
    }
    // No box appears across all twelve picks.
    EXPECT_TRUE(box.mostrati.empty());

    // A pick while a request is pending changes nothing and puts the list back.
    Libera();
    // A request is pending and an edit is already queued; the pick must leave both exactly as they
    // are.
    RichiestaPendente = 9;
    ModificheMessaggio3 = {Modifica{1, 2, 3}};
    pagina->CmbSwitchSovrap->setCurrentIndex(0);
    // The refresh sets the list from message 3, so prima is what the page showed before the pick.
    pagina->AggiornaSelezioni();
    const int prima = pagina->CmbSwitchSovrap->currentIndex();
    Scegli(pagina->CmbSwitchSovrap, 2);
    EXPECT_EQ(RichiestaPendente, 9);
    EXPECT_EQ(Edit(ModificheMessaggio3), (Edits{{2, 3, 1}}));
    EXPECT_EQ(pagina->CmbSwitchSovrap->currentIndex(), prima);
}

TEST_F(Commutazione, LaTemperaturaSpostaUnaCopiaDellaTabella)
{
    Crea();
    Messaggio& m6 = Messaggi[MsgRitardiCommutazione];
    ASSERT_GE(m6.NumeroCampi(), 16);
    // The delays are 1, 1001, 2001 and so on, so a delay moved to another pair would change the
    // frame.
    const std::array<int32_t, 8> t{0, 10, 30, 50, 60, 70, 80, 90};
    for (size_t k = 0; k < 8; ++k) {
        m6.Valore[2 * k] = t[k];
        m6.Valore[2 * k + 1] = 1000 * static_cast<int32_t>(k) + 1;
    }
    const Messaggio prima = m6;
    Libera();
    // Reference pair 2 holds 30, and picking 40 moves it to 40. Every temperature therefore gains
    // 10 (0 becomes 10 and 90 becomes 100) while the delays stay untouched.
    Scegli(pagina->CmbSwtchTemp, 2); // 40
    EXPECT_EQ(RichiestaPendente, RichiestaScriviTempCommutazione);
    EXPECT_EQ(m6.Valore, prima.Valore) << "the local message 6 changes only from the ECU's reply";
    Messaggio atteso = prima;
    const std::array<int32_t, 8> spostate{10, 20, 40, 60, 70, 80, 90, 100};
    for (size_t k = 0; k < 8; ++k)
        atteso.Valore[2 * k] = spostate[k];
    // The stored frame is built from the shifted copy, not from message 6.
    EXPECT_EQ(TramaRitCom, TramaRitardi(atteso));

    // Not taken: no frame stored.
    Libera();
    // With request 7 pending, the pick is not taken and no frame is stored.
    RichiestaPendente = 7;
    Scegli(pagina->CmbSwtchTemp, 3);
    EXPECT_TRUE(TramaRitCom.isEmpty());
}

TEST_F(Commutazione, RinfrescoDelleListe)
{
    Crea();
    M3(33) = 0;     // temperature changeover off: item 0 whatever field 2
    M3(2) = 45;
    M3(37) = 1638375;
    M3(5) = 250;    // between 200 and 300: 300
    M3(41) = 100;
    M3(43) = 0;
    M3(39) = 900;   // 0.9 bar: 1.2
    M3(40) = 2500;
    // The refresh reads message 3 into every list.
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchTemp->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbSwtchForce->currentIndex(), 0);
    // A value between items selects the first item at or above it, so 250 selects 300.
    EXPECT_EQ(pagina->CmbSwitchSovrap->currentText(), "300");
    EXPECT_EQ(pagina->CmbTempoSeqInj->currentText(), "100");
    EXPECT_EQ(pagina->CmbTempoAutoCalda->currentIndex(), 0);
    EXPECT_EQ(pagina->CmbFineGas->currentIndex(), 0);
    // 900 selects 1.2, the first pressure item at or above 0.9 bar.
    EXPECT_EQ(pagina->CmbSwtchBar->currentText(), "1.2");
    EXPECT_EQ(pagina->CmbSwtchDelayPress->currentText(), "2.5");

    // Bit 4 turns temperature changeover on, so field 2 now decides: 45 selects 50, the first item
    // at or above it. Bit 128 selects gas-end item 1.
    M3(33) = 4 | 128;
    M3(37) = 2500;  // no item equals it: none
    M3(5) = 301;    // above the last: none
    M3(43) = 61;    // above the last: none
    M3(40) = 5000;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchTemp->currentText(), "50");
    // The force list needs an exact match: 2500 has no item here, while 3000 later selects "3".
    EXPECT_EQ(pagina->CmbSwtchForce->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbSwitchSovrap->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbTempoAutoCalda->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbFineGas->currentIndex(), 1);
    // 5000 ms shows as "5".
    EXPECT_EQ(pagina->CmbSwtchDelayPress->currentText(), "5");

    M3(2) = 51;     // above the last temperature: none
    M3(37) = 3000;
    M3(43) = 30;
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchTemp->currentIndex(), -1);
    EXPECT_EQ(pagina->CmbSwtchForce->currentText(), "3");
    EXPECT_EQ(pagina->CmbTempoAutoCalda->currentText(), "30");
}

TEST_F(Commutazione, PiuUnaVoltaMantieneIMillisecondiDelleAltreCoppie)
{
    Crea();
    // Pair 0 holds 2500 ms, which the grid can show only as whole seconds.
    Tabella({0, 10, 30, 50, 60, 70, 80, 90}, {2500, 1000, 2000, 3000, 4000, 5000, 6000, 7000});
    pagina->AggiornaSelezioni();
    // 2500 ms shows as "2", and cell (0,3) is pair 2's temperature.
    EXPECT_EQ(Cella(1, 1), "2");
    EXPECT_EQ(Cella(0, 3), "30");
    // This is pair 3's delay: 3000 ms, shown as "3".
    Seleziona(1, 4);
    EXPECT_EQ(pagina->GrdTemp->item(1, 4)->background().color(), QColor(Qt::yellow));
    // The key is released at the first wait, so there is one step and 3 becomes 4.
    Premi(Qt::Key_Plus, Qt::NoModifier, 1);
    EXPECT_EQ(Cella(1, 4), "4");
    EXPECT_EQ(RichiestaPendente, RichiestaScriviRitardi);
    // Only field 7, pair 3's delay, changes in the frame. Pair 0 keeps 2500 ms rather than the
    // 2000 its cell "2" would give.
    EXPECT_EQ(TramaRitCom, Atteso([](Messaggio& m) { m.Valore[7] = 4000; }));
    // Message 6 itself stays untouched until the ECU answers.
    EXPECT_EQ(M6().Valore[1], 2500);

    // Frame layout: 41 02, payload + 3, 3D, payload, XOR of all before.
    ASSERT_GE(TramaRitCom.size(), 5);
    EXPECT_EQ(static_cast<uint8_t>(TramaRitCom[0]), 0x41);
    EXPECT_EQ(static_cast<uint8_t>(TramaRitCom[1]), 0x02);
    // Four bytes lead and one trails, so the size minus 5 is the payload length. For example, a
    // 40-byte payload makes a 45-byte frame whose third byte is 43.
    EXPECT_EQ(static_cast<uint8_t>(TramaRitCom[2]), (TramaRitCom.size() - 5 + 3) & 0xFF); // payload + 3
    EXPECT_EQ(static_cast<uint8_t>(TramaRitCom[3]), 0x3D);
    uint8_t x = 0;
    // XOR of every byte except the last, which must equal the last byte.
    for (int i = 0; i + 1 < TramaRitCom.size(); ++i)
        x ^= static_cast<uint8_t>(TramaRitCom[i]);
    EXPECT_EQ(static_cast<uint8_t>(TramaRitCom.back()), x);

    // A leave restores the cell's colour.
    pagina->GrdTemp->setCurrentCell(1, 5);
    // Leaving cell (1,4) gives it back the palette's base colour, and the new current cell turns
    // yellow.
    EXPECT_EQ(pagina->GrdTemp->item(1, 4)->background().color(), pagina->GrdTemp->palette().color(QPalette::Base));
    EXPECT_EQ(pagina->GrdTemp->item(1, 5)->background().color(), QColor(Qt::yellow));
}

TEST_F(Commutazione, TenerePremutoFinoAlRilascio)
{
    Crea();
    // 178000 ms shows as "178", two steps below the 180 s top of the delay row.
    Tabella({0, 10, 30, 50, 60, 70, 80, 90}, {178000, 1000, 2000, 3000, 4000, 5000, 6000, 7000});
    pagina->AggiornaSelezioni();
    Seleziona(1, 1);
    QStringList visti;
    orologio.attese = 0;
    // Runs at each wait of the hold; nothing may be posted until the release.
    orologio.azione = [&](int n) {
        visti << Cella(1, 1);
        EXPECT_EQ(RichiestaPendente, 0) << "nothing posted during the hold";
        if (n == 1) {
            // X11's release before a repeated press, and the repeated press.
            QKeyEvent su(QEvent::KeyRelease, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), true);
            QApplication::sendEvent(pagina->GrdTemp, &su);
            QKeyEvent giu(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QStringLiteral("+"), true);
            QApplication::sendEvent(pagina->GrdTemp, &giu);
        }
        // The key is released at the third wait.
        if (n == 3)
            QTest::keyRelease(pagina->GrdTemp, Qt::Key_Plus);
    };
    const double inizio = orologio.t;
    QTest::keyPress(pagina->GrdTemp, Qt::Key_Plus);
    orologio.azione = nullptr;
    // One step per wait until the top: 179, then 180, then 180 again, held by the 180 clamp.
    EXPECT_EQ(visti, (QStringList{"179", "180", "180"}));
    // Three waits of 150000 each on the fake clock, one per wait.
    EXPECT_DOUBLE_EQ(orologio.t - inizio, 3 * 150000.0);
    EXPECT_EQ(RichiestaPendente, RichiestaScriviRitardi);
    // Written once, after the release, with 180 s stored as 180000 ms.
    EXPECT_EQ(TramaRitCom, Atteso([](Messaggio& m) { m.Valore[1] = 180000; }));
}

TEST_F(Commutazione, ShiftCtrlETastierinoETemperature)
{
    Crea();
    // Pair 2's temperature is 115, close to the 120 top.
    Tabella({0, 10, 115, 50, 60, 70, 80, 90}, {1000, 1000, 2000, 3000, 4000, 5000, 6000, 7000});
    pagina->AggiornaSelezioni();
    // Each case gives the cell, the key with its modifiers, and the text expected after one step.
    struct Caso {
        int riga, colonna;
        Qt::Key tasto;
        Qt::KeyboardModifiers mod;
        QString atteso;
    };
    const Caso casi[] = {
        {0, 3, Qt::Key_Plus, Qt::ShiftModifier, "120"},                          // 115 + 10 clamped
        {0, 3, Qt::Key_Minus, Qt::ShiftModifier | Qt::ControlModifier, "119"},   // not Shift alone: 1
        {1, 2, Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier, "11"},      // keypad with Shift: 10
        {1, 2, Qt::Key_Equal, Qt::NoModifier, "12"},                             // the unshifted plus key
        {1, 2, Qt::Key_Underscore, Qt::ShiftModifier, "2"},                      // Shift alone: 10
        {1, 2, Qt::Key_Minus, Qt::ShiftModifier, "0"},                           // clamped at 0
        {0, 1, Qt::Key_Minus, Qt::ShiftModifier, "-10"},
        {0, 1, Qt::Key_Minus, Qt::ShiftModifier, "-20"},
        {0, 1, Qt::Key_Minus, Qt::ShiftModifier, "-20"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.atteso.toStdString());
        Libera();
        Seleziona(c.riga, c.colonna);
        Premi(c.tasto, c.mod, 1);
        EXPECT_EQ(Cella(c.riga, c.colonna), c.atteso);
        EXPECT_EQ(RichiestaPendente, RichiestaScriviRitardi);
        // The ECU's answer, as offline.
        TramePreparateOffline(RichiestaScriviRitardi);
    }
    // Each offline answer copied its write into message 6, so the next case started from it. Pair
    // 2's temperature ends at 119, and pair 0's ends at -20, the bottom clamp.
    EXPECT_EQ(M6().Valore[4], 119);
    EXPECT_EQ(M6().Valore[0], -20);

    // While a request is pending a press changes nothing and posts nothing.
    Libera();
    // With a message-3 write pending, the press must leave "0" in the cell and post nothing.
    RichiestaPendente = RichiestaScriviMessaggio3;
    Seleziona(1, 2);
    Premi(Qt::Key_Plus, Qt::NoModifier, 1);
    EXPECT_EQ(Cella(1, 2), "0");
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio3);
    EXPECT_TRUE(TramaRitCom.isEmpty());
    // The title column is never a current cell.
    EXPECT_FALSE(pagina->GrdTemp->item(0, 0)->flags() & Qt::ItemIsSelectable);
}

TEST_F(Commutazione, InvioConIlDialogo)
{
    Crea();
    // Pair 0's delay is 100000 ms, shown as "100".
    Tabella({0, 10, 30, 50, 60, 70, 80, 90}, {100000, 1000, 2000, 3000, 4000, 5000, 6000, 7000});
    pagina->AggiornaSelezioni();
    struct Caso {
        QString testo;
        int opzione; // 0 add, 1 per cent, 2 absolute
        bool annulla;
        QString atteso;
        bool scritto;
    };
    // The cases run in order on one cell. Adding 50 gives 150. The absolute 150 is refused, so the
    // cell stays 150. Minus 100 per cent gives 0. A cancelled absolute 20 leaves 0.
    const Caso casi[] = {
        {"50", 0, false, "150", true},
        {"150", 2, false, "150", false}, // refused by the dialog, then cancelled
        {"-100", 1, false, "0", true},
        {"20", 2, true, "0", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.testo.toStdString());
        Libera();
        rifiutato = false;
        Seleziona(1, 1);
        Rispondi(c.testo, c.opzione, c.annulla);
        // Return on the grid opens the value dialog, which the action installed by Rispondi
        // answers.
        QTest::keyClick(pagina->GrdTemp, Qt::Key_Return);
        EXPECT_EQ(Cella(1, 1), c.atteso);
        EXPECT_EQ(RichiestaPendente, c.scritto ? RichiestaScriviRitardi : 0);
        // In these cases, only an absolute entry that is not cancelled is refused.
        EXPECT_EQ(rifiutato, c.opzione == 2 && !c.annulla);
        if (c.scritto) {
            // After the offline answer the frame is gone, and message 6 holds the cell's seconds
            // times 1000; for example, "150" becomes 150000.
            TramePreparateOffline(RichiestaScriviRitardi);
            EXPECT_TRUE(TramaRitCom.isEmpty());
            EXPECT_EQ(M6().Valore[1], c.atteso.toInt() * 1000);
        }
    }
}

TEST_F(Commutazione, ListaUnicaERinfresco)
{
    // Items 1, 2 and 5 s for the single delay list, which the page shows because no
    // [TabellaRitardi] section asks for the table.
    RigheConfigScale << "[Ritardo commutazione s]" << "1|2|5";
    Crea();
    // Pair 0 holds 3000 ms.
    Tabella({0, 10, 30, 50, 60, 70, 80, 90}, {3000, 1000, 2000, 3000, 4000, 5000, 6000, 7000});
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbSwtchRitardo->currentText(), "2");
    Libera();
    // Picking 5 sets every delay cell to 5 and every pair's milliseconds in the frame to 5000.
    Scegli(pagina->CmbSwtchRitardo, 2);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(Cella(1, c), "5");
    EXPECT_EQ(RichiestaPendente, RichiestaScriviRitardi);
    EXPECT_EQ(TramaRitCom, Atteso([](Messaggio& m) {
        for (int k = 0; k < 8; ++k)
            m.Valore[static_cast<size_t>(2 * k + 1)] = 5000;
    }));
    // Not taken: the table shows message 6 again.
    Libera();
    // With a write pending, the pick is not taken: the table shows message 6 again and the list
    // returns to "2".
    RichiestaPendente = RichiestaScriviMessaggio3;
    Scegli(pagina->CmbSwtchRitardo, 0);
    EXPECT_EQ(Cella(1, 1), "3");
    EXPECT_EQ(pagina->CmbSwtchRitardo->currentText(), "2");
    EXPECT_TRUE(TramaRitCom.isEmpty());
}

TEST_F(Commutazione, ListaUnicaScriveIlValoreAOgniCoppia)
{
    // Pairs whose stored delay only rounds to the item picked: each takes the
    // item to the millisecond, as every other pair does.
    RigheConfigScale << "[Ritardo commutazione s]" << "1|2|5";
    Crea();
    Tabella({0, 10, 30, 50, 60, 70, 80, 90}, {2500, 2000, 1600, 2400, 5000, 1000, 2499, 0});
    pagina->AggiornaSelezioni();
    ASSERT_EQ(Cella(1, 1), "2") << "2500 ms shows as 2";
    ASSERT_EQ(pagina->CmbSwtchRitardo->currentText(), "2");
    Libera();
    // The fitter opens the list and picks "2", the item already shown.
    ScegliConClic(pagina->CmbSwtchRitardo, 1);
    ASSERT_EQ(RichiestaPendente, RichiestaScriviRitardi);
    // 2500, 1600 and 2499 all show as 2, yet each is written as exactly 2000, like the other
    // pairs.
    EXPECT_EQ(TramaRitCom, Atteso([](Messaggio& m) {
        for (int k = 0; k < 8; ++k)
            m.Valore[static_cast<size_t>(2 * k + 1)] = 2000;
    }));
}

TEST_F(Commutazione, SceltaDellaPresentazione)
{
    struct Caso {
        QStringList righe;
        bool tabella;
    };
    // Only a value that trims to exactly "1" shows the table button. "01", other values, an empty
    // value, a missing section and a section without a value all show the single list.
    const Caso casi[] = {
        {{"[TabellaRitardi]", " 1 "}, true},
        {{"[TabellaRitardi]", "01"}, false},
        {{"[TabellaRitardi]", "2"}, false},
        {{"[TabellaRitardi]", ""}, false},
        {{}, false},
        {{"[TabellaRitardi]"}, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.righe.join('/').toStdString());
        RigheConfigScale = c.righe;
        Crea();
        // The button and the list are never shown together, and the delay frame stays hidden until
        // it is opened.
        EXPECT_EQ(pagina->CmdSwtchRitardo->isVisible(), c.tabella);
        EXPECT_EQ(pagina->CmbSwtchRitardo->isVisible(), !c.tabella);
        EXPECT_FALSE(pagina->FrmRitardoCommutazione->isVisible());
    }
}

TEST(SpostaTemperature, RiferimentoLimitiECampiOltre)
{
    Messaggio m;
    // Eight pairs, then two extra fields, 77 and 99, which no shift may touch.
    m.Valore = {0, 1, 10, 2, 30, 3, 50, 4, 60, 5, 70, 6, 80, 7, 90, 8, 77, 99};
    // Reference pair 2 holds 30, so moving it to 40 adds 10 to every temperature.
    SpostaTemperatureRitardi(40, 2, m);
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{10, 1, 20, 2, 40, 3, 60, 4, 70, 5, 80, 6, 90, 7, 100, 8, 77, 99}));
    SpostaTemperatureRitardi(100, 2, m); // +60: the top pairs clamp to 120
    EXPECT_EQ(m.Valore, (std::vector<int32_t>{70, 1, 80, 2, 100, 3, 120, 4, 120, 5, 120, 6, 120, 7, 120, 8, 77, 99}));
    // Pair 2 now holds 100, so -50 shifts every temperature by -150. Pair 0's 70 would become -80
    // and clamps at -20.
    SpostaTemperatureRitardi(-50, 2, m);
    EXPECT_EQ(m.Valore[0], -20);
    // With fewer than 16 fields, the message is left as it is.
    Messaggio corto;
    corto.Valore = {1, 2, 3};
    SpostaTemperatureRitardi(40, 2, corto);
    EXPECT_EQ(corto.Valore, (std::vector<int32_t>{1, 2, 3}));
}

TEST(TabellaRitardi, CampiOltreLaTabellaCelleVuoteEMessaggioCorto)
{
    Messaggio m;
    // Eighteen fields: the eight pairs plus fields 16 and 17, which must pass through unchanged.
    m.Valore.assign(18, 0);
    m.Valore[1] = 2500;
    m.Valore[16] = 77;
    m.Valore[17] = -5;
    const QStringList t{"0", "10", "20", "30", "40", "50", "60", "70"};
    // Delay cells in seconds, one per pair; pair 0's "2" matches what its 2500 ms shows.
    QStringList r{"2", "1", "1", "1", "1", "1", "1", "2.5"};
    // Returns a changed copy, or nothing when a cell is empty or the message is too short.
    const auto copia = MessaggioDaTabella(m, t, r);
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->Valore[1], 2500) << "the pair the user left keeps its milliseconds";
    EXPECT_EQ(copia->Valore[3], 1000);
    // "2.5" gives 2500 ms.
    EXPECT_EQ(copia->Valore[15], 2500);
    // Temperatures come from t, so pair 7's "70" lands in field 14.
    EXPECT_EQ(copia->Valore[14], 70);
    EXPECT_EQ(copia->Valore[16], 77);
    EXPECT_EQ(copia->Valore[17], -5);
    r[4] = "";
    EXPECT_FALSE(MessaggioDaTabella(m, t, r)) << "an empty cell blocks the write";
    Messaggio corto;
    corto.Valore.assign(15, 0);
    // Fifteen fields are one short of eight pairs, so nothing is returned.
    EXPECT_FALSE(MessaggioDaTabella(corto, t, QStringList(8, "1")));
    // Row 1 caps at 180 and drops fractions; row 0 clamps at -20.
    EXPECT_EQ(LimitaCellaRitardi(1, 180.5), 180);
    EXPECT_EQ(LimitaCellaRitardi(1, 2.5), 2);
    EXPECT_EQ(LimitaCellaRitardi(0, -300), -20);
}

} // namespace
