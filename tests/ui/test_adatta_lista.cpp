// Lists narrower than their items: the font shrinks as little as makes every
// item fit the field, never below the least readable size.
#include "support/Supporto.h"
#include "ui/shell/AdattaLista.h"
#include "ui/shell/Aspetto.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

namespace {

// This is the combo's edit-field width from its style, less 2: the width the item text must fit.
int Campo(QComboBox& c)
{
    QStyleOptionComboBox o;
    o.initFrom(&c);
    o.frame = c.hasFrame();
    return c.style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, &c).width() - 2;
}

// This is the widest item's advance in font f, or 0 for an empty list.
int Largo(const QFont& f, const QStringList& voci)
{
    int largo = 0;
    for (const QString& v : voci)
        largo = std::max(largo, QFontMetrics(f).horizontalAdvance(v));
    return largo;
}

} // namespace

TEST(AdattaLista, PuntiCheEntranoTuttiScendeAMezziPuntiFinoAlMinimo)
{
    AssicuraApplicazione();
    const QFont f = CarattereProgetto(10);
    const QStringList voci{QStringLiteral("Sensor A 2.5 bar abs"), QStringLiteral("Off")};
    // a10 is the exact width at 10 pt, so a10 - 1 forces at least one step down.
    const int a10 = Largo(CarattereProgetto(10), voci);
    EXPECT_EQ(PuntiCheEntranoTutti(f, voci, a10, 10), 10) << "fits as it is";
    const double p = PuntiCheEntranoTutti(f, voci, a10 - 1, 10);
    EXPECT_LT(p, 10);
    EXPECT_LE(Largo(CarattereProgetto(p), voci), a10 - 1);
    // The result is the largest half-point size that fits, since half a point more no longer fits.
    EXPECT_GT(Largo(CarattereProgetto(p + 0.5), voci), a10 - 1) << "as little smaller as fits";
    EXPECT_EQ(PuntiCheEntranoTutti(f, voci, 5, 10), PuntiMinimiLeggibili) << "never below the least size";
}

TEST(AdattaLista, UnaListaStrettaPrendeIlCarattereCheMostraLaVoceIntera)
{
    AssicuraApplicazione();
    QComboBox c;
    c.setFont(CarattereProgetto(10));
    c.addItems({QStringLiteral("Resistive 90-0 Ohm inverted"), QStringLiteral("Off")});
    // The list starts 60 px wider than its long item, so 10 pt fits.
    c.resize(Largo(CarattereProgetto(10), {c.itemText(0)}) + 60, 26);
    AdattaListaAlCampo(&c, 10);
    EXPECT_EQ(c.font().pointSizeF(), 10);
    c.resize(c.width() - 50, 26);
    AdattaListaAlCampo(&c, 10);
    EXPECT_LT(c.font().pointSizeF(), 10);
    EXPECT_LE(QFontMetrics(c.font()).horizontalAdvance(c.itemText(0)), Campo(c));
    // Wider again: back to the page's size.
    c.resize(c.width() + 50, 26);
    AdattaListaAlCampo(&c, 10);
    EXPECT_EQ(c.font().pointSizeF(), 10);
}
