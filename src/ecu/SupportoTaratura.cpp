/*
 * Computes calibration values on the local message copies, and shapes a correction table from a
 * coefficient profile file, without talking to the ECU. Campo and ImpostaCampo are bounds-checked
 * field access, and every calculation here goes through them. For a profile, the path runs
 * FileProfiloCoefficienti, then LeggiProfilo, then a cell-by-cell computation into a copy of the
 * table. The copy is assigned back only after every cell fits, so a refused profile leaves the
 * caller's table as it was. The two ApplicaProfiloCoefficienti overloads differ only in whether a
 * refusal shows a message box.
 */
#include "ecu/SupportoTaratura.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/PostElaborazione.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>

namespace {

int32_t Campo(int messaggio, int campo)
{
    // A message index past the end, or a field outside 0..NumeroCampi()-1, reads as 0, so callers
    // treat absent fields like zero values.
    if (messaggio >= static_cast<int>(Messaggi.size()) || campo < 0 || campo >= Messaggi[messaggio].NumeroCampi())
        return 0;
    return Messaggi[messaggio].Valore[static_cast<std::size_t>(campo)];
}

// A write to a field that does not exist is dropped without notice.
void ImpostaCampo(int messaggio, int campo, int32_t valore)
{
    if (messaggio < static_cast<int>(Messaggi.size()) && campo >= 0 && campo < Messaggi[messaggio].NumeroCampi())
        Messaggi[messaggio].Valore[static_cast<std::size_t>(campo)] = valore;
}

// Gates every conversion to int32_t in this file, so a NaN, an infinity or an out-of-range double
// is never cast.
bool InInt32(double x)
{
    return std::isfinite(x) && x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
}

// Coil count for the speed measured with that many cylinders.
int32_t BobinePerVelocita(int32_t cilindri, int32_t v)
{
    // Columns: up to 1200, 1800, 2400, 3600, 4800, above.
    int colonna = 5;
    const int32_t limiti[] = {1200, 1800, 2400, 3600, 4800};
    // The first limit the speed does not exceed picks the column, and a speed above 4800 keeps
    // column 5. Example: v = 2000 passes 1200 and 1800 and fits 2400, so the column is 2, and with
    // 6 cylinders sei[2] gives 2 coils.
    for (int k = 0; k < 5; ++k)
        if (v <= limiti[k]) {
            colonna = k;
            break;
        }
    static const int32_t otto[] = {8, 4, 4, 2, 2, 1};
    static const int32_t sei[] = {6, 3, 2, 2, 1, 1};
    static const int32_t quattro[] = {4, 2, 2, 1, 1, 1};
    switch (cilindri) {
    case 8: return otto[colonna];
    case 6: return sei[colonna];
    case 4: return quattro[colonna];
    case 7:
    case 5:
    case 3:
    // These counts get the full cylinder count only up to 1200 rpm, and 1 above it. Example: 5
    // cylinders give 5 at 900 rpm and 1 at 1500 rpm.
    case 2: return colonna == 0 ? cilindri : 1;
    // Any other count, including 0, a negative count or more than 8, gives 1.
    default: return 1;
    }
}

// One profile file as read: the slope and offset tables (column c, row r)
// and the divisor; what the file does not give stays 0.
struct Profilo {
    int32_t m[TabellaCorrezione::Colonne][TabellaCorrezione::Righe]{};
    int32_t q[TabellaCorrezione::Colonne][TabellaCorrezione::Righe]{};
    int32_t d = 0;
};

// A value in the user's locale, rounded half to even; nullopt when it is not
// a number or does not fit 32 bits.
std::optional<int32_t> LeggiValore(const QString& testo)
{
    const QString t = testo.trimmed();
    bool ok = false;
    // A text the user's locale rejects gets a second try in the C locale before it counts as not a
    // number.
    double x = QLocale().toDouble(t, &ok);
    if (!ok)
        x = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    // The value is rounded before the range check, so 2.5 reads as 2 and 3.5 as 4.
    x = ArrotondaPari(x);
    if (!InInt32(x))
        return std::nullopt;
    return static_cast<int32_t>(x);
}

// Reads the profile; on a fault gives the reason in *errore.
bool LeggiProfilo(const QString& percorso, Profilo& p, QString* errore)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        *errore = TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 37),
                QStringLiteral("the file cannot be read"));
        return false;
    }
    // Lines are split on CRLF only. A file with bare LF line ends becomes a single line that
    // matches no key, and it is then refused for a missing divisor.
    const QStringList righe = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    auto leggiTabella = [&](int inizio, int32_t (&tabella)[TabellaCorrezione::Colonne][TabellaCorrezione::Righe],
                            const QString& chiave) {
        // A section is 23 lines, one per column, each with at least 24 comma-separated values.
        // Values past the 24th are ignored.
        for (int c = 0; c < TabellaCorrezione::Colonne; ++c) {
            const int n = inizio + c;
            // A section that runs past the end of the file reads as an empty line and fails the
            // count check.
            const QStringList valori = n < righe.size() ? righe[n].split(',') : QStringList();
            if (valori.size() < TabellaCorrezione::Righe) {
                *errore = TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 38),
                        QStringLiteral("line %1 after \"%2\" does not hold 24 values")).arg(c + 1).arg(chiave);
                return false;
            }
            for (int r = 0; r < TabellaCorrezione::Righe; ++r) {
                const std::optional<int32_t> x = LeggiValore(valori[r]);
                if (!x) {
                    *errore = TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 39),
                            QStringLiteral("line %1 after \"%2\" holds a value that is not a whole number"))
                                  .arg(c + 1)
                                  .arg(chiave);
                    return false;
                }
                tabella[c][r] = *x;
            }
        }
        return true;
    };
    // Keys may come in any order. A repeated key overwrites what the earlier one read.
    for (int i = 0; i < righe.size(); ++i) {
        const QString& riga = righe[i];
        if (riga == QLatin1String("[m]")) {
            if (!leggiTabella(i + 1, p.m, riga))
                return false;
        } else if (riga == QLatin1String("[q]")) {
            if (!leggiTabella(i + 1, p.q, riga))
                return false;
        } else if (riga == QLatin1String("[div_fact]")) {
            const std::optional<int32_t> x = i + 1 < righe.size() ? LeggiValore(righe[i + 1]) : std::nullopt;
            if (!x) {
                *errore = TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 40),
                        QStringLiteral("the line after \"[div_fact]\" is not a whole number"));
                return false;
            }
            p.d = *x;
        }
        // The data lines scanned again match no key.
    }
    // Refusing a zero divisor here keeps the division by d in ApplicaProfiloCoefficienti away from
    // 0.
    if (p.d == 0) {
        *errore = TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 41),
                QStringLiteral("the divisor \"[div_fact]\" is missing or 0"));
        return false;
    }
    return true;
}

