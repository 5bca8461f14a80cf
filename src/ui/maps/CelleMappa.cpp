/*
 * Converts between map bytes and the texts of a map grid, and applies block operations to those
 * texts. Every text passes through a locale without group separators, made by SenzaGruppi. A byte
 * is read as signed by ComeValore and shown divided by the factor. A text goes back through
 * LeggiNumeroLocale, floor(x * fact), Limita and ComeByte. The undo pair works on the shared
 * MappaCorrezione and MappaCorrezioneUndo. OperazioneBlocco changes only grid texts, so the map
 * changes only when GrigliaInMappa reads the grid back.
 */
#include "ui/maps/CelleMappa.h"

#include "core/ModGlobFunct.h"
#include "core/ValoreCampo.h"

#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr int MsgConfigurazioneMappa = 3;
constexpr int CampoRisoluzione = 49;
constexpr int32_t BitRisoluzioneFine = 0x02;

constexpr QLocale::NumberOptions OpzioniNumeri = QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator;

QLocale SenzaGruppi(const QLocale& locale)
{
    // A locale that already has the options is shared, not copied (the
    // whole-grid conversion reads 552 cells with one).
    if (locale.numberOptions() == OpzioniNumeri)
        return locale;
    QLocale l(locale);
    l.setNumberOptions(OpzioniNumeri);
    return l;
}

// Clamping before the cast keeps the conversion defined for any double, e.g. 300.0 -> 127; callers
// pass floored values, so the cast drops nothing.
int32_t Limita(double c) { return static_cast<int32_t>(std::clamp(c, -128.0, 127.0)); }

// Two's complement into a byte: -1 -> 255, -128 -> 128.
uint8_t ComeByte(int32_t c) { return static_cast<uint8_t>(c < 0 ? c + 256 : c); }

// Inverse of ComeByte: 200 -> -56, 127 stays 127.
int32_t ComeValore(uint8_t b) { return b <= 127 ? b : b - 256; }

QString Testo(const QTableWidget* g, int r, int c)
{
    // A cell with no item reads as empty text, which ByteDaTestoCella turns into 0.
    const QTableWidgetItem* it = g->item(r, c);
    return it ? it->text() : QString();
}

void ScriviTesto(QTableWidget* g, int r, int c, const QString& t)
{
    QTableWidgetItem* it = g->item(r, c);
    // New items are enabled and selectable but carry no ItemIsEditable flag.
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(r, c, it);
    }
    // Skips the write, and the change notification it would raise, when the text is already the
    // same.
    if (it->text() != t)
        it->setText(t);
}

// Text of a result that the conversion will floor: a short fixed form when it
// floors to the same stored value, otherwise every digit.
QString TestoRisultato(double r, int fact, const QLocale& locale)
{
    const QLocale l = SenzaGruppi(locale);
    // Six fixed decimals with the trailing zeros cut, e.g. 2.6 -> "2.600000" -> "2.6".
    QString t = l.toString(r, 'f', 6);
    const QString sep = l.decimalPoint();
    if (t.contains(sep)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(sep))
            t.chop(sep.size());
    }
    // A tiny negative result prints as "-0" in fixed form.
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    const auto riletto = LeggiNumeroLocale(t, locale);
    // The short text is kept only if it floors to the same byte. For example, r = 0.9999999 with
    // fact 1 gives "1", which floors to 1 against 0, so all 17 digits are written instead.
    if (riletto && std::floor(*riletto * fact) == std::floor(r * fact))
        return t;
    return l.toString(r, 'g', 17);
}

} // namespace

void AggiornaUndoMappa()
{
    // Must be called before an edit changes the map, so the copy holds the state before that edit.
    MappaCorrezioneUndo = MappaCorrezione;
    UndoDisponibile = 1;
}

void ScambiaMappaUndo()
{
    // Exchanging rather than copying lets a second call restore the edit.
    std::swap(MappaCorrezione, MappaCorrezioneUndo);
    UndoDisponibile = 1;
}

