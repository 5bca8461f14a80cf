#include "ui/shell/Tavolozza.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

QColor TestoDisabilitatoLeggibile(const QColor& grigio, const QColor& sfondo, double minimo)
{
    if (RapportoContrasto(grigio, sfondo) >= minimo)
        return grigio;
    // Towards the end that stands further from the background.
    const QColor meta = RapportoContrasto(Qt::black, sfondo) >= RapportoContrasto(Qt::white, sfondo)
                            ? QColor(Qt::black)
                            : QColor(Qt::white);
    const QColor g = grigio.toRgb();
    QColor c = g;
    for (int passo = 1; passo <= 64 && RapportoContrasto(c, sfondo) < minimo; ++passo) {
        const double t = passo / 64.0;
        c = QColor::fromRgbF(float(g.redF() + (meta.redF() - g.redF()) * t),
                             float(g.greenF() + (meta.greenF() - g.greenF()) * t),
                             float(g.blueF() + (meta.blueF() - g.blueF()) * t), float(g.alphaF()));
    }
    return c;
}

QPalette TavolozzaDisabilitatiLeggibili(QPalette p)
{
    for (const CoppiaTesto& c : CoppieTesto) {
        const QColor ora = p.color(QPalette::Disabled, c.testo);
        const QColor leggibile = TestoDisabilitatoLeggibile(ora, p.color(QPalette::Disabled, c.sfondo));
        if (leggibile != ora)
            p.setColor(QPalette::Disabled, c.testo, leggibile);
    }
    const QColor evidenza = p.color(QPalette::Disabled, QPalette::Highlight);
    const QColor sotto = StessaTintaConContrasto(evidenza, p.color(QPalette::Disabled, QPalette::HighlightedText),
                                                 ContrastoTestoDisabilitato);
    if (sotto != evidenza)
        p.setColor(QPalette::Disabled, QPalette::Highlight, sotto);
    return p;
}

namespace {

// Keeps a widget that sets its own colours (or whose style sheet sets them)
// to the rule: each change of its palette is followed, when a disabled text
// falls short, by the same palette with that text made readable. The second
// change that this makes finds nothing short and stops there.
class GuardiaTavolozza : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::PaletteChange && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->testAttribute(Qt::WA_SetPalette)) {
                const QPalette ora = w->palette();
                const QPalette leggibile = TavolozzaDisabilitatiLeggibili(ora);
                // A palette that cannot settle (a style that puts its own
                // colours back) is set once, never chased.
                if (!(leggibile == ora) && !inCorso.contains(w)) {
                    inCorso.insert(w);
                    w->setPalette(leggibile);
                    inCorso.remove(w);
                }
            }
        }
        return false;
    }

private:
    QSet<QWidget*> inCorso;
};

} // namespace

void ApplicaTavolozzaProgramma()
{
    static QPointer<GuardiaTavolozza> guardia;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || guardia)
        return;
    QPalette p = TavolozzaDisabilitatiLeggibili(QApplication::palette());
    // A selection and a pop-up's title bar carry small bold texts on the
    // highlight: its hue at a lightness that holds them at 4.5:1.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Highlight,
                   StessaTintaConContrasto(p.color(g, QPalette::Highlight), p.color(g, QPalette::HighlightedText),
                                           ContrastoMinimoTestoPiccolo));
    QApplication::setPalette(p);
    guardia = new GuardiaTavolozza(app);
    app->installEventFilter(guardia);
}
