#include "maintenance/AggiornamentoFirmware.h"

#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/FileProtetti.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "files/FileConfigurazione.h"
#include "maintenance/FileAggiornamento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr int Blocco = 128;
const QString Accapo = QStringLiteral("\r\n");

// Offsets of the page's dictionary section.
enum Voce : int {
    VoceLettura = 8, VocePreparazione = 9, VoceCancellazione = 10, VoceScrittura = 11, VoceRiavvio = 12,
    VoceRipristino = 13, VoceDatiIlleggibili = 15, VoceInvariata = 16, VoceProgrammazioneFallita = 17,
    VoceRipeti = 18, VoceProduzione1 = 19, VoceProduzione2 = 20, VoceCompletato = 21, VoceNessunRecord = 24,
    VoceImmagineRifiutata = 6, VoceIncompiuto = 7, VoceNonABlocchi = 25, VoceNessunBlocco = 29,
    VoceRecordFuoriPosto = 30, VoceFileCambiato = 31, VoceBackupFallito = 32, VoceModoBoot = 33,
    VoceSenzaConfigurazione1 = 34, VoceSenzaConfigurazione2 = 35,
    VoceSettoriErrati = 37, VoceConferma = 38, VoceImmagineIncorporata = 39,
};
// "[Testi]": the firmware file named as the source of the confirmation.
constexpr int TestiDalFile = 61;
// Absolute entries.
constexpr int VoceMotoreAcceso = 38;
constexpr int VoceFirmwarePiuRecente = 41;
constexpr int VoceFirmwarePrecedente = 380, VoceConfigurazioneMancante = 381, VoceImpostazioniDiverse = 382,
              VoceCaricaAMano = 383, VoceAltraEcu = 384, VoceAltraEcuSostituisci = 385,
              VoceNessunaConfigurazione = 386, VoceLineaPersa = 390, VoceRipetiQuandoRisponde = 391,
              VoceForsePrimaDellaCancellazione = 392, VoceProduzioneIllegibile = 393,
              VoceChiudereSenzaFirmware = 395, VoceChiudereFirmwareIncerto = 396,
              VoceChiudereImpostazioniPerse = 397, VoceChiudereRecordVecchio = 398,
              VoceNonMessiDaParte = 387, VoceOraSonoQui = 388;
// Offsets of the second block: the backups kept aside and the notices at
// the connection.
enum Voce2 : int {
    VoceMessiDaParte = 1, VoceDaParteStessaEcu = 2, VoceDaParteAltraEcu = 3, VoceDaParteIllegibili = 4,
    VoceDaParteCaricaAMano = 5, VoceAltraEcuNonTocca = 6, VoceSeQuestaNuovo = 7, VoceSeQuestaBoot = 8,
    VoceSeQuestaPropria = 9, VoceChiudereProprietarioIgnoto = 10, VoceBootTrovati = 11, VoceBootSi = 12,
    VoceBootNo = 13, VoceBootNoDaParte = 14, VoceDaParteRispostaNo = 15, VoceVersioneCambiata = 16,
    VoceChiudereSenzaModello = 17, VoceRipetiScriveModello = 18, VoceSalvateNonFile = 19, VoceSalvateNulla = 20,
    VoceSalvateSi = 21, VoceSalvateNo = 22, VoceDaParteRispostaNoInterrotto = 23, VoceDaParteAppartengono = 24,
    VoceVersioneCambiataDaParte = 25, VoceVersionePrecedenteAMano = 26, VoceVersioneCambiataNonMessi = 27,
    VoceDaDire = 28, VoceDaDireDiChi = 29, VoceDaDireCarica = 30, VoceMarcatoreNonFile = 31,
    VoceChiudereMarcatoreNonFile = 32, VoceDaParteMarcatoreNonFile = 33,
};

QString T(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }
QString T2(int n) { return Lingue.TestoSezione(MarcatoreFirmware2, n); }
QString Titolo() { return Lingue.Voce(0) + VersioneProgramma; }

// A Yes/No question whose Enter answers `predefinito`.
bool Chiedi(const QString& testo, QMessageBox::Icon icona, QMessageBox::StandardButton predefinito)
{
    return MostraBox(testo, QMessageBox::Yes | QMessageBox::No, icona, Titolo(), predefinito) == QMessageBox::Yes;
}

// The failure the page shows while it waits for Cancel.
std::optional<EsitoAggiornamento> esitoInVista;
QString Nativo(const QString& path) { return QDir::toNativeSeparators(path); }

// The program's fixed ECU commands of the update.
constexpr uint8_t CmdPrepara = 0x06, CmdCancella = 0x07, CmdBlocco = 0x08, CmdRiavvio = 0x0A,
                  CmdIdentifica = 0x21, CmdProduzione = 0x2C, CmdMemorizza = 0x15;

// A step succeeds only on a reply that echoes its command with status 0.
bool Confermato(uint8_t comando)
{
    return StatoEcu == 1 && DatiRisposta.size() >= 6 && static_cast<uint8_t>(DatiRisposta[3]) == comando
           && DatiRisposta[4] == 0;
}

bool Comando(uint8_t comando, const QByteArray& dati, int32_t attesa)
{
    QByteArray r;
    return InviaComando(CmdPipeTramaEcu, CreaTrama(0x41, 0x02, comando, dati), attesa, r) == PipeOk
           && Confermato(comando);
}

// Pipe command 8: the communication process's own wait for the ECU.
bool AttesaEcu(bool lunga)
{
    const double ms = AttesaGlobale_usec / 1000.0 * (lunga ? MolAttesaGlobale : 1);
    const int v = static_cast<int>(ArrotondaPari(ms));
    QByteArray dati;
    dati.append(static_cast<char>(v & 0xFF));
    dati.append(static_cast<char>((v >> 8) & 0xFF));
    dati.append(2, '\0');
    QByteArray r;
    // The process answers for itself here; what it last saw of the ECU does not matter.
    const int32_t esito = InviaComando(CmdPipeAttesaEcu, dati, AttesaPipe_usec, r);
    return esito == PipeOk || esito == PipeEcuMuta;
}

Messaggio* MessaggioN(int n)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return nullptr;
    return &Messaggi[static_cast<size_t>(n)];
}

// A message read with its own request: the reply frame, or empty.
QByteArray LeggiMessaggio(int n)
{
    const Messaggio* m = MessaggioN(n);
    if (!m || m->Richiesta.isEmpty())
        return QByteArray();
    QByteArray r;
    const QByteArray richiesta = HexInStringa(m->Richiesta);
    if (InviaComando(CmdPipeTramaEcu, richiesta, AttesaPipe_usec, r) != PipeOk || richiesta.size() < 4
        || !Confermato(static_cast<uint8_t>(richiesta[3])) || !RispostaCopreCampi(DatiRisposta, *m))
        return QByteArray();
    return DatiRisposta;
}

QByteArray DatiDi(const QByteArray& risposta) { return DatiDiRisposta(risposta); }

bool EModoBoot(const QByteArray& record) { return record == RecordModoBoot(); }

QString Messaggio2(int primo, int secondo) { return Accapo + T(primo) + Accapo + T(secondo); }

// --- the bar ---
struct Barra {
    const VistaAggiornamento& v;
    void Passo(const QString& testo) const { Chiama(v.Passo, testo); }
    int Larghezza() const { return v.LarghezzaAttualeTwips ? v.LarghezzaAttualeTwips() : 0; }
    void Imposta(int twips) const { Chiama(v.LarghezzaTwips, std::max(0, twips)); }
    void Visibile(bool si) const { Chiama(v.Visibile, si); }
    bool VisibileOra() const { return v.VisibileOra ? v.VisibileOra() : true; }
    int Fondo() const { return v.LarghezzaBarraTwips ? v.LarghezzaBarraTwips() : 0; }
    void Cresci(int volte) const
    {
        for (int i = 0; i < volte; ++i) {
            Imposta(Larghezza() + 15);
            AttesaUsec(20000);
        }
    }
    void Lampeggia(int volte) const
    {
        for (int i = 0; i < volte; ++i) {
            Visibile(!VisibileOra());
            AttesaUsec(100000);
        }
        Visibile(true);
    }
};

