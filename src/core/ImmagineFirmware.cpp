/*
 * Turns a firmware source of S-records into a flash image and takes the firmware's identification
 * record out of it. The sector table in the flash file sets the image's span. Every S-record must
 * pass its count and checksum, and only S2 data inside a sector is copied into an image first
 * filled with 0xFF. LeggiIdFirmwareImmagine also stores the source file's SHA-256 for
 * SorgenteFirmwareInvariata, and falls back to the built-in resource when an external file is
 * refused. The rest decodes version fields of the record and switches the link to update mode once
 * the engine is found stopped.
 */
#include "core/ImmagineFirmware.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "core/FileCriptati.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/Tempo.h"

#include <QCoreApplication>
#include <stdexcept>
#include <vector>

namespace {

// S2 addresses are 24 bits: no flash image can be larger than that space.
constexpr int64_t DimensioneMassimaImmagine = 0xFFFFFF;


// A whole field of 1 to 8 hexadecimal digits that fits a signed 32-bit value.
bool LeggiHex(QStringView testo, int32_t& valore)
{
    // Eight digits at most, so an int64 cannot overflow. The INT32_MAX test then refuses
    // "80000000" (2147483648) while "7FFFFFFF" passes. An empty field or any non-hex character
    // gives false, and valore is left unchanged.
    if (testo.isEmpty() || testo.size() > 8)
        return false;
    int64_t v = 0;
    for (QChar c : testo) {
        const int d = ValoreCifraHex(c);
        if (d < 0)
            return false;
        v = v * 16 + d;
    }
    if (v > INT32_MAX)
        return false;
    valore = static_cast<int32_t>(v);
    return true;
}

// A sector-file field: the letter H and eight hexadecimal digits.
bool LeggiCampoSettore(QStringView campo, int32_t& valore)
{
    // Exactly nine characters: "H00FFE000" gives 0x00FFE000, while "H0FFE000" (eight characters)
    // is refused.
    if (campo.size() != 9 || (campo[0] != u'H' && campo[0] != u'h'))
        return false;
    return LeggiHex(campo.mid(1), valore);
}

// Bytes of the address field of each S-record type (-1: no such type).
int LunghezzaIndirizzoRecord(QChar tipo)
{
    // S4 carries no address and falls to -1, as does any non-digit type.
    switch (tipo.unicode()) {
    case '0': case '1': case '5': case '9': return 2;
    case '2': case '6': case '8': return 3;
    case '3': case '7': return 4;
    default: return -1;
    }
}

bool EUnRecordS(const QString& riga)
{
    // The extra below-128 test keeps out Unicode digits that QChar::isDigit also accepts.
    return riga.size() >= 2 && riga[0] == u'S' && riga[1].isDigit() && riga[1].unicode() < 128;
}

} // namespace

// Thirty-six '0' characters: callers compare a built record against this to tell "no
// identification".
QByteArray IdFirmwareMancante() { return QByteArray(36, '0'); }

void ReimpostaImmagineFirmware()
{
    SettoriFlash = {};
    DimensioneFirmware = 0;
    ImmagineFirmware.clear();
    IndirizziRecordFirmware.clear();
    SorgenteFirmwareAvvio = SorgenteFirmware();
}

// Characters 4 to 9 are the six hex digits of the 24-bit address, after "S2" and the two-digit
// byte count. For example, "S2140F0000…" gives "0F0000". Shorter lines are skipped.
QStringList IndirizziRecordS2(const QStringList& righe)
{
    QStringList indirizzi;
    for (const QString& riga : righe) {
        if (riga.startsWith(QLatin1String("S2")) && riga.size() >= 10)
            indirizzi << riga.mid(4, 6);
    }
    return indirizzi;
}

QByteArray ImprontaFile(const QString& path)
{
    // Gives an empty result when the file cannot be opened or read, the same as for a file never
    // fingerprinted.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return QByteArray();
    return h.result();
}

bool SorgenteFirmwareInvariata()
{
    // Unchanged means the file is still present or still absent as at start-up. When present, its
    // SHA-256 must also match the stored one.
    const bool esiste = EsisteFile(SorgenteFirmwareAvvio.Path);
    if (esiste != SorgenteFirmwareAvvio.FileEsisteva)
        return false;
    return !esiste || ImprontaFile(SorgenteFirmwareAvvio.Path) == SorgenteFirmwareAvvio.Impronta;
}

