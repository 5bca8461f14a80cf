/*
 * Turns the lambda page's message fields into the texts and enabled states the page shows, and
 * turns the texts the user edits back into lists of field writes for messages 3 and 11. Counts
 * become volts through VoltDaConteggio, and volts become counts by dividing millivolts by
 * MillivoltPerConteggio. LambdaRefreshModel reads fields through a caller-supplied LettoreCampo
 * and leaves unset whatever it cannot read. The editing helpers step, set and check cell texts
 * using the caller's decimal separator, and the Lista functions turn the finished texts into
 * edits. The layout functions place controls in twips from the page size, and GrigliePixel
 * converts the grid geometry to pixels.
 */
#include "ui/lambda/CalcoliLambda.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Twips.h"

#include <QLocale>
#include <cmath>
#include <algorithm>
#include <limits>

using namespace Lambda;

namespace {
// Millivolts of one level or table-cell count; every count/volt conversion in this file divides or
// multiplies by it.
constexpr double MillivoltPerConteggio = 19.6;

int32_t Arrotonda(double x) { return static_cast<int32_t>(ArrotondaPari(x)); }
} // namespace

QString VoltDaConteggio(int32_t n, const QString& separatore)
{
    // The count is widened to double before the multiplication, then rounded to a whole millivolt:
    // n = 128 gives 2508.8, so 2509 mV.
    const int64_t mv = static_cast<int64_t>(ArrotondaPari(n * MillivoltPerConteggio));
    const int64_t centesimi = mv / 10; // toward zero, as the shown levels are cut
    const bool negativo = centesimi < 0;
    const int64_t a = negativo ? -centesimi : centesimi;
    // The text is built from the magnitude and the sign is added at the end, because C++ % on a
    // negative value gives a negative remainder. For example, n = -1 gives -20 mV, then -2
    // hundredths, then "-0.02".
    QString t = QString::number(a / 100);
    const int64_t decimali = a % 100;
    if (decimali != 0) {
        t += separatore;
        // A trailing zero is dropped: 250 hundredths gives "2" + "5" = "2.5", while 499 gives
        // "4.99" and 2 gives "0.02".
        t += decimali % 10 == 0 ? QString::number(decimali / 10)
                                : QStringLiteral("%1").arg(decimali, 2, 10, QLatin1Char('0'));
    }
    return negativo ? QLatin1Char('-') + t : t;
}

QString VoltDaConteggio(int32_t n) { return VoltDaConteggio(n, SeparatoreDecimale); }

int32_t ConteggioDaMillivoltPreset(int32_t mv)
{
    // Worked example: a 1000 mV preset level gives 980.4 / 19.6 = 50.02, so count 50.
    const int32_t c = Arrotonda((mv - MillivoltPerConteggio) / MillivoltPerConteggio);
    return std::clamp(c, 0, 255);
}

// Only the low nibble of the old field survives, and the index is shifted into bits 4..7. For
// example, 0x23 with index 5 gives 0x53, and UnisciSonda2(0x23, 5) gives 0x25.
int32_t UnisciFiltro(int32_t campo70, int indice) { return (campo70 & 0x0F) | (indice * 16); }
int32_t UnisciSonda2(int32_t campo70, int indice) { return (campo70 & 0xF0) | indice; }

