#include "core/Avvio.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int esito = Main();
    if (esito != 0)
        return esito;
    return app.exec();
}
