#pragma once
// The logger page alone, with the shipped dictionary, signal list and message
// table, and its setup file in a folder of the test.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "files/Archivio.h"
#include "ui/logger/FrmLogger.h"
#include "logger/GraficoLogger.h"
#include "logger/Registrazione.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/shell/LayoutPrincipale.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class FixtureLogger : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaRegistrazioneLogger();
        Pagine = ServiziPagine();
        DimFontSchede = 9;
        SeparatoreDecimale = QStringLiteral(".");
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "0\r\n"));
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        PathOsciSetUp = dir.filePath("OsciSetUp.ini");
        PathOsciList = QStringLiteral(APP_DIR "/lng/OsciList.ini");
        PathLoggerTmp = dir.filePath("Logger.tmp");
        CartellaDati = dir.path();
        RichiestaPendente = 0;
        StatoComunicazione = 2;
    }
    void TearDown() override
    {
        pagina.reset();
        Pagine = ServiziPagine();
        DialogoFile = nullptr;
        ReimpostaRegistrazioneLogger();
        RichiestaPendente = 0;
        DimFontSchede = 0;
        CampioniLive.assign(ValoriPerCampione, 0);
        CampioniObd.assign(ValoriPerCampione, 0);
    }
    FrmLogger& Pagina(QSize dimensione = QSize(1100, 640))
    {
        // A page going clears the page hooks: the old one goes before the new one sets them.
        pagina.reset();
        pagina = std::make_unique<FrmLogger>();
        pagina->resize(dimensione);
        pagina->show();
        return *pagina;
    }

    QTemporaryDir dir;
    std::unique_ptr<FrmLogger> pagina;
    RegistroBox box;
};

// n samples `passo` ms apart; channel v holds the value valore(k, v).
template <class F>
std::vector<int32_t> TracciaSintetica(int n, int passo, F valore)
{
    std::vector<int32_t> c;
    c.reserve(size_t(n) * 9);
    for (int k = 0; k < n; ++k) {
        c.push_back(k * passo);
        for (int v = 0; v < 8; ++v)
            c.push_back(valore(k, v));
    }
    return c;
}
