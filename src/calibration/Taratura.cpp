/*
 * Holds the shared plumbing of the calibration run: the six-phase table the run calls, the
 * parameter map accessors, a buffered log file held by a file-local pointer, and the ECU
 * transactions sent through InviaComando with pipe command 6 or 4. LeggiMessaggioTaratura keeps
 * each message's request frame built from its hex text, sends it, and decodes the reply into the
 * message only when the pipe succeeded and StatoEcu is 1. ReimpostaTaratura closes the log and
 * puts the run's values, the phase table included, back to their start-up state.
 */
#include "calibration/Taratura.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"

#include <QFile>
#include <charconv>
#include <memory>
#include <utility>
#include <vector>

// Index k holds phase k+1; ReimpostaTaratura rebuilds this same list because tests replace
// entries.
std::array<std::function<EsitoTaratura()>, 6> FasiTaratura = {
    PreparaTaratura, PredisponiEcuTaratura, CampionaMinimo,
    CampionaMassimo, TaraIniettori,        TaraMinimo,
};

namespace {
// Null means no log is open: every writer checks it and does nothing then.
std::unique_ptr<QFile> fileLog;
}

bool CopieTaraturaPrese()
{
    // A copy counts as taken when its request text is not empty; the copy of message 15 is not
    // checked here.
    return !CopiaMessaggio2Taratura.Richiesta.isEmpty() && !CopiaMessaggio3Taratura.Richiesta.isEmpty()
        && !CopiaMessaggio9Taratura.Richiesta.isEmpty();
}

QString TestoTune(int k) { return Lingue.Voce(OffsetLinguaTune + k); }

double ParametroTaratura(const QString& chiave)
{
    auto it = ValoriParametriTaratura.find(chiave);
    // A missing key yields 0.0 without being inserted, unlike ImpostaParametroTaratura's
    // operator[].
    return it == ValoriParametriTaratura.end() ? 0.0 : it->second;
}

// The cast truncates toward zero, so 2.9 gives 2; stored integer parameters are already rounded,
// so nothing is lost.
int32_t ParametroInteroTaratura(const QString& chiave) { return static_cast<int32_t>(ParametroTaratura(chiave)); }

void ImpostaParametroTaratura(const QString& chiave, double valore) { ValoriParametriTaratura[chiave] = valore; }

bool ApriLogTaratura(const QString& percorso)
{
    fileLog = std::make_unique<QFile>(percorso);
    if (!fileLog->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Dropping the file that failed to open keeps LogTaraturaAperto false and makes later
        // writes no-ops.
        fileLog.reset();
        return false;
    }
    return true;
}

void ChiudiLogTaratura()
{
    // Closing the QFile also writes out what is still buffered.
    if (fileLog) fileLog->close();
    fileLog.reset();
}

bool LogTaraturaAperto() { return fileLog != nullptr; }

// Lines go through the file's buffer: the run flushes it at the end of each
// phase and when it closes the log, not at every sample.
void ScriviLogTaratura(const QString& riga)
{
    if (!fileLog) return;
    QByteArray testo = riga.toUtf8();
    testo += "\r\n";
    fileLog->write(testo);
}

void SvuotaLogTaratura()
{
    if (fileLog) fileLog->flush();
}

namespace {
// "#" and the decimal text of each value, as plain bytes.
QByteArray BytesDatiLog(std::initializer_list<int64_t> valori)
{
    QByteArray riga;
    // A size hint only: three values reserve 38 bytes, and longer text still grows the array.
    riga.reserve(qsizetype(valori.size()) * 12 + 2);
    char cifre[24];
    for (int64_t v : valori) {
        // to_chars writes no terminator, so the length is fine minus cifre: {12, -3} gives
        // "#12#-3".
        const auto [fine, errore] = std::to_chars(cifre, cifre + sizeof cifre, v);
        (void)errore; // 24 characters hold every 64-bit value
        riga += '#';
        riga.append(cifre, fine - cifre);
    }
    return riga;
}
} // namespace

QString RigaDatiLog(std::initializer_list<int64_t> valori) { return QString::fromLatin1(BytesDatiLog(valori)); }

void ScriviRigaDatiLog(std::initializer_list<int64_t> valori)
{
    if (!fileLog) return;
    QByteArray riga = BytesDatiLog(valori);
    riga += "\r\n";
    fileLog->write(riga);
}

