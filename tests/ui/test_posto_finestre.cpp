// Where the shrunk adaptivity warning and the raw live-data window go, from
// the main window's layout at the screen sizes fitters have: never over the
// page area, the status bar or the switch replica, always on the screen.
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/PostoFinestre.h"
#include "ui/shell/Twips.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A main window maximised on a screen of `schermo` pixels, with a title bar
// and a border as a desktop draws them, laid out with `riserva` twips kept
// beside the status bar.
struct PrincipaleProva {
    AmbientePrincipale a;
    QRect schede; // the tab strip
};

PrincipaleProva Maximised(const QSize& schermo, int riserva)
{
    constexpr int titolo = 20, bordo = 1;
    PrincipaleProva p;
    p.a.schermo = QRect(QPoint(0, 0), schermo);
    p.a.principale = p.a.schermo;
    p.a.cliente = p.a.principale.adjusted(bordo, titolo, -bordo, -bordo);
    RettangoliLayout attuali{};
    attuali[LayFrmCommutatore] = {0, 0, 1320, 1350}; // the replica's own size
    attuali[LayFrmSchermate] = {0, 0, 9000, 900};
    const EsitoLayout e = LayoutPrincipale(Twips(schermo.width()), Twips(schermo.height()), attuali, 0, riserva);
    EXPECT_TRUE(e.eseguito);
    const auto schermata = [&](FinestraLayout f) {
        return RettangoloPixel(e.finestre[f].Rect()).translated(p.a.cliente.topLeft());
    };
    p.a.pagina = schermata(LayCornicePagina) | schermata(LayOmbraPagina) | schermata(LayFrmGenerale);
    p.a.barra = schermata(LayFrmBar);
    p.a.commutatore = schermata(LayFrmCommutatore);
    p.schede = schermata(LayFrmSchermate);
    return p;
}

const QSize Schermi[] = {{1024, 768}, {1280, 800}, {1366, 768}, {1920, 1080}};

} // namespace

TEST(LayoutPrincipale, LaRiservaAccantoAllaBarraLaSpostaADestra)
{
    RettangoliLayout attuali{};
    attuali[LayFrmCommutatore] = {0, 0, 1320, 1350};
    attuali[LayFrmSchermate] = {0, 0, 9000, 900};
    const EsitoLayout senza = LayoutPrincipale(15360, 11520, attuali, 0);
    const EsitoLayout con = LayoutPrincipale(15360, 11520, attuali, 0, 3000);
    const RettTwips a = senza.finestre[LayFrmBar], b = con.finestre[LayFrmBar];
    EXPECT_EQ(b.Left, a.Left + 3000);
    EXPECT_EQ(b.Width, a.Width - 3000);
    EXPECT_EQ(b.Left + b.Width, a.Left + a.Width) << "the bar's right end stays";
    EXPECT_EQ(b.Top, a.Top);
    EXPECT_EQ(b.Height, a.Height);
    for (int f = 0; f < NumeroFinestreLayout; ++f)
        if (f != LayFrmBar)
            EXPECT_EQ(con.finestre[f], senza.finestre[f]) << f;
    EXPECT_EQ(RiservaBarraPerAvviso(0), 0);
    EXPECT_EQ(RiservaBarraPerAvviso(200), 3000 + SpazioAvvisoRidotto);
}

