/*
 * Reads the scale file's lines into the injector, level-sensor, lambda-probe and
 * temperature-sensor tables, the corrector tolerance triples, SommaTempoInj_usec and the three K
 * constants, and serves lookups, combo filling and display names from those tables. Each section
 * fills the table's last entry and then appends a fresh empty one, and the spare entry is dropped
 * at the end unless it is the only one. A bad or missing line shows one critical box through
 * SegnalaErrore and reading goes on, so one damaged section never stops the rest.
 * ReimpostaConfigScale puts the tables back to one empty entry each.
 */
#include "core/ConfigScale.h"

#include "core/Dialoghi.h"
#include "core/FileCriptati.h"
#include "core/Globali.h"
#include "core/Lingue.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <limits>

namespace {

const QString TitoloErrore = QStringLiteral("Config sensor error");
const QString PrefissoErrore = QStringLiteral("LeggiTipo_Inj_SensLevel_Lambda: ");

void SegnalaErrore(const QString& descrizione)
{
    MostraBox(PrefissoErrore + descrizione, QMessageBox::Ok, QMessageBox::Critical, TitoloErrore);
}

// A whole number; a decimal fraction in the user's locale is rounded half to
// even, as a conversion to a whole number does.
bool InteroDaTesto(const QString& testo, int32_t& valore)
{
    // toInt is tried first so that plain integers keep their exact value; only text it rejects
    // goes through the locale's double parser, so "2,5" under a decimal comma becomes 2.
    const QString t = testo.trimmed();
    bool ok = false;
    const int32_t intero = t.toInt(&ok);
    if (ok) {
        valore = intero;
        return true;
    }
    const double v = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    const double r = std::nearbyint(v);
    // The range check comes before the cast, because converting a double outside int32_t is
    // undefined.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return false;
    valore = static_cast<int32_t>(r);
    return true;
}

// Reads line i + scarto as a whole number into *dest; a missing line or a
// text that is not a number shows the box and leaves *dest as it is (0).
void LeggiValore(const QStringList& righe, qsizetype i, int scarto, int32_t* dest)
{
    // n is the absolute line index, while the box names line n + 1 and quotes the section line
    // righe[i] so the user can find it.
    const qsizetype n = i + scarto;
    if (n >= righe.size()) {
        SegnalaErrore(QStringLiteral("line %1 is missing (%2 ends the file too early)")
                          .arg(n + 1).arg(righe[i].trimmed()));
        return;
    }
    if (!InteroDaTesto(righe[n], *dest))
        SegnalaErrore(QStringLiteral("line %1 is not a whole number: \"%2\"").arg(n + 1).arg(righe[n]));
}

QString LeggiNome(const QStringList& righe, qsizetype i)
{
    // A section on the file's last line yields an empty name rather than reading past the list.
    if (i + 1 >= righe.size()) {
        SegnalaErrore(QStringLiteral("line %1 is missing (%2 ends the file too early)")
                          .arg(i + 2).arg(righe[i].trimmed()));
        return QString();
    }
    return righe[i + 1].trimmed();
}

// The code digits of a section name: the cifre characters before the last
// "]". -1 (and the box) when they are not all digits.
int32_t CodiceSezione(const QString& riga, int cifre)
{
    const qsizetype chiusa = riga.lastIndexOf(QLatin1Char(']'));
    // With cifre 3, "[InjType_012]" has its ']' at index 12, so mid(9, 3) is "012" and the code is
    // 12; a line without ']' leaves chiusa at -1 and fails the check.
    const QString testo = chiusa >= cifre ? riga.mid(chiusa - cifre, cifre) : QString();
    bool valido = testo.size() == cifre;
    for (const QChar c : testo)
        valido = valido && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!valido) {
        SegnalaErrore(QStringLiteral("the section name %1 does not end with %2 digits").arg(riga).arg(cifre));
        return -1;
    }
    return testo.toInt();
}

template <typename T>
void TogliUltimoVuoto(std::vector<T>& tabella)
{
    // The last entry is the empty one appended after the last section; a table that met no section
    // keeps its single empty entry.
    if (tabella.size() > 1)
        tabella.pop_back();
}

} // namespace

void CaricaFileScale(const QString& path, QStringList& righe)
{
    const QFileInfo info(path);
    // A directory with that path leaves righe untouched as well.
    if (!info.exists() || !info.isFile())
        return;
    righe = LeggiRigheFile(path);
}

