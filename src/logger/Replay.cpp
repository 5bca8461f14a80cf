/*
 * Loads a trace file for play-back: it checks the size, reads the text, splits it into lines,
 * keeps only reply lines whose frames pass TramaReplayValida, and collects their times and
 * upper-case hexadecimal. The longest frame allowed comes from the message table through
 * LunghezzaMassimaRisposta. ImpostaTracciaReplay installs a parsed trace and rewinds to its first
 * reply; ReimpostaReplay empties the arrays.
 */
#include "logger/Replay.h"

#include "core/Globali.h"
#include "core/Messaggio.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

int DimensioneCampo(const QString& tipo)
{
    // UW and SW fields take 2 bytes, SL 4, and any other type 1.
    if (tipo == QLatin1String("UW") || tipo == QLatin1String("SW"))
        return 2;
    if (tipo == QLatin1String("SL"))
        return 4;
    return 1;
}

int ValoreCifra(QChar c)
{
    // Value of one hexadecimal digit in either case, -1 for any other character.
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// A whole decimal number with an optional sign, inside 32 bits.
std::optional<int32_t> LeggiTempo(const QString& campo)
{
    if (campo.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negativo = false;
    if (campo[0] == QLatin1Char('-') || campo[0] == QLatin1Char('+')) {
        negativo = campo[0] == QLatin1Char('-');
        i = 1;
    }
    // A lone sign with no digits is refused.
    if (i >= campo.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < campo.size(); ++i) {
        const char16_t u = campo[i].unicode();
        if (u < '0' || u > '9')
            return std::nullopt;
        v = v * 10 + (u - '0');
        // Stopping just past 2^31 keeps the sum from overflowing on long digit strings while still
        // letting "-2147483648" through; the range check below then refuses "+2147483648".
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negativo)
        v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

} // namespace

int LunghezzaMassimaRisposta(const std::vector<Messaggio>& tabella)
{
    int massimo = 0;
    for (const Messaggio& m : tabella) {
        const size_t n = std::min(m.PosCampo.size(), m.TipoCampo.size());
        for (size_t k = 0; k < n; ++k) {
            // Last byte of field k is its position plus its size less 1; an SW field at 10 ends at
            // 11, so with the checksum the frame may be 12 bytes.
            const int64_t fine = int64_t(m.PosCampo[k]) + DimensioneCampo(m.TipoCampo[k]) - 1;
            // The checksum byte follows the farthest field.
            if (fine > 0 && fine < 100000)
                massimo = std::max(massimo, int(fine) + 1);
        }
    }
    return massimo;
}

bool TramaReplayValida(const QString& hex, int lunghezzaMassima)
{
    if (hex.size() % 2 != 0)
        return false;
    // Byte count; a 6-byte frame must carry a length byte of 4.
    const int n = hex.size() / 2;
    if (n < 6 || n > lunghezzaMassima)
        return false;
    int somma = 0;
    for (int k = 0; k < n; ++k) {
        const int alto = ValoreCifra(hex[2 * k]);
        const int basso = ValoreCifra(hex[2 * k + 1]);
        if (alto < 0 || basso < 0)
            return false;
        const int b = alto * 16 + basso;
        if ((k == 0 && b != 0x42) || (k == 1 && b != 0x01) || (k == 2 && b != n - 2))
            return false;
        somma ^= b;
    }
    // The XOR over all bytes, checksum included, must come to 0.
    return somma == 0;
}

std::optional<TracciaReplay> LeggiTracciaReplay(const QByteArray& testo, int lunghezzaMassima)
{
    TracciaReplay traccia;
    qsizetype inizio = 0;
    while (inizio < testo.size()) {
        qsizetype fine = testo.indexOf('\n', inizio);
        // Start of the next line; a last line with no LF runs to the end of the text.
        const qsizetype prossimo = fine < 0 ? testo.size() : fine + 1;
        if (fine < 0)
            fine = testo.size();
        qsizetype lunghezza = fine - inizio;
        // CR LF and a lone LF both end a line.
        if (fine < testo.size() && lunghezza > 0 && testo[fine - 1] == '\r')
            --lunghezza;
        // Latin-1 maps every byte to a character, so no byte of the file is rejected here.
        const QString riga = QString::fromLatin1(testo.constData() + inizio, lunghezza);
        inizio = prossimo;

        const QStringList campi = riga.split(QLatin1Char(' '));
        // Lines too short or not marked "R" (headers, command names, requests) are skipped.
        if (campi.size() < 3 || campi[1] != QLatin1String("R"))
            continue;
        if (!TramaReplayValida(campi[2], lunghezzaMassima))
            continue;
        const auto tempo = LeggiTempo(campi[0]);
        // Frames that fail the check are skipped, but one valid frame with a bad time refuses the
        // whole trace.
        if (!tempo)
            return std::nullopt; // a reply without a usable time: the trace cannot be paced
        traccia.tempi.push_back(*tempo);
        traccia.risposte.push_back(campi[2].toUpper());
    }
    if (traccia.tempi.empty())
        return std::nullopt;
    return traccia;
}

std::optional<TracciaReplay> CaricaTracciaReplay(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The size is checked again after reading one byte beyond the limit, so a file that grew since
    // open is also refused.
    if (f.size() > DimensioneMassimaTraccia)
        return std::nullopt;
    const QByteArray testo = f.read(DimensioneMassimaTraccia + 1);
    if (f.error() != QFileDevice::NoError || testo.size() > DimensioneMassimaTraccia)
        return std::nullopt;
    return LeggiTracciaReplay(testo, LunghezzaMassimaRisposta(Messaggi));
}

void ImpostaTracciaReplay(TracciaReplay traccia)
{
    ReplayTempi = std::move(traccia.tempi);
    // Both arrays are moved in together so their indices stay in step; playing restarts at index
    // 0.
    ReplayRisposte = std::move(traccia.risposte);
    ReplayIndice = 0;
}

void ReimpostaReplay()
{
    ReplayTempi.clear();
    ReplayRisposte.clear();
    ReplayIndice = 0;
}
