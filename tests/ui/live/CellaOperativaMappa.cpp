// What the map pages mark of the running engine, for the tests of what is
// shown as live (the map pages' headers and the live views' cannot share a
// translation unit: both name a GeometriaBarra).
#include "ui/maps/PaginaGrigliaMappa.h"
#include "ui/maps/PuntoOperativo.h"

#include <QWidget>

bool CellaOperativaMarcata(QWidget* pagina)
{
    auto* p = qobject_cast<PaginaGrigliaMappa*>(pagina);
    return p && p->cursore && !(p->cursore->Marcata() == CellaOperativa{-1, -1});
}