bool LeggiSettoriFlash(const QString& path, TabellaSettori& settori, int32_t& dimensione)
{
    // A missing sector file is not an error: the table and size passed in stay untouched.
    if (!EsisteFile(path))
        return true;
    const QStringList righe = LeggiFileTesto(path);
    int n = 0;
    for (const QString& riga : righe) {
        if (riga.isEmpty())
            continue;
        // A line of 18 or more characters takes its first nine as the start and its last nine as
        // the end; anything between them is ignored. More than NumeroSettoriFlash non-empty lines
        // refuse the file.
        if (n >= NumeroSettoriFlash || riga.size() < 18)
            return false;
        int32_t inizio = 0, fine = 0;
        if (!LeggiCampoSettore(QStringView(riga).left(9), inizio)
            || !LeggiCampoSettore(QStringView(riga).right(9), fine))
            return false;
        settori[n].Inizio = inizio;
        settori[n].Fine = fine;
        ++n;
        ElaboraEventiPendenti();
    }
    if (n == 0)
        return false;
    // Ends are inclusive: sectors H00000000–H0000FFFF and H00010000–H0001FFFF give 0x1FFFF, and
    // the image then holds 0x20000 bytes.
    dimensione = settori[n - 1].Fine - settori[0].Inizio;
    return true;
}

void DimensionaImmagineFirmware(int32_t dimensione)
{
    if (dimensione < 0)
        return;
    // One byte more than the size, because sector ends are inclusive. A negative size leaves the
    // image as it was.
    ImmagineFirmware = QByteArray(static_cast<qsizetype>(dimensione) + 1, '\0');
}

bool IndirizzoInFlash(int32_t indirizzo, const TabellaSettori& settori)
{
    for (const SettoreFlash& s : settori) {
        // An entry with a zero start or end counts as unused, so no sector starting at address 0
        // ever matches. Both bounds are inclusive.
        if (s.Inizio != 0 && s.Fine != 0 && s.Inizio <= indirizzo && indirizzo <= s.Fine)
            return true;
    }
    return false;
}

QStringList RigheSorgenteFirmware(const QString& pathFirmware)
{
    // An existing file is read descrambled or plain according to its first line. Without one, the
    // built-in resource is read.
    if (EsisteFile(pathFirmware))
        return FileCriptato(pathFirmware) ? LeggiFileCriptato(pathFirmware) : LeggiFileTesto(pathFirmware);
    QStringList righe;
    CaricaRisorsaCriptata(righe, IdRisorsaFirmware, QString::fromLatin1(TipoRisorsaFirmware));
    return righe;
}

bool RecordSValido(const QString& riga)
{
    // The even length makes every hex pair complete, so riga[i + 1] below stays in range. A length
    // of at least 4 ensures byte[0] exists.
    if (!EUnRecordS(riga) || riga.size() < 4 || riga.size() % 2 != 0)
        return false;
    const int lunghezzaIndirizzo = LunghezzaIndirizzoRecord(riga[1]);
    if (lunghezzaIndirizzo < 0)
        return false;
    // Byte count, then the bytes it counts: address, data, checksum.
    std::vector<int> byte;
    for (qsizetype i = 2; i < riga.size(); i += 2) {
        const int alto = ValoreCifraHex(riga[i]);
        const int basso = ValoreCifraHex(riga[i + 1]);
        if (alto < 0 || basso < 0)
            return false;
        byte.push_back(alto * 16 + basso);
    }
    const int conteggio = byte[0];
    // The count byte must equal the bytes after it, and cover at least the address plus the
    // checksum. For "S1030000FC", the count is 3 for 00 00 FC and 3 ≥ 2 + 1. The low byte of the
    // sum 03+00+00 is 03, whose complement FC matches the checksum.
    if (conteggio != static_cast<int>(byte.size()) - 1 || conteggio < lunghezzaIndirizzo + 1)
        return false;
    int somma = 0;
    for (size_t i = 0; i + 1 < byte.size(); ++i)
        somma += byte[i];
    return ((~somma) & 0xFF) == byte.back();
}

