#include "core/Codec.h"

#include "core/Checksum.h"

#include "core/ModGlobFunct.h"
#include "core/PostElaborazione.h"

#include <algorithm>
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

int Larghezza(CodiceCampo c)
{
    switch (c) {
    case CodiceCampo::UB:
    case CodiceCampo::SB:
        return 1;
    case CodiceCampo::UW:
    case CodiceCampo::SW:
        return 2;
    case CodiceCampo::SL:
        return 4;
    default:
        return 0;
    }
}

bool LayoutValido(const Messaggio& m)
{
    const LayoutCompilato* l = m.Layout.get();
    if (!l || l->codici.size() != m.TipoCampo.size())
        return false;
    for (size_t k = 0; k < l->codici.size(); ++k)
        if (l->origine[k] != static_cast<const void*>(m.TipoCampo[k].constData()))
            return false;
    return true;
}

std::shared_ptr<const LayoutCompilato> Compila(const Messaggio& m)
{
    auto l = std::make_shared<LayoutCompilato>();
    l->codici.reserve(m.TipoCampo.size());
    l->origine.reserve(m.TipoCampo.size());
    for (const QString& t : m.TipoCampo) {
        l->codici.push_back(CodiceDi(t));
        l->origine.push_back(t.constData());
    }
    return l;
}

// The message's compiled layout; a layout changed since it was compiled
// (or never compiled) is compiled now.
std::shared_ptr<const LayoutCompilato> LayoutDi(const Messaggio& m)
{
    return LayoutValido(m) ? m.Layout : Compila(m);
}

// Frame positions (1-based) of a field's first and last byte: "SL" reads
// the four bytes after its position, the others start at it. In 64 bits, so
// no position of the table can overflow.
struct Estensione {
    int64_t primo;
    int64_t ultimo;
};
Estensione EstensioneCampo(CodiceCampo c, int32_t posizione)
{
    const int64_t primo = c == CodiceCampo::SL ? int64_t(posizione) + 1 : int64_t(posizione);
    return {primo, primo + Larghezza(c) - 1};
}

} // namespace

CodiceCampo CodiceDi(const QString& tipo)
{
    if (tipo.size() != 2)
        return CodiceCampo::Sconosciuto;
    const char16_t a = tipo[0].unicode();
    const char16_t b = tipo[1].unicode();
    if (a == u'U' && b == u'B')
        return CodiceCampo::UB;
    if (a == u'S' && b == u'B')
        return CodiceCampo::SB;
    if (a == u'U' && b == u'W')
        return CodiceCampo::UW;
    if (a == u'S' && b == u'W')
        return CodiceCampo::SW;
    if (a == u'S' && b == u'L')
        return CodiceCampo::SL;
    return CodiceCampo::Sconosciuto;
}

void CompilaLayout(Messaggio& m) { m.Layout = Compila(m); }

uint8_t CalcolaChecksum(const QByteArray& dati) { return ChecksumXor(dati.constData(), dati.size()); }

