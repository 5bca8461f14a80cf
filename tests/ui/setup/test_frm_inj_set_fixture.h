#pragma once
// The injector pop-up's fixture: the main window's fixture with a two-language
// dictionary that holds the pop-up's section (entry 40, texts "Inj k" /
// "Iniettore k") and the tab strip's (entry 100), message 3 of a 4-cylinder
// installation on gas, connected, and the pop-up made on its own or found in
// a loaded main window.
#include "../FixtureMdi.h"
#include "core/ModGlobFunct.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/Modifiche.h"
#include "support/Supporto.h"
#include "ui/setup/FrmInjSetPopUp.h"
#include "ui/shell/LayoutPrincipale.h"
#include "support/ValoriLiveProva.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

inline constexpr int PosMarcatoreInjSet = 40;

class FixtureInjSet : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        ReimpostaGlobaliCommutazione();
        ScriviDizionarioInjSet();
        Messaggi[MsgConfigurazione].Valore[1] = 4;
        Messaggi[MsgConfigurazione].Valore[0] = 4;
        for (int i = 0; i < 8; ++i) {
            Messaggi[MsgConfigurazione].Valore[16 - i] = i < 4 ? 3 : 0;
            Messaggi[MsgConfigurazione].Valore[24 - i] = 0;
        }
        Messaggi[MsgConfigurazione].Valore[47] = 10;
        Messaggi[MsgStato].Valore[1] = 3; // on gas
        StatoComunicazione = 2;
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        RichiestaPendente = 0;
        PannelloNascostoAperto = 0;
    }
    void TearDown() override
    {
        pop.reset();
        FixtureMdi::TearDown();
        ReimpostaGlobaliCommutazione();
        PannelloNascostoAperto = 0;
    }

    void ScriviDizionarioInjSet()
    {
        QByteArray diz;
        for (int lingua = 0; lingua < 2; ++lingua) {
            diz += lingua == 0 ? "###\r\n#English\r\n" : "###\r\n#Italiano\r\n";
            for (int i = 0; i < 130; ++i) {
                QByteArray v = (lingua == 0 ? "Voce " : "Testo ") + QByteArray::number(i);
                if (i == PosMarcatoreInjSet)
                    v = "[Frm_InjSet]";
                else if (i > PosMarcatoreInjSet && i <= PosMarcatoreInjSet + 11)
                    v = (lingua == 0 ? "Inj " : "Iniettore ") + QByteArray::number(i - PosMarcatoreInjSet);
                else if (i == 100)
                    v = "[FrmSchermate]";
                else if (i > 100 && i <= 120)
                    v = "Tab " + QByteArray::number(i - 100);
                diz += v + "\r\n";
            }
        }
        CaricaDizionarioProva(dir.path(), diz);
    }

    // The pop-up on its own, refreshed with every list.
    FrmInjSetPopUp& Crea()
    {
        pop = std::make_unique<FrmInjSetPopUp>();
        pop->AggiornaSelezioni(true);
        return *pop;
    }

    // A user's step on a scroll bar: a click on its right or left arrow.
    static void Passo(QScrollBar* s, bool destra)
    {
        s->triggerAction(destra ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
    }
    // A user's pick in a mode list.
    static void Scegli(QComboBox* c, int voce)
    {
        c->setCurrentIndex(voce);
        emit c->activated(voce);
    }

    RegistroBox box;
    std::unique_ptr<FrmInjSetPopUp> pop;
};
