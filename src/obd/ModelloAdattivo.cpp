/*
 * Holds the arithmetic of the adaptive-learning windows apart from their widgets: it reads the 120
 * cells of a table frame, chooses cell texts and colours and the fill gauge, parses and
 * range-checks the items of the tuning lists, and turns the pending marks into one ECU request per
 * call. Region boundaries, statistics and marker positions use the same cell and field values, and
 * the layout functions derive every rectangle from the window's width and height. Everything is
 * returned as values; the only shared state it changes is what the caller passes by reference,
 * such as the marks and the next read time.
 */
#include "obd/ModelloAdattivo.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "ecu/ControlloModifiche.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace Adattivo {

std::array<uint8_t, 120> CelleTabella(const QByteArray& tabella)
{
    // A frame shorter than LunghezzaTrama gives 120 zero cells.
    std::array<uint8_t, 120> celle{};
    if (tabella.size() < LunghezzaTrama)
        return celle;
    for (int i = 0; i < 120; ++i)
        celle[size_t(i)] = uint8_t(tabella[PrimoByteCelle + i]);
    return celle;
}

int CelleNonVuote(const QByteArray& tabella)
{
    const auto celle = CelleTabella(tabella);
    // Zero marks an empty cell; a short frame counts 0.
    return int(std::count_if(celle.begin(), celle.end(), [](uint8_t b) { return b != 0; }));
}

QString TestoCella(uint8_t b, bool mostraValori, bool segno)
{
    // Hidden values give an empty text; with segno the byte is read through Firmato.
    if (!mostraValori)
        return QString();
    return QString::number(segno ? Firmato(b) : int(b));
}

ColoreCella ColorePetrolio(uint8_t b) { return b != 0 ? ColoreCella::Giallo : ColoreCella::Vuota; }

ColoreCella ColoreGas(uint8_t risultato, uint8_t istogramma, int32_t correzioneMassima)
{
    // Only a cell with both a zero result and a zero histogram stays blank.
    if (istogramma == 0 && risultato == 0)
        return ColoreCella::Vuota;
    const int t = int(std::floor(correzioneMassima / 2.0));
    const int v = Firmato(risultato);
    // t is half the maximum correction, rounded down: with a maximum of 20 (t = 10) every negative
    // result is red; with -7 (t = -4) a result of -3 is green and -5 red.
    return (v < 0 && v <= t) ? ColoreCella::Rosso : ColoreCella::Verde;
}

QColor Colore(ColoreCella c, const QColor& sfondo)
{
    switch (c) {
    case ColoreCella::Giallo:
        return QColor(255, 255, 0);
    case ColoreCella::Verde:
        return QColor(0, 255, 0);
    case ColoreCella::Rosso:
        return QColor(255, 0, 0);
    case ColoreCella::Vuota:
        break;
    }
    // An empty cell keeps the given background.
    return sfondo;
}

Riempimento CalcolaRiempimento(const QByteArray& tbenz)
{
    Riempimento r;
    r.celle = CelleNonVuote(tbenz);
    // Integer division rounds down: 37 cells give 30 %, still red; 61 cells give 50 %, yellow.
    r.percento = r.celle * 100 / 120;
    if (r.percento <= 30)
        r.colore = QColor(192, 0, 0);
    else if (r.percento <= 50)
        r.colore = QColor(255, 255, 0);
    else
        r.colore = QColor(0, 192, 0);
    return r;
}

int LarghezzaBarraRiempimento(int percento, int larghezzaEtichetta)
{
    // Out-of-range percentages are clamped, and a negative width gives 0; 45 % of 200 gives 90.
    return std::clamp(percento, 0, 100) * std::max(0, larghezzaEtichetta) / 100;
}

