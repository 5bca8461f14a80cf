// Key preview: a release anywhere in a window reaches its handler once.
#include "support/Supporto.h"
#include "ui/shell/AnteprimaTasti.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {
struct Tasto {
    int codice, shift;
    bool operator==(const Tasto&) const = default;
};
} // namespace

TEST(AnteprimaTasti, RilascioInUnFiglioAggiuntoDopoArrivaUnaVolta)
{
    AssicuraApplicazione();
    QWidget finestra;
    auto* interno = new QWidget(&finestra);
    std::vector<Tasto> visti;
    InstallaAnteprimaTasti(&finestra, [&](int c, int s) { visti.push_back({c, s}); });
    // Added after the preview was installed, two levels down.
    auto* testo = new QLineEdit(interno);
    finestra.show();
    testo->setFocus();
    QApplication::setActiveWindow(&finestra);

    QTest::keyRelease(testo, Qt::Key_F2);
    QTest::keyRelease(testo, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    QTest::keyRelease(testo, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyRelease(testo, Qt::Key_Return);
    QTest::keyPress(testo, Qt::Key_F2); // a press is not a release
    QKeyEvent ripetuto(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(testo, &ripetuto);

    // QTest releases the modifiers after the key, as a keyboard does.
    const std::vector<Tasto> attesi{{TastoF2, 0},
                                    {'X', ShiftMask | CtrlMask | AltMask},
                                    {18, ShiftMask | CtrlMask},
                                    {17, ShiftMask},
                                    {16, 0},
                                    {TastoInvio, 0},
                                    {TastoInvio, 0}};
    EXPECT_EQ(visti, attesi);
}

TEST(AnteprimaTasti, SenzaFuocoInternoLaFinestraStessa)
{
    AssicuraApplicazione();
    QWidget finestra;
    new QPushButton(&finestra);
    std::vector<Tasto> visti;
    InstallaAnteprimaTasti(&finestra, [&](int c, int s) { visti.push_back({c, s}); });
    QTest::keyRelease(&finestra, Qt::Key_F2, Qt::AltModifier);
    const std::vector<Tasto> attesi{{TastoF2, AltMask}, {18, 0}};
    EXPECT_EQ(visti, attesi);
}

TEST(AnteprimaTasti, SegnoDeiTastiPiuEMeno)
{
    // Plus and minus of the keypad and of the main keyboard, shifted or not;
    // every other key (digits, arrows, the keypad's other operators) none.
    const struct {
        int tasto;
        int segno;
    } casi[] = {
        {Qt::Key_Plus, 1},      {Qt::Key_Equal, 1},    {Qt::Key_Minus, -1},   {Qt::Key_Underscore, -1},
        {Qt::Key_Asterisk, 0},  {Qt::Key_Slash, 0},    {Qt::Key_0, 0},        {Qt::Key_Up, 0},
        {Qt::Key_Down, 0},      {Qt::Key_Return, 0},   {Qt::Key_Period, 0},   {0, 0},
    };
    for (const auto& c : casi)
        EXPECT_EQ(SegnoTasto(c.tasto), c.segno) << "key 0x" << std::hex << c.tasto;
}
