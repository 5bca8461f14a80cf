// xargen: writes the system configuration templates.
//
//   xargen <SetCom.ini> <firmware.json> <dictionary.tsv> <out folder> <name.values>...
//
// Each "<name>.values" becomes "<out folder>/<name>.xar" holding all 30
// sections in the order of a save from the ECU. A value file holds one
// setting a line ("#" starts a comment):
//   base = other.values       start from another value file (same folder)
//   note = text               the note
//   M.F = v, M.A-B = v        field F (fields A..B) of message M, as shown
//                             (the message table's scale is applied)
//   points.M = x y, x y, ...  fields 0, 1, 2, 3 ... of message M in pairs
//   block = 16 bytes          the map parameter block
//   map.columns = 23 values   every map row the same
//   map.line = slope offset x0..x8 [e0..e8]   the map as the packed line
//                             table: positions in ms (point 0 at 0, point 8
//                             at 22.016, each a multiple of 0.128, points
//                             more than two steps apart), optional
//                             enrichments; a line the program could not
//                             hold is refused
//   axis.rpm / axis.tinj = breakpoints   the lookup vectors as staircases
// Message sections are the replies of the message's read command built from
// the encoded values; the fixed-layout sections are built directly. Every
// file written is read back through the program's whole-file check.
#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/SetCom.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "files/FileConfigurazione.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <map>

