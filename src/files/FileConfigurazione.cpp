/*
 * Reads, checks, writes and applies the configuration text files, in which each section is a
 * header line followed by one hex line holding an ECU reply frame. SezioniDaTesto splits a file
 * into sections. FormaSezione and TramaValida give and check each section's command and data
 * length, and ControllaFileConfigurazione requires the sections that each use needs before
 * anything is applied. SalvaConfigurazioneDaEcu builds the frames from fresh ECU reads and
 * SalvaConfigurazioneDaMemoria builds them from the copies in memory; both hand them to
 * ScriviFileConfigurazione. ScriviConfigurazioneInEcu sends a checked file to the ECU and stores
 * it, SezioniNonRipristinate reads the sections back to compare them, and CaricaFileOffline
 * decodes them into the copies and refreshes the pages.
 */
#include "files/FileConfigurazione.h"

#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/FileProtetti.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "ecu/Commutazione.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/TabelleAdattive.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <algorithm>

// These 30 headers are the only lines EIntestazione accepts as headers. They also give the order
// in which the check reports and in which an ECU save writes.
const std::array<const char*, 30> IntestazioniSezioni{
    "[FW]",        "[COLL]",      "[BLK_1]",     "[BLK_2]",       "[BLK_3]",         "[BLK_5]",
    "[BLK_6]",     "[MAP_0]",     "[MAP_1]",     "[MAP_2]",       "[MAP_3]",         "[MAP_4]",
    "[RIT_COM]",   "[COM_GAS]",   "[COM_RID]",   "[COM_PRESS]",   "[COM_SMAG]",      "[EMULA_LAMBDA]",
    "[TBenz]",     "[TGas]",      "[TRisult]",   "[TIsto]",       "[OBD_DATA]",      "[OBD_DATA_DAT2]",
    "[ERROR_ECU]", "[FREEZE_FRAME]", "[VET_RPM_0]", "[VET_RPM_1]", "[VET_TINJ_0]", "[VET_TINJ_1]"};

// A memory save writes these 26 headers in this order: no axis vectors, and "[BLK_6]" before
// "[BLK_5]".
const std::array<const char*, 26> IntestazioniSezioniMemoria{
    "[FW]",        "[COLL]",      "[BLK_1]",     "[BLK_2]",       "[BLK_3]",         "[BLK_6]",
    "[BLK_5]",     "[MAP_0]",     "[MAP_1]",     "[MAP_2]",       "[MAP_3]",         "[MAP_4]",
    "[RIT_COM]",   "[COM_GAS]",   "[COM_RID]",   "[COM_PRESS]",   "[COM_SMAG]",      "[EMULA_LAMBDA]",
    "[TBenz]",     "[TGas]",      "[TRisult]",   "[TIsto]",       "[OBD_DATA]",      "[OBD_DATA_DAT2]",
    "[ERROR_ECU]", "[FREEZE_FRAME]"};

namespace {

const QString Note = QStringLiteral("[NOTE]");
const QStringList Mappe{"[MAP_0]", "[MAP_1]", "[MAP_2]", "[MAP_3]", "[MAP_4]"};
const QStringList VettoriRpm{"[VET_RPM_0]", "[VET_RPM_1]"};
const QStringList VettoriTinj{"[VET_TINJ_0]", "[VET_TINJ_1]"};
constexpr int DatiTabellaAdattiva = CelleTabellaAdattiva + 1; // a count byte, then the cells

// The message whose reply frame a section holds, or -1 for the fixed layouts.
int MessaggioSezione(const QString& h)
{
    // "[FW]" maps to 0, which FormaSezione gives its own fixed layout. Maps, "[BLK_5]", adaptive
    // tables and vectors are absent here and give -1.
    static const std::map<QString, int> m{
        {"[FW]", 0},           {"[COLL]", 5},          {"[BLK_1]", 1},       {"[BLK_2]", 2},
        {"[BLK_3]", 3},        {"[BLK_6]", 15},        {"[RIT_COM]", 6},     {"[COM_GAS]", 8},
        {"[COM_RID]", 7},      {"[COM_PRESS]", 9},     {"[COM_SMAG]", 13},   {"[EMULA_LAMBDA]", 11},
        {"[OBD_DATA]", 12},    {"[OBD_DATA_DAT2]", 14}, {"[ERROR_ECU]", 4},  {"[FREEZE_FRAME]", 10}};
    const auto it = m.find(h);
    return it == m.end() ? -1 : it->second;
}

bool EIntestazione(const QString& riga)
{
    // Exact comparison, no trimming: a header line with trailing blanks is not a header.
    for (const char* h : IntestazioniSezioni)
        if (riga == QLatin1String(h))
            return true;
    return false;
}

int LarghezzaCampo(const QString& tipo)
{
    // UW and SW take 2 bytes, SL takes 4, and any other type 1.
    if (tipo == QLatin1String("UW") || tipo == QLatin1String("SW"))
        return 2;
    if (tipo == QLatin1String("SL"))
        return 4;
    return 1;
}

// Data length of a message by the table: the end of its last field.
int LunghezzaDatiMessaggio(const Messaggio& m)
{
    // In 64 bits: a position near the 32-bit limit must not wrap round.
    int64_t fine = 0;
    // For example, a last field of type UW at position 40 gives an end of 42, so the length is 42
    // - 6 = 36.
    for (size_t i = 0; i < m.PosCampo.size() && i < m.TipoCampo.size(); ++i)
        fine = std::max(fine, int64_t(m.PosCampo[i]) + LarghezzaCampo(m.TipoCampo[i]));
    // No frame is longer than its one length byte allows.
    return static_cast<int>(std::clamp<int64_t>(fine - 6, 0, 255));
}

uint8_t ComandoLetturaMessaggio(int n)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return 0;
    // Byte 3 of the message's request frame is taken as its command. The result is 0 for an
    // unknown message or a request of four bytes or fewer.
    const QByteArray r = HexInStringa(Messaggi[static_cast<size_t>(n)].Richiesta);
    return r.size() > 3 ? static_cast<uint8_t>(r[3]) : 0;
}

