/*
 * Converts compensation tables between their message, the grid's cell texts and the frame that is
 * sent. In each message, axis point k is held at Valore[2k] and its per cent at Valore[2k+1]. The
 * axis is held in table units, scaled by `scala` (e.g. 1.25 shown is 1250 held), and per cents are
 * whole numbers. Reading goes through TestiDaMessaggio, and edits go through PassoCella or
 * TestoDaInserimento, with ApplicaVicini keeping the axis ordered. Writing goes through
 * ValoriDaTesti and then TramaTabella, which copies the received message and changes only the
 * table, enable and last fields.
 */
#include "ui/tuning/TabelleCompensazione.h"

#include "core/Codec.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace {

// clang-format off
const DefinizioneTabella definizioni[NumeroTabelle] = {
    // msg  cmd   choice unit   scale dec edit step shift   min    max  margin
    {8,  0x3A, 1, "C",   1,    0, 0,   1,   10,  -127,   127,   1},
    {7,  0x39, 2, "C",   1,    0, 0,   1,   10,  -127,   127,   1},
    {9,  0x3B, 3, "Bar", 1000, 2, 2,  10,  100,     0,  4000,  10},
    {13, 0x5E, 4, "ms",  1000, 2, 1, 100,  500,     0, 20000, 100},
};
// clang-format on

bool Valida(int tabella) { return tabella >= 0 && tabella < NumeroTabelle; }

QLocale SenzaGruppi(QLocale l)
{
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

// Uses the current rounding mode, unlike InteroPari, which forces nearest.
double Arrotonda(double v, int decimali)
{
    const double f = std::pow(10.0, decimali);
    return std::nearbyint(v * f) / f;
}

} // namespace

// An out-of-range index falls back to the first table instead of reading past the array.
const DefinizioneTabella& Definizione(int tabella) { return definizioni[Valida(tabella) ? tabella : 0]; }

// Non-finite input gives 0, and values beyond int32 are clamped before the cast.
int32_t InteroPari(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    const int modo = std::fegetround();
    // Rounding is forced to nearest-even for this call and the caller's mode is restored, so 2.5
    // gives 2 and 3.5 gives 4 whatever mode is set.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(modo);
    return static_cast<int32_t>(r);
}

QString TestoNumero(double v, int decimali, const QLocale& locale)
{
    const double r = Arrotonda(v, decimali);
    // Mapping a rounded zero to 0.0 keeps a small negative such as -0.001 from printing as "-0".
    QString t = SenzaGruppi(locale).toString(r == 0 ? 0.0 : r, 'f', decimali);
    const QString punto = locale.decimalPoint();
    // Only a text holding the decimal point is trimmed, so "1.50" becomes "1.5" and "2.00" becomes
    // "2", but "100" keeps its zeros.
    if (decimali > 0 && t.contains(punto)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(punto))
            t.chop(punto.size());
    }
    return t;
}