QByteArray CostruisciImmagineFlash(const QStringList& righe, const QString& pathFlash,
                                   ImmagineFlash& immagine, int* rigaRifiutata)
{
    // *rigaRifiutata ends as the 1-based line that caused a refusal, or 0 when the refusal is not
    // tied to a line. A null pointer is replaced by a local so the writes below need no test.
    int scarto = 0;
    if (!rigaRifiutata)
        rigaRifiutata = &scarto;
    *rigaRifiutata = 0;
    const QByteArray mancante = IdFirmwareMancante();

    // When the sector file is missing, the table and size already in immagine are used.
    if (!LeggiSettoriFlash(pathFlash, immagine.Settori, immagine.Dimensione))
        return mancante;
    // A negative span (last end before first start) or one above the 24-bit address space gives no
    // image.
    if (immagine.Dimensione < 0 || immagine.Dimensione > DimensioneMassimaImmagine)
        return mancante;
    immagine.Byte = QByteArray(static_cast<qsizetype>(immagine.Dimensione) + 1, '\xFF');

    // Refused as a whole: no byte of a source with a bad record reaches the image.
    for (qsizetype n = 0; n < righe.size(); ++n) {
        // Only lines that look like S-records (S and a digit) are checked; any other line passes
        // untouched.
        if (EUnRecordS(righe[n]) && !RecordSValido(righe[n])) {
            *rigaRifiutata = static_cast<int>(n) + 1;
            return mancante;
        }
    }

    // Each data byte lands at its address minus the first sector's start.
    const int32_t base = immagine.Settori[0].Inizio;
    // Which bytes some record gave: the identification record must be one of them.
    std::vector<bool> scritto(static_cast<size_t>(immagine.Byte.size()), false);
    for (qsizetype n = 0; n < righe.size(); ++n) {
        const QString& riga = righe[n];
        if (!riga.startsWith(QLatin1String("S2"))) {
            // The line after this marker becomes the identification address, and a later marker
            // overrides an earlier one. A marker on the last line refuses the source at the
            // marker's line.
            if (riga == QLatin1String("[AdrFrmwarEcu]")) {
                if (n + 1 >= righe.size()) {
                    *rigaRifiutata = static_cast<int>(n) + 1;
                    return mancante;
                }
                immagine.IndirizzoId = righe[n + 1];
            }
            continue;
        }
        int32_t indirizzo = 0;
        *rigaRifiutata = static_cast<int>(n) + 1; // for the failures below
        // Characters 4 to 9 hold the 24-bit address. The line number set above is cleared again
        // once the whole record has been copied.
        if (!LeggiHex(QStringView(riga).mid(4, 6), indirizzo))
            return mancante;
        // Records outside every sector are dropped without refusing the source.
        if (!IndirizzoInFlash(indirizzo, immagine.Settori))
            continue;
        // Data runs from character 10 to just before the two checksum characters.
        const QStringView dati = QStringView(riga).mid(10, riga.size() - 12);
        for (qsizetype k = 0; k * 2 < dati.size(); ++k) {
            int32_t valore = 0;
            if (!LeggiHex(dati.mid(k * 2, 2), valore))
                return mancante;
            // With base 0x00F00000, address 0x00F00010 and k = 2, the index is 0x12. Any byte
            // falling outside the image refuses the whole build.
            const int64_t indice = static_cast<int64_t>(indirizzo) + k - base;
            if (indice < 0 || indice >= immagine.Byte.size())
                return mancante;
            immagine.Byte[static_cast<qsizetype>(indice)] = static_cast<char>(valore);
            scritto[static_cast<size_t>(indice)] = true;
        }
        *rigaRifiutata = 0;
    }

    int32_t indirizzoId = 0;
    // The address comes from the marker line when one was found, otherwise from the value passed
    // in (IndirizzoIdFirmware for the global build).
    if (!LeggiHex(immagine.IndirizzoId, indirizzoId))
        return mancante;
    const int64_t indice = static_cast<int64_t>(indirizzoId) - base;
    // The record must fit inside the image, and each of its bytes must have come from some S2
    // record, not from the 0xFF fill.
    if (indice < 0 || indice + LunghezzaIdFirmware > immagine.Byte.size())
        return mancante;
    for (int64_t i = indice; i < indice + LunghezzaIdFirmware; ++i) {
        if (!scritto[static_cast<size_t>(i)])
            return mancante;
    }
    return immagine.Byte.mid(static_cast<qsizetype>(indice), LunghezzaIdFirmware);
}

