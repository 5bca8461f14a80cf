/*
 * Turns the page's list items into ECU writes and back, and lays the page out, all without
 * widgets. LeggiDecimale reads an item as a mantissa and a count of decimals. Regola gives each
 * list its place, a block byte or a message 15 field, and its scale. Unita and UgualeEsatto apply
 * that scale in integer arithmetic, checking every product for overflow. CodificaScelta builds the
 * write for a chosen item, IndiceMostrato picks the item to show for a value read by ValoreEcu,
 * and the flag-byte helpers map byte 15 onto options, enables and lamps.
 */
#include "ui/tuning/CalcoliParam.h"

#include <limits>

namespace Param {

// Walks the trimmed text once. Digits append to the mantissa, the separator may appear once and
// starts the count of decimals, and any other character gives no value. With separator ",",
// "-12,50" gives mantissa -1250 with 2 decimals. "1,2,3" fails at the second separator, "-" alone
// fails for want of a digit, and ",5" or "5," are accepted. An empty separator accepts no
// separator at all.
std::optional<Decimale> LeggiDecimale(const QString& testo, const QString& separatore)
{
    const QString t = testo.trimmed();
    Decimale d;
    bool negativo = false;
    bool cifre = false;
    bool dopoSeparatore = false;
    int i = 0;
    if (t.startsWith(QLatin1Char('-'))) {
        negativo = true;
        i = 1;
    }
    while (i < t.size()) {
        const QChar c = t.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // Stops before mantissa x 10 + 9 could pass the int64 maximum, so a long run of digits
            // gives no value instead of wrapping.
            if (d.mantissa > (std::numeric_limits<int64_t>::max() - 9) / 10)
                return std::nullopt;
            d.mantissa = d.mantissa * 10 + (c.unicode() - '0');
            cifre = true;
            // Decimals are counted only after the separator, and a tenth one is refused; this also
            // keeps 10^decimali within int64 in Potenza10.
            if (dopoSeparatore && ++d.decimali > 9)
                return std::nullopt;
            ++i;
        } else if (!separatore.isEmpty() && !dopoSeparatore && t.mid(i, separatore.size()) == separatore) {
            dopoSeparatore = true;
            i += static_cast<int>(separatore.size());
        } else {
            return std::nullopt;
        }
    }
    if (!cifre)
        return std::nullopt;
    // The mantissa is built positive throughout and negated only at the end.
    if (negativo)
        d.mantissa = -d.mantissa;
    return d;
}

