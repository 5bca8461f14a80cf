/*
 * Turns the flat sample arrays of a trace into chart geometry, cursor readouts and navigation
 * steps. Each sample takes ValoriPerCampione elements: its time in ms first, then one value per
 * channel. CalcolaGrafico walks them from the window's start index, producing step lines per
 * visible channel and the x boundaries that LetturaIdle searches to find the sample under the
 * cursor; LetturaRegistrazione reads ring arrays of messages instead. Integer geometry rounds half
 * to even through DividiArrotondaPari and saturates to 32 bits through Limita32.
 */
#include "logger/GraficoLogger.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Messaggio.h"
#include "core/ModGlobFunct.h"
#include "obd/TestiObd.h"

#include <algorithm>
#include <cmath>

namespace {

// Saturates instead of wrapping, so a far-off time or large zoom gives an edge coordinate rather
// than one on the other side.
int32_t Limita32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int64_t Elementi(const std::vector<int32_t>& c) { return static_cast<int64_t>(c.size()); }

// Shortest decimal text of a number rounded to `decimali`, locale separator.
QString TestoDecimale(double v, int decimali)
{
    const double scala = std::pow(10.0, decimali);
    double r = ArrotondaPari(v * scala) / scala;
    if (r == 0)
        r = 0; // no "-0"
    QString t = QString::number(r, 'f', decimali);
    // Trimming happens only when a point exists, so "120" stays while "1.50" becomes "1.5".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    t.replace(QLatin1Char('.'), SeparatoreDecimale);
    return t;
}

QString TestoStato(const TestiObdLogger& e, int32_t stato)
{
    // Either bit 0x02 or bit 0x10 of the status selects anelloChiuso.
    return (stato & (0x02 | 0x10)) ? e.anelloChiuso : e.anelloAperto;
}

int32_t Campo(const Messaggio& m, int k) { return k >= 0 && k < m.NumeroCampi() ? m.Valore[k] : 0; }

} // namespace

// Rounds a/b to the nearest integer with ties to even, for a positive divisor. C++ division
// truncates toward zero, so a negative remainder is first turned into floor form. Example a=-5,
// b=2: q=-2, r=-1 becomes r=1, q=-3; 2r equals b and q is odd, so q=-2. With a=5: q=2, r=1, a tie
// with q even, so 2.
int64_t DividiArrotondaPari(int64_t a, int64_t b)
{
    int64_t q = a / b;
    int64_t r = a % b;
    if (r < 0) { // floor division
        r += b;
        --q;
    }
    if (2 * r > b || (2 * r == b && (q & 1)))
        ++q;
    return q;
}

int32_t AltoFreccia(int32_t altezzaGrafico, int32_t offset)
{
    // Offset is a percentage of the chart height: height 3000 at offset 25 gives 750, minus half
    // the arrow height.
    return Limita32(DividiArrotondaPari(int64_t(altezzaGrafico) * offset, 100) - AltezzaFreccia / 2);
}

int32_t LineaBase(int32_t altezzaGrafico, int32_t offset)
{
    return Limita32(int64_t(AltoFreccia(altezzaGrafico, offset)) + AltezzaFreccia / 2);
}

int32_t XCampione(const FinestraGrafico& f, int32_t tempo)
{
    // ZoomTempo is in hundredths of a unit per ms: at 100 a sample 2000 ms after
    // TempoInizioGrafico lands 2000 right of XInizioGrafico, at 50 only 1000.
    return Limita32(f.XInizioGrafico
                    + DividiArrotondaPari(int64_t(f.ZoomTempo) * (int64_t(tempo) - f.TempoInizioGrafico), 100));
}

int32_t YValore(int32_t lineaBase, int32_t zoom, int32_t valore)
{
    // Zoom is in thousandths and y grows downward: value 500 at zoom 100 sits 50 above the
    // baseline.
    return Limita32(lineaBase - DividiArrotondaPari(int64_t(zoom) * valore, 1000));
}