// The message names only the file, not its folder.
void RifiutaProfilo(const QString& percorso, const QString& motivo)
{
    MostraBox(TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 36),
            QStringLiteral("Coefficient profile %1: %2. The correction table is left unchanged."))
                  .arg(QFileInfo(percorso).fileName(), motivo),
              QMessageBox::Ok, QMessageBox::Warning, TitoloApplicazione);
}

} // namespace

// Example: field 1 = 4, with the active flags in fields 16, 15, 14 and 13 of message 3 set to 1,
// 0, 1, 1. Live fields 15, 13 and 12 are then averaged over 3 injectors.
int32_t MediaTempiBenzina()
{
    // At most 8 injectors: message 1 and 3 have no fields for more.
    const int32_t n = std::min(Campo(MsgConfigurazione, 1), 8);
    if (n <= 0)
        return 0;
    int64_t somma = 0;
    int32_t contati = 0;
    // Injector j has its flag in message 3 field 16 - j and its time in message 1 field 15 - j.
    // The 64-bit sum cannot overflow for eight times.
    for (int j = 0; j < n; ++j)
        if (Campo(MsgConfigurazione, 16 - j) > 0) {
            somma += Campo(MsgLive, 15 - j);
            ++contati;
        }
    if (contati == 0)
        return 0;
    // Example: times 3000 and 3001 average to 3000.5, which rounds to 3000.
    return static_cast<int32_t>(ArrotondaPari(static_cast<double>(somma) / contati));
}

