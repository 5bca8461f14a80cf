/*
 * Turns the coarse sample grid of the simplified map page into the full correction map and back,
 * and works out that page's header texts, operating cell, correction bar and layout.
 * EspandiCampioni puts the samples into 16-bit working values and fills the rest by interpolation,
 * with halves rounded to even. CampioniInMappa reads the grid's texts and keeps the map's own
 * sample for any unreadable cell. MappaInCampioni and AssiInCampioni write into the grid's items,
 * creating any that are missing.
 */
#include "ui/maps/CampioniMappa.h"

#include "ui/maps/CelleMappa.h"
#include "ui/maps/LayoutMatrix.h"

#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t MinimoLavoro = -32768;
constexpr int32_t MassimoLavoro = 32767;

// Reads a stored byte as two's complement: 200 gives -56, and 127 stays 127.
int32_t ComeSegnato(uint8_t b) { return b < 128 ? int32_t(b) : int32_t(b) - 256; }

// The working values are 16-bit: a result that would leave that range is
// held at its edge rather than wrapped.
int32_t Lavoro(int64_t v) { return int32_t(std::clamp<int64_t>(v, MinimoLavoro, MassimoLavoro)); }

// Nearest integer of a / b (b > 0), an exact half going to the even one.
int64_t DividiPari(int64_t a, int64_t b)
{
    int64_t q = a / b, r = a % b;
    // Division truncates toward zero, so a negative remainder is first moved into 0..b-1. For -5 /
    // 2 this gives q = -3 and r = 1; the tie with an odd q then goes up to -2, the even neighbour
    // of -2.5.
    if (r < 0) {
        r += b;
        --q;
    }
    // now a = q * b + r, 0 <= r < b
    if (2 * r > b || (2 * r == b && (q % 2 != 0)))
        ++q;
    return q;
}

// The 552 working values, indexed as the map: [row][column].
using Lavori = std::array<std::array<int32_t, ColonneMappa>, RigheMappa>;

} // namespace

TipoMappa EspandiCampioni(const ValoriCampioni& campioni)
{
    Lavori v{};
    // 1. samples at their places
    for (int i = 1; i <= RigheCampioni; ++i)
        for (int a = 1; a <= ColonneCampioni; ++a)
            v[RigaMappaCampione(a)][ColonnaMappaCampione(i)] =
                Lavoro(campioni[std::size_t((i - 1) * ColonneCampioni + (a - 1))]);
    // 2. sample rows, odd columns
    for (int r = 0; r <= 21; r += 3)
        for (int t = 1; t <= 21; t += 2)
            v[r][t] = Lavoro(DividiPari(int64_t(v[r][t - 1]) + v[r][t + 1], 2));
    // 3. rows between the samples, even columns: the sample below plus the
    // rounded share of the step to the sample above
    for (int t = 0; t <= 22; t += 2)
        for (int r = 1; r <= 20; ++r) {
            // Worked: with v[3][t] = 10 and v[6][t] = 20, row 4 (k = 1) gets 10 + round(10/3) = 13
            // and row 5 (k = 2) gets 10 + round(20/3) = 17. Here p is the sample row below and p +
            // 3 the one above.
            const int k = r % 3;
            if (k == 0)
                continue;
            const int p = r - k;
            v[r][t] = Lavoro(v[p][t] + DividiPari((int64_t(v[p + 3][t]) - v[p][t]) * k, 3));
        }
    // 4. rows between the samples, odd columns
    for (int r = 1; r <= 20; ++r) {
        if (r % 3 == 0)
            continue;
        for (int t = 1; t <= 21; t += 2)
            v[r][t] = Lavoro(DividiPari(int64_t(v[r][t - 1]) + v[r][t + 1], 2));
    }
    // 5. the two highest rpm rows repeat row 21
    v[22] = v[21];
    v[23] = v[21];
    // 6. store, limited to the byte range
    TipoMappa m;
    // The map is indexed column first, m(t, r). Each value is held to -128..127 and stored as its
    // two's-complement byte, so -56 becomes 200.
    for (int r = 0; r < RigheMappa; ++r)
        for (int t = 0; t < ColonneMappa; ++t)
            m(t, r) = uint8_t(int8_t(std::clamp<int32_t>(v[r][t], -128, 127)));
    return m;
}

