/*
 * Converts between the axis editor's cell text and quantised axis values. The rpm column is in
 * whole units, while the injection-time column is typed in milliseconds and held in microseconds.
 * Text is read with a comma or the given separator, clamped to 0..maximum and rounded to a
 * multiple of its column's quantum. ModelloAssi keeps the grid's text and the two byte axes:
 * InizializzaDati fills the text from the axes, edits come in through ImpostaTesto and
 * ConfermaCella, CaricaGrigliaInAssi writes the text back as quanta, and SpianaAssi rebuilds the
 * in-between points from the anchor points. The choice lists and the editor's layout are derived
 * here too.
 */
#include "ui/maps/CalcoliAssi.h"

#include "core/ModGlobFunct.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int VociRpm = 15;  // 500 .. 7500 rpm
constexpr int VociTinj = 45; // 0.5 .. 22.5 ms

// Tinj text is in milliseconds and its values in microseconds, so it scales by 1000; rpm text and
// values share one unit.
int32_t Scala(int colonna) { return colonna == ColonnaTinj ? 1000 : 1; }
int32_t Quanto(int colonna) { return colonna == ColonnaTinj ? QuantoTinjUs : QuantoRpm; }
int32_t Massimo(int colonna) { return colonna == ColonnaTinj ? MassimoTinjUs : MassimoRpm; }

// Held to 0..maximum while still a double, so that no value that does not fit
// a whole type is ever converted.
double Limita(double v, int colonna)
{
    // NaN and negatives become 0; infinity, which LeggiTestoAssi returns for digits beyond range,
    // becomes the maximum.
    if (std::isnan(v) || v < 0)
        return 0;
    return std::min(v, static_cast<double>(Massimo(colonna)));
}

int32_t Quantizza(double u, int colonna)
{
    // The value is divided into quanta, rounded with ArrotondaPari and multiplied back. It is
    // clamped a second time because rounding up can pass a maximum that is not a whole number of
    // quanta.
    const double q = ArrotondaPari(Limita(u, colonna) / Quanto(colonna)) * Quanto(colonna);
    return static_cast<int32_t>(Limita(q, colonna));
}

} // namespace

// The Tinj cell of the last rpm row has no axis point behind it: it is never data, and
// InizializzaDati leaves it empty.
bool CellaVuotaAssi(int riga, int colonna) { return riga == UltimaRigaRpm && colonna == ColonnaTinj; }

bool CellaDatiAssi(int riga, int colonna)
{
    // Row 0 is never data, and no column is data except the two axes'.
    return riga >= 1 && riga < RigheGrigliaAssi && (colonna == ColonnaTinj || colonna == ColonnaRpm)
           && !CellaVuotaAssi(riga, colonna);
}

std::optional<double> LeggiTestoAssi(const QString& testo, QChar separatore)
{
    const QString t = testo.trimmed();
    // An empty cell reads as 0, not as an error.
    if (t.isEmpty())
        return 0.0;
    QString normale;
    int separatori = 0;
    int cifre = 0;
    // Only ASCII digits and at most one decimal mark, either a comma or the separator, are
    // accepted; the mark becomes a dot for the C locale. Examples: "1,5" gives 1.5; "1,5,0" and
    // "-3" give nullopt; "," alone has no digit and gives nullopt.
    for (QChar c : t) {
        if (c.isDigit() && c.unicode() < 128) {
            normale += c;
            ++cifre;
        } else if (c == QLatin1Char(',') || c == separatore) {
            if (++separatori > 1)
                return std::nullopt;
            normale += QLatin1Char('.');
        } else {
            return std::nullopt;
        }
    }
    if (cifre == 0)
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(normale, &ok);
    // Only digits were read: a failure is a number beyond any range.
    return ok ? v : std::numeric_limits<double>::infinity();
}

// Example for Tinj: 2.5 ms becomes 2500 µs, which is clamped, rounded to a whole microsecond and
// then rounded to a multiple of QuantoTinjUs.
int32_t QuantizzaValoreAssi(double valore, int colonna)
{
    // Held first: beyond the limits the rule gives 0 or the maximum anyway.
    return Quantizza(ArrotondaPari(Limita(valore * Scala(colonna), colonna)), colonna);
}

