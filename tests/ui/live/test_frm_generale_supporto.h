#pragma once
// Shared set-up of the general page and raw live-data window tests: the
// message table of the shipped files, a two-language dictionary with the
// page's and the OBD page's sections, and a main window holding the page.
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "ecu/Mappa.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/live/FrmExpert.h"
#include "ui/live/FrmGenerale.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Entry index of the page's section marker in the test dictionary: text N of
// the page is entry IndiceMarcatoreGenerale + N.
inline constexpr int IndiceMarcatoreGenerale = 2;

// Text N of the general page's section in the test dictionary.
inline QString TestoProva(const char* lingua, int n) { return QStringLiteral("%1 g%2").arg(lingua).arg(n); }
inline QString VoceObdProva(const char* lingua, int n) { return QStringLiteral("%1 obd%2").arg(lingua).arg(n); }

// One language: title, a filler, the page's section (1..30), the OBD page's
// section (1..40), the common texts (1..70); conMarcatore false drops the
// page's marker.
inline QByteArray LinguaProva(const char* nome, const char* sigla, bool conMarcatore)
{
    QByteArray t = QByteArray("###\r\n#") + nome + "\r\nTitle\r\nfiller\r\n";
    t += conMarcatore ? "[Frm_Generale]\r\n" : "[Frm_Other]\r\n";
    for (int n = 1; n <= 30; ++n)
        t += TestoProva(sigla, n).toUtf8() + "\r\n";
    t += "[Frm_MapObd]\r\n";
    for (int n = 1; n <= 40; ++n)
        t += VoceObdProva(sigla, n).toUtf8() + "\r\n";
    // The program's common texts (the rows without a reading among them).
    t += "[Testi]\r\n";
    for (int n = 1; n <= 70; ++n)
        t += QByteArray(sigla) + " t" + QByteArray::number(n) + "\r\n";
    return t;
}

class GeneraleProva : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        FinestraExpertAperta = 0;
        DimFontSchede = 0;
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GT(Messaggi.size(), 15u);
        ASSERT_GE(Messaggi[MsgLive].Valore.size(), 52u);
        SeparatoreDecimale = QStringLiteral(",");
        Messaggi[MsgConfigurazione].Valore[1] = 4;
        ASSERT_TRUE(dir.isValid());
        ScriviDizionario(true);
        Pagine.MDIFrm_SelezioneScheda = [this](int s) { schede.push_back(s); };
        Pagine.GestioneTastoF2 = [this](int c, int s) { tastiF2.push_back({c, s}); };
        Pagine.MDIFrm_MDIForm_Resize = [this] { ++layoutPrincipale; };
    }
    void TearDown() override
    {
        principale.reset();
        Pagine = ServiziPagine();
        FinestraExpertAperta = 0;
        DimFontSchede = 0;
        MatSoglie = {};
        ReimpostaFiltroLive();
        ReimpostaGlobaliCore();
    }

    void ScriviDizionario(bool conMarcatore, int lingua = 0)
    {
        ScriviFileProva(dir.filePath("diz.diz"),
                        LinguaProva("English", "EN", conMarcatore) + LinguaProva("Italiano", "IT", conMarcatore));
        ScriviFileProva(dir.filePath("diz.con"), QByteArray::number(lingua) + "\r\n");
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
    }
    void CambiaLingua(int lingua) { Lingue.SetIdLingua(static_cast<int16_t>(lingua)); }

    // The page in a main window, laid out at the given size in twips.
    FrmGenerale* CreaPagina(int larghezza = 9645, int altezza = 7710)
    {
        principale = std::make_unique<QWidget>();
        principale->setGeometry(40, 30, 1024, 768);
        pagina = new FrmGenerale(principale.get());
        pagina->setGeometry(0, 0, Pixel(larghezza), Pixel(altezza));
        principale->show();
        QApplication::processEvents();
        return pagina;
    }

    static void M(int msg, int campo, int32_t v) { Messaggi[static_cast<size_t>(msg)].Valore[static_cast<size_t>(campo)] = v; }

    struct Tasto {
        int codice, shift;
        bool operator==(const Tasto&) const = default;
    };
    QTemporaryDir dir;
    std::unique_ptr<QWidget> principale;
    FrmGenerale* pagina = nullptr;
    std::vector<int> schede;
    std::vector<Tasto> tastiF2;
    int layoutPrincipale = 0;
};
