#pragma once
// The status bar: the strip along the bottom of the main window, in sight on
// every page, with the values a fitter watches all the time (engine speed,
// pressures, injection times, temperatures, lambda voltages, the OBD fuel
// trims of both banks) and the three strategy indicators. It reads values
// already in memory and never talks to the link. It takes no input.
#include "ui/live/FrmBarLayout.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QFrame;

// A colour as the program stores it, &HBBGGRR.
inline QColor ColoreVB(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Backgrounds of the bar that carry small bold texts (&HBBGGRR): the gas
// caption and box (black texts), the OBD trims out of closed loop (white
// text) and lambda probe 2 (black text). Each is its hue at the lightness
// that holds its text at 4.5:1 or more.
inline constexpr uint32_t SfondoBarraGas = 0xCD7439;       // 57, 116, 205
inline constexpr uint32_t SfondoBarraObdAperto = 0x0000EE; // 238, 0, 0
inline constexpr uint32_t SfondoBarraLambda2 = 0xCE00CE;   // 206, 0, 206
// The gas time box while the gas injectors run short of time: its red digits
// on black (5.3:1), where the gas blue would hold them at 1.2:1.
inline constexpr uint32_t SfondoBarraGasAvviso = 0x000000;

// A read-only value box: centred single-line text on its own background. It
// draws itself the same whether enabled or not, and counts the writes of its
// text and colours so that "every tick" and "on change" can be told apart.
class CasellaBarra : public QWidget {
    Q_OBJECT
public:
    CasellaBarra(const QString& nome, uint32_t sfondo, uint32_t coloreTesto, const QString& testo,
                 QWidget* parent);
    void ImpostaTesto(const QString& testo);
    void ImpostaColoreTesto(const QColor& colore);
    void ImpostaSfondo(const QColor& colore);
    const QString& Testo() const { return testo; }
    const QColor& ColoreTesto() const { return coloreTesto; }
    const QColor& Sfondo() const { return sfondo; }
    // The height in twips of the digits' ink at a size of this box's font.
    int AltezzaCifre(double punti) const;

    int ScrittureTesto = 0;
    int ScrittureColoreTesto = 0;
    int ScrittureSfondo = 0;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QString testo;
    QColor coloreTesto;
    QColor sfondo;
};

// A caption: black text, centred (or left-aligned), on its background only
// while opaque.
class DidascaliaBarra : public QWidget {
    Q_OBJECT
public:
    DidascaliaBarra(const QString& nome, uint32_t sfondo, bool opaca, QWidget* parent,
                    Qt::Alignment allineamento = Qt::AlignHCenter | Qt::AlignTop);
    void ImpostaTesto(const QString& testo);
    void ImpostaOpaca(bool opaca);
    const QString& Testo() const { return testo; }
    // The size in twips of a text at a font size, wrapped at a width in
    // twips (0: one line for each of its own lines).
    QSize MisuraTesto(double punti, const QString& testo, int larghezza) const;
    // Pieces of the text each in its own room, in pixels from the caption's
    // corner; none: the whole text wrapped at the caption's width.
    void ImpostaPezzi(const QList<PezzoDidascalia>& pezzi);
    // What is drawn: the pieces, or the whole text in the whole caption.
    QList<PezzoDidascalia> Pezzi() const;
    bool Opaca() const { return opaca; }
    const QColor& Sfondo() const { return sfondo; }

    QString Righe() const; // the text with its line breaks as "\n"

    int ScrittureStile = 0;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QString testo;
    QColor sfondo;
    bool opaca;
    Qt::Alignment allineamento;
    QList<PezzoDidascalia> pezzi;
};

// A picture control; the picture it shows is told by its cache key (the
// program's picture handle).
class ImmagineBarra : public QWidget {
    Q_OBJECT
public:
    ImmagineBarra(const QString& nome, QWidget* parent);
    void ImpostaImmagine(const QPixmap& immagine);
    const QPixmap& Immagine() const { return immagine; }
    qint64 Chiave() const { return immagine.cacheKey(); }

    int ScrittureImmagine = 0;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QPixmap immagine;
};

class FrmBar : public QWidget {
    Q_OBJECT
public:
    explicit FrmBar(QWidget* parent = nullptr);
    ~FrmBar() override;

    // The window's load, run by the main window after the general page's:
    // the captions.
    Q_INVOKABLE void Carica();
    // Fonts and rows for the bar's size, preliminary places, then the stretch.
    void Form_Resize();
    // Spreads the visible boxes and the indicator panel over the width.
    void StretchBarra();
    // Captions from the dictionary; the indicator captions from the general page.
    void CaricaLingua();
    // One refresh of the texts, colours, visibility and pictures from memory.
    void VisulizzaBarraVariabili();

    // Shows or hides the two lambda boxes with their captions (no relayout).
    void MostraLambda(bool visibile);

    QFrame* Cornice; // the frame "FrmBar" that holds every control
    CasellaBarra *TxtBarRpm, *TxtBarPre, *TxtBarVac, *TxtBarIpt, *TxtBarIGa, *TxtBarlTVa, *TxtBarlTGa,
        *TxtBarLam, *TxtBarLam1, *TxtPidVal, *TxtPidBk2Val;
    DidascaliaBarra *LblBarRpm, *LblBarPre, *LblBarVac, *LblBarIpt, *LblBarIGa, *LblBarlTVa, *LblBarlTGa,
        *LblBarLam, *LblBarLam1, *LblShortTerm;
    QFrame *ShpBarIpt, *ShpBarIGa;
    QWidget* PctFlag;
    ImmagineBarra *ImgMaxPwr, *ImgMinPwr, *ImgContrib, *ImgOn, *ImgOff;
    DidascaliaBarra *LblMaxPwr, *LblMinPwr, *LblContrib;

    // The boxes and the panel in layout order, the captions by box.
    QWidget* Elemento(int i) const { return elementi[static_cast<size_t>(i)]; }
    CasellaBarra* Casella(int i) const { return caselle[static_cast<size_t>(i)]; }
    DidascaliaBarra* Didascalia(int i) const { return didascalie[static_cast<size_t>(i)]; }
    // The layout as last applied, in twips.
    const GeometriaFrmBar& Geometria() const { return geometria; }

    int ConteggioFormResize = 0;   // Form_Resize runs
    int ScrittureVisibilita = 0;   // visibility writes of the OBD boxes and the indicators

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void RegistraServizi();
    void ApplicaGeometria();
    // The OBD caption's place and font size for its text (see AdattaDidascaliaObd).
    void SistemaDidascaliaObd();
    // The indicator captions fitted to the panel's width.
    void SistemaDidascalieIndicatori();
    void Mostra(QWidget* w, bool visibile);
    void AggiornaIndicatore(ImmagineBarra* img, DidascaliaBarra* lbl, bool mostrato, bool acceso);
    void AggiornaBancoObd(CasellaBarra* casella, int supBreve, int supLungo, int grezzoBreve, int grezzoLungo,
                          int stato);
    bool Visibile(int elemento) const;

    std::array<QWidget*, NumElementiBarra> elementi{};
    std::array<CasellaBarra*, NumElementiBarra - 1> caselle{};
    std::array<DidascaliaBarra*, NumDidascalieBarra> didascalie{};
    GeometriaFrmBar geometria;
};