void LeggiTipo_Inj_SensLevel_Lambda(const QStringList& righe)
{
    // Each table is kept one empty entry ahead of its last section.
    TipiIniettore.assign(1, TipoIniettore{});
    TipiSensoreLivello.assign(1, TipoSensoreLivello{});
    TipiSondaLambda.assign(1, TipoSondaLambda{});
    TipiSensoreTemp.assign(1, TipoSensoreTemp{});

    // Each branch advances i to the section's last line, so the loop's ++i resumes on the line
    // after it.
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QString riga = righe[i];
        if (riga.startsWith(QLatin1String("[InjType_"))) {
            // Fields that fail to read stay 0 because back() is a freshly value-initialised entry.
            TipoIniettore& t = TipiIniettore.back();
            t.Codice = CodiceSezione(riga, 3);
            t.Nome = LeggiNome(righe, i);
            LeggiValore(righe, i, 2, &t.Par2);
            LeggiValore(righe, i, 3, &t.Par4);
            LeggiValore(righe, i, 4, &t.Par3);
            LeggiValore(righe, i, 5, &t.Par5);
            LeggiValore(righe, i, 6, &t.Par7);
            LeggiValore(righe, i, 7, &t.Par6);
            LeggiValore(righe, i, 8, &t.Par8);
            TipiIniettore.emplace_back();
            i += 8;
        } else if (riga.startsWith(QLatin1String("[GasLevel_"))) {
            TipoSensoreLivello& t = TipiSensoreLivello.back();
            CodiceSezione(riga, 2); // checked only: the code is line +2
            t.Nome = LeggiNome(righe, i);
            LeggiValore(righe, i, 2, &t.Codice);
            for (int k = 0; k < 6; ++k)
                LeggiValore(righe, i, 3 + k, &t.Par[k]);
            LeggiValore(righe, i, 9, &t.Opzioni);
            TipiSensoreLivello.emplace_back();
            i += 9;
        } else if (riga.startsWith(QLatin1String("[Lambda_"))) {
            TipoSondaLambda& t = TipiSondaLambda.back();
            t.Codice = CodiceSezione(riga, 2);
            t.Nome = LeggiNome(righe, i);
            int32_t* par[] = {&t.Par2, &t.Par3, &t.Par4, &t.Par5, &t.Par6, &t.Par7};
            for (int k = 0; k < 6; ++k)
                LeggiValore(righe, i, 2 + k, par[k]);
            TipiSondaLambda.emplace_back();
            // A lambda section spans the name line and six values, lines +1 to +7.
            i += 7;
        } else if (riga.startsWith(QLatin1String("[SensTemp_"))) {
            TipoSensoreTemp& t = TipiSensoreTemp.back();
            t.Codice = CodiceSezione(riga, 2);
            t.Nome = LeggiNome(righe, i);
            LeggiValore(righe, i, 2, &t.Par2);
            TipiSensoreTemp.emplace_back();
            i += 2;
        }

        // The single-value keys, checked on the same line (a section name
        // never equals them).
        if (riga == QLatin1String("[SommaTempoInj_usec]")) {
            // The value line is not skipped, so the next iteration looks at it again as an
            // ordinary line.
            if (i + 1 >= righe.size()) {
                SegnalaErrore(QStringLiteral("[SommaTempoInj_usec] has no value line"));
            } else {
                bool ok = false;
                // Unlike the whole-number fields this value is read as a float in the user's
                // locale, with no rounding.
                const float v = QLocale().toFloat(righe[i + 1].trimmed(), &ok);
                if (ok && std::isfinite(v))
                    SommaTempoInj_usec = v;
                else
                    SegnalaErrore(QStringLiteral("line %1 is not a number: \"%2\"").arg(i + 2).arg(righe[i + 1]));
            }
        }
        if (riga == QLatin1String("[Tolleranza correttori]")) {
            if (i + 1 >= righe.size()) {
                SegnalaErrore(QStringLiteral("[Tolleranza correttori] has no value line"));
            } else {
                const QStringList valori = righe[i + 1].split(QLatin1Char('|'));
                // The triple count is rounded up: "1|2|3|4" gives 4 values and (4 + 2) / 3 = 2
                // triples, so values 5 and 6 each show a "missing" box and stay 0. A later
                // occurrence of the key replaces the whole table.
                const qsizetype terne = std::max<qsizetype>(1, (valori.size() + 2) / 3);
                TolleranzeCorrettori.assign(terne, TolleranzaCorrettore{});
                for (qsizetype k = 0; k < terne * 3; ++k) {
                    int32_t& dest = TolleranzeCorrettori[k / 3].Valori[k % 3];
                    if (k >= valori.size())
                        SegnalaErrore(QStringLiteral("[Tolleranza correttori] value %1 is missing").arg(k + 1));
                    else if (!InteroDaTesto(valori[k], dest))
                        SegnalaErrore(QStringLiteral("[Tolleranza correttori] value %1 is not a whole number: \"%2\"")
                                          .arg(k + 1).arg(valori[k]));
                }
            }
        }
    }

    TogliUltimoVuoto(TipiIniettore);
    TogliUltimoVuoto(TipiSensoreLivello);
    TogliUltimoVuoto(TipiSondaLambda);
    TogliUltimoVuoto(TipiSensoreTemp);
}

