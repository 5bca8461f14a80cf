/*
 * Computes the OBD page's geometry from sizes passed in: the two boxes and their controls in
 * thousandths of the page, the lists widened to fit their texts, the live-value labels, the
 * average bar with the map button, the scale values and label positions, the marker position and a
 * font size that fits a text on one line. Nothing here touches a widget; the caller applies the
 * returned rectangles and numbers. CalcolaLayoutPaginaObd gives the first cut, which
 * AllargaListeObd then adjusts in place.
 */
#include "ui/obd/FrmObdLayout.h"

#include <algorithm>
#include <cmath>
#include <QFontMetrics>

namespace {
int Intero(double x) { return static_cast<int>(std::nearbyint(x)); }
int Tronca(double x) { return static_cast<int>(x); }
} // namespace

LayoutPaginaObd CalcolaLayoutPaginaObd(int larghezza, int altezza, int altezzaCombo, QSize immagineGrande,
                                       QSize immaginePiccola)
{
    LayoutPaginaObd l;
    const double w = larghezza / 1000.0, h = altezza / 1000.0;
    // The margin is rounded and the other parts are truncated. Width 9000 gives w = 9, a margin of
    // 90 and FrmInfo 8550 wide.
    const int m = Intero(10 * w);
    l.FrmInfo = QRect(m, Tronca(50 * h), Tronca(950 * w), Tronca(420 * h));
    l.FrmPid = QRect(m, Tronca(480 * h), Tronca(950 * w), Tronca(500 * h));

    const int altezzaChk = Tronca(80 * h);
    const int lLbl = Tronca(280 * w), lCmb = Tronca(260 * w);
    l.LblTipoObd = QRect(m, Tronca(40 * h), lLbl, altezzaChk);
    l.LblAbilObd = QRect(m, Tronca(100 * h), lLbl, altezzaChk);
    l.LblGestObd = QRect(m, Tronca(160 * h), lLbl, altezzaChk);
    // Each list starts 75 past its caption's right edge and 60 above the caption's top, and takes
    // the combo height the caller measured.
    auto lista = [&](const QRect& e) { return QRect(e.x() + e.width() + 75, e.y() - 60, lCmb, altezzaCombo); };
    l.CmbTipoObd = lista(l.LblTipoObd);
    l.CmbAbilObd = lista(l.LblAbilObd);
    l.CmbGestObd = lista(l.LblGestObd);
    l.CmdRunObd = QRect(2 * m, l.CmbGestObd.y() + l.CmbGestObd.height() + 60, Tronca(540 * w), Tronca(100 * h));
    l.ChkSpegnispia = QRect(l.CmdRunObd.x() + 225, l.CmdRunObd.y() + l.CmdRunObd.height() + 30,
                            l.CmdRunObd.width() - 225, altezzaChk);

    // The large picture is used only for page widths above 7600.
    l.immagineGrande = larghezza > 7600;
    const QSize img = l.immagineGrande ? immagineGrande : immaginePiccola;
    const int destraCmb = l.CmbTipoObd.x() + l.CmbTipoObd.width();
    // The picture is centred between the lists' right edge and the box's right edge. With the
    // lists ending at 3000, a box 8550 wide and a picture 1500 wide, its left is 3000 +
    // (8550-3000-1500)/2 = 5025.
    const int sinistraImg = destraCmb + (l.FrmInfo.width() - destraCmb - img.width()) / 2;
    l.ImgObd = QRect(sinistraImg, 180, img.width(), img.height());
    const int altoInfo = l.ImgObd.y() + l.ImgObd.height() + 30;
    // The unit-count label runs from 30 below the picture down to 105 above the box's bottom, and
    // its height is kept at zero or more.
    l.LblNumEcuObd = QRect(sinistraImg, altoInfo, img.width(), std::max(0, l.FrmInfo.height() - 105 - altoInfo));

    l.sinistraCmdMappetta = Intero(altezza / 100.0);
    return l;
}

