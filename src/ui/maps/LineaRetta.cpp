/*
 * The line-mode model and its chart scene. A point's x is held as a step count (base plus shift),
 * and its y is Alfa times x plus its own enrichment plus Offset. ApplicaMossa refuses moves out of
 * range and ends every accepted move with ControllaScavalcamentoPunti, which repeats passes until
 * no point is too close to a neighbour or out of range. The rest builds, in twips from a
 * ScalaRetta, the axes, point labels, reference line, minimum-opening band and live trail, and
 * reads the combo texts as microseconds.
 */
#include "ui/maps/LineaRetta.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// A cap on the passes, so the fix-up always ends even if the points never settle.
constexpr int MassimoPassate = 101;
// Points closer than this many table steps are too close (0.256 ms).
constexpr long PassiMinimi = 2;
constexpr double PassoArricchimento = 0.064;
constexpr float FineRetta = 22.016f; // petrol time of point 8, ms

// std::lrint rounds to nearest, ties to even, under the default rounding mode.
long CLng(double v) { return std::lrint(v); }

// The model's float fields never carry the half-way values that would make
// the precision matter, except after an addition: those are rounded here in
// double precision from the stored float (Round(0.06f + 0.064, 2) = 0.12).
float Arrotonda2(double v) { return ArrotondaDecimali(v, 2); }

QColor ColoreGriglia() { return QColor(0x40, 0x40, 0x40); }

} // namespace

ScalaRetta InizVarMod(int larghezza, int altezza)
{
    ScalaRetta s;
    // 22 ms across, giving an x axis of 330 twips. With LunghezzaAsseYMod at 465 the y axis spans
    // 31 ms.
    s.MaxXMod = std::nearbyint(FineRetta);
    s.MaxYMod = 31;
    s.LunghezzaAsseXMod = s.MaxXMod * 15;
    s.LunghezzaAsseYMod = 465;
    s.OrigineXMod = 330;
    // Held to the int16_t range so that very tall charts do not wrap.
    s.OrigineYMod = static_cast<int16_t>(std::clamp(CLng(altezza - 330.0 - 30.0), -32768L, 32767L));
    // Both operands are rounded to long before dividing, so this is integer division and the scale
    // is a whole number. A height of 5000 gives 4475 / 31 = 144, not 144.35.
    s.ScalaYMod = static_cast<float>(CLng(altezza - 525.0) / CLng(s.MaxYMod));
    // A width of 9000 gives 8400 / 22 = 381.
    s.ScalaXMod = static_cast<float>(CLng(larghezza - 600.0) / CLng(s.MaxXMod));
    s.PassoGrigliaXMod = 30;
    s.PassoGrigliaYMod = 30;
    return s;
}

long PassiPunto(const ModelloRetta& m, int i)
{
    return PassiDaPosizione(m.XBase[std::size_t(i)]) + PassiDaPosizione(m.XSpostamento[std::size_t(i)]);
}

void RicalcolaYmod(ModelloRetta& m)
{
    // Recomputes every x from its steps first, so y always follows the current base and shift.
    for (int i = 0; i <= 8; ++i) {
        const auto k = std::size_t(i);
        m.X[k] = PosizioneDaPassi(PassiPunto(m, i));
        m.Y[k] = m.Alfa * m.X[k] + m.Arricchimento[k] + m.Offset;
    }
}

int ControllaScavalcamentoPunti(ModelloRetta& m, double tempoMortoMs, float limiteY)
{
    int passate = 0;
    while (passate < MassimoPassate) {
        ++passate;
        RicalcolaYmod(m);
        bool pulita = true;
        // The steps and the y values are snapshotted at the start of the pass, so every test in it
        // sees the same positions whatever earlier tests changed.
        std::array<long, 9> passi{};
        for (int i = 0; i <= 8; ++i)
            passi[std::size_t(i)] = PassiPunto(m, i);
        const auto y = m.Y;
        auto sposta = [&m](int i, long verso) {
            const long s = PassiDaPosizione(m.XSpostamento[std::size_t(i)]) + verso;
            m.XSpostamento[std::size_t(i)] = PosizioneDaPassi(s);
        };
        // Both tests compare the positions of the pass's start, so a point
        // crowded on both sides stays while its neighbours move away.
        for (int i = 1; i <= 7; ++i)
            if (passi[std::size_t(i - 1)] + PassiMinimi >= passi[std::size_t(i)]) {
                sposta(i, +1);
                pulita = false;
            }
        for (int i = 1; i <= 7; ++i)
            if (passi[std::size_t(i + 1)] - PassiMinimi <= passi[std::size_t(i)]) {
                sposta(i, -1);
                pulita = false;
            }
        for (int i = 0; i <= 8; ++i) {
            float& a = m.Arricchimento[std::size_t(i)];
            // A y below minus the dead time raises that point's enrichment by 0.064, and a y above
            // the limit lowers it. The check is repeated in the next pass.
            if (-tempoMortoMs > double(y[std::size_t(i)])) {
                a = Arrotonda2(double(a) + PassoArricchimento);
                pulita = false;
            }
            if (y[std::size_t(i)] > limiteY) {
                a = Arrotonda2(double(a) - PassoArricchimento);
                pulita = false;
            }
        }
        // The loop stops only after a pass in which nothing changed, so the count returned is 1
        // when the model was already clean.
        if (pulita)
            break;
    }
    return passate;
}

