#pragma once
// The OBD page on its own: the shipped message table and scale file, a
// dictionary whose absolute entry n reads "Vn" and whose "[Frm_MapObd]"
// section (at entry 100) reads "O1", "O2", ..., message boxes recorded, and
// the page loaded, sized and shown.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ui/obd/FrmObd.h"
#include "ui/obd/FrmObdBarra.h"
#include "obd/TestiObd.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/shell/LayoutPrincipale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

inline constexpr int PosMarcatoreObd = 100;

class FixtureObd : public ::testing::Test {
protected:
    void SetUp() override
    {
        PreparaProvaFinestra();
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        QByteArray diz = "###\r\n#E\r\n";
        for (int i = 0; i < 160; ++i) {
            QByteArray v = "V" + QByteArray::number(i);
            if (i == PosMarcatoreObd)
                v = "[Frm_MapObd]";
            else if (i > PosMarcatoreObd)
                v = "O" + QByteArray::number(i - PosMarcatoreObd);
            diz += v + "\r\n";
        }
        CaricaDizionarioProva(dir.path(), diz);
        CaricaTabelleSpedite();
        DimFontSchede = 10;
        SchedaCorrente = 19;
        // The page's values are a connected ECU's unless a case says otherwise.
        FonteValoriLive = FonteLive::Ecu;
    }
    void TearDown() override
    {
        pagina.reset();
        ChiudiProvaFinestra();
    }

    void Apri(QSize dimensioni = QSize(640, 700))
    {
        pagina = std::make_unique<FrmObd>();
        pagina->resize(dimensioni);
        pagina->Carica();
        pagina->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pagina.get()));
    }

    static int32_t& Campo(int m, int f) { return Messaggi[static_cast<size_t>(m)].Valore[static_cast<size_t>(f)]; }

    static void Clic(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        QApplication::processEvents();
    }

    std::vector<QString> TestiBox() const { return box.Testi(); }

    QTemporaryDir dir;
    RegistroBox box;
    std::unique_ptr<FrmObd> pagina;
};
