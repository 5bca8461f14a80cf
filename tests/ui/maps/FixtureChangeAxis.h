#pragma once
// The axis editor on its own: the shipped message table, a dictionary with
// the editor's section ("[Frm_Assi]" at entry 20, its texts "A1".."A13";
// every other entry n reads "Voce n"), a rising pair of axes with their
// vectors, message boxes recorded and answered, posted requests recorded.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/maps/FrmChangeAxis.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

inline constexpr int PosMarcatoreAssi = 20;

class FixtureChangeAxis : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra();
        SeparatoreDecimale = QStringLiteral(".");
        ASSERT_TRUE(dir.isValid());
        ScriviDizionario();
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        Pagine.FrmUpdate_AvviaLampeggio = [this] { posti.push_back(RichiestaPendente); };
        Pagine.MDIFrm_Titolo = [] { return QStringLiteral("Main"); };
        // rpm breakpoint k = 5k (k x 320 rpm), injection time k = 7k (k x 0.896 ms).
        for (int i = 0; i < PuntiAsseRpm; ++i)
            AsseRpm[std::size_t(i)] = static_cast<uint8_t>(5 * i);
        for (int i = 0; i < PuntiAsseTinj; ++i)
            AsseTinj[std::size_t(i)] = static_cast<uint8_t>(7 * i);
        ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, 0));
    }
    void TearDown() override
    {
        frm.reset();
        ChiudiProvaFinestra();
    }

    void ScriviDizionario()
    {
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 400; ++i) {
            QByteArray voce = "Voce " + QByteArray::number(i);
            if (i == PosMarcatoreAssi)
                voce = "[Frm_Assi]";
            else if (i > PosMarcatoreAssi && i <= PosMarcatoreAssi + 13)
                voce = "A" + QByteArray::number(i - PosMarcatoreAssi);
            diz += voce + "\r\n";
        }
        CaricaDizionarioProva(dir.path(), diz);
    }

    // The editor built as an opening builds it, shown and active.
    void Apri()
    {
        frm = std::make_unique<FrmChangeAxis>();
        frm->show();
        QApplication::setActiveWindow(frm.get());
        frm->MSFGAssi->setFocus();
    }

    QString Cella(int riga, int colonna) const { return frm->Cella(riga, colonna)->text(); }
    int Riga() const { return frm->MSFGAssi->currentRow() + 1; }
    void VaiA(int riga, int colonna) { frm->MSFGAssi->setCurrentCell(riga - 1, colonna); }
    void Tasti(const QString& testo) { QTest::keyClicks(frm->MSFGAssi, testo); }
    void Tasto(Qt::Key k) { QTest::keyClick(frm->MSFGAssi, k); }
    void Clic(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // A choice in the open list, as the fitter picks it: the list opens,
    // the cursor goes to the entry, Enter takes it.
    static void Scegli(QComboBox* lista, int posizione)
    {
        lista->showPopup();
        QAbstractItemView* v = lista->view();
        v->setCurrentIndex(v->model()->index(posizione, 0));
        QTest::keyClick(v, Qt::Key_Return);
    }
    std::vector<QString> TestiBox() const { return box.Testi(); }

    QTemporaryDir dir;
    RegistroBox box;
    std::unique_ptr<FrmChangeAxis> frm;
    std::vector<int32_t> posti;
};
