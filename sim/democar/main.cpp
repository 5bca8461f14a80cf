// democar: the demo car's window, beside the program, driving the simulated
// ECU through its control channel.
//
//   democar [--scenario <file> | --socket <path>] [--grab <png> [--grab-wait-ms N]]
//
// The channel is the "[CONTROL]" of the scenario (default: the demo car,
// Demo.sim of the base folder built beside this tool), or the socket named.
// --grab shows the window opened (not docked), waits for the car's first
// report (at most --grab-wait-ms, default 3000), saves a picture of it and
// ends: 0 when the picture was written.
#include "sim/Scenario.h"
#include "sim/democar/CanaleAuto.h"
#include "sim/democar/FinestraAuto.h"
#include "sim/democar/PosizioneAuto.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: democar [--scenario <file> | --socket <path>] [--grab <png> [--grab-wait-ms N]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString scenario, socket, grab;
    int grabWaitMs = 3000;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool value = i + 1 < args.size();
        if (a == QLatin1String("--scenario") && value)
            scenario = args[++i];
        else if (a == QLatin1String("--socket") && value)
            socket = args[++i];
        else if (a == QLatin1String("--grab") && value)
            grab = args[++i];
        else if (a == QLatin1String("--grab-wait-ms") && value)
            grabWaitMs = args[++i].toInt();
        else
            return usage();
    }
    if (socket.isEmpty()) {
        if (scenario.isEmpty())
            scenario = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../app/bin/Demo.sim"));
        sim::Scenario s;
        QString why;
        if (!sim::readScenario(scenario, s, &why))
            std::fprintf(stderr, "democar: %s\n", qPrintable(why));
        else if (s.control.isEmpty())
            std::fprintf(stderr, "democar: %s names no control channel ([CONTROL])\n", qPrintable(scenario));
        socket = s.control;
    }

    CarChannel channel(socket);
    CarWindow window(channel);
    if (grab.isEmpty()) {
        // Docked at the screen's right edge, folded to its strip until the
        // pointer comes over it; docked again when the screen's free area
        // changes (a panel added, another resolution).
        auto dock = [&window] { window.dock(window.screen()->availableGeometry()); };
        dock();
        QObject::connect(window.screen(), &QScreen::availableGeometryChanged, &window, dock);
        window.show();
        return app.exec();
    }

    // The picture: the window opened, after the first report, or when the
    // wait is over.
    window.show();
    int result = 1;
    auto save = [&] {
        if (window.grab().save(grab))
            result = 0;
        else
            std::fprintf(stderr, "democar: cannot write %s\n", qPrintable(grab));
        app.quit();
    };
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!window.reported().isEmpty())
            save();
    });
    poll.start();
    QTimer::singleShot(grabWaitMs, &app, save);
    app.exec();
    return result;
}
