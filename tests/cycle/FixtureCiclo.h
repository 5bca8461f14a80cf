#pragma once
// The cycle's test fixture: the shipped message table, a small dictionary
// (entry n reads "Voce n"), every program-wide value reset, the window
// services empty, and the simulated ECU behind the link (BancoSim) so that
// whatever the tick sends goes through real pipe and ECU frames.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"
#include "cycle/Richieste.h"
#include "ecu/Assi.h"
#include "ecu/Commutazione.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The pipe command of a request frame, and its text.
inline int ComandoDi(const QByteArray& richiesta) { return static_cast<uint8_t>(richiesta.at(2)); }
inline QByteArray TestoDi(const QByteArray& richiesta) { return richiesta.mid(8); }
// The ECU command of a pipe command 6 request (-1 for any other request).
inline int ComandoEcuDi(const QByteArray& richiesta)
{
    if (ComandoDi(richiesta) != 6 || richiesta.size() < 12)
        return -1;
    return static_cast<uint8_t>(richiesta.at(8 + 3));
}

class FixtureCiclo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliScritture();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliAssi();
        ReimpostaGlobaliRetta();
        ReimpostaGlobaliTabelleAdattive();
        ReimpostaGlobaliArchivio();
        ReimpostaGlobaliCommutazione();
        Pagine = ServiziPagine();
        ASSERT_TRUE(dir.isValid());
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 200; ++i)
            diz += (i == 100 ? QByteArray("[Frm_Firmware]") : "Voce " + QByteArray::number(i)) + "\r\n";
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), diz));
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), "0\r\n"));
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
        PathConfigDefault = QStringLiteral("/base/lng/01_lpg_1bar_Rovodu34.xar");
        banco = std::make_unique<BancoSim>();
    }
    void TearDown() override
    {
        banco.reset();
        Pagine = ServiziPagine();
        ReimpostaGlobaliCiclo();
    }

    // Connects the bench (state 2) and forgets the connection's traffic.
    void Connetti()
    {
        StatoComunicazione = 0; // a bench of an earlier case is gone: no search for it
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        banco->PulisciTraccia();
    }
    // The pipe commands sent since the trace was last cleared.
    std::vector<int> Comandi() const
    {
        std::vector<int> v;
        for (const QByteArray& r : banco->Richieste())
            v.push_back(ComandoDi(r));
        return v;
    }
    // The ECU commands sent with pipe command 6 since the trace was last cleared.
    std::vector<int> ComandiEcu() const
    {
        std::vector<int> v;
        for (const QByteArray& r : banco->Richieste())
            if (ComandoDi(r) == 6)
                v.push_back(ComandoEcuDi(r));
        return v;
    }
    std::vector<QString> TestiBox() const { return banco->TestiBox(); }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
};