std::optional<int32_t> QuantizzaTestoAssi(const QString& testo, int colonna, QChar separatore)
{
    const std::optional<double> v = LeggiTestoAssi(testo, separatore);
    // Only text that cannot be read fails; empty text gives 0.
    if (!v)
        return std::nullopt;
    return QuantizzaValoreAssi(*v, colonna);
}

QString TestoValoreAssi(int32_t valore, int colonna, QChar separatore)
{
    // Rpm values show as plain integers.
    if (colonna != ColonnaTinj)
        return QString::number(valore);
    // Tinj microseconds show as milliseconds with the trailing zeros of the three decimals
    // dropped: 2500 gives 2, the separator and 5; 3000 gives 3; 1050 gives 1, the separator and
    // 05. Taking the absolute value in 64 bits keeps the most negative int32 from overflowing.
    const bool negativo = valore < 0;
    const int64_t a = std::abs(static_cast<int64_t>(valore));
    QString t = QString::number(a / 1000);
    QString decimali = QStringLiteral("%1").arg(a % 1000, 3, 10, QLatin1Char('0'));
    while (decimali.endsWith(QLatin1Char('0')))
        decimali.chop(1);
    if (!decimali.isEmpty())
        t += separatore + decimali;
    return negativo ? QLatin1Char('-') + t : t;
}

QString ControllaValore(const QString& testo, int colonna, QChar separatore)
{
    const std::optional<int32_t> q = QuantizzaTestoAssi(testo, colonna, separatore);
    // Readable text is replaced by the text of its quantised value; unreadable text stays as
    // typed.
    return q ? TestoValoreAssi(*q, colonna, separatore) : testo;
}

QStringList VociListaRpm()
{
    QStringList l;
    for (int i = 1; i <= VociRpm; ++i)
        l << QString::number(500 * i);
    return l;
}

QStringList VociListaTinj(QChar separatore)
{
    QStringList l;
    for (int i = 1; i <= VociTinj; ++i)
        l << TestoValoreAssi(500 * i, ColonnaTinj, separatore);
    return l;
}

// The list shows 500·(position+1); the value is that number rounded to a whole number of
// QuantoRpm, so position 0 stands for 500 rounded.
int32_t ValoreVoceRpm(int posizione)
{
    return QuantoRpm * static_cast<int32_t>(ArrotondaPari(500.0 * (posizione + 1) / QuantoRpm));
}

int32_t ValoreVoceTinjUs(int posizione)
{
    return QuantoTinjUs * static_cast<int32_t>(ArrotondaPari(500.0 * (posizione + 1) / QuantoTinjUs));
}

namespace {
// Scans the entries in rising order. An exact match returns its position; the first entry more
// than one quantum above the target returns the position before it, or -1 when it is the first
// entry; a target that no entry passes returns -1. Example with entries 1000, 1500, 2000 and a
// quantum of 100: 1200 gives the position of 1000, and 1450 that of 1500.
template <typename F>
int TrovaValore(int32_t obiettivo, int32_t quanto, int voci, F valore)
{
    for (int i = 0; i < voci; ++i) {
        const int32_t v = valore(i);
        if (v == obiettivo)
            return i;
        if (v > obiettivo + quanto)
            return i - 1; // -1 when it is the first entry
    }
    return -1;
}
} // namespace

// A stored axis byte counts quanta, so it is multiplied back to rpm or microseconds before the
// search.
int TrovaValoreRPM(uint8_t punto) { return TrovaValore(punto * QuantoRpm, QuantoRpm, VociRpm, ValoreVoceRpm); }

int TrovaValoreTNJ(uint8_t punto)
{
    return TrovaValore(punto * QuantoTinjUs, QuantoTinjUs, VociTinj, ValoreVoceTinjUs);
}

bool SceltaAmmessa(const std::vector<int>& posizioni, int indice)
{
    // A list may take a position only while the positions stay strictly rising around it: with {2,
    // 5, 9} index 1 is allowed, with {2, 2, 9} it is not, and an index outside the list never is.
    const int n = static_cast<int>(posizioni.size());
    if (indice < 0 || indice >= n)
        return false;
    const int p = posizioni[std::size_t(indice)];
    if (indice > 0 && !(p > posizioni[std::size_t(indice - 1)]))
        return false;
    if (indice < n - 1 && !(p < posizioni[std::size_t(indice + 1)]))
        return false;
    return true;
}

