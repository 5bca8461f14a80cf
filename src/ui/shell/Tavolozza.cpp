#include "ui/shell/Tavolozza.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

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