// Marks the update as running for the cycle's ticks that run in its waits.
struct InCorso {
    InCorso() { AggiornamentoFirmwareInCorso = true; }
    ~InCorso() { AggiornamentoFirmwareInCorso = false; }
    InCorso(const InCorso&) = delete;
    InCorso& operator=(const InCorso&) = delete;
};

// What an update says at its end: the backups it kept aside, and where;
// the settings it saved and did not write back, and where.
QString avvisoImpostazioniSalvate;
// The notices already given at a connection in this start (kind and ECU).
QSet<QString> avvisiDetti;

// The production data of a saved reply, as the fitter reads them.
QString DescriviProduzione(const QByteArray& risposta)
{
    const Messaggio* m5 = MessaggioN(MsgProduzione);
    if (!m5)
        return QString();
    Messaggio copia = *m5;
    DecodificaRisposta(risposta, copia);
    auto v = [&](int campo) {
        return campo < copia.NumeroCampi() ? QString::number(copia.Valore[static_cast<size_t>(campo)]) : QString();
    };
    const int lingua = Lingue.IdLingua();
    const int k = Lingue.CercaMarcatore(QStringLiteral("[ABOUT]"), lingua);
    auto voce = [&](int j) { return k <= Lingue.UboundVoci() ? Lingue.VoceDizionario(lingua, k + j) : QString(); };
    return voce(3) + v(0) + QStringLiteral(", ") + v(1) + Accapo + voce(4) + v(2) + QStringLiteral("/") + v(3);
}

} // namespace

QByteArray RecordModoBoot() { return HexInStringa(QString::fromLatin1(RispostaModoBoot)); }

// --- version check -------------------------------------------------------------------

DecisioneVersione CaricaVersioneCentralina(const QByteArray& ecu, const QByteArray& immagine, bool incompiuto,
                                           const QString& didascaliaUpdate)
{
    DecisioneVersione d;
    d.versioneEcu = VersioneFirmware(ecu);
    d.versioneImmagine = VersioneFirmware(immagine);
    if (immagine == IdFirmwareMancante() || ecu.isEmpty()) {
        d.stato = StatoVersione::NonPossibile;
        d.messaggio = QStringLiteral("---");
        return d;
    }
    const int maggioreEcu = FirmwareMaggiore(ecu), minoreEcu = FirmwareMinore(ecu);
    const int maggioreImm = FirmwareMaggiore(immagine), minoreImm = FirmwareMinore(immagine);
    const bool piuVecchia = maggioreEcu < maggioreImm || (maggioreEcu == maggioreImm && minoreEcu < minoreImm);
    const bool piuNuova = !EModoBoot(ecu) && !piuVecchia && (maggioreEcu != maggioreImm || minoreEcu != minoreImm);
    const QString offerta = T(14) + QStringLiteral(" ") + didascaliaUpdate;
    if (incompiuto && !piuNuova) {
        // This ECU's update did not end: it may lack its production data or
        // configuration, so the fitter stays here until Update or Cancel.
        d.stato = StatoVersione::Incompiuto;
        d.messaggio = Accapo + T(VoceIncompiuto) + Accapo + Accapo + offerta;
        d.cmdUpdate = true;
        d.bloccaNavigazione = true;
        return d;
    }
    if (EModoBoot(ecu) || piuVecchia) {
        d.stato = StatoVersione::Richiesto;
        d.messaggio = Accapo + T(26);
        d.cmdUpdate = true;
        d.bloccaNavigazione = true;
        return d;
    }
    if (piuNuova) {
        d.stato = StatoVersione::EcuNuovaVersione;
        return d;
    }
    const int dataEcu = FirmwareAnno(ecu) * 10000 + FirmwareMese(ecu) * 100 + FirmwareGiorno(ecu);
    const int dataImm = FirmwareAnno(immagine) * 10000 + FirmwareMese(immagine) * 100 + FirmwareGiorno(immagine);
    if (dataEcu < dataImm) {
        d.stato = StatoVersione::Offerto;
        d.messaggio = T(22) + Accapo + Accapo + offerta;
        d.cmdUpdate = true;
    } else if (dataEcu > dataImm) {
        d.stato = StatoVersione::EcuPiuRecente;
        d.messaggio = Lingue.Voce(VoceFirmwarePiuRecente);
    } else {
        d.stato = StatoVersione::Aggiornato;
        d.messaggio = Accapo + T(23);
    }
    return d;
}

// --- image check ---------------------------------------------------------------------

std::vector<int32_t> BlocchiDaScrivere(const ImmagineFlash& immagine)
{
    std::vector<int32_t> blocchi;
    const int32_t base = immagine.Settori[0].Inizio;
    const qsizetype n = immagine.Byte.size();
    for (qsizetype off = 0; off + Blocco <= n; off += Blocco) {
        const QByteArrayView b(immagine.Byte.constData() + off, Blocco);
        if (std::any_of(b.begin(), b.end(), [](char c) { return static_cast<uint8_t>(c) != 0xFF; }))
            blocchi.push_back(base + static_cast<int32_t>(off));
    }
    return blocchi;
}

DifettoImmagine ControllaImmagine(const ImmagineDaScrivere& d)
{
    if (!d.immagine || d.idImmagine.size() != LunghezzaIdFirmware)
        return DifettoImmagine::NessunaImmagine;
    if (!d.sorgenteInvariata)
        return DifettoImmagine::FileCambiato;
    const ImmagineFlash& im = *d.immagine;
    if (d.indirizzi.isEmpty())
        return DifettoImmagine::NessunRecord;
    // A sector at address 0 is no sector: the records meant for it would
    // be left out of the image without a word.
    for (const SettoreFlash& s : im.Settori)
        if (s.Inizio == 0 && s.Fine != 0)
            return DifettoImmagine::SettoriErrati;
    if (im.Dimensione < 0 || (static_cast<int64_t>(im.Dimensione) + 1) % Blocco != 0
        || im.Byte.size() != static_cast<qsizetype>(im.Dimensione) + 1)
        return DifettoImmagine::DimensioneNonABlocchi;
    const std::vector<int32_t> blocchi = BlocchiDaScrivere(im);
    const bool inSettore = std::any_of(blocchi.begin(), blocchi.end(),
                                       [&](int32_t a) { return IndirizzoInFlash(a, im.Settori); });
    if (!inSettore)
        return DifettoImmagine::NessunBloccoInSettore;
    bool ok = false;
    const int32_t indirizzoId = im.IndirizzoId.toInt(&ok, 16);
    const int64_t indice = static_cast<int64_t>(indirizzoId) - im.Settori[0].Inizio;
    if (!ok || indice < 0 || indice + LunghezzaIdFirmware > im.Byte.size()
        || im.Byte.mid(static_cast<qsizetype>(indice), LunghezzaIdFirmware) != d.idImmagine)
        return DifettoImmagine::RecordFuoriPosto;
    // The record must lie wholly in the last block written: an update cut
    // short then leaves it blank and the ECU in boot mode.
    const int32_t ultimo = blocchi.back();
    if (indirizzoId < ultimo || indirizzoId + LunghezzaIdFirmware > ultimo + Blocco)
        return DifettoImmagine::RecordFuoriPosto;
    return DifettoImmagine::Nessuno;
}

