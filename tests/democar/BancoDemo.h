#pragma once
// The demo car on the bench's virtual clock: the communication process's own
// simulated ECU (the line factory that serves "sim:<scenario>" ports, with
// its control channel) on port 0, running a shipped demo scenario with a
// socket of the test's own, and the demo car's window on that socket. The
// test drives the car as the fitter does: with the window's buttons.
#include "link/SimLine.h"
#include "sim/SimEcu.h"
#include "sim/democar/CanaleAuto.h"
#include "sim/democar/FinestraAuto.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class AutoDemo {
public:
    // `demo`: a scenario of the base folder ("Demo.sim", "Demo-old-firmware.sim");
    // `extra`: scenario lines laid over it (e.g. "[BOOT]\n1\n": the same car left erased).
    AutoDemo(const QTemporaryDir& dir, const QString& demo, const QByteArray& extra = {})
        : presa(dir.filePath(QStringLiteral("car.sock"))), scenario(dir.filePath(QStringLiteral("car.sim")))
    {
        ScriviFileProva(scenario, "[BASE]\n" + QByteArray(APP_DIR "/bin/") + demo.toUtf8() + "\n[CONTROL]\n"
                                      + presa.toUtf8() + "\n" + extra);
    }

    // The settings of the communication process with the car behind port 0,
    // written beside the scenario, for a run of the process itself (its
    // LINK_INI).
    QString FileLink() const
    {
        const QString file = QFileInfo(scenario).dir().filePath(QStringLiteral("Link.ini"));
        EXPECT_TRUE(ScriviFileProva(file, "[PORT 0]\nsim:" + scenario.toUtf8() + "\n[SETTLE MS]\n10\n"
                                                  + PorteSenzaDispositivo()));
        return file;
    }

    // The bench with the car behind port 0. The car (and its channel) is
    // made when the program first opens the port.
    std::unique_ptr<BancoSim> Banco()
    {
        ImpostazioniLink impostazioni = BancoSim::ImpostazioniBanco();
        impostazioni.porte.insert(0, QStringLiteral("sim:") + scenario);
        // The link's own lines: no device of the machine behind the others.
        for (int porta = 1; porta <= 19; ++porta)
            impostazioni.porte.insert(porta, QStringLiteral("none"));
        auto fabbrica = std::make_shared<FabbricaLinea>();
        auto banco = std::make_unique<BancoSim>(
            [this, fabbrica](int porta, const QString& d) -> std::unique_ptr<LineaSeriale> {
                if (!*fabbrica)
                    *fabbrica = FabbricaPredefinita(banco_->OrologioDelLink());
                return (*fabbrica)(porta, d);
            },
            impostazioni);
        banco_ = banco.get();
        return banco;
    }

    // The window on the car's channel, once the program has connected.
    void ApriFinestra()
    {
        canale = std::make_unique<CarChannel>(presa);
        finestra = std::make_unique<CarWindow>(*canale);
        finestra->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return canale->isConnected(); }, 10000));
    }

    // A click on the window and the car's reply (the channel is served by
    // the same event loop, on the bench's clock).
    void Premi(QPushButton* b)
    {
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([this] { return canale->pending() == 0; }, 10000)) << b->text().toStdString();
        EXPECT_TRUE(finestra->lastReply->text().endsWith(QLatin1String(": done")))
            << finestra->lastReply->text().toStdString();
    }
    QPushButton* Passo(int rpm) { return finestra->speed[CarWindow::speedSteps().indexOf(rpm)]; }

    // The car's model, for what only the model can tell (its flash).
    sim::SimEcu& Ecu() { return dynamic_cast<SimLine&>(*banco_->link().Linea()).Ecu(); }

    QString presa, scenario;
    std::unique_ptr<CarChannel> canale;
    std::unique_ptr<CarWindow> finestra;

private:
    BancoSim* banco_ = nullptr;
};
