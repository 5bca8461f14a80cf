/*
 * Fits combo box fonts to their fields. CampoDellaLista measures the edit field through the
 * widget's style, and VociDellaLista collects the item texts. PuntiCheEntranoTutti searches,
 * through DimensioneMassimaCheEntra, for the largest size at which the widest text fits.
 * AdattaListaAlCampo applies that size, and LarghezzaListaPerLeVoci instead gives the widget width
 * needed at a fixed size.
 */
#include "ui/shell/AdattaLista.h"

#include "ui/shell/DimensioneCheEntra.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

double PuntiCheEntranoTutti(QFont carattere, const QStringList& testi, int larghezza, double massimo, double minimo)
{
    // The widest text at a size.
    const auto largo = [&](double punti) {
        // The font was passed by value, so resizing it here leaves the caller's font untouched.
        carattere.setPointSizeF(punti);
        const QFontMetrics fm(carattere);
        int l = 0;
        for (const QString& t : testi)
            l = std::max(l, fm.horizontalAdvance(t));
        return double(l);
    };
    // The search runs in steps of half a point and falls back to minimo when no size fits.
    return DimensioneMassimaCheEntra(massimo, minimo, 0.5, larghezza, largo).value_or(minimo);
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
    // An unchanged font is not set again.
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
    // This adds everything outside the field, meaning frame, arrow and the two margin pixels. For
    // example, a widest item of 120 px in a 150 px list whose field measures 118 gives 152.
    return voci + lista->width() - CampoDellaLista(lista);
}