void LeggiFattoriK(const QStringList& righe)
{
    struct Chiave {
        const char* nome;
        int32_t* valore;
    };
    // Each key is matched against whole lines, so a later occurrence of the same key overrides an
    // earlier one.
    const Chiave chiavi[] = {{"[K_Lambda]", &KLambda}, {"[K_Pressure]", &KPressure}, {"[K_Barre]", &KBarre}};
    for (const Chiave& c : chiavi)
        *c.valore = 10;
    // The bound i + 1 keeps a key on the file's last line from reading a value line that does not
    // exist.
    for (qsizetype i = 0; i + 1 < righe.size(); ++i) {
        for (const Chiave& c : chiavi) {
            int32_t v = 0;
            // A value line that is not a number leaves the constant as it was.
            if (righe[i] == QLatin1String(c.nome) && InteroDaTesto(righe[i + 1], v))
                *c.valore = v;
        }
    }
    for (const Chiave& c : chiavi)
        *c.valore = std::clamp(*c.valore, 1, 10);

    // MessaggioLiveFiltrato is overwritten only when Messaggi reaches index MsgLive, otherwise it
    // keeps its previous contents.
    if (Messaggi.size() > MsgLive)
        MessaggioLiveFiltrato = Messaggi[MsgLive];
}

int32_t CercaSensoreLivello(int16_t codice)
{
    // A linear search that returns the first match; a table holding only its empty entry answers 0
    // for code 0.
    for (size_t i = 0; i < TipiSensoreLivello.size(); ++i)
        if (TipiSensoreLivello[i].Codice == codice)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t CercaSondaLambda(int16_t codice)
{
    for (size_t i = 0; i < TipiSondaLambda.size(); ++i)
        if (TipiSondaLambda[i].Codice == codice)
            return static_cast<int32_t>(i);
    return -1;
}

void RiempiComboSensoriLivello(QComboBox* lista)
{
    if (!lista)
        return;
    lista->clear();
    for (size_t i = 0; i < TipiSensoreLivello.size(); ++i) {
        const QString& nome = TipiSensoreLivello[i].Nome;
        if (nome.isEmpty())
            continue;
        // A position beyond the end of the list cannot be filled: stop there,
        // so that every listed name stands at its own table index.
        if (static_cast<int>(i) > lista->count())
            break;
        lista->insertItem(static_cast<int>(i), NomeCatalogo(nome));
    }
}

QString SeparatoreNeiNumeri(const QString& testo, const QString& separatore)
{
    // With "." as separator every point already reads correctly, so the text is returned as is.
    if (separatore == QLatin1String("."))
        return testo;
    QString risultato;
    risultato.reserve(testo.size());
    for (qsizetype i = 0; i < testo.size(); ++i) {
        // Only a point with a digit on each side changes: "1.2.3" becomes "1,2,3", while the point
        // of "ver. 2" stays.
        const bool traCifre = testo[i] == QLatin1Char('.') && i > 0 && i + 1 < testo.size()
                              && testo[i - 1].isDigit() && testo[i + 1].isDigit();
        if (traCifre)
            risultato += separatore;
        else
            risultato += testo[i];
    }
    return risultato;
}

QString NomeCatalogo(const QString& nome)
{
    // Translation comes first, so the separator is also applied to digits in the translated text.
    return SeparatoreNeiNumeri(Lingue.TraduciNome(nome), SeparatoreDecimale);
}

void ReimpostaConfigScale()
{
    RigheConfigScale.clear();
    // These restore the same one-empty-entry state that the tables have at start-up.
    TipiIniettore.assign(1, TipoIniettore{});
    TipiSensoreLivello.assign(1, TipoSensoreLivello{});
    TipiSondaLambda.assign(1, TipoSondaLambda{});
    TipiSensoreTemp.assign(1, TipoSensoreTemp{});
    TolleranzeCorrettori.clear();
    ReimpostaFiltroLive();
}
