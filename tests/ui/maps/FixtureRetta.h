#pragma once
// The line page on its own window, with the shipped message table and list
// file, a dictionary with the page's section, a fake clock and a recorder of
// the posted requests and of the message boxes.
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"
#include "files/Archivio.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/maps/FrmRetta.h"
#include "support/ValoriLiveProva.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class FixtureRetta : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra();
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        ImpostaOrologio(&orologio);
        ImpostaGestoreBox([this](const RichiestaBox& b) {
            box.push_back(b);
            if (risposte.empty())
                return QMessageBox::Ok;
            const auto r = risposte.front();
            risposte.erase(risposte.begin());
            return r;
        });
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ScriviDizionario();
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
        Pagine.FrmUpdate_AvviaLampeggio = [this] { posti.push_back(RichiestaPendente); };
        SchedaCorrente = 6;
        MatSoglie[15] = 0x04; // the ECU in line mode
        StatoComunicazione = 2;
    }
    void TearDown() override
    {
        frm.reset();
        ImpostaGestoreBox(nullptr);
        ChiudiProvaFinestra();
        CartellaBase.clear();
    }

    // Language 0 holds the marker at entry 30 (and those of the
    // miscellaneous page at 50 and of the map pages at 60, whose messages the
    // line page shares); language 1 is current and has its own texts (the
    // page seeks the markers in language 0).
    void ScriviDizionario()
    {
        QByteArray diz;
        for (int l = 0; l < 2; ++l) {
            diz += "###\r\n#Lingua " + QByteArray::number(l) + "\r\n";
            for (int i = 0; i < 80; ++i) {
                QByteArray voce = "L" + QByteArray::number(l) + " Voce " + QByteArray::number(i);
                if (i == 30 && l == 0)
                    voce = "[Frm_Retta]";
                if (i == 50 && l == 0)
                    voce = "[FrmMisc]";
                if (i == 60 && l == 0)
                    voce = "[Frm_Matrix]";
                if (i == 42)
                    voce = l == 0 ? "Dead: " : "Morto: ";
                diz += voce + "\r\n";
            }
        }
        CaricaDizionarioProva(dir.path(), diz, 1);
    }

    void Apri(QSize dimensione = QSize(900, 560))
    {
        frm = std::make_unique<FrmRetta>();
        frm->resize(dimensione);
        frm->show();
        QApplication::setActiveWindow(frm.get());
    }

    static void Campo(int m, int f, int32_t v)
    {
        Messaggio& msg = Messaggi[std::size_t(m)];
        if (int(msg.Valore.size()) <= f)
            msg.Valore.resize(std::size_t(f + 1));
        msg.Valore[std::size_t(f)] = v;
    }
    // The enable values of the four compensation tables (next to last value).
    static void Compensazione(int m, int32_t v)
    {
        Messaggio& msg = Messaggi[std::size_t(m)];
        const int n = msg.NumeroCampi();
        ASSERT_GE(n, 2);
        msg.Valore[std::size_t(n - 2)] = v;
    }

    void ClicPunto(int i) { QTest::mouseClick(frm->FrmMod, Qt::LeftButton, {}, frm->FrmMod->CentroPunto(i)); }
    void Premi(QPushButton* b)
    {
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }

    OrologioFinto orologio;
    QTemporaryDir dir;
    std::unique_ptr<FrmRetta> frm;
    std::vector<int32_t> posti;
    std::vector<RichiestaBox> box;
    std::vector<QMessageBox::StandardButton> risposte;
};
