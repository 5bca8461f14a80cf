#pragma once
// The main window's test fixture: the shipped message table, a small
// dictionary with the tab strip's section, every program-wide value reset,
// the window services empty, a fake clock and a base folder of its own.
// Carica() loads a real main window; windows can be replaced by recording
// stand-ins through FabbricaFinestreProva.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Entry of the tab strip's marker in the fixture's dictionary.
inline constexpr int PosMarcatoreSchermate = 10;

class FixtureMdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        FabbricaFinestreProva = nullptr;
        Timer2InCorso = 0;
        FinestraExpertAperta = 0;
        MappettaAperta = 0;
        ImpostaOrologio(&orologio);
        ASSERT_TRUE(dir.isValid());
        CartellaBase = dir.path();
        ScriviDizionario(true);
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        // The start-up loads the scale file before the main window: the
        // pages fill their lists from it.
        ASSERT_NO_FATAL_FAILURE(CaricaRigheScaleSpedite());
    }
    void TearDown() override
    {
        mdi.reset();
        FabbricaFinestreProva = nullptr;
        Pagine = ServiziPagine();
        ReimpostaGlobaliCiclo();
        ImpostaOrologio(nullptr);
        FlagChiusura = 0;
    }

    // Entry n reads "Voce n"; with the marker, entry 10 is "[FrmSchermate]"
    // and entry 10 + k reads "Tab k" (k = 1..20): tab captions start at "Tab 1".
    void ScriviDizionario(bool conMarcatore)
    {
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 60; ++i) {
            QByteArray voce = "Voce " + QByteArray::number(i);
            if (conMarcatore && i == PosMarcatoreSchermate)
                voce = "[FrmSchermate]";
            else if (conMarcatore && i > PosMarcatoreSchermate && i <= PosMarcatoreSchermate + 20)
                voce = "Tab " + QByteArray::number(i - PosMarcatoreSchermate);
            diz += voce + "\r\n";
        }
        CaricaDizionarioProva(dir.path(), diz);
    }

    // The shipped English texts (dictionary source): the absolute entries
    // below entry 300, the page's section at entry 300 with its entries +1
    // up to fineSezione (excluded); with `conSchede` the tab strip's section
    // where ScriviDizionario puts it. Every other entry reads "-".
    void DizionarioSpedito(const QByteArray& sezione, int fineSezione, bool conSchede)
    {
        QFile f(QStringLiteral(SOURCE_DIR "/data/src/dictionary.tsv"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const int marcatore = 300;
        std::vector<QByteArray> voci(static_cast<size_t>(std::max(400, marcatore + fineSezione)), QByteArray("-"));
        const QByteArray schede = "[FrmSchermate]";
        const auto tabStrip = [&](int n) {
            return conSchede && n >= PosMarcatoreSchermate && n <= PosMarcatoreSchermate + 20;
        };
        voci[marcatore] = sezione;
        for (const QByteArray& riga : f.readAll().split('\n')) {
            const QList<QByteArray> c = riga.split('\t');
            if (c.size() < 2)
                continue;
            bool ok = false;
            if (c[0].startsWith(sezione + "+")) {
                const int k = c[0].mid(sezione.size() + 1).toInt(&ok);
                if (ok && k > 0 && k < fineSezione)
                    voci[static_cast<size_t>(marcatore + k)] = c[1];
            } else if (conSchede && c[0].startsWith(schede + "+")) {
                const int k = c[0].mid(schede.size() + 1).toInt(&ok);
                if (ok && k > 0 && k <= 20)
                    voci[static_cast<size_t>(PosMarcatoreSchermate + k)] = c[1];
            } else if (c[0].startsWith('#')) {
                const int n = c[0].mid(1).toInt(&ok);
                if (ok && n < marcatore && !tabStrip(n))
                    voci[static_cast<size_t>(n)] = c[1];
            }
        }
        if (conSchede)
            voci[PosMarcatoreSchermate] = schede;
        QByteArray diz = "###\r\n#English\r\n";
        for (const QByteArray& v : voci)
            diz += v + "\r\n";
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        CaricaLingue(dir.filePath("diz.diz"), dir.filePath("diz.con"));
    }

    // A loaded main window with its timers stopped (the test drives the ticks).
    void Carica()
    {
        mdi = std::make_unique<MDIFrm>();
        mdi->resize(1024, 768);
        mdi->Carica();
        mdi->Timer1.stop();
        mdi->Timer2.stop();
    }

    QTemporaryDir dir;
    OrologioFinto orologio;
    std::unique_ptr<MDIFrm> mdi;
};