void AllargaListeObd(LayoutPaginaObd& l, int larghezzaDidascalie, int larghezzaVoci, QSize immaginePiccola)
{
    // The unadjusted layout is kept so the small-picture fallback can restart from it.
    const LayoutPaginaObd prima = l;
    // Still short once at their captions, they also grow to the right, the
    // picture and the information box staying centred in the room left,
    // 150 twips clear of the lists at least.
    const int destraMassima = std::max(l.CmbTipoObd.x() + l.CmbTipoObd.width(),
                                       l.FrmInfo.width() - l.ImgObd.width() - 2 * 150);
    int destra = l.CmbTipoObd.x() + l.CmbTipoObd.width();
    for (auto [didascalia, lista] : {std::pair{&l.LblTipoObd, &l.CmbTipoObd}, std::pair{&l.LblAbilObd, &l.CmbAbilObd},
                                     std::pair{&l.LblGestObd, &l.CmbGestObd}}) {
        const int sinistraMinima = didascalia->x() + larghezzaDidascalie + 75;
        // A list moves left only when it cannot show larghezzaVoci before the shared right edge,
        // and never closer than 75 to its caption's text. With caption x 90, text width 1200, list
        // x 2865, right edge 5385 and voci 3000: min(2865, 2385) = 2385 and max(1365, 2385) =
        // 2385, so the list moves left.
        const int sinistra = std::max(sinistraMinima, std::min(lista->x(), destra - larghezzaVoci));
        if (sinistra < lista->x()) {
            lista->setLeft(sinistra);
            // The caption only shrinks, ending 75 before the list.
            didascalia->setWidth(std::min(didascalia->width(), sinistra - 75 - didascalia->x()));
        }
        // The shared right edge grows to the widest need of the three lists, capped at
        // destraMassima.
        destra = std::max(destra, std::min(destraMassima, lista->x() + larghezzaVoci));
    }
    // QRect's right is left + width - 1, so all three lists end just before destra.
    for (QRect* lista : {&l.CmbTipoObd, &l.CmbAbilObd, &l.CmbGestObd})
        lista->setRight(destra - 1);
    // The fallback is taken only when the small picture's size is valid. It restarts from the
    // unadjusted copy, and the retry call passes no small picture.
    if (l.immagineGrande && immaginePiccola.isValid() && l.CmbTipoObd.width() < larghezzaVoci) {
        // Still short beside the large picture: the small one, and the
        // information box under it as the layout puts it under a picture.
        l = prima;
        l.immagineGrande = false;
        l.ImgObd.setSize(immaginePiccola);
        const int altoInfo = l.ImgObd.y() + l.ImgObd.height() + 30;
        l.LblNumEcuObd = QRect(l.ImgObd.x(), altoInfo, immaginePiccola.width(),
                               std::max(0, l.FrmInfo.height() - 105 - altoInfo));
        AllargaListeObd(l, larghezzaDidascalie, larghezzaVoci);
        return;
    }
    // The picture is recentred in the room left, and the unit-count label moves by the same
    // offset.
    const int sinistraImg = destra + (l.FrmInfo.width() - destra - l.ImgObd.width()) / 2;
    l.LblNumEcuObd.moveLeft(l.LblNumEcuObd.x() + sinistraImg - l.ImgObd.x());
    l.ImgObd.moveLeft(sinistraImg);
}

LayoutDatiObd CalcolaLayoutDatiObd(int larghezzaPid, int altezzaPid, int altezzaTitolo, int larghezzaTitolo,
                                   int altezzaScala, int sinistraMappetta, QSize cmdMappetta, int larghezzaBanco)
{
    LayoutDatiObd l;
    const double W = larghezzaPid / 1000.0, H = altezzaPid / 1000.0;
    const int altRiga = Tronca(180 * H);
    const int lBanco = Tronca(80 * W);
    const int lStatoProgetto = Tronca(500 * W);
    // When the bank caption needs more than 80 thousandths, the extra width is taken from the
    // status column, up to a quarter of it. With a status column of 4000, lBanco 640 and a needed
    // width of 900, allarga is 260 and the status labels are 3740 wide.
    const int allarga = std::clamp(larghezzaBanco - lBanco, 0, lStatoProgetto / 4);
    l.LblStatusB1 = QRect(Tronca(20 * W), Tronca(220 * H), lBanco + allarga, altRiga);
    l.LblStatusB2 = QRect(l.LblStatusB1.x(), l.LblStatusB1.y() + altRiga + 30, l.LblStatusB1.width(), altRiga);
    const int xStato = l.LblStatusB1.x() + l.LblStatusB1.width() + 30, lStato = lStatoProgetto - allarga;
    l.LblPidVal03_B1 = QRect(xStato, l.LblStatusB1.y(), lStato, altRiga);
    l.LblPidVal03_B2 = QRect(xStato, l.LblStatusB2.y(), lStato, altRiga);
    const int lTrim = Tronca(180 * W);
    const int x1 = xStato + lStato + 30, x2 = x1 + lTrim + 30;
    l.LblPidVal06 = QRect(x1, l.LblStatusB1.y(), lTrim, altRiga);
    l.LblPidVal07 = QRect(x2, l.LblStatusB1.y(), lTrim, altRiga);
    l.LblPidVal08 = QRect(x1, l.LblStatusB2.y(), lTrim, altRiga);
    l.LblPidVal09 = QRect(x2, l.LblStatusB2.y(), lTrim, altRiga);
    l.LblShortTerm = QRect(x1, Tronca(90 * H), lTrim, Tronca(300 * H));
    l.LblLongTerm = QRect(x2, Tronca(90 * H), lTrim, Tronca(300 * H));
    l.ChkBankB2 = QRect(xStato, l.LblPidVal09.y() + l.LblPidVal09.height() + 30, lStato, Tronca(150 * H));
    int altoBarra = l.ChkBankB2.y() + l.ChkBankB2.height() + altezzaTitolo + 30;
    const int altezzaBarra = Tronca(100 * H);
    // The scale must end above the frame's bottom edge (45 twips of it).
    const int eccesso = altoBarra + altezzaBarra + 15 + altezzaScala - (altezzaPid - 45);
    // If the scale would pass 45 above the frame's bottom, the bar moves up by the excess, but no
    // higher than the check box's top plus the title height.
    if (eccesso > 0)
        altoBarra = std::max(l.ChkBankB2.y() + altezzaTitolo, altoBarra - eccesso);
    l.Barra = QRect(Tronca(40 * W), altoBarra, Tronca(820 * W), altezzaBarra);
    l.LblMediaObd = QRect(l.Barra.x() + l.Barra.width() + 90, altoBarra, Tronca(100 * W), l.Barra.height());
    l.LblmediaTitolo = QRect(l.Barra.x(), altoBarra - altezzaTitolo, larghezzaTitolo, altezzaTitolo);
    l.CmdMappetta = QRect(sinistraMappetta, altezzaPid - 45 - cmdMappetta.height(), cmdMappetta.width(),
                          cmdMappetta.height());
    const int fineScala = altoBarra + altezzaBarra + 15 + altezzaScala;
    // The button moves only when it overlaps the scale's height and reaches right of the bar's
    // left.
    if (l.CmdMappetta.y() < fineScala && l.CmdMappetta.x() + l.CmdMappetta.width() > l.Barra.x()) {
        // Beside the bar's title, over the value box, its right edges with the box's.
        l.CmdMappetta.moveTo(l.LblMediaObd.x() + l.LblMediaObd.width() - cmdMappetta.width(),
                             altoBarra - 30 - cmdMappetta.height());
    }
    return l;
}