QString TestoDifettoImmagine(DifettoImmagine difetto)
{
    switch (difetto) {
    case DifettoImmagine::Nessuno: return QString();
    case DifettoImmagine::NessunaImmagine: return QStringLiteral("---");
    case DifettoImmagine::NessunRecord: return T(VoceNessunRecord);
    case DifettoImmagine::DimensioneNonABlocchi: return T(VoceNonABlocchi);
    case DifettoImmagine::NessunBloccoInSettore: return T(VoceNessunBlocco);
    case DifettoImmagine::RecordFuoriPosto: return T(VoceRecordFuoriPosto);
    case DifettoImmagine::FileCambiato: return T(VoceFileCambiato);
    case DifettoImmagine::SettoriErrati: return T(VoceSettoriErrati);
    }
    return QString();
}

ImmagineFlash ImmagineProgramma()
{
    ImmagineFlash im;
    im.Settori = SettoriFlash;
    im.Dimensione = DimensioneFirmware;
    im.Byte = ImmagineFirmware;
    im.IndirizzoId = IndirizzoIdFirmware;
    return im;
}

bool AggiornamentoIncompiutoQui()
{
    const Messaggio* m5 = MessaggioN(MsgProduzione);
    return m5 && AggiornamentoIncompiutoDi(m5->Risposta);
}

bool FallimentoAggiornamentoInVista()
{
    return StatoComunicazione == 6 && !AggiornamentoFirmwareInCorso && esitoInVista.has_value();
}

void DimenticaEsitoAggiornamento() { esitoInVista.reset(); }

RischioChiusura RischioChiusuraFirmware()
{
    // The failure on the page knows more than the ECU record, which still
    // holds what the search found before the update.
    if (FallimentoAggiornamentoInVista()) {
        switch (esitoInVista->stato) {
        case StatoEcuDopo::ModoBoot:
            return RischioChiusura::SenzaFirmware;
        case StatoEcuDopo::LineaPersa:
            return esitoInVista->flashIncompleto ? RischioChiusura::SenzaFirmware : RischioChiusura::FirmwareIncerto;
        case StatoEcuDopo::SenzaConfigurazione:
            return RischioChiusura::ImpostazioniPerse;
        default:
            break;
        }
    }
    const Messaggio* id = MessaggioN(MsgIdFirmware);
    if (id && EModoBoot(id->Risposta) && StatoComunicazione != 4)
        return RischioChiusura::SenzaFirmware;
    if (!AggiornamentoIncompiutoQui()) {
        if (StatoComunicazione == 4)
            return RischioChiusura::Nessuno;
        const AvvisoBackup avviso = AvvisoBackupQui();
        if (avviso == AvvisoBackup::IlleggibileNuovo)
            return RischioChiusura::ProprietarioIgnoto;
        return avviso == AvvisoBackup::MarcatoreNonFile && id && id->Risposta == IdFirmwareImmagine
                   ? RischioChiusura::MarcatoreNonFile
                   : RischioChiusura::Nessuno;
    }
    // The image's firmware runs after an update that did not end: the
    // settings saved before it may not be back. Any other firmware was
    // never erased, and the ECU still holds its own settings.
    return id && id->Risposta == IdFirmwareImmagine ? RischioChiusura::ImpostazioniPerse
                                                    : RischioChiusura::RecordVecchio;
}

bool ChiusuraConfermataFirmware()
{
    int voce = 0;
    switch (RischioChiusuraFirmware()) {
    case RischioChiusura::Nessuno:
        return true;
    case RischioChiusura::SenzaFirmware:
        voce = VoceChiudereSenzaFirmware;
        break;
    case RischioChiusura::FirmwareIncerto:
        voce = VoceChiudereFirmwareIncerto;
        break;
    case RischioChiusura::ImpostazioniPerse:
        // An update that was to write the default template (a change of
        // version, or No at the boot-mode question) gives no settings back.
        if (StessoFile(ConfigurazioneIncompiuta(), PathConfigDefault))
            return Chiedi(T2(VoceChiudereSenzaModello), QMessageBox::Warning, QMessageBox::No);
        voce = VoceChiudereImpostazioniPerse;
        break;
    case RischioChiusura::RecordVecchio:
        voce = VoceChiudereRecordVecchio;
        break;
    case RischioChiusura::ProprietarioIgnoto:
        return Chiedi(T2(VoceChiudereProprietarioIgnoto), QMessageBox::Warning, QMessageBox::No);
    case RischioChiusura::MarcatoreNonFile:
        return Chiedi(T2(VoceChiudereMarcatoreNonFile) + Accapo + Nativo(PathAggiornamentoIncompiuto()) + Accapo + Accapo
                          + T2(VoceDaDireCarica) + Accapo + Nativo(ConfigurazioneDaNominare(PathAggiornamentoIncompiuto())),
                      QMessageBox::Warning, QMessageBox::No);
    }
    // Enter keeps the program open: a careless Enter must not leave the car
    // without the update it needs.
    return Chiedi(Lingue.Voce(voce), QMessageBox::Warning, QMessageBox::No);
}

void InstallaAggiornamentoFirmware()
{
    DimenticaEsitoAggiornamento();
    avvisiDetti.clear();
    Ciclo.AggiornamentoFirmwareIncompiuto = [] { return AggiornamentoIncompiutoQui(); };
    Ciclo.AvvisoAggiornamentoIncompiuto = [] { AvvisaBackupAllaConnessione(); };
}

AvvisoBackup AvvisoBackupQui()
{
    const QByteArray record = MessaggioN(MsgIdFirmware) ? MessaggioN(MsgIdFirmware)->Risposta : QByteArray();
    if (!AggiornamentoIncompiuto()) {
        // Something else at the marker's name tells nothing of the update
        // that left it: said as unreadable production data are, by what
        // the ECU behind the line runs.
        return MarcatoreNonFile() && !record.isEmpty() ? AvvisoBackup::MarcatoreNonFile : AvvisoBackup::Nessuno;
    }
    if (!LeggiBackupProduzione(PathBackupProduzione()).isEmpty()) {
        // Whose they are is known. Only a connected ECU has its production
        // data read in this connection to tell them apart; the update of
        // any other compares them itself, and asks.
        if (StatoComunicazione != 2 || !DatiEcuAttuali)
            return AvvisoBackup::Nessuno;
        return AggiornamentoIncompiutoQui() ? AvvisoBackup::Nessuno : AvvisoBackup::AltraEcu;
    }
    // Nobody can tell whose they are: what they would mean for this ECU
    // depends on what it runs.
    if (record.isEmpty())
        return AvvisoBackup::Nessuno;
    if (EModoBoot(record))
        return AvvisoBackup::IlleggibileBoot;
    return record == IdFirmwareImmagine ? AvvisoBackup::IlleggibileNuovo : AvvisoBackup::IlleggibileProprio;
}

QString TestoAvvisoBackup(AvvisoBackup avviso)
{
    const QString configurazione = Nativo(ConfigurazioneDaNominare(PathAggiornamentoIncompiuto()));
    switch (avviso) {
    case AvvisoBackup::Nessuno:
        return QString();
    case AvvisoBackup::AltraEcu:
        return Lingue.Voce(VoceAltraEcu) + Accapo + DescriviProduzione(LeggiBackupProduzione(PathBackupProduzione()))
               + Accapo + Accapo + T2(VoceAltraEcuNonTocca) + Accapo + configurazione;
    case AvvisoBackup::IlleggibileNuovo:
    case AvvisoBackup::IlleggibileBoot:
    case AvvisoBackup::IlleggibileProprio:
    case AvvisoBackup::MarcatoreNonFile:
        break;
    }
    QString testo = Lingue.Voce(VoceProduzioneIllegibile) + Accapo + Nativo(PathBackupProduzione()) + Accapo + Accapo;
    if (avviso == AvvisoBackup::MarcatoreNonFile) {
        CosaAlNome cosa = CosaAlNome::Niente;
        MarcatoreNonFile(&cosa);
        testo = T2(VoceMarcatoreNonFile) + Accapo + Nativo(PathAggiornamentoIncompiuto()) + Accapo
                + DescriviNonFile(cosa) + Accapo + Accapo;
        const QByteArray record = MessaggioN(MsgIdFirmware) ? MessaggioN(MsgIdFirmware)->Risposta : QByteArray();
        avviso = EModoBoot(record)                 ? AvvisoBackup::IlleggibileBoot
                 : record == IdFirmwareImmagine ? AvvisoBackup::IlleggibileNuovo
                                                  : AvvisoBackup::IlleggibileProprio;
    }
    if (avviso == AvvisoBackup::IlleggibileNuovo)
        return testo + T2(VoceSeQuestaNuovo) + Accapo + configurazione;
    if (avviso == AvvisoBackup::IlleggibileBoot)
        return testo + T2(VoceSeQuestaBoot) + Accapo + configurazione;
    return testo + T2(VoceSeQuestaPropria);
}

