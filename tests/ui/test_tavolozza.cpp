// Texts on controls that are switched off: one rule for the whole program,
// set with the application's palette, followed by the widgets that give
// themselves colours of their own.
#include "FixtureMdi.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/Tavolozza.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The colour a disabled widget's text is drawn in and the colour under it,
// as the style draws them: a button or a drop-down list on its button face,
// a field or a list on its base, a label, a check box or a frame's title on
// the window of the nearest widget that fills its own background.
struct TestoSuFondo {
    QColor testo, sfondo;
};

QPalette::ColorGroup Gruppo(const QWidget* w)
{
    if (!w->isEnabled())
        return QPalette::Disabled;
    return w->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
}

TestoSuFondo ComeDisegnato(QWidget* w)
{
    const QPalette& p = w->palette();
    auto coppia = [&](QPalette::ColorRole testo, QPalette::ColorRole sfondo) {
        return TestoSuFondo{p.color(QPalette::Disabled, testo), p.color(QPalette::Disabled, sfondo)};
    };
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->isEditable() ? coppia(QPalette::Text, QPalette::Base) : coppia(QPalette::ButtonText, QPalette::Button);
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
        return coppia(QPalette::ButtonText, QPalette::Button);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w))
        return coppia(QPalette::Text, QPalette::Base);
    QWidget* fondo = w;
    while (!fondo->isWindow() && !fondo->autoFillBackground())
        fondo = fondo->parentWidget();
    return TestoSuFondo{p.color(QPalette::Disabled, QPalette::WindowText),
                        fondo->palette().color(Gruppo(fondo), QPalette::Window)};
}

std::string Nome(const QWidget* w) { return w->objectName().toStdString(); }

} // namespace

TEST(Tavolozza, IlGrigioDellaPiattaformaDiventaLeggibileESoloQuanto)
{
    struct Caso {
        QColor grigio, sfondo;
        bool cambia;
        bool piuScuro;
    };
    // The platform's grey (190) on its window (239), on white, on yellow; a
    // grey that reads already; a dark background, one a little darker; a text
    // lighter than its light background (the demo car's window).
    for (const Caso& c : {Caso{QColor(190, 190, 190), QColor(239, 239, 239), true, true},
                          Caso{QColor(190, 190, 190), QColor(255, 255, 0), true, true},
                          Caso{QColor(190, 190, 190), QColor(255, 255, 255), true, true},
                          Caso{QColor(100, 100, 100), QColor(255, 255, 255), false, false},
                          Caso{QColor(100, 100, 100), QColor(239, 239, 239), false, false},
                          Caso{QColor(60, 60, 60), QColor(20, 20, 20), true, false},
                          Caso{QColor(80, 80, 80), QColor(40, 40, 40), true, false},
                          Caso{QColor(255, 255, 255), QColor(220, 220, 220), true, true}}) {
        const QColor t = TestoDisabilitatoLeggibile(c.grigio, c.sfondo);
        const std::string nome = c.grigio.name().toStdString() + " on " + c.sfondo.name().toStdString();
        EXPECT_GE(RapportoContrasto(t, c.sfondo), ContrastoTestoDisabilitato) << nome;
        EXPECT_EQ(t != c.grigio, c.cambia) << nome;
        if (c.cambia) {
            EXPECT_EQ(t.lightness() < c.grigio.lightness(), c.piuScuro) << nome;
            // No further than it needs: a little less would fall short.
            EXPECT_LT(RapportoContrasto(t, c.sfondo), ContrastoTestoDisabilitato + 0.05) << nome;
        }
        // Still plainly paler than an enabled text.
        EXPECT_LT(RapportoContrasto(t, c.sfondo),
                  0.5 * std::max(RapportoContrasto(Qt::black, c.sfondo), RapportoContrasto(Qt::white, c.sfondo)))
            << nome;
    }
}

