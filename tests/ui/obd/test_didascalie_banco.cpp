// The bank captions of the OBD page are narrow: their text keeps to one line
// by taking a smaller font, never below 70 % of the page's size.
#include "FixtureObd.h"
#include "ui/obd/FrmObdLayout.h"
#include "ui/shell/Aspetto.h"

#include <QFontMetrics>

namespace {

TEST(DidascalieBanco, PiccoloQuantoBastaPerUnaRiga)
{
    AssicuraApplicazione();
    const QFont base = CarattereProgetto(10);
    const int serve = QFontMetrics(base).horizontalAdvance(QStringLiteral("Bank 1"));
    struct Caso {
        int larghezza;
        const char* cosa;
    };
    for (const Caso& c : {Caso{serve + 40, "ample room: the page's size"}, Caso{serve + 4, "just enough"},
                          Caso{serve * 85 / 100, "a little short"}, Caso{serve / 3, "far too short"}}) {
        const double dim = DimFontSuUnaRiga(base, QStringLiteral("Bank 1"), c.larghezza);
        QFont f = base;
        f.setPointSizeF(dim);
        const bool entra = QFontMetrics(f).horizontalAdvance(QStringLiteral("Bank 1")) <= c.larghezza - 4;
        EXPECT_LE(dim, 10.0) << c.cosa;
        EXPECT_GE(dim, 7.0) << c.cosa;
        if (c.larghezza >= serve + 4)
            EXPECT_EQ(dim, 10.0) << c.cosa;
        else if (c.larghezza > serve / 2)
            EXPECT_TRUE(entra) << c.cosa << ": " << dim;
        else
            EXPECT_EQ(dim, 7.0) << c.cosa << ": the smallest, the label wraps";
        // The largest size that fits: half a point more would not.
        if (entra && dim < 10.0) {
            f.setPointSizeF(dim + 0.5);
            EXPECT_GT(QFontMetrics(f).horizontalAdvance(QStringLiteral("Bank 1")), c.larghezza - 4) << c.cosa;
        }
    }
}

using DidascalieBancoPagina = FixtureObd;

// At the sizes the page has beside the column, "Bank 1" reads on one line
// and follows a new text at the next layout.
TEST_F(DidascalieBancoPagina, UnaRigaAncheNellaPaginaStretta)
{
    Apri(QSize(500, 600));
    for (QLabel* l : {pagina->LblStatusB1, pagina->LblStatusB2})
        l->setText(l == pagina->LblStatusB1 ? QStringLiteral("Bank 1") : QStringLiteral("Bank 2"));
    for (QSize s : {QSize(620, 700), QSize(500, 650)}) {
        pagina->resize(s);
        QApplication::processEvents();
        for (QLabel* l : {pagina->LblStatusB1, pagina->LblStatusB2}) {
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width()) << s.width();
            EXPECT_LE(l->font().pointSizeF(), DimFontSchede);
            EXPECT_GE(l->font().pointSizeF(), DimFontSchede * 0.7);
        }
        // The value boxes keep their size.
        EXPECT_EQ(pagina->LblPidVal03_B1->font().pointSizeF(), DimFontSchede + 2);
    }
}

} // namespace
