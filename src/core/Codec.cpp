#include "core/Codec.h"

#include "core/ModGlobFunct.h"
#include "core/PostElaborazione.h"

#include <cmath>
#include <limits>

namespace {

bool StaIn(double x, double minimo, double massimo)
{
    return std::isfinite(x) && x >= minimo && x <= massimo;
}

// The quotient value / scale in double precision, as every field type starts.
double Quoziente(int32_t valore, int32_t scala)
{
    return static_cast<double>(valore) / static_cast<double>(scala);
}

void AppendiByte(QByteArray& out, uint32_t b) { out.append(static_cast<char>(b & 0xFF)); }

// Width in the payload of a recognised type code, 0 for any other code.
int LarghezzaTipo(const QString& tipo)
{
    if (tipo == QLatin1String("UB") || tipo == QLatin1String("SB"))
        return 1;
    if (tipo == QLatin1String("UW") || tipo == QLatin1String("SW"))
        return 2;
    if (tipo == QLatin1String("SL"))
        return 4;
    return 0;
}

} // namespace

uint8_t CalcolaChecksum(const QByteArray& dati)
{
    uint8_t x = 0;
    for (char c : dati)
        x ^= static_cast<uint8_t>(c);
    return x;
}

QByteArray CreaTrama(uint8_t primo, uint8_t secondo, uint8_t comando, const QByteArray& payload)
{
    const qsizetype lunghezza = payload.size() + 3;
    if (lunghezza > 255)
        return {};
    QByteArray trama;
    trama.reserve(payload.size() + 5);
    AppendiByte(trama, primo);
    AppendiByte(trama, secondo);
    AppendiByte(trama, static_cast<uint32_t>(lunghezza));
    AppendiByte(trama, comando);
    trama.append(payload);
    AppendiByte(trama, CalcolaChecksum(trama));
    return trama;
}

void CodificaMessaggio(QByteArray& payload, const Messaggio& messaggio)
{
    payload.clear();
    const size_t n = messaggio.Valore.size();
    for (size_t k = 0; k < n; ++k) {
        if (k >= messaggio.TipoCampo.size())
            break;
        const QString& tipo = messaggio.TipoCampo[k];
        const int larghezza = LarghezzaTipo(tipo);
        if (larghezza == 0)
            continue;
        const int32_t scala = k < messaggio.ScalaCampo.size() ? messaggio.ScalaCampo[k] : 0;
        const double q = Quoziente(messaggio.Valore[k], scala);

        // A quotient that cannot be converted (zero scale, out of range) still
        // takes its full width, as zeros, so the following fields keep their place.
        uint32_t grezzo = 0;
        if (tipo == QLatin1String("UB")) {
            const double r = ArrotondaPari(q);
            if (StaIn(r, -32768.0, 32767.0))
                grezzo = static_cast<uint32_t>(static_cast<int32_t>(r)); // low 8 bits go out, no clamping
        } else if (tipo == QLatin1String("SB")) {
            if (!std::isnan(q)) {
                double r = ArrotondaGiu(q);
                if (r < -128.0)
                    r = -128.0;
                if (r > 127.0)
                    r = 127.0;
                grezzo = static_cast<uint32_t>(static_cast<int32_t>(r));
            }
        } else {
            const double r = ArrotondaPari(q);
            if (StaIn(r, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()))
                grezzo = static_cast<uint32_t>(static_cast<int32_t>(r));
        }
        for (int b = 0; b < larghezza; ++b)
            AppendiByte(payload, grezzo >> (8 * b));
    }
}

int DecodificaCampi(const QByteArray& risposta, Messaggio& messaggio, std::vector<bool>* decodificati)
{
    messaggio.Tempo = 0;
    const auto* d = reinterpret_cast<const uint8_t*>(risposta.constData());
    const int64_t lunghezza = risposta.size();
    // Byte at 1-based frame position p; the callers have checked the range.
    auto b = [&](int64_t p) -> uint32_t { return d[p - 1]; };

    const size_t n = messaggio.Valore.size();
    if (decodificati)
        decodificati->assign(n, false);
    int corti = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k >= messaggio.TipoCampo.size() || k >= messaggio.PosCampo.size()
            || k >= messaggio.ScalaCampo.size())
            break;
        const QString& tipo = messaggio.TipoCampo[k];
        const int larghezza = LarghezzaTipo(tipo);
        if (larghezza == 0)
            continue; // unknown code: the value is left alone
        const int64_t p = messaggio.PosCampo[k];
        // "SL" reads the four bytes after its position, the others start at it.
        const int64_t primo = tipo == QLatin1String("SL") ? p + 1 : p;
        const int64_t ultimo = primo + larghezza - 1;
        if (primo < 1 || ultimo > lunghezza) {
            ++corti; // bytes missing: keep the previous value
            continue;
        }
        int64_t grezzo = 0;
        if (tipo == QLatin1String("UB")) {
            grezzo = b(p);
        } else if (tipo == QLatin1String("SB")) {
            grezzo = static_cast<int8_t>(b(p));
        } else if (tipo == QLatin1String("UW")) {
            grezzo = b(p) | (b(p + 1) << 8);
        } else if (tipo == QLatin1String("SW")) {
            grezzo = static_cast<int16_t>(b(p) | (b(p + 1) << 8));
        } else { // "SL": each 16-bit half high byte first, the low half first
            const uint32_t u = b(p + 2) | (b(p + 1) << 8) | (b(p + 4) << 16) | (b(p + 3) << 24);
            grezzo = static_cast<int32_t>(u);
        }
        const int64_t prodotto = grezzo * static_cast<int64_t>(messaggio.ScalaCampo[k]);
        if (prodotto >= std::numeric_limits<int32_t>::min() && prodotto <= std::numeric_limits<int32_t>::max())
            messaggio.Valore[k] = static_cast<int32_t>(prodotto);
        else
            messaggio.Valore[k] = static_cast<int32_t>(grezzo);
        if (decodificati)
            (*decodificati)[k] = true;
    }
    return corti;
}

bool DecodificaRisposta(const QByteArray& risposta, Messaggio& messaggio)
{
    std::vector<bool> decodificati;
    const int corti = DecodificaCampi(risposta, messaggio, &decodificati);
    PostElaboraRisposta(messaggio, decodificati);
    return corti == 0;
}