std::optional<int32_t> RitardoMsDaVoce(const QString& voce)
{
    QString t = voce.trimmed();
    // Either mark is accepted, so "0,5" and "0.5" both parse in the C locale as 500 ms.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool numero = false;
    const double s = QLocale::c().toDouble(t, &numero);
    if (!numero)
        return std::nullopt;
    const double ms = ArrotondaPari(s * 1000.0);
    // A result outside int32 is refused rather than cast, since converting such a double to int32
    // is undefined behaviour.
    if (ms < std::numeric_limits<int32_t>::min() || ms > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(ms);
}

int IndiceRitardo(const QStringList& voci, int32_t ritardoMs)
{
    // The search is linear and stops at the first match. With items "0", "0.5", "1" and 300 ms,
    // the result is item 1.
    for (int i = 0; i < voci.size(); ++i) {
        const auto ms = RitardoMsDaVoce(voci[i]);
        if (ms && *ms >= ritardoMs)
            return i;
    }
    return -1;
}

QString TestoCellaEmul(int32_t conteggio, const QString& tag)
{
    // The offset display shows the count's distance from 127: count 130 shows "3" and count 0
    // shows "-127".
    if (tag == QLatin1String("1"))
        return QString::number(conteggio - 127);
    return VoltDaConteggio(conteggio);
}

std::optional<ModifichePreset> CostruisciModifichePreset(int p)
{
    // CercaSondaLambda takes a 16-bit code, so out-of-range positions are refused before the cast.
    if (p < std::numeric_limits<int16_t>::min() || p > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    const int32_t i = CercaSondaLambda(static_cast<int16_t>(p));
    if (i < 0 || i >= static_cast<int32_t>(TipiSondaLambda.size()))
        return std::nullopt;
    const TipoSondaLambda& s = TipiSondaLambda[static_cast<size_t>(i)];

    ModifichePreset m;
    m.messaggio3 = {Modifica{p, CampoPreset, 0}};
    // Par4..Par7 of the record are read as millivolts and become the four level writes at fields
    // 65..68, in the order front high, front low, rear high, rear low.
    const int32_t livelli[4] = {ConteggioDaMillivoltPreset(s.Par4), ConteggioDaMillivoltPreset(s.Par5),
                                ConteggioDaMillivoltPreset(s.Par6), ConteggioDaMillivoltPreset(s.Par7)};
    for (int k = 0; k < 4; ++k)
        m.messaggio11.push_back(Modifica{livelli[k], CampoLivelloAltoAnte + k, 0});
    const bool offset = p == PresetNessunaSonda || p == PresetOffset;
    m.tag = offset ? QStringLiteral("1") : QStringLiteral("0");
    // Outside the offset case, every cell gets the midpoint of the front high and low counts. For
    // example, 50 and 10 give (40 / 2) + 10 = 30.
    const int32_t cella = offset ? 127 : Arrotonda((livelli[0] - livelli[1]) / 2.0 + livelli[1]);
    for (int c = 0; c < NumColonne; ++c)
        for (int r = 0; r < NumRighe; ++r)
            m.messaggio11.push_back(Modifica{cella, PrimoCampoTabella + NumRighe * c + r, 0});
    return m;
}

std::optional<int> PosizionePreset(std::optional<int32_t> codice)
{
    if (!codice || *codice < std::numeric_limits<int16_t>::min() || *codice > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return CercaSondaLambda(static_cast<int16_t>(*codice));
}

ModelloLambda LambdaRefreshModel(const LettoreCampo& campo, int numeroFiltri, const QStringList& vociRitardo)
{
    ModelloLambda m;
    // P is the list position found for the stored code, and it may be -1 when no record has it.
    const std::optional<int> P = PosizionePreset(campo(MsgConfigurazione, CampoPreset));
    std::optional<bool> E;
    if (const auto stato = campo(MsgStato, 2))
        E = (*stato & BitEmulazione) != 0;

    m.preset = P;
    if (P && E) {
        // The front levels need emulation on and a preset that is neither offset nor no-probe. The
        // rear levels exclude only the no-probe preset.
        m.livelliAnte = *P != PresetOffset && *P != PresetNessunaSonda && *E;
        m.livelliPost = *P != PresetNessunaSonda && *E;
    }
    if (E)
        m.abilEmula = *E ? 1 : 0;
    // Kinds other than 0..2 become -1 so the list shows no item.
    auto tipo = [](int32_t v) { return v >= 0 && v <= 2 ? v : -1; };
    if (const auto v = campo(MsgLambda, CampoSonda1))
        m.sonda1 = tipo(*v);
    if (const auto v = campo(MsgLambda, CampoSonda2Filtro)) {
        m.sonda2 = tipo(*v & 0x0F);
        const int f = (*v & 0xF0) / 16;
        // The filter index is always 0..15 after the mask. An index at or above the number of
        // filter items becomes -1.
        m.filtro = f < numeroFiltri ? f : -1;
    }
    if (const auto v = campo(MsgLambda, CampoRitardo))
        m.ritardo = IndiceRitardo(vociRitardo, *v);
    for (int k = 0; k < 4; ++k)
        if (const auto v = campo(MsgLambda, CampoLivelloAltoAnte + k))
            m.livelli[static_cast<size_t>(k)] = VoltDaConteggio(*v);
    for (int i = 0; i < NumColonne; ++i)
        m.assRpm[static_cast<size_t>(i)] = campo(MsgLambda, i);
    for (int i = 0; i < NumRighe; ++i)
        m.assCarico[static_cast<size_t>(i)] = campo(MsgLambda, NumColonne + i);
    if (P)
        m.tag = *P == PresetOffset ? QStringLiteral("1") : QStringLiteral("0");
    std::array<int32_t, NumCelle> tabella{};
    bool completa = true;
    // The loop stops at the first missing cell, so a partial table leaves tabella without a value
    // and the grid untouched.
    for (int k = 0; k < NumCelle && completa; ++k) {
        const auto v = campo(MsgLambda, PrimoCampoTabella + k);
        completa = v.has_value();
        if (v)
            tabella[static_cast<size_t>(k)] = *v;
    }
    if (completa)
        m.tabella = tabella;
    const auto cilindri = campo(MsgProduzione, 6);
    const auto protocollo = campo(MsgObd, 1);
    // The emulation controls show when the cylinder field is anything but 8, or when the OBD
    // protocol is the generic one. They hide only when both fields are read and neither case
    // holds. For example, 8 cylinders with protocol 6 hides them, and a missing cylinder field
    // with protocol 3 leaves the value unset.
    if (cilindri && *cilindri != 8)
        m.emulazioneVisibile = true;
    else if (protocollo && *protocollo == ProtocolloGenerico)
        m.emulazioneVisibile = true;
    else if (cilindri && protocollo)
        m.emulazioneVisibile = false;
    return m;
}

AbilitazioniListe CalcolaAbilitazioniListe(int indicePreset, std::optional<bool> emulazione)
{
    AbilitazioniListe a;
    // List position 0 disables the probe and filter lists whatever the emulation state.
    a.sondeEFiltro = indicePreset != 0;
    if (emulazione)
        a.ritardo = indicePreset != 0 && *emulazione;
    return a;
}

LayoutLambda CalcolaLayoutLambda(int W, int H, int altezzaLista, int sinistraTabSoglie)
{
    LayoutLambda l;
    auto& c = l.controlli;
    // Units are thousandths of the page, truncated by integer division. W = 12000 gives kw = 12
    // and a margin mw of 120 twips.
    const int kw = W / 1000, mw = 10 * kw;
    const int kh = H / 1000, mh = 10 * kh;

    const int hEt = 45 * kh;
    const int wEt = 550 * kw;
    const int lEt = mw;
    const int wLista = 420 * kw;
    const int lLista = lEt + wEt + mw;

    // Captions, stacked.
    const char* const pila[] = {"LblTipoSonda", "LblAbilEmula", "LblSonda1", "LblSonda2", "LblRitardo",
                                "LblFiltro",    "LblAnte",      "LblEmulLevAlto", "LblEmulLevBasso"};
    std::map<QString, int> alto;
    // Captions stack from a fixed top, each one hEt + mh below the previous one. LblAnte takes a
    // slot in the stack but is placed in the level column below.
    int top = mh + 75;
    for (const char* n : pila) {
        alto[QString::fromLatin1(n)] = top;
        top += hEt + mh;
    }
    for (const char* n : {"LblTipoSonda", "LblAbilEmula", "LblSonda1", "LblSonda2", "LblRitardo", "LblFiltro",
                          "LblEmulLevAlto", "LblEmulLevBasso"})
        c[QString::fromLatin1(n)] = QRect(lEt, alto[QString::fromLatin1(n)], wEt, hEt);

    // Lists 60 above their captions, at their own height.
    const std::pair<const char*, const char*> liste[] = {
        {"CmbSondaSel", "LblTipoSonda"}, {"CmbAbilEmula", "LblAbilEmula"}, {"CmbSonda1", "LblSonda1"},
        {"CmbSonda2", "LblSonda2"},      {"CmbRitardo", "LblRitardo"},     {"CmbFiltro", "LblFiltro"}};
    for (const auto& [lista, etichetta] : liste)
        c[QString::fromLatin1(lista)] = QRect(lLista, alto[QString::fromLatin1(etichetta)] - 60, wLista, altezzaLista);
    // The adaptive label takes the emulation list's place, so either one can be shown in the same
    // spot.
    c[QStringLiteral("LblAdatAttiva")] = c[QStringLiteral("CmbAbilEmula")];

    // Level columns.
    const int wColonna = 150 * kw;
    const int lAnte = lLista;
    const int lPost = lAnte + wColonna + mw;
    c[QStringLiteral("LblAnte")] = QRect(lAnte, alto[QStringLiteral("LblAnte")], wColonna, hEt);
    c[QStringLiteral("LblPost")] = QRect(lPost, alto[QStringLiteral("LblAnte")], wColonna, hEt);
    const int wLivello = 130 * kw;
    const int topAlto = alto[QStringLiteral("LblEmulLevAlto")];
    const int topBasso = alto[QStringLiteral("LblEmulLevBasso")];
    // Level boxes are inset by one margin inside their column and share the rows of the high and
    // low level captions.
    c[QStringLiteral("TxtEmulLevAltoAnte")] = QRect(lAnte + mw, topAlto, wLivello, altezzaLista);
    c[QStringLiteral("TxtEmulLevBassoAnte")] = QRect(lAnte + mw, topBasso, wLivello, altezzaLista);
    c[QStringLiteral("TxtEmulLevAltoPost")] = QRect(lPost + mw, topAlto, wLivello, altezzaLista);
    c[QStringLiteral("TxtEmulLevBassoPost")] = QRect(lPost + mw, topBasso, wLivello, altezzaLista);

    // The table frame.
    c[QStringLiteral("LblTabSoglie")] =
        QRect(sinistraTabSoglie, topBasso + altezzaLista + mh + 300, W - 2 * sinistraTabSoglie, 400 * kh);

    // Live outputs, a column at the left edge.
    const int wOut = 180 * kw;
    const int wTxtOut = 90 * kw;
    // The output text boxes are centred under their captions: (180 - 90) / 2 = 45 thousandths of
    // the page inside the fixed 150-twip left edge.
    const int lTxtOut = 150 + (wOut - wTxtOut) / 2;
    const int top1 = alto[QStringLiteral("LblTipoSonda")];
    c[QStringLiteral("LblLambdaOut1")] = QRect(150, top1, wOut, hEt);
    const int topTxt1 = top1 + hEt + mh;
    c[QStringLiteral("TxtLambdaOut1")] = QRect(lTxtOut, topTxt1, wTxtOut, altezzaLista);
    const int topLbl2 = topTxt1 + altezzaLista + mh;
    c[QStringLiteral("LblLambdaOut2")] = QRect(150, topLbl2, wOut, hEt);
    c[QStringLiteral("TxtLambdaOut2")] = QRect(lTxtOut, topLbl2 + hEt + mh, wTxtOut, altezzaLista);
    return l;
}

namespace {
// Border allowance added to the size of each grid rectangle.
constexpr int BordoGriglia = 30; // twips, every grid
} // namespace

GeometriaGriglie DimensionaGriglie(int W, int L, int T, int H)
{
    GeometriaGriglie g;
    // Worked example: W = 10000 gives 1100 / 15 = 73, so a width of 1095 twips, always a multiple
    // of 15. The column width is rounded the same way: 8800 / 12 = 733, giving 720.
    g.larghezzaCarico = ((W * 11 / 100) / 15) * 15;
    const int lBar = L + BordoGriglia;
    const int wBar = g.larghezzaCarico + BordoGriglia;

    g.larghezzaColonna = (((W * 88 / 100) / NumColonne) / 15) * 15;
    const int wTabella = g.larghezzaColonna * NumColonne + BordoGriglia;
    const int lTabella = lBar + wBar;

    // The row height is 65 thousandths of the page height: H = 9000 gives 585 twips, and the rpm
    // grid starts two thirds of a row (390) below T.
    const double m = H / 1000.0 * 65.0;
    g.altezzaRiga = Arrotonda(m);
    const int topRpm = Arrotonda(T + m / 3.0 * 2.0);
    g.GrdRpm = QRect(lTabella, topRpm, wTabella, g.altezzaRiga + BordoGriglia);
    // The table grid starts where the rpm axis grid ends. The load bar spans the table's rows on
    // its left, and the title cell sits above the bar, level with the rpm axis.
    g.GrdEmul = QRect(lTabella, g.GrdRpm.top() + g.GrdRpm.height(), wTabella, g.altezzaRiga * NumRighe + BordoGriglia);
    g.GrdBar = QRect(lBar, g.GrdEmul.top(), wBar, g.GrdEmul.height());
    g.GrdTitolo = QRect(g.GrdBar.left(), g.GrdRpm.top(), g.GrdBar.width(), g.GrdRpm.height());
    return g;
}

GeometriaGriglie GrigliePixel(const GeometriaGriglie& t)
{
    GeometriaGriglie p;
    p.larghezzaCarico = Pixel(t.larghezzaCarico);
    p.larghezzaColonna = Pixel(t.larghezzaColonna);
    p.altezzaRiga = std::max(1, Pixel(t.altezzaRiga));
    const int bordo = Pixel(BordoGriglia);
    // Heights are rebuilt from the pixel row height instead of converting the twip heights, so
    // each grid is an exact number of rows plus the border.
    p.GrdRpm = QRect(Pixel(t.GrdRpm.left()), Pixel(t.GrdRpm.top()), Pixel(t.GrdRpm.width()), p.altezzaRiga + bordo);
    p.GrdEmul = QRect(Pixel(t.GrdEmul.left()), p.GrdRpm.top() + p.GrdRpm.height(), Pixel(t.GrdEmul.width()),
                      p.altezzaRiga * NumRighe + bordo);
    p.GrdBar = QRect(Pixel(t.GrdBar.left()), p.GrdEmul.top(), Pixel(t.GrdBar.width()), p.GrdEmul.height());
    p.GrdTitolo = QRect(Pixel(t.GrdTitolo.left()), p.GrdRpm.top(), Pixel(t.GrdTitolo.width()), p.GrdRpm.height());
    return p;
}

// --- editing -------------------------------------------------------------------

std::optional<double> NumeroTesto(const QString& testo, const QString& separatore)
{
    QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The user's separator is swapped for '.' before parsing in the C locale. With ",", the text
    // "1,25" gives 1.25.
    if (!separatore.isEmpty() && separatore != QStringLiteral("."))
        t.replace(separatore, QStringLiteral("."));
    bool ok = false;
    const double x = QLocale::c().toDouble(t, &ok);
    // Infinity and NaN are refused, so callers only ever receive finite numbers.
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}

QString TestoNumero(double x, const QString& separatore)
{
    // This test also matches -0.0, and the assignment makes it +0.
    if (x == 0)
        x = 0; // no "-0"
    // Fifteen significant digits in 'g' form give the shortest text for typical values: 2.5
    // becomes "2.5" and 1600 becomes "1600".
    QString t = QString::number(x, 'g', 15);
    t.replace(QLatin1Char('.'), separatore);
    return t;
}

std::optional<PassoTasto> FiltraTastoGriglia(int tasto, Qt::KeyboardModifiers modificatori, bool richiestaPendente,
                                             bool tastoPremuto)
{
    // A key is refused while a request is pending or a step is already running.
    if (richiestaPendente || tastoPremuto)
        return std::nullopt;
    const int segno = SegnoTasto(tasto);
    if (segno == 0)
        return std::nullopt;
    PassoTasto p;
    p.su = segno > 0;
    // Shift alone: the keypad flag says where the key is, not what is held.
    p.grande = (modificatori & ~Qt::KeypadModifier) == Qt::ShiftModifier;
    return p;
}

int32_t PassoAsse(int32_t v, bool su, int32_t passo, int32_t inferiore, int32_t superiore)
{
    // The sum is done in 64 bits so stepping near the int32 limits cannot overflow. For example,
    // 5950 up 100 under 6000 gives 6000.
    int64_t n = static_cast<int64_t>(v) + (su ? passo : -passo);
    if (n > superiore)
        n = superiore;
    if (n < inferiore)
        n = inferiore;
    return static_cast<int32_t>(n);
}

namespace {
int32_t InteroTesto(const QString& testo, const QString& separatore)
{
    const auto n = NumeroTesto(testo, separatore);
    if (!n)
        return 0;
    // The value is clamped to the int32 range before the cast; text that is not a number gives 0.
    return static_cast<int32_t>(std::clamp(ArrotondaPari(*n), -2147483648.0, 2147483647.0));
}
} // namespace

LimitiAsse CalcolaLimitiAsse(const std::optional<QString>& precedente, const std::optional<QString>& successiva,
                             int32_t massimo, const QString& separatore)
{
    LimitiAsse l{0, massimo};
    // A neighbour with an empty or non-numeric text keeps the default limit: 0 below and massimo
    // above.
    if (precedente)
        if (const auto n = NumeroTesto(*precedente, separatore))
            l.inferiore = InteroTesto(*precedente, separatore);
    if (successiva)
        if (const auto n = NumeroTesto(*successiva, separatore))
            l.superiore = InteroTesto(*successiva, separatore);
    return l;
}

LimitiAsse LimitiCellaAsse(const QStringList& celle, int i, int32_t massimo, const QString& separatore)
{
    // QStringList::value returns an empty text for an index outside the list, which then leaves
    // the default limit.
    return CalcolaLimitiAsse(i > 0 ? std::optional<QString>(celle.value(i - 1)) : std::nullopt,
                             i + 1 < celle.size() ? std::optional<QString>(celle.value(i + 1)) : std::nullopt,
                             massimo, separatore);
}

QString PassoCellaAsse(const QString& testo, bool rpm, bool su, bool grande, const LimitiAsse& limiti,
                       const QString& separatore)
{
    // Cut toward zero, as the cell's value is read.
    const double x = std::clamp(NumeroTesto(testo, separatore).value_or(0.0), -2147483648.0, 2147483647.0);
    const int32_t passo = rpm ? (grande ? 1000 : 100) : (grande ? 100 : 10);
    // The cast cuts toward zero, so "1550,7" steps from 1550.
    return QString::number(PassoAsse(static_cast<int32_t>(x), su, passo, limiti.inferiore, limiti.superiore));
}

namespace {
// The volts display's range of a cell by preset, millivolts.
std::pair<int32_t, int32_t> RangeVoltMv(int preset)
{
    if (preset == PresetUnVolt)
        return {0, 1000};
    if (preset == PresetAltoBasso)
        return {800, 1600};
    return {0, 4990};
}
} // namespace

QString PassoCellaEmul(const QString& testo, bool su, bool grande, const QString& tag, int preset,
                       const QString& separatore)
{
    const double x = NumeroTesto(testo, separatore).value_or(0.0);
    if (tag == QStringLiteral("1")) {
        // In offset mode, the step is 1, or 10 when large.
        double n = x + (su ? 1 : -1) * (grande ? 10 : 1);
        if (n > 127)
            n = 128;
        if (n < -127)
            n = -127;
        return TestoNumero(n, separatore);
    }
    double mv = ArrotondaPari(x * 1000.0);
    // The volt text is moved by one count (19.6 mV, or five counts when large) and snapped to a
    // count through VoltDaConteggio. For example, "2.5" up gives 2519.6 mV, then 2520 mV, then
    // count 129, then "2.52".
    mv = ArrotondaPari(mv + (su ? 1 : -1) * MillivoltPerConteggio * (grande ? 5 : 1));
    const auto conteggio = static_cast<int32_t>(ArrotondaPari(mv / MillivoltPerConteggio));
    const QString t = VoltDaConteggio(conteggio, separatore);
    const double v = NumeroTesto(t, separatore).value_or(0.0);
    const auto [minimo, massimo] = RangeVoltMv(preset);
    // Beyond the preset's range, the range limit itself is returned as text: "4.99", "1" or "1.6".
    if (v * 1000.0 > massimo)
        return TestoNumero(massimo / 1000.0, separatore);
    if (v * 1000.0 < minimo)
        return TestoNumero(minimo / 1000.0, separatore);
    return t;
}

QString ApplicaValoreCellaEmul(const QString& testo, int32_t operazione, double v, const QString& tag, int preset,
                               const QString& separatore)
{
    // Both display modes are worked in thousandths, so offset values are scaled by 1000 as well.
    double x = ArrotondaPari(NumeroTesto(testo, separatore).value_or(0.0) * 1000.0);
    if (operazione == 1)
        x = ArrotondaPari(x + v * 1000.0);
    else if (operazione == 3)
        x = ArrotondaPari(v * 1000.0);
    else if (operazione == 2)
        x = ArrotondaPari((v / 100.0 + 1.0) * x);
    if (tag == QStringLiteral("1")) {
        x = std::clamp(x, -127000.0, 127000.0);
        return TestoNumero(ArrotondaPari(x / 1000.0), separatore);
    }
    const auto [minimo, massimo] = RangeVoltMv(preset);
    x = std::clamp(x, static_cast<double>(minimo), static_cast<double>(massimo));
    // The clamped millivolts are snapped to a count: "2" plus 0.5 gives 2500 mV, then 127.55, then
    // count 128, then "2.5".
    return VoltDaConteggio(static_cast<int32_t>(ArrotondaPari(x / MillivoltPerConteggio)), separatore);
}

int32_t ConteggioCellaEmul(const QString& testo, const QString& tag, const QString& separatore)
{
    const double x = NumeroTesto(testo, separatore).value_or(0.0);
    // Offset text maps back by adding 127 ("-127" gives 0). Volts are divided by 19.6 mV ("2.5"
    // gives 127.55, so 128). An empty cell gives 127 in offset mode and 0 in volts.
    const double n = tag == QStringLiteral("1") ? ArrotondaPari(x + 127.0)
                                                : ArrotondaPari(x * 1000.0 / MillivoltPerConteggio);
    return static_cast<int32_t>(std::clamp(n, 0.0, 255.0));
}

ListaModifiche ListaAsseRpm(const QStringList& celle, const QString& separatore)
{
    ListaModifiche l;
    for (int i = 0; i < NumColonne; ++i)
        l.push_back(Modifica{InteroTesto(celle.value(i), separatore), i, 0});
    return l;
}

ListaModifiche ListaAsseCarico(const QStringList& celle, const QString& separatore)
{
    ListaModifiche l;
    for (int i = 0; i < NumRighe; ++i)
        l.push_back(Modifica{InteroTesto(celle.value(i), separatore), CampoAsseCarico + i, 0});
    return l;
}

ListaModifiche ListaTabellaEmul(const QStringList& celle, const QString& tag, const QString& separatore)
{
    ListaModifiche l;
    for (int c = 0; c < NumColonne; ++c)
        for (int r = 0; r < NumRighe; ++r)
            l.push_back(Modifica{ConteggioCellaEmul(celle.value(r * NumColonne + c), tag, separatore),
                                 PrimoCampoTabella + c * NumRighe + r, 0});
    return l;
}

QStringList TestiTabellaEmul(const std::array<int32_t, NumCelle>& tabella, const QString& tag)
{
    QStringList t;
    for (int r = 0; r < NumRighe; ++r)
        for (int c = 0; c < NumColonne; ++c)
            t << TestoCellaEmul(tabella[static_cast<size_t>(c * NumRighe + r)], tag);
    return t;
}

int32_t CapLivelloMv(int preset)
{
    if (preset == PresetUnVolt)
        return 1000;
    if (preset == PresetAltoBasso)
        return 1600;
    // Every other preset, the offset one included: 5000 mV is count 255, the
    // largest a level field holds.
    return 5000;
}

std::optional<QString> ControllaTestoLivello(const QString& testo, int preset, const QString& separatore)
{
    const auto n = NumeroTesto(testo, separatore);
    if (!n)
        return std::nullopt;
    // The clamp keeps the millivolt figure bounded before rounding; negative input ends at 0.
    double mv = ArrotondaPari(std::clamp(*n, -1e9, 1e9) * 1000.0);
    if (mv > CapLivelloMv(preset))
        mv = CapLivelloMv(preset);
    if (mv < 0)
        mv = 0;
    // The level is rounded to tens of millivolts: "1,234" gives 1234 mV, then 123.4, then 123,
    // then "1,23". With preset 4, the text "2" is capped to "1,6".
    const double cv = ArrotondaPari(mv / 10.0);
    return TestoNumero(cv / 100.0, separatore);
}

int32_t ConteggioDaVolt(double volt)
{
    const double mv = ArrotondaPari(std::clamp(volt, -1e6, 1e6) * 1000.0);
    // Worked example: 2.5 V gives 2500 mV and 127.55, so count 128. Values beyond 0..255 are held
    // at the ends.
    return static_cast<int32_t>(std::clamp(ArrotondaPari(mv / MillivoltPerConteggio), 0.0, 255.0));
}

bool LivelloOltreCompagno(double livello, double compagno, bool alto)
{
    return alto ? compagno > livello : compagno < livello;
}

int32_t ConteggioLivelloConfermato(double livello, double compagno, bool alto)
{
    // For a high level of 1.0 V with a low partner at 1.2 V, the partner's count is written: 1200
    // / 19.6 = 61.2, so 61.
    return ConteggioDaVolt(LivelloOltreCompagno(livello, compagno, alto) ? compagno : livello);
}

ListeScalaLambda LeggiListeScalaLambda(const QStringList& righe)
{
    ListeScalaLambda l;
    if (righe.isEmpty())
        ++l.errori;
    for (qsizetype n = 0; n < righe.size(); ++n) {
        // Markers must match a whole line exactly. The following line is taken as it stands, and a
        // later marker overwrites an earlier one.
        const bool ritardo = righe[n] == SezioneRitardo;
        if (!ritardo && righe[n] != SezioneFiltro)
            continue;
        if (n + 1 >= righe.size())
            ++l.errori;
        else
            (ritardo ? l.ritardo : l.filtro) = righe[n + 1];
    }
    return l;
}

QString NormalizzaSeparatore(const QString& testo, const QString& separatore)
{
    QString t = testo;
    // Only the two known separators convert; any other leaves the text as it is.
    if (separatore == QStringLiteral("."))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    else if (separatore == QStringLiteral(","))
        t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

std::optional<std::pair<int, int>> CellaMarcatore(const QStringList& assRpm, const QStringList& assCarico, double rpm,
                                                  double carico, const QString& separatore)
{
    if (assRpm.isEmpty() || assRpm.front().trimmed().isEmpty())
        return std::nullopt;
    // This returns the index of the first breakpoint strictly above the value, or n when none is.
    // Empty or non-numeric breakpoints count as 0.
    auto primoSopra = [&separatore](const QStringList& asse, int n, double valore) {
        for (int i = 0; i < n; ++i)
            if (NumeroTesto(asse.value(i), separatore).value_or(0.0) > valore)
                return i;
        return n;
    };
    // With rpm breakpoints 1000, 2000, 3000 and so on, 2500 rpm finds index 2 and gives column 1.
    // Below the first breakpoint, max keeps column 0, and beyond the last, index 12 gives column
    // 11.
    const int c = std::max(1, primoSopra(assRpm, NumColonne, rpm));
    const int r = std::max(1, primoSopra(assCarico, NumRighe, carico));
    return std::make_pair(c - 1, r - 1);
}
