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
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliRetta();
        ReimpostaGlobaliArchivio();
        ReimpostaConfigScale();
        Pagine = ServiziPagine();
        QLocale::setDefault(QLocale::c());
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
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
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
        ImpostaOrologio(nullptr);
        Pagine = ServiziPagine();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliRetta();
        ReimpostaGlobaliArchivio();
        RichiestaPendente = 0;
        SchedaCorrente = 0;
        StatoComunicazione = 0;
        CartellaBase.clear();
        QLocale::setDefault(QLocale::c());
    }

    // Language 0 holds the marker at entry 30; language 1 is current and has
    // its own texts (the page seeks the marker in language 0).
    void ScriviDizionario()
    {
        QByteArray diz;
        for (int l = 0; l < 2; ++l) {
            diz += "###\r\n#Lingua " + QByteArray::number(l) + "\r\n";
            for (int i = 0; i < 80; ++i) {
                QByteArray voce = "L" + QByteArray::number(l) + " Voce " + QByteArray::number(i);
                if (i == 30 && l == 0)
                    voce = "[Frm_Retta]";
                if (i == 42)
                    voce = l == 0 ? "Dead: " : "Morto: ";
                diz += voce + "\r\n";
            }
        }
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "1\r\n"));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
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
