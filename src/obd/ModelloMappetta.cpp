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

QString TestoAppunti(const std::array<std::array<QString, 9>, 16>& celle, int r0, int c0, int r1, int c1)
{
    r0 = std::clamp(r0, 1, 15);
    r1 = std::clamp(r1, r0, 15);
    c0 = std::clamp(c0, 1, 8);
    c1 = std::clamp(c1, c0, 8);
    QString t;
    for (int c = c0; c <= c1; ++c)
        t += QLatin1Char('\t') + celle[0][size_t(c)];
    t += QStringLiteral("\r\n");
    for (int r = r0; r <= r1; ++r) {
        t += celle[size_t(r)][0];
        for (int c = c0; c <= c1; ++c)
            t += QLatin1Char('\t') + celle[size_t(r)][size_t(c)];
        if (r < r1)
            t += QStringLiteral("\r\n");
    }
    return t;
}

Bande CalcolaBande(uint8_t byte2, uint8_t byte3, int altoGriglia, int altezzaIntestazione, int altezzaRiga,
                   int fondoGriglia)
{
    Bande b;
    const int a = byte2 * 16 / 23;
    const int d = byte3 * 16 / 23 - a;
    b.alto[0] = altoGriglia + altezzaIntestazione;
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
    const double meta = (s.massimo - s.minimo) / 2.0;
    s.differenzaMinima = int(ArrotondaPari(meta + 1));
    s.obiettivo = s.minimo + int(ArrotondaPari(meta));
    return s;
}

QString TestoSuggerimentoLive(int tipo, int colonna, int riga, const QStringList& voci)
{
    const int i = (tipo == 1 ? colonna : riga) + 1;
    if (i >= 0 && i < voci.size())
        return voci[i] + (tipo == 1 ? QStringLiteral(" Rpm") : QStringLiteral(" %"));
    return QStringLiteral(" --- %");
}

} // namespace Mappetta
