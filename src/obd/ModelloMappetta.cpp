/*
 * Computes the small OBD map window's values without touching any widget: cell and header texts,
 * the three load bands beside the grid, font and cell sizes in twips, the request-slot
 * reservation, the petrol-sample hint and the live threshold hint, and the window's layout. The
 * layout calls LarghezzaColonna, AltezzaRiga and DimFontMappetta, so the grid always spans whole
 * columns and rows. The slot pair is meant to be used as ScriviSlot during a timer tick and
 * FineTick at its end.
 */
#include "obd/ModelloMappetta.h"

#include "core/ModGlobFunct.h"
#include "obd/ModelloAdattivo.h"

#include <algorithm>
#include <cmath>

namespace Mappetta {

QString TestoCella(uint8_t b) { return QString::number(Adattivo::Firmato(b)); }

QString IntestazioneRiga(int r, int32_t passoRighe, std::optional<int32_t> valore14)
{
    QString t = QString::number(r * passoRighe);
    if (valore14)
        t += QLatin1Char(' ') + QString::number(*valore14);
    return t;
}

QString IntestazioneColonna(int c) { return QString::number(c * 512); }

Bande CalcolaBande(uint8_t byte2, uint8_t byte3, int altoGriglia, int altezzaIntestazione, int altezzaRiga,
                   int fondoGriglia)
{
    Bande b;
    // Integer division scales 23 map steps to 16 rows: byte2 = 46 gives a = 46*16/23 = 32. d is
    // the row count between the two bytes; it goes negative when byte3 lies below byte2, and the
    // max(0, ...) below then gives the middle band height 0.
    const int a = byte2 * 16 / 23;
    const int d = byte3 * 16 / 23 - a;
    b.alto[0] = altoGriglia + altezzaIntestazione;
    // Each band gives up 30 twips, which the next band's top skips as the gap between bars.
    b.altezza[0] = std::max(0, a * altezzaRiga - 30);
    b.alto[1] = std::min(fondoGriglia, b.alto[0] + b.altezza[0] + 30);
    b.altezza[1] = std::max(0, std::min(d * altezzaRiga - 30, fondoGriglia - b.alto[1]));
    b.alto[2] = std::min(fondoGriglia, b.alto[1] + b.altezza[1] + 30);
    b.altezza[2] = std::max(0, fondoGriglia - b.alto[2]);
    // A first band past the grid's bottom shows only what lies on the grid.
    b.altezza[0] = std::max(0, std::min(b.altezza[0], fondoGriglia - b.alto[0]));
    return b;
}

int DimFontMappetta(int larghezzaTwips)
{
    if (larghezzaTwips >= 19001)
        return 12;
    if (larghezzaTwips >= 17626)
        return 11;
    if (larghezzaTwips >= 15766)
        return 10;
    return 9;
}

int LarghezzaColonna(int larghezzaGriglia)
{
    // Example: 8000 twips gives floor(533.3) = 533, then 533 / 9 x 15 = 888.3, rounded to 888, so
    // nine columns take 7992 twips and stay within the grid.
    return int(ArrotondaPari(std::floor(larghezzaGriglia / 15.0) / 9.0 * 15.0));
}

int AltezzaRiga(int altezzaGriglia) { return int(ArrotondaPari(std::floor(altezzaGriglia / 15.0) / 16.0 * 15.0)); }

bool ScriviSlot(int32_t& slot, int32_t codice)
{
    if (slot != 0 && slot != CodiceRiservato)
        return false;
    slot = codice;
    return true;
}

void FineTick(int32_t& slot)
{
    if (slot == CodiceRiservato)
        slot = 0;
}

SuggerimentoBenzina CalcolaSuggerimentoBenzina(const QByteArray& tbenz)
{
    SuggerimentoBenzina s;
    // A short frame reads as 120 zero cells, so celle stays 0, valido is false and every value
    // stays 0 except differenzaMinima, which becomes 1.
    for (uint8_t b : Adattivo::CelleTabella(tbenz)) {
        if (b == 0)
            continue;
        const int v = Adattivo::Firmato(b);
        // Largest and smallest start from the first filled cell.
        if (s.celle == 0) {
            s.massimo = s.minimo = v;
        } else {
            s.massimo = std::max(s.massimo, v);
            s.minimo = std::min(s.minimo, v);
        }
        ++s.celle;
    }
    s.valido = s.celle >= 11;
    // Example: max 10 and min -4 give meta 7, differenzaMinima 8 and obiettivo 3. Max 5 and min 0
    // give meta 2.5, differenzaMinima round(3.5) = 4 and obiettivo 0 + round(2.5) = 2.
    const double meta = (s.massimo - s.minimo) / 2.0;
    s.differenzaMinima = int(ArrotondaPari(meta + 1));
    s.obiettivo = s.minimo + int(ArrotondaPari(meta));
    return s;
}

QString TestoSuggerimentoLive(int tipo, int colonna, int riga, const QStringList& voci)
{
    // Item 0 of the list is never used for a valid cell, so cell k reads item k + 1. Kind 1 uses
    // the column, and any other kind uses the row.
    const int i = (tipo == 1 ? colonna : riga) + 1;
    if (i >= 0 && i < voci.size())
        return voci[i] + (tipo == 1 ? QStringLiteral(" Rpm") : QStringLiteral(" %"));
    return QStringLiteral(" --- %");
}

std::optional<LayoutMappetta> CalcolaLayoutMappetta(int W, int H)
{
    // Layout is skipped only when both sides are small; one side under 300 twips still gets a
    // layout.
    if (W < 300 && H < 300)
        return std::nullopt;
    LayoutMappetta l;
    // Positions are thousandths of the page, truncated: W = 12000 gives x(20) = 240 and x(930) =
    // 11160.
    auto x = [W](int permille) { return int(std::trunc(double(W) * permille / 1000.0)); };
    auto y = [H](int permille) { return int(std::trunc(double(H) * permille / 1000.0)); };
    l.larghezzaColonna = LarghezzaColonna(x(930));
    l.altezzaRiga = AltezzaRiga(y(640));
    l.griglia = QRect(x(20), y(20), 9 * l.larghezzaColonna, 16 * l.altezzaRiga);
    const int altoPulsanti = l.griglia.top() + l.griglia.height() + 75;
    for (int k = 0; k < 4; ++k)
        l.pulsanti[size_t(k)] = QRect(x(20) + k * (x(80) + x(20)), altoPulsanti, x(80), y(70));
    // Columns of the bank rows: caption, status, short trim, long trim.
    // The trim columns are wide enough for their captions in either language.
    const int larghezze[4] = {x(90), x(450), x(175), x(175)};
    int sinistre[4];
    sinistre[0] = x(20);
    // Each column starts x(20) after the previous one ends.
    for (int k = 1; k < 4; ++k)
        sinistre[k] = sinistre[k - 1] + larghezze[k - 1] + x(20);
    // The trim captions share the button row's band but start after the caption and status
    // columns, to the right of the four buttons.
    l.breveTermine = QRect(sinistre[2], altoPulsanti + 75, larghezze[2], y(50));
    l.lungoTermine = QRect(sinistre[3], altoPulsanti + 75, larghezze[3], y(50));
    const int alto1 = altoPulsanti + y(70) + 75;
    const int alto2 = alto1 + y(70) + 75;
    for (int k = 0; k < 4; ++k) {
        l.banco1[size_t(k)] = QRect(sinistre[k], alto1, larghezze[k], y(70));
        l.banco2[size_t(k)] = QRect(sinistre[k], alto2, larghezze[k], y(70));
    }
    // The bars' width follows the height, at 2 % of it.
    l.larghezzaBande = int(std::trunc(double(H) * 20 / 1000.0));
    l.dimFont = DimFontMappetta(W);
    return l;
}

} // namespace Mappetta
