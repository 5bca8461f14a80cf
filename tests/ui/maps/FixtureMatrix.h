#pragma once
// The full map page on its own window, with the shipped message table, a
// dictionary with the page's sections, a fake clock that can act while the
// value dialog waits, a recorder of the posted requests and of the beeps.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "support/FileProva.h"
#include "support/OrologioAzione.h"
#include "support/Supporto.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/FrmMatrix.h"
#include "ui/shell/FrmEnterValue.h"
#include "support/ValoriLiveProva.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class FixtureMatrix : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra();
        // The live values in memory are a connected ECU's unless a case says otherwise.
        ValoriLiveDiEcuCheRisponde();
        UndoDisponibile = 0;
        ImpostaOrologio(&orologio);
        ImpostaBeep([this](int hz, int ms) { beep.push_back({hz, ms}); });
        ASSERT_TRUE(dir.isValid());
        ScriviDizionario("[Frm_Matrix]", "[Frm_Matrix]");
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        ASSERT_GT(Messaggi[3].NumeroCampi(), 49);
        ASSERT_GT(Messaggi[2].NumeroCampi(), 2);
        Pagine.FrmUpdate_AvviaLampeggio = [this] { posti.push_back(RichiestaPendente); };
        SchedaCorrente = 12;
    }
    void TearDown() override
    {
        frm.reset();
        ChiudiProvaFinestra();
        UndoDisponibile = 0;
    }

    // Two languages; each gets its marker only when given.
    void ScriviDizionario(const char* marcatore0, const char* marcatore1, int linguaCorrente = 0)
    {
        QByteArray diz;
        for (int l = 0; l < 2; ++l) {
            diz += "###\r\n#Lingua " + QByteArray::number(l) + "\r\n";
            for (int i = 0; i < 60; ++i) {
                QByteArray voce = "L" + QByteArray::number(l) + " Voce " + QByteArray::number(i);
                const char* m = l == 0 ? marcatore0 : marcatore1;
                if (i == 20 && m)
                    voce = m;
                if (i == 40)
                    voce = "[Frm_Retta]";
                diz += voce + "\r\n";
            }
        }
        CaricaDizionarioProva(dir.path(), diz, linguaCorrente);
    }

    // The page shown and active, its grid loaded as page 12 selects it.
    void Apri()
    {
        frm = std::make_unique<FrmMatrix>();
        frm->resize(1066, 600);
        frm->show();
        QApplication::setActiveWindow(frm.get());
        frm->CambiaTipoGriglia(12);
        frm->GrdInj->setFocus();
    }

    static void Fine(bool fine) { Messaggi[3].Valore[49] = fine ? 2 : 0; }
    QString Cella(int r, int c) const { return frm->GrdInj->item(r, c)->text(); }
    static int8_t Byte(int r, int c) { return static_cast<int8_t>(MappaCorrezione(r - 1, c - 1)); }
    static void ImpostaByte(int r, int c, int v) { MappaCorrezione(r - 1, c - 1) = static_cast<uint8_t>(v); }

    // What the dispatcher does after a map write (the write itself left out).
    void Dispatcher()
    {
        Chiama(Pagine.FrmMatrix_CaricaMatriceInGriglia);
        Chiama(Pagine.FrmMatSim_CaricaMatriceInGriglia);
        Chiama(Pagine.FrmMatrix_AbilitaTasti);
        RichiestaPendente = 0;
    }

    void Seleziona(int r1, int c1, int r2, int c2)
    {
        frm->GrdInj->setCurrentCell(r1, c1);
        frm->GrdInj->clearSelection();
        frm->GrdInj->setRangeSelected(QTableWidgetSelectionRange(r1, c1, r2, c2), true);
    }
    void Clic(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void Tasto(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QApplication::setActiveWindow(frm.get());
        frm->GrdInj->setFocus();
        QTest::keyClick(frm->GrdInj, k, m);
    }

    QTemporaryDir dir;
    OrologioAzione orologio;
    std::unique_ptr<FrmMatrix> frm;
    std::vector<int32_t> posti;
    std::vector<std::pair<int, int>> beep;
};