QString TestoImpostazioniDaDire(const QStringList& configurazioni)
{
    QString testo;
    for (const QString& c : configurazioni) {
        if (!testo.isEmpty())
            testo += Accapo + Accapo;
        testo += T2(VoceDaDire) + Accapo + Nativo(c);
        // Whose they are: the production data kept aside with them.
        QString prd = c;
        if (prd.endsWith(QLatin1String(".xar"), Qt::CaseInsensitive))
            prd = prd.chopped(4) + QStringLiteral(".prd");
        const QByteArray diChi = LeggiBackupProduzione(prd);
        if (!diChi.isEmpty())
            testo += Accapo + Accapo + T2(VoceDaDireDiChi) + Accapo + DescriviProduzione(diChi);
        testo += Accapo + Accapo + T2(VoceDaDireCarica) + Accapo + Nativo(c);
    }
    return testo;
}

void AvvisaBackupAllaConnessione()
{
    // The settings a change of version saved, left at their own name by a
    // cut after its update ended and before they went aside: moved aside
    // now, as that update would have, so that no later update saves over
    // them. With a marker there the update is still to be repeated, and its
    // repeat moves them.
    if (!AggiornamentoIncompiuto() && !MarcatoreNonFile()) {
        const QStringList elenco = ImpostazioniDaDire();
        if (std::any_of(elenco.begin(), elenco.end(),
                        [](const QString& c) { return StessoFile(c, PathBackupAggiornamento); })
            && BackupIncompiutiDaParte())
            DimenticaDaDire(PathBackupAggiornamento);
    }
    // A set a cut left aside before its update could name it: named now,
    // once, whatever the ECU behind the line. Names on the list that hold
    // nothing now (a move a cut stopped before it began, a set moved on
    // since) go unsaid.
    const QStringList daDire = ImpostazioniDaDire();
    const QString testo = TestoImpostazioniDaDire(daDire);
    if (!daDire.isEmpty())
        MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, Titolo());
    DimenticaDette(testo);
    const AvvisoBackup avviso = AvvisoBackupQui();
    if (avviso == AvvisoBackup::Nessuno)
        return;
    // Once per start for each ECU: by its production data when they were
    // read in this connection, else by its identification record.
    const Messaggio* m5 = MessaggioN(MsgProduzione);
    const Messaggio* id = MessaggioN(MsgIdFirmware);
    const QByteArray quale = StatoComunicazione == 2 && DatiEcuAttuali && m5 ? DatiDi(m5->Risposta)
                                                                            : (id ? id->Risposta : QByteArray());
    const QString chiave = QString::number(static_cast<int>(avviso)) + QLatin1Char(':')
                           + QString::fromLatin1(quale.toHex());
    if (avvisiDetti.contains(chiave))
        return;
    avvisiDetti.insert(chiave);
    MostraBox(TestoAvvisoBackup(avviso), QMessageBox::Ok,
              avviso == AvvisoBackup::AltraEcu || avviso == AvvisoBackup::IlleggibileProprio
                      || (avviso == AvvisoBackup::MarcatoreNonFile && !EModoBoot(id ? id->Risposta : QByteArray())
                          && (id ? id->Risposta : QByteArray()) != IdFirmwareImmagine)
                  ? QMessageBox::Information
                  : QMessageBox::Warning,
              Titolo());
}

// --- steps ---------------------------------------------------------------------------

bool MotoreFermoOra(const std::function<void(const QString&)>& lblMsg)
{
    const Messaggio* id = MessaggioN(MsgIdFirmware);
    if (id && EModoBoot(id->Risposta))
        return true; // the bootloader drives no engine and has no live values
    const QByteArray r = LeggiMessaggio(MsgLive);
    Messaggio* live = MessaggioN(MsgLive);
    if (r.isEmpty() || !live) {
        if (lblMsg)
            lblMsg(Messaggio2(VoceDatiIlleggibili, VoceInvariata));
        return false;
    }
    live->Risposta = r;
    DecodificaRisposta(r, *live);
    const bool chiave = live->NumeroCampi() > 37 && (live->Valore[37] & 0x1) != 0;
    const bool gira = live->NumeroCampi() > 32 && live->Valore[32] > 0;
    if (chiave || gira) {
        if (lblMsg)
            lblMsg(Lingue.Voce(VoceMotoreAcceso));
        return false;
    }
    return true;
}

QStringList CaricaAdrFlash() { return IndirizziRecordFirmware; }

bool EraseAllFlash()
{
    const QStringList indirizzi = CaricaAdrFlash();
    if (indirizzi.isEmpty()) {
        MostraBox(T(VoceNessunRecord), QMessageBox::Ok, QMessageBox::Warning, Titolo());
        return false;
    }
    bool marcato = false;
    for (const QString& a : indirizzi) {
        bool ok = false;
        const int32_t indirizzo = a.toInt(&ok, 16);
        if (ok && IndirizzoInFlash(indirizzo, SettoriFlash))
            marcato = true;
    }
    if (!marcato)
        return false;
    return Comando(CmdCancella, QByteArray(), 2 * AttesaPipe_usec);
}

QString WriteMemoryToTab(int32_t indirizzo)
{
    const int64_t inizio = static_cast<int64_t>(indirizzo) - SettoriFlash[0].Inizio;
    if (inizio < 0 || inizio + Blocco > ImmagineFirmware.size())
        return QStringLiteral("%KO");
    const QByteArray dati = ImmagineFirmware.mid(static_cast<qsizetype>(inizio), Blocco);
    if (std::all_of(dati.begin(), dati.end(), [](char c) { return static_cast<uint8_t>(c) == 0xFF; }))
        return QStringLiteral("%OK");
    QByteArray carico;
    carico.append('\0');
    carico.append(static_cast<char>((indirizzo >> 16) & 0xFF));
    carico.append(static_cast<char>((indirizzo >> 8) & 0xFF));
    carico.append(static_cast<char>(indirizzo & 0xFF));
    carico += dati;
    return Comando(CmdBlocco, carico, AttesaPipe_usec) ? QStringLiteral("%OK") : QStringLiteral("%KO");
}