std::optional<double> ValoreVoce(const QString& testo)
{
    bool ok = false;
    // Parsed in the default locale after trimming blanks; infinities and NaN are refused.
    const double v = QLocale().toDouble(testo.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

int TargetDaByte(uint8_t b) { return Firmato(b); }

std::optional<uint8_t> ByteDaTarget(double valore)
{
    // Halves go to even; the negated range test also refuses NaN.
    const double r = ArrotondaPari(valore);
    if (!(r >= -128 && r <= 127))
        return std::nullopt;
    const int v = int(r);
    // Negative targets are stored as value + 256, so -5 becomes 251.
    return uint8_t(v < 0 ? v + 256 : v);
}

std::optional<uint8_t> ByteArrotondato(double valore)
{
    const double r = ArrotondaPari(valore);
    if (!(r >= 0 && r <= 255))
        return std::nullopt;
    return uint8_t(r);
}

std::optional<int32_t> InteroArrotondato(double valore)
{
    const double r = ArrotondaPari(valore);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(r);
}

namespace {
std::optional<int32_t> Tronca(double v)
{
    // Toward zero: -2.7 gives -2.
    const double t = std::trunc(v);
    if (!(t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return int32_t(t);
}

// A step of 0 or less falls back to 128.
int32_t Passo(int32_t passoCorrezione) { return passoCorrezione > 0 ? passoCorrezione : 128; }

// The index of message 9's last value (the adaptation temperature).
int UltimoCampo9()
{
    // -1 when message 9 is missing or has no fields.
    return Messaggi.size() > size_t(MsgCompPressione) ? Messaggi[MsgCompPressione].NumeroCampi() - 1 : -1;
}
} // namespace

int32_t CorrezioneInUnita(double ms, int32_t passoCorrezione)
{
    // Milliseconds to correction units, truncated: 1.5 ms at step 64 is 1500 / 64 = 23.4, so 23; a
    // result beyond int32 gives 0.
    return Tronca(ms * 1000.0 / Passo(passoCorrezione)).value_or(0);
}

// 0.25 s gives 250.
int32_t RitardoInMs(double secondi) { return Tronca(secondi * 1000.0).value_or(0); }

bool VoceAmmessa(ListaTuning lista, int indice, const QString& testo, int32_t passoCorrezione)
{
    // These two lists send their item index as the byte, so only the index is checked and the text
    // is never parsed.
    if (lista == LtSogliaVac || lista == LtSohRpm)
        return indice >= 0 && indice <= 255;
    if (lista == LtOreAdat && indice == 0)
        return true; // the unlimited item
    // Every other list is checked on the number its text reads, converted exactly as
    // PassoRichiestaTuning converts it.
    const std::optional<double> v = ValoreVoce(testo);
    if (!v)
        return false;
    switch (lista) {
    case LtPeriodAcq:
        return ByteArrotondato(*v).has_value();
    case LtTarget:
        return ByteDaTarget(*v).has_value();
    case LtMaxValCorr: {
        const auto u = Tronca(*v * 1000.0 / Passo(passoCorrezione));
        // Both correction units must fit: the unit may change with message 3.
        const auto u64 = Tronca(*v * 1000.0 / 64);
        return u && u64 && ModificaAmmessa(MsgConfigurazione, Modifica{*u, 48, 0})
               && ModificaAmmessa(MsgConfigurazione, Modifica{*u64, 48, 0});
    }
    case LtMiDiff: {
        const auto r = InteroArrotondato(*v);
        return r && ModificaAmmessa(MsgConfigurazione, Modifica{*r, 50, 0});
    }
    case LtClosedLoopDelay: {
        const auto ms = Tronca(*v * 1000.0);
        return ms && ModificaAmmessa(MsgObd2, Modifica{*ms, 2, 0});
    }
    case LtOreAdat: {
        const auto r = InteroArrotondato(*v);
        return r && ModificaAmmessa(MsgObd2, Modifica{*r, 3, 0});
    }
    case LtTempAdat: {
        const auto r = InteroArrotondato(*v);
        const int campo = UltimoCampo9();
        return r && campo >= 0 && ModificaAmmessa(MsgCompPressione, Modifica{*r, campo, 0});
    }
    // A list without a rule here accepts no item.
    default:
        return false;
    }
}

int PrimoAlmeno(const std::vector<std::optional<double>>& valori, double v, int da)
{
    // Items whose text does not parse are skipped; a negative start counts from 0, and -1 means no
    // item is large enough.
    for (int i = std::max(0, da); i < int(valori.size()); ++i)
        if (valori[size_t(i)] && *valori[size_t(i)] >= v)
            return i;
    return -1;
}

int PrimoUguale(const std::vector<std::optional<double>>& valori, double v)
{
    // Exact equality only, so a value with a different rounding finds nothing.
    for (int i = 0; i < int(valori.size()); ++i)
        if (valori[size_t(i)] && *valori[size_t(i)] == v)
            return i;
    return -1;
}

// Returns at most one request per call: the first pending mark from MkAdatStat to MkMiDiff,
// otherwise the periodic read when it is due, otherwise the first pending mark from
// MkClosedLoopDelay on.
RichiestaTuning PassoRichiestaTuning(MarcheTuning& marche, const SceltaTuning& scelta,
                                     const TipoMatSoglie& matSoglie, int32_t passoCorrezione, double adessoUsec,
                                     double& prossimaLetturaUsec)
{
    RichiestaTuning r;
    auto valore = [&](ListaTuning l) { return scelta.liste[size_t(l)].valore; };
    // Sends the whole threshold block with one byte changed; a value that does not convert leaves
    // r without a block.
    auto blocco = [&](int byte, std::optional<uint8_t> v) {
        if (!v)
            return;
        TipoMatSoglie nuova = matSoglie;
        nuova[size_t(byte)] = *v;
        r.matSoglieNuova = nuova;
        r.codice = 28;
    };
    // The chosen item's index, used as the byte itself.
    auto indice = [&](ListaTuning l) -> std::optional<uint8_t> {
        const int i = scelta.liste[size_t(l)].indice;
        if (i < 0 || i > 255)
            return std::nullopt;
        return uint8_t(i);
    };
    // Edits of message 2 go with code 27, message 3 with 7 and message 14 with 49.
    auto modifiche = [&](int messaggio, int32_t codice, ListaModifiche lista) {
        r.messaggio = messaggio;
        r.modifiche = std::move(lista);
        r.codice = codice;
    };

    auto serve = [&](int marca) {
        switch (marca) {
        case MkAdatStat:
            modifiche(2, 27, {Modifica{scelta.adatStat ? 1 : 0, 2, 0x08}, Modifica{0, 2, 0x20}});
            break;
        case MkCancIsto:
            r.codice = 32;
            break;
        case MkPeriodAcq:
            if (const auto v = valore(LtPeriodAcq))
                blocco(12, ByteArrotondato(*v));
            break;
        case MkSogliaVac:
            blocco(11, indice(LtSogliaVac));
            break;
        case MkTarget:
            if (const auto v = valore(LtTarget))
                blocco(13, ByteDaTarget(*v));
            break;
        case MkMaxValCorr:
            if (const auto v = valore(LtMaxValCorr))
                modifiche(3, 7, {Modifica{CorrezioneInUnita(*v, passoCorrezione), 48, 0}});
            break;
        case MkMiDiff:
            if (const auto v = valore(LtMiDiff); v && InteroArrotondato(*v))
                modifiche(3, 7, {Modifica{*InteroArrotondato(*v), 50, 0}});
            break;
        case MkClosedLoopDelay:
            if (const auto v = valore(LtClosedLoopDelay))
                modifiche(14, 49, {Modifica{RitardoInMs(*v), 2, 0}});
            break;
        case MkOreAdat: {
            const VoceScelta& s = scelta.liste[LtOreAdat];
            std::optional<int32_t> ore;
            // Index 0 is the unlimited item, sent as 65535.
            if (s.indice == 0)
                ore = 65535;
            else if (s.indice > 0 && s.valore)
                ore = InteroArrotondato(*s.valore);
            if (ore)
                modifiche(14, 49, {Modifica{*ore, 3, 0}, Modifica{65535, 4, 0}});
            break;
        }
        case MkMil:
            modifiche(2, 27, {Modifica{0x40, 2, 0x40}});
            break;
        case MkRegioni:
            modifiche(14, 49, {Modifica{scelta.limite1, 5, 0}, Modifica{scelta.limite2, 6, 0}});
            break;
        case MkSohRpm:
            blocco(5, indice(LtSohRpm));
            break;
        case MkTempAdat:
            if (const auto v = valore(LtTempAdat); v && InteroArrotondato(*v)) {
                // The temperature goes in valoreComPress with code 15, not as an edit list.
                r.valoreComPress = *InteroArrotondato(*v);
                r.codice = 15;
            }
            break;
        default:
            break;
        }
        r.marca = marca;
    };

    for (int m = MkAdatStat; m <= MkMiDiff; ++m)
        if (marche[size_t(m)]) {
            // The mark is cleared before it is served, so it is not sent again on the next call.
            marche[size_t(m)] = false;
            serve(m);
            return r;
        }
    // A next time of 0 means no read has been scheduled yet, so the first call with nothing in the
    // first group reads at once; after that the read repeats every 3 s.
    if (adessoUsec > prossimaLetturaUsec || prossimaLetturaUsec == 0) {
        r.codice = 33;
        r.indicatore = false;
        prossimaLetturaUsec = adessoUsec + 3'000'000.0;
        return r;
    }
    for (int m = MkClosedLoopDelay; m < NumMarche; ++m)
        if (marche[size_t(m)]) {
            marche[size_t(m)] = false;
            serve(m);
            return r;
        }
    return r;
}

void SpostaLimite(LimitiRegioni& limiti, int k, bool giu)
{
    // Only the inner boundaries 1 and 2 move; 0 and 3 stay fixed.
    if (k < 1 || k > 2)
        return;
    int32_t& b = limiti[size_t(k)];
    if (giu) {
        // Each region keeps at least 3 rows: with limits 0, 5, 10, 15, boundary 1 can move down to
        // 7 but not to 8.
        if (b + 1 <= limiti[size_t(k + 1)] - 3)
            ++b;
    } else {
        if (b - 1 >= limiti[size_t(k - 1)] + 3)
            --b;
    }
}

StatisticheRegione CalcolaStatistiche(const QByteArray& trisult, int daRiga, int aRiga)
{
    StatisticheRegione s;
    const auto celle = CelleTabella(trisult);
    int somma = 0;
    // Rows from daRiga up to but not including aRiga, clipped to the table; a cell's index is 8 ×
    // row + column.
    for (int r = std::max(0, daRiga); r < std::min(Righe, aRiga); ++r)
        for (int c = 0; c < Colonne; ++c) {
            const int v = Firmato(celle[size_t(8 * r + c)]);
            // Zero cells are left out of the count and the mean, but still take part in the
            // maximum and minimum.
            if (v != 0) {
                somma += v;
                ++s.conteggio;
            }
            s.massimo = std::max(s.massimo, v);
            s.minimo = std::min(s.minimo, v);
        }
    if (s.conteggio > 0)
        s.media = int(ArrotondaPari(double(somma) / s.conteggio));
    return s;
}

namespace {
QString UnDecimale(double x)
{
    double r = ArrotondaPari(x * 10.0) / 10.0;
    // -0.0 compares equal to 0, so this assignment keeps a tiny negative value from printing as
    // "-0".
    if (r == 0)
        r = 0; // no "-0"
    QString t = QString::number(r, 'f', 1);
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    return t.replace(QLatin1Char('.'), SeparatoreDecimale);
}
} // namespace

// Units × step / 1000 in ms: 23 units at step 64 give 1.472, shown as "1.5".
QString TestoMs(double unita, int32_t passoCorrezione) { return UnDecimale(unita * Passo(passoCorrezione) / 1000.0); }

QString TestoScala(int i, int32_t correzioneMassima, int32_t passoCorrezione)
{
    // The scale runs from -maximum to +maximum in eight steps, the step computed in single
    // precision.
    const float s = float(2.0 * correzioneMassima / 8.0);
    // With maximum 20 and step 64, tick 0 shows -20 × 64 / 1000 = "-1.3", tick 4 "0" and tick 8
    // "1.3".
    return UnDecimale((double(s) * i - correzioneMassima) * Passo(passoCorrezione) / 1000.0);
}

std::optional<int> PosizioneMedia(const QRect& barra, int larghezzaMarcatore, int media, int32_t campo48)
{
    // A zero field 48 gives no position, which keeps the division below from dividing by zero.
    if (campo48 == 0)
        return std::nullopt;
    // The bar's centre less half the marker, moved by half the bar width when media equals field
    // 48: width 200 at left 10, marker 6, media 10 and field 20 give 97 + 10 + 50 = 157; this one
    // is not clamped.
    return int(std::floor((barra.width() - larghezzaMarcatore) / 2.0 + barra.left()
                          + (barra.width() / 2.0) * media / campo48));
}

std::optional<int> PosizioneMassimo(const QRect& barra, int larghezzaMarcatore, int massimo, int32_t campo48)
{
    if (campo48 == 0)
        return std::nullopt;
    const int x = int(std::floor(massimo * (barra.width() / 2.0) / campo48
                                 + (barra.width() - larghezzaMarcatore) / 2.0 + barra.left()));
    // Kept from running past the bar's right edge.
    return std::min(x, barra.left() + barra.width());
}

std::optional<int> PosizioneMinimo(const QRect& barra, int larghezzaMarcatore, int minimo, int32_t campo48)
{
    if (campo48 == 0)
        return std::nullopt;
    const int x = int(std::floor(minimo * (barra.width() / 2.0) / campo48
                                 + (barra.width() - larghezzaMarcatore) / 2.0 + barra.left()));
    // Kept from running past the bar's left edge.
    return std::max(x, barra.left());
}

LayoutTuning CalcolaLayoutTuning(int W, int H, const LimitiRegioni& limitiIn)
{
    LayoutTuning l;
    LimitiRegioni b = limitiIn;
    // A last boundary of 0 or less is replaced by the row count, so the divisions below never
    // divide by zero.
    if (b[3] <= 0)
        b[3] = Righe;
    const int z = q(0.150 * W);
    const int larghezzaCornice = 4 * z - 60;
    const int tolleranza = q(0.050 * W);
    const int larghezzaMedia = q(0.015 * W);
    const int larghezzaEtichetta = q(0.160 * W);
    const int sinistra = q(0.190 * W);
    for (int i = 0; i < 3; ++i) {
        LayoutRegione& r = l.regioni[size_t(i)];
        // Each region's height and top are its share of the rows in thousandths: limits 0, 5, 10,
        // 15 give 333 for every region and tops at 0, 333 and 667.
        const int v = int(ArrotondaPari(double(b[size_t(i + 1)] - b[size_t(i)]) * 1000.0 / b[3]));
        const int u = int(ArrotondaPari(double(b[size_t(i)]) * 1000.0 / b[3]));
        const int altezza = std::max(0, q(0.320 * H * v / 1000.0));
        const int alto = q(0.080 * H) + q(0.350 * H * u / 1000.0);
        r.cornice = QRect(sinistra, alto, larghezzaCornice, altezza);
        int x = sinistra;
        for (int k = 0; k < 4; ++k) {
            r.zone[size_t(k)] = QRect(x, alto, z, altezza);
            // Neighbouring zones overlap by 15.
            x += z - 15;
        }
        const int centro = sinistra + (larghezzaCornice - tolleranza) / 2;
        r.tolleranza = QRect(centro, alto, tolleranza, altezza);
        r.media = QRect(sinistra + (larghezzaCornice - larghezzaMedia) / 2 + 15, alto, larghezzaMedia, altezza);
        r.massimo = QRect(sinistra + larghezzaCornice - 45, alto, 45, altezza);
        r.minimo = QRect(sinistra, alto, 45, altezza);
        r.descrizione = QRect(sinistra + larghezzaCornice + 15, alto, larghezzaEtichetta, altezza);
        r.testo = QRect(sinistra - 15 - larghezzaEtichetta, alto, larghezzaEtichetta, altezza);
    }

    const int altoImpostazioni = q(0.46 * H);
    const int altezzaImpostazioni = q(0.08 * H);
    l.chkAdatStat = QRect(q(0.08 * W), altoImpostazioni, q(0.35 * W), altezzaImpostazioni);
    l.cmdCancIsto = QRect(q(0.50 * W), altoImpostazioni, q(0.34 * W), altezzaImpostazioni);
    const int destraDesc = l.regioni[0].descrizione.left() + l.regioni[0].descrizione.width();
    const int destraCanc = l.cmdCancIsto.left() + l.cmdCancIsto.width();
    // Fills the space from 30 right of the erase button to 30 short of the first region's
    // description, never negative.
    l.cmdMil = QRect(destraCanc + 30, altoImpostazioni, std::max(0, destraDesc - destraCanc - 60),
                     altezzaImpostazioni);

    const int larghezzaLbl = q(0.65 * W);
    const int altezzaLbl = q(0.045 * H);
    const int larghezzaLista = q(0.26 * W);
    int alto = q(0.58 * H);
    for (int k = 0; k < 9; ++k) {
        l.etichette[size_t(k)] = QRect(q(0.03 * W), alto, larghezzaLbl, altezzaLbl);
        // Each list box starts 60 above its label and is 60 taller.
        l.liste[size_t(k)] = QRect(q(0.03 * W) + larghezzaLbl + 30, alto - 60, larghezzaLista, altezzaLbl + 60);
        l.info[size_t(k)] = QRect(q(0.03 * W), alto, altezzaLbl, altezzaLbl);
        alto += altezzaLbl + 30;
    }
    l.titolo = QRect((W - q(0.94 * W)) / 2, q(0.025 * H), q(0.94 * W), q(0.06 * H));

    // Boundary buttons at the column's left edge, beside the statistics.
    const int larghezzaPulsante = std::max(15, l.regioni[0].testo.left() - 15);
    const int altezzaPulsante = std::max(15, std::min(255, q(0.04 * H)));
    auto basso = [](const QRect& r) { return r.top() + r.height(); };
    l.su[0] = QRect(0, basso(l.regioni[0].testo) - altezzaPulsante, larghezzaPulsante, altezzaPulsante);
    l.giu[0] = QRect(0, l.regioni[1].testo.top(), larghezzaPulsante, altezzaPulsante);
    l.su[1] = QRect(0, basso(l.regioni[1].testo) - altezzaPulsante, larghezzaPulsante, altezzaPulsante);
    l.giu[1] = QRect(0, l.regioni[2].testo.top(), larghezzaPulsante, altezzaPulsante);

    const QRect& ultima = l.regioni[2].cornice;
    // Ticks at eighths of the last region's frame; the last one is moved 15 inside its right edge.
    const float passo = float(ultima.width() / 8.0);
    for (int i = 0; i < 9; ++i)
        l.scalaX[size_t(i)] = ultima.left() + int(passo * float(i));
    l.scalaX[8] = ultima.left() + ultima.width() - 15;
    l.scalaAlto = basso(ultima) - 30;
    l.scalaBasso = basso(ultima) + 45;
    l.etichettaScalaAlto = l.scalaBasso;
    return l;
}

LayoutMappe CalcolaLayoutMappe(int W, int H)
{
    LayoutMappe l;
    // Sizes in thousandths of the window's width and height.
    auto x = [W](int permille) { return q(double(W) * permille / 1000.0); };
    auto y = [H](int permille) { return q(double(H) * permille / 1000.0); };
    l.pannello = QRect(x(20), y(30), x(450), y(610));
    l.grigliaBenzina = QRect(x(515), y(80), x(230), y(550));
    l.grigliaGas = QRect(x(765), y(80), x(230), y(550));
    l.etichettaBenzina = QRect(x(510), y(30), x(240), y(610));
    l.etichettaGas = QRect(x(760), y(30), x(240), y(610));
    l.supporto = QRect(x(765), y(840), x(230), y(100));
    const int pw = l.pannello.width(), ph = l.pannello.height();
    // These take thousandths of the panel's own width and height.
    auto px = [pw](int permille) { return q(double(pw) * permille / 1000.0); };
    auto py = [ph](int permille) { return q(double(ph) * permille / 1000.0); };
    const int sinistra = px(30);
    // As wide as the gauge below it: nothing lies beside the check box.
    l.chkAbiltTara = QRect(sinistra, py(85), px(380), py(60));
    l.lblRiempi = QRect(sinistra, py(180), px(380), py(120));
    l.lblRiempimento = QRect(sinistra, py(220), px(380), py(120));
    const int larghezzaPulsante = px(250);
    l.cmdCancBenz = QRect(sinistra + (px(380) - larghezzaPulsante) / 2, py(380), larghezzaPulsante, py(100));
    // One cell of the 8-column, 15-row gas grid, rounded down.
    l.larghezzaColonna = l.grigliaGas.width() / 8;
    l.altezzaRiga = l.grigliaGas.height() / 15;
    return l;
}

} // namespace Adattivo
