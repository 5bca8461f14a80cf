// The line page's cost of one press of a move button: the model's upkeep,
// the new scene (points, segments, table, reference line) and the paint of
// the page, to be set against the 0.2 s pause the page makes after every
// step. Baseline in the same run: a paint of the page with nothing changed.
//   bench_retta [runs]
#include "core/ConfigScale.h"
#include "core/SetCom.h"
#include "ecu/TabellaRetta.h"
#include "ui/maps/FrmRetta.h"

#include "Misure.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Ora()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Massimo(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int giri = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    misure::StampaCarico("at start");
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);

    FrmRetta frm;
    frm.resize(1100, 620);
    frm.show();
    QPixmap tela(frm.size());
    frm.SelezionaPuntoMod(4);

    std::vector<double> base, passo, pittura;
    for (int g = 0; g < giri; ++g) {
        double t0 = Ora();
        frm.render(&tela);
        base.push_back(Ora() - t0);

        // Up and down in turn, so the line stays where it is on the whole.
        t0 = Ora();
        frm.Premi(g % 2 ? Mossa::Giu : Mossa::Su);
        const double t1 = Ora();
        frm.render(&tela);
        const double t2 = Ora();
        frm.Rilascia();
        passo.push_back(t2 - t0);
        pittura.push_back(t2 - t1);
    }
    std::printf("one press of a move button, %d runs, us (median / max):\n", giri);
    std::printf("  baseline: paint of the unchanged page        %9.1f / %9.1f\n", Mediana(base), Massimo(base));
    std::printf("  upkeep + scene + table + paint               %9.1f / %9.1f\n", Mediana(passo), Massimo(passo));
    std::printf("  of which the paint                           %9.1f\n", Mediana(pittura));
    std::printf("  step pause the page makes after each step    %9.1f\n", 200000.0);
    misure::StampaCarico("at end");
    return 0;
}