// --- the model ---------------------------------------------------------------------

ModelloAssi::ModelloAssi(QChar separatore) : sep(separatore) {}

void ModelloAssi::InizializzaDati(const TipoAsseRpm& r, const TipoAsseTinj& t)
{
    rpm = r;
    tinj = t;
    // The last rpm point may hold MarcatoreRpm instead of a speed; the flag lets RpmDaScrivere
    // restore it whatever the grid then holds.
    modoMarcatore = r[PuntiAsseRpm - 1] == MarcatoreRpm;
    // Axis point k is shown in row k+1, as rpm or as milliseconds.
    for (int k = 0; k < PuntiAsseTinj; ++k)
        testi[std::size_t(k + 1)][ColonnaTinj] = TestoValoreAssi(t[std::size_t(k)] * QuantoTinjUs, ColonnaTinj, sep);
    for (int k = 0; k < PuntiAsseRpm; ++k)
        testi[std::size_t(k + 1)][ColonnaRpm] = TestoValoreAssi(r[std::size_t(k)] * QuantoRpm, ColonnaRpm, sep);
    // Whatever the loops wrote there, this cell ends empty.
    testi[UltimaRigaRpm][ColonnaTinj].clear();
}

QString ModelloAssi::Testo(int riga, int colonna) const
{
    // Outside rows 0..RigheGrigliaAssi-1 or columns 0 and 1 the text is empty, which Valore reads
    // as 0.
    if (riga < 0 || riga >= RigheGrigliaAssi || colonna < 0 || colonna > 1)
        return QString();
    return testi[std::size_t(riga)][std::size_t(colonna)];
}

void ModelloAssi::ImpostaTesto(int riga, int colonna, const QString& testo)
{
    if (CellaDatiAssi(riga, colonna))
        testi[std::size_t(riga)][std::size_t(colonna)] = testo;
}

bool ModelloAssi::ConfermaCella(int riga, int colonna)
{
    // Returns false for a cell that is not data; otherwise rewrites the cell's text through
    // ControllaValore.
    if (!CellaDatiAssi(riga, colonna))
        return false;
    QString& t = testi[std::size_t(riga)][std::size_t(colonna)];
    t = ControllaValore(t, colonna, sep);
    return true;
}

double ModelloAssi::Valore(int riga, int colonna) const
{
    return LeggiTestoAssi(Testo(riga, colonna), sep).value_or(0.0);
}

void ModelloAssi::CaricaGrigliaInAssi()
{
    // Point 0 of each axis is always 0, whatever row 1 shows.
    rpm[0] = 0;
    tinj[0] = 0;
    for (int k = 1; k < PuntiAsseRpm; ++k) {
        // Row k+1 is turned back into a count of quanta; unreadable text counts as 0.
        const int32_t v = QuantizzaTestoAssi(Testo(k + 1, ColonnaRpm), ColonnaRpm, sep).value_or(0);
        rpm[std::size_t(k)] = static_cast<uint8_t>(ArrotondaPari(static_cast<double>(v) / QuantoRpm));
    }
    for (int k = 1; k < PuntiAsseTinj; ++k) {
        const int32_t v = QuantizzaTestoAssi(Testo(k + 1, ColonnaTinj), ColonnaTinj, sep).value_or(0);
        tinj[std::size_t(k)] = static_cast<uint8_t>(ArrotondaPari(static_cast<double>(v) / QuantoTinjUs));
    }
}

