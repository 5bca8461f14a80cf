// The program's own share of the start: the start-up's steps on the shipped
// base folder, then the main window's load (every page and pop-up window
// created, laid out and the first ones shown), then the window brought to a
// common laptop screen's size and its pending events (layout, first paint)
// run, all before the first tick of the communication cycle (the timers are
// stopped at once, no communication process is started). Baseline, measured
// in the same run before the program's windows: plain labels (1000, or the
// number given; the main window holds about that many widgets) created in
// one window, shown at the same size and painted: what Qt itself costs for
// a window of that many widgets.
//   bench_avvio [labels]
#include "core/Dialoghi.h"
#include "ui/shell/MDIFrm.h"

#include "AvvioBanco.h"
#include "Misure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double CpuS()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

struct Tempo {
    double wall = 0, cpu = 0;
};

template <typename F>
Tempo Misura(F&& f)
{
    QElapsedTimer t;
    const double c = CpuS();
    t.start();
    f();
    return {t.nsecsElapsed() / 1e9, CpuS() - c};
}

void Riga(const char* nome, Tempo t, const Tempo* base = nullptr)
{
    std::printf("  %-44s %7.1f ms wall, %7.1f ms CPU", nome, 1000 * t.wall, 1000 * t.cpu);
    if (base && base->cpu > 0)
        std::printf(" (%.2f x the baseline's CPU)", t.cpu / base->cpu);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    PreparaPiattaformaBanco();
    QApplication app(argc, argv);
    misure::StampaCarico("at start");
    int box = 0;
    ImpostaGestoreBox([&](const RichiestaBox&) {
        ++box;
        return QMessageBox::Ok;
    });

    QTemporaryDir dir;
    {
        QFile c(dir.filePath("diz.con"));
        if (!c.open(QIODevice::WriteOnly) || c.write("0\r\n") <= 0)
            return 1;
    }
    // The start-up's own steps up to the main window.
    bool letti = false;
    const Tempo passiAvvio =
        Misura([&] { letti = PassiAvvioBanco(dir.filePath("diz.con"), dir.filePath("PortCom.ini")); });
    if (!letti)
        return 1;

    // Baseline first, so that it, not the program, pays for the process's
    // first window (fonts, styles, the platform's first paint).
    const int etichette = argc > 1 ? std::max(100, atoi(argv[1])) : 1000;
    // Baseline: plain labels, shown and painted.
    Tempo base;
    {
        base = Misura([&] {
            QWidget finestra;
            finestra.resize(1280, 800);
            for (int i = 0; i < etichette; ++i) {
                auto* l = new QLabel(QStringLiteral("Label %1").arg(i), &finestra);
                l->setGeometry((i * 37) % 1200, (i * 23) % 760, 80, 20);
            }
            finestra.show();
            QCoreApplication::processEvents();
        });
    }

    std::unique_ptr<MDIFrm> mdi;
    const Tempo carica = Misura([&] {
        mdi = std::make_unique<MDIFrm>();
        FinestraPrincipale = mdi.get();
        mdi->Carica();
        mdi->Timer1.stop();
        mdi->Timer2.stop();
    });
    const int widgetMdi = static_cast<int>(mdi->findChildren<QWidget*>().size());
    const Tempo primaVista = Misura([&] {
        mdi->showNormal();
        mdi->resize(1280, 800);
        QCoreApplication::processEvents();
    });

    std::printf("start-up to the first tick (%s platform, %d widgets in the main window, %d message boxes)\n",
                qPrintable(app.platformName()), widgetMdi, box);
    std::printf("  baseline: %d plain labels in one window, shown and painted\n", etichette);
    Riga("baseline", base);
    Riga("start-up steps (files, tables, dictionary)", passiAvvio);
    Riga("main window load (windows created, laid out)", carica, &base);
    Riga("first view at 1280 x 800 (layout, paint)", primaVista, &base);
    Tempo tutto{passiAvvio.wall + carica.wall + primaVista.wall, passiAvvio.cpu + carica.cpu + primaVista.cpu};
    Riga("the program's own share, in all", tutto, &base);
    misure::StampaCarico("at the end");
    FinestraPrincipale = nullptr;
    mdi.reset();
    return 0;
}