TEST(Tavolozza, OgniTestoDisabilitatoDellaTavolozzaSiLegge)
{
    // The platform's palette: light grey texts on every disabled background.
    QPalette p(QColor(239, 239, 239));
    for (const CoppiaTesto& c : CoppieTesto)
        p.setColor(QPalette::Disabled, c.testo, QColor(190, 190, 190));
    p.setColor(QPalette::Active, QPalette::Text, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, Qt::white);
    const QPalette q = TavolozzaDisabilitatiLeggibili(p);
    for (const CoppiaTesto& c : CoppieTesto)
        EXPECT_GE(RapportoContrasto(q.color(QPalette::Disabled, c.testo), q.color(QPalette::Disabled, c.sfondo)),
                  ContrastoTestoDisabilitato)
            << c.testo;
    // A selected text keeps its white; the highlight under it darkens.
    EXPECT_EQ(q.color(QPalette::Disabled, QPalette::HighlightedText), QColor(Qt::white));
    EXPECT_GE(RapportoContrasto(Qt::white, q.color(QPalette::Disabled, QPalette::Highlight)), ContrastoTestoDisabilitato);
    EXPECT_LT(q.color(QPalette::Disabled, QPalette::Highlight).lightness(), 145);
    // Only the disabled texts change.
    EXPECT_EQ(q.color(QPalette::Active, QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(q.color(QPalette::Disabled, QPalette::Window), p.color(QPalette::Disabled, QPalette::Window));
}

TEST(Tavolozza, LaRegolaValeDaSolaPerIColoriDiUnWidget)
{
    AssicuraApplicazione();
    // The application's palette carries the rule.
    const QPalette app = QApplication::palette();
    for (const CoppiaTesto& c : CoppieTesto)
        EXPECT_GE(RapportoContrasto(app.color(QPalette::Disabled, c.testo), app.color(QPalette::Disabled, c.sfondo)),
                  ContrastoMinimoDisabilitato)
            << c.testo;
    // A selected text and a pop-up's bold title on the highlight.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        EXPECT_GE(RapportoContrasto(app.color(g, QPalette::HighlightedText), app.color(g, QPalette::Highlight)),
                  ContrastoMinimoTestoPiccolo);

    // A widget that sets its own background (yellow, dark, red) and one that
    // sets its text colour for every state: each is held to the rule by
    // itself, with no call of its own.
    struct Caso {
        QPalette::ColorRole ruolo;
        QColor colore;
        QPalette::ColorRole testo, sfondo;
    };
    for (const Caso& c : {Caso{QPalette::Window, QColor(255, 255, 0), QPalette::WindowText, QPalette::Window},
                          Caso{QPalette::Base, QColor(40, 40, 40), QPalette::Text, QPalette::Base},
                          Caso{QPalette::Button, QColor(255, 0, 0), QPalette::ButtonText, QPalette::Button},
                          Caso{QPalette::WindowText, QColor(0, 192, 0), QPalette::WindowText, QPalette::Window}}) {
        QLabel w(QStringLiteral("5000"));
        QPalette p = w.palette();
        p.setColor(c.ruolo, c.colore);
        w.setPalette(p);
        w.setEnabled(false);
        const QPalette d = w.palette();
        EXPECT_GE(RapportoContrasto(d.color(QPalette::Disabled, c.testo), d.color(QPalette::Disabled, c.sfondo)),
                  ContrastoMinimoDisabilitato)
            << c.colore.name().toStdString();
        // What the widget set stays as it set it.
        EXPECT_EQ(d.color(QPalette::Active, c.ruolo), c.colore);
    }

    // A style sheet's background is followed too.
    QPushButton b(QStringLiteral("Ok"));
    b.setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(0, 0, 160); }"));
    b.setEnabled(false);
    b.ensurePolished();
    EXPECT_GE(RapportoContrasto(b.palette().color(QPalette::Disabled, QPalette::ButtonText),
                                b.palette().color(QPalette::Disabled, QPalette::Button)),
              ContrastoMinimoDisabilitato);
}

class TavolozzaFinestre : public FixtureMdi {};

