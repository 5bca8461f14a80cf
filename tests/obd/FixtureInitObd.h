#pragma once
// The OBD start-up run against the simulated ECU on the bench, with a link
// that records every pipe call the run makes (also those a dead process
// never receives) and can answer command 0x0B itself, a progress recorder
// that presses Close when the run waits for it, and the clock of the bench.
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/ModGlobFunct.h"
#include "core/SetCom.h"
#include "ecu/Modifiche.h"
#include "obd/InizializzaObd.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/LineaFinta.h"
#include "support/TracciaEcu.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct VistaProva : AvanzamentoInitObd {
    std::vector<QString> titoli, pulsanti, avvisi;
    std::vector<bool> colori; // true: failure colours
    int inversioni = 0, aperture = 0, chiusure = 0;
    void Apri() override { ++aperture; }
    void Colori(bool f) override { colori.push_back(f); }
    void Titolo(const QString& t) override { titoli.push_back(t); }
    void Pulsante(const QString& t) override { pulsanti.push_back(t); }
    void InvertiStato() override { ++inversioni; }
    void Avviso(const QString& t) override { avvisi.push_back(t); }
    void Chiudi() override { ++chiusure; }
};

struct ChiamataPipe {
    int32_t comando;
    QByteArray dati;
    int32_t esito;
    double tUsec;
};

class FixtureInitObd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaGlobaliScritture();
        Pagine = ServiziPagine{};
        AnnullaInitObd = 0;
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioNumerato(dir);
        LeggiSetCom(QString(SOURCE_DIR) + "/data/bin/SetCom.ini");
        ASSERT_GE(Messaggi.size(), 16u);
    }
    void TearDown() override
    {
        banco.reset();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliScritture();
        AnnullaInitObd = 0;
    }

    // The bench with that car, connected, message 12 read, the key on (or off).
    void Monta(const QString& auto_ = QString(), bool chiave = true)
    {
        sim::Scenario s;
        s.obdCar = auto_;
        banco.reset(); // its destructor gives the channel and the clock back
        banco = std::make_unique<BancoSim>(s);
        if (chiave)
            banco->ecu().keyOn();
        ASSERT_TRUE(banco->Connetti());
        banco->PulisciTraccia();
    }

    AmbienteInitObd Ambiente()
    {
        AmbienteInitObd a;
        a.Link = [this](int32_t comando, const QByteArray& dati, QByteArray& risposta) {
            const bool obd0B = comando == CmdPipeTramaEcu && dati.size() >= 5 && static_cast<uint8_t>(dati[3]) == 0x0B;
            if (obd0B && uccidiSe && uccidiSe(dati.mid(4, dati.size() - 5)))
                banco->canale().Esci(1);
            if (comando == CmdPipeTramaEcu && dati.size() >= 5 && static_cast<uint8_t>(dati[3]) == 0x0B && obd) {
                const QByteArray payload = dati.mid(4, dati.size() - 5);
                payloadObd.push_back(payload);
                if (const auto d = obd(payload)) {
                    risposta = TramaRispostaEcu(0x0B, *d);
                    chiamate.push_back({comando, dati, PipeOk, banco->orologio.Usec()});
                    return int32_t(PipeOk);
                }
            } else if (comando == CmdPipeTramaEcu && dati.size() >= 5 && static_cast<uint8_t>(dati[3]) == 0x0B) {
                payloadObd.push_back(dati.mid(4, dati.size() - 5));
            }
            QByteArray r;
            const int32_t e = InviaComando(comando, dati, AttesaPipe_usec, r);
            risposta = DatiRisposta;
            chiamate.push_back({comando, dati, e, banco->orologio.Usec()});
            return e;
        };
        a.Tempo = [this] { return banco->orologio.Usec(); };
        a.Attendi = [this](double usec) {
            ++attese;
            if (allAttesa)
                allAttesa(attese);
            // The user presses Close when the run waits for it.
            if (!vista.pulsanti.empty() && vista.pulsanti.back() == "V34" && chiudeAllaFine)
                AnnullaInitObd = -1;
            banco->Avanza(usec / 1000.0);
        };
        a.avanzamento = &vista;
        return a;
    }

    bool Esegui() { return InizializzaObd(Ambiente()); }

    // Pipe calls of that command, in order.
    std::vector<ChiamataPipe> DelComando(int32_t c) const
    {
        std::vector<ChiamataPipe> v;
        for (const auto& x : chiamate)
            if (x.comando == c)
                v.push_back(x);
        return v;
    }
    // Reads of a message among the calls.
    int Letture(int messaggio) const
    {
        const QByteArray trama = HexInStringa(Messaggi[messaggio].Richiesta);
        int n = 0;
        for (const auto& x : chiamate)
            n += x.comando == CmdPipeTramaEcu && x.dati == trama;
        return n;
    }
    // The run's last two calls: the normal wait, then the saved mode.
    void FineRipristinata(int modo) const
    {
        ASSERT_GE(chiamate.size(), 2u);
        const auto& a = chiamate[chiamate.size() - 2];
        const auto& b = chiamate.back();
        EXPECT_EQ(a.comando, CmdPipeAttesaEcu);
        EXPECT_EQ(a.dati.toHex().toUpper(), QByteArray("64000000"));
        EXPECT_EQ(b.comando, CmdPipeModoLink);
        EXPECT_EQ(b.dati, QByteArray(1, static_cast<char>(modo)));
    }

    static QByteArray Hex(const char* h) { return QByteArray::fromHex(h); }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    VistaProva vista;
    std::vector<ChiamataPipe> chiamate;
    std::vector<QByteArray> payloadObd;
    // Answers of command 0x0B by payload (data bytes after the status); none: the ECU's own.
    std::function<std::optional<QByteArray>(const QByteArray&)> obd;
    std::function<void(int)> allAttesa;
    int attese = 0;
    // The process ends when a 0x0B with a payload it accepts is about to go out.
    std::function<bool(const QByteArray&)> uccidiSe;
    bool chiudeAllaFine = true;
};
