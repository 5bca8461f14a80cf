#pragma once
// The OBD average bar as one painted widget: the scale (yellow), the
// tolerance band (green) around the target, the black centre line and the
// red marker of the average. The widget reaches one marker width beyond the
// bar's right end, where a marker held at that end stands.
#include <QWidget>

class BarraMediaObd : public QWidget {
    Q_OBJECT
public:
    explicit BarraMediaObd(QWidget* parent = nullptr);
    // Pixels relative to the widget: the bar's width, the band, the marker's left.
    void ImpostaBarra(int larghezzaBarra);
    void ImpostaBanda(double sinistra, double larghezza);
    // The marker at that left; without an average to show (no reading of
    // this connection) none is drawn: a marker on the target would read as a
    // car whose average sits on it.
    void ImpostaMarcatore(double sinistra, bool visibile = true);
    bool MarcatoreVisibile() const { return marcatoreVisibile; }
    int LarghezzaBarra() const { return barra; }
    double SinistraBanda() const { return bandaX; }
    double LarghezzaBanda() const { return bandaL; }
    double SinistraMarcatore() const { return marcatoreX; }
    static int LarghezzaMarcatore(); // 90 twips

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    int barra = 0;
    double bandaX = 0, bandaL = 0, marcatoreX = 0;
    bool marcatoreVisibile = false;
};
