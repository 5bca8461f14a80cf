#pragma once
// Controls both map pages share: the drawn pictures of their buttons, the
// graphical check box, and font sizing.
#include <QCheckBox>
#include <QIcon>

class QPushButton;

enum class Disegno { Su, Giu, Annulla, Retta, Tabelle, Assi, Semplice };

QIcon Icona(Disegno d);
QPushButton* Pulsante(const char* nome, Disegno d, QWidget* genitore);
void Punti(QWidget* w, double punti);
// The largest size, from `massimo` down in half points (not below 6), at
// which `testo` in `carattere` fits a box of `larghezza` x `altezza` pixels
// with `margine` pixels spare across.
double PuntiCheEntrano(QFont carattere, const QString& testo, int larghezza, int altezza, double massimo,
                       int margine = 0);

// A check box drawn as a button that stays pressed while checked, the whole
// face taking the click. Its caption is drawn within `RettangoloTesto`, a few
// pixels inside the bevel: the map pages' column is narrow, and a push
// button's usual margins would leave no room for a caption of any length.
class CasellaGrafica : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    // Pixels kept clear on each side between the face's edge and the caption.
    static constexpr int MargineTesto = 4;
    QRect RettangoloTesto() const { return rect().adjusted(MargineTesto, 0, -MargineTesto, 0); }

protected:
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }
    void paintEvent(QPaintEvent*) override;
};
