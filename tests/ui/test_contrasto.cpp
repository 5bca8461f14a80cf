// Contrast arithmetic: the ratio of relative luminances, and a colour of the
// same hue brought to a contrast by its lightness alone.
#include "ui/shell/Contrasto.h"

#include <gtest/gtest.h>

TEST(Contrasto, RapportoNoto)
{
    struct Caso {
        QColor a, b;
        double rapporto;
    };
    // Known values of the luminance ratio (to two decimals).
    for (const Caso& c : {Caso{Qt::black, Qt::white, 21.0}, Caso{Qt::white, Qt::black, 21.0},
                          Caso{QColor(255, 255, 0), QColor(255, 255, 0), 1.0},
                          Caso{QColor(190, 190, 190), QColor(239, 239, 239), 1.62},
                          Caso{QColor(119, 119, 119), Qt::white, 4.48},
                          Caso{QColor(255, 0, 0), Qt::white, 4.0},
                          Caso{QColor(0, 0, 255), Qt::black, 2.44},
                          Caso{QColor(128, 0, 128), Qt::white, 9.42}}) {
        // A tolerance of 0.005 matches known values given to two decimals.
        EXPECT_NEAR(RapportoContrasto(c.a, c.b), c.rapporto, 0.005) << c.a.name().toStdString() << " "
                                                                    << c.b.name().toStdString();
        // The ratio must not depend on which colour is given first.
        EXPECT_DOUBLE_EQ(RapportoContrasto(c.a, c.b), RapportoContrasto(c.b, c.a));
    }
    EXPECT_DOUBLE_EQ(LuminanzaRelativa(Qt::black), 0.0);
    EXPECT_DOUBLE_EQ(LuminanzaRelativa(Qt::white), 1.0);
}

// Yellow and red backgrounds take black text. Blue, violet and brown ones take white.
TEST(Contrasto, NeroOBiancoSecondoIlFondo)
{
    struct Caso {
        QColor sfondo, testo;
    };
    for (const Caso& c : {Caso{Qt::white, Qt::black}, Caso{Qt::black, Qt::white}, Caso{QColor(255, 255, 0), Qt::black},
                          Caso{QColor(0, 0, 255), Qt::white}, Caso{QColor(128, 0, 255), Qt::white},
                          Caso{QColor(255, 0, 0), Qt::black}, Caso{QColor(128, 64, 0), Qt::white}})
        EXPECT_EQ(NeroOBiancoSu(c.sfondo), c.testo) << c.sfondo.name().toStdString();
}

TEST(Contrasto, StessaTintaCambiaSoloLaLuce)
{
    struct Caso {
        QColor colore, contro;
        double minimo;
        int verso; // 0 unchanged, -1 darker, +1 lighter
    };
    // Blue must lighten to stand out from black, and red must darken against white. The two greys
    // move away from their backgrounds. Black on white already has 21, so it stays the same. A
    // grey against itself cannot reach 21, so only the direction of the change is checked for that
    // case.
    for (const Caso& c : {Caso{QColor(0, 0, 255), Qt::black, 4.5, +1},      // blue behind black text
                          Caso{QColor(255, 0, 0), Qt::white, 4.5, -1},      // red behind white text
                          Caso{QColor(190, 190, 190), QColor(239, 239, 239), 3.0, -1},
                          Caso{QColor(60, 60, 60), QColor(20, 20, 20), 3.0, +1},
                          Caso{QColor(0, 0, 0), Qt::white, 4.5, 0},
                          Caso{QColor(128, 128, 128), QColor(128, 128, 128), 21.0, -1}}) {
        const QColor r = StessaTintaConContrasto(c.colore, c.contro, c.minimo);
        const std::string nome = c.colore.name().toStdString();
        // A minimum of 21 cannot be reached in the last case, so the ratio is checked only below
        // it.
        if (c.minimo < 21.0)
            EXPECT_GE(RapportoContrasto(r, c.contro), c.minimo) << nome;
        // These two checks together require no change for verso 0 and a change in the stated
        // direction otherwise.
        EXPECT_EQ(r.lightness() - c.colore.lightness() > 0, c.verso > 0) << nome;
        EXPECT_EQ(r.lightness() - c.colore.lightness() < 0, c.verso < 0) << nome;
        if (c.verso != 0 && c.minimo < 21.0) {
            // The hue is compared only for colours with saturation, since Qt gives an achromatic
            // colour the hue -1.
            if (c.colore.hslSaturation() > 0)
                EXPECT_NEAR(r.hslHue(), c.colore.hslHue(), 2) << nome;
            // The least change: one step less would fall short.
            const QColor uno = QColor::fromHsl(c.colore.hslHue(), c.colore.hslSaturation(), r.lightness() - c.verso);
            // Stepping the lightness one unit back toward the original must fall below the
            // minimum, which proves the change is the smallest that works.
            EXPECT_LT(RapportoContrasto(uno, c.contro), c.minimo) << nome;
        }
    }
}