void LimitaAlfaMod(ModelloRetta& m, float limiteY)
{
    // The end of the line is taken at FineRetta. A line over the limit is stepped back only by
    // 0.01 per call.
    const float fine = m.Alfa * FineRetta + m.Offset;
    if (fine > limiteY)
        m.Alfa -= 0.01f;
}

void LimitaOffsetMod(ModelloRetta& m, float limiteY)
{
    const float fine = m.Alfa * FineRetta + m.Offset;
    if (fine > limiteY)
        m.Offset = Arrotonda2(double(m.Offset) - PassoArricchimento);
}

void DisponiPuntiSuLineaMod(ModelloRetta& m)
{
    // All ten slots go back to their default step position with no shift and no enrichment. Y is
    // set equal to X directly, with Alfa and Offset left as they are.
    for (std::size_t i = 0; i < 10; ++i) {
        m.XBase[i] = PosizioneDaPassi(PassiPosizioneDefault[i]);
        m.XSpostamento[i] = 0;
        m.X[i] = m.XBase[i];
        m.Y[i] = m.X[i];
        m.Arricchimento[i] = 0;
    }
}

bool ApplicaMossa(ModelloRetta& m, Mossa mossa, int p, double tempoMortoMs)
{
    switch (mossa) {
    case Mossa::AlfaSu:
        // Alfa rises only from 1.99 or below, so it tops out near 2.00. AlfaGiu likewise needs at
        // least 0.01 and bottoms out near 0.
        if (!(m.Alfa <= 1.99f))
            return false;
        m.Alfa += 0.01f;
        LimitaAlfaMod(m);
        break;
    case Mossa::AlfaGiu:
        if (!(m.Alfa >= 0.01f))
            return false;
        m.Alfa -= 0.01f;
        LimitaAlfaMod(m);
        break;
    case Mossa::OffsetSu:
        if (!(m.Offset < 31.0f))
            return false;
        m.Offset = Arrotonda2(double(m.Offset) + PassoArricchimento);
        LimitaOffsetMod(m);
        break;
    case Mossa::OffsetGiu:
        // Offset never goes below 0: a value at or below 0.064 drops straight to 0.
        m.Offset = m.Offset > 0.064f ? Arrotonda2(double(m.Offset) - PassoArricchimento) : 0.0f;
        break;
    case Mossa::Sinistra:
    case Mossa::Destra:
        // Only points 1..7 shift sideways. Sinistra adds one step to the shift and Destra takes
        // one away.
        if (p < 1 || p > 7)
            return false;
        m.XSpostamento[std::size_t(p)] =
            PosizioneDaPassi(PassiDaPosizione(m.XSpostamento[std::size_t(p)]) + (mossa == Mossa::Sinistra ? 1 : -1));
        break;
    case Mossa::Su:
    case Mossa::Giu:
        // Points 1..8 take enrichment steps of 0.064; point 0 is refused.
        if (p < 1 || p > 8)
            return false;
        m.Arricchimento[std::size_t(p)] = Arrotonda2(double(m.Arricchimento[std::size_t(p)])
                                                     + (mossa == Mossa::Su ? PassoArricchimento : -PassoArricchimento));
        break;
    }
    // A refused move has already returned false above, leaving the model unchanged. Every accepted
    // one runs the fix-up.
    ControllaScavalcamentoPunti(m, tempoMortoMs);
    return true;
}

// --- texts ---------------------------------------------------------------------

namespace {
std::optional<long> MillesimiVoce(const QString& voce)
{
    bool ok = false;
    QString t = voce.trimmed();
    // Tries the current locale first and the C locale second, so both decimal marks are read. A
    // text of 0.256 gives 256.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return CLng(v * 1000.0);
}
} // namespace

std::optional<int> VoceUguale(const QStringList& voci, int32_t us)
{
    for (int i = 0; i < voci.size(); ++i)
        if (const auto v = MillesimiVoce(voci[i]); v && *v == us)
            return i;
    return std::nullopt;
}

std::optional<int> VoceAlmeno(const QStringList& voci, int32_t us)
{
    for (int i = 0; i < voci.size(); ++i)
        if (const auto v = MillesimiVoce(voci[i]); v && *v >= us)
            return i;
    return std::nullopt;
}

