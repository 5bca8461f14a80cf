#pragma once
// The picture of the car's diagnostic socket on the OBD page: two rows of
// eight pins, the CAN pins 6 and 14 and the ISO K/L pins 7 and 15 marked in
// their colours, with a caption under the socket for each pair. The captions
// are small bold texts painted into the picture: each is drawn in its pins'
// hue dark enough to read on the page (4.5:1), and the picture says where it
// draws them, so that a check of the page measures them as texts.
#include "ui/shell/TestiDisegnati.h"

#include <QLabel>

class ImmagineConnettoreObd : public QLabel, public TestiDisegnati {
    Q_OBJECT
    Q_INTERFACES(TestiDisegnati)
public:
    explicit ImmagineConnettoreObd(QWidget* parent = nullptr);
    // Draws the socket at `dimensioni` pixels over the background the
    // picture lies on.
    void Disegna(QSize dimensioni);
    bool Disegnata() const { return !pixmap().isNull(); }
    // The captions as they are drawn now, in the label's pixels.
    QList<TestoDisegnato> Testi() const override;
    // The colours of the two captions ("CAN 6-14", "K/L 7-15") on `sfondo`.
    static QColor InchiostroCan(const QColor& sfondo);
    static QColor InchiostroKl(const QColor& sfondo);

private:
    QList<TestoDisegnato> didascalie; // in the picture's pixels
};
