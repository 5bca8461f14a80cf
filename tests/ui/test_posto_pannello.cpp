// The free place of a developer panel over a page's texts.
#include "ui/shell/PostoPannello.h"

#include <gtest/gtest.h>

namespace {

TEST(PostoLibero, NearestFreeCornerOnTheGrid)
{
    const QRect pagina(0, 0, 400, 300);
    const QSize pannello(100, 80);
    const struct {
        const char* caso;
        QList<QRect> testi;
        int margine;
        std::optional<QPoint> atteso;
    } casi[] = {
        {"nothing in the way: the designed place", {QRect(200, 200, 50, 20)}, 0, QPoint(8, 8)},
        {"a caption under it: just below it", {QRect(0, 0, 400, 40)}, 0, QPoint(8, 40)},
        {"a caption under it, a margin asked: the margin below it", {QRect(0, 0, 400, 40)}, 4, QPoint(8, 44)},
        {"a column of captions: just right of it", {QRect(0, 0, 150, 300)}, 0, QPoint(152, 8)},
        // A band just as high as the panel between two rows of captions (the
        // Italian captions on a small screen): the panel touches them rather
        // than going back over the first one.
        {"no room for the margin: touching", {QRect(0, 0, 400, 40), QRect(0, 120, 400, 180)}, 4, QPoint(8, 40)},
        {"the page full: none", {QRect(0, 0, 400, 300)}, 4, std::nullopt},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const std::optional<QPoint> p = PostoLibero(pagina, pannello, QPoint(8, 8), c.testi, 4, c.margine);
        EXPECT_EQ(p, c.atteso);
        if (p) {
            EXPECT_TRUE(pagina.contains(QRect(*p, pannello)));
            for (const QRect& t : c.testi)
                EXPECT_FALSE(t.intersects(QRect(*p, pannello)));
        }
    }
    EXPECT_EQ(PostoLibero(pagina, QSize(500, 10), QPoint(0, 0), {}, 4), std::nullopt) << "wider than the page";
    EXPECT_EQ(PostoLibero(pagina, pannello, QPoint(0, 0), {}, 0), std::nullopt) << "no grid";
}

} // namespace