int16_t AdattaSegnaleRpm(int32_t rpmMisurati)
{
    // With bit 0 set, only field 42 is written and the coil count in field 0 is left as it was.
    if (Campo(MsgConfigurazione, 33) & 0x01) {
        ImpostaCampo(MsgConfigurazione, 42, rpmMisurati <= 1200 ? 1 : 2);
        return 0;
    }
    // The cylinder count is read from field 1 before field 0 is overwritten.
    ImpostaCampo(MsgConfigurazione, 0, BobinePerVelocita(Campo(MsgConfigurazione, 1), rpmMisurati));
    return 0;
}

QString FileProfiloCoefficienti(int32_t codiceCarburante)
{
    return CartellaBase
           + ((codiceCarburante & BitCarburanteMetano) ? QStringLiteral("/lng/PROFI_CNG.coe")
                                                         : QStringLiteral("/lng/PROFI_GPL.coe"));
}

bool ApplicaProfiloCoefficienti(TabellaCorrezione& tabella, int32_t codiceCarburante)
{
    QString motivo;
    // Only a non-empty reason shows the box, so a missing file gives false with no message.
    if (ApplicaProfiloCoefficienti(tabella, codiceCarburante, &motivo))
        return true;
    if (!motivo.isEmpty())
        RifiutaProfilo(FileProfiloCoefficienti(codiceCarburante), motivo);
    return false;
}

bool ApplicaProfiloCoefficienti(TabellaCorrezione& tabella, int32_t codiceCarburante, QString* motivo)
{
    motivo->clear();
    const QString percorso = FileProfiloCoefficienti(codiceCarburante);
    if (!EsisteFile(percorso))
        return false;

    Profilo p;
    if (!LeggiProfilo(percorso, p, motivo))
        return false;

    AggiornaPassoCorrezione();
    // The dead time is turned into whole correction steps after PassoCorrezione is refreshed.
    // Example: if field 0 were 1000 and PassoCorrezione 128, 7.8125 rounds to e = 8.
    const int32_t e = static_cast<int32_t>(ArrotondaPari(static_cast<double>(Campo(MsgStrategia, 0)) / PassoCorrezione));

    // Every cell is computed first: a profile that cannot be applied leaves
    // the whole table as it was.
    TabellaCorrezione nuova = tabella;
    const double d = p.d;
    for (int r = 0; r < TabellaCorrezione::Righe; ++r)
        for (int c = 0; c < TabellaCorrezione::Colonne; ++c) {
            // The multiplication is done in 64 bits, so (e + t) * m is computed exactly before it
            // is range-checked. Example: e = 8, t = 10, m = 50, q = 100, d = 100 give 900 / 100 +
            // 100 / 100 = 10.
            const int64_t prodotto = (static_cast<int64_t>(e) + tabella(c, r)) * p.m[c][r];
            // Both terms are divided by d separately and rounded once, half to even.
            const double cella = ArrotondaPari(static_cast<double>(prodotto) / d + static_cast<double>(p.q[c][r]) / d);
            if (!InInt32(static_cast<double>(prodotto)) || !InInt32(cella)) {
                *motivo = TestoOppure(Lingue.TestoSezione(QStringLiteral("[Testi]"), 42),
                        QStringLiteral("a product of the profile goes beyond 32 bits"));
                return false;
            }
            nuova(c, r) = static_cast<int32_t>(cella);
        }
    // This assignment is reached only when every cell passed both range checks.
    tabella = nuova;
    return true;
}