std::optional<int32_t> ValoreCampioneDaTesto(const QString& testo, int fact, const QLocale& locale)
{
    // A blank text reads as 0 and an unreadable one as no value. Otherwise the number times fact
    // is floored and held to 16 bits: 0.37 with fact 10 gives 3, and -0.37 gives -4.
    if (testo.trimmed().isEmpty())
        return 0;
    const auto x = LeggiNumeroLocale(testo, locale);
    if (!x)
        return std::nullopt;
    const double f = std::floor(*x * fact);
    return int32_t(std::clamp<double>(f, MinimoLavoro, MassimoLavoro));
}

void CampioniInMappa(const QTableWidget* griglia, TipoMappa& mappa, int fact)
{
    if (!griglia)
        return;
    // Grid row i, column a feeds sample (i-1) * ColonneCampioni + (a-1), the order EspandiCampioni
    // reads. A missing item or unreadable text keeps the map's current byte.
    ValoriCampioni c{};
    for (int i = 1; i <= RigheCampioni; ++i)
        for (int a = 1; a <= ColonneCampioni; ++a) {
            const QTableWidgetItem* it = griglia->item(i, a);
            const auto v = ValoreCampioneDaTesto(it ? it->text() : QString(), fact);
            c[std::size_t((i - 1) * ColonneCampioni + (a - 1))] =
                v ? *v : ComeSegnato(mappa(ColonnaMappaCampione(i), RigaMappaCampione(a)));
        }
    mappa = EspandiCampioni(c);
}

void MappaInCampioni(QTableWidget* griglia, const TipoMappa& mappa, int fact)
{
    // The grid must hold its header row and column plus every sample cell, else nothing is
    // written.
    if (!griglia || griglia->rowCount() <= RigheCampioni || griglia->columnCount() <= ColonneCampioni)
        return;
    for (int i = 1; i <= RigheCampioni; ++i)
        for (int a = 1; a <= ColonneCampioni; ++a) {
            QTableWidgetItem* it = griglia->item(i, a);
            if (!it) {
                it = new QTableWidgetItem;
                it->setTextAlignment(Qt::AlignCenter);
                griglia->setItem(i, a, it);
            }
            it->setText(TestoCellaMappa(mappa(ColonnaMappaCampione(i), RigaMappaCampione(a)), fact));
        }
}

int BreakpointIntestazioneRpm(int a) { return a == 1 ? 1 : RigaMappaCampione(a); }
int BreakpointIntestazioneTinj(int i) { return i == 1 ? 1 : ColonnaMappaCampione(i); }

QString TestoIntestazioneRpmSemplice(uint8_t b, const QLocale& locale)
{
    // The breakpoint times 64 rpm, rounded to the nearest 500: 40 gives 2560, then 2500.
    return TestoNumero(double(DividiPari(int64_t(b) * 64, 500) * 500), locale);
}

QString TestoIntestazioneTinjSemplice(uint8_t b, const QLocale& locale)
{
    // b x 128 µs in half milliseconds: b x 128 / 500.
    return TestoNumero(double(DividiPari(int64_t(b) * 128, 500)) / 2.0, locale);
}

void AssiInCampioni(QTableWidget* griglia, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj)
{
    if (!griglia || griglia->rowCount() <= RigheCampioni || griglia->columnCount() <= ColonneCampioni)
        return;
    const auto metti = [griglia](int r, int c, const QString& t) {
        QTableWidgetItem* it = griglia->item(r, c);
        if (!it) {
            it = new QTableWidgetItem;
            it->setTextAlignment(Qt::AlignCenter);
            griglia->setItem(r, c, it);
        }
        it->setText(t);
    };
    for (int a = 1; a <= ColonneCampioni; ++a)
        metti(0, a, TestoIntestazioneRpmSemplice(rpm[std::size_t(BreakpointIntestazioneRpm(a))]));
    for (int i = 1; i <= RigheCampioni; ++i)
        metti(i, 0, TestoIntestazioneTinjSemplice(tinj[std::size_t(BreakpointIntestazioneTinj(i))]));
}

