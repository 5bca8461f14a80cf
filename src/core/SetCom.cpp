/*
 * Reads the settings file line by line into the message table, the firmware lists and the link
 * timings, then compiles each layout and sets the start-up error text. Each key is matched as a
 * whole line, and its values sit at fixed offsets on the lines after it. LeggiListaCampi turns one
 * field-list line into a message's four parallel per-field vectors.
 */
#include "core/SetCom.h"

#include "core/Codec.h"
#include "core/FileCriptati.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"

#include <QDir>
#include <QStringList>
#include <optional>

namespace {

std::optional<int32_t> NumeroIntero(const QString& riga)
{
    bool ok = false;
    // Base-10 parse after trimming; text such as "12a" or an empty line fails, so callers keep
    // their current value.
    const int32_t v = riga.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// "True" or "False" in any case, or a number (non-zero is true).
std::optional<bool> ValoreBooleano(const QString& riga)
{
    const QString t = riga.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v != 0;
}


// Returns false when a position lies outside 1..PosizioneMassimaCampo (that
// field is refused: position 0, never read).
bool LeggiListaCampi(const QString& riga, Messaggio& m)
{
    // All four vectors are cleared first, so an empty line leaves a message with no fields at all
    // rather than the single field of MessaggioIniziale.
    m.TipoCampo.clear();
    m.PosCampo.clear();
    m.ScalaCampo.clear();
    m.Valore.clear();
    if (riga.isEmpty())
        return true;
    // Each ';'-separated entry is "type,position,scale"; a missing or non-numeric position or
    // scale becomes 0, so "A,5" gives type A, position 5, scale 0.
    const QStringList voci = riga.split(QLatin1Char(';'));
    const size_t n = static_cast<size_t>(voci.size());
    m.TipoCampo.assign(n, QString());
    m.PosCampo.assign(n, 0);
    m.ScalaCampo.assign(n, 0);
    m.Valore.assign(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const QStringList parti = voci[static_cast<qsizetype>(k)].split(QLatin1Char(','));
        m.TipoCampo[k] = parti.value(0);
        if (parti.size() > 1)
            m.PosCampo[k] = NumeroIntero(parti[1]).value_or(0);
        if (parti.size() > 2)
            m.ScalaCampo[k] = NumeroIntero(parti[2]).value_or(0);
    }
    bool buona = true;
    // Every out-of-range position, including the 0 left by a missing one, is zeroed and flags the
    // line, but the other fields of the line are kept.
    for (int32_t& p : m.PosCampo)
        if (p < 1 || p > PosizioneMassimaCampo) {
            p = 0;
            buona = false;
        }
    return buona;
}

Messaggio MessaggioIniziale()
{
    Messaggio m;
    m.TipoCampo.assign(1, QString());
    m.PosCampo.assign(1, 0);
    m.ScalaCampo.assign(1, 0);
    m.Valore.assign(1, 0);
    return m;
}

} // namespace

void LeggiSetCom(const QString& path)
{
    // The tables restart with one entry each, so index 0 exists even without a file; the counters
    // start at -1 so the first section fills index 0.
    Messaggi.assign(1, MessaggioIniziale());
    ElencoFirmware.assign(1, QByteArray());
    ElencoFirmwareVecchi.assign(1, QString());
    int contatoreMessaggi = -1;
    int contatoreFirmware = -1;
    int contatoreFirmwareVecchi = -1;
    bool attesaPipeLetta = false;
    ErroreTabellaMessaggi.clear();
    qsizetype rigaPosizioneErrata = -1;

    const QStringList righe = LeggiRigheFile(path);
    // Lines past either end read as absent, so a key near the end of the file leaves its settings
    // as they were.
    auto riga = [&](qsizetype i) -> std::optional<QString> {
        if (i < 0 || i >= righe.size())
            return std::nullopt;
        return righe[i];
    };
    auto leggiIntero = [&](qsizetype i, int32_t& destinazione) {
        if (auto r = riga(i))
            if (auto v = NumeroIntero(*r)) {
                destinazione = *v;
                return true;
            }
        return false;
    };

    for (qsizetype i = 0; i < righe.size(); ++i) {
        // A key must be the whole line; surrounding spaces make it no key.
        const QString chiave = righe[i].toUpper();
        if (chiave == QLatin1String("[MSG]")) {
            ++contatoreMessaggi;
            if (static_cast<size_t>(contatoreMessaggi) >= Messaggi.size())
                Messaggi.resize(static_cast<size_t>(contatoreMessaggi) + 1);
            Messaggio& m = Messaggi[static_cast<size_t>(contatoreMessaggi)];
            // Type, name, request and polling flag are read from the four lines after the key and
            // the field list from the seventh; the two lines between are not read here.
            leggiIntero(i + 1, m.Tipo);
            if (auto r = riga(i + 2))
                m.Nome = *r;
            if (auto r = riga(i + 3))
                m.Richiesta = *r;
            m.PollingAttivo = false;
            // Only the exact trimmed text "1" turns polling on; any other text or a missing line
            // leaves it off.
            if (auto r = riga(i + 4))
                m.PollingAttivo = r->trimmed() == QLatin1String("1");
            if (auto r = riga(i + 7))
                if (!LeggiListaCampi(*r, m) && rigaPosizioneErrata < 0)
                    rigaPosizioneErrata = i + 7;
        } else if (chiave == QLatin1String("[ATTESAPIPE_USEC]")) {
            if (leggiIntero(i + 1, AttesaPipe_usec))
                attesaPipeLetta = true;
        } else if (chiave == QLatin1String("[MOLATTESAGLOBALE]")) {
            leggiIntero(i + 1, MolAttesaGlobale);
        } else if (chiave == QLatin1String("[ATTESAGLOBALE_USEC]")) {
            leggiIntero(i + 1, AttesaGlobale_usec);
        } else if (chiave == QLatin1String("[SOLO USB]")) {
            if (auto r = riga(i + 1))
                if (auto v = ValoreBooleano(*r))
                    SoloUsb = *v;
        } else if (chiave == QLatin1String("[FIRMWARE]")) {
            ++contatoreFirmware;
            if (static_cast<size_t>(contatoreFirmware) >= ElencoFirmware.size())
                ElencoFirmware.resize(static_cast<size_t>(contatoreFirmware) + 1);
            // A repeated section fills the next entry; a missing value line leaves that entry
            // empty.
            if (auto r = riga(i + 1))
                ElencoFirmware[static_cast<size_t>(contatoreFirmware)] = HexInStringa(*r);
        } else if (chiave == QLatin1String("[OLD FIRMWARE]")) {
            ++contatoreFirmwareVecchi;
            if (static_cast<size_t>(contatoreFirmwareVecchi) >= ElencoFirmwareVecchi.size())
                ElencoFirmwareVecchi.resize(static_cast<size_t>(contatoreFirmwareVecchi) + 1);
            if (auto r = riga(i + 1))
                ElencoFirmwareVecchi[static_cast<size_t>(contatoreFirmwareVecchi)] = *r;
        }
    }

    // Applied whenever no value parsed, so a present but unreadable [ATTESAPIPE_USEC] value also
    // falls back to the default.
    if (!attesaPipeLetta)
        AttesaPipe_usec = AttesaPipePredefinita_usec;
    // Each layout turned into numbers once, here.
    for (Messaggio& m : Messaggi)
        CompilaLayout(m);

    const QString nome = QDir::toNativeSeparators(path);
    // Only one error is kept: a missing file wins over a short table, which wins over a bad
    // position; the line shown is the zero-based index plus one.
    if (!EsisteFile(path))
        ErroreTabellaMessaggi = QStringLiteral("The message table \"%1\" is missing: the program works offline.").arg(nome);
    else if (contatoreMessaggi + 1 < NumeroMessaggiRichiesti)
        ErroreTabellaMessaggi = QStringLiteral("The message table \"%1\" is unusable (%2 messages of %3): the "
                                               "program works offline.")
                                    .arg(nome)
                                    .arg(contatoreMessaggi + 1)
                                    .arg(NumeroMessaggiRichiesti);
    else if (rigaPosizioneErrata >= 0)
        ErroreTabellaMessaggi = QStringLiteral("The message table \"%1\" is unusable: line %2 places a field outside "
                                               "the ECU frame (positions 1 to %3). The program works offline.")
                                    .arg(nome)
                                    .arg(rigaPosizioneErrata + 1)
                                    .arg(PosizioneMassimaCampo);
}
