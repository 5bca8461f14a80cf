/*
 * Runs the compensation tables pop-up in a test window, against globals that SetUp prepares first:
 * window environment, live values, fake clock, a silent beep, the dictionary and the shipped
 * SetCom. Apri must come after SetUp; the grid and box helpers work on the form it creates.
 * Requests the form posts, and pages it selects, land in posti and pagine through the Pagine
 * hooks. RispondiDialogo must be called before the step that opens the value dialog, because it
 * only arms the clock's action.
 */
#pragma once
// The compensation tables pop-up on its own window, with the shipped message
// table, a dictionary with the pop-up's section, a fake clock that can act
// while the value dialog waits and a recorder of the posted requests.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ecu/RisposteSimulate.h"
#include "files/Archivio.h"
#include "support/FileProva.h"
#include "support/OrologioAzione.h"
#include "support/Supporto.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/tuning/FrmCompensa.h"
#include "support/ValoriLiveProva.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class FixtureCompensa : public ::testing::Test {
protected:
    // The order matters: the dictionary needs the temporary dir checked as valid first, and the
    // hooks must be in place before any case opens the form.
    void SetUp() override
    {
        PreparaProvaFinestra();
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        ImpostaOrologio(&orologio);
        // A no-op beep keeps tests quiet whatever tones the form asks for.
        ImpostaBeep([](int, int) {});
        ASSERT_TRUE(dir.isValid());
        ScriviDizionario();
        // A fatal failure inside the loader stops SetUp here instead of running the case on a
        // half-loaded SetCom.
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        // Each time the form starts the blink that goes with a post, the request pending at that
        // moment is recorded, so posti lists the posted requests in order.
        Pagine.FrmUpdate_AvviaLampeggio = [this] { posti.push_back(RichiestaPendente); };
        Pagine.MDIFrm_SelezioneScheda = [this](int id) { pagine.push_back(id); };
        SchedaCorrente = 8;
    }
    void TearDown() override
    {
        // The form is destroyed before the test window environment is closed.
        frm.reset();
        ChiudiProvaFinestra();
    }

    // Builds two language blocks, each a "###" line, a "#Lingua l" line and 40 CRLF-ended entries
    // "L<l> Voce <i>"; entry 10 is replaced by the form's section marker "[FrmCompensaTbl]", so
    // entry 11 reads "L0 Voce 11" in language 0.
    void ScriviDizionario()
    {
        QByteArray diz;
        for (int l = 0; l < 2; ++l) {
            diz += "###\r\n#Lingua " + QByteArray::number(l) + "\r\n";
            for (int i = 0; i < 40; ++i) {
                QByteArray voce = "L" + QByteArray::number(l) + " Voce " + QByteArray::number(i);
                if (i == 10)
                    voce = "[FrmCompensaTbl]";
                diz += voce + "\r\n";
            }
        }
        CaricaDizionarioProva(dir.path(), diz, 1);
    }

    // Returned by reference, so a case edits the global message that the table's definition points
    // to.
    static Messaggio& M(int tabella) { return Messaggi[Definizione(tabella).messaggio]; }

    void Apri()
    {
        // Captions are loaded before show, and the window is made active so focus and key events
        // reach it offscreen.
        frm = std::make_unique<FrmCompensa>();
        frm->CaricaLingua();
        frm->show();
        QApplication::setActiveWindow(frm.get());
    }
    // The table index is not checked.
    QTableWidget* G(int t) const { return frm->Griglie[t]; }
    // The cell must already hold an item.
    QString Cella(int t, int r, int c) const { return G(t)->item(r, c)->text(); }
    // The grid gets the focus before the current cell changes, so the change happens as it would
    // for a user inside the grid.
    void Seleziona(int t, int r, int c)
    {
        QApplication::setActiveWindow(frm.get());
        G(t)->setFocus();
        G(t)->setCurrentCell(r, c);
    }
    // A click on the box's square.
    void ClicCasella(int t)
    {
        QCheckBox* c = frm->Caselle[t];
        // Six pixels from the left edge, at half height.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2));
    }
    // What the dispatcher does offline with request 15.
    void EseguiOffline()
    {
        // An ASSERT here only returns from this helper; the caller's case goes on with the failure
        // recorded.
        ASSERT_EQ(RichiestaPendente, RichiestaScriviCompensazioni);
        TramePreparateOffline(RichiestaScriviCompensazioni);
        // Clearing the pending request lets the next post through.
        RichiestaPendente = 0;
    }
    // The value dialog, answered at its first poll.
    void RispondiDialogo(const QString& testo, int opzione)
    {
        // The wait count is cleared, so the action fires at the first poll of the dialog's wait,
        // not after a count left by an earlier wait.
        orologio.attese = 0;
        orologio.alPasso = 1;
        // Text and option are captured by value because the action runs later, inside the dialog's
        // own wait loop.
        orologio.azione = [testo, opzione] {
            FrmEnterValue* d = FinestraEnterValue();
            ASSERT_TRUE(d && d->isVisible());
            QApplication::setActiveWindow(d);
            // The option is picked by index, then Return in the text field confirms the dialog the
            // way a user would.
            d->OptTipoOper[opzione]->setChecked(true);
            d->TxtValue->setText(testo);
            d->TxtValue->setFocus();
            QTest::keyClick(d->TxtValue, Qt::Key_Return);
        };
    }

    // Holds the dictionary for the life of the fixture.
    QTemporaryDir dir;
    OrologioAzione orologio;
    std::unique_ptr<FrmCompensa> frm;
    // Requests recorded by the blink hook, in posting order.
    std::vector<int32_t> posti;
    std::vector<int> pagine;
};