// One redraw from sample index f.IndiceInizioGrafico. It stops at the trace's last sample or after
// the first sample whose x reaches the last time tick. In idle mode cmdNext stays true only when a
// full sample remains after the window.
DisegnoGrafico CalcolaGrafico(const std::vector<int32_t>& campioni, const FinestraGrafico& f,
                              const TabellaCanali& canali, const std::array<int32_t, NumeroCanaliLogger>& basi,
                              int32_t larghezza, int32_t altezza, bool idle)
{
    DisegnoGrafico d;
    d.asseVisibile = idle;
    if (idle)
        d.cmdNext = true;

    // Dotted base lines up to the end of the previous redraw (at least one column).
    {
        int64_t x = f.XInizioGrafico;
        // The do-while gives at least one dotted column even when XFineGrafico is not right of
        // XInizioGrafico.
        do {
            d.colonnePuntini.push_back(Limita32(x));
            x += PassoPuntini;
        } while (x < f.XFineGrafico);
    }

    // Time axis: a tick every 1000 twips up to the chart's right edge.
    d.XFineGrafico = f.XInizioGrafico;
    const int32_t primoTempo = campioni.empty() ? 0 : campioni[0];
    d.tickAsse.push_back(f.XInizioGrafico);
    // The first label is whole seconds since the trace's first sample.
    d.etichette.push_back(
        {TestoDecimale((double(f.TempoInizioGrafico) - primoTempo) / 1000.0, 0) + QLatin1String("s"),
         f.XInizioGrafico});
    const int32_t zoom = f.ZoomTempo > 0 ? f.ZoomTempo : 100;
    // Labels are offsets in seconds: the tick 1000 right of the start reads "+1s" at zoom 100 and
    // "+2s" at zoom 50. XFineGrafico ends on the last tick within larghezza, or on the start when
    // none fits.
    for (int64_t x = int64_t(f.XInizioGrafico) + PassoTickTempo; x <= larghezza; x += PassoTickTempo) {
        d.tickAsse.push_back(Limita32(x));
        d.etichette.push_back({QLatin1String("+")
                                   + TestoDecimale(double(x - f.XInizioGrafico) / (double(zoom) * 10.0), 3)
                                   + QLatin1String("s"),
                               Limita32(x)});
        d.XFineGrafico = Limita32(x);
    }

    d.XCampioni.push_back(f.XInizioGrafico);
    int64_t i = f.IndiceInizioGrafico;
    const int64_t n = Elementi(campioni);
    // At least one whole sample is needed at the start index.
    if (i < 0 || i + ValoriPerCampione > n) {
        if (idle)
            d.cmdNext = false; // nothing (left) to draw
        return d;
    }

    const auto y = [&](int v, int64_t elemento) {
        return YValore(basi[v], canali[v].Zoom, campioni[static_cast<size_t>(elemento + v + 1)]);
    };
    // The first sample's step runs from the chart's left edge to its own x.
    int32_t xcur = XCampione(f, campioni[static_cast<size_t>(i)]);
    int32_t xprev = f.XInizioGrafico;
    for (int v = 0; v < NumeroCanaliLogger; ++v) {
        if (!canali[v].Visibile)
            continue;
        const int32_t yv = y(v, i);
        d.tracce[v].reserve(256);
        d.tracce[v].push_back(QPoint(xprev, yv));
        d.tracce[v].push_back(QPoint(xcur, yv));
    }
    d.campioniDisegnati = 1;
    for (;;) {
        // Another whole sample must follow i, or a trailing partial sample would be read.
        if (i + 2 * ValoriPerCampione > n) {
            // The last sample of the trace has been drawn.
            if (idle)
                d.cmdNext = false;
            break;
        }
        i += ValoriPerCampione;
        xprev = xcur;
        xcur = XCampione(f, campioni[static_cast<size_t>(i)]);
        d.XCampioni.push_back(xprev);
        d.tickCampioni.push_back(xcur);
        for (int v = 0; v < NumeroCanaliLogger; ++v) {
            if (!canali[v].Visibile)
                continue;
            const int32_t yv = y(v, i);
            d.tracce[v].push_back(QPoint(xprev, yv)); // the step at the previous sample's x
            d.tracce[v].push_back(QPoint(xcur, yv));
        }
        ++d.campioniDisegnati;
        if (xcur >= d.XFineGrafico)
            break; // the window is full; the sample crossing its end is drawn
    }
    // XCampioni ends as [left edge, x0, x1, …, last x], so drawn sample j spans entries j and j+1,
    // which LetturaIdle relies on.
    d.XCampioni.push_back(xcur);
    return d;
}

// --- readout ------------------------------------------------------------------------