ScalaMediaObd CalcolaScalaMediaObd(int targetByte, int campo50, double larghezzaBarra)
{
    ScalaMediaObd s;
    const int b = targetByte & 0xFF;
    // The target byte is signed, so 0xF6 gives -10. The bar spans target ±60, so the band of ±h is
    // h·bar/60 wide. With h = 5 and bar = 600, the band is 50 wide with its left at 275, and the
    // values are -70, -15, -10, -5, 50.
    s.target = b >= 128 ? b - 256 : b;
    s.semiampiezza = std::max(1, campo50);
    const double bar = std::max(0.0, larghezzaBarra);
    s.larghezzaBanda = double(s.semiampiezza) * bar / 60.0;
    s.sinistraBanda = (bar - s.larghezzaBanda) / 2.0;
    const int t = s.target, h = s.semiampiezza;
    s.valori = {t - 60, t - h, t, t + h, t + 60};
    s.punti = {0.0, s.sinistraBanda, bar / 2.0, s.sinistraBanda + s.larghezzaBanda, bar};
    return s;
}

// Each label is centred on its point. Then label 1 is pushed left and label 3 pushed right so that
// both keep DistanzaEtichetteScala from the centre label; labels 0 and 4 are left as centred.
std::array<double, 5> SinistreEtichetteScala(const ScalaMediaObd& s, const std::array<double, 5>& l)
{
    std::array<double, 5> x{};
    for (size_t i = 0; i < 5; ++i)
        x[i] = s.punti[i] - l[i] / 2.0;
    if (x[1] + l[1] + DistanzaEtichetteScala > x[2])
        x[1] = x[2] - DistanzaEtichetteScala - l[1];
    if (x[2] + l[2] + DistanzaEtichetteScala > x[3])
        x[3] = x[2] + l[2] + DistanzaEtichetteScala;
    return x;
}

double SinistraMarcatoreObd(const QString& testoMedia, int target, double larghezzaBarra, double larghezzaMarcatore)
{
    double x = larghezzaBarra / 2.0 - larghezzaMarcatore / 2.0;
    bool ok = false;
    const int media = testoMedia.trimmed().toInt(&ok);
    if (!ok)
        return x;
    // Each unit of difference moves the marker by bar/120 from centre. With bar 600, marker 6,
    // target 10 and text "25": 297 + 15·5 = 372. Text that does not convert leaves the marker
    // centred, and the result is clamped to 0..bar.
    x += double(media - target) * (larghezzaBarra / 120.0);
    return std::clamp(x, 0.0, std::max(0.0, larghezzaBarra));
}

double DimFontSuUnaRiga(const QFont& base, const QString& testo, int larghezzaPixel)
{
    // A font sized in pixels has no positive point size and is returned unchanged.
    const double dimBase = base.pointSizeF();
    if (dimBase <= 0)
        return dimBase;
    const double minimo = std::max(1.0, std::floor(dimBase * 0.7 * 2) / 2);
    // A QLabel keeps a pixel or two of its width for the frame and margin.
    const int disponibile = larghezzaPixel - 4;
    QFont f = base;
    // The size steps down half a point at a time towards a floor of 70% of the base, rounded down
    // to a half point and at least 1. Base 10 tries 10, 9.5 … 7.5 and returns 7 if none of them
    // fits.
    for (double dim = dimBase; dim > minimo; dim = std::floor(dim * 2 - 1) / 2) {
        f.setPointSizeF(dim);
        if (QFontMetrics(f).horizontalAdvance(testo) <= disponibile)
            return dim;
    }
    return minimo;
}