namespace {

EsitoAggiornamento Fallito(StatoEcuDopo stato, const QString& messaggio, int blocchi = 0)
{
    return EsitoAggiornamento{stato, messaggio, blocchi};
}

QString MessaggioInvariata(int primo) { return Messaggio2(primo, VoceInvariata); }
// A backup of the update that could not be written: the name that refused
// (the file's own, or its temporary name) and why, nothing erased.
QString MessaggioNonSalvato(const QString& nomeEPerche)
{
    return Accapo + T(VoceBackupFallito) + Accapo + nomeEPerche + Accapo + T(VoceInvariata);
}
QString NomeEPerche(const ScritturaAtomica& s) { return Nativo(s.nome) + QStringLiteral(": ") + s.errore; }

// The saved settings an update was to write back into this ECU are not a
// file at their name (a folder, a link, a pipe, or nothing at all): what
// lies there is said before anything is written, with what each answer
// does. Yes writes the default configuration instead; No (Enter) sends
// nothing.
bool ConfermaSenzaImpostazioniSalvate(const QString& salvate)
{
    int numero = 0;
    const CosaAlNome cosa = GuardaNome(salvate, &numero);
    const QString cosaCe = cosa == CosaAlNome::Niente  ? T2(VoceSalvateNulla)
                           : cosa == CosaAlNome::Ignoto ? ErroreSistema(numero)
                                                        : DescriviNonFile(cosa);
    return Chiedi(T2(VoceSalvateNonFile) + Accapo + Nativo(salvate) + Accapo + cosaCe + Accapo + Accapo
                      + T2(VoceSalvateSi) + Accapo + Nativo(PathConfigDefault) + Accapo + Accapo + T2(VoceSalvateNo),
                  QMessageBox::Warning, QMessageBox::No);
}
QString MessaggioBoot() { return Messaggio2(VoceModoBoot, VoceRipeti); }
QString MessaggioSenzaConfigurazione(const QString& configurazione)
{
    // The default template is no saved configuration: the repeat writes it.
    return Accapo + T(VoceSenzaConfigurazione1) + Accapo
           + (StessoFile(configurazione, PathConfigDefault) ? T2(VoceRipetiScriveModello)
                                                              : T(VoceSenzaConfigurazione2))
           + Accapo + Nativo(configurazione);
}

// What answers the identification, asked for up to 10 s (a restart keeps
// the ECU silent for a while): the bootloader, the image's record byte for
// byte, the record the ECU had before the update, another one, or nobody;
// or nothing can be asked (the program closes: the communication process
// has gone).
enum class Identificazione { Immagine, Boot, Precedente, Altro, Muta, NonChiesta };
Identificazione Identifica(const QByteArray& recordPrima)
{
    const double fine = TempoUsec() + 10'000'000.0;
    while (true) {
        QByteArray r;
        const int32_t esito =
            InviaComando(CmdPipeTramaEcu, CreaTrama(0x41, 0x02, CmdIdentifica, QByteArray()), AttesaPipe_usec, r);
        if (esito == PipeOk && Confermato(CmdIdentifica)) {
            if (DatiRisposta == RecordModoBoot())
                return Identificazione::Boot;
            if (DatiDi(DatiRisposta) == IdFirmwareImmagine)
                return Identificazione::Immagine;
            return DatiDi(DatiRisposta) == recordPrima ? Identificazione::Precedente : Identificazione::Altro;
        }
        if (FlagChiusura == 1)
            return Identificazione::NonChiesta;
        if (TempoUsec() >= fine)
            return Identificazione::Muta;
        AttesaUsec(500000);
    }
}

QString MessaggioPrecedente() { return Accapo + Lingue.Voce(VoceFirmwarePrecedente) + Accapo + T(VoceRipeti); }

// How far the update got when a step failed.
enum class Punto {
    PrimaDellaCancellazione,    // the erase was not sent
    CancellazioneSenzaRisposta, // sent, not confirmed: it may or may not have run
    DopoLaCancellazione,        // confirmed
};

// Nobody answers: the line or the ECU's power is gone, and nothing tells
// what the ECU holds (the bootloader only answers once it is reached). The
// fitter checks the cable and the power, and repeats the update once the
// ECU answers.
QString MessaggioLineaPersa(Punto punto)
{
    QString m = Accapo + Lingue.Voce(VoceLineaPersa);
    if (punto == Punto::PrimaDellaCancellazione)
        m += Accapo + Lingue.Voce(VoceFirmwarePrecedente);
    else if (punto == Punto::CancellazioneSenzaRisposta)
        m += Accapo + Lingue.Voce(VoceForsePrimaDellaCancellazione);
    return m + Accapo + Lingue.Voce(VoceRipetiQuandoRisponde);
}

// A step after the prepare command failed: the message names what the ECU
// now runs, as its answer to the identification tells. An ECU that answers
// with the firmware it had was not erased and still holds its settings: the
// marker of backups taken by this attempt goes (`backupPropri`), so that the
// next update saves the settings afresh instead of writing these back.
EsitoAggiornamento Identificata(Punto punto, const QByteArray& recordPrima, const QString& configurazione,
                                int scritti, bool backupPropri);
EsitoAggiornamento DopoGuasto(Punto punto, const QByteArray& recordPrima, const QString& configurazione,
                              int scritti, bool backupPropri, bool flashIncompleto = false)
{
    EsitoAggiornamento e = Identificata(punto, recordPrima, configurazione, scritti, backupPropri);
    e.flashIncompleto = flashIncompleto;
    return e;
}

EsitoAggiornamento Identificata(Punto punto, const QByteArray& recordPrima, const QString& configurazione,
                                int scritti, bool backupPropri)
{
    AttesaEcu(false);
    const bool cancellata = punto == Punto::DopoLaCancellazione;
    const Identificazione chi = Identifica(recordPrima);
    if (backupPropri
        && (chi == Identificazione::Precedente || (chi == Identificazione::Immagine && !cancellata)))
        QFile::remove(PathAggiornamentoIncompiuto());
    switch (chi) {
    case Identificazione::Boot:
        return Fallito(StatoEcuDopo::ModoBoot, MessaggioBoot(), scritti);
    case Identificazione::Immagine:
        if (cancellata)
            return Fallito(StatoEcuDopo::SenzaConfigurazione, MessaggioSenzaConfigurazione(configurazione), scritti);
        return Fallito(StatoEcuDopo::FirmwarePrecedente, MessaggioPrecedente(), scritti);
    case Identificazione::Precedente:
        return Fallito(StatoEcuDopo::FirmwarePrecedente, MessaggioPrecedente(), scritti);
    case Identificazione::Altro:
        return Fallito(StatoEcuDopo::ModoBoot, Messaggio2(VoceProgrammazioneFallita, VoceRipeti), scritti);
    case Identificazione::Muta:
        return Fallito(StatoEcuDopo::LineaPersa, MessaggioLineaPersa(punto), scritti);
    case Identificazione::NonChiesta:
        break;
    }
    // Nothing could be asked: after a confirmed erase only the bootloader
    // can run; before it the old firmware may still run.
    if (cancellata)
        return Fallito(StatoEcuDopo::ModoBoot, MessaggioBoot(), scritti);
    if (punto == Punto::CancellazioneSenzaRisposta)
        return Fallito(StatoEcuDopo::FirmwarePrecedente,
                       Accapo + Lingue.Voce(VoceForsePrimaDellaCancellazione) + Accapo + T(VoceRipeti), scritti);
    return Fallito(StatoEcuDopo::FirmwarePrecedente, MessaggioPrecedente(), scritti);
}

// The question before the backups of another ECU's unfinished update are
// moved aside: that ECU named by its saved production data, or, when these
// cannot be read, the file named instead (never the ECU connected now).
bool ConfermaAltraEcu(const QByteArray& salvata)
{
    const QString quale = salvata.isEmpty()
                              ? Lingue.Voce(VoceProduzioneIllegibile) + Accapo + Nativo(PathBackupProduzione())
                              : Lingue.Voce(VoceAltraEcu) + Accapo + DescriviProduzione(salvata);
    return MostraBox(quale + Accapo + Accapo + Lingue.Voce(VoceAltraEcuSostituisci), QMessageBox::Yes | QMessageBox::No,
                     QMessageBox::Question, Titolo())
           == QMessageBox::Yes;
}

// Why this update kept an unfinished update's backups aside.
enum class DaParte {
    StessaEcu,   // this ECU's, which still ran a working firmware: its data were saved afresh
    AltraEcu,    // another ECU's
    Illeggibili, // their production data cannot be read
    RispostaNo,  // this ECU's, and the fitter chose the default configuration over them
    VersioneCambiata, // this ECU's settings from before the change of version this update made
    MarcatoreNonFile, // this ECU's, with something that is not a file at the marker's name
};

// The backups of an unfinished update (or the settings a change of version
// saved and did not write back) kept aside by this update: their new
// names, whose they are and what becomes of them.
QString TestoMessiDaParte(const QStringList& nuovi, DaParte perche, const QByteArray& salvata, bool finito)
{
    QStringList nomi;
    for (const QString& n : nuovi)
        nomi << Nativo(n);
    const bool versione = perche == DaParte::VersioneCambiata;
    QString testo = T2(versione ? VoceVersioneCambiataDaParte : VoceMessiDaParte) + Accapo + nomi.join(Accapo)
                    + Accapo + Accapo;
    switch (perche) {
    case DaParte::StessaEcu:
        return testo + T2(VoceDaParteStessaEcu);
    case DaParte::RispostaNo:
        // Said as it stands at the end: the template went in, or the update
        // stopped before it was whole in the ECU and its repeat writes it.
        if (finito)
            testo += T2(VoceDaParteRispostaNo) + Accapo + DescriviProduzione(salvata);
        else
            testo += T2(VoceDaParteRispostaNoInterrotto) + Accapo + Nativo(PathConfigDefault) + Accapo + Accapo
                     + T2(VoceDaParteAppartengono) + Accapo + DescriviProduzione(salvata);
        break;
    case DaParte::AltraEcu:
        testo += T2(VoceDaParteAltraEcu) + Accapo + DescriviProduzione(salvata);
        break;
    case DaParte::Illeggibili:
        testo += T2(VoceDaParteIllegibili);
        break;
    case DaParte::VersioneCambiata:
        testo += T2(VoceDaParteAppartengono) + Accapo + DescriviProduzione(salvata);
        break;
    case DaParte::MarcatoreNonFile:
        testo += T2(VoceDaParteMarcatoreNonFile) + Accapo + DescriviProduzione(salvata);
        break;
    }
    // The configuration those backups hold: the one the marker moved with
    // them names, else the configuration moved with them.
    QString marcatore, xar;
    for (const QString& n : nuovi) {
        if (n.endsWith(QLatin1String(".run"), Qt::CaseInsensitive))
            marcatore = n;
        if (n.endsWith(QLatin1String(".xar"), Qt::CaseInsensitive))
            xar = n;
    }
    QString configurazione = marcatore.isEmpty() ? QString() : PrimaRiga(marcatore);
    if (configurazione.isEmpty())
        configurazione = xar;
    if (!configurazione.isEmpty())
        testo += Accapo + Accapo + T2(versione ? VoceVersionePrecedenteAMano : VoceDaParteCaricaAMano) + Accapo
                 + Nativo(configurazione);
    return testo;
}

// The backups this update kept aside, said at its end.
struct MessiDaParte {
    QStringList nuovi;
    DaParte perche;
    QByteArray salvata;
};
std::optional<MessiDaParte> messiDaParte;

EsitoAggiornamento Esegui(const Barra& barra)
{
    // The image first: nothing is sent for an image that is not whole.
    const ImmagineFlash im = ImmagineProgramma();
    ImmagineDaScrivere daScrivere{&im, CaricaAdrFlash(), IdFirmwareImmagine, SorgenteFirmwareInvariata()};
    const DifettoImmagine difetto = ControllaImmagine(daScrivere);
    if (difetto != DifettoImmagine::Nessuno)
        return Fallito(StatoEcuDopo::ImmagineRifiutata, Accapo + T(VoceImmagineRifiutata) + Accapo
                                                            + TestoDifettoImmagine(difetto) + Accapo
                                                            + T(VoceInvariata));
    // The source carries its own preposition: Italian joins it to the
    // article ("dall'immagine"), a file name takes none.
    const QString sorgente = SorgenteFirmwareAvvio.FileEsterno
                                 ? Lingue.TestoSezione(MarcatoreTesti, TestiDalFile).arg(Nativo(SorgenteFirmwareAvvio.Path))
                                 : T(VoceImmagineIncorporata);
    if (MostraBox(T(VoceConferma).arg(VersioneFirmware(IdFirmwareImmagine), sorgente),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, Titolo())
        != QMessageBox::Yes)
        return Fallito(StatoEcuDopo::NonIniziato, QString());

    // Fresh values: the engine may have been started since Update.
    QString testoMotore;
    if (!MotoreFermoOra([&](const QString& t) { testoMotore = t; }))
        return Fallito(StatoEcuDopo::MotoreAcceso, testoMotore);

    barra.Passo(T(VoceLettura));
    barra.Visibile(true);
    barra.Imposta(45);

    const QByteArray recordEcu = MessaggioN(MsgIdFirmware) ? MessaggioN(MsgIdFirmware)->Risposta : QByteArray();
    const bool boot = EModoBoot(recordEcu);
    const bool cambiaVersione = boot || FirmwareMaggiore(recordEcu) != FirmwareMaggiore(IdFirmwareImmagine)
                                || FirmwareMinore(recordEcu) != FirmwareMinore(IdFirmwareImmagine);

    // Production data: a failed read changes nothing (message 5 included).
    const QByteArray produzione = LeggiMessaggio(MsgProduzione);
    if (produzione.isEmpty())
        return Fallito(StatoEcuDopo::Invariata, MessaggioInvariata(VoceDatiIlleggibili));
    Messaggio& m5 = *MessaggioN(MsgProduzione);
    m5.Risposta = produzione;
    DecodificaRisposta(produzione, m5);

    // Which production data and configuration go back after the flash. The
    // backups belong to the ECU whose production data "up.prd" holds.
    QByteArray produzioneDaScrivere = produzione;
    QString configurazione;
    const QByteArray salvata = LeggiBackupProduzione(PathBackupProduzione());
    const bool stessaEcu = !salvata.isEmpty() && DatiDi(salvata) == DatiDi(produzione);
    // Something that is not a file at the marker's name may be left by an
    // update that did not end: the backups beside it are kept aside as
    // those of one whose marker is a file, never saved over. Without any,
    // it is only in the way: the marker's write names it.
    const bool marcatoreNonFile = MarcatoreNonFile()
                                  && (NomeOccupato(PathBackupAggiornamento) || NomeOccupato(PathBackupProduzione()));
    const bool incompiuto = AggiornamentoIncompiuto() || marcatoreNonFile;
    const QString configurazioneIncompiuta = ConfigurazioneIncompiuta();
    // Another ECU's unfinished update: its backups are its only way back,
    // and they are not moved aside without the fitter's word.
    if (incompiuto && !stessaEcu && !ConfermaAltraEcu(salvata))
        return Fallito(StatoEcuDopo::NonIniziato, QString());
    // Fresh backups never overwrite those of an unfinished update, which
    // are moved aside first (`daParte`); `backupFallito` says why they
    // could not be.
    QString backupFallito;
    auto salvaProduzione = [&](bool daParte, DaParte perche) {
        QStringList messi;
        if (daParte && !BackupIncompiutiDaParte(&backupFallito, &messi)) {
            backupFallito = Accapo + Lingue.Voce(VoceNonMessiDaParte) + Accapo + backupFallito + Accapo
                            + T(VoceInvariata);
            return false;
        }
        if (!messi.isEmpty())
            messiDaParte = MessiDaParte{messi, perche, salvata};
        const ScritturaAtomica scritta = ScriviProduzione(PathBackupProduzione(), produzione);
        backupFallito = MessaggioNonSalvato(scritta.Riuscita() ? Nativo(PathBackupProduzione()) : NomeEPerche(scritta));
        return scritta.Riuscita() && LeggiBackupProduzione(PathBackupProduzione()) == produzione;
    };
    const DaParte diChi = stessaEcu ? (marcatoreNonFile ? DaParte::MarcatoreNonFile : DaParte::StessaEcu)
                          : salvata.isEmpty() ? DaParte::Illeggibili
                                              : DaParte::AltraEcu;
    // The unfinished backups give their settings back only to the ECU that
    // lost them: in boot mode (asked below), or running the image's firmware
    // after an update that did not end. An ECU that still answers with
    // another firmware (its old one: nothing was erased) holds settings
    // newer than those backups; it gets fresh ones.
    const bool riprendi = incompiuto && stessaEcu && !configurazioneIncompiuta.isEmpty() && !boot
                          && recordEcu == IdFirmwareImmagine;
    if (boot) {
        // No application to save from, and the backups of the update that
        // left it here are not overwritten.
        configurazione = PathConfigDefault;
        // The settings this ECU's backups hold: those its marker names
        // (under whatever name they lie), else the backup itself. A marker
        // that names the default template belongs to an update that was to
        // write the template anyway (a change of version): its repeat writes
        // it too, and there is nothing to choose.
        const QString salvate = incompiuto && !configurazioneIncompiuta.isEmpty() ? configurazioneIncompiuta
                                                                                  : PathBackupAggiornamento;
        const bool proprie = stessaEcu && !StessoFile(salvate, PathConfigDefault);
        const bool scelta = proprie && FileRegolare(salvate);
        // Something else at their name (or nothing, where a marker names
        // them): said, and the fitter decides before anything is written.
        if (proprie && !scelta && (incompiuto || NomeOccupato(salvate)) && !ConfermaSenzaImpostazioniSalvate(salvate))
            return Fallito(StatoEcuDopo::NonIniziato, QString());
        bool ripristina = false;
        if (scelta) {
            // The bootloader cannot tell which car it sits in, so the
            // fitter is asked, told what each answer writes; Enter writes
            // back the data of the car whose production data match, which
            // is the usual repeat.
            const QString domanda = T2(VoceBootTrovati) + Accapo + DescriviProduzione(salvata) + Accapo + Accapo
                                    + T2(VoceBootSi) + Accapo + Nativo(salvate) + Accapo + Accapo + T2(VoceBootNo)
                                    + Accapo + Nativo(PathConfigDefault) + Accapo + T2(VoceBootNoDaParte);
            ripristina = Chiedi(domanda, QMessageBox::Question, QMessageBox::Yes);
        }
        if (ripristina) {
            produzioneDaScrivere = salvata;
            configurazione = salvate;
        } else if (scelta) {
            // No: the customer's settings are kept aside under names the
            // box at the end gives, so that no later update takes them for
            // its own nor saves over them.
            if (!salvaProduzione(true, DaParte::RispostaNo))
                return Fallito(StatoEcuDopo::Invariata, backupFallito);
        } else if (!stessaEcu && !salvaProduzione(incompiuto, diChi)) {
            return Fallito(StatoEcuDopo::Invariata, backupFallito);
        }
    } else if (riprendi) {
        // The same ECU after an update that did not end: it holds the
        // factory state, the backups still hold the customer's data.
        produzioneDaScrivere = salvata;
        configurazione = configurazioneIncompiuta;
        // Only the regular file at the name the marker gives: a link there
        // may name any other file (the template, another car's).
        if (!StessoFile(configurazione, PathConfigDefault) && !FileRegolare(configurazione)) {
            if (!ConfermaSenzaImpostazioniSalvate(configurazione))
                return Fallito(StatoEcuDopo::NonIniziato, QString());
            configurazione = PathConfigDefault;
        }
    } else {
        if (!salvaProduzione(incompiuto, diChi))
            return Fallito(StatoEcuDopo::Invariata, backupFallito);
        QString perche;
        if (!SalvaConfigurazioneDaEcu(PathBackupAggiornamento, &perche))
            return Fallito(StatoEcuDopo::Invariata,
                           MessaggioNonSalvato(perche.isEmpty() ? Nativo(PathBackupAggiornamento) : perche));
        configurazione = cambiaVersione ? PathConfigDefault : PathBackupAggiornamento;
    }
    // Nothing is erased that could not be given back; a boot-mode ECU has
    // nothing to lose and is flashed even without its configuration file.
    // The settings kept for this car are read only as the regular file at
    // their name; the template as the program's other files.
    const bool modello = StessoFile(configurazione, PathConfigDefault);
    const LetturaFile lettura = modello ? LetturaFile::Comune : LetturaFile::Custodita;
    const bool senzaConfigurazione =
        configurazione.isEmpty() || !(modello ? EsisteFile(configurazione) : FileRegolare(configurazione));
    if (senzaConfigurazione && !boot)
        return Fallito(StatoEcuDopo::Invariata, Accapo + Lingue.Voce(VoceConfigurazioneMancante) + Accapo
                                                    + Nativo(configurazione) + Accapo + T(VoceInvariata));
    // The marker describes backups of this attempt (not those of an earlier
    // one, nor a boot-mode ECU's): an ECU found unerased after a failure
    // keeps its own settings, and the marker goes.
    const bool backupPropri = !boot && !riprendi;
    const ScritturaAtomica marcatore =
        ScriviFileAtomicoEsito(PathAggiornamentoIncompiuto(), configurazione.toUtf8() + "\r\n");
    if (!marcatore.Riuscita()) {
        // Written but not sure to outlast a cut: nothing is erased, and a
        // marker of this attempt's backups goes with it.
        if (marcatore.esito == EsitoScrittura::NonSincronizzata && backupPropri)
            QFile::remove(PathAggiornamentoIncompiuto());
        return Fallito(StatoEcuDopo::Invariata, MessaggioNonSalvato(NomeEPerche(marcatore)));
    }
    auto primaDellaCancellazione = [&](const QString& messaggio) {
        if (backupPropri)
            QFile::remove(PathAggiornamentoIncompiuto());
        return Fallito(StatoEcuDopo::Invariata, messaggio);
    };

    barra.Passo(T(VocePreparazione));
    if (!AttesaEcu(true))
        return primaDellaCancellazione(MessaggioInvariata(VoceDatiIlleggibili));
    barra.Cresci(6);
    if (!Comando(CmdPrepara, QByteArray(), AttesaPipe_usec)) {
        // A refusal (status 04) leaves the application running; without a
        // reply the identification tells where the ECU is.
        if (StatoEcu == 1 && DatiRisposta.size() >= 6 && DatiRisposta[4] != 0)
            return primaDellaCancellazione(MessaggioInvariata(VoceProgrammazioneFallita));
        return DopoGuasto(Punto::PrimaDellaCancellazione, recordEcu, configurazione, 0, backupPropri);
    }

    barra.Passo(T(VoceCancellazione));
    barra.Cresci(6);
    if (!EraseAllFlash())
        return DopoGuasto(Punto::CancellazioneSenzaRisposta, recordEcu, configurazione, 0, backupPropri);
    // From here until the restart is confirmed the flash holds no whole firmware.
    if (!AttesaEcu(false))
        return DopoGuasto(Punto::DopoLaCancellazione, recordEcu, configurazione, 0, backupPropri, true);

    barra.Passo(T(VoceScrittura));
    const int fondo = barra.Fondo();
    int scritti = 0;
    bool blocchiOk = true;
    for (int64_t offset = 0; offset <= DimensioneFirmware; offset += Blocco) {
        if (WriteMemoryToTab(SettoriFlash[0].Inizio + static_cast<int32_t>(offset)) != QLatin1String("%OK")) {
            blocchiOk = false;
            break;
        }
        ++scritti;
        if (DimensioneFirmware > 0)
            barra.Imposta(static_cast<int>((fondo - 90) * offset / DimensioneFirmware));
    }
    barra.Passo(T(VoceRiavvio));
    barra.Lampeggia(10);
    if (!blocchiOk)
        return DopoGuasto(Punto::DopoLaCancellazione, recordEcu, configurazione, scritti, backupPropri, true);

    if (!AttesaEcu(true) || !Comando(CmdRiavvio, QByteArray(), AttesaPipe_usec))
        return DopoGuasto(Punto::DopoLaCancellazione, recordEcu, configurazione, scritti, backupPropri, true);
    if (!AttesaEcu(false))
        return DopoGuasto(Punto::DopoLaCancellazione, recordEcu, configurazione, scritti, backupPropri);
    barra.Lampeggia(130);
    barra.Passo(T(VoceRipristino));
    barra.Imposta(45);

    // The restart was confirmed: the new firmware runs unless the
    // bootloader (or another record) answers.
    switch (Identifica(recordEcu)) {
    case Identificazione::Immagine:
        break;
    case Identificazione::Boot:
        return Fallito(StatoEcuDopo::ModoBoot, MessaggioBoot(), scritti);
    case Identificazione::Muta:
        return Fallito(StatoEcuDopo::LineaPersa, MessaggioLineaPersa(Punto::DopoLaCancellazione), scritti);
    case Identificazione::NonChiesta:
        return Fallito(StatoEcuDopo::SenzaConfigurazione, MessaggioSenzaConfigurazione(configurazione), scritti);
    case Identificazione::Precedente:
    case Identificazione::Altro:
        return Fallito(StatoEcuDopo::ModoBoot, Messaggio2(VoceProgrammazioneFallita, VoceRipeti), scritti);
    }

    // Production data, stored, read back and compared.
    bool produzioneOk = Comando(CmdProduzione, DatiDi(produzioneDaScrivere), AttesaPipe_usec);
    if (produzioneOk)
        produzioneOk = AttesaEcu(true) && Comando(CmdMemorizza, QByteArray(), AttesaPipe_usec);
    produzioneOk = AttesaEcu(false) && produzioneOk;
    if (produzioneOk) {
        const QByteArray riletta = LeggiMessaggio(MsgProduzione);
        produzioneOk = !riletta.isEmpty() && DatiDi(riletta) == DatiDi(produzioneDaScrivere);
        if (!riletta.isEmpty()) {
            m5.Risposta = riletta;
            DecodificaRisposta(riletta, m5);
        }
    }

    // The configuration, also after a failed production write, then read
    // back: a setting that did not come back is never reported as success.
    bool configurazioneOk = true;
    QStringList diverse;
    if (!senzaConfigurazione) {
        RichiestaPendente = 18;
        ErroreConfigurazioneSegnalato = false;
        try {
            configurazioneOk = ScriviConfigurazioneInEcu(configurazione, lettura);
            if (configurazioneOk)
                diverse = SezioniNonRipristinate(configurazione, lettura);
        } catch (const std::exception&) {
            configurazioneOk = false;
        }
        // Nothing waits for the dispatcher when the new connection is made: a
        // request from before the flash would act on the new firmware's data.
        RichiestaPendente = 0;
    }

    if (!produzioneOk)
        return Fallito(StatoEcuDopo::SenzaConfigurazione,
                       Messaggio2(VoceProduzione1, VoceProduzione2) + Accapo + Nativo(PathBackupProduzione()),
                       scritti);
    if (!configurazioneOk)
        return Fallito(StatoEcuDopo::SenzaConfigurazione, MessaggioSenzaConfigurazione(configurazione), scritti);
    if (!diverse.isEmpty())
        return Fallito(StatoEcuDopo::SenzaConfigurazione,
                       Accapo + Lingue.Voce(VoceImpostazioniDiverse) + Accapo + diverse.join(QLatin1Char(' ')) + Accapo
                           + Lingue.Voce(VoceCaricaAMano) + Accapo + Nativo(configurazione),
                       scritti);

    // The settings saved before a change of version that nothing writes
    // back (below): on the list of sets not named yet before the marker,
    // which names the template, goes; from then until the box that names
    // them nothing else would.
    const bool versioneCambiata = !senzaConfigurazione && StessoFile(configurazione, PathConfigDefault)
                                  && (!boot || stessaEcu) && FileRegolare(PathBackupAggiornamento);
    if (versioneCambiata)
        AggiungiDaDire(PathBackupAggiornamento);
    // The update has ended: its marker goes first. Until then a cut leaves
    // it to be repeated, and the repeat needs "up.prd" at its name.
    QFile::remove(PathAggiornamentoIncompiuto());
    QString fatto = Accapo + T(VoceCompletato);
    if (senzaConfigurazione)
        fatto += Accapo + Lingue.Voce(VoceNessunaConfigurazione) + Accapo + Nativo(configurazione);
    // The default template went in while the settings saved from this car
    // before the change of version lie beside it: nothing writes them back,
    // and the next update would save over them. Only now is it known that
    // they are this car's and were not written back (nothing on disk tells
    // them later from a backup already written back), so they are kept
    // aside now, as a No at the boot-mode question keeps them, and the
    // names are said only once the settings lie there. The reconnection
    // soon replaces the page's message, so a box says it too.
    else if (versioneCambiata) {
        const QByteArray diChi = LeggiBackupProduzione(PathBackupProduzione());
        QStringList messi;
        QString perche;
        if (BackupIncompiutiDaParte(&perche, &messi)) {
            // Named now under their new name, which the move put on the list.
            DimenticaDaDire(PathBackupAggiornamento);
            avvisoImpostazioniSalvate = TestoMessiDaParte(messi, DaParte::VersioneCambiata, diChi, true);
        } else {
            // A file held by another program: the settings are said where
            // they lie, at their name (which the next update saves over)
            // or under the new name a move that could not go back left.
            if (FileRegolare(PathBackupAggiornamento))
                avvisoImpostazioniSalvate = T2(VoceVersioneCambiata) + Accapo + Nativo(PathBackupAggiornamento)
                                            + Accapo + Accapo;
            avvisoImpostazioniSalvate += T2(VoceVersioneCambiataNonMessi) + Accapo + perche;
        }
        fatto += Accapo + avvisoImpostazioniSalvate;
    }
    return EsitoAggiornamento{StatoEcuDopo::Aggiornata, fatto, scritti};
}

} // namespace