QString TestoValoreCanale(const CanaleLogger& canale, int32_t grezzo)
{
    // Field 34 ignores the channel's scale and uses a fixed factor.
    const double scala = canale.Campo == 34 ? 0.0328125 : double(canale.Scala);
    return TestoDecimale(double(grezzo) * scala, 2);
}

QString TestoEtichettaCanale(const CanaleLogger& canale, int32_t grezzo)
{
    return canale.NomeSegnale + QLatin1String(" [x") + QString::number(canale.Zoom) + QLatin1String("]\n")
           + TestoValoreCanale(canale, grezzo) + QLatin1Char(' ') + canale.Unita;
}

QString TestoTempoCursore(int64_t t)
{
    // e.g. t=125042 gives minutes 2, seconds 5, ms 42, i.e. 2'5"42; nothing is zero-padded.
    int64_t secondi = t / 1000;
    const int64_t minuti = secondi / 60;
    const int64_t ms = t - secondi * 1000;
    secondi -= minuti * 60;
    return Lingue.TestoSezione(QStringLiteral("[Testi]"), 10)
           + QStringLiteral("%1'%2\"%3").arg(minuti).arg(secondi).arg(ms);
}

QString TestoObd(const TestiObdLogger& e, bool presente, int32_t stato1, int32_t stato2, int32_t breve1,
                 int32_t lungo1, int32_t breve2, int32_t lungo2, bool secondoBanco)
{
    // No OBD reading at the sample: each bank's line reads as every other
    // box without a reading does.
    if (!presente)
        return e.banco1 + QLatin1Char('\n') + TestoObdAssente + QLatin1Char('\n') + e.banco2 + QLatin1Char('\n')
               + TestoObdAssente;
    const auto riga = [&](int32_t stato, int32_t breve, int32_t lungo) {
        return TestoStato(e, stato) + QLatin1String(" ; ") + QString::number(breve) + QLatin1String(" ; ")
               + QString::number(lungo);
    };
    return e.banco1 + QLatin1Char('\n') + riga(stato1, breve1, lungo1) + QLatin1Char('\n') + e.banco2
           + QLatin1Char('\n') + (secondoBanco ? riga(stato2, breve2, lungo2) : TestoObdAssente);
}

LetturaCursore LetturaIdle(double x, const FinestraGrafico& f, const std::vector<int32_t>& xCampioni,
                           const std::vector<int32_t>& live, const std::vector<int32_t>& obd,
                           const TabellaCanali& canali, const TestiObdLogger& e)
{
    LetturaCursore l;
    // The first position right of x: the step under the cursor ends there.
    const auto it = std::upper_bound(xCampioni.begin(), xCampioni.end(), x,
                                     [](double a, int32_t b) { return a < double(b); });
    // A cursor left of the chart start, or at or past the last sample's x, gives no reading.
    if (it == xCampioni.end() || it == xCampioni.begin())
        return l;
    const int64_t k = it - xCampioni.begin();
    // upper_bound index k means x lies in drawn sample k-1's step.
    const int64_t s = (k - 1) * ValoriPerCampione + f.IndiceInizioGrafico;
    if (s < 0 || s + ValoriPerCampione > Elementi(live))
        return l;
    l.trovata = true;
    for (int j = 0; j < NumeroCanaliLogger; ++j)
        l.etichette[j] = canali[j].Visibile ? TestoEtichettaCanale(canali[j], live[size_t(s + j + 1)]) : QString();
    const int32_t zoom = f.ZoomTempo > 0 ? f.ZoomTempo : 100;
    // Screen units back to ms since the trace's first sample: at zoom 50, x 1000 right of the
    // start reads 2000 ms.
    const double t = (x - f.XInizioGrafico) * 100.0 / zoom + (double(f.TempoInizioGrafico) - live[0]);
    l.tempo = TestoTempoCursore(static_cast<int64_t>(ArrotondaPari(t)));
    // The OBD array is read at the same element index as the live one; element 7 of a block at
    // least 1 marks a reading.
    if (s + ValoriPerCampione <= Elementi(obd)) {
        const auto o = [&](int k2) { return obd[size_t(s + k2)]; };
        l.obd = TestoObd(e, o(7) >= 1, o(1), o(2), o(3), o(4), o(5), o(6));
    } else {
        l.obd = TestoObd(e, false, 0, 0, 0, 0, 0, 0);
    }
    return l;
}