CellaOperativa CellaDaPuntoOperativo(int32_t campo50, int32_t campo51, int32_t passoRpm, int32_t passoTinj,
                                     int32_t massimoColonna, int32_t massimoRiga)
{
    // Each value is floored by its step and held to the grid; a step of 0 or 1 leaves it as is. So
    // 3000 with step 500 gives 6, and any negative value gives 0.
    const auto giu = [](int32_t v, int32_t passo) {
        if (passo <= 1)
            return v;
        return int32_t(std::floor(double(v) / passo));
    };
    return {std::clamp(giu(campo50, passoRpm), 0, massimoColonna), std::clamp(giu(campo51, passoTinj), 0, massimoRiga)};
}

int32_t AggiornaBarraCorrezione(StatoBarraCorrezione& s, bool chiave, bool aGas, int32_t tempoBenzina, int32_t passo)
{
    if (!chiave) {
        s = {};
        return 0;
    }
    // Each sample moves the stored time a quarter of the way: 1000 and a new 2000 give 1250.
    const auto liscia = [tempoBenzina](int32_t vecchio) {
        return int32_t(std::nearbyint(vecchio * 0.75 + tempoBenzina * 0.25));
    };
    // Only the time of the fuel in use is updated. The bar stays at 0 while the other fuel's time
    // is still -1.
    if (aGas) {
        s.tempoSuGas = liscia(s.tempoSuGas);
        if (s.tempoSuBenzina == -1)
            return 0;
    } else {
        s.tempoSuBenzina = liscia(s.tempoSuBenzina);
        if (s.tempoSuGas == -1)
            return 0;
    }
    if (passo <= 0)
        return 0;
    // The bar is tempoSuGas minus tempoSuBenzina in steps, rounded: 1250 and 1000 with step 128
    // give 2.
    return int32_t(std::nearbyint(double(s.tempoSuGas - s.tempoSuBenzina) / passo));
}

BarraTwips GeometriaBarra(int32_t altezzaPannello, int32_t y0, int32_t b)
{
    // One unit is a twentieth of the panel height. With a panel of 2000, b = 2 gives a bar 200
    // high from y0, while b = -3 gives a height of 300 (a multiple of 15) with its top at y0 -
    // 285.
    const double u = altezzaPannello / 20.0;
    if (b >= 0)
        return {y0, int32_t(std::nearbyint(u * b))};
    const int32_t h = int32_t(std::nearbyint(u * -double(b) / 15.0)) * 15;
    return {y0 - h + 15, h};
}

LayoutBarraCorrezione DisponiBarra(int32_t cmdUndoTop, int32_t cmdUndoAltezza, int32_t lblmsTop)
{
    // The bar's top is 75 below the undo button. Its height leaves room for one more button height
    // plus 60 above lblmsTop: undo at 3000, 400 high, with lblmsTop 6000, gives top 3475 and
    // height 2065.
    const int32_t top = int32_t(std::nearbyint(double(cmdUndoTop) + cmdUndoAltezza + 75));
    LayoutBarraCorrezione l =
        ScalaBarra(std::max<int32_t>(int32_t(std::nearbyint(double(lblmsTop) - (cmdUndoAltezza + top + 60))), 0));
    l.top = top;
    return l;
}

LayoutBarraCorrezione ScalaBarra(int32_t altezza)
{
    LayoutBarraCorrezione l;
    l.altezza = std::max<int32_t>(altezza, 0);
    // With a height of 2000, x = 500 and y = 250: the lines fall at 250, 500, 1000, 1500, 1250,
    // 750 and 1750, and zero is at 1000.
    const int32_t x = int32_t(std::nearbyint(l.altezza / 4.0));
    for (int i = 0; i < 5; ++i) {
        l.yEtichette[std::size_t(i)] = x * i;
        l.yLinee[std::size_t(i)] = x * i;
    }
    const int32_t y = int32_t(std::nearbyint((l.yLinee[2] - l.yLinee[1]) / 2.0));
    l.yLinee[0] = l.yLinee[1] - y;
    l.yLinee[4] = l.yLinee[2] + y;
    l.yLinee[5] = l.yLinee[1] + y;
    l.yLinee[6] = l.yLinee[3] + y;
    l.zero = l.yLinee[2];
    return l;
}

