// The unit captions of the map pages stand in the narrow strip above the
// grid: at every page font they are written whole, never cut at the top.
#include "ui/maps/ControlliMappa.h"
#include "ui/maps/FixtureMatrix.h"
#include "ui/maps/FrmMatSim.h"
#include "ui/shell/AdattaLista.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/LayoutPrincipale.h"
#include "MisureTesto.h"

#include <QTableWidget>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>

class DidascalieMappa : public FixtureMatrix {
protected:
    void TearDown() override
    {
        DimFontSchede = salvato;
        FixtureMatrix::TearDown();
    }
    static void Intere(const QLabel* l)
    {
        const QFontMetrics fm(l->font());
        EXPECT_LE(fm.height(), l->height()) << l->objectName().toStdString();
        EXPECT_LE(fm.horizontalAdvance(l->text()), l->width()) << l->objectName().toStdString();
    }
    int32_t salvato = DimFontSchede;
};

TEST_F(DidascalieMappa, LargestSizeThatFitsTheBox)
{
    QFont f = QApplication::font();
    f.setPointSizeF(10);
    const QFontMetrics m10(f);
    struct Caso {
        int larghezza, altezza;
        double massimo;
        bool riduce;
    } casi[] = {
        {400, 100, 10, false},                     // room enough: the size asked
        {400, m10.height() - 3, 10, true},         // too low: smaller
        {m10.horizontalAdvance("(x10 rpm)") - 5, 100, 10, true}, // too narrow: smaller
        {2, 2, 10, true},                          // never below the least readable size
    };
    for (const Caso& c : casi) {
        const double p = PuntiCheEntrano(f, "(x10 rpm)", c.larghezza, c.altezza, c.massimo);
        if (!c.riduce) {
            EXPECT_EQ(p, c.massimo);
            continue;
        }
        EXPECT_LT(p, c.massimo);
        EXPECT_GE(p, PuntiMinimiLeggibili);
        if (p > PuntiMinimiLeggibili) {
            QFont g = f;
            g.setPointSizeF(p);
            EXPECT_LE(QFontMetrics(g).height(), c.altezza);
            EXPECT_LE(QFontMetrics(g).horizontalAdvance("(x10 rpm)"), c.larghezza);
        }
    }
}

TEST_F(DidascalieMappa, UnitCaptionsWholeOnBothPagesAtEveryPageFont)
{
    Apri();
    FrmMatSim sim;
    sim.show();
    // The page sizes of 1024 x 768 up to 1920 x 1080 with the fonts the
    // main window gives them.
    const struct {
        QSize pagina;
        int punti;
    } casi[] = {{{996, 552}, 9}, {{1246, 578}, 10}, {{1246, 578}, 12}, {{1890, 860}, 12}};
    for (const auto& c : casi) {
        DimFontSchede = c.punti;
        for (QWidget* w : {static_cast<QWidget*>(frm.get()), static_cast<QWidget*>(&sim)}) {
            w->resize(c.pagina - QSize(1, 1));
            w->resize(c.pagina);
        }
        for (const PaginaGrigliaMappa* p : {static_cast<PaginaGrigliaMappa*>(frm.get()),
                                            static_cast<PaginaGrigliaMappa*>(&sim)}) {
            Intere(p->Lblms);
            Intere(p->LblRpm);
            EXPECT_LE(p->Lblms->font().pointSizeF(), c.punti);
            EXPECT_LE(QFontMetrics(p->Chk64->font()).horizontalAdvance(p->Chk64->text()), p->Chk64->RettangoloTesto().width());
        }
    }
}

// The fine-resolution box says half a unit as the grid writes its halves:
// with the separator of the computer's regional settings, whatever the page's
// language ("0.5" under a decimal point, "0,5" under a decimal comma).
TEST_F(DidascalieMappa, FineStepCaptionTakesTheDecimalSeparator)
{
    const QString salvatoSeparatore = SeparatoreDecimale;
    for (const char* separatore : {".", ","}) {
        SeparatoreDecimale = QString::fromLatin1(separatore);
        FrmMatSim sim;
        EXPECT_EQ(sim.Chk64->text(), QStringLiteral("-/+ 0") + SeparatoreDecimale + QStringLiteral("5"));
    }
    SeparatoreDecimale = salvatoSeparatore;
}

// The selected cell's digit reads on the selection's colour at every page
// size, measured as the fit check measures a drawn text: at 1024 x 768 the
// grid's font is at its smallest, and the thin strokes of a small white
// digit never come out full white.
TEST_F(DidascalieMappa, TheSelectedCellsDigitReadsAtEveryPageSize)
{
    Apri();
    frm->show();
    // The operating cell's red lies elsewhere.
    Messaggi[1].Valore[50] = 10;
    Messaggi[1].Valore[51] = 10;
    frm->AggiornaCursMappa();
    const struct {
        QSize pagina;
        int punti;
    } casi[] = {{{996, 552}, 9}, {{1246, 578}, 10}, {{1890, 860}, 12}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.pagina.width()));
        DimFontSchede = c.punti;
        frm->resize(c.pagina - QSize(1, 1));
        frm->resize(c.pagina);
        QTableWidget* g = frm->GrdInj;
        for (const char* cifra : {"2", "1", "-3"}) {
            SCOPED_TRACE(cifra);
            g->item(1, 1)->setText(QString::fromLatin1(cifra));
            g->setCurrentCell(1, 1);
            g->clearSelection();
            g->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
            const QPixmap p = g->viewport()->grab();
            QImage figura = p.toImage().convertToFormat(QImage::Format_RGB32);
            const qreal scala = p.devicePixelRatio();
            const QRect cella = g->visualRect(g->model()->index(1, 1)).adjusted(1, 1, -1, -1);
            const QRect inPixel(cella.topLeft() * scala, cella.size() * scala);
            const InchiostroSfondo m = MisuraInchiostro(figura, QRegion(inPixel));
            ASSERT_GT(m.pixel, 0);
            EXPECT_NE(m.inchiostro, m.sfondo) << "no digit drawn";
            EXPECT_GE(RapportoContrasto(m.inchiostro, m.sfondo), ContrastoMinimoTestoPiccolo)
                << m.inchiostro.name().toStdString() << " on " << m.sfondo.name().toStdString() << " at "
                << g->font().pointSizeF() << " pt";
        }
    }
}