bool SoloEsadecimale(const QString& s)
{
    // An empty text passes; the caller checks the even length.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

// The frame checks shared by the file check and the replies of a save.
bool TramaValida(const QString& intestazione, const QByteArray& b)
{
    uint8_t comando = 0;
    int lunghezza = 0;
    if (!FormaSezione(intestazione, comando, lunghezza))
        return false;
    // A reply frame: 0x42 0x01, then length, command, status, data and checksum, so at least 6
    // bytes.
    if (b.size() < 6 || static_cast<uint8_t>(b[0]) != 0x42 || static_cast<uint8_t>(b[1]) != 0x01)
        return false;
    // The length byte counts the frame minus 2: 36 data bytes make a 42-byte frame with length 40.
    // Because the byte is compared unsigned, a frame over 257 bytes never passes.
    if (static_cast<uint8_t>(b[2]) != b.size() - 2 || static_cast<uint8_t>(b[3]) != comando)
        return false;
    // Status byte: anything but 0 is the ECU refusing, not its data.
    if (b[4] != 0)
        return false;
    // The checksum is computed over the whole frame, checksum byte included, and must come to 0.
    if (CalcolaChecksum(b) != 0)
        return false;
    const int dati = static_cast<int>(b.size()) - 6;
    if (intestazione == QLatin1String("[FW]"))
        return dati == lunghezza || dati == 0; // no record held (saved offline)
    return dati == lunghezza;
}

// Message 3 data bytes: the cylinder count, and the injector state codes
// (injector 8 first) that the ECU understands.
constexpr int ByteCilindri = 1;
constexpr int PrimoByteIniettori = 14;
constexpr int NumeroIniettori = 8;
constexpr int CodiceIniettoreMassimo = 4;

// What the ECU would be given from a message-3 section: a cylinder count it
// cannot run (1..8) or an injector code it does not know (0..4) is refused
// with the file, before anything is sent or loaded.
bool Blocco3Plausibile(const QByteArray& trama)
{
    // Header and checksum removed; data byte 1 is the cylinder count.
    const QByteArray dati = trama.mid(5, trama.size() - 6);
    if (dati.size() <= ByteCilindri)
        return false;
    const int cilindri = static_cast<uint8_t>(dati[ByteCilindri]);
    if (cilindri < 1 || cilindri > 8)
        return false;
    // Injector codes are checked only as far as the data reaches.
    for (int k = 0; k < NumeroIniettori && PrimoByteIniettori + k < dati.size(); ++k)
        if (static_cast<uint8_t>(dati[PrimoByteIniettori + k]) > CodiceIniettoreMassimo)
            return false;
    return true;
}

QByteArray DatiTrama(const QString& linea)
{
    const QByteArray b = HexInStringa(linea);
    // A line shorter than a header plus checksum gives no data.
    return b.size() >= 6 ? b.mid(5, b.size() - 6) : QByteArray();
}

void MostraFileDanneggiato(const QString& sezione)
{
    // Records that a configuration error has been shown.
    ErroreConfigurazioneSegnalato = true;
    MostraBox(Lingue.Voce(VoceFileDanneggiato) + QLatin1Char(' ') + sezione, QMessageBox::Ok,
              QMessageBox::Warning, TitoloApplicazione);
}

} // namespace

// --- sections ------------------------------------------------------------------

bool SezioniConfigurazione::Ha(const QString& h) const
{
    const auto it = linee.find(h);
    // A header whose data line is empty counts as absent.
    return it != linee.end() && !it->second.isEmpty();
}

QString SezioniConfigurazione::Linea(const QString& h) const
{
    const auto it = linee.find(h);
    return it == linee.end() ? QString() : it->second;
}

SezioniConfigurazione SezioniDaTesto(const QByteArray& testo)
{
    QString t = QString::fromUtf8(testo);
    if (t.startsWith(QChar(0xFEFF)))
        t.remove(0, 1);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList righe = t.split(QLatin1Char('\n'));
    SezioniConfigurazione s;
    bool inNota = false;
    for (int i = 0; i < righe.size(); ++i) {
        const QString& r = righe[i];
        // Inside the note, any line that does not begin with '[' is skipped. Escaped note lines
        // begin with '\', so note text never becomes a section.
        if (inNota) {
            if (!r.startsWith(QLatin1Char('[')))
                continue;
            inNota = false;
        }
        if (r == Note) {
            inNota = true;
            continue;
        }
        // Lines that are not headers, such as "[INFO]" and the line after it, are skipped.
        if (!EIntestazione(r))
            continue;
        // A header on the last line gets empty data, so it counts as absent.
        const QString dati = i + 1 < righe.size() ? righe[i + 1] : QString();
        // primoFw keeps the first "[FW]". linee keeps the last occurrence of each header, since
        // assignment overwrites. tutte keeps every occurrence for the check.
        if (r == QLatin1String("[FW]") && !s.haFw) {
            s.haFw = true;
            s.primoFw = dati;
        }
        s.linee[r] = dati;
        s.tutte.emplace_back(r, dati);
        // The next line is data even when it looks like a header: it is then
        // checked (and refused) as data, never taken as the next section.
        ++i;
    }
    return s;
}