// Rpm anchors are points 1, 3, 6, 9 … 21 and 23. Point 2 is the mean of points 1 and 3, points a+1
// and a+2 lie at one and two thirds of the way from a to a+3, and point 22 is the mean of 21 and
// 23. Tinj anchors are the even points 2 to 22, and each odd point from 3 to 21 is the mean of its
// neighbours. Example: rpm points 3 and 6 at 30 and 60 quanta give 40 and 50 for points 4 and 5.
void ModelloAssi::SpianaAssi()
{
    auto r = [this](int k) { return static_cast<int32_t>(rpm[std::size_t(k)]); };
    auto t = [this](int k) { return static_cast<int32_t>(tinj[std::size_t(k)]); };
    // quota/parti of the difference d, rounded; d may be negative where an axis falls.
    auto meta = [](int32_t d, int parti, int quota) {
        return static_cast<int32_t>(ArrotondaPari(static_cast<double>(quota) * d / parti));
    };
    auto scriviRpm = [this](int k, int32_t v) {
        testi[std::size_t(k + 1)][ColonnaRpm] = TestoValoreAssi(v * QuantoRpm, ColonnaRpm, sep);
    };
    auto scriviTinj = [this](int k, int32_t v) {
        testi[std::size_t(k + 1)][ColonnaTinj] = TestoValoreAssi(v * QuantoTinjUs, ColonnaTinj, sep);
    };

    // Row 1, point 0, is shown as 0 in both columns.
    testi[1][ColonnaRpm] = QStringLiteral("0");
    scriviRpm(2, r(1) + meta(r(3) - r(1), 2, 1));
    for (int a = 3; a < 21; a += 3) {
        const int b = a + 3;
        scriviRpm(a + 1, r(a) + meta(r(b) - r(a), 3, 1));
        scriviRpm(a + 2, r(a) + meta(r(b) - r(a), 3, 2));
    }
    scriviRpm(22, r(21) + meta(r(23) - r(21), 2, 1));
    testi[1][ColonnaTinj] = QStringLiteral("0");
    for (int a = 2; a <= 20; a += 2)
        scriviTinj(a + 1, t(a) + meta(t(a + 2) - t(a), 2, 1));
    // The text written above is read back into the axes, so rpm and tinj match the grid.
    CaricaGrigliaInAssi();
}

void ModelloAssi::ScegliRpm(int indice, int posizione)
{
    if (indice < 0 || indice >= static_cast<int>(PuntatoriRpm.size()))
        return;
    // PuntatoriRpm gives the axis point that this list edits; the chosen value goes into that
    // point's row.
    testi[std::size_t(PuntatoriRpm[std::size_t(indice)] + 1)][ColonnaRpm] =
        TestoValoreAssi(ValoreVoceRpm(posizione), ColonnaRpm, sep);
    // The grid is read into the axes first, so the new anchor is already in rpm when SpianaAssi
    // interpolates from rpm.
    CaricaGrigliaInAssi();
    SpianaAssi();
}

void ModelloAssi::ScegliTinj(int indice, int posizione)
{
    if (indice < 0 || indice >= static_cast<int>(PuntatoriTinj.size()))
        return;
    testi[std::size_t(PuntatoriTinj[std::size_t(indice)] + 1)][ColonnaTinj] =
        TestoValoreAssi(ValoreVoceTinjUs(posizione), ColonnaTinj, sep);
    CaricaGrigliaInAssi();
    SpianaAssi();
}

QString ModelloAssi::ControllaSpaziatura(const QString& intestazioneTinj, const QString& intestazioneRpm) const
{
    QString righe;
    // Each offending pair becomes one line, made of the heading, the previous text and the current
    // text, ended by CR LF; an empty result means the axis rises by at least one quantum at every
    // step.
    auto riga = [&](const QString& intestazione, int r, int colonna) {
        righe += intestazione + QStringLiteral(": ") + Testo(r - 1, colonna) + QLatin1Char('/') + Testo(r, colonna)
                 + QStringLiteral("\r\n");
    };
    for (int r = 2; r <= UltimaRigaRpm; ++r)
        if (Valore(r, ColonnaRpm) - Valore(r - 1, ColonnaRpm) < QuantoRpm)
            riga(intestazioneRpm, r, ColonnaRpm);
    // Tinj cells read in milliseconds, so each step is taken to microseconds and rounded before
    // the comparison.
    for (int r = 2; r <= UltimaRigaTinj; ++r)
        if (ArrotondaPari((Valore(r, ColonnaTinj) - Valore(r - 1, ColonnaTinj)) * 1000) < QuantoTinjUs)
            riga(intestazioneTinj, r, ColonnaTinj);
    return righe;
}

