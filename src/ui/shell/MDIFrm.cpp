#include "ui/shell/MDIFrm.h"

#include "core/Globali.h"

MDIFrm::MDIFrm(QWidget* parent) : QMainWindow(parent)
{
    Timer1.setInterval(50);
    Timer2.setInterval(100);
}

void MDIFrm::Carica()
{
    FlagRicercaEcu = 1;
    showMaximized();
    Timer1.start();
    Timer2.start();
}
