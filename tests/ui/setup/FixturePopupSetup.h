#pragma once
// Fixture of the level and sequence pop-ups: the shipped message table and
// dictionary, every program-wide value reset, the window services empty,
// message boxes recorded. Messages hold the values a test gives them.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "ecu/Modifiche.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "support/ValoriLiveProva.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class FixturePopupSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        RichiestaPendente = 0;
        SchedaCorrente = 0;
        SeparatoreDecimale = QStringLiteral(".");
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path()));
    }
    void TearDown() override
    {
        Pagine = ServiziPagine();
        RichiestaPendente = 0;
        TipiSensoreLivello = {TipoSensoreLivello{}};
    }

    static void Imposta(int msg, int campo, int32_t v) { Messaggi[static_cast<size_t>(msg)].Valore[static_cast<size_t>(campo)] = v; }
    static int32_t Leggi(int msg, int campo) { return Messaggi[static_cast<size_t>(msg)].Valore[static_cast<size_t>(campo)]; }
    // Entry `offset` after a section marker, in the current language.
    static QString Voce(const QString& marcatore, int offset)
    {
        return Lingue.VoceDizionario(Lingue.IdLingua(), Lingue.CercaMarcatore(marcatore) + offset);
    }

    QTemporaryDir dir;
    RegistroBox box;
};
