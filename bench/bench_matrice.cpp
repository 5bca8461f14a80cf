// The full map page's costs: the whole-grid reload (map -> 552 cell texts),
// the whole-grid conversion (texts -> map) that every edit runs, and one
// step edit -> map write -> grid reload through the real dispatcher against
// the simulated ECU in this process (link core and ECU on a virtual clock).
// The program's time is reported apart from the time spent in the link and
// the ECU model (the pipe channel's calls). Baseline in the same run: a
// plain copy of the 552 bytes into a QTableWidget's texts with
// QString::number.
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "link/CanaleInterno.h"
#include "link/Link.h"
#include "link/OrologioLink.h"
#include "link/SimLine.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/FrmMatrix.h"

#include "Misure.h"

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Orologio_ = std::chrono::steady_clock;

double Ora() { return std::chrono::duration<double, std::micro>(Orologio_::now().time_since_epoch()).count(); }

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The pipe channel with a stopwatch: wall time inside the link and the ECU.
class CanaleCronometrato : public CanalePipe {
    template <typename F>
    auto Misura(F f) -> decltype(f())
    {
        const double t0 = Ora();
        auto r = f();
        usec += Ora() - t0;
        return r;
    }

public:
    explicit CanaleCronometrato(CanaleInterno& c) : interno(c) {}
    bool Avvia(const QString& p) override { return Misura([&] { return interno.Avvia(p); }); }
    bool Attivo() override { return interno.Attivo(); }
    bool Scrivi(const QByteArray& t) override { return Misura([&] { return interno.Scrivi(t); }); }
    QByteArray LeggiDisponibili() override { return Misura([&] { return interno.LeggiDisponibili(); }); }
    void AttendiDati(double s) override
    {
        Misura([&] {
            interno.AttendiDati(s);
            return 0;
        });
    }
    double usec = 0;

private:
    CanaleInterno& interno;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int giri = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    misure::StampaCarico("at start");

    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    FrmMatrix frm;
    frm.resize(1066, 600);
    frm.show();
    frm.CambiaTipoGriglia(12);

    for (int i = 0; i < ByteMappa; ++i)
        MappaCorrezione.Byte[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 37);

    // Baseline: the bytes as plain integer texts.
    std::vector<double> base, ricarica, conversione;
    for (int g = 0; g < giri; ++g) {
        double t0 = Ora();
        for (int i = 1; i <= 23; ++i)
            for (int j = 1; j <= 24; ++j)
                frm.GrdInj->item(i, j)->setText(QString::number(static_cast<int8_t>(MappaCorrezione(i - 1, j - 1)) + g % 2));
        base.push_back(Ora() - t0);
        MappaCorrezione.Byte[0] = static_cast<uint8_t>(g); // a text changes every time
        t0 = Ora();
        frm.CaricaMatriceInGriglia(frm.GrdInj, MappaCorrezione, 2);
        ricarica.push_back(Ora() - t0);
        TipoMappa m;
        t0 = Ora();
        frm.CaricaGrigliaInMatrice(frm.GrdInj, m, 2);
        conversione.push_back(Ora() - t0);
    }
    std::printf("grid of 552 cells, %d runs, median us:\n", giri);
    std::printf("  baseline (integer texts set)       %8.1f\n", Mediana(base));
    std::printf("  reload map -> grid (factor 2)      %8.1f\n", Mediana(ricarica));
    std::printf("  conversion grid -> map (factor 2)  %8.1f\n", Mediana(conversione));

    // One step edit against the simulated ECU in this process.
    OrologioFinto orologio;
    ImpostaOrologio(&orologio);
    OrologioLinkCondiviso orologioLink(orologio);
    auto ecu = std::make_shared<sim::SimEcu>(sim::Scenario());
    const double origine = orologio.Usec();
    ImpostazioniLink imp;
    imp.porte.insert(0, QStringLiteral("sim"));
    Link link(imp, orologioLink, [ecu, &orologioLink, origine](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
        if (d.compare(QLatin1String("sim"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return std::make_unique<SimLine>(ecu, orologioLink, origine);
    });
    CanaleInterno interno(link, orologioLink);
    CanaleCronometrato canale(interno);
    ImpostaCanale(&canale);
    canale.Avvia(QString());
    if (AttesaPipe_usec == 0)
        AttesaPipe_usec = 3'000'000;
    QByteArray r;
    InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, r);
    InviaComando(CmdPipeApriPorta, QByteArray(1, '\0'), AttesaPipe_usec, r);
    if (StatoEcu != 1 || LeggiMappa(MappaCorrezione, MatSoglie) != 0) {
        std::printf("the simulated ECU did not answer\n");
        return 1;
    }
    StatoComunicazione = 2;
    MatSogliePrecedente = MatSoglie;
    frm.MappaSostituita();

    std::vector<double> totale, link_, virtuale;
    for (int g = 0; g < giri; ++g) {
        frm.GrdInj->setCurrentCell(9, 13);
        const double c0 = canale.usec, v0 = orologio.Usec(), t0 = Ora();
        (g % 2 ? frm.CmdDw : frm.CmdUp)->click();
        EseguiRichiesta();
        totale.push_back(Ora() - t0);
        link_.push_back(canale.usec - c0);
        virtuale.push_back(orologio.Usec() - v0);
    }
    std::vector<double> programma(totale.size());
    for (size_t i = 0; i < totale.size(); ++i)
        programma[i] = totale[i] - link_[i];
    std::printf("step edit -> write of one chunk -> reload, %d runs, median us:\n", giri);
    std::printf("  program (page, conversion, dispatcher, framing)  %8.1f\n", Mediana(programma));
    std::printf("  link core and ECU model (in this process)        %8.1f\n", Mediana(link_));
    std::printf("  whole                                            %8.1f\n", Mediana(totale));
    std::printf("  virtual line time of the exchange                %8.0f\n", Mediana(virtuale));
    misure::StampaCarico("at end");
    ImpostaCanale(nullptr);
    ImpostaOrologio(nullptr);
    return 0;
}
