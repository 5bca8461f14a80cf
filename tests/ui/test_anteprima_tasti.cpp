// Key preview: a release anywhere in a window reaches its handler once.
#include "support/Supporto.h"
#include "ui/shell/AnteprimaTasti.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <string>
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

namespace {

// A main window as the program has it: the key column (frame), two pages
// side by side of which one is in front, each with a control that can take
// the focus and one it loses it to.
struct FinestraConPagine {
    QWidget finestra;
    QWidget* colonna;
    QPushButton* tastoColonna;
    QWidget* dietro; // a page hidden behind the one in front
    QLineEdit* testoDietro;
    QWidget* davanti;
    QLineEdit* testoDavanti;
    QPushButton* ok;
    std::vector<std::string> visti;

    FinestraConPagine()
    {
        finestra.resize(400, 300);
        colonna = new QWidget(&finestra);
        colonna->setGeometry(0, 0, 80, 300);
        tastoColonna = new QPushButton(QStringLiteral("F2"), colonna);
        tastoColonna->setFocusPolicy(Qt::ClickFocus);
        dietro = new QWidget(&finestra);
        dietro->setGeometry(80, 0, 320, 300);
        testoDietro = new QLineEdit(dietro);
        davanti = new QWidget(&finestra);
        davanti->setGeometry(80, 0, 320, 300);
        testoDavanti = new QLineEdit(davanti);
        ok = new QPushButton(QStringLiteral("Ok"), davanti);
        ok->setGeometry(0, 40, 80, 30);
        ok->setFocusPolicy(Qt::StrongFocus);
        auto registra = [this](const char* chi) {
            return [this, chi](int codice, int) { visti.push_back(std::string(chi) + ":" + std::to_string(codice)); };
        };
        // The column passes its keys on to the page in front, as the
        // program's frame does.
        InstallaAnteprimaTasti(
            colonna,
            [this](int codice, int shift) {
                visti.push_back("column:" + std::to_string(codice));
                PassaAllaPaginaDavanti(colonna, codice, shift);
            },
            RuoloAnteprima::Contorno);
        InstallaAnteprimaTasti(dietro, registra("behind"));
        InstallaAnteprimaTasti(davanti, registra("front"));
        finestra.show();
        finestra.activateWindow();
    }
};

} // namespace

// The key a page says it answers reaches that page, once, whatever was
// clicked before: a control of its own, one hidden or switched off since it
// took the focus (as the calibration's Ok once it is answered), the key
// column where the program parks the focus, a control of the column hidden
// or switched off, a page hidden since, or nothing. A working control of
// the column gives it to the column first, which passes it on to the page. Keys come from the window system,
// delivered where the focus is.
TEST(AnteprimaTasti, LaPaginaDavantiHaIlTastoOvunqueSiaIlFuoco)
{
    AssicuraApplicazione();
    const struct {
        const char* caso;
        std::function<void(FinestraConPagine&)> prepara;
        std::vector<std::string> attesi;
    } casi[] = {
        {"a control of the page", [](FinestraConPagine& f) { f.testoDavanti->setFocus(); }, {"front:27"}},
        {"its Ok, hidden after the click",
         [](FinestraConPagine& f) {
             f.ok->setFocus();
             QTest::mouseClick(f.ok, Qt::LeftButton);
             f.ok->hide();
         },
         {"front:27"}},
        {"its Ok, hidden with nothing else to take the focus",
         [](FinestraConPagine& f) {
             f.testoDavanti->setEnabled(false);
             f.tastoColonna->setEnabled(false);
             f.ok->setFocus();
             f.ok->hide();
         },
         {"front:27"}},
        {"its Ok, switched off",
         [](FinestraConPagine& f) {
             f.ok->setFocus();
             f.ok->setEnabled(false);
         },
         {"front:27"}},
        {"the key column itself, where the program parks the focus",
         [](FinestraConPagine& f) { f.colonna->setFocus(); }, {"front:27"}},
        {"a working control of the column, where the fitter put the focus: the column's first",
         [](FinestraConPagine& f) { f.tastoColonna->setFocus(); }, {"column:27", "front:27"}},
        {"a control of the column, hidden since",
         [](FinestraConPagine& f) {
             f.tastoColonna->setFocus();
             f.tastoColonna->hide();
         },
         {"front:27"}},
        {"the key column, switched off",
         [](FinestraConPagine& f) {
             f.tastoColonna->setFocus();
             f.colonna->setEnabled(false);
         },
         {"front:27"}},
        {"a page hidden since",
         [](FinestraConPagine& f) {
             f.dietro->show();
             f.dietro->raise();
             f.testoDietro->setFocus();
             f.dietro->hide();
         },
         {"front:27"}},
        {"nothing",
         [](FinestraConPagine& f) {
             if (QWidget* w = f.finestra.focusWidget())
                 w->clearFocus();
         },
         {"front:27"}},
        {"the page switched off (a pop-up locks it): the column's",
         [](FinestraConPagine& f) {
             f.tastoColonna->setFocus();
             f.davanti->setEnabled(false);
         },
         {"column:27"}},
        {"no page in front: the column's",
         [](FinestraConPagine& f) {
             f.testoDavanti->setFocus();
             f.davanti->hide();
         },
         {"column:27"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        FinestraConPagine f;
        f.dietro->hide();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.finestra)) << "the window was not activated";
        c.prepara(f);
        f.visti.clear();
        QTest::keyClick(f.finestra.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(f.visti, c.attesi);
    }
}