QString TestoPosizione(double ms)
{
    // Rounds to one decimal (1.26 shows as 1.3). A result of zero is written as 0.0, so a negative
    // zero never shows.
    const double v = std::nearbyint(ms * 10.0) / 10.0;
    return QLocale().toString(v == 0 ? 0.0 : v, 'g', QLocale::FloatingPointShortest);
}

// --- the scene -----------------------------------------------------------------

AssiScena CostruisciAssi(const ScalaRetta& s)
{
    AssiScena a;
    const double x0 = s.XTwips(0), y0 = s.YTwips(0);
    const double xMax = s.XTwips(s.LunghezzaAsseXMod / 15.0), yMax = s.YTwips(s.LunghezzaAsseYMod / 15.0);
    a.asseY = {QPointF(x0, y0), QPointF(x0, yMax), Qt::black, false, 1};
    a.asseX = {QPointF(x0, y0), QPointF(xMax, y0), Qt::black, false, 1};
    const int larghezzaTacca = 360, altezzaTacca = 210;
    auto taccaX = [&](double ms, const QString& t) {
        const int cx = int(CLng(s.XTwips(ms)));
        a.tacchetteX.push_back({QRect(cx - larghezzaTacca / 2, int(y0) + 100, larghezzaTacca, altezzaTacca), t});
    };
    auto taccaY = [&](double ms, const QString& t) {
        const int cy = int(CLng(s.YTwips(ms)));
        const int destra = int(x0) - 120;
        a.tacchetteY.push_back({QRect(destra - larghezzaTacca, cy - altezzaTacca / 2, larghezzaTacca, altezzaTacca), t});
    };
    taccaX(0, QStringLiteral("0"));
    taccaY(0, QStringLiteral("0"));
    // The 330-twip x axis with a 30-twip step gives 11 verticals, each 2 ms apart; the last one,
    // at 22 ms, is the solid border.
    const int nx = int((s.LunghezzaAsseXMod - std::fmod(s.LunghezzaAsseXMod, s.PassoGrigliaXMod)) / s.PassoGrigliaXMod);
    for (int j = 1; j <= nx; ++j) {
        const double ms = j * s.PassoGrigliaXMod / 15.0;
        const bool bordo = j == nx;
        a.verticali.push_back({QPointF(s.XTwips(ms), y0), QPointF(s.XTwips(ms), yMax),
                               bordo ? QColor(Qt::black) : ColoreGriglia(), !bordo, 1});
        taccaX(ms, QString::number(ms));
    }
    // The 465-twip y axis gives 15 dashed lines up to 30 ms. A further solid line at 31 ms closes
    // the top.
    const int ny = int((s.LunghezzaAsseYMod - std::fmod(s.LunghezzaAsseYMod, s.PassoGrigliaYMod)) / s.PassoGrigliaYMod);
    for (int j = 1; j <= ny; ++j) {
        const double ms = j * s.PassoGrigliaYMod / 15.0;
        a.orizzontali.push_back({QPointF(x0, s.YTwips(ms)), QPointF(xMax, s.YTwips(ms)), ColoreGriglia(), true, 1});
        taccaY(ms, QString::number(ms));
    }
    a.orizzontali.push_back({QPointF(x0, yMax), QPointF(xMax, yMax), Qt::black, false, 1});
    // The extra 15 twips, one pixel, take in the border lines.
    a.sfondo = QRect(int(x0), int(yMax), int(xMax - x0) + 15, int(y0 - yMax) + 15);
    return a;
}

int LatoEtichettaLeggibile(QSize testo)
{
    constexpr int MarginePixel = 1;
    // A 14 x 16 px number gives 18 px, which is 270 twips, unless LatoEtichettaPunto is larger.
    const int pixel = std::max(testo.width(), testo.height()) + 2 * MarginePixel;
    return std::max(LatoEtichettaPunto, pixel * 15);
}

QRect RettangoloPunto(const ScalaRetta& s, double x, double y, double d, int lato)
{
    const long sinistra = CLng(s.ScalaXMod * x + s.OrigineXMod - lato / 2.0);
    // y is measured upward from the origin. d, the dead time, lifts every point by the same
    // amount.
    const long alto = CLng(s.OrigineYMod - (d + y) * s.ScalaYMod - lato / 2.0);
    return QRect(int(sinistra), int(alto), lato, lato);
}

