/*
 * Turns pasted clipboard text into a list of cells for a map grid, leaving the grid itself
 * untouched. Lines and fields are mapped from the paste origin, and the grid pages' own copy
 * format has its header line and header column dropped.
 */
#include "ui/maps/IncollaBlocco.h"

#include "core/ModGlobFunct.h"
#include "ui/maps/CelleMappa.h"

#include <algorithm>

bool FormatoCopiaGriglia(const QString& testo)
{
    // Even a text made of a single tab passes both tests.
    return testo.startsWith(QLatin1Char('\t')) && testo.endsWith(QLatin1Char('\t'));
}

std::vector<CellaIncollata> LeggiBloccoIncollato(const QString& testo, int riga, int colonna, int righe,
                                                 int colonne, const QLocale& locale)
{
    std::vector<CellaIncollata> celle;
    const bool copiaPropria = FormatoCopiaGriglia(testo);
    // A trailing CR LF leaves an empty last line, and that line yields no cell because its one
    // field is empty.
    QStringList linee = testo.split(QStringLiteral("\r\n"));
    if (copiaPropria && !linee.isEmpty())
        linee.removeFirst();
    for (qsizetype i = 0; i < linee.size(); ++i) {
        QStringList campi = linee[i].split(QLatin1Char('\t'));
        if (copiaPropria && !campi.isEmpty())
            campi.removeFirst();
        const qsizetype r = riga + i;
        // Later lines would land lower still, so the first row past the grid ends the whole read.
        if (r >= righe)
            break;
        for (qsizetype j = 0; j < campi.size(); ++j) {
            const qsizetype c = colonna + j;
            if (c >= colonne)
                break;
            const QString& campo = campi[j];
            if (campo.isEmpty())
                continue;
            const auto x = LeggiNumeroLocale(campo, locale);
            if (!x)
                continue;
            // Rounded half to even and then held to -128..127: 2.5 gives 2, 3.5 gives 4, and 200
            // gives 127.
            const double v = std::clamp(ArrotondaPari(*x), -128.0, 127.0);
            celle.push_back({static_cast<int>(r), static_cast<int>(c), static_cast<int>(v)});
        }
    }
    return celle;
}
