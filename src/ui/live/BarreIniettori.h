#pragma once
// The double bar of one injector row: petrol above, gas below, each half with
// a smoothed marker. The geometry and the rectangles are plain data in twips
// so that they can be checked apart from any drawing; the bar picture fills
// them into its image at 15 twips a pixel.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>

// Colours as the program stores them: &HBBGGRR.
QColor ColoreBGR(uint32_t bgr);

// The bar geometry inside every bar picture, twips.
struct GeometriaBarra {
    int Sinistra = 30; // left end of every box
    int Alto = 15;     // top of the upper half
    int Basso = 0;     // bottom of the lower half
    int Mezzo = 0;     // where the upper half ends and the lower half begins
    bool operator==(const GeometriaBarra&) const = default;
};
// The geometry for a bar picture of the given height (twips): the bottom 90
// twips above the picture's bottom, the middle at half of it (halves to even).
GeometriaBarra GeometriaDaAltezza(int altezzaPicture);

struct ColoriMezzaBarra {
    uint32_t Corpo;    // body
    uint32_t Bordo;    // edge: outer bottom and right lines
    uint32_t Luce;     // highlight: inner top and left lines
    uint32_t Ombra;    // shadow: outer top and left, inner bottom and right lines
    uint32_t Cornice;  // marker frame
    uint32_t Nucleo;   // marker core: the other half's body colour
};
inline constexpr ColoriMezzaBarra ColoriBenzina{0xFFFF, 0x4040, 0xFFFFFF, 0xC0C0, 0, 0xC56A31};
inline constexpr ColoriMezzaBarra ColoriGas{0xC56A31, 0, 0xC0C000, 0xFF0000, 0, 0xFFFF};
inline constexpr uint32_t BiancoBGR = 0xFFFFFF;
// Background colours of the time labels beside the halves.
inline constexpr uint32_t SfondoTempoBenzina = 0xFFFF;
inline constexpr uint32_t SfondoTempoGas = 0xC56A31;

// One filled box given by two opposite corners, twips.
struct RettangoloBarra {
    int x1, y1, x2, y2;
    uint32_t Colore;
    bool operator==(const RettangoloBarra&) const = default;
};
using RettangoliBarra = std::array<RettangoloBarra, 24>;

// The twelve boxes of the upper half, then the twelve of the lower half, in
// painting order (later boxes paint over earlier ones). L and M are the half
// bar's length and its marker position; larghezza is the picture's width.
RettangoliBarra CalcolaRettangoliBarra(const GeometriaBarra& g, int larghezza,
                                       int lBenz, const ColoriMezzaBarra& cBenz, int mBenz,
                                       int lGas, const ColoriMezzaBarra& cGas, int mGas);

// A box in pixels: corners cut to whole pixels, the box normalised and
// covering both corner pixels.
QRect RettangoloPixelPieno(const RettangoloBarra& r);

// Full scale of the bar: 25 ms fills the picture's width.
inline constexpr double FondoScalaBarra_usec = 25000.0;
// Length of a half bar in twips for a time in µs (halves to even).
int32_t LunghezzaBarra(int larghezzaTwips, int32_t tempo_usec);
// The marker's next position: k x length + (1 - k) x old position, k in
// tenths (1 to 10), rounded to a whole twip (halves to even).
int32_t MarcaFiltrata(int32_t lunghezza, int32_t marcaPrecedente, int32_t kDecimi);

// A bar picture: a white box that keeps its drawing in an image of its own
// and repaints from it.
class PctBarra : public QWidget {
    Q_OBJECT
public:
    explicit PctBarra(QWidget* parent = nullptr);
    // Fills the boxes into the image, in order.
    void Riempi(const RettangoliBarra& rettangoli);
    // Back to the white background.
    void Pulisci();
    // The drawing at the picture's present size.
    const QImage& Immagine();

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    // The image at the picture's present size, made (keeping the drawing)
    // only when the size has changed since it was last drawn into.
    QImage& ImmagineDellaMisura();
    QImage immagine;
};
