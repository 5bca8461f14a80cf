// Disabled texts: greyed, yet standing out enough from their background.
#include "ui/shell/Aspetto.h"

#include <gtest/gtest.h>

// Black against white is the widest ratio there is, 21. The order of the two colours does not
// change the result, and a colour against itself gives 1.
TEST(Aspetto, RapportoContrastoDaNeroABianco)
{
    EXPECT_NEAR(RapportoContrasto(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(RapportoContrasto(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(RapportoContrasto(QColor(255, 255, 0), QColor(255, 255, 0)), 1.0, 1e-9);
    // A light grey on yellow, as the platform draws a disabled text.
    EXPECT_LT(RapportoContrasto(QColor(190, 190, 190), QColor(255, 255, 0)), 2.0);
}

// Each case gives a grey text on a background, whether the readable colour must differ from the
// grey, and whether it must be darker.
TEST(Aspetto, TestoDisabilitatoLeggibileCambiaSoloQuantoServe)
{
    struct Caso {
        QColor grigio, sfondo;
        bool cambia;
        bool piuScuro;
    };
    // A 190 grey is too pale on yellow, on white and on light grey, so it darkens. A 100 grey on
    // white already stands out enough and stays. A 60 grey on a 20 background lightens.
    for (const Caso& c : {Caso{QColor(190, 190, 190), QColor(255, 255, 0), true, true},
                          Caso{QColor(190, 190, 190), QColor(255, 255, 255), true, true},
                          Caso{QColor(190, 190, 190), QColor(240, 240, 240), true, true},
                          Caso{QColor(100, 100, 100), QColor(255, 255, 255), false, false},
                          Caso{QColor(60, 60, 60), QColor(20, 20, 20), true, false}}) {
        const QColor t = TestoDisabilitatoLeggibile(c.grigio, c.sfondo);
        // Whatever the case, the returned colour reaches ContrastoMinimoDisabilitato against its
        // background.
        EXPECT_GE(RapportoContrasto(t, c.sfondo), ContrastoMinimoDisabilitato) << c.sfondo.name().toStdString();
        EXPECT_EQ(t != c.grigio, c.cambia) << c.sfondo.name().toStdString();
        // The direction is checked by lightness, and only when the colour changed.
        if (c.cambia)
            EXPECT_EQ(t.lightness() < c.grigio.lightness(), c.piuScuro) << c.sfondo.name().toStdString();
        // Still plainly paler than an enabled text.
        EXPECT_LT(RapportoContrasto(t, c.sfondo), 0.8 * std::max(RapportoContrasto(Qt::black, c.sfondo),
                                                                 RapportoContrasto(Qt::white, c.sfondo)));
    }
}