EsitoAggiornamento AggiornamentoFirmware(const VistaAggiornamento& vista)
{
    DimenticaEsitoAggiornamento();
    messiDaParte.reset();
    avvisoImpostazioniSalvate.clear();
    InCorso inCorso;
    const Barra barra{vista};
    EsitoAggiornamento esito;
    try {
        esito = Esegui(barra);
    } catch (const std::exception&) {
        esito = Fallito(StatoEcuDopo::ModoBoot, MessaggioBoot());
    }
    barra.Visibile(false);
    barra.Passo(QString());
    // A failed configuration write asks for a search: the page's Cancel (or
    // the success's own end step) asks for it, so that state 6 lasts until
    // the fitter has read the message.
    FlagRicercaEcu = 0;
    // A failure stays on the page until Cancel: the close asks meanwhile,
    // saying what the car is left with. After a success, or with nothing
    // sent, the page is not waiting on a failure.
    if (esito.stato != StatoEcuDopo::Aggiornata && esito.stato != StatoEcuDopo::NonIniziato
        && esito.stato != StatoEcuDopo::MotoreAcceso)
        esitoInVista = esito;
    // Backups kept aside are said whatever came after: where they are now,
    // and that no update uses them.
    // Once a box has named them, they are off the list of sets not named
    // yet.
    if (messiDaParte) {
        const QString testo = TestoMessiDaParte(messiDaParte->nuovi, messiDaParte->perche, messiDaParte->salvata,
                                                esito.stato == StatoEcuDopo::Aggiornata);
        MostraBox(testo, QMessageBox::Ok, QMessageBox::Information, Titolo());
        DimenticaDette(testo);
        messiDaParte.reset();
    }
    if (!avvisoImpostazioniSalvate.isEmpty()) {
        const QString testo = T(VoceCompletato) + Accapo + avvisoImpostazioniSalvate;
        MostraBox(testo, QMessageBox::Ok, QMessageBox::Information, Titolo());
        DimenticaDette(testo);
        avvisoImpostazioniSalvate.clear();
    }
    // The communication process is gone: say what the ECU holds before the
    // program closes (it closes at the next tick).
    if (FlagChiusura == 1 && esito.stato != StatoEcuDopo::Aggiornata) {
        MostraBox(esito.messaggio.trimmed(), QMessageBox::Ok, QMessageBox::Critical, Titolo());
        StatoComunicazione = 0;
    }
    return esito;
}