bool LeggiSezioniConfigurazione(const QString& path, SezioniConfigurazione& sezioni, LetturaFile lettura)
{
    if (lettura == LetturaFile::Custodita) {
        QByteArray dati;
        QString motivo;
        // Through LeggiFileRegolare; its reason text is discarded and only success counts.
        if (LeggiFileRegolare(path, dati, motivo) != EsitoLettura::Letta)
            return false;
        sezioni = SezioniDaTesto(dati);
        return true;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    sezioni = SezioniDaTesto(f.readAll());
    return true;
}

bool FormaSezione(const QString& h, uint8_t& comando, int& lunghezzaDati)
{
    const int n = MessaggioSezione(h);
    // The identification record: command 0x21 with 38 data bytes.
    if (n == 0) {
        comando = 0x21;
        lunghezzaDati = 38;
        return true;
    }
    if (n > 0) {
        if (n >= static_cast<int>(Messaggi.size()))
            return false;
        comando = ComandoLetturaMessaggio(n);
        lunghezzaDati = LunghezzaDatiMessaggio(Messaggi[static_cast<size_t>(n)]);
        // A message whose request gives no command, or whose table gives no length, is refused.
        return comando != 0 && lunghezzaDati > 0;
    }
    const int mappa = Mappe.indexOf(h);
    if (mappa >= 0) {
        comando = CmdLeggiMappa;
        // Map section k takes the length of BlocchiMappa[k].
        lunghezzaDati = BlocchiMappa[static_cast<size_t>(mappa)].Lunghezza;
        return true;
    }
    if (h == QLatin1String("[BLK_5]")) {
        comando = CmdLeggiMatSoglie;
        lunghezzaDati = ByteMatSoglie;
        return true;
    }
    static const std::map<QString, uint8_t> tabelle{
        {"[TBenz]", CmdLeggiTBenz}, {"[TGas]", CmdLeggiTGas}, {"[TRisult]", CmdLeggiTRisult}, {"[TIsto]", CmdLeggiTIsto}};
    if (const auto it = tabelle.find(h); it != tabelle.end()) {
        comando = it->second;
        lunghezzaDati = DatiTabellaAdattiva;
        return true;
    }
    if (VettoriRpm.contains(h)) {
        comando = CmdLeggiVettoreRpm;
        // Each of the two vector sections holds half of its vector.
        lunghezzaDati = LunghezzaVettoreRpm / 2;
        return true;
    }
    if (VettoriTinj.contains(h)) {
        comando = CmdLeggiVettoreTinj;
        lunghezzaDati = LunghezzaVettoreTinj / 2;
        return true;
    }
    return false;
}

bool ControllaLineaSezione(const QString& intestazione, const QString& linea)
{
    // An empty line passes here; sections that must be present are required separately through Ha.
    if (linea.isEmpty())
        return true;
    // Odd lengths and non-hex characters are refused first, so HexInStringa only ever sees whole
    // pairs of hex digits.
    if (linea.size() % 2 != 0 || !SoloEsadecimale(linea))
        return false;
    const QByteArray trama = HexInStringa(linea);
    if (!TramaValida(intestazione, trama))
        return false;
    return intestazione != QLatin1String("[BLK_3]") || Blocco3Plausibile(trama);
}

bool ControllaFileConfigurazione(const SezioniConfigurazione& s, UsoFileConfigurazione uso, QString* sezioneErrata)
{
    auto errore = [&](const QString& h) {
        if (sezioneErrata)
            *sezioneErrata = h;
        return false;
    };
    // Every occurrence of every section, reported in section order.
    for (const char* c : IntestazioniSezioni) {
        const QString h = QLatin1String(c);
        for (const auto& [intestazione, linea] : s.tutte)
            if (intestazione == h && !ControllaLineaSezione(h, linea))
                return errore(h);
    }
    // For example, if only "[MAP_0]" and "[MAP_1]" are present, "[MAP_2]" is returned. With none
    // present it returns an empty text unless the group is required.
    auto tuttiONessuno = [&](const QStringList& gruppo, bool obbligatori) -> QString {
        int presenti = 0;
        for (const QString& h : gruppo)
            presenti += s.Ha(h) ? 1 : 0;
        if (presenti == gruppo.size() || (presenti == 0 && !obbligatori))
            return QString();
        for (const QString& h : gruppo)
            if (!s.Ha(h))
                return h;
        return QString();
    };
    const QString blk2 = QStringLiteral("[BLK_2]"), blk3 = QStringLiteral("[BLK_3]"), blk5 = QStringLiteral("[BLK_5]");
    QString manca;
    switch (uso) {
    // A full ECU write needs "[BLK_2]" and "[BLK_3]", which PreparaTrame always sends. Maps and
    // each vector group must be all present or all absent.
    case UsoFileConfigurazione::ScritturaEcu:
        if (!s.Ha(blk2))
            return errore(blk2);
        if (!s.Ha(blk3))
            return errore(blk3);
        if (!(manca = tuttiONessuno(Mappe, false)).isEmpty())
            return errore(manca);
        // With ||, manca holds the missing header of whichever group failed first.
        if (!(manca = tuttiONessuno(VettoriRpm, false)).isEmpty() || !(manca = tuttiONessuno(VettoriTinj, false)).isEmpty())
            return errore(manca);
        break;
    case UsoFileConfigurazione::ScritturaEcuCompensazioni:
        if (!s.Ha(blk2))
            return errore(blk2);
        if (!s.Ha(blk3))
            return errore(blk3);
        break;
    // A full offline load needs "[BLK_5]" and all five maps, because MappaDaSezioni joins the five
    // maps into one.
    case UsoFileConfigurazione::CaricamentoOffline:
        if (!s.Ha(blk5))
            return errore(blk5);
        if (!(manca = tuttiONessuno(Mappe, true)).isEmpty())
            return errore(manca);
        if (!(manca = tuttiONessuno(VettoriRpm, false)).isEmpty() || !(manca = tuttiONessuno(VettoriTinj, false)).isEmpty())
            return errore(manca);
        break;
    // A compensation load relies on the line checks alone.
    case UsoFileConfigurazione::CaricamentoOfflineCompensazioni:
        break;
    case UsoFileConfigurazione::SoloMappa:
        if (!(manca = tuttiONessuno(Mappe, true)).isEmpty())
            return errore(manca);
        break;
    }
    return true;
}

QByteArray TramaRisposta(uint8_t comando, const QByteArray& dati)
{
    QByteArray t;
    t.reserve(dati.size() + 6);
    // The length byte is the data count plus 4, cut to 8 bits: 38 data bytes give 42 and a 44-byte
    // frame.
    t.append(char(0x42)).append(char(0x01)).append(static_cast<char>((dati.size() + 4) & 0xFF));
    t.append(static_cast<char>(comando)).append(char(0x00)).append(dati);
    // The checksum of the bytes before it is appended last.
    t.append(static_cast<char>(CalcolaChecksum(t)));
    return t;
}

// --- the note and the information line ------------------------------------------

QString ProteggiNota(const QString& nota)
{
    QString t = nota;
    // CR LF and lone CR both become LF, so every line break leaves as CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList righe = t.split(QLatin1Char('\n'));
    for (QString& r : righe)
        if (r.startsWith(QLatin1Char('[')) || r.startsWith(QLatin1Char('\\')))
            r.prepend(QLatin1Char('\\'));
    return righe.join(QStringLiteral("\r\n"));
}

QString SbloccaRigaNota(const QString& riga)
{
    return riga.startsWith(QLatin1Char('\\')) ? riga.mid(1) : riga;
}

QString RigaInformazioni(const QString& dataOra)
{
    QString quando = dataOra;
    // With no text given, the current local date and time in the locale's short formats are used.
    if (quando.isEmpty()) {
        const QLocale l;
        const QDateTime adesso = QDateTime::currentDateTime();
        quando = l.toString(adesso.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                 + l.toString(adesso.time(), QLocale::ShortFormat);
    }
    return Lingue.VoceDizionario(0, 0) + VersioneProgramma + QStringLiteral(" ") + QStringLiteral(", file created ")
           + quando;
}

bool ScriviFileConfigurazione(const QString& path, const QString& rigaInfo, const QString& nota,
                              const std::vector<SezioneDaScrivere>& sezioni, QString* perche)
{
    QByteArray testo;
    // Every line is written as UTF-8 followed by CR LF.
    auto riga = [&](const QString& r) { testo += r.toUtf8() + "\r\n"; };
    riga(QStringLiteral("[INFO]"));
    riga(rigaInfo);
    riga(Note);
    riga(ProteggiNota(nota));
    for (const auto& [intestazione, trama] : sezioni) {
        riga(intestazione);
        // An empty frame gives an empty data line, which the readers treat as an absent section.
        riga(StringaInHex(trama));
    }
    // A car's settings: written whole or not at all, never through a link
    // or into a pipe left at the temporary name.
    const ScritturaAtomica scritta = ScriviFileAtomicoEsito(path, testo);
    // perche is filled only on failure, and only when the caller passed it.
    if (!scritta.Riuscita() && perche)
        *perche = QDir::toNativeSeparators(scritta.nome) + QStringLiteral(": ") + scritta.errore;
    return scritta.Riuscita();
}

// --- saving -----------------------------------------------------------------------

namespace {

// One ECU read of a save: the reply must be a valid frame of the section.
bool LeggiSezione(const QString& intestazione, const QByteArray& richiesta, std::map<QString, QByteArray>& lette)
{
    QByteArray r;
    // A request shorter than 5 bytes is not sent.
    if (richiesta.size() < 5 || InviaComando(CmdPipeTramaEcu, richiesta, AttesaPipe_usec, r) != PipeOk)
        return false;
    // The reply is copied before any further traffic replaces DatiRisposta.
    const QByteArray trama = DatiRisposta;
    if (trama.size() < 6 || trama[4] != 0 || !TramaValida(intestazione, trama))
        return false;
    // lette gets the section only when the reply is valid; otherwise it is left as it was.
    lette[intestazione] = trama;
    return true;
}

bool LeggiMessaggioSezione(const QString& intestazione, std::map<QString, QByteArray>& lette)
{
    const int n = MessaggioSezione(intestazione);
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return false;
    return LeggiSezione(intestazione, HexInStringa(Messaggi[static_cast<size_t>(n)].Richiesta), lette);
}

QByteArray Indirizzo(int indirizzo, int lunghezza)
{
    // Three bytes: the address low byte first, then the high byte, then the length cut to one
    // byte. Address 0x0123 with length 64 gives 23 01 40.
    QByteArray a(3, '\0');
    a[0] = static_cast<char>(indirizzo & 0xFF);
    a[1] = static_cast<char>((indirizzo >> 8) & 0xFF);
    a[2] = static_cast<char>(lunghezza);
    return a;
}

// Injector state codes of message 3 (data bytes 14..21, injector n at 22 - n):
// a saved file carries only "off" and "first step", injector 1 always on.
void NormalizzaBlocco3(QByteArray& trama)
{
    // 28 bytes cover the 5 header bytes, data bytes 0..21 and the checksum.
    if (trama.size() < 28)
        return;
    // Non-zero codes of data bytes 14..20 (injectors 8..2) become 1, and byte 21 (injector 1) is
    // set to 1.
    for (int k = 14; k <= 20; ++k)
        if (trama[5 + k] != 0)
            trama[5 + k] = 1;
    trama[5 + 21] = 1;
    // The checksum byte is cleared, then recomputed from the bytes before it.
    trama[trama.size() - 1] = 0;
    trama[trama.size() - 1] = static_cast<char>(CalcolaChecksum(trama.left(trama.size() - 1)));
}

} // namespace

bool SalvaConfigurazioneDaEcu(const QString& path, QString* perche)
{
    // The link mode found, put back after the last read.
    const int32_t modoSalvato = ModoLink;
    if (Transazione::ImpostaModoLink(2) != PipeOk)
        return false;
    std::map<QString, QByteArray> lette;
    auto comando = [&](const QString& h, uint8_t cmd, const QByteArray& payload) {
        return LeggiSezione(h, CreaTrama(0x41, 0x02, cmd, payload), lette);
    };
    // The identification record: command 0x21 with no payload.
    if (!comando(QStringLiteral("[FW]"), 0x21, QByteArray()))
        return false;
    for (const char* h : {"[BLK_1]", "[BLK_2]", "[BLK_3]"})
        if (!LeggiMessaggioSezione(QLatin1String(h), lette))
            return false;
    // Normalised right after the read, so the file holds only codes 0 and 1.
    NormalizzaBlocco3(lette[QStringLiteral("[BLK_3]")]);
    if (!LeggiMessaggioSezione(QStringLiteral("[COLL]"), lette))
        return false;
    for (int k = 0; k < NumeroBlocchiMappa; ++k) {
        const BloccoMappa& b = BlocchiMappa[static_cast<size_t>(k)];
        // Each map block is read with its own address and length.
        if (!comando(Mappe[k], CmdLeggiMappa, Indirizzo(b.Indirizzo, b.Lunghezza)))
            return false;
    }
    if (!comando(QStringLiteral("[BLK_5]"), CmdLeggiMatSoglie, QByteArray()))
        return false;
    for (const char* h : {"[RIT_COM]", "[COM_RID]", "[COM_GAS]", "[COM_PRESS]", "[COM_SMAG]", "[EMULA_LAMBDA]",
                          "[OBD_DATA]", "[OBD_DATA_DAT2]"})
        if (!LeggiMessaggioSezione(QLatin1String(h), lette))
            return false;
    // The four tables are read into the globals; any non-zero result ends the save.
    if (LeggiTabelleAdattive(TBenz, TGas, TRisult, TIsto) != 0)
        return false;
    // Each table must be a valid frame of its section before it goes into the file.
    for (auto [h, t] : {std::pair{"[TBenz]", &TBenz}, {"[TGas]", &TGas}, {"[TRisult]", &TRisult}, {"[TIsto]", &TIsto}})
        if (!TramaValida(QLatin1String(h), *t))
            return false;
    for (const char* h : {"[ERROR_ECU]", "[FREEZE_FRAME]"})
        if (!LeggiMessaggioSezione(QLatin1String(h), lette))
            return false;
    constexpr int metaRpm = LunghezzaVettoreRpm / 2, metaTinj = LunghezzaVettoreTinj / 2;
    // Each vector is read in halves: the first from address 0, the second from the half length.
    if (!comando(VettoriRpm[0], CmdLeggiVettoreRpm, Indirizzo(0, metaRpm))
        || !comando(VettoriRpm[1], CmdLeggiVettoreRpm, Indirizzo(metaRpm, metaRpm))
        || !comando(VettoriTinj[0], CmdLeggiVettoreTinj, Indirizzo(0, metaTinj))
        || !comando(VettoriTinj[1], CmdLeggiVettoreTinj, Indirizzo(metaTinj, metaTinj)))
        return false;
    if (!LeggiMessaggioSezione(QStringLiteral("[BLK_6]"), lette))
        return false;
    // If the mode cannot be set back, nothing is written.
    if (Transazione::ImpostaModoLink(modoSalvato) != PipeOk)
        return false;

    lette[QStringLiteral("[TBenz]")] = TBenz;
    lette[QStringLiteral("[TGas]")] = TGas;
    lette[QStringLiteral("[TRisult]")] = TRisult;
    lette[QStringLiteral("[TIsto]")] = TIsto;
    std::vector<SezioneDaScrivere> sezioni;
    // Written in IntestazioniSezioni order. operator[] inserts an empty frame for any header not
    // read, which gives an empty line.
    for (const char* c : IntestazioniSezioni)
        sezioni.emplace_back(QLatin1String(c), lette[QLatin1String(c)]);
    // NotaFile becomes the note of the file.
    return ScriviFileConfigurazione(path, RigaInformazioni(), NotaFile, sezioni, perche);
}

bool SalvaConfigurazioneDaMemoria(const QString& path)
{
    // Grid edits of the full map page not yet taken into the map are saved too.
    if (SchedaCorrente == 12)
        Chiama(Pagine.FrmMatrix_CaricaGrigliaInMatrice);

    // A message outside the table gives an empty frame.
    auto risposta = [](int n) {
        return n >= 0 && n < static_cast<int>(Messaggi.size()) ? Messaggi[static_cast<size_t>(n)].Risposta : QByteArray();
    };
    std::map<QString, QByteArray> trame;
    // Only a whole identification record goes in: the boot frame or a short
    // record held after a search would give a "[FW]" that no reader accepts,
    // so the file saved could never be opened again.
    uint8_t comandoFw = 0;
    int datiFw = 0;
    // Only the data length of "[FW]" is needed here: 38.
    FormaSezione(QStringLiteral("[FW]"), comandoFw, datiFw);
    QByteArray record = risposta(MsgIdFirmware);
    // Offline the stored reply is emptied after every request: the record
    // of the ECU or file the copies came from stands for it.
    if (record.size() != datiFw)
        record = IdFirmwareCopie;
    // When neither record is whole, "[FW]" gets a frame with no data, which TramaValida accepts
    // for this section.
    trame[QStringLiteral("[FW]")] = TramaRisposta(0x21, record.size() == datiFw ? record : QByteArray());
    for (const char* c : IntestazioniSezioniMemoria) {
        const int n = MessaggioSezione(QLatin1String(c));
        // n > 0 leaves out "[FW]" and every section with no message. The others take the stored
        // reply frame as it is.
        if (n > 0)
            trame[QLatin1String(c)] = risposta(n);
    }
    trame[QStringLiteral("[BLK_5]")] =
        TramaRisposta(CmdLeggiMatSoglie, QByteArray(reinterpret_cast<const char*>(MatSoglie.data()), ByteMatSoglie));
    // The whole map is turned into bytes, then cut into the blocks by address and length.
    const QByteArray mappa = MappaInByte(MappaCorrezione);
    for (int k = 0; k < NumeroBlocchiMappa; ++k) {
        const BloccoMappa& b = BlocchiMappa[static_cast<size_t>(k)];
        trame[Mappe[k]] = TramaRisposta(CmdLeggiMappa, mappa.mid(b.Indirizzo, b.Lunghezza));
    }
    trame[QStringLiteral("[TBenz]")] = TBenz;
    trame[QStringLiteral("[TGas]")] = TGas;
    trame[QStringLiteral("[TRisult]")] = TRisult;
    trame[QStringLiteral("[TIsto]")] = TIsto;
    std::vector<SezioneDaScrivere> sezioni;
    for (const char* c : IntestazioniSezioniMemoria)
        sezioni.emplace_back(QLatin1String(c), trame[QLatin1String(c)]);
    return ScriviFileConfigurazione(path, RigaInformazioni(), NotaFile, sezioni);
}

// --- writing into the ECU ---------------------------------------------------------

namespace {

struct TramaScrittura {
    QString sezione;
    QByteArray trama;
    // True for the frames a compensation-only write also sends.
    bool compensazione = false;
    QByteArray lettura; // the request that reads the section back
    QByteArray dati;    // the data bytes written
};

int32_t ValoreCampo(int n, int campo)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return 0;
    const Messaggio& m = Messaggi[static_cast<size_t>(n)];
    // An unknown message or field gives 0.
    return campo >= 0 && campo < m.NumeroCampi() ? m.Valore[static_cast<size_t>(campo)] : 0;
}

// Template adaptation to the ECU's cylinder count n.
void AdattaBlocco3(QByteArray& d, int32_t n)
{
    if (d.size() < 22)
        return;
    // Only a count of 2..8 replaces data bytes 0 and 1; otherwise the template's count stays.
    if (n >= 2 && n <= 8) {
        d[0] = static_cast<char>(n);
        d[1] = static_cast<char>(n);
    }
    const int cilindri = static_cast<uint8_t>(d[0]);
    // Injector k sits at byte 22 - k. For 4 cylinders, bytes 21..18 become 1 (injectors 1..4) and
    // bytes 17..14 become 0.
    d[21] = 1;
    for (int k = 2; k <= 8; ++k)
        d[22 - k] = static_cast<char>(cilindri >= k ? 1 : 0);
}

void AdattaBlocco6(QByteArray& d, int32_t n)
{
    if (d.size() < 28)
        return;
    // Bytes 20..27 hold injectors 1..8. For n = 6, bytes 20..25 become 3 and bytes 26 and 27
    // become 0.
    for (int k = 1; k <= 8; ++k)
        d[19 + k] = static_cast<char>(n >= k ? 3 : 0);
}

} // namespace

namespace {

// The sections a write sends, prepared without ECU traffic: template
// adaptation, the fuel and OBD bytes of message 2, the OBD byte of message 12.
// Each keeps the request that reads it back. False when "[BLK_2]" is short.
bool PreparaTrame(const QString& path, const SezioniConfigurazione& s, std::vector<TramaScrittura>& trame,
                  bool& flagObd, bool& modello)
{
    // Only a template is adapted to the ECU's cylinder count (field 6 of MsgProduzione).
    modello = EModelloDaAdattare(path);
    const int32_t cilindri = ValoreCampo(MsgProduzione, 6);
    // Sections without a message get no read-back request here; maps, vectors and "[BLK_5]" are
    // given theirs explicitly.
    auto lettura = [](const QString& h) {
        const int n = MessaggioSezione(h);
        return n > 0 && n < static_cast<int>(Messaggi.size()) ? HexInStringa(Messaggi[static_cast<size_t>(n)].Richiesta)
                                                              : QByteArray();
    };
    auto aggiungi = [&](const QString& h, uint8_t cmd, const QByteArray& prefisso, QByteArray dati, bool comp,
                        QByteArray letturaTrama) {
        // The data bytes are kept apart from the frame, so the read-back is compared on data
        // alone.
        trame.push_back({h, CreaTrama(0x41, 0x02, cmd, prefisso + dati), comp, std::move(letturaTrama), dati});
    };
    QByteArray blk2 = DatiTrama(s.Linea(QStringLiteral("[BLK_2]")));
    if (blk2.size() < 3)
        return false;
    // Data bytes 0 and 1 of message 2 are sent as 0.
    blk2[0] = 0;
    blk2[1] = 0;
    // Bit 0x04 of data byte 2 as the file holds it decides whether OBD is turned on again before
    // the store.
    flagObd = (static_cast<uint8_t>(blk2[2]) & 0x04) != 0;
    // Sent with OBD off; the write turns it on again before the store, so
    // the section read back holds the file's bit.
    const QByteArray blk2Atteso = blk2;
    blk2[2] = static_cast<char>(static_cast<uint8_t>(blk2[2]) & ~0x04);
    aggiungi(QStringLiteral("[BLK_2]"), 0x10, {}, blk2, false, lettura(QStringLiteral("[BLK_2]")));
    // The read-back is compared with the file's byte 2, bit 0x04 included.
    trame.back().dati = blk2Atteso;
    QByteArray blk3 = DatiTrama(s.Linea(QStringLiteral("[BLK_3]")));
    if (modello)
        AdattaBlocco3(blk3, cilindri);
    aggiungi(QStringLiteral("[BLK_3]"), 0x11, {}, blk3, false, lettura(QStringLiteral("[BLK_3]")));
    // "[BLK_6]" is optional: it is sent only when the file has it.
    if (s.Ha(QStringLiteral("[BLK_6]"))) {
        QByteArray blk6 = DatiTrama(s.Linea(QStringLiteral("[BLK_6]")));
        if (modello)
            AdattaBlocco6(blk6, cilindri);
        aggiungi(QStringLiteral("[BLK_6]"), 0x6F, {}, blk6, false, lettura(QStringLiteral("[BLK_6]")));
    }
    auto sezione = [&](const char* h, uint8_t cmd, const QByteArray& prefisso, bool comp, QByteArray letturaTrama) {
        if (s.Ha(QLatin1String(h)))
            aggiungi(QLatin1String(h), cmd, prefisso, DatiTrama(s.Linea(QLatin1String(h))), comp,
                     std::move(letturaTrama));
    };
    auto messaggio = [&](const char* h, uint8_t cmd, bool comp) { sezione(h, cmd, {}, comp, lettura(QLatin1String(h))); };
    // Read back with the thresholds read command and no payload.
    sezione("[BLK_5]", CmdScriviMatSoglie, {}, false, CreaTrama(0x41, 0x02, CmdLeggiMatSoglie, QByteArray()));
    for (int k = 0; k < NumeroBlocchiMappa; ++k) {
        const BloccoMappa& b = BlocchiMappa[static_cast<size_t>(k)];
        const QByteArray a = Indirizzo(b.Indirizzo, b.Lunghezza);
        // The write and its read-back carry the same address and length.
        if (s.Ha(Mappe[k]))
            aggiungi(Mappe[k], CmdScriviMappa, a, DatiTrama(s.Linea(Mappe[k])), false,
                     CreaTrama(0x41, 0x02, CmdLeggiMappa, a));
    }
    messaggio("[RIT_COM]", 0x3D, false);
    // Only these four sections are marked as compensations, so a compensation-only write sends
    // them alone.
    messaggio("[COM_GAS]", 0x3A, true);
    messaggio("[COM_RID]", 0x39, true);
    messaggio("[COM_PRESS]", 0x3B, true);
    messaggio("[COM_SMAG]", 0x5E, true);
    messaggio("[EMULA_LAMBDA]", 0x42, false);
    if (s.Ha(QStringLiteral("[OBD_DATA]"))) {
        QByteArray obd = DatiTrama(s.Linea(QStringLiteral("[OBD_DATA]")));
        // OBD data byte 24 is sent as 0.
        if (obd.size() > 24)
            obd[24] = 0;
        aggiungi(QStringLiteral("[OBD_DATA]"), 0x45, {}, obd, false, lettura(QStringLiteral("[OBD_DATA]")));
    }
    messaggio("[OBD_DATA_DAT2]", 0x63, false);
    constexpr int metaRpm = LunghezzaVettoreRpm / 2, metaTinj = LunghezzaVettoreTinj / 2;
    auto vettore = [&](const QString& h, uint8_t scrivi, uint8_t leggi, int inizio, int lunghezza) {
        const QByteArray a = Indirizzo(inizio, lunghezza);
        if (s.Ha(h))
            aggiungi(h, scrivi, a, DatiTrama(s.Linea(h)), false, CreaTrama(0x41, 0x02, leggi, a));
    };
    vettore(VettoriRpm[0], CmdScriviVettoreRpm, CmdLeggiVettoreRpm, 0, metaRpm);
    vettore(VettoriRpm[1], CmdScriviVettoreRpm, CmdLeggiVettoreRpm, metaRpm, metaRpm);
    vettore(VettoriTinj[0], CmdScriviVettoreTinj, CmdLeggiVettoreTinj, 0, metaTinj);
    vettore(VettoriTinj[1], CmdScriviVettoreTinj, CmdLeggiVettoreTinj, metaTinj, metaTinj);
    return true;
}

// Fields of a message the ECU keeps or changes by itself after a write: the
// fuel in use and the running-hour counters of message 2, the warning-lamp
// reset bit (bit 6) that the ECU clears; the OBD live fields of message 12; the firing-order
// outcome and the "change over now" order of message 15.
bool CampoDellEcu(int n, int campo)
{
    switch (n) {
    // Fields skipped in the comparison: fields 1, 3, 4, 7, 10 and 11 of MsgStato, fields 0, 26, 27
    // and 30..45 of MsgObd, and fields 78..86 of MsgStrategia.
    case MsgStato: return campo == 1 || campo == 3 || campo == 4 || campo == 7 || campo == 10 || campo == 11;
    case MsgObd: return campo == 0 || campo == 26 || campo == 27 || (campo >= 30 && campo <= 45);
    case MsgStrategia: return campo >= 78 && campo <= 86;
    default: return false;
    }
}
int32_t MascheraCampo(int n, int campo)
{
    // Bit 0x40 of field 2 of MsgStato and bit 0x10 of field 5 of MsgStrategia are left out of the
    // comparison.
    if (n == MsgStato && campo == 2)
        return ~0x40;
    if (n == MsgStrategia && campo == 5)
        return ~0x10;
    return ~0;
}

// A section read back equals what was written, the ECU's own fields apart.
bool SezioneUguale(const QString& h, const QByteArray& scritti, const QByteArray& letti)
{
    const int n = MessaggioSezione(h);
    // Sections without a message are compared byte for byte.
    if (n <= 0 || n >= static_cast<int>(Messaggi.size()))
        return scritti == letti;
    // Copies of the table entry, so decoding leaves the table itself untouched.
    Messaggio a = Messaggi[static_cast<size_t>(n)], b = a;
    auto decodifica = [&](const QByteArray& dati, Messaggio& m) {
        // A read-back of a different length never matches.
        if (dati.size() != scritti.size())
            return false;
        // The fields alone: nothing of the decoder's post-processing or logging.
        return DecodificaCampi(TramaRisposta(ComandoLetturaMessaggio(n), dati), m) == 0;
    };
    if (!decodifica(scritti, a) || !decodifica(letti, b))
        return false;
    for (int c = 0; c < a.NumeroCampi(); ++c) {
        if (CampoDellEcu(n, c))
            continue;
        const int32_t m = MascheraCampo(n, c);
        // For example, field 2 of MsgStato written as 0x44 and read as 0x04 matches: both give
        // 0x04 under the mask.
        if ((a.Valore[static_cast<size_t>(c)] & m) != (b.Valore[static_cast<size_t>(c)] & m))
            return false;
    }
    return true;
}

} // namespace

QString CartellaModelli() { return CartellaBase + QStringLiteral("/lng"); }

bool EModelloDaAdattare(const QString& path)
{
    // A template is a file the program ships: one of the ".xar" files of the
    // templates folder, the very ones the template window lists. Every other
    // file holds one car's settings as they were saved - a vehicle file, the
    // firmware update's kept sets under any name it gives them, a template
    // copied elsewhere and changed by hand - and goes back byte for byte. A
    // link counts by the file it leads to: one in the folder to a car's file
    // is that car's file.
    if (!path.endsWith(EstensioneTemplate))
        return false;
    // The default template is one wherever the paths put it.
    auto reale = [](const QString& p) {
        const QFileInfo i(p);
        // The canonical path when the file exists; otherwise the cleaned absolute path.
        return i.canonicalFilePath().isEmpty() ? QDir::cleanPath(i.absoluteFilePath()) : i.canonicalFilePath();
    };
    if (!PathConfigDefault.isEmpty() && reale(path) == reale(PathConfigDefault))
        return true;
    // Without a base folder there is no templates folder to be in.
    if (CartellaBase.isEmpty())
        return false;
    const QFileInfo f(path);
    // The folder of the file's real path must be the canonical templates folder, so a link is
    // judged by the folder of its target.
    const QString cartella = QFileInfo(reale(path)).absolutePath();
    const QString modelli = QFileInfo(CartellaModelli()).canonicalFilePath();
    return !modelli.isEmpty() && cartella == modelli;
}

QStringList SezioniNonRipristinate(const QString& path, LetturaFile lettura)
{
    SezioniConfigurazione s;
    std::vector<TramaScrittura> trame;
    bool flagObd = false, modello = false;
    // An unreadable file, or a "[BLK_2]" that is too short, gives a list holding only the path.
    if (!LeggiSezioniConfigurazione(path, s, lettura) || !PreparaTrame(path, s, trame, flagObd, modello))
        return {QDir::toNativeSeparators(path)};
    QStringList diverse;
    for (const TramaScrittura& t : trame) {
        QByteArray r;
        // A section counts as read only when its request was sent and the reply is a valid frame
        // with status 0.
        const bool letta = t.lettura.size() >= 5 && InviaComando(CmdPipeTramaEcu, t.lettura, AttesaPipe_usec, r) == PipeOk
                           && DatiRisposta.size() >= 6 && DatiRisposta[4] == 0 && TramaValida(t.sezione, DatiRisposta);
        // Data bytes are compared with what was written, the ECU's own fields apart.
        if (!letta || !SezioneUguale(t.sezione, t.dati, DatiRisposta.mid(5, DatiRisposta.size() - 6)))
            diverse << t.sezione;
    }
    return diverse;
}

bool ScriviConfigurazioneInEcu(const QString& path, LetturaFile lettura)
{
    ErroreConfigurazioneSegnalato = false;
    const int32_t codice = RichiestaPendente;
    // Request 18 writes the whole file; request 53 writes only the compensations. Both send the
    // compensation frames.
    const bool tutto = codice == 18;
    const bool compensazioni = codice == 18 || codice == 53;

    // The whole file is checked before anything reaches the ECU.
    SezioniConfigurazione s;
    if (!LeggiSezioniConfigurazione(path, s, lettura))
        return false;
    QString errata;
    // Request 53 is checked only for the sections a compensation write needs.
    if (!ControllaFileConfigurazione(s, codice == 53 ? UsoFileConfigurazione::ScritturaEcuCompensazioni
                                                     : UsoFileConfigurazione::ScritturaEcu,
                                     &errata)) {
        MostraFileDanneggiato(errata);
        return false;
    }

    // The frames, prepared without ECU traffic.
    std::vector<TramaScrittura> trame;
    bool flagObd = false, modello = false;
    if (!PreparaTrame(path, s, trame, flagObd, modello)) {
        // PreparaTrame fails only on a short "[BLK_2]", so that section is named.
        MostraFileDanneggiato(QStringLiteral("[BLK_2]"));
        return false;
    }

    // Changeover to petrol first when the engine runs on gas.
    bool commutato = false;
    // A non-zero field 1 of MsgStato makes the write change over first, and change back
    // afterwards.
    if (ValoreCampo(MsgStato, 1) != 0) {
        if (!CommutaCarburante())
            return false;
        commutato = true;
    }

    const int32_t modoSalvato = ModoLink;
    bool inviato = false;
    bool attesaLunga = false;
    // The partial-write warning, and the ECU search flag, are raised only once something has been
    // sent. An earlier failure only restores.
    auto fallimento = [&](const QString& passo) {
        // Back to the normal ECU wait, to the fuel it started on and to the
        // link mode it found; the ECU's true state is read again by a new
        // connection.
        if (attesaLunga)
            Transazione::ImpostaAttesa(AttesaNormaleMs());
        if (commutato)
            CommutaCarburante();
        Transazione::ImpostaModo(modoSalvato);
        if (inviato) {
            FlagRicercaEcu = 1;
            ErroreConfigurazioneSegnalato = true;
            MostraBox(Lingue.Voce(VoceScritturaParziale) + QLatin1Char(' ') + passo, QMessageBox::Ok,
                      QMessageBox::Warning, TitoloApplicazione);
        }
        return false;
    };

    if (!Transazione::ImpostaModo(2))
        return fallimento(QString());
    for (const TramaScrittura& t : trame) {
        // Compensation frames go in both writes; the others only in a whole write.
        if (!(t.compensazione ? compensazioni : tutto))
            continue;
        inviato = true;
        if (!Transazione::InviaTrama(t.trama, true))
            return fallimento(t.sezione);
    }
    // A whole write resets the gas, stored-value and result tables; the petrol table is reset only
    // for a template.
    if (tutto) {
        inviato = true;
        if (AzzeraTGas() != 0)
            return fallimento(QStringLiteral("[TGas]"));
        if (modello && AzzeraTBenz() != 0)
            return fallimento(QStringLiteral("[TBenz]"));
        if (AzzeraTIsto() != 0)
            return fallimento(QStringLiteral("[TIsto]"));
        if (AzzeraTRisult() != 0)
            return fallimento(QStringLiteral("[TRisult]"));
        // Command 0x14 must be taken, then after 250 ms message MsgErrori must read back fully.
        if (!Transazione::InviaTrama(CreaTrama(0x41, 0x02, 0x14, QByteArray()), true))
            return fallimento(QStringLiteral("[ERROR_ECU]"));
        AttesaUsec(250000);
        if (!Transazione::LeggiMessaggio(MsgErrori))
            return fallimento(QStringLiteral("[ERROR_ECU]"));
    }
    // OBD on again, before the store: a power cut before the next key cycle
    // must not find it off.
    if (flagObd) {
        const QString obd = QStringLiteral("[BLK_2]");
        if (static_cast<int>(Messaggi.size()) <= MsgStato)
            return fallimento(obd);
        Messaggio& m2 = Messaggi[MsgStato];
        // Message 2 is read afresh, so the write carries the ECU's current fields with bit 0x04 of
        // field 2 set.
        if (!Transazione::InviaTrama(HexInStringa(m2.Richiesta), true) || !Transazione::CopreMessaggio(DatiRisposta, MsgStato))
            return fallimento(obd);
        DecodificaRisposta(DatiRisposta, m2);
        if (m2.NumeroCampi() > 2)
            m2.Valore[2] |= 0x04;
        QByteArray payload;
        CodificaMessaggio(payload, m2);
        if (!Transazione::InviaTrama(CreaTrama(0x41, 0x02, 0x10, payload), true))
            return fallimento(obd);
    }
    // Store: under the long ECU wait, then the normal one again.
    const QString memorizza = QStringLiteral("0x15");
    // attesaLunga is set only after the long wait is taken, so a later failure puts the normal
    // wait back.
    if (!Transazione::ImpostaAttesa(AttesaLungaMs()))
        return fallimento(memorizza);
    attesaLunga = true;
    if (!Transazione::InviaTrama(CreaTrama(0x41, 0x02, 0x15, QByteArray()), true))
        return fallimento(memorizza);
    if (!Transazione::ImpostaAttesa(AttesaNormaleMs()))
        return fallimento(memorizza);
    attesaLunga = false;
    // If the link mode cannot be restored, the write fails with no warning; only the fuel is
    // changed back.
    if (!Transazione::ImpostaModo(modoSalvato)) {
        if (commutato)
            CommutaCarburante();
        return false;
    }
    if (commutato)
        CommutaCarburante(); // back to gas; its result does not change the write's
    return true;
}

// --- offline loading and section readers -----------------------------------------

namespace {

void CaricaMessaggio(const SezioniConfigurazione& s, const char* h, int n)
{
    // An absent section, or a message outside the table, leaves the copy as it was. Risposta gets
    // the whole frame.
    if (!s.Ha(QLatin1String(h)) || n >= static_cast<int>(Messaggi.size()))
        return;
    const QByteArray trama = HexInStringa(s.Linea(QLatin1String(h)));
    Messaggio& m = Messaggi[static_cast<size_t>(n)];
    m.Risposta = trama;
    DecodificaRisposta(trama, m);
}

// The map from the five sections, each at its own offset (the check has made
// sure that all five are there and of their length).
QByteArray MappaDaSezioni(const SezioniConfigurazione& s)
{
    QByteArray m;
    // The five sections are joined in block order 0..4.
    for (int k = 0; k < NumeroBlocchiMappa; ++k)
        m += DatiTrama(s.Linea(Mappe[k]));
    return m;
}

template <size_t N>
void VettoreDaSezioni(const SezioniConfigurazione& s, const QStringList& meta, std::array<uint8_t, N>& v)
{
    const QByteArray d = DatiTrama(s.Linea(meta[0])) + DatiTrama(s.Linea(meta[1]));
    // A total that is not the vector's size leaves the vector unchanged.
    if (d.size() != static_cast<int>(N))
        return;
    for (size_t i = 0; i < N; ++i)
        v[i] = static_cast<uint8_t>(d[static_cast<int>(i)]);
}

} // namespace

bool CaricaFileOffline(int32_t codice, const QString& path)
{
    ErroreConfigurazioneSegnalato = false;
    if (!EsisteFile(path))
        return false;
    SezioniConfigurazione s;
    if (!LeggiSezioniConfigurazione(path, s))
        return false;
    // Request 18 loads the whole file; any other request loads only the compensation and OBD
    // sections.
    const bool tutto = codice == 18;
    QString errata;
    if (!ControllaFileConfigurazione(s, tutto ? UsoFileConfigurazione::CaricamentoOffline
                                              : UsoFileConfigurazione::CaricamentoOfflineCompensazioni,
                                     &errata)) {
        MostraFileDanneggiato(errata);
        return false;
    }

    if (tutto && s.Ha(QStringLiteral("[FW]")) && !Messaggi.empty()) {
        const QByteArray f = HexInStringa(s.Linea(QStringLiteral("[FW]")));
        // Risposta keeps only the data bytes here; the full frame is decoded.
        Messaggi[MsgIdFirmware].Risposta = f.mid(5, f.size() - 6);
        DecodificaRisposta(f, Messaggi[MsgIdFirmware]);
    }
    if (tutto) {
        CaricaMessaggio(s, "[COLL]", MsgProduzione);
        CaricaMessaggio(s, "[BLK_1]", MsgLive);
        CaricaMessaggio(s, "[BLK_2]", MsgStato);
        CaricaMessaggio(s, "[BLK_3]", MsgConfigurazione);
        if (s.Ha(QStringLiteral("[BLK_3]")))
            FattoreRpm = CalcolaFattoreRpm(ValoreCampo(MsgConfigurazione, 1), ValoreCampo(MsgConfigurazione, 0));
        CaricaMessaggio(s, "[BLK_6]", MsgStrategia);
        CaricaMessaggio(s, "[RIT_COM]", MsgRitardiCommutazione);
    }
    CaricaMessaggio(s, "[COM_GAS]", MsgCompGas);
    CaricaMessaggio(s, "[COM_RID]", MsgCompRiduttore);
    CaricaMessaggio(s, "[COM_PRESS]", MsgCompPressione);
    CaricaMessaggio(s, "[COM_SMAG]", MsgCompSmagrimento);
    if (tutto)
        CaricaMessaggio(s, "[EMULA_LAMBDA]", MsgLambda);
    CaricaMessaggio(s, "[OBD_DATA]", MsgObd);
    CaricaMessaggio(s, "[OBD_DATA_DAT2]", MsgObd2);
    if (tutto) {
        CaricaMessaggio(s, "[ERROR_ECU]", MsgErrori);
        CaricaMessaggio(s, "[FREEZE_FRAME]", MsgFreezeFrame);

        // Safe to join the maps here: a whole load has already required all five.
        ByteInMappa(MappaDaSezioni(s), MappaCorrezione);
        const QByteArray blocco = DatiTrama(s.Linea(QStringLiteral("[BLK_5]")));
        for (int j = 0; j < ByteMatSoglie && j < blocco.size(); ++j)
            MatSoglie[static_cast<size_t>(j)] = static_cast<uint8_t>(blocco[j]);
        const std::pair<const char*, QByteArray*> tabelle[] = {
            {"[TRisult]", &TRisult}, {"[TGas]", &TGas}, {"[TBenz]", &TBenz}, {"[TIsto]", &TIsto}};
        // Each table is kept as its whole frame. Any table present sets TabelleAdattiveAttuali.
        for (auto [h, t] : tabelle)
            if (s.Ha(QLatin1String(h))) {
                *t = HexInStringa(s.Linea(QLatin1String(h)));
                TabelleAdattiveAttuali = true;
            }
        VettoreDaSezioni(s, VettoriRpm, VettoreAsseRpm);
        VettoreDaSezioni(s, VettoriTinj, VettoreAsseTinj);
        // The loaded vectors become the map axes, then the map pages are told and the open one
        // reloads its axes.
        ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, -1);
        Chiama(Pagine.FrmMatrix_MappaSostituita);
        Chiama(Pagine.FrmMatSim_MappaSostituita);
        if (SchedaCorrente == 12)
            Chiama(Pagine.FrmMatrix_CaricaAssiInMatrice);
        else if (SchedaCorrente == 23)
            Chiama(Pagine.FrmMatSim_CaricaAssiInMatrice);
        EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
    }
    // These pages are refreshed after either kind of load.
    Chiama(Pagine.FrmError_VisualizzaErrori);
    Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
    Chiama(Pagine.FrmSeqInj_AggiornaSelezioni);
    Chiama(Pagine.FrmService_AggiornaVisualizzazioni, true);
    return true;
}

