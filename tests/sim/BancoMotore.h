#pragma once
// A simulated ECU on virtual time for tests of the engine model: key, start,
// warm-up, frames written through the ECU's own commands, averaged readings.
#include "sim/Comandi.h"
#include "sim/SimEcu.h"

#include <functional>
#include <gtest/gtest.h>

class BancoMotore {
public:
    explicit BancoMotore(const sim::Scenario& s = sim::Scenario()) : ecu(s) {}

    static QByteArray Richiesta(uint8_t cmd, const QByteArray& payload)
    {
        QByteArray f;
        f.append(char(0x41)).append(char(0x02)).append(char(payload.size() + 3)).append(char(cmd)).append(payload);
        f.append(char(sim::xorOf(f)));
        return f;
    }
    void Vai(double ms)
    {
        t += ms * 1000.0;
        ecu.advanceTo(t);
    }
    // One frame at the present time; the clock moves past its execution.
    sim::Reply Invia(uint8_t cmd, const QByteArray& payload = QByteArray())
    {
        const sim::Reply r = ecu.receive(Richiesta(cmd, payload), t);
        Vai(r.execUs / 1000.0 + 1 + r.silentUs / 1000.0);
        return r;
    }
    // Writes message `msg` as read now with the changes; true when taken.
    bool Scrivi(int msg, const std::function<void(QByteArray&)>& modifica)
    {
        QByteArray blocco = ecu.messageData(msg);
        modifica(blocco);
        const sim::Reply r = Invia(uint8_t(sim::layout(msg).writeCmd), blocco);
        return r.frame.size() == 6 && uint8_t(r.frame[4]) == 0;
    }
    bool ScriviM2(int richiesto, int flags)
    {
        return Scrivi(2, [&](QByteArray& b) {
            sim::writeField(b, 2, 0, richiesto);
            sim::writeField(b, 2, 2, flags);
        });
    }
    // Key on, start, the reducer warm, idling until the petrol ECU's trims
    // have settled.
    void AvviaCaldo(double ms = 60000)
    {
        ecu.keyOn();
        ASSERT_TRUE(ecu.start());
        ecu.engine().tReducer = 85;
        Vai(ms);
    }
    // The program takes control and orders the fuel with the calibration's
    // bits: the first write hands control over, the second is the order.
    void GasInTaratura(int correzione)
    {
        ASSERT_TRUE(Scrivi(2, [&](QByteArray& b) {
            sim::writeField(b, 2, 2, 0x03);
            sim::writeField(b, 2, 6, correzione);
        }));
        ASSERT_TRUE(ScriviM2(3, 0x03));
        Vai(400);
        ASSERT_EQ(F(2, 1), 3);
    }
    // Injector codes: the first n in use, the others off.
    void Iniettori(int n)
    {
        ASSERT_TRUE(Scrivi(3, [&](QByteArray& b) {
            for (int i = 0; i < 8; ++i) sim::writeField(b, 3, 16 - i, i < n ? 1 : 0);
        }));
    }
    // Mean measured petrol time of the first n injectors over `letture`
    // reads 100 ms apart.
    double MediaBenzina(int n = 4, int letture = 40)
    {
        double somma = 0;
        for (int k = 0; k < letture; ++k) {
            const QByteArray live = ecu.messageData(1);
            for (int i = 0; i < n; ++i) somma += double(sim::readField(live, 1, 15 - i));
            Vai(100);
        }
        return somma / (letture * n);
    }
    qint64 F(int msg, int field) { return *ecu.get(msg, field); }

    sim::SimEcu ecu;
    double t = 0;
};
