#pragma once
// Shared set-up of the message-writer, error-block and sequence tests: the
// shipped message table, every program-wide value reset, no page hooks.
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "ecu/Modifiche.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

class FixtureScritture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Azzera();
        LeggiSetCom(QString(SOURCE_DIR) + "/data/bin/SetCom.ini");
        ASSERT_GE(Messaggi.size(), 16u);
    }
    void TearDown() override { Azzera(); }

    static void Azzera()
    {
        ReimpostaGlobaliCore();
        ReimpostaGlobaliScritture();
        Pagine = ServiziPagine{};
    }

    // Records the page refreshes by name, in call order.
    std::vector<std::string> aggiornamenti;
    void RegistraAggiornamenti()
    {
        Pagine.FrmInjSetPopUp_AggiornaSelezioni = [this](bool t) {
            aggiornamenti.push_back(t ? "Iniettori(True)" : "Iniettori(False)");
        };
        Pagine.FrmLevelPopUp_CaricaSoglieLivello = [this] { aggiornamenti.push_back("Livello"); };
        Pagine.FrmConfig_AggiornaSelezioni = [this] { aggiornamenti.push_back("Config"); };
        Pagine.FrmObd_AggiornaSelezioniObd = [this] { aggiornamenti.push_back("ObdSelezioni"); };
        Pagine.FrmObd_AggiornaVisualizzazione = [this] { aggiornamenti.push_back("ObdVisualizzazione"); };
        Pagine.FrmConfLambda_AggiornaSelezioni = [this] { aggiornamenti.push_back("Lambda"); };
        Pagine.FrmError_AggiornaAbilitazioni = [this] { aggiornamenti.push_back("Errori"); };
        Pagine.FrmService_AggiornaVisualizzazioni = [this](bool t) {
            aggiornamenti.push_back(t ? "Service(True)" : "Service(False)");
        };
    }
};

// The empty form of an edit list.
inline bool FormaVuota(const ListaModifiche& l)
{
    return l.size() == 1 && l[0].Campo == -1 && l[0].Valore == 0 && l[0].Maschera == 0;
}