LetturaCursore LetturaRegistrazione(double x, const std::vector<int32_t>& xCampioni,
                                    const std::vector<int32_t>& indiciCampioni,
                                    const std::vector<Messaggio>& anelloLive,
                                    const std::vector<Messaggio>& anelloObd, double inizioRegistrazione,
                                    const TabellaCanali& canali, const TestiObdLogger& e)
{
    LetturaCursore l;
    const int64_t n = std::min<int64_t>(Elementi(xCampioni), Elementi(indiciCampioni));
    if (n <= 0)
        return l;
    // A linear scan over every boundary but the last; a cursor left of the first boundary reads
    // sample 0, one past them all reads the last.
    int64_t k = n - 1;
    for (int64_t j = 0; j < n - 1; ++j)
        if (x < xCampioni[size_t(j)]) {
            k = j;
            break;
        }
    const int32_t r = indiciCampioni[size_t(k)];
    if (r < 0 || r >= static_cast<int32_t>(anelloLive.size()))
        return l;
    const Messaggio& live = anelloLive[size_t(r)];
    l.trovata = true;
    if (live.NumeroCampi() > 0) {
        for (int j = 0; j < NumeroCanaliLogger; ++j)
            if (canali[j].Visibile && canali[j].Campo >= 0 && canali[j].Campo < live.NumeroCampi())
                l.etichette[j] = TestoEtichettaCanale(canali[j], live.Valore[size_t(canali[j].Campo)]);
    }
    l.tempo = TestoTempoCursore(int64_t(live.Tempo) - int64_t(inizioRegistrazione));
    const Messaggio* obd = r < static_cast<int32_t>(anelloObd.size()) ? &anelloObd[size_t(r)] : nullptr;
    // Field 0 at least 1 marks an OBD reading in the sample's block.
    const bool presente = obd && obd->NumeroCampi() > 0 && Campo(*obd, 0) >= 1;
    // The sample's own OBD block says whether the car has a second bank, as
    // the OBD page and the small OBD map read it.
    l.obd = presente ? TestoObd(e, true, Campo(*obd, 26), Campo(*obd, 27), Campo(*obd, 30), Campo(*obd, 34),
                                Campo(*obd, 38), Campo(*obd, 42), (Campo(*obd, 84) & 0x01) != 0)
                     : TestoObd(e, false, 0, 0, 0, 0, 0, 0);
    return l;
}

// --- navigation ----------------------------------------------------------------------

int32_t ZoomVerticale(int32_t campo, int32_t zoom, bool ingrandisci)
{
    // Default steps of 10 within 10 to 1000; fields 42 and 43 step by 2000 up to 20000; fields 34
    // to 39 (not 37) step by 100. Zooming out snaps to minimo only when the result falls below
    // soglia: for field 34, 100 becomes 0, which is below 50, so 100.
    int32_t passo = 10, minimo = 10, soglia = 10, massimo = 1000;
    if (campo == 42 || campo == 43) {
        passo = 2000, minimo = 2000, soglia = 2000, massimo = 20000;
    } else if (campo == 34 || campo == 35 || campo == 36 || campo == 38 || campo == 39) {
        passo = 100, minimo = 100, soglia = 50, massimo = 1000;
    }
    if (ingrandisci)
        return Limita32(std::min<int64_t>(int64_t(zoom) + passo, massimo));
    const int64_t z = int64_t(zoom) - passo;
    return z < soglia ? minimo : Limita32(z);
}

// Offsets stay within 0 to 98.
int32_t OffsetSu(int32_t offset) { return offset > 0 ? offset - 1 : offset; }
int32_t OffsetGiu(int32_t offset) { return offset < 98 ? offset + 1 : offset; }

// With 3 visible channels the spacing is 100/4 = 25, giving offsets 25, 50 and 75; hidden channels
// keep theirs.
void DistribuisciLineeBase(TabellaCanali& canali)
{
    int n = 0;
    for (const CanaleLogger& c : canali)
        n += c.Visibile ? 1 : 0;
    int rango = 0;
    for (CanaleLogger& c : canali)
        if (c.Visibile)
            c.Offset = (100 / (n + 1)) * (++rango);
}

// Cycles 100, 50, 20, 10, clearing cmdZin at 10; any other value resets to 100.
PassoZoomTempo ZoomTempoAvanti(int32_t zoom)
{
    PassoZoomTempo p;
    p.cmdZOut = true;
    switch (zoom) {
    case 100: p.zoom = 50; break;
    case 50: p.zoom = 20; break;
    case 20: p.zoom = 10; p.cmdZin = false; break;
    default: p.zoom = 100; break;
    }
    return p;
}

