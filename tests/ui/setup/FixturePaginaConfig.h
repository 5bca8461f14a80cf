#pragma once
// The setup page on its own, without the ECU: a window test's start, a base
// folder of its own with its "lng", message boxes recorded, and the picks
// the page's tests share. Everything goes back to its start after the test.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/setup/FrmConfig.h"

#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class FixturePaginaConfig : public ::testing::Test {
protected:
    void PreparaCartella()
    {
        PreparaProvaFinestra();
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ASSERT_TRUE(QDir(dir.path()).mkpath("lng"));
    }
    void TearDown() override
    {
        ImpostaOrologio(nullptr);
        pagina.reset();
        ReimpostaGlobaliProgramma();
        QLocale::setDefault(QLocale::c());
    }

    void Crea()
    {
        pagina = std::make_unique<FrmConfig>();
        pagina->resize(800, 600);
        pagina->Carica();
        pagina->show();
    }
    // A pick from the open list, as the user makes it.
    void Scegli(QComboBox* lista, int indice)
    {
        lista->setCurrentIndex(indice);
        emit lista->activated(indice);
    }
    int32_t& M3(int k) { return Messaggi[MsgConfigurazione].Valore[static_cast<size_t>(k)]; }

    QTemporaryDir dir;
    std::unique_ptr<FrmConfig> pagina;
    RegistroBox box;
};
