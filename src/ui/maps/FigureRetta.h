#pragma once
// The pictures of the line page's buttons, drawn here rather than loaded:
// arrows for the point moves, plus and minus for slope and offset, the two
// resets, open, save and the matrix of the mode switch.
#include <QColor>
#include <QIcon>

class QPushButton;
class QWidget;

enum class Figura { Freccia0, Freccia90, Freccia180, Freccia270, RipristinaRetta, Ripristina, Apri, Salva, Piu, Meno,
                    Matrice };

// The picture in that colour (the arrows, plus and minus), 48 x 48 pixels.
QIcon Disegna(Figura f, QColor colore = QColor(40, 40, 40));

// A button showing the picture, on its own back colour when one is given.
QPushButton* PulsanteFigura(QWidget* genitore, const char* nome, Figura f, QColor colore = QColor(40, 40, 40),
                            QColor sfondo = QColor());