TEST(PostoAvvisoRidotto, NellaRiservaAccantoAllaBarraAOgniMisura)
{
    // The shrunk window with its frame: the design size, an Italian caption's
    // wider button, and a desktop with a tall title bar.
    const QSize finestre[] = {{195, 93}, {217, 93}, {260, 110}};
    for (const QSize& s : Schermi)
        for (const QSize& f : finestre) {
            SCOPED_TRACE(QStringLiteral("screen %1x%2, window %3x%4")
                             .arg(s.width()).arg(s.height()).arg(f.width()).arg(f.height()).toStdString());
            const PrincipaleProva p = Maximised(s, RiservaBarraPerAvviso(f.width()));
            const QRect r = PostoAvvisoRidotto(f, p.a);
            EXPECT_EQ(r.size(), f);
            EXPECT_TRUE(p.a.schermo.contains(r));
            EXPECT_TRUE(p.a.cliente.contains(r)) << "inside the main window";
            EXPECT_FALSE(r.intersects(p.a.pagina)) << "over the page area";
            EXPECT_FALSE(r.intersects(p.a.barra)) << "over the status bar";
            EXPECT_FALSE(r.intersects(p.a.commutatore)) << "over the switch replica";
            EXPECT_FALSE(r.intersects(p.schede));
            // At the bar's left end, in its row.
            EXPECT_LT(r.right(), p.a.barra.left());
            EXPECT_GT(r.left(), p.a.commutatore.right());
            EXPECT_LE(r.top(), p.a.barra.bottom());
            EXPECT_GE(r.bottom(), p.a.barra.top());

            // The room is what the layout keeps: without it the window
            // could only go over the page or the bar.
            const PrincipaleProva senza = Maximised(s, 0);
            const QRect q = PostoAvvisoRidotto(f, senza.a);
            EXPECT_TRUE(q.intersects(senza.a.pagina) || q.intersects(senza.a.barra));
        }
}

TEST(PostoAvvisoRidotto, SenzaBarraOSenzaRiserva)
{
    const QSize f(195, 93);
    AmbientePrincipale a;
    a.schermo = QRect(0, 0, 1280, 800);
    a.principale = a.schermo;
    a.cliente = QRect(0, 20, 1280, 780);
    // No status bar: the main window's bottom left.
    EXPECT_EQ(PostoAvvisoRidotto(f, a), QRect(QPoint(15, 800 - 93 - 15), f));
    // A bar with no room beside it: under its texts when the screen has room.
    a.barra = QRect(100, 500, 1100, 120);
    a.testiBarra = {QRect(110, 540, 100, 20)};
    a.commutatore = QRect(4, 510, 88, 90);
    EXPECT_EQ(PostoAvvisoRidotto(f, a), QRect(QPoint(115, 563), f));
}

TEST(PostoDatiLive, AccantoAllaPrincipaleODentroLaPaginaADestra)
{
    const int larghezza = 186;
    // Beside a main window that leaves room on the screen: right, else left.
    AmbientePrincipale a;
    a.schermo = QRect(0, 0, 1920, 1080);
    a.principale = QRect(100, 50, 1200, 800);
    EXPECT_EQ(PostoDatiLive(larghezza, a), QRect(1300, 50, larghezza, 800));
    a.principale = QRect(600, 50, 1320, 800);
    EXPECT_EQ(PostoDatiLive(larghezza, a), QRect(600 - larghezza, 50, larghezza, 800));

    // Maximised: inside the page area at its right edge, from its top (which
    // the tab strip's foot overlaps by design) to its foot: over no part of
    // the bar and not the switch.
    for (const QSize& s : Schermi) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()).toStdString());
        const PrincipaleProva p = Maximised(s, 0);
        const QRect r = PostoDatiLive(larghezza, p.a);
        EXPECT_EQ(r.width(), larghezza);
        EXPECT_TRUE(p.a.schermo.contains(r));
        EXPECT_TRUE(p.a.pagina.contains(r));
        EXPECT_EQ(r.right(), p.a.pagina.right());
        EXPECT_EQ(r.top(), p.a.pagina.top());
        EXPECT_EQ(r.bottom(), std::min(p.a.pagina.bottom(), p.a.barra.top() - 1));
        EXPECT_FALSE(r.intersects(p.a.barra));
        EXPECT_FALSE(r.intersects(p.a.commutatore));
    }
}