namespace {
// Works on copies of the global image state and writes every field back afterwards, whether or not
// a record was found.
QByteArray CostruisciGlobale(const QStringList& righe, int* rigaRifiutata)
{
    ImmagineFlash immagine;
    immagine.Settori = SettoriFlash;
    immagine.Dimensione = DimensioneFirmware;
    immagine.Byte = ImmagineFirmware;
    immagine.IndirizzoId = IndirizzoIdFirmware;
    const QByteArray id = CostruisciImmagineFlash(righe, PathFlash, immagine, rigaRifiutata);
    SettoriFlash = immagine.Settori;
    DimensioneFirmware = immagine.Dimensione;
    ImmagineFirmware = immagine.Byte;
    IndirizzoIdFirmware = immagine.IndirizzoId;
    return id;
}
} // namespace

QByteArray LeggiIdFirmwareImmagine(const QString& pathFirmware)
{
    // The source's presence and fingerprint are stored before reading, so
    // SorgenteFirmwareInvariata can later detect a change made after start-up.
    FirmwareEsternoRifiutato.clear();
    IndirizziRecordFirmware.clear();
    SorgenteFirmwareAvvio = SorgenteFirmware();
    SorgenteFirmwareAvvio.Path = pathFirmware;
    SorgenteFirmwareAvvio.FileEsisteva = EsisteFile(pathFirmware);
    if (SorgenteFirmwareAvvio.FileEsisteva)
        SorgenteFirmwareAvvio.Impronta = ImprontaFile(pathFirmware);
    // A marker in a refused file may have changed the identification address, so it is kept here
    // and restored before the built-in attempt.
    const QString indirizzoPrima = IndirizzoIdFirmware;
    int riga = 0;
    const QStringList righe = RigheSorgenteFirmware(pathFirmware);
    const QByteArray id = CostruisciGlobale(righe, &riga);
    // Returns when a record was found, or when there was no external file: the built-in resource
    // was then already the source, and a second try would give the same result.
    if (id != IdFirmwareMancante() || !EsisteFile(pathFirmware)) {
        if (id != IdFirmwareMancante()) {
            IndirizziRecordFirmware = IndirizziRecordS2(righe);
            // FileEsterno is set only when an existing external file gave the record.
            SorgenteFirmwareAvvio.FileEsterno = SorgenteFirmwareAvvio.FileEsisteva;
        }
        return id;
    }
    // A refused external file would lock the fitter out of every ECU with
    // no word why: the built-in image serves instead, and the start-up says
    // which file and line were refused.
    const auto settori = SettoriFlash;
    const int32_t dimensione = DimensioneFirmware;
    const QByteArray byte = ImmagineFirmware;
    const QString indirizzo = IndirizzoIdFirmware;
    IndirizzoIdFirmware = indirizzoPrima;
    QStringList incorporato;
    CaricaRisorsaCriptata(incorporato, IdRisorsaFirmware, QString::fromLatin1(TipoRisorsaFirmware));
    // Built with a null line pointer, because only the external file's refused line is reported.
    const QByteArray idIncorporato = CostruisciGlobale(incorporato, nullptr);
    if (idIncorporato != IdFirmwareMancante())
        IndirizziRecordFirmware = IndirizziRecordS2(incorporato);
    if (idIncorporato == IdFirmwareMancante()) {
        // No better: the external file's attempt stands as it was.
        SettoriFlash = settori;
        DimensioneFirmware = dimensione;
        ImmagineFirmware = byte;
        IndirizzoIdFirmware = indirizzo;
        return id;
    }
    const QString nome = QDir::toNativeSeparators(pathFirmware);
    // When the refusal has a line, the message names it. When riga is 0, the message speaks of the
    // identification record instead.
    FirmwareEsternoRifiutato =
        riga > 0 ? QStringLiteral("The firmware file \"%1\" was refused at line %2; the program's own firmware "
                                  "image is used.")
                       .arg(nome)
                       .arg(riga)
                 : QStringLiteral("The firmware file \"%1\" was refused (its identification record is missing or "
                                  "incomplete); the program's own firmware image is used.")
                       .arg(nome);
    return idIncorporato;
}