void ModelloAssi::AdattaScala(int alto, int colonna)
{
    // Needs at least one row between row 1 and row alto, and one of the two data columns.
    if (alto < 3 || alto >= RigheGrigliaAssi || (colonna != ColonnaTinj && colonna != ColonnaRpm))
        return;
    const double primo = Valore(1, colonna);
    const double ultimo = Valore(alto, colonna);
    // Rows 1 and alto are kept, and the rows between get even steps, each one quantised. Example
    // for rpm: rows 1 and 5 at 0 and 2000 give 500, 1000 and 1500 before quantising.
    const double passo = (ultimo - primo) / (alto - 1);
    for (int i = 2; i < alto; ++i)
        testi[std::size_t(i)][std::size_t(colonna)] =
            TestoValoreAssi(QuantizzaValoreAssi(primo + (i - 1) * passo, colonna), colonna, sep);
}

TipoAsseRpm ModelloAssi::RpmDaScrivere() const
{
    TipoAsseRpm r = rpm;
    if (modoMarcatore)
        r[PuntiAsseRpm - 1] = MarcatoreRpm;
    return r;
}

QString SuDueRighe(const QString& testo)
{
    qsizetype migliore = -1;
    // The space nearest the middle becomes a line break, the first one winning a tie. In "ab cd
    // ef" (8 characters), |2·5-8| = 2 beats |2·2-8| = 4, so the result is "ab cd" over "ef". Text
    // with no space is returned unchanged.
    for (qsizetype i = 0; i < testo.size(); ++i)
        if (testo[i] == QLatin1Char(' ')
            && (migliore < 0 || std::abs(2 * i - testo.size()) < std::abs(2 * migliore - testo.size())))
            migliore = i;
    if (migliore < 0)
        return testo;
    QString r = testo;
    r[migliore] = QLatin1Char('\n');
    return r;
}

LayoutAssi DisponiEditorAssi(int altezzaLista, bool spreadAlti)
{
    constexpr int M = 225; // margin and gap
    LayoutAssi l;
    // The width holds three 225-twip gaps and five units W: one for the buttons, two for the grid
    // and one for each list column. The client is therefore as wide as the design, up to rounding,
    // and H is a third of W.
    const int W = (LarghezzaDisegnoAssi - 675) / 5;
    const int H = W / 3;
    const int altezzaClient = AltezzaDisegnoAssi - AltezzaCorniceAssi;
    l.CmdOk = QRect(M, M, W, H);
    l.CmdDefault = QRect(M, l.CmdOk.y() + H + M, W, H);
    l.CmdAnnulla = QRect(M, l.CmdDefault.y() + H + M, W, H);

    l.MSFGAssi = QRect(M + W + M, M, 2 * W, altezzaClient - 2 * M);
    const int fondo = l.MSFGAssi.y() + l.MSFGAssi.height();
    // With spreadAlti false both Autoscale buttons are half height; they stand on the grid's
    // bottom edge, Y above X.
    const int alto = spreadAlti ? H : H / 2;
    l.CmdAutoscaleX = QRect(M, fondo - alto, W, alto);
    l.CmdAutoscaleY = QRect(M, l.CmdAutoscaleX.y() - M - alto, W, alto);
    // Twenty-six rows fill the grid's height, and the two columns share its width less 15 twips.
    l.AltezzaRiga = l.MSFGAssi.height() / 26;
    l.LarghezzaColonna = (l.MSFGAssi.width() - 15) / 2;

    const int destraGriglia = l.MSFGAssi.x() + l.MSFGAssi.width();
    // Two list heights: a caption wider than its list goes onto two lines.
    l.lblrpm = QRect(destraGriglia + M, l.CmdOk.y(), W - M, 2 * altezzaLista);
    l.lbltnj = QRect(l.lblrpm.x() + W, l.CmdOk.y(), W - M, 2 * altezzaLista);
    const int primaLista = l.lblrpm.y() + l.lblrpm.height() + M;
    // List i sits i steps of H/2+M below the first one, under captions that are two list heights
    // tall.
    const int passo = H / 2 + M;
    for (std::size_t i = 0; i < l.CmbRPM.size(); ++i)
        l.CmbRPM[i] = QRect(l.lblrpm.x(), primaLista + static_cast<int>(i) * passo, W - M, altezzaLista);
    for (std::size_t i = 0; i < l.CmbTINJ.size(); ++i)
        l.CmbTINJ[i] = QRect(l.lbltnj.x(), primaLista + static_cast<int>(i) * passo, W - M, altezzaLista);
    l.Client = QSize(l.lbltnj.x() + l.lbltnj.width() + M, altezzaClient);
    return l;
}
