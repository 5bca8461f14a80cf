#pragma once
// The changeover-switch replica: a picture of the dashboard switch with its
// seven LEDs laid over it, at the left end of the status bar. The LEDs follow
// the ECU's LED state word, blinking included; a press of the picture asks
// for a fuel changeover, a Shift-press sets a flag bit of message 15 instead.
// The window posts requests; the communication cycle carries them out.
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <cstdint>

// The switch face (ImgLogoS): the picture inside a two-pixel border, flat
// (a plain line) or three-dimensional (sunken, while the switch is pressed).
class ImmagineCommutatore : public QWidget {
    Q_OBJECT
public:
    explicit ImmagineCommutatore(QWidget* parent);
    // The picture; the control takes its size plus the border.
    void ImpostaImmagine(const QPixmap& immagine);
    const QPixmap& Immagine() const { return immagine; }
    void ImpostaRilievo(bool rilievo);
    bool Rilievo() const { return rilievo; }

signals:
    void Premuto(Qt::KeyboardModifiers modificatori);
    void Rilasciato();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    QPixmap immagine;
    bool rilievo = false;
};

// A filled shape with an outline: the LEDs (circles) and the frame behind the
// picture (a rectangle with a black outline). Writes are counted.
class FormaCommutatore : public QWidget {
    Q_OBJECT
public:
    FormaCommutatore(const QString& nome, bool cerchio, QWidget* parent);
    void ImpostaRiempimento(const QColor& colore);
    void ImpostaContorno(const QColor& colore);
    const QColor& Riempimento() const { return riempimento; }
    const QColor& Contorno() const { return contorno; }

    int ScrittureRiempimento = 0;
    int ScrittureContorno = 0;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    bool cerchio;
    QColor riempimento;
    QColor contorno;
};

class FrmCommutatore : public QWidget {
    Q_OBJECT
public:
    explicit FrmCommutatore(QWidget* parent = nullptr);
    ~FrmCommutatore() override;

    // Loads a picture file as the switch face; a missing or unreadable file
    // leaves the face that is there.
    void CaricaImgCommutatore(const QString& path);
    // Advances the blink clock and sets the seven LEDs from the live message.
    void VisualizzaStatoCommutatore();

    ImmagineCommutatore* ImgLogoS;
    FormaCommutatore* ShpLevelS;
    std::array<FormaCommutatore*, 7> ShpLevAct{};

    double PeriodoLampeggio_usec = 0;
    double ProssimaFase_usec = 0;
    uint8_t FaseLampeggio = 0;

private:
    void Premuto(Qt::KeyboardModifiers modificatori);
    void Rilasciato();
    void RegistraServizi();
};