int FattoreDaCampo49(std::optional<int32_t> campo49) { return campo49 && (*campo49 & BitRisoluzioneFine) ? 2 : 1; }

int FattoreMappa() { return FattoreDaCampo49(ValoreCampo(MsgConfigurazioneMappa, CampoRisoluzione)); }

std::optional<double> LeggiNumeroLocale(const QString& testo, const QLocale& locale)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = SenzaGruppi(locale).toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString TestoNumero(double valore, const QLocale& locale)
{
    // -0.0 compares equal to 0, and the assignment turns it into +0.
    if (valore == 0)
        valore = 0; // no "-0"
    return SenzaGruppi(locale).toString(valore, 'g', QLocale::FloatingPointShortest);
}

QString TestoCellaMappa(uint8_t byte, int fact, const QLocale& locale)
{
    return TestoNumero(static_cast<double>(ComeValore(byte)) / fact, locale);
}

std::optional<uint8_t> ByteDaTestoCella(const QString& testo, int fact, const QLocale& locale)
{
    // Blank text is a value, 0, not a failure, so clearing a cell writes byte 0.
    if (testo.trimmed().isEmpty())
        return uint8_t{0};
    const auto x = LeggiNumeroLocale(testo, locale);
    if (!x)
        return std::nullopt;
    // Example with fact 2: "-1.3" -> -2.6 -> floor -3 -> byte 253.
    return ComeByte(Limita(std::floor(*x * fact)));
}

QString TestoIntestazioneRpm(uint8_t b, const QLocale& locale)
{
    // Tens of rpm, e.g. breakpoint 100 -> 6400 / 10 -> "640".
    return TestoNumero(ArrotondaPari(b * 64 / 10.0), locale);
}

QString TestoIntestazioneTinj(uint8_t b, const QLocale& locale)
{
    // One decimal, half to even: the tenths are rounded as a whole number.
    return TestoNumero(ArrotondaPari(b * 128 / 100.0) / 10.0, locale);
}

std::optional<QString> OperazioneCella(const QString& testo, int32_t tipo, float valore, int fact,
                                       const QLocale& locale)
{
    // Operation 0 and unknown codes leave the cell unchanged.
    if (tipo < 1 || tipo > 3)
        return std::nullopt;
    if (tipo == 3) {
        // The operand's own text, as single precision holds it.
        return TestoNumero(QString::number(valore, 'g', 7).toDouble(), locale);
    }
    // For add and per cent, a text that is not a number leaves the cell as it is.
    const auto x = LeggiNumeroLocale(testo, locale);
    if (!x)
        return std::nullopt;
    if (tipo == 1)
        return TestoRisultato(*x + static_cast<double>(valore), fact, locale);

    const double n = ArrotondaPari(*x);
    // The multiplier is formed in single precision, then widened for the product.
    const float moltiplicatore = valore / 100.0f + 1.0f;
    const double o = ArrotondaPari(*x * fact * static_cast<double>(moltiplicatore));
    double y = o / fact;
    // Comparing with the rounded input forces a move. With x = 10, fact 1 and valore 2, o =
    // Round(10.2) = 10 = n, so y becomes 11; with valore -2 it becomes 9.
    if (y == n)
        y = valore >= 0 ? y + 1 : y - 1;
    return TestoNumero(y, locale);
}