// Reverses the cycle, clearing cmdZOut on reaching 100.
PassoZoomTempo ZoomTempoIndietro(int32_t zoom)
{
    PassoZoomTempo p;
    p.cmdZin = true;
    switch (zoom) {
    case 10: p.zoom = 20; break;
    case 20: p.zoom = 50; break;
    case 50: p.zoom = 100; p.cmdZOut = false; break;
    default: p.zoom = 100; break;
    }
    return p;
}

int32_t NumeroCampioniTraccia(const std::vector<int32_t>& campioni)
{
    // A trailing partial sample is not counted.
    return static_cast<int32_t>(campioni.size() / ValoriPerCampione);
}

namespace {
template <class Confronto>
int32_t CercaCampione(const std::vector<int32_t>& campioni, Confronto prima)
{
    // First sample for which prima(time) is false; samples are in time order.
    int32_t lo = 0, hi = NumeroCampioniTraccia(campioni);
    while (lo < hi) {
        const int32_t m = lo + (hi - lo) / 2;
        if (prima(campioni[size_t(m) * ValoriPerCampione]))
            lo = m + 1;
        else
            hi = m;
    }
    return lo * ValoriPerCampione;
}
} // namespace

// The first sample strictly after t; IndiceDaTempo takes the first at or after t.
int32_t IndiceDopo(const std::vector<int32_t>& campioni, int32_t t)
{
    return CercaCampione(campioni, [t](int32_t tc) { return tc <= t; });
}

int32_t IndiceDaTempo(const std::vector<int32_t>& campioni, int32_t t)
{
    return CercaCampione(campioni, [t](int32_t tc) { return tc < t; });
}

namespace {
// Half the chart width in ms: XFineGrafico 10000 at zoom 100 gives 5000.
int64_t MezzoGrafico(const FinestraGrafico& f)
{
    const int32_t zoom = f.ZoomTempo > 0 ? f.ZoomTempo : 100;
    return DividiArrotondaPari(int64_t(f.XFineGrafico) * 50, zoom);
}
} // namespace

PassoTempo PassoAvanti(const std::vector<int32_t>& campioni, const FinestraGrafico& f)
{
    // The half-chart step rounds to whole ms, then cuts to whole seconds.
    const int64_t t = int64_t(f.TempoInizioGrafico) + MezzoGrafico(f);
    PassoTempo p;
    // e.g. start 3400 plus 5000 gives 8400, cut to 8000; the window then starts at the first
    // sample after 8000.
    p.tempoInizio = Limita32((t / 1000) * 1000);
    p.indiceInizio = IndiceDopo(campioni, p.tempoInizio);
    return p;
}

PassoTempo PassoIndietro(const std::vector<int32_t>& campioni, const FinestraGrafico& f)
{
    const int64_t t = int64_t(f.TempoInizioGrafico) - MezzoGrafico(f);
    // Backward steps never go before the trace's first sample time.
    int64_t inizio = (t / 1000) * 1000;
    const int32_t primo = campioni.empty() ? 0 : campioni[0];
    if (inizio <= primo)
        inizio = primo;
    PassoTempo p;
    p.tempoInizio = Limita32(inizio);
    p.indiceInizio = IndiceDaTempo(campioni, p.tempoInizio);
    return p;
}

int32_t MassimoScroll(const std::vector<int32_t>& campioni)
{
    const int64_t n = Elementi(campioni) - 1;
    // The scroll range is the last element index divided by ValoriPerPassoScroll, rounded half to
    // even.
    return n <= 0 ? 0 : Limita32(DividiArrotondaPari(n, ValoriPerPassoScroll));
}

QString TestoTempoScroll(const std::vector<int32_t>& campioni, int32_t valore)
{
    const int64_t indice = int64_t(valore) * ValoriPerPassoScroll;
    if (indice < 0 || indice >= Elementi(campioni))
        return QString();
    // Label as hours'minutes: 3725 s reads "1'02".
    const int64_t s = campioni[size_t(indice)] / 1000;
    const int64_t mm = (s % 3600) / 60;
    return QString::number(s / 3600) + QLatin1Char('\'') + QStringLiteral("%1").arg(mm, 2, 10, QLatin1Char('0'));
}