bool LeggiVettoriAssiDaFile(TipoVettoreRpm& giri, TipoVettoreTinj& tinj, const QString& path)
{
    ErroreConfigurazioneSegnalato = false;
    SezioniConfigurazione s;
    const bool letto = LeggiSezioniConfigurazione(path, s);
    // All four vector sections must be present before any line is checked.
    for (const QStringList* g : {&VettoriRpm, &VettoriTinj})
        for (const QString& h : *g)
            if (!letto || !s.Ha(h)) {
                MostraBox(Lingue.Voce(360), QMessageBox::Ok);
                return false;
            }
    for (const QStringList* g : {&VettoriRpm, &VettoriTinj})
        for (const QString& h : *g)
            if (!ControllaLineaSezione(h, s.Linea(h))) {
                MostraFileDanneggiato(h);
                return false;
            }
    // A vector whose two halves do not add up to its size is left unchanged.
    VettoreDaSezioni(s, VettoriRpm, giri);
    VettoreDaSezioni(s, VettoriTinj, tinj);
    return true;
}

bool FirmwareCompatibile(const QString& path)
{
    if (!EsisteFile(path))
        return false;
    SezioniConfigurazione a, b;
    if (!LeggiSezioniConfigurazione(path, a) || !LeggiSezioniConfigurazione(PathConfigDefault, b))
        return false;
    // The two "[FW]" lines must exceed 20 hex characters. Characters 10..13 (frame bytes 5 and 6,
    // the first two data bytes) must match the default template's.
    if (a.primoFw.size() <= 20 || b.primoFw.size() <= 20)
        return false;
    return a.primoFw.mid(10, 4) == b.primoFw.mid(10, 4);
}