QString VersioneFirmware(const QByteArray& record)
{
    // Fewer than 12 bytes give the all-zero text. Otherwise bytes 0 to 5 each go through
    // StringaInHex, in the order major.minor - day/month/year, with the year made of bytes 4 and 5
    // joined.
    if (record.size() < 12)
        return QStringLiteral("00.00 - 00/00/0000");
    auto b = [&](int i) { return StringaInHex(record.mid(i, 1)); };
    return b(0) + "." + b(1) + " - " + b(2) + "/" + b(3) + "/" + b(4) + b(5);
}

namespace {
int16_t ByteRecord(const QByteArray& record, int indice)
{
    // Each field needs one character more than its own bytes.
    if (record.size() < indice + 2)
        return 0;
    return static_cast<uint8_t>(record[indice]);
}
} // namespace

int16_t FirmwareMaggiore(const QByteArray& record) { return ByteRecord(record, 0); }
int16_t FirmwareMinore(const QByteArray& record) { return ByteRecord(record, 1); }
int16_t FirmwareGiorno(const QByteArray& record) { return ByteRecord(record, 2); }
int16_t FirmwareMese(const QByteArray& record) { return ByteRecord(record, 3); }

int16_t FirmwareAnno(const QByteArray& record)
{
    // Bytes 4 and 5 are read as packed decimal: 0x12 then 0x34 give 1234. Any nibble above 9 gives
    // 0.
    if (record.size() < 7)
        return 0;
    int anno = 0;
    for (int i = 4; i <= 5; ++i) {
        const int b = static_cast<uint8_t>(record[i]);
        const int alta = b >> 4, bassa = b & 0x0F;
        if (alta > 9 || bassa > 9)
            return 0;
        anno = anno * 100 + alta * 10 + bassa;
    }
    return static_cast<int16_t>(anno);
}

namespace {
// "The communication process did not switch to the update ...".
constexpr int VoceModoLinkFallito = 394;
} // namespace

bool PreparaAggiornamentoFirmware()
{
    try {
        // at() throws std::out_of_range when the table lacks the live message or it lacks field 32
        // or 37. That lands in the catch below as a communication error.
        const Messaggio& live = Messaggi.at(MsgLive);
        const bool chiave = (live.Valore.at(37) & 0x1) != 0;
        // Stopped means bit 0 of field 37 is clear and field 32 is zero or below. Otherwise
        // message 38 is shown and nothing is sent.
        const bool fermo = !chiave && live.Valore.at(32) <= 0;
        if (!fermo) {
            Chiama(Pagine.FrmFirmware_LblMsg, Lingue.Voce(38));
            return false;
        }
        // The values above may be a poll old: the ECU is asked once more.
        if (Pagine.FrmFirmware_MotoreFermoOra && !Pagine.FrmFirmware_MotoreFermoOra())
            return false;
        // The process answers the mode change for itself; byte 3 of its reply
        // is only its view of the ECU, which the link's own polling of
        // message 12 may have set to "silent" (a bootloader ignores that
        // request). The update's own steps find out whether the ECU answers.
        QByteArray risposta;
        // The single byte 0x02 asks for update mode, waiting AttesaPipe_usec for the answer.
        // PipeEcuMuta is also taken as success, for the reason given above.
        const int32_t esito = InviaComando(CmdPipeModoLink, QByteArray(1, '\x02'), AttesaPipe_usec, risposta);
        if (esito == PipeOk || esito == PipeEcuMuta)
            return true;
        // (A program that closes takes the page away: nothing to say then.)
        if (FlagChiusura != 1)
            Chiama(Pagine.FrmFirmware_LblMsg, Lingue.Voce(VoceModoLinkFallito));
        return false;
    } catch (const std::exception&) {
        MostraErrore("Error 009 - Update ", "Comunication error", true);
        return false;
    }
}
