// datagen: the project's data generator.
//
//   datagen diz <dictionary.tsv> <dictionary-layout.tsv> <diz.diz>
//   datagen oscilist <signals.tsv> <dictionary.tsv> <OsciList.ini>
//
// dictionary.tsv: UTF-8, tab-separated; a header row "key", then one column
// per language (the header is the language name), then a note column. A key
// is "#n" (absolute entry n), "[Marker]+k" (marker entry + k) or "ERR:k"
// (error k of the error list, "ERR:start"/"ERR:end" are its markers). A text
// with blanks at either end is written between double quotes.
// dictionary-layout.tsv: marker, entry of the marker, last entry of its block.
//
// Every language gets the same number of entries: slots without a text hold
// "-". The file is written with CR LF, UTF-8, without a byte-order mark.
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// The placeholder fills every slot without a text. It is also refused as a real text below, so in
// the output it always means an empty slot.
const QString Segnaposto = QStringLiteral("-");
// These two markers bound the error list. The ERR:k keys need both of them laid out.
const QString MarcatoreErrori = QStringLiteral("[ERROR_ECU_max_255]");
const QString MarcatoreFineErrori = QStringLiteral("[END_ERROR_ECU]");

// Errore counts problems instead of stopping, so one run reports all of them. Each generator
// checks this count before writing, so any error means no output file.
int errori = 0;

void Errore(const QString& testo)
{
    std::fprintf(stderr, "datagen: %s\n", qPrintable(testo));
    ++errori;
}

// The reader takes the whole file as UTF-8, drops a leading byte-order mark and turns CR LF into
// LF before splitting. It returns nullopt, after reporting, only when the file cannot be opened.
std::optional<QStringList> LeggiRighe(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Errore(QStringLiteral("cannot read %1").arg(path));
        return std::nullopt;
    }
    QString testo = QString::fromUtf8(f.readAll());
    if (testo.startsWith(QChar(0xFEFF)))
        testo.remove(0, 1);
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList righe = testo.split(QLatin1Char('\n'));
    // Only trailing empty lines go, so a final newline adds no row while empty rows inside the
    // file are kept. An empty file gives an empty list.
    while (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    return righe;
}

// Only one pair of quotes is removed, and only when it wraps the whole text. A lone `"` stays as
// it is, and `""` becomes empty, which the text check then refuses.
QString TogliVirgolette(const QString& t)
{
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2);
    return t;
}

// A block is laid out by its marker, the entry where the marker itself is written, and its last
// entry, inclusive.
struct Blocco {
    QString marcatore;
    int inizio = 0;
    int ultima = 0;
};