// The controls a fitter finds switched off: the strategy lists while their
// function is off, the level pop-up's buttons, the firmware page's buttons
// and the held tab strip, the calibration's Esc before a run, the adaptive
// page's dynamic map.
TEST_F(TavolozzaFinestre, IControlliSpentiSiLeggonoSulLoroFondo)
{
    Carica();
    struct Controllo {
        QPointer<QWidget> HandleFinestre::*finestra;
        const char* nome;
    };
    const Controllo controlli[] = {
        {&HandleFinestre::FrmParam, "cmbGiriDa"},          {&HandleFinestre::FrmParam, "cmbGiriFine"},
        {&HandleFinestre::FrmParam, "cmbGiriMinimo"},      {&HandleFinestre::FrmParam, "cmbGiriA"},
        {&HandleFinestre::FrmParam, "cmbTempoInjBen"},     {&HandleFinestre::FrmParam, "cmbValoreContr"},
        {&HandleFinestre::FrmParam, "CmbNumIniettateRientro"},
        {&HandleFinestre::FrmLevelPopUp, "CmdMassimo"},    {&HandleFinestre::FrmLevelPopUp, "CmdMinimo"},
        {&HandleFinestre::FrmLevelPopUp, "CmdLevDef"},     {&HandleFinestre::FrmFirmware, "CmdOk"},
        {&HandleFinestre::FrmFirmware, "CmdCancel"},       {&HandleFinestre::FrmSchermate, "SSTab1"},
        {&HandleFinestre::FrmAutoTuning, "CmdCalCancel"},  {&HandleFinestre::FrmMapAdat, "ChkAbiltTara"},
    };
    for (const Controllo& c : controlli) {
        QWidget* finestra = Finestre.*(c.finestra);
        ASSERT_NE(finestra, nullptr) << c.nome;
        auto* w = finestra->findChild<QWidget*>(QLatin1String(c.nome));
        ASSERT_NE(w, nullptr) << c.nome;
        w->setEnabled(false);
        const TestoSuFondo t = ComeDisegnato(w);
        EXPECT_GE(RapportoContrasto(t.testo, t.sfondo), ContrastoMinimoDisabilitato)
            << c.nome << ": " << t.testo.name().toStdString() << " on " << t.sfondo.name().toStdString();
        // Still greyed: plainly paler than the same control's enabled text.
        EXPECT_LT(RapportoContrasto(t.testo, t.sfondo), 0.5 * RapportoContrasto(Qt::black, t.sfondo)) << c.nome;
        w->setEnabled(true);
    }
    // The tab strip draws its current tab on the light face.
    auto* striscia = Finestre.FrmSchermate->findChild<QWidget*>(QStringLiteral("SSTab1"));
    EXPECT_GE(RapportoContrasto(striscia->palette().color(QPalette::Disabled, QPalette::ButtonText),
                                striscia->palette().color(QPalette::Disabled, QPalette::Light)),
              ContrastoMinimoDisabilitato);
}

// Every window of the program, every control in it that shows a text: were
// it switched off, its text would read on its background. (A label is
// switched off only with its page, under a pop-up, where it may stay fainter.)
TEST_F(TavolozzaFinestre, OgniControlloDiOgniFinestraSeguelaRegola)
{
    Carica();
    std::vector<QWidget*> finestre{mdi.get()};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != mdi.get())
            finestre.push_back(w);
    int visti = 0;
    for (QWidget* finestra : finestre)
        for (QWidget* w : finestra->findChildren<QWidget*>()) {
            if (!(qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                  qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractItemView*>(w)))
                continue;
            ++visti;
            const TestoSuFondo t = ComeDisegnato(w);
            EXPECT_GE(RapportoContrasto(t.testo, t.sfondo), ContrastoMinimoDisabilitato)
                << Nome(finestra) << "/" << Nome(w) << ": " << t.testo.name().toStdString() << " on "
                << t.sfondo.name().toStdString();
        }
    EXPECT_GT(visti, 200);
}
