#include "ui/shell/AdattaLista.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>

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

void AdattaListaAlCampo(QComboBox* lista, double punti)
{
    if (!lista || punti <= 0)
        return;
    QStyleOptionComboBox o;
    o.initFrom(lista);
    o.editable = lista->isEditable();
    o.frame = lista->hasFrame();
    // The shown item is drawn a pixel inside the field on each side.
    const int campo =
        lista->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, lista).width() - 2;
    QStringList voci;
    for (int i = 0; i < lista->count(); ++i)
        voci << lista->itemText(i);
    QFont f = lista->font();
    f.setPointSizeF(PuntiCheEntranoTutti(f, voci, campo, punti));
    if (lista->font() != f)
        lista->setFont(f);
}
