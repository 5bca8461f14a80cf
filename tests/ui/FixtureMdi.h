#pragma once
// The main window's test fixture: the shipped message table, a small
// dictionary with the tab strip's section, every program-wide value reset,
// the window services empty, a fake clock and a base folder of its own.
// Carica() loads a real main window; windows can be replaced by recording
// stand-ins through FabbricaFinestreProva.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Entry of the tab strip's marker in the fixture's dictionary.
inline constexpr int PosMarcatoreSchermate = 10;

class FixtureMdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliRicerca();
        ReimpostaGlobaliScritture();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliTabelleAdattive();
        ReimpostaGlobaliArchivio();
        ReimpostaGlobaliGuardiaAdattamento();
        Pagine = ServiziPagine();
        FabbricaFinestreProva = nullptr;
        Timer2InCorso = 0;
        FinestraExpertAperta = 0;
        MappettaAperta = 0;
        ImpostaOrologio(&orologio);
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ScriviDizionario(true);
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
        // The start-up loads the scale file before the main window: the
        // pages fill their lists from it.
        ReimpostaConfigScale();
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
        ASSERT_FALSE(RigheConfigScale.isEmpty());
    }
    void TearDown() override
    {
        mdi.reset();
        FabbricaFinestreProva = nullptr;
        Pagine = ServiziPagine();
        ReimpostaGlobaliCiclo();
        ImpostaOrologio(nullptr);
        FlagChiusura = 0;
    }

    // Entry n reads "Voce n"; with the marker, entry 10 is "[FrmSchermate]"
    // and entry 10 + k reads "Tab k" (k = 1..20): tab captions start at "Tab 1".
    void ScriviDizionario(bool conMarcatore)
    {
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 60; ++i) {
            QByteArray voce = "Voce " + QByteArray::number(i);
            if (conMarcatore && i == PosMarcatoreSchermate)
                voce = "[FrmSchermate]";
            else if (conMarcatore && i > PosMarcatoreSchermate && i <= PosMarcatoreSchermate + 20)
                voce = "Tab " + QByteArray::number(i - PosMarcatoreSchermate);
            diz += voce + "\r\n";
        }
        CaricaDizionarioProva(dir.path(), diz);
    }

    // A loaded main window with its timers stopped (the test drives the ticks).
    void Carica()
    {
        mdi = std::make_unique<MDIFrm>();
        mdi->resize(1024, 768);
        mdi->Carica();
        mdi->Timer1.stop();
        mdi->Timer2.stop();
    }

    QTemporaryDir dir;
    OrologioFinto orologio;
    std::unique_ptr<MDIFrm> mdi;
};