bool RispostaCopreCampi(const QByteArray& risposta, const Messaggio& m)
{
    const auto layout = LayoutDi(m);
    const size_t n = std::min({m.Valore.size(), layout->codici.size(), m.PosCampo.size(), m.ScalaCampo.size()});
    for (size_t k = 0; k < n; ++k) {
        const CodiceCampo c = layout->codici[k];
        if (c == CodiceCampo::Sconosciuto)
            continue;
        const Estensione e = EstensioneCampo(c, m.PosCampo[k]);
        if (e.primo < 1 || e.ultimo > risposta.size())
            return false;
    }
    return true;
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
    const auto layout = LayoutDi(messaggio);
    const size_t n = std::min(messaggio.Valore.size(), layout->codici.size());
    for (size_t k = 0; k < n; ++k) {
        const CodiceCampo tipo = layout->codici[k];
        const int larghezza = Larghezza(tipo);
        if (larghezza == 0)
            continue;
        const int32_t scala = k < messaggio.ScalaCampo.size() ? messaggio.ScalaCampo[k] : 0;
        const double q = Quoziente(messaggio.Valore[k], scala);

        // A quotient that cannot be converted (zero scale, out of range) still
        // takes its full width, as zeros, so the following fields keep their place.
        uint32_t grezzo = 0;
        if (tipo == CodiceCampo::UB) {
            const double r = ArrotondaPari(q);
            if (StaIn(r, -32768.0, 32767.0))
                grezzo = static_cast<uint32_t>(static_cast<int32_t>(r)); // low 8 bits go out, no clamping
        } else if (tipo == CodiceCampo::SB) {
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

namespace {

// One field from the frame `d` of `lunghezza` bytes into `valore`; false
// when bytes of it are missing (the value is then left alone). The type is
// a known one.
inline bool DecodificaCampo(CodiceCampo tipo, int32_t posizione, int32_t scala, const uint8_t* d, int64_t lunghezza,
                     int32_t& valore)
{
    const Estensione e = EstensioneCampo(tipo, posizione);
    if (e.primo < 1 || e.ultimo > lunghezza)
        return false;
    // Byte at 1-based frame position p; the range is checked above.
    auto b = [d](int64_t p) -> uint32_t { return d[p - 1]; };
    const int64_t p = posizione;
    int64_t grezzo = 0;
    switch (tipo) {
    case CodiceCampo::UB:
        grezzo = b(p);
        break;
    case CodiceCampo::SB:
        grezzo = static_cast<int8_t>(b(p));
        break;
    case CodiceCampo::UW:
        grezzo = b(p) | (b(p + 1) << 8);
        break;
    case CodiceCampo::SW:
        grezzo = static_cast<int16_t>(b(p) | (b(p + 1) << 8));
        break;
    default: { // "SL": each 16-bit half high byte first, the low half first
        const uint32_t u = b(p + 2) | (b(p + 1) << 8) | (b(p + 4) << 16) | (b(p + 3) << 24);
        grezzo = static_cast<int32_t>(u);
        break;
    }
    }
    const int64_t prodotto = grezzo * static_cast<int64_t>(scala);
    if (prodotto >= std::numeric_limits<int32_t>::min() && prodotto <= std::numeric_limits<int32_t>::max())
        valore = static_cast<int32_t>(prodotto);
    else
        valore = static_cast<int32_t>(grezzo);
    return true;
}

// The compiled layout, compiled again when the fields' types changed since.
// With `scelti` only those fields' types are compared: the others are not
// read.
const LayoutCompilato& LayoutAggiornato(Messaggio& m, const std::vector<int>* scelti = nullptr)
{
    bool valido = false;
    if (!scelti) {
        valido = LayoutValido(m);
    } else if (const LayoutCompilato* l = m.Layout.get(); l && l->codici.size() == m.TipoCampo.size()) {
        valido = std::all_of(scelti->begin(), scelti->end(), [&](int c) {
            const auto k = static_cast<size_t>(c);
            return c < 0 || k >= l->codici.size()
                || l->origine[k] == static_cast<const void*>(m.TipoCampo[c].constData());
        });
    }
    if (!valido)
        CompilaLayout(m);
    return *m.Layout;
}

} // namespace

int DecodificaCampi(const QByteArray& risposta, Messaggio& messaggio, std::vector<bool>* decodificati)
{
    messaggio.Tempo = 0;
    const LayoutCompilato& layout = LayoutAggiornato(messaggio);
    const auto* d = reinterpret_cast<const uint8_t*>(risposta.constData());
    const int64_t lunghezza = risposta.size();

    const size_t campi = messaggio.Valore.size();
    if (decodificati)
        decodificati->assign(campi, false);
    const size_t n = std::min({campi, layout.codici.size(), messaggio.PosCampo.size(), messaggio.ScalaCampo.size()});
    const int32_t* posizioni = messaggio.PosCampo.data();
    const int32_t* scale = messaggio.ScalaCampo.data();
    int32_t* valori = messaggio.Valore.data();
    int corti = 0;
    for (size_t k = 0; k < n; ++k) {
        const CodiceCampo tipo = layout.codici[k];
        if (tipo == CodiceCampo::Sconosciuto)
            continue; // unknown code: the value is left alone
        if (!DecodificaCampo(tipo, posizioni[k], scale[k], d, lunghezza, valori[k])) {
            ++corti; // bytes missing: keep the previous value
            continue;
        }
        if (decodificati)
            (*decodificati)[k] = true;
    }
    return corti;
}

void DecodificaCampiScelti(const QByteArray& risposta, Messaggio& messaggio, const std::vector<int>& scelti,
                           std::vector<bool>& decodificati)
{
    messaggio.Tempo = 0;
    const LayoutCompilato& layout = LayoutAggiornato(messaggio, &scelti);
    const auto* d = reinterpret_cast<const uint8_t*>(risposta.constData());
    const int64_t lunghezza = risposta.size();
    const size_t campi = messaggio.Valore.size();
    if (decodificati.size() != campi)
        decodificati.assign(campi, false);
    const size_t n = std::min({campi, layout.codici.size(), messaggio.PosCampo.size(), messaggio.ScalaCampo.size()});
    const CodiceCampo* codici = layout.codici.data();
    const int32_t* posizioni = messaggio.PosCampo.data();
    const int32_t* scale = messaggio.ScalaCampo.data();
    int32_t* valori = messaggio.Valore.data();
    for (int c : scelti) {
        const auto k = static_cast<size_t>(c);
        if (c < 0 || k >= n || codici[k] == CodiceCampo::Sconosciuto)
            continue; // no such field, or an unknown code: left alone
        decodificati[k] = DecodificaCampo(codici[k], posizioni[k], scale[k], d, lunghezza, valori[k]);
    }
}

bool DecodificaRisposta(const QByteArray& risposta, Messaggio& messaggio)
{
    // Kept between calls: no allocation per decode once it has grown.
    thread_local std::vector<bool> decodificati;
    const int corti = DecodificaCampi(risposta, messaggio, &decodificati);
    PostElaboraRisposta(messaggio, decodificati);
    return corti == 0;
}
