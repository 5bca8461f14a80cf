#include "core/Avvio.h"

#include "core/Globali.h"
#include "ui/shell/MDIFrm.h"

#include <QCoreApplication>
#include <QDir>

int Main()
{
    ImpostaPercorsi(QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath());
    auto* finestra = new MDIFrm();
    finestra->Carica();
    return 0;
}
