#include "core/Avvio.h"
#include "ui/shell/MDIFrm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int esito = Main();
    if (esito != 0)
        return esito;
    const int fine = app.exec();
    // Every window goes with the main window, here where no handler runs.
    delete FinestraPrincipale;
    return fine;
}