TEST(PostoDatiLive, AccantoAlPopupPiuLargoSenzaCoprirlo)
{
    // The pop-up pages as the selection centres them in the main window's
    // inside: the compensation tables (682 x 569) and the error pop-up
    // (695 x 387) are the widest.
    const int larghezza = 186, minima = 122;
    const QSize popup[] = {{682, 569}, {695, 387}, {483, 229}};
    for (const QSize& s : Schermi) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()).toStdString());
        PrincipaleProva p = Maximised(s, 0);
        for (const QSize& d : popup)
            p.a.popup << QRect(p.a.cliente.topLeft() + QPoint((p.a.cliente.width() - d.width()) / 2,
                                                              (p.a.cliente.height() - d.height()) / 2 - 30),
                               d);
        const QRect r = PostoDatiLive(larghezza, p.a, minima);
        for (const QRect& q : p.a.popup)
            EXPECT_FALSE(r.intersects(q)) << "over a pop-up page";
        EXPECT_LE(r.width(), larghezza);
        EXPECT_GE(r.width(), minima);
        EXPECT_EQ(r.right(), p.a.pagina.right());
        EXPECT_EQ(r.top(), p.a.pagina.top());
        EXPECT_FALSE(r.intersects(p.a.barra));
        // Where the strip is wide enough it keeps its own width.
        const int libera = p.a.pagina.right() - p.a.popup[1].right() - 1;
        EXPECT_EQ(r.width(), std::min(larghezza, libera));
    }
    // No room of the least width beside the pop-up: its own width, at the
    // page's right edge (the fitter moves it).
    PrincipaleProva p = Maximised(QSize(1024, 768), 0);
    p.a.popup << QRect(p.a.pagina.left() + 10, p.a.pagina.top() + 10, p.a.pagina.width() - 60, 300);
    const QRect r = PostoDatiLive(larghezza, p.a, minima);
    EXPECT_EQ(r.width(), larghezza);
    EXPECT_EQ(r.right(), p.a.pagina.right());
    // Without a least width asked, as before.
    EXPECT_EQ(PostoDatiLive(larghezza, p.a).width(), larghezza);
}

TEST(PostoFinestraPropria, AccantoLiberoOdoveCopreMeno)
{
    const QSize f(352, 150);
    // Beside a main window that leaves room on the screen: right, else
    // left, level with the page's top.
    AmbientePrincipale a;
    a.schermo = QRect(0, 0, 1920, 1080);
    a.principale = QRect(100, 50, 1200, 800);
    a.pagina = QRect(110, 120, 1180, 600);
    EXPECT_EQ(PostoFinestraPropria(f, a, {}), QRect(QPoint(1300, 120), f));
    a.principale = QRect(600, 50, 1320, 800);
    a.pagina = QRect(610, 120, 1300, 600);
    EXPECT_EQ(PostoFinestraPropria(f, a, {}), QRect(QPoint(600 - f.width(), 120), f));

    for (const QSize& s : Schermi) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(s.width()).arg(s.height()).toStdString());
        const PrincipaleProva p = Maximised(s, 0);
        const QRect area = AreaFinestrePropria(p.a);
        EXPECT_TRUE(p.a.pagina.contains(area));
        EXPECT_FALSE(area.intersects(p.a.barra));
        // A free page: its bottom right corner, clear of the bar and the tabs.
        const QRect r = PostoFinestraPropria(f, p.a, {});
        EXPECT_EQ(r.bottomRight(), area.bottomRight());
        EXPECT_FALSE(r.intersects(p.a.barra));
        EXPECT_FALSE(r.intersects(p.a.commutatore));
        // Texts in that corner: the nearest free room, covering none of them.
        const QList<QRect> testi = {QRect(area.right() - 400, area.bottom() - 200, 400, 200),
                                    QRect(area.left(), area.top(), 300, area.height())};
        const QRect libero = PostoFinestraPropria(f, p.a, testi);
        EXPECT_TRUE(area.contains(libero));
        for (const QRect& t : testi)
            EXPECT_FALSE(libero.intersects(t));
        // No free room: where it covers least, inside the page area.
        QList<QRect> pieno;
        for (int y = area.top(); y < area.bottom(); y += 40)
            pieno << QRect(area.left(), y, area.width(), y < area.top() + 200 ? 10 : 30);
        const QRect meno = PostoFinestraPropria(f, p.a, pieno);
        EXPECT_TRUE(area.contains(meno));
        const auto coperto = [&](const QRect& r) {
            qint64 a = 0;
            for (const QRect& t : pieno)
                a += qint64(r.intersected(t).width()) * r.intersected(t).height();
            return a;
        };
        EXPECT_LT(meno.top(), area.top() + 200) << "where the texts are thinnest";
        EXPECT_LT(coperto(meno), coperto(QRect(area.bottomRight() - QPoint(f.width() - 1, f.height() - 1), f)));
        EXPECT_FALSE(meno.intersects(p.a.barra));
    }
}
