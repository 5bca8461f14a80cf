// A page's list makes its pop-up only when it is needed, and measures, opens
// and shows its font as Qt's own list does.
#include "support/Supporto.h"
#include "ui/shell/ListaLeggera.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The pop-up container is a pop-up window the list owns.
bool HaPopup(const QComboBox& lista)
{
    // Only direct children are searched, so neither a deeper pop-up window nor a non-pop-up child
    // counts.
    for (const QWidget* w : lista.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->windowType() == Qt::Popup)
            return true;
    return false;
}

QFont Carattere(double punti, bool grassetto = false)
{
    // Starting from the application font means only size and weight differ between cases, and both
    // lists receive the identical font.
    QFont f = QApplication::font();
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

} // namespace

TEST(ListaLeggera, MisuraComeLaListaDiQtDopoOgniCambioDiCarattere)
{
    AssicuraApplicazione();
    const struct {
        const char* caso;
        QStringList voci;
        QComboBox::SizeAdjustPolicy politica;
        bool modificabile;
        bool misurataPrima; // the size hint asked before the font changes
    } casi[] = {
        {"plain", {"800", "1000", "1200"}, QComboBox::AdjustToContentsOnFirstShow, false, false},
        {"measured before", {"800", "1000", "1200"}, QComboBox::AdjustToContentsOnFirstShow, false, true},
        {"long items", {"Resistive 90-0 Ohm inverted", "Off"}, QComboBox::AdjustToContents, false, true},
        {"minimum length", {"A", "B"}, QComboBox::AdjustToMinimumContentsLengthWithIcon, false, true},
        {"empty", {}, QComboBox::AdjustToContentsOnFirstShow, false, true},
        {"editable", {"1", "22"}, QComboBox::AdjustToContentsOnFirstShow, true, true},
    };
    for (const auto& c : casi) {
        QWidget pagina;
        // The plain Qt list and ListaLeggera share a parent and get identical calls, so any size
        // difference comes from ListaLeggera; index 0 is the reference.
        std::unique_ptr<QComboBox> liste[] = {std::make_unique<QComboBox>(&pagina),
                                              std::make_unique<ListaLeggera>(&pagina)};
        for (auto& l : liste) {
            l->setEditable(c.modificabile);
            l->addItems(c.voci);
            l->setSizeAdjustPolicy(c.politica);
            // A minimum length of 1 is set only for the policy that uses it; the other policies
            // get 0.
            l->setMinimumContentsLength(c.politica == QComboBox::AdjustToMinimumContentsLengthWithIcon ? 1 : 0);
            // Asking here means a size measured in the old font already exists when the font
            // changes, and the new font must replace it.
            if (c.misurataPrima)
                l->sizeHint();
        }
        // Order alternates: 14 pt asks the full hint first, 7 pt bold the minimum first, 10 pt the
        // full first again, so both orders are checked right after a font change.
        bool minimaPrima = false; // a layout may ask for the least size first
        for (const QFont& f : {Carattere(14), Carattere(7, true), Carattere(10)}) {
            for (auto& l : liste)
                l->setFont(f);
            if (minimaPrima)
                EXPECT_EQ(liste[1]->minimumSizeHint(), liste[0]->minimumSizeHint()) << c.caso;
            EXPECT_EQ(liste[1]->sizeHint(), liste[0]->sizeHint()) << c.caso << ", " << f.pointSizeF() << " pt";
            EXPECT_EQ(liste[1]->minimumSizeHint(), liste[0]->minimumSizeHint()) << c.caso;
            minimaPrima = !minimaPrima;
        }
    }
}

TEST(ListaLeggera, IlPopupSiFaQuandoSiApreColCarattereDellaLista)
{
    AssicuraApplicazione();
    QWidget pagina;
    pagina.resize(300, 200);
    auto* lista = new ListaLeggera(&pagina);
    lista->addItems({"800", "1000", "1200"});
    lista->setGeometry(10, 10, 120, 24);
    pagina.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pagina));

    lista->setFont(Carattere(15));
    lista->setFont(Carattere(9, true));
    // Two font changes with the list closed still leave no pop-up child, so the font has to wait
    // until the pop-up is made.
    EXPECT_FALSE(HaPopup(*lista)) << "a new font alone makes no pop-up";

    // Opening makes the pop-up, whose view must be visible and carry the last font set, 9 pt bold,
    // not the earlier 15 pt.
    lista->showPopup();
    ASSERT_TRUE(HaPopup(*lista));
    EXPECT_TRUE(lista->view()->isVisible());
    EXPECT_EQ(lista->view()->font(), lista->font());
    lista->hidePopup();

    // Made, the pop-up follows the list's later fonts.
    lista->setFont(Carattere(12));
    // Once the pop-up exists, a font change reaches its view at once, before any reopening.
    EXPECT_EQ(lista->view()->font(), lista->font());
    lista->showPopup();
    EXPECT_EQ(lista->view()->font(), lista->font());
    lista->hidePopup();

    // A pop-up made by asking for the view, after a font change kept aside.
    ListaLeggera altra(&pagina);
    altra.addItems({"A", "B"});
    altra.setFont(Carattere(13, true));
    EXPECT_FALSE(HaPopup(altra));
    // view() alone builds the pop-up, and it must take the 13 pt bold font that was set while no
    // pop-up existed.
    EXPECT_EQ(altra.view()->font(), altra.font());
}

TEST(ListaLeggera, IlPopupApertoSiVedeComeQuelloDiQt)
{
    AssicuraApplicazione();
    QWidget pagina;
    pagina.resize(400, 200);
    QComboBox qt(&pagina);
    ListaLeggera leggera(&pagina);
    for (QComboBox* l : {&qt, static_cast<QComboBox*>(&leggera)}) {
        l->addItems({"800", "1000", "Resistive 90-0 Ohm inverted"});
        l->setCurrentIndex(1);
        l->resize(120, 24);
    }
    qt.move(10, 10);
    leggera.move(200, 10);
    pagina.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pagina));
    // The fonts change only after the page is exposed, so both lists change font while already on
    // screen.
    for (QComboBox* l : {&qt, static_cast<QComboBox*>(&leggera)})
        l->setFont(Carattere(11, true));

    QImage immagini[2];
    int i = 0;
    for (QComboBox* l : {&qt, static_cast<QComboBox*>(&leggera)}) {
        l->showPopup();
        QWidget* popup = l->view()->window();
        ASSERT_TRUE(popup->isVisible());
        // Each pop-up is grabbed while open and closed before the next opens, so a single pop-up
        // window exists at a time.
        immagini[i++] = popup->grab().toImage();
        l->hidePopup();
    }
    ASSERT_FALSE(immagini[0].isNull());
    EXPECT_EQ(immagini[0].size(), immagini[1].size());
    // Pixel equality: each grab covers only its own window, so the different x positions of the
    // lists do not matter.
    EXPECT_TRUE(immagini[0] == immagini[1]) << "the open lists look alike";
    // The closed lists must match too, both showing "1000" in 11 pt bold.
    EXPECT_EQ(qt.grab().toImage(), leggera.grab().toImage()) << "the closed lists look alike";
}
