#pragma once
// The start-up's own steps on the shipped base folder, up to the main
// window, as the benchmarks that load the program's windows run them: the
// dictionary in language 0 from a current-language file of the benchmark's
// own (`lingua`), the port search starting at port 0 (`portCom`, a file
// that does not exist). False, with a line on standard output, when the
// message table or the scale file was not read.
#include "core/Avvio.h"
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/SetCom.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

// Before the application object: the offscreen platform unless one is
// chosen, and its warning at every step of the splash's fade kept quiet.
inline void PreparaPiattaformaBanco()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (!m.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline bool PassiAvvioBanco(const QString& lingua, const QString& portCom)
{
    const PassiAvvio passi = PassiAvvioProgramma();
    CartellaBase = QStringLiteral(APP_DIR);
    for (const auto* passo : {&passi.Locale, &passi.Percorsi, &passi.CaricaFileScale, &passi.IdFirmware,
                              &passi.TabellaMessaggi, &passi.TabelleTipi, &passi.FattoriK})
        (*passo)();
    Lingue = ClsLingue();
    Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
    Lingue.SetPathAttualeLingua(lingua);
    Lingue.LoadDizionario();
    if (Messaggi.size() < 16 || RigheConfigScale.isEmpty()) {
        std::printf("message table or scale file not read\n");
        return false;
    }
    PathPortCom = portCom;
    return true;
}