int GeneraDizionario(const QString& pathSorgente, const QString& pathLayout, const QString& pathUscita)
{
    const auto layout = LeggiRighe(pathLayout);
    const auto sorgente = LeggiRighe(pathSorgente);
    if (!layout || !sorgente)
        return 1;

    // --- layout ---------------------------------------------------------------
    std::vector<Blocco> blocchi;
    QMap<QString, int> blocchiPerMarcatore;
    int totale = 0;
    // Row 0 is the header.
    for (int r = 1; r < layout->size(); ++r) {
        const QStringList c = (*layout)[r].split(QLatin1Char('\t'));
        bool ok1 = false, ok2 = false;
        Blocco b;
        // A row with fewer than three columns leaves both flags false, so it is reported as bad
        // and skipped.
        if (c.size() >= 3) {
            b.marcatore = c[0];
            b.inizio = c[1].toInt(&ok1);
            b.ultima = c[2].toInt(&ok2);
        }
        if (!ok1 || !ok2 || b.ultima < b.inizio || !b.marcatore.startsWith(QLatin1Char('['))
            || !b.marcatore.endsWith(QLatin1Char(']'))) {
            Errore(QStringLiteral("%1:%2: bad layout row").arg(pathLayout).arg(r + 1));
            continue;
        }
        // A repeated marker is reported, and the later row then takes its place in the map.
        if (blocchiPerMarcatore.contains(b.marcatore))
            Errore(QStringLiteral("marker %1 laid out twice").arg(b.marcatore));
        blocchiPerMarcatore[b.marcatore] = static_cast<int>(blocchi.size());
        blocchi.push_back(b);
        // The table size is one past the highest last entry: blocks ending at 99 and 299 give 300
        // entries in every language.
        totale = std::max(totale, b.ultima + 1);
    }
    if (blocchi.empty())
        Errore(QStringLiteral("no marker blocks"));
    // Sorting moves the blocks, so after the overlap check the map is rebuilt to point at their
    // new positions.
    std::sort(blocchi.begin(), blocchi.end(), [](const Blocco& a, const Blocco& b) { return a.inizio < b.inizio; });
    for (size_t i = 1; i < blocchi.size(); ++i)
        if (blocchi[i].inizio <= blocchi[i - 1].ultima)
            Errore(QStringLiteral("blocks %1 and %2 overlap").arg(blocchi[i - 1].marcatore, blocchi[i].marcatore));
    for (size_t i = 0; i < blocchi.size(); ++i)
        blocchiPerMarcatore[blocchi[i].marcatore] = static_cast<int>(i);
    // Absolute keys must fall before the first block, that is, below the lowest marker entry.
    const int primoBlocco = blocchi.empty() ? 0 : blocchi.front().inizio;
    if (!blocchiPerMarcatore.contains(MarcatoreErrori) || !blocchiPerMarcatore.contains(MarcatoreFineErrori))
        Errore(QStringLiteral("the error-list markers are not laid out"));

    // --- source table ---------------------------------------------------------
    if (sorgente->isEmpty()) {
        Errore(QStringLiteral("%1 is empty").arg(pathSorgente));
        return 1;
    }
    const QStringList intestazione = sorgente->front().split(QLatin1Char('\t'));
    // A header of key, English, Italiano, note gives two languages.
    const int numLingue = static_cast<int>(intestazione.size()) - 2; // key ... note
    if (intestazione.value(0) != QLatin1String("key") || intestazione.last() != QLatin1String("note") || numLingue < 1) {
        Errore(QStringLiteral("%1: header must be key, one column per language, note").arg(pathSorgente));
        return 1;
    }
    const QStringList nomiLingue = intestazione.mid(1, numLingue);

    // Every language starts as the same number of placeholders, with each marker written at its
    // start entry.
    std::vector<QStringList> lingue(numLingue, QStringList(totale, Segnaposto));
    for (const Blocco& b : blocchi)
        for (auto& l : lingue)
            l[b.inizio] = b.marcatore;

    const QRegularExpression reAssoluta(QStringLiteral("^#(\\d+)$"));
    const QRegularExpression reSezione(QStringLiteral("^(\\[[^\\]]+\\])\\+(\\d+)$"));
    const QRegularExpression reErrore(QStringLiteral("^ERR:(\\d+)$"));
    std::set<int> usate;
    for (int r = 1; r < sorgente->size(); ++r) {
        const QString& riga = (*sorgente)[r];
        const QString dove = QStringLiteral("%1:%2").arg(pathSorgente).arg(r + 1);
        const QStringList c = riga.split(QLatin1Char('\t'));
        if (c.size() != intestazione.size()) {
            Errore(QStringLiteral("%1: %2 columns, expected %3").arg(dove).arg(c.size()).arg(intestazione.size()));
            continue;
        }
        const QString& chiave = c[0];
        int indice = -1;
        bool erroreLista = false;
        if (auto m = reAssoluta.match(chiave); m.hasMatch()) {
            indice = m.captured(1).toInt();
            // An absolute entry inside the blocks is reported but still written, and the error
            // count then blocks the output.
            if (indice >= primoBlocco)
                Errore(QStringLiteral("%1: absolute entry %2 is not below %3").arg(dove).arg(indice).arg(primoBlocco));
        } else if (auto m = reSezione.match(chiave); m.hasMatch()) {
            const auto it = blocchiPerMarcatore.find(m.captured(1));
            const int scarto = m.captured(2).toInt();
            if (it == blocchiPerMarcatore.end()) {
                Errore(QStringLiteral("%1: unknown marker %2").arg(dove, m.captured(1)));
                continue;
            }
            const Blocco& b = blocchi[*it];
            // With the marker at 400, "[Marker]+3" gives entry 403. Offset 0 is refused because
            // that slot holds the marker itself.
            indice = b.inizio + scarto;
            if (scarto < 1 || indice > b.ultima)
                Errore(QStringLiteral("%1: offset %2 outside the block of %3").arg(dove).arg(scarto).arg(b.marcatore));
        } else if (auto m = reErrore.match(chiave); m.hasMatch()) {
            const Blocco& b = blocchi[blocchiPerMarcatore.value(MarcatoreErrori)];
            const Blocco& f = blocchi[blocchiPerMarcatore.value(MarcatoreFineErrori)];
            // ERR:0 lands right after the error marker and ERR:k lands k entries further. It must
            // stay below the start of the end marker.
            indice = b.inizio + 1 + m.captured(1).toInt();
            erroreLista = true;
            if (indice >= f.inizio)
                Errore(QStringLiteral("%1: error %2 beyond the end marker").arg(dove, m.captured(1)));
        } else {
            Errore(QStringLiteral("%1: bad key \"%2\"").arg(dove, chiave));
            continue;
        }
        // An entry outside the table is skipped, because writing it would fall outside the lists.
        if (indice < 0 || indice >= totale) {
            Errore(QStringLiteral("%1: entry %2 outside the table").arg(dove).arg(indice));
            continue;
        }
        // A duplicate entry is reported, and the later row's texts overwrite the earlier ones.
        if (!usate.insert(indice).second)
            Errore(QStringLiteral("%1: entry %2 given twice").arg(dove).arg(indice));
        for (int l = 0; l < numLingue; ++l) {
            const QString testo = TogliVirgolette(c[1 + l]);
            // These texts would be read back as a placeholder, a marker or a language header, so
            // they are refused and the slot keeps what it held.
            if (testo.isEmpty() || testo == Segnaposto || testo.startsWith(QLatin1String("###"))
                || blocchiPerMarcatore.contains(testo)) {
                Errore(QStringLiteral("%1: text of %2 is empty, a placeholder, a marker or \"###\"")
                           .arg(dove, nomiLingue[l]));
                continue;
            }
            // An error text is either "?" alone or description?text|text|text?; for example
            // "Sensor?open|short|low?" passes.
            if (erroreLista && testo != QLatin1String("?")
                && !QRegularExpression(QStringLiteral("^[^?|]+\\?[^?|]*\\|[^?|]*\\|[^?|]*\\?$")).match(testo).hasMatch())
                Errore(QStringLiteral("%1: error text of %2 is not description?text|text|text?").arg(dove, nomiLingue[l]));
            // A key can land on a marker's own slot; the text still replaces the marker, and the
            // check after the loop then reports that marker missing.
            if (lingue[l][indice] != Segnaposto && blocchiPerMarcatore.contains(lingue[l][indice]))
                Errore(QStringLiteral("%1: entry %2 is a marker").arg(dove).arg(indice));
            lingue[l][indice] = testo;
        }
    }

    // --- alignment checks on the result ---------------------------------------
    for (int l = 0; l < numLingue; ++l) {
        if (lingue[l].size() != lingue[0].size())
            Errore(QStringLiteral("language %1 has %2 entries, not %3").arg(nomiLingue[l]).arg(lingue[l].size()).arg(lingue[0].size()));
        for (const Blocco& b : blocchi)
            if (lingue[l].count(b.marcatore) != 1 || lingue[l][b.inizio] != b.marcatore)
                Errore(QStringLiteral("marker %1 not once at %2 in %3").arg(b.marcatore).arg(b.inizio).arg(nomiLingue[l]));
    }
    // An error from any step, including the layout, stops the run here before anything is written.
    if (errori > 0)
        return 1;

    // --- output ---------------------------------------------------------------
    QString testo;
    // Each language is written as a "###" line, then "#" and its name, then all its entries, each
    // line ended by CR LF.
    for (int l = 0; l < numLingue; ++l) {
        testo += QStringLiteral("###\r\n#") + nomiLingue[l] + QStringLiteral("\r\n");
        for (const QString& v : lingue[l])
            testo += v + QStringLiteral("\r\n");
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file as
    // it was.
    QSaveFile uscita(pathUscita);
    if (!uscita.open(QIODevice::WriteOnly) || uscita.write(testo.toUtf8()) < 0 || !uscita.commit()) {
        Errore(QStringLiteral("cannot write %1").arg(pathUscita));
        return 1;
    }
    return 0;
}

// The signal list: signals.tsv holds a header "field", "divisor", "unit", then
// one column per language in the dictionary's order (the names). Every name
// of every language must be there and hold no ","; the field and divisor are
// whole numbers, the divisor not 0; the unit is never empty.
int GeneraListaSegnali(const QString& pathSegnali, const QString& pathDizionario, const QString& pathUscita)
{
    const auto segnali = LeggiRighe(pathSegnali);
    const auto dizionario = LeggiRighe(pathDizionario);
    if (!segnali || !dizionario || segnali->isEmpty() || dizionario->isEmpty())
        return 1;
    // The header without its "key" column gives the language names followed by the note, and the
    // note is dropped from the count.
    const QStringList lingueDiz = dizionario->front().split(QLatin1Char('\t')).mid(1);
    const int numLingue = static_cast<int>(lingueDiz.size()) - 1; // without the note column
    const QStringList intestazione = segnali->front().split(QLatin1Char('\t'));
    // The names must match the dictionary's languages in order, so each row's names line up with
    // the dictionary's languages.
    if (intestazione.size() != 3 + numLingue || intestazione.value(0) != QLatin1String("field")
        || intestazione.value(1) != QLatin1String("divisor") || intestazione.value(2) != QLatin1String("unit")
        || intestazione.mid(3) != lingueDiz.mid(0, numLingue)) {
        Errore(QStringLiteral("%1: header must be field, divisor, unit and the dictionary's %2 languages in order")
                   .arg(pathSegnali)
                   .arg(numLingue));
        return 1;
    }
    QString testo;
    for (int r = 1; r < segnali->size(); ++r) {
        const QString dove = QStringLiteral("%1 line %2").arg(pathSegnali).arg(r + 1);
        const QStringList c = segnali->at(r).split(QLatin1Char('\t'));
        if (c.size() != intestazione.size()) {
            Errore(QStringLiteral("%1: %2 columns, expected %3").arg(dove).arg(c.size()).arg(intestazione.size()));
            continue;
        }
        bool okCampo = false, okDivisore = false;
        // The field is only checked to be a whole number; it is written as the text given.
        c[0].toInt(&okCampo);
        const int divisore = c[1].toInt(&okDivisore);
        // A bad row is still added to the text, but the error count then blocks the whole output.
        if (!okCampo || !okDivisore || divisore == 0)
            Errore(QStringLiteral("%1: field and divisor must be whole numbers, the divisor not 0").arg(dove));
        if (c[2].isEmpty())
            Errore(QStringLiteral("%1: empty unit").arg(dove));
        const QStringList nomi = c.mid(3);
        for (const QString& n : nomi)
            if (n.isEmpty() || n.contains(QLatin1Char(',')))
                Errore(QStringLiteral("%1: a name is empty or holds a comma").arg(dove));
        // Each signal becomes "[Var]", then its names joined by commas (which is why a name may
        // hold no comma), then the field, the divisor and the unit, each on its own CR LF line.
        testo += QStringLiteral("[Var]\r\n") + nomi.join(QLatin1Char(',')) + QStringLiteral("\r\n") + c[0]
                 + QStringLiteral("\r\n") + c[1] + QStringLiteral("\r\n") + c[2] + QStringLiteral("\r\n");
    }
    if (errori > 0)
        return 1;
    QSaveFile uscita(pathUscita);
    if (!uscita.open(QIODevice::WriteOnly) || uscita.write(testo.toUtf8()) < 0 || !uscita.commit()) {
        Errore(QStringLiteral("cannot write %1").arg(pathUscita));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The arguments are decoded with the local 8-bit encoding, so paths in the system's encoding
    // reach QFile as written.
    const QStringList argomenti = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    // Anything other than one of the two forms with exactly four arguments prints the usage and
    // returns 2, apart from the 1 of a failed generation.
    if (argomenti.size() == 4 && argomenti[0] == QLatin1String("diz"))
        return GeneraDizionario(argomenti[1], argomenti[2], argomenti[3]);
    if (argomenti.size() == 4 && argomenti[0] == QLatin1String("oscilist"))
        return GeneraListaSegnali(argomenti[1], argomenti[2], argomenti[3]);
    std::fprintf(stderr, "usage: datagen diz <dictionary.tsv> <dictionary-layout.tsv> <diz.diz>\n"
                         "       datagen oscilist <signals.tsv> <dictionary.tsv> <OsciList.ini>\n");
    return 2;
}
