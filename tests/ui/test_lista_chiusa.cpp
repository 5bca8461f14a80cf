// A closed setting list changes only through its open list.
#include "support/Supporto.h"
#include "ui/shell/ListaChiusa.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

TEST(ListaChiusa, WheelStepsAndTypingAreSwallowedOpeningKeysAreNot)
{
    AssicuraApplicazione();
    QComboBox lista;
    lista.addItems({"800", "1000", "1200"});
    lista.setCurrentIndex(1);
    // Installs the guard under test before the list is shown; from here on the wheel, the
    // navigation keys and typed text must all leave the current item at index 1, "1000".
    ProteggiListaChiusa(&lista);
    int scritture = 0;
    QObject::connect(&lista, &QComboBox::activated, [&](int) { ++scritture; });
    lista.show();

    // One wheel notch towards the user (angle delta -120), which a plain combo box turns into a
    // step to the next item.
    QWheelEvent rotella(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&lista, &rotella);
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Right})
        QTest::keyClick(&lista, k);
    // Typed characters would otherwise pick an item by its leading text.
    QTest::keyClicks(&lista, "12");
    EXPECT_EQ(lista.currentIndex(), 1);
    // activated fires on a user choice, so zero shows that no swallowed event reached the list as
    // a selection.
    EXPECT_EQ(scritture, 0);

    // Alt with an arrow, F4 and Space open the list: they pass.
    const struct {
        Qt::Key k;
        Qt::KeyboardModifiers m;
        QString testo;
    } apertura[] = {{Qt::Key_Down, Qt::AltModifier, {}}, {Qt::Key_F4, Qt::NoModifier, {}},
                    {Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")}};
    for (const auto& a : apertura) {
        // Each opening key is passed straight to the filter function instead of being sent, so no
        // pop-up opens during the test; Space carries its text as a real key press does.
        QKeyEvent e(QEvent::KeyPress, a.k, a.m, a.testo);
        EXPECT_FALSE(EventoCheCambiaListaChiusa(&lista, &e)) << a.k;
    }
    // Not a list: nothing is swallowed.
    QWidget altro;
    // The same wheel event aimed at a widget that is no combo box is not counted as a change.
    EXPECT_FALSE(EventoCheCambiaListaChiusa(&altro, &rotella));
}
