#include "ui/shell/AdattaLista.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

double PuntiCheEntranoTutti(QFont carattere, const QStringList& testi, int larghezza, double massimo, double minimo)
{
    for (double punti = massimo; punti >= minimo; punti -= 0.5) {
        carattere.setPointSizeF(punti);
        const QFontMetrics fm(carattere);
        bool entrano = true;
        for (const QString& t : testi)
            entrano = entrano && fm.horizontalAdvance(t) <= larghezza;
        if (entrano)
            return punti;
    }
    return minimo;
}

namespace {

// The room the shown item has in the list's field, in pixels.
int CampoDellaLista(const QComboBox* lista)
{
    QStyleOptionComboBox o;
    o.initFrom(lista);
    o.editable = lista->isEditable();
    o.frame = lista->hasFrame();
    // The shown item is drawn a pixel inside the field on each side.
    return lista->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, lista).width() - 2;
}

QStringList VociDellaLista(const QComboBox* lista)
{
    QStringList voci;
    for (int i = 0; i < lista->count(); ++i)
        voci << lista->itemText(i);
    return voci;
}

} // namespace

void AdattaListaAlCampo(QComboBox* lista, double punti)
{
    if (!lista || punti <= 0)
        return;
    QFont f = lista->font();
    f.setPointSizeF(PuntiCheEntranoTutti(f, VociDellaLista(lista), CampoDellaLista(lista), punti));
    if (lista->font() != f)
        lista->setFont(f);
}

int LarghezzaListaPerLeVoci(const QComboBox* lista, double punti)
{
    if (!lista || punti <= 0)
        return 0;
    QFont f = lista->font();
    f.setPointSizeF(punti);
    const QFontMetrics fm(f);
    int voci = 0;
    for (const QString& v : VociDellaLista(lista))
        voci = std::max(voci, fm.horizontalAdvance(v));
    return voci + lista->width() - CampoDellaLista(lista);
}