int32_t LeggiMessaggioTaratura(int numeroMessaggio)
{
    // An index outside Messaggi sends nothing.
    if (numeroMessaggio < 0 || numeroMessaggio >= int(Messaggi.size())) return PipeNessunaRisposta;
    Messaggio& m = Messaggi[std::size_t(numeroMessaggio)];
    // The run reads the same few messages hundreds of times: each request is
    // made from its text once (again only when the text changed).
    static std::vector<std::pair<QString, QByteArray>> richieste;
    // Slots start empty, so the first read of each message builds its frame.
    if (richieste.size() < Messaggi.size())
        richieste.resize(Messaggi.size());
    auto& [testo, trama] = richieste[std::size_t(numeroMessaggio)];
    // The same text shared since the last read needs no comparing.
    const bool stessoTesto = (testo.constData() == m.Richiesta.constData() && testo.size() == m.Richiesta.size())
                             || testo == m.Richiesta;
    // An empty frame is rebuilt too, which covers the first read of a slot.
    if (!stessoTesto || trama.isEmpty()) {
        testo = m.Richiesta;
        trama = HexInStringa(m.Richiesta);
    }
    // A copy (shared, not duplicated): the wait below may run a read of its own.
    const QByteArray richiesta = trama;
    QByteArray risposta;
    const int32_t esito = InviaComando(6, richiesta, AttesaPipe_usec, risposta);
    if (esito != PipeOk) return esito;
    if (StatoEcu != 1) return esito; // nothing to decode: the ECU did not answer
    // The reply read is the global DatiRisposta, not the local risposta; a short reply leaves
    // m.Risposta unchanged.
    if (!RispostaCopreCampi(DatiRisposta, m)) return PipeDatiCorti;
    m.Risposta = DatiRisposta;
    DecodificaRisposta(DatiRisposta, m);
    return PipeOk;
}

int32_t ScriviMessaggioTaratura(const Messaggio& messaggio, uint8_t comando)
{
    QByteArray payload;
    CodificaMessaggio(payload, messaggio);
    QByteArray risposta;
    // The frame is 0x41, 0x02, the ECU command, then the encoded values.
    return InviaComando(6, CreaTrama(0x41, 0x02, comando, payload), AttesaPipe_usec, risposta);
}

int32_t ModoLinkTaratura(int32_t modo)
{
    QByteArray risposta;
    // Only the low byte of modo is sent.
    return InviaComando(4, QByteArray(1, char(modo)), AttesaPipe_usec, risposta);
}

bool TransazioneTaraturaRiuscita(int32_t risultatoPipe) { return risultatoPipe == PipeOk && StatoEcu == 1; }

void ReimpostaTaratura()
{
    ChiudiLogTaratura();
    FaseTaratura = 0;
    AnnullaTaratura = false;
    ConfermaTaratura = false;
    CarburanteTaratura = 0;
    IndiceIniettoreTaratura = -1;
    ObdSospesoTaratura = AdattativoSospesoTaratura = EmulazioneSospesaTaratura = 0;
    TempoBenzinaMinimo = TempoBenzinaMassimo = 0;
    TempoBenzinaTara = 0;
    CopiaMessaggio2Taratura = Messaggio{};
    CopiaMessaggio3Taratura = Messaggio{};
    CopiaMessaggio9Taratura = Messaggio{};
    CopiaMessaggio15Taratura = Messaggio{};
    MappaTaraturaScritta = false;
    MappaTaraturaToccata = false;
    CopiaMappaTaratura = TipoMappa{};
    CopiaBloccoTaratura = TipoMatSoglie{};
    CopiaMappaTaraturaPresa = false;
    IdentitaEcuTaratura = {};
    RipristinoTaraturaDaFile = false;
    RipristinoTaraturaSuperato = false;
    RipristiniAltreAuto.clear();
    FileRipristinoScartato.clear();
    FileRipristinoScartatoOrigine.clear();
    MotivoRipristinoScartato.clear();
    DimenticaFileRipristino();
    RipristinoNonSalvatoTaratura.clear();
    PrimaDelSalvataggioTaratura = nullptr;
    RiscritturaSulPostoTaratura = nullptr;
    MappaScrittaTaratura = TipoMappa{};
    BloccoScrittoTaratura = TipoMatSoglie{};
    PassiChiusuraMancantiTaratura.clear();
    CompletaChiusuraTaratura = nullptr;
    ColonneParametriTaratura = {};
    ParametriTaraturaControllati = false;
    // The engine-speed countdown starts at 10, not 0.
    TentativiRpmTaratura = 10;
    PressioneMediaTaratura = 0;
    Messaggio2ChiusuraTaratura = Messaggio{};
    Messaggio9ChiusuraTaratura = Messaggio{};
    ValoriParametriTaratura.clear();
    PaginaTaratura = SuperficieTaratura{};
    FasiTaratura = {PreparaTaratura, PredisponiEcuTaratura, CampionaMinimo,
                    CampionaMassimo, TaraIniettori,        TaraMinimo};
}
