#pragma once
// The key column and the tab strip side by side, as the main window holds
// them, with a two-language dictionary and a page selection that records the
// pages it is asked for (and, as the real one does, rebuilds the tabs).
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ecu/Mappa.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/Frmtasti.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/SelezioneScheda.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Entry numbers of the markers in the test dictionary.
constexpr int IndiceFrmTasti = 60;
constexpr int IndiceFrmSchermate = 70;

// "###", the name line, then entries 0..99 of each language: "<L> n", with
// the two markers (same in both languages) at their indices. With
// `marcatori` false the markers are left out.
inline QByteArray DizionarioProva(bool marcatori)
{
    QByteArray diz;
    for (const char* lingua : {"E", "I"}) {
        diz += QByteArray("###\r\n#") + lingua + "\r\n";
        for (int i = 0; i < 100; ++i) {
            if (marcatori && i == IndiceFrmTasti)
                diz += "[FrmTasti]\r\n";
            else if (marcatori && i == IndiceFrmSchermate)
                diz += "[FrmSchermate]\r\n";
            else
                diz += QByteArray(lingua) + " " + QByteArray::number(i) + "\r\n";
        }
    }
    return diz;
}

class AmbienteNavigazione : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        Pagine = ServiziPagine();
        BloccaClickTab = 0;
        DimFontSchede = 0;
        MatSoglie.fill(0);
        ASSERT_TRUE(dir.isValid());
        CaricaDizionario(true, 1);
        CartellaBase = dir.path();
        Crea();
    }
    void TearDown() override
    {
        finestra.reset();
        Pagine = ServiziPagine();
        Messaggi.clear();
        DimFontSchede = 0;
        MatSoglie.fill(0);
        BloccaClickTab = 0;
    }

    void CaricaDizionario(bool marcatori, int lingua)
    {
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), DizionarioProva(marcatori)));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), QByteArray::number(lingua) + "\r\n"));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
    }

    // The two windows in one top-level window, each at its design size.
    void Crea()
    {
        finestra = std::make_unique<QWidget>();
        finestra->resize(900, 500);
        schermate = new FrmSchermate(finestra.get());
        schermate->move(100, 0);
        tasti = new Frmtasti(finestra.get());
        tasti->move(0, 0);
        Pagine.MDIFrm_SelezioneScheda = [this](int pagina) {
            pagine.push_back(pagina);
            SchedaCorrente = pagina;
            Chiama(Pagine.FrmSchermate_ImpostaSchede, DidascalieSchede());
        };
        finestra->show();
        QApplication::setActiveWindow(finestra.get());
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> finestra;
    FrmSchermate* schermate = nullptr;
    Frmtasti* tasti = nullptr;
    std::vector<int> pagine; // pages asked of the page selection, in order
};