LineaScena RettaRiferimento(const ScalaRetta& s, const ModelloRetta& m, double d)
{
    // Runs from x = 0 to FineRetta along y = Alfa * x + Offset + d, the line without the
    // enrichments.
    const QPointF a(s.OrigineXMod, s.OrigineYMod - (d + m.Offset) * s.ScalaYMod);
    const QPointF b(s.ScalaXMod * double(FineRetta) + s.OrigineXMod,
                    s.OrigineYMod - s.ScalaYMod * double(FineRetta) * m.Alfa - s.ScalaYMod * (d + m.Offset));
    return {a, b, QColor(0x80, 0xFF, 0x80), false, 2};
}

QRect ZonaMinimaApertura(const ScalaRetta& s, const QRect& sfondo, int32_t minOpenUs)
{
    // The height in twips is the minimum opening in ms times the y scale: 2000 µs at a scale of
    // 144 gives 288. A negative height leaves an empty band.
    const int altezza = int(CLng(s.ScalaYMod * double(minOpenUs) / 1000.0));
    return QRect(sfondo.left(), sfondo.top() + sfondo.height() - altezza, sfondo.width(), std::max(0, altezza));
}

void ScieRetta::Aggiorna(const ScalaRetta& s, int32_t petrolUs, int32_t gasUs, bool chiave, int32_t c0, int32_t c1)
{
    // Runs from the oldest slot down, so each slot copies its newer neighbour before that
    // neighbour is overwritten.
    for (int j = ElementiScia - 1; j >= 0; --j) {
        const auto k = std::size_t(j);
        if (j >= 1) {
            storicoBenzina[k] = storicoBenzina[k - 1];
            storicoGas[k] = storicoGas[k - 1];
        } else {
            storicoBenzina[0] = float(petrolUs / 1000.0);
            // The gas time counts only when chiave is set and c1 is 3; otherwise the point sits on
            // the x axis.
            storicoGas[0] = chiave && c1 == 3 ? float(gasUs / 1000.0) : 0.0f;
        }
        // Values past the axis ends are held at the edge, so the point stays on the chart.
        const double benzina = std::min(double(storicoBenzina[k]), double(s.LunghezzaAsseXMod / 15.0f));
        const double gas = std::min(double(storicoGas[k]), double(s.LunghezzaAsseYMod / 15.0f));
        const int lato = j == 0 ? LatoCerchioNuovo : LatoCerchioVecchio;
        const double meta = lato / 2.0;
        CerchioScena& c = cerchi[k];
        c.rett = QRect(int(CLng(s.ScalaXMod * benzina + s.OrigineXMod - meta)),
                       int(CLng(s.OrigineYMod - s.ScalaYMod * gas - meta)), lato, lato);
        c.petrolMs = benzina;
        c.gasMs = gas;
        // Older circles are filled with a red share that grows with age. The newest gets no fill
        // colour here because the chart paints it with its marker colour.
        c.riempimento = j == 0 ? QColor() : QColor(std::min(255, 15 * j), 255, 255);
    }
    if (!chiave) {
        barraVisibile = false;
        return;
    }
    // When c0 and c1 are both 0, the bar moves to the newest circle's centre and its earlier
    // positions shift down. Otherwise it goes back to the position it had three such updates ago,
    // and it stays visible.
    if (c0 == 0 && c1 == 0) {
        posizioniRiferimento[2] = posizioniRiferimento[1];
        posizioniRiferimento[1] = posizioniRiferimento[0];
        posizioniRiferimento[0] = barraSinistra;
        barraVisibile = true;
        barraSinistra = cerchi[0].rett.left() + LatoCerchioNuovo / 2;
    } else if (barraSinistra != posizioniRiferimento[2]) {
        barraSinistra = posizioniRiferimento[2];
    }
}

QRect ScieRetta::Barra(const ScalaRetta& s) const
{
    const int alto = int(CLng(s.YTwips(s.LunghezzaAsseYMod / 15.0)));
    // The bar is one pixel (15 twips) wide and spans the whole height of the y axis.
    return QRect(barraSinistra, alto, 15, int(CLng(s.ScalaYMod * s.LunghezzaAsseYMod / 15.0)));
}

std::pair<QPoint, QPoint> SegmentoTraPunti(const QRect& a, const QRect& b)
{
    const auto centro = [&a](const QRect& r) {
        // Both centres use a's size, which holds because every point label has the same side.
        return QPoint(int(std::lrint(r.left() + a.width() / 2.0)), int(std::lrint(r.top() + a.height() / 2.0)));
    };
    return {centro(a), centro(b)};
}

QColor ColoreMarcatoreScia(const QColor& attuale, bool compensazioneAttiva)
{
    // Orange turns blue when compensation is off and blue turns orange when it is on. Any other
    // colour is kept.
    if (!compensazioneAttiva && attuale == ColoreMarcatoreArancio)
        return ColoreMarcatoreBlu;
    if (compensazioneAttiva && attuale == ColoreMarcatoreBlu)
        return ColoreMarcatoreArancio;
    return attuale;
}