double LeggiNumero(const QString& testo, const QLocale& locale)
{
    bool ok = false;
    const QString t = testo.trimmed();
    double v = SenzaGruppi(locale).toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool TestiDaMessaggio(int tabella, const Messaggio& m, TestiTabella& testi, const QLocale& locale)
{
    if (!Valida(tabella) || m.NumeroCampi() < ValoriMinimiTabella)
        return false;
    const DefinizioneTabella& d = definizioni[tabella];
    for (int k = 0; k < PuntiTabella; ++k) {
        const int32_t asse = m.Valore[2 * k];
        // With scala 1000 and two decimals, a held axis of 1250 shows as "1.25".
        testi.asse[k] = d.scala == 1 ? QString::number(asse) : TestoNumero(asse / double(d.scala), d.decimaliAsse, locale);
        testi.percento[k] = QString::number(m.Valore[2 * k + 1]);
    }
    return true;
}

bool AbilitazioneDaMessaggio(const Messaggio& m)
{
    const int n = m.NumeroCampi();
    // The enable flag is the next-to-last field; a message of fewer than two fields reads as
    // disabled.
    return n >= 2 && m.Valore[n - 2] != 0;
}

std::optional<int32_t> UltimoValore(const Messaggio& m)
{
    if (m.Valore.empty())
        return std::nullopt;
    return m.Valore.back();
}

ValoriTabella ValoriDaTesti(int tabella, const TestiTabella& testi, const QLocale& locale)
{
    ValoriTabella v;
    for (int k = 0; k < PuntiTabella; ++k) {
        v.asse[k] = ValoreCella(tabella, 0, testi.asse[k], locale);
        v.percento[k] = ValoreCella(tabella, 1, testi.percento[k], locale);
    }
    return v;
}

QByteArray TramaTabella(int tabella, const Messaggio& m, const ValoriTabella& v, bool abilitata,
                        std::optional<int32_t> conteggio)
{
    // An unknown table or a short message gives an empty array, which the caller must treat as
    // nothing to send.
    if (!Valida(tabella) || m.NumeroCampi() < ValoriMinimiTabella)
        return {};
    Messaggio copia = m;
    for (int k = 0; k < PuntiTabella; ++k) {
        copia.Valore[2 * k] = v.asse[k];
        copia.Valore[2 * k + 1] = v.percento[k];
    }
    const int L = copia.NumeroCampi() - 1;
    copia.Valore[L - 1] = abilitata ? 1 : 0;
    // The last field follows the enable flag for the two temperature tables, takes the count for
    // lean-out when one is given, and is otherwise left as received.
    if (tabella == TabTempGas || tabella == TabTempRid)
        copia.Valore[L] = copia.Valore[L - 1];
    else if (tabella == TabSmagrimento && conteggio)
        copia.Valore[L] = *conteggio;
    QByteArray dati;
    CodificaMessaggio(dati, copia);
    return CreaTrama(0x41, 0x02, definizioni[tabella].comando, dati);
}

double ApplicaVicini(int tabella, int colonna, double v, const Vicini& vicini, bool daInserimento)
{
    if (!Valida(tabella))
        return v;
    const double margine = definizioni[tabella].margine;
    bool destra, sinistra;
    if (tabella == TabSmagrimento) {
        // Column 0 is never constrained. On lean-out, column 15 is free, and column 1 has no left
        // check; from typed input it has no right check either.
        destra = colonna >= (daInserimento ? 2 : 1) && colonna <= 14;
        sinistra = colonna >= 2 && colonna <= 14;
    } else {
        destra = colonna >= 1 && colonna <= 14;
        sinistra = colonna >= 2 && colonna <= 15;
    }
    // Each axis point is kept a margin apart from its neighbours. The left check runs last, so it
    // wins: with margin 10, v 500, right 480 and left 470, v first becomes 470 and then 480.
    if (destra && vicini.destro && !(*vicini.destro > v))
        v = *vicini.destro - margine;
    if (sinistra && vicini.sinistro && !(*vicini.sinistro < v))
        v = *vicini.sinistro + margine;
    return v;
}

int32_t PassoCella(int tabella, int riga, int colonna, int32_t valore, bool piu, bool shift, const Vicini& vicini)
{
    if (!Valida(tabella))
        return valore;
    if (riga != 0) {
        const int32_t passo = shift ? PassoPercentoShift : PassoPercento;
        // The sum is taken in 64 bits, then clamped to the per cent range.
        const int64_t v = int64_t(valore) + (piu ? passo : -passo);
        return static_cast<int32_t>(std::clamp<int64_t>(v, PercentoMinimo, PercentoMassimo));
    }
    const DefinizioneTabella& d = definizioni[tabella];
    const int32_t passo = shift ? d.passoShift : d.passo;
    int64_t v = int64_t(valore) + (piu ? passo : -passo);
    // The axis is clamped to the table's limits first, then moved off its neighbours.
    v = std::clamp<int64_t>(v, d.minimo, d.massimo);
    return static_cast<int32_t>(ApplicaVicini(tabella, colonna, double(v), vicini, false));
}

QString TestoCella(int tabella, int riga, int32_t valore, const QLocale& locale)
{
    const DefinizioneTabella& d = Definizione(tabella);
    if (riga != 0 || d.scala == 1)
        return QString::number(valore);
    return TestoNumero(valore / double(d.scala), d.decimaliModifica, locale);
}

int32_t ValoreCella(int tabella, int riga, const QString& testo, const QLocale& locale)
{
    const double n = LeggiNumero(testo, locale);
    if (riga != 0)
        return InteroPari(n);
    // The axis text is scaled back to held units, so "1.25" with scala 1000 gives 1250.
    return InteroPari(n * Definizione(tabella).scala);
}

std::optional<QString> TestoDaInserimento(int tabella, int riga, int colonna, int32_t tipo, float e,
                                          const QString& testo, const Vicini& vicini, const QLocale& locale)
{
    if (!Valida(tabella) || tipo < 1 || tipo > 3)
        return std::nullopt;
    const DefinizioneTabella& d = definizioni[tabella];
    const float c = static_cast<float>(LeggiNumero(testo, locale));
    // In the table's held unit: thousandths for pressure and lean-out.
    const float s = static_cast<float>(d.scala);
    float v = 0;
    // Type 1 adds e, type 2 raises by e per cent and type 3 sets e. For "2.5" with scala 1000,
    // type 2 and e 10, the result is 2500 × 1.1 = 2750, which shows as "2.75".
    switch (tipo) {
    case 1: v = c * s + e * s; break;
    case 2: v = c * s * (1.0f + e / 100.0f); break;
    default: v = e * s; break;
    }
    if (!std::isfinite(v))
        v = 0;
    if (riga != 0) {
        // Per cent: whole numbers, the value that is sent.
        const float minimo = PercentoMinimo * s, massimo = PercentoMassimo * s;
        v = std::clamp(v, minimo, massimo);
        return QString::number(InteroPari(v / s));
    }
    double a = std::clamp<double>(v, d.minimo, d.massimo);
    a = ApplicaVicini(tabella, colonna, a, vicini, true);
    if (d.scala == 1)
        return QString::number(InteroPari(a));
    return TestoNumero(a / d.scala, d.decimaliModifica, locale);
}

std::array<int32_t, PuntiTabella> RiempiPercentuali(const std::array<int32_t, PuntiTabella>& p)
{
    std::array<int32_t, PuntiTabella> r = p;
    constexpr int N = PuntiTabella - 1;
    const double passo = (double(p[N]) - double(p[0])) / N;
    for (int m = 1; m < N; ++m) {
        // A hair toward the exact fraction so that 7 x 10/14 stays 5.
        const double x = double(p[0]) + m * passo;
        const double esatto = double(p[0]) + (double(p[N]) - double(p[0])) * m / N;
        const double v = std::abs(x - esatto) < 1e-9 ? esatto : x;
        // Inner points are interpolated between the two kept ends and truncated toward zero, so
        // -2.5 gives -2.
        r[m] = static_cast<int32_t>(std::trunc(v));
    }
    return r;
}

std::array<double, PuntiTabella> RiempiAsse(const std::array<double, PuntiTabella>& ms)
{
    std::array<double, PuntiTabella> r = ms;
    constexpr int N = PuntiTabella - 1;
    // The step is rounded to whole thousandths first; each point is then rounded to one decimal.
    const int32_t s = InteroPari((ms[N] - ms[0]) / N * 1000.0);
    for (int m = 1; m < N; ++m)
        r[m] = Arrotonda(ms[0] + s / 1000.0 * m, 1);
    return r;
}

int ColonnaMarcatore(int tabella, int32_t valore)
{
    // Lean-out takes the low four bits as the column, the others clamp negatives to 0, and all are
    // capped at the last column.
    int k = tabella == TabSmagrimento ? (valore & 0x0F) : std::max(valore, 0);
    return std::min(k, ColonneGriglia - 1);
}

int CampoMarcatore(int tabella)
{
    // Gives the message field that holds each table's live marker value; lean-out and any unknown
    // table use field 44.
    switch (tabella) {
    case TabTempRid: return 45;
    case TabTempGas: return 46;
    case TabPressione: return 47;
    default: return 44;
    }
}