std::variant<ImpostazioniPasso, int> RiscalaImpostazioni(const ImpostazioniPasso& attuali, bool fine)
{
    // Fine doubles each value and fails above 255. Coarse halves it, rounding down, with 1 as the
    // least. On failure the first failing field's number comes back: 48, or 30 plus the index in
    // campi14.
    const auto uno = [fine](int32_t v) -> std::optional<int32_t> {
        if (fine) {
            const int64_t d = int64_t(v) * 2;
            if (d > 255)
                return std::nullopt;
            return int32_t(d);
        }
        return std::max<int32_t>(v / 2, 1);
    };
    ImpostazioniPasso n;
    const auto v48 = uno(attuali.campo48);
    if (!v48)
        return 48;
    n.campo48 = *v48;
    for (std::size_t i = 0; i < n.campi14.size(); ++i) {
        const auto v = uno(attuali.campi14[i]);
        if (!v)
            return int(30 + i);
        n.campi14[i] = *v;
    }
    return n;
}

EsitoLayoutMatSim LayoutMatSim(int W, int H)
{
    const auto CLng = [](double x) { return int(std::nearbyint(x)); };
    EsitoLayoutMatSim e;
    e.Shape1 = QRect(0, -15, W, H);
    const int larghezza = W - SinistraGrigliaMatrix - 30;
    const int altezza = H - AltoGrigliaMatrix - 45;
    e.GrdSmall = QRect(SinistraGrigliaMatrix, AltoGrigliaMatrix, larghezza, altezza);
    // Nine columns share the grid width less 120, each at least 360 wide: a width of 4000 gives
    // 431.
    e.larghezzaColonna = std::max(CLng(CLng(larghezza - 120) / 9.0), 360);
    e.puntiGriglia = PuntiGrigliaMappa(e.larghezzaColonna);
    e.altezzaRiga = CLng(CLng(altezza - 180) / 13.0);
    const int altoLblms = AltoGrigliaMatrix + e.altezzaRiga * 12;
    // Both unit labels stand above the grid, as on the full page.
    e.Lblms = QRect(SinistraGrigliaMatrix, 0, e.larghezzaColonna, AltoGrigliaMatrix);
    const int sinistraLblRpm = SinistraGrigliaMatrix + e.larghezzaColonna * 7;
    e.LblRpm = QRect(sinistraLblRpm, 0, std::max(W - sinistraLblRpm, 0), AltoGrigliaMatrix);
    e.CmdSwictMap = QRect(SinistraColonnaMatrix, 180, LarghezzaColonnaComandi, AltezzaPulsanteFisso);
    e.CmdTableComp = QRect(SinistraColonnaMatrix, 780, LarghezzaColonnaComandi, AltezzaPulsanteFisso);
    // The step buttons are 7% of the page height, truncated, and 30 apart: H = 5000 gives 350.
    const int hp = int(H / 1000.0 * 70);
    const int altoDw = AltoGrigliaMatrix + 1200;
    e.CmdDw = QRect(SinistraColonnaMatrix, altoDw, LarghezzaColonnaComandi, hp);
    e.CmdUp = QRect(SinistraColonnaMatrix, altoDw + hp + 30, LarghezzaColonnaComandi, hp);
    e.CmdUndo = QRect(SinistraColonnaMatrix, e.CmdUp.y() + hp + 30, LarghezzaColonnaComandi, hp);
    const LayoutBarraCorrezione b = DisponiBarra(e.CmdUndo.y(), hp, altoLblms);
    const ControlliSottoBarra sotto = DisponiSottoBarra(b.top, b.altezza, hp, H);
    e.PctCorr = QRect(SinistraColonnaMatrix, b.top, LarghezzaColonnaComandi, sotto.altezzaBarra);
    e.ChkSIM = sotto.ChkSIM;
    e.Chk64 = sotto.Chk64;
    e.CmdChgAxis = sotto.CmdChgAxis;
    return e;
}