namespace {

// Builds 10^n by repeated multiplication; for any Decimale read by LeggiDecimale, n is at most 9,
// so the result fits int64.
int64_t Potenza10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// a x b without overflow, or no value.
std::optional<int64_t> Per(int64_t a, int64_t b)
{
    int64_t r = 0;
    // The GCC/Clang builtin reports overflow instead of wrapping, so any product too large for
    // int64 becomes no value.
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

} // namespace

// Each case gives {blocco, posizione, moltiplica, divide, esatta}. Speeds divide by 50 or 100 per
// unit. Times multiply by 1000, so one unit is 256, 32 or 1 microseconds. NumeroListe, and any
// value outside the enumeration, fall through to the default rule: message 15 field 0 at scale 1.
RegolaLista Regola(Lista l)
{
    switch (l) {
    case GiriMinimo: return {true, 6, 1, 50, true};
    case GiriA: return {true, 7, 1, 50, false};
    case NumIniettateRientro: return {false, 77, 1, 1, true};
    case GiriDa: return {true, 8, 1, 100, true};
    case GiriFine: return {true, 0, 1, 100, false};
    case TempoInjBen: return {true, 9, 1000, 256, false};
    case ValoreContr: return {true, 10, 1000, 32, false};
    case TempoMortoBenz: return {true, 1, 1000, 32, false};
    case TempoMortoGas: return {false, 0, 1000, 1, true};
    case MaxDutyTime: return {false, 1, 1, 1, false};
    case MaxDutyIsteresi: return {false, 2, 1, 1, false};
    case MaxPIsteresiRpm: return {false, 75, 1, 1, false};
    case MaxPIsteresiTinj: return {false, 76, 1, 1, false};
    case NumeroListe: break;
    }
    return {};
}

// Scales with a single integer division, number x moltiplica / (divide x 10^decimali). For
// TempoInjBen, "0,9" is 9 with 1 decimal: 9 x 1000 / (256 x 10) = 9000 / 2560, truncated to 3. A
// zero divisor or an overflowing product gives no value.
std::optional<int64_t> Unita(const Decimale& d, int64_t moltiplica, int64_t divide)
{
    const std::optional<int64_t> n = Per(d.mantissa, moltiplica);
    const std::optional<int64_t> q = Per(divide, Potenza10(d.decimali));
    if (!n || !q || *q == 0)
        return std::nullopt;
    const int64_t r = *n / *q; // truncates toward zero
    // Results beyond int32 give no value, so the int32 casts made by CodificaScelta never cut a
    // value short.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return r;
}

// Compares by cross-multiplying: valore x divide x 10^decimali against number x moltiplica, so no
// division drops a remainder. For GiriMinimo (divide 50), value 20 matches "1000" (20 x 50 = 1000)
// but not "1010", which truncation would also turn into 20.
bool UgualeEsatto(const Decimale& d, int64_t moltiplica, int64_t divide, int64_t valore)
{
    const std::optional<int64_t> n = Per(d.mantissa, moltiplica);
    const std::optional<int64_t> q = Per(divide, Potenza10(d.decimali));
    if (!n || !q)
        return false;
    const std::optional<int64_t> v = Per(valore, *q);
    return v && *v == *n;
}

// A parse failure leaves the default result, NonNumero. A scaled value outside int32 is FuoriByte
// even for a message field. Block lists start from a copy of the given block and change only their
// own byte, so the rest of the block is written back as it stood.
Scelta CodificaScelta(Lista l, const QString& testo, const TipoMatSoglie& blocco, const QString& separatore)
{
    Scelta s;
    const RegolaLista r = Regola(l);
    const std::optional<Decimale> d = LeggiDecimale(testo, separatore);
    if (!d)
        return s;
    const std::optional<int64_t> u = Unita(*d, r.moltiplica, r.divide);
    if (!u) {
        s.esito = EsitoScelta::FuoriByte;
        return s;
    }
    if (!r.blocco) {
        // Message fields are range-checked against the message table by the caller.
        s.esito = EsitoScelta::Messaggio15;
        s.modifica = Modifica{static_cast<int32_t>(*u), r.posizione, 0};
        return s;
    }
    // A byte must lie in 0..255 before it is stored; otherwise the uint8_t cast would wrap it, for
    // instance 256 to 0.
    auto byteOk = [](int64_t v) { return v >= 0 && v <= 255; };
    s.blocco = blocco;
    if (l == GiriMinimo) {
        // Idle speed writes two bytes, the second 4 above the first, and both must fit. "12700"
        // rpm gives 254 for byte 6, and 258 for byte 7 refuses the whole choice.
        if (!byteOk(*u) || !byteOk(*u + 4)) {
            s.esito = EsitoScelta::FuoriByte;
            return s;
        }
        s.blocco[6] = static_cast<uint8_t>(*u);
        s.blocco[7] = static_cast<uint8_t>(*u + 4);
    } else {
        if (!byteOk(*u)) {
            s.esito = EsitoScelta::FuoriByte;
            return s;
        }
        s.blocco[static_cast<size_t>(r.posizione)] = static_cast<uint8_t>(*u);
    }
    s.esito = EsitoScelta::Blocco;
    return s;
}

// Items that do not parse are skipped. Exact lists compare by UgualeEsatto, the others by the
// truncated Unita, so several items may map to one value; the first of them wins.
int IndiceMostrato(Lista l, const QStringList& voci, std::optional<int32_t> valore, const QString& separatore)
{
    if (!valore)
        return -1;
    const RegolaLista r = Regola(l);
    for (int i = 0; i < voci.size(); ++i) {
        const std::optional<Decimale> d = LeggiDecimale(voci[i], separatore);
        if (!d)
            continue;
        if (r.esatta) {
            if (UgualeEsatto(*d, r.moltiplica, r.divide, *valore))
                return i;
        } else {
            const std::optional<int64_t> u = Unita(*d, r.moltiplica, r.divide);
            if (u && *u == *valore)
                return i;
        }
    }
    return -1;
}

// A block value is one byte, so 0..255. A message field is read only when posizione lies within
// the message's NumeroCampi; otherwise there is no value.
std::optional<int32_t> ValoreEcu(Lista l, const TipoMatSoglie& blocco, const Messaggio& m15)
{
    const RegolaLista r = Regola(l);
    if (r.blocco)
        return blocco[static_cast<size_t>(r.posizione)];
    if (r.posizione < 0 || r.posizione >= m15.NumeroCampi())
        return std::nullopt;
    return m15.Valore[static_cast<size_t>(r.posizione)];
}

Modifica ModificaMaxDuty(int indice)
{
    // Index 1 gives 1 and any other index gives 0, written to field 5 with 0x01 as the third
    // member.
    return Modifica{indice == 1 ? 1 : 0, 5, 0x01};
}

// Only bit 0x01 of field 5 is read; a missing field shows no item.
int IndiceMaxDuty(std::optional<int32_t> m15_5)
{
    if (!m15_5)
        return -1;
    return (*m15_5 & 0x01) ? 1 : 0;
}

uint8_t ByteOpzioneBassa(uint8_t b15, int opzione)
{
    // Clears bits 0x30, then sets one of them: option 1 gives 0x10, option 2 gives 0x20, and any
    // other option leaves both clear. The other bits pass through, so b15 0x35 with option 2
    // becomes 0x25.
    const uint8_t b = b15 & static_cast<uint8_t>(~0x30);
    return opzione == 1 ? (b | 0x10) : opzione == 2 ? (b | 0x20) : b;
}

uint8_t ByteOpzioneAlta(uint8_t b15, int opzione)
{
    const uint8_t b = b15 & static_cast<uint8_t>(~0xC0);
    // Works the same way on bits 0xC0: option 1 gives 0x40, option 2 gives 0x80, and any other
    // option leaves both clear.
    return opzione == 1 ? (b | 0x40) : opzione == 2 ? (b | 0x80) : b;
}

StatoBassi StatoStrategiaBassa(uint8_t b15)
{
    // Reads bits 0x30 back into the option left selected; only 0x10 and 0x20 enable the speed
    // lists.
    switch (b15 & 0x30) {
    case 0x10: return {1, true};
    case 0x20: return {2, true};
    case 0x30: return {2, false}; // options 0, 1, 2 in turn: the last one stays
    default: return {0, false};
    }
}

StatoAlti StatoStrategiaAlta(uint8_t b15)
{
    // For bits 0xC0, 0x40 enables the contribution lists only, and 0x80 also enables the value and
    // the petrol dead time. With both bits set, no option is selected and the dead-time list keeps
    // its state.
    switch (b15 & 0xC0) {
    case 0x40: return {1, true, false, false};
    case 0x80: return {2, true, true, true};
    case 0xC0: return {-1, false, false, std::nullopt};
    default: return {0, false, false, false};
    }
}

// The loop's guard stops a step of 0 or less, which would never advance, so such a step yields "0"
// alone. Step 50 up to 200 gives 0, 50, 100, 150, 200; when the maximum is not a multiple of the
// step, the list stops below it.
QStringList VociGenerate(int passo, int massimo)
{
    QStringList v{QStringLiteral("0")};
    for (int n = passo; passo > 0 && n <= massimo; n += passo)
        v << QString::number(n);
    return v;
}

std::array<Lampada, 4> StatoLampade(uint8_t b15, std::optional<int32_t> m15_5, std::optional<int32_t> m1_37,
                                    std::optional<int32_t> m1_44)
{
    // A missing field counts as 0, which leaves the lamps that read it unlit.
    const int32_t s37 = m1_37.value_or(0);
    const int32_t s44 = m1_44.value_or(0);
    // Lamp 0 shows when either low-option bit is set, lamps 1 and 2 with bits 0x40 and 0x80, and
    // lamp 3 with the max duty bit. Each lamp is lit by its own status bit of message 1.
    return {{
        {(b15 & 0x30) != 0, (s37 & 0x40) != 0},
        {(b15 & 0x40) != 0, (s37 & 0x20) != 0},
        {(b15 & 0x80) != 0, (s44 & 0x40) != 0},
        {(m15_5.value_or(0) & 0x01) != 0, (s44 & 0x10) != 0},
    }};
}

// All values are in twips, with 150 as the common margin. metti clamps negative widths and heights
// to zero, so a window that is too small collapses controls instead of producing invalid
// rectangles.
Disposizione CalcolaLayoutParam(int W, int H, int wL, int hL, int altezzaAvanzate,
                                const std::array<int, 5>& righeAvanzate, int altezzaRiga)
{
    Disposizione d;
    auto metti = [&d](const char* nome, int x, int y, int w, int h) {
        d.controlli.emplace_back(QString::fromLatin1(nome), QRect(x, y, std::max(0, w), std::max(0, h)));
    };
    // Lamp strip and its four lamps.
    const int ws = W - 300;
    const int hs = hL + 450;
    metti("FrmVisual", 150, 150, ws, hs);
    // L is the width left for each lamp's label once 2100 twips of gaps and the four pictures are
    // taken out. With W 9000 and wL 300: ws = 8700 and L = (8700 - 2100 - 1200) / 4 = 1350, so the
    // lamps stand at x = 300, 2400, 4500 and 6600.
    const int L = (ws - 2100 - 4 * wL) / 4;
    static const char* const lampade[4] = {"ImgMaxMinCon0", "ImgMaxMinCon1", "ImgMaxMinCon2", "ImgMaxMinCon3"};
    static const char* const etichette[4] = {"LblMaxMinCon0", "LblMaxMinCon1", "LblMaxMinCon2", "LblMaxMinCon3"};
    const int topLampada = hs / 2 - hL / 2;
    for (int k = 0; k < 4; ++k) {
        const int x = 300 + k * (wL + 450 + L);
        metti(lampade[k], x, topLampada, wL, hL);
        metti(etichette[k], x + wL + 75, topLampada, L, hL);
    }

    // Two columns under the strip.
    const int top = 150 + hs + 150;
    // Two equal columns share the width left after three 150 margins. The right column stacks the
    // low-speed frame over the advanced panel, 150 apart.
    const int colonna = (W - 450) / 2;
    const int hAlti = H - 150 - top;
    metti("FrmAltiRPM", 150, top, colonna, hAlti);
    const int sinistraDestra = 150 + colonna + 150;
    const int hBassi = hAlti - 150 - altezzaAvanzate;
    metti("FrmBassiRPM", sinistraDestra, top, colonna, hBassi);
    metti("FrmParAdvanced", sinistraDestra, top + hBassi + 150, colonna, altezzaAvanzate);

    // Rows of a speed frame: options in the first two, label and list in the rest.
    auto righe = [&](int wf, int hf, int numero, int fisso, const char* const* opzioni,
                     const std::vector<std::pair<const char*, const char*>>& coppie) {
        // The frame's width is cut into sixths, X. The rows share the height left after fisso, but
        // are never shorter than altezzaRiga. Row r starts at 345 + r x (Z + 150). Options 0 and 1
        // split the first row and option 2 spans the second; each list is centred vertically in
        // its label's row.
        const int X = (wf - 450) / 6;
        const int Z = std::max((hf - fisso) / numero, altezzaRiga);
        auto topRiga = [&](int r) { return 345 + r * (Z + 150); };
        metti(opzioni[0], 150, topRiga(0), 3 * X, Z);
        metti(opzioni[1], 3 * X + 300, topRiga(0), 3 * X, Z);
        metti(opzioni[2], 150, topRiga(1), 6 * X + 150, Z);
        for (size_t i = 0; i < coppie.size(); ++i) {
            const int t = topRiga(static_cast<int>(i) + 2);
            const int centro = (Z - altezzaRiga) / 2;
            metti(coppie[i].first, 150, t, 4 * X, Z);
            metti(coppie[i].second, 4 * X + 300, t + centro, 2 * X, altezzaRiga);
        }
    };
    static const char* const opzAlte[3] = {"optionHigh0", "optionHigh1", "optionHigh2"};
    static const char* const opzBasse[3] = {"optionLow0", "optionLow1", "optionLow2"};
    righe(colonna, hAlti, 8, 1545, opzAlte,
          {{"lblGiriDaA", "cmbGiriDa"},
           {"lblGiriDaFine", "cmbGiriFine"},
           {"lblTempoInjBen", "cmbTempoInjBen"},
           {"lblValoreContr", "cmbValoreContr"},
           {"LblTempoMortoBenz", "CmbTempoMortoBenz"},
           {"LblTempoMortoGas", "CmbTempoMortoGas"}});
    righe(colonna, hBassi, 5, 1095, opzBasse,
          {{"lblGiriMinimo", "cmbGiriMinimo"},
           {"lblGiriA", "cmbGiriA"},
           {"LblNumIniettateRientro", "CmbNumIniettateRientro"}});

    // Advanced panel: each row keeps its top.
    static const char* const avanzate[5][2] = {{"lbl_maxduty_enter", "cmb_maxduty_enter"},
                                                 {"lbl_maxduty_time", "cmb_maxduty_time"},
                                                 {"lbl_maxduty_isteresi", "cmb_maxduty_isteresi"},
                                                 {"lbl_maxp_isteresi_rpm", "cmb_maxp_isteresi_rpm"},
                                                 {"lbl_maxp_isteresi_tinj", "cmb_maxp_isteresi_tinj"}};
    // Labels and lists split the column in two, and each list is 365 twips narrower than its half.
    // Row tops come from righeAvanzate unchanged, so the panel keeps its own row spacing.
    const int wl = (colonna - 450) / 2;
    for (int r = 0; r < 5; ++r) {
        metti(avanzate[r][0], 150, righeAvanzate[static_cast<size_t>(r)], wl, altezzaRiga);
        metti(avanzate[r][1], wl + 300, righeAvanzate[static_cast<size_t>(r)], wl - 365, altezzaRiga);
    }
    return d;
}

} // namespace Param
