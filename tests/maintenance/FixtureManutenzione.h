#pragma once
// The error and service windows' fixture: the shipped message table, the
// shipped dictionary and scale file, every program-wide value reset, a fake
// clock, message boxes recorded, and the two windows in a parent of their own.
#include "core/Codec.h"
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "ecu/RisposteSimulate.h"
#include "ui/maintenance/FrmError.h"
#include "ui/maintenance/FrmService.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "support/ValoriLiveProva.h"
#include "ui/shell/LayoutPrincipale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

class FixtureManutenzione : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        // The values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        ImpostaOrologio(&orologio);
        ASSERT_TRUE(dir.isValid());
        ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(dir.path()));
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        ASSERT_NO_FATAL_FAILURE(CaricaRigheScaleSpedite());
        principale = std::make_unique<QWidget>();
        principale->resize(1024, 768);
    }
    void TearDown() override
    {
        principale.reset();
        Pagine = ServiziPagine();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliScritture();
        ImpostaOrologio(nullptr);
        RigheConfigScale.clear();
    }

    void CaricaDizionario(const QString& path)
    {
        CaricaLingue(path, dir.filePath("diz.con"));
        ASSERT_TRUE(Lingue.DizionarioLetto());
    }

    FrmError* Errori()
    {
        if (!errori) {
            errori = new FrmError(principale.get());
            principale->show();
            errori->show();
            QApplication::processEvents();
        }
        return errori;
    }
    FrmService* Servizio()
    {
        if (!servizio) {
            servizio = new FrmService(principale.get());
            principale->show();
            servizio->show();
            QApplication::processEvents();
        }
        return servizio;
    }

    // A choice in the list as the user makes it: the list opened, the item clicked.
    static void ScegliVoce(QComboBox* lista, int indice)
    {
        lista->showPopup();
        QAbstractItemView* vista = lista->view();
        const QRect r = vista->visualRect(vista->model()->index(indice, 0));
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }

    static void M(int msg, int campo, int32_t v) { Messaggi[static_cast<size_t>(msg)].Valore[static_cast<size_t>(campo)] = v; }
    static int32_t V(int msg, int campo) { return Messaggi[static_cast<size_t>(msg)].Valore[static_cast<size_t>(campo)]; }

    // Message 4 as a read leaves it: every state 0 but those given, the
    // reply built from the values (cut to `lunghezza` bytes when given).
    static void Errori4(const std::map<int, int32_t>& valori, int lunghezza = -1)
    {
        Messaggio& m = Messaggi[MsgErrori];
        std::fill(m.Valore.begin(), m.Valore.end(), 0);
        for (const auto& [campo, v] : valori)
            m.Valore[static_cast<size_t>(campo)] = v;
        QByteArray r = CreaRispostaSimulata(m, 0x0F);
        if (lunghezza >= 0)
            r = r.left(lunghezza);
        m.Risposta = r;
    }

    QTemporaryDir dir;
    OrologioFinto orologio;
    RegistroBox box;
    std::unique_ptr<QWidget> principale;
    FrmError* errori = nullptr;
    FrmService* servizio = nullptr;
};