bool LeggiMappaDaFile(const QString& path, TipoMappa& mappa, TipoTabellaCorrezioni& tabella)
{
    if (!EsisteFile(path))
        return false;
    SezioniConfigurazione s;
    if (!LeggiSezioniConfigurazione(path, s) || !ControllaFileConfigurazione(s, UsoFileConfigurazione::SoloMappa))
        return false;
    // The map is filled first, and the correction table is then taken from it.
    ByteInMappa(MappaDaSezioni(s), mappa);
    EstraiTabellaDaMappa(mappa, tabella);
    return true;
}

void InstallaFileConfigurazione()
{
    Ciclo.CaricaFileOffline = [](int32_t codice, const QString& percorso) {
        // A whole file taken in brings its car's identification and production data.
        if (CaricaFileOffline(codice, percorso) && codice == 18) {
            DatiEcuAttuali = true;
            // They are the file's: the pages say so and name it.
            FileDatiEcu = percorso;
            // The data bytes of the file's identification record, which
            // SalvaConfigurazioneDaMemoria also falls back on.
            IdFirmwareFileDatiEcu = Messaggi.empty() ? QByteArray() : Messaggi[MsgIdFirmware].Risposta;
            IdFirmwareCopie = IdFirmwareFileDatiEcu;
        }
    };
}