std::optional<BloccoGriglia> BloccoSelezionato(const QTableWidget* griglia)
{
    if (!griglia)
        return std::nullopt;
    int riga1 = griglia->currentRow(), col1 = griglia->currentColumn();
    int riga2 = riga1, col2 = col1;
    const auto intervalli = griglia->selectedRanges();
    if (!intervalli.isEmpty()) {
        // Defaults to the last range, but prefers a range holding the current cell.
        QTableWidgetSelectionRange scelto = intervalli.last();
        for (const auto& r : intervalli)
            if (r.topRow() <= riga1 && riga1 <= r.bottomRow() && r.leftColumn() <= col1 && col1 <= r.rightColumn())
                scelto = r;
        // With no current cell, the block starts from the chosen range's top-left corner.
        if (riga1 < 0 || col1 < 0) {
            riga1 = riga2 = scelto.topRow();
            col1 = col2 = scelto.leftColumn();
        }
        // min and max over the current cell and both range edges make the block span from the
        // current cell to the range's far corner, whatever order the edges come in.
        riga1 = std::min({riga1, scelto.topRow(), scelto.bottomRow()});
        riga2 = std::max({riga2, scelto.topRow(), scelto.bottomRow()});
        col1 = std::min({col1, scelto.leftColumn(), scelto.rightColumn()});
        col2 = std::max({col2, scelto.leftColumn(), scelto.rightColumn()});
    }
    // Reached with a negative index only when there is no current cell and no selection.
    if (riga1 < 0 || col1 < 0)
        return std::nullopt;
    BloccoGriglia b;
    // Row 0 and column 0 are headers, so the block is pushed inside the data cells; a selection on
    // the header row starts at row 1.
    b.primaRiga = std::max(riga1, 1);
    b.ultimaRiga = std::min(std::max(riga2, 1), griglia->rowCount() - 1);
    b.primaColonna = std::max(col1, 1);
    b.ultimaColonna = std::min(std::max(col2, 1), griglia->columnCount() - 1);
    // A grid with only its header row or column gives an empty block.
    if (b.primaRiga > b.ultimaRiga || b.primaColonna > b.ultimaColonna)
        return std::nullopt;
    return b;
}

void MappaInGriglia(QTableWidget* griglia, const TipoMappa& mappa, int fact)
{
    if (!griglia)
        return;
    // Made once and already without groups, so SenzaGruppi hands it on in each cell call without
    // building a new locale.
    const QLocale locale = SenzaGruppi(QLocale());
    // Bounded by the grid's size as well, so a smaller grid fills only the cells it has.
    for (int i = 1; i <= ColonneMappa && i < griglia->rowCount(); ++i)
        for (int j = 1; j <= RigheMappa && j < griglia->columnCount(); ++j)
            ScriviTesto(griglia, i, j, TestoCellaMappa(mappa(i - 1, j - 1), fact, locale));
}

void GrigliaInMappa(const QTableWidget* griglia, TipoMappa& mappa, int fact)
{
    if (!griglia)
        return;
    const QLocale locale = SenzaGruppi(QLocale());
    for (int i = 1; i <= ColonneMappa && i < griglia->rowCount(); ++i)
        for (int j = 1; j <= RigheMappa && j < griglia->columnCount(); ++j)
            if (const auto b = ByteDaTestoCella(Testo(griglia, i, j), fact, locale))
                mappa(i - 1, j - 1) = *b;
}

void AssiInGriglia(QTableWidget* griglia, const TipoAsseRpm& rpm, const TipoAsseTinj& tinj)
{
    if (!griglia)
        return;
    const QLocale locale = SenzaGruppi(QLocale());
    // Column 0 takes the injection-time breakpoints and row 0 the rpm ones.
    for (int i = 1; i <= PuntiAsseTinj && i < griglia->rowCount(); ++i)
        ScriviTesto(griglia, i, 0, TestoIntestazioneTinj(tinj[static_cast<size_t>(i - 1)], locale));
    for (int j = 1; j <= PuntiAsseRpm && j < griglia->columnCount(); ++j)
        ScriviTesto(griglia, 0, j, TestoIntestazioneRpm(rpm[static_cast<size_t>(j - 1)], locale));
}

void OperazioneBlocco(QTableWidget* griglia, int32_t tipo, float valore, int fact)
{
    const auto b = BloccoSelezionato(griglia);
    // No selected block or operation 0: nothing is written.
    if (!b || tipo == 0)
        return;
    const QLocale locale = SenzaGruppi(QLocale());
    for (int r = b->primaRiga; r <= b->ultimaRiga; ++r)
        for (int c = b->primaColonna; c <= b->ultimaColonna; ++c)
            if (const auto t = OperazioneCella(Testo(griglia, r, c), tipo, valore, fact, locale))
                ScriviTesto(griglia, r, c, *t);
}