namespace {

// Prints the message and exits at once with status 1, so templates already written for earlier
// value files stay on disk while the remaining value files are not generated.
[[noreturn]] void Fallisci(const QString& testo)
{
    std::fprintf(stderr, "xargen: %s\n", qPrintable(testo));
    std::exit(1);
}

// A line the program can hold: point 0 at 0 ms and point 8 at 22.016 ms,
// every position a whole number of 0.128 ms steps, points 1..7 more than two
// steps from their neighbours, slope 0..2, offset 0..31 ms and every gas time
// within 0..31 ms. Empty when it is valid, else the reason.
QString ControllaRetta(const std::vector<double>& v)
{
    // The caller guarantees v holds slope, offset, nine positions and optionally nine enrichments
    // (size 11 or 20). The negated comparisons also refuse NaN, which fails both bounds.
    const double alfa = v[0], offset = v[1];
    if (!(alfa >= 0 && alfa <= 2))
        return QStringLiteral("the slope must lie within 0..2");
    if (!(offset >= 0 && offset <= 31))
        return QStringLiteral("the offset must lie within 0..31 ms");
    std::vector<long> passi;
    for (int k = 0; k < 9; ++k) {
        const double x = v[size_t(2 + k)];
        // Rounds each position to the nearest step, then requires the step to reproduce it within
        // 1e-6. For example, 22.016 / 0.128 gives exactly 172 and passes, while 0.2 rounds to 2
        // steps (0.256 ms) and is refused.
        const long n = std::lrint(x / 0.128);
        if (std::fabs(x - n * 0.128) > 1e-6)
            return QStringLiteral("position %1 ms is not a multiple of 0.128 ms").arg(x);
        passi.push_back(n);
    }
    // 172 steps × 0.128 ms = 22.016 ms, the fixed end of the line.
    if (passi[0] != 0 || passi[8] != 172)
        return QStringLiteral("point 0 must lie at 0 ms and point 8 at 22.016 ms");
    // A gap of two steps or fewer is refused, so neighbours must be at least three steps (0.384
    // ms) apart. For example, steps 10 and 12 fail and steps 10 and 13 pass.
    for (int k = 1; k <= 8; ++k)
        if (passi[size_t(k)] - passi[size_t(k - 1)] <= 2)
            return QStringLiteral("points %1 and %2 are less than 0.384 ms apart").arg(k - 1).arg(k);
    for (int k = 0; k < 9; ++k) {
        const double e = v.size() == 20 ? v[size_t(11 + k)] : 0.0;
        // The gas time uses the rounded position. For example, slope 1 and offset 2 put point 8 at
        // 22.016 + 2 = 24.016 ms, which is accepted. Slope 2 with offset 0 gives 44.032 ms, which
        // is refused unless the enrichment brings it down to 31 or less.
        const double y = alfa * passi[size_t(k)] * 0.128 + e + offset;
        if (y < 0 || y > 31)
            return QStringLiteral("the gas time of point %1 lies outside 0..31 ms").arg(k);
    }
    return QString();
}

// Exits through Fallisci when the file can't be opened, so callers never see a partial or empty
// read for a missing file.
QByteArray LeggiTutto(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        Fallisci(QStringLiteral("cannot read %1").arg(path));
    return f.readAll();
}

// The settings of a value file, the base file's first.
void LeggiValori(const QString& path, std::vector<std::pair<QString, QString>>& voci, int profondita = 0)
{
    // Allows up to four nested base files below the top one, and stops a file that names itself as
    // base from recursing forever.
    if (profondita > 4)
        Fallisci(QStringLiteral("base chain too deep at %1").arg(path));
    // Accepts both LF and CR LF line endings.
    const QStringList righe = QString::fromUtf8(LeggiTutto(path)).split(QRegularExpression(QStringLiteral("\r?\n")));
    for (int i = 0; i < righe.size(); ++i) {
        const QString r = righe[i].trimmed();
        if (r.isEmpty() || r.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the first '=', so a value such as a note may itself contain '='.
        const int uguale = r.indexOf(QLatin1Char('='));
        if (uguale < 0)
            Fallisci(QStringLiteral("%1:%2: no '='").arg(path).arg(i + 1));
        const QString chiave = r.left(uguale).trimmed(), valore = r.mid(uguale + 1).trimmed();
        // The base file's settings are inserted at the position of the base line. Settings after
        // that line override them, and settings before it are overridden, because Genera applies
        // entries in order.
        if (chiave == QLatin1String("base"))
            LeggiValori(QFileInfo(path).dir().filePath(valore), voci, profondita + 1);
        else
            voci.emplace_back(chiave, valore);
    }
}

std::vector<double> Numeri(const QString& testo)
{
    std::vector<double> v;
    // Commas and whitespace are both separators, so "1 2, 3 4" yields four numbers. An empty value
    // yields an empty vector.
    for (const QString& p : testo.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double x = p.toDouble(&ok);
        if (!ok)
            Fallisci(QStringLiteral("not a number: %1").arg(p));
        v.push_back(x);
    }
    return v;
}

void ImpostaCampo(int m, int campo, double valore)
{
    // Message 0 can never be set. The field index is checked against the message's own field
    // count.
    if (m <= 0 || m >= static_cast<int>(Messaggi.size()) || campo < 0 || campo >= Messaggi[size_t(m)].NumeroCampi())
        Fallisci(QStringLiteral("no field %1.%2 in the message table").arg(m).arg(campo));
    // The cast truncates toward zero, so 2.7 is stored as 2.
    Messaggi[size_t(m)].Valore[size_t(campo)] = static_cast<int32_t>(valore);
}

// For each index e, picks the last breakpoint whose value is at most e. With breakpoints 0 10 20,
// indices 0..9 give 0, 10..19 give 1, and 20 onward give 2. An index below every breakpoint, or an
// empty list, gives 0.
template <size_t N>
std::array<uint8_t, N> Scalinata(const std::vector<double>& punti)
{
    std::array<uint8_t, N> v{};
    for (size_t e = 0; e < N; ++e) {
        size_t indice = 0;
        for (size_t k = 0; k < punti.size(); ++k)
            if (punti[k] <= double(e))
                indice = k;
        v[e] = static_cast<uint8_t>(indice);
    }
    return v;
}

void Genera(const QString& valori, const QString& cartella, const QByteArray& record, const QString& titolo)
{
    // Clears every message except 0 so that each value file starts from zero and nothing carries
    // over from the previous file in the same run.
    for (size_t m = 1; m < Messaggi.size(); ++m)
        std::fill(Messaggi[m].Valore.begin(), Messaggi[m].Valore.end(), 0);
    std::vector<std::pair<QString, QString>> voci;
    LeggiValori(valori, voci);

    QString nota;
    TipoMappa mappa;
    TipoMatSoglie blocco{};
    std::array<uint8_t, LunghezzaVettoreRpm> rpm{};
    std::array<uint8_t, LunghezzaVettoreTinj> tinj{};
    // Matches "M.F" or "M.A-B". For example, "3.4-6 = 1" sets fields 4, 5 and 6 of message 3. If A
    // is greater than B, no field is set.
    const QRegularExpression campo(QStringLiteral("^(\\d+)\\.(\\d+)(?:-(\\d+))?$"));
    const QRegularExpression punti(QStringLiteral("^points\\.(\\d+)$"));
    for (const auto& [chiave, valore] : voci) {
        if (chiave == QLatin1String("note")) {
            nota = valore;
        } else if (const auto c = campo.match(chiave); c.hasMatch()) {
            const int m = c.captured(1).toInt(), da = c.captured(2).toInt();
            const int a = c.captured(3).isEmpty() ? da : c.captured(3).toInt();
            const std::vector<double> v = Numeri(valore);
            if (v.size() != 1)
                Fallisci(QStringLiteral("%1 takes one value").arg(chiave));
            for (int f = da; f <= a; ++f)
                ImpostaCampo(m, f, v[0]);
        } else if (const auto p = punti.match(chiave); p.hasMatch()) {
            // Numbers are assigned to fields 0, 1, 2 … in the order given, so "points.7 = 1 2, 3
            // 4" sets fields 0..3 of message 7 to 1, 2, 3 and 4.
            const std::vector<double> v = Numeri(valore);
            for (size_t k = 0; k < v.size(); ++k)
                ImpostaCampo(p.captured(1).toInt(), int(k), v[k]);
        } else if (chiave == QLatin1String("block")) {
            const std::vector<double> v = Numeri(valore);
            if (v.size() != ByteMatSoglie)
                Fallisci(QStringLiteral("block takes 16 bytes"));
            for (size_t k = 0; k < v.size(); ++k)
                blocco[k] = static_cast<uint8_t>(v[k]);
        } else if (chiave == QLatin1String("map.columns")) {
            const std::vector<double> v = Numeri(valore);
            if (v.size() != ColonneMappa)
                Fallisci(QStringLiteral("map.columns takes 23 values"));
            // mappa is indexed column first, and every row receives the same 23 values. This
            // overwrites the whole map, including a map.line applied earlier.
            for (int r = 0; r < RigheMappa; ++r)
                for (int c = 0; c < ColonneMappa; ++c)
                    mappa(c, r) = static_cast<uint8_t>(static_cast<int>(v[size_t(c)]));
        } else if (chiave == QLatin1String("map.line")) {
            const std::vector<double> v = Numeri(valore);
            if (v.size() != 11 && v.size() != 20)
                Fallisci(QStringLiteral("map.line takes slope, offset, nine positions and optionally nine enrichments"));
            const QString errore = ControllaRetta(v);
            if (!errore.isEmpty())
                Fallisci(QStringLiteral("%1: map.line: %2").arg(valori, errore));
            ModelloRetta retta;
            retta.Alfa = float(v[0]);
            retta.Offset = float(v[1]);
            for (int k = 0; k < 9; ++k) {
                // Converts milliseconds back to steps, then lets PosizioneDaPassi give the stored
                // position. X and XBase start equal, and Y is rebuilt with the same formula
                // ControllaRetta checked.
                const long passi = std::lrint(v[size_t(2 + k)] / 0.128);
                retta.X[size_t(k)] = retta.XBase[size_t(k)] = PosizioneDaPassi(passi);
                retta.Arricchimento[size_t(k)] = v.size() == 20 ? float(v[size_t(11 + k)]) : 0.0f;
                retta.Y[size_t(k)] = retta.Alfa * retta.X[size_t(k)] + retta.Arricchimento[size_t(k)] + retta.Offset;
            }
            // The correction table starts zeroed, is filled from the line, then packed into the
            // map. A later map.columns replaces the result.
            TipoTabellaCorrezioni tabella{};
            CalcolaTabellaCorrezioni(tabella, retta);
            ImpaccaTabellaInMappa(mappa, tabella);
        } else if (chiave == QLatin1String("axis.rpm")) {
            rpm = Scalinata<LunghezzaVettoreRpm>(Numeri(valore));
        } else if (chiave == QLatin1String("axis.tinj")) {
            tinj = Scalinata<LunghezzaVettoreTinj>(Numeri(valore));
        } else {
            Fallisci(QStringLiteral("%1: unknown key %2").arg(valori, chiave));
        }
    }

    // Encodes the message's current values and uses byte 3 of its decoded request as the command
    // of the reply frame. The request must therefore decode to at least four bytes.
    auto messaggio = [](int m) {
        QByteArray payload;
        CodificaMessaggio(payload, Messaggi[size_t(m)]);
        const QByteArray richiesta = HexInStringa(Messaggi[size_t(m)].Richiesta);
        return TramaRisposta(static_cast<uint8_t>(richiesta.at(3)), payload);
    };
    const QByteArray byteMappa = MappaInByte(mappa);
    // All four adaptive table sections share this all-zero payload of CelleTabellaAdattiva + 1
    // bytes.
    const QByteArray tabellaVuota(CelleTabellaAdattiva + 1, '\0');
    const QByteArray r(reinterpret_cast<const char*>(rpm.data()), int(rpm.size()));
    const QByteArray t(reinterpret_cast<const char*>(tinj.data()), int(tinj.size()));
    // Sections are appended in file order, which the read-back check compares against
    // IntestazioniSezioni by count.
    std::vector<SezioneDaScrivere> sezioni{
        {"[FW]", TramaRisposta(0x21, record)},
        {"[COLL]", messaggio(5)},
        {"[BLK_1]", messaggio(1)},
        {"[BLK_2]", messaggio(2)},
        {"[BLK_3]", messaggio(3)},
        {"[BLK_5]", TramaRisposta(CmdLeggiMatSoglie, QByteArray(reinterpret_cast<const char*>(blocco.data()), ByteMatSoglie))},
        {"[BLK_6]", messaggio(15)}};
    // The map bytes are cut into one section per entry of BlocchiMappa, using each entry's address
    // and length.
    for (int k = 0; k < NumeroBlocchiMappa; ++k)
        sezioni.emplace_back(QStringLiteral("[MAP_%1]").arg(k),
                             TramaRisposta(CmdLeggiMappa, byteMappa.mid(BlocchiMappa[size_t(k)].Indirizzo,
                                                                        BlocchiMappa[size_t(k)].Lunghezza)));
    // Header and message index pairs in file order, which is not the order of the indices.
    const std::pair<const char*, int> compensazioni[] = {{"[RIT_COM]", 6}, {"[COM_GAS]", 8}, {"[COM_RID]", 7},
                                                         {"[COM_PRESS]", 9}, {"[COM_SMAG]", 13}, {"[EMULA_LAMBDA]", 11}};
    for (auto [h, m] : compensazioni)
        sezioni.emplace_back(h, messaggio(m));
    sezioni.emplace_back("[TBenz]", TramaRisposta(CmdLeggiTBenz, tabellaVuota));
    sezioni.emplace_back("[TGas]", TramaRisposta(CmdLeggiTGas, tabellaVuota));
    sezioni.emplace_back("[TRisult]", TramaRisposta(CmdLeggiTRisult, tabellaVuota));
    sezioni.emplace_back("[TIsto]", TramaRisposta(CmdLeggiTIsto, tabellaVuota));
    sezioni.emplace_back("[OBD_DATA]", messaggio(12));
    sezioni.emplace_back("[OBD_DATA_DAT2]", messaggio(14));
    sezioni.emplace_back("[ERROR_ECU]", messaggio(4));
    sezioni.emplace_back("[FREEZE_FRAME]", messaggio(10));
    // Each vector is split into two replies: the rpm vector after 64 bytes and the tinj vector
    // after 90.
    sezioni.emplace_back("[VET_RPM_0]", TramaRisposta(CmdLeggiVettoreRpm, r.left(64)));
    sezioni.emplace_back("[VET_RPM_1]", TramaRisposta(CmdLeggiVettoreRpm, r.mid(64)));
    sezioni.emplace_back("[VET_TINJ_0]", TramaRisposta(CmdLeggiVettoreTinj, t.left(90)));
    sezioni.emplace_back("[VET_TINJ_1]", TramaRisposta(CmdLeggiVettoreTinj, t.mid(90)));

    // completeBaseName drops only the last suffix, so "a.b.values" becomes "a.b" plus the template
    // extension.
    const QString uscita = cartella + QLatin1Char('/') + QFileInfo(valori).completeBaseName() + EstensioneTemplate;
    // The creation stamp is a fixed string, so the information line does not depend on when the
    // tool runs.
    const QString info = titolo + VersioneProgramma + QStringLiteral(" ") + QStringLiteral(", file created ")
                         + QStringLiteral("14/03/2011 12:00:00");
    if (!ScriviFileConfigurazione(uscita, info, nota, sezioni))
        Fallisci(QStringLiteral("cannot write %1").arg(uscita));
    SezioniConfigurazione letto;
    QString errata;
    // The written file is read back and must pass the check for both writing to the ECU and
    // offline loading, and must hold exactly as many sections as there are known headers.
    if (!LeggiSezioniConfigurazione(uscita, letto)
        || !ControllaFileConfigurazione(letto, UsoFileConfigurazione::ScritturaEcu, &errata)
        || !ControllaFileConfigurazione(letto, UsoFileConfigurazione::CaricamentoOffline, &errata)
        || letto.tutte.size() != IntestazioniSezioni.size())
        Fallisci(QStringLiteral("%1 fails the file check at %2").arg(uscita, errata));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Program name, four fixed paths and at least one value file make six arguments.
    if (a.size() < 6)
        Fallisci(QStringLiteral("usage: xargen <SetCom.ini> <firmware.json> <dictionary.tsv> <out> <name.values>..."));
    LeggiSetCom(a[1]);
    // Sections use message indices up to 15, so the table needs at least 16 entries.
    if (Messaggi.size() < 16)
        Fallisci(QStringLiteral("the message table holds fewer than 16 messages"));

    const QJsonObject fw = QJsonDocument::fromJson(LeggiTutto(a[2])).object();
    // The hex string under id_record.bytes becomes the [FW] payload and must decode to exactly 38
    // bytes.
    const QByteArray record = QByteArray::fromHex(fw.value("id_record").toObject().value("bytes").toString().toLatin1());
    if (record.size() != 38)
        Fallisci(QStringLiteral("the identification record is not 38 bytes"));

    // The information line starts with dictionary entry 0 of language 0.
    QString titolo;
    // Splits on LF only, and trimmed removes a trailing CR. If several lines start with "#0\t",
    // the last one wins.
    for (const QString& r : QString::fromUtf8(LeggiTutto(a[3])).split(QLatin1Char('\n')))
        if (r.startsWith(QStringLiteral("#0\t")))
            titolo = r.split(QLatin1Char('\t')).value(1).trimmed();
    if (titolo.isEmpty())
        Fallisci(QStringLiteral("no entry #0 in the dictionary source"));

    // Each value file is generated independently, since Genera resets the message values first.
    for (int i = 5; i < a.size(); ++i)
        Genera(a[i], a[4], record, titolo);
    return 0;
}
