// The bench's constructors that put the simulated ECU behind port 0 (kept
// apart, so a bench on a line of the test's own needs no model).
#include "link/SimLine.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"

#include <gtest/gtest.h>

BancoSim::BancoSim() : BancoSim(sim::Scenario()) {}

BancoSim::BancoSim(const sim::Scenario& scenario, ImpostazioniLink impostazioni)
{
    ecu_ = std::make_shared<sim::SimEcu>(scenario);
    origine = orologio.Usec();
    auto ecu = ecu_;
    const double o = origine;
    OrologioLink* ol = &orologioLink;
    Monta([ecu, o, ol](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
        if (d.compare("sim", Qt::CaseInsensitive) != 0)
            return nullptr;
        return std::make_unique<SimLine>(ecu, *ol, o);
    }, std::move(impostazioni));
}

namespace {
sim::Scenario LeggiScenario(const QString& file)
{
    sim::Scenario s;
    QString errore;
    EXPECT_TRUE(sim::readScenario(file, s, &errore)) << file.toStdString() << ": " << errore.toStdString();
    return s;
}
} // namespace

BancoSim::BancoSim(const QString& fileScenario, ImpostazioniLink impostazioni)
    : BancoSim(LeggiScenario(fileScenario), std::move(impostazioni))
{
}

sim::SimEcu& BancoSim::ecu()
{
    EXPECT_TRUE(ecu_) << "this bench has no simulated ECU";
    return *ecu_;
}

double BancoSim::TempoModelloUsec() const { return orologio.t - origine; }
