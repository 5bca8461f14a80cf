#include "cycle/RicercaEcu.h"

#include "core/Codec.h"
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabellaRetta.h"
#include "ecu/Transazione.h"

#include <QFile>
#include <array>
#include <cmath>
#include <exception>

namespace {

// Dictionary entries of the search window and of the firmware check.
constexpr int VoceTitoloApplicazione = 0;
constexpr int VoceFirmwareNuovo1 = 39;
constexpr int VoceFirmwareNuovo2 = 40;
constexpr int VocePortaSeriale = 45;
constexpr int VocePortaUsb = 46;
constexpr int VoceRicerca = 48;
constexpr int VoceLettura = 49;
constexpr int VoceLetturaCompleta = 56;

// Function keys of the key column: the general, firmware and miscellaneous pages.
constexpr int TastoGenerale = 0;
constexpr int TastoFirmware = 3;
constexpr int TastoMisc = 4;
constexpr int TabFirmware = 9;
constexpr int TabMisc = 10;
constexpr int PaginaFirmware = 13;
constexpr int SchedaMappaCompleta = 12;

// The messages the chain reads before the map, and after it.
constexpr std::array<int, 8> MessaggiPrimaDellaMappa{MsgStato, MsgConfigurazione, MsgProduzione,
                                                    MsgRitardiCommutazione, MsgCompRiduttore,
                                                    MsgCompGas, MsgCompPressione, MsgCompSmagrimento};
constexpr std::array<int, 4> MessaggiDopoLaMappa{MsgLambda, MsgObd, MsgObd2, MsgStrategia};
// The installation order; message 15 goes in after the rpm factor and the map unit.
constexpr std::array<int, 12> MessaggiInstallati{MsgLive, MsgStato, MsgConfigurazione, MsgProduzione,
                                                MsgRitardiCommutazione, MsgCompRiduttore, MsgCompGas,
                                                MsgCompPressione, MsgCompSmagrimento, MsgLambda,
                                                MsgObd, MsgObd2};

// A window operation that fails must not end the search.
template <typename F, typename... A>
void ChiamaSicuro(const F& hook, A&&... a)
{
    try {
        Chiama(hook, std::forward<A>(a)...);
    } catch (const std::exception&) {
    }
}

Messaggio* MessaggioN(int n)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return nullptr;
    return &Messaggi[static_cast<size_t>(n)];
}

int32_t Campo(int messaggio, int campo)
{
    const Messaggio* m = MessaggioN(messaggio);
    if (m && campo >= 0 && campo < m->NumeroCampi())
        return m->Valore[static_cast<size_t>(campo)];
    return 0;
}

void ImpostaCampo(int messaggio, int campo, int32_t valore)
{
    Messaggio* m = MessaggioN(messaggio);
    if (m && campo >= 0 && campo < m->NumeroCampi())
        m->Valore[static_cast<size_t>(campo)] = valore;
}

QByteArray TramaBoot() { return HexInStringa(QString::fromLatin1(RispostaModoBoot)); }

// One message read as the search does it (pipe command 6 with the message's
// read request); the reply frame is kept in *salvata only on success.
int32_t LeggiMessaggioRicerca(int n, QByteArray* salvata)
{
    const Messaggio* m = MessaggioN(n);
    if (!m)
        return PipeNessunaRisposta;
    QByteArray grezza;
    const int32_t esito = InviaComando(CmdPipeTramaEcu, HexInStringa(m->Richiesta), AttesaPipe_usec, grezza);
    if (esito != PipeOk)
        return esito;
    // A reply too short for the message is a failed read, as in the writers.
    if (!RispostaCopreCampi(DatiRisposta, *m))
        return PipeDatiCorti;
    *salvata = DatiRisposta;
    return esito;
}

QString TitoloPorta(int32_t porta)
{
    if (porta == 0)
        return Lingue.Voce(VoceRicerca) + Lingue.Voce(VocePortaUsb);
    return Lingue.Voce(VoceRicerca) + Lingue.Voce(VocePortaSeriale) + QString::number(porta);
}

// Everything one successful reading brings, held until the installation.
struct LetturaEcu {
    std::array<QByteArray, 16> risposte; // by message number
    TipoMappa mappa;
    TipoMatSoglie blocco{};
    TipoVettoreRpm vettoreRpm{};
    TipoVettoreTinj vettoreTinj{};
};

enum class EsitoTentativo { Letto, Riprova, Boot, VersioneDiversa };

// The boot frame as the ECU record: no live values either, and no OBD for
// the communication process to poll. A polling left on from before the
// update would send the bootloader, for as long as the firmware page waits,
// a request it does not know and never answers, and the link would call the
// ECU silent; the polling starts again once the ECU runs with OBD on.
void RegistraModoBoot()
{
    FermaPollingObd();
    if (Messaggio* id = MessaggioN(MsgIdFirmware))
        id->Risposta = TramaBoot();
    ImpostaCampo(MsgLive, 37, 0);
    ImpostaCampo(MsgLive, 32, 0);
    RicercaHaIdentificato = true;
}

// The reading of an ECU that answered the port opening: identification,
// message 1, the version gate, then the chain. Only a record read in this
// attempt passes the gate; a failed identification is a failed attempt.
EsitoTentativo LeggiEcu(LetturaEcu& l)
{
    ChiamaSicuro(Pagine.FrmRicercaPorta_LblTitolo, Lingue.Voce(VoceLettura));
    AttesaUsec(500000);

    const Messaggio* id = MessaggioN(MsgIdFirmware);
    if (!id)
        return EsitoTentativo::Riprova;
    QByteArray grezza;
    int32_t stato = InviaComando(CmdPipeTramaEcu, HexInStringa(id->Richiesta), AttesaPipe_usec, grezza);
    if (stato != PipeOk)
        return EsitoTentativo::Riprova;
    if (DatiRisposta == TramaBoot()) {
        // The application went away between the probe and the identification.
        RegistraModoBoot();
        return EsitoTentativo::Boot;
    }
    // Header (0x42, 0x01, length, command, status) and checksum off: the record.
    const QByteArray record = DatiRisposta.chopped(1).mid(5);
    if (record.size() < 6)
        return EsitoTentativo::Riprova; // no version and date to compare
    MessaggioN(MsgIdFirmware)->Risposta = record;
    RicercaHaIdentificato = true;
    stato = LeggiMessaggioRicerca(MsgLive, &l.risposte[MsgLive]);

    if (FirmwareMaggiore(record) != FirmwareMaggiore(IdFirmwareImmagine)
        || FirmwareMinore(record) != FirmwareMinore(IdFirmwareImmagine))
        return EsitoTentativo::VersioneDiversa;

    for (int n : MessaggiPrimaDellaMappa)
        if (stato == PipeOk)
            stato = LeggiMessaggioRicerca(n, &l.risposte[static_cast<size_t>(n)]);
    if (stato == PipeOk)
        stato = LeggiMappa(l.mappa, l.blocco);
    for (int n : MessaggiDopoLaMappa)
        if (stato == PipeOk)
            stato = LeggiMessaggioRicerca(n, &l.risposte[static_cast<size_t>(n)]);
    if (stato == PipeOk)
        stato = LeggiScriviAssi(l.vettoreRpm, l.vettoreTinj, false);
    return stato == PipeOk ? EsitoTentativo::Letto : EsitoTentativo::Riprova;
}

void InstallaMessaggio(int n, const QByteArray& risposta)
{
    Messaggio* m = MessaggioN(n);
    if (!m)
        return;
    m->Risposta = risposta;
    DecodificaRisposta(risposta, *m);
}

void Installa(const LetturaEcu& l)
{
    for (int n : MessaggiInstallati)
        InstallaMessaggio(n, l.risposte[static_cast<size_t>(n)]);
    // Everything shown of the ECU from now on was read in this connection.
    ValoriLiveRicevuti(FonteLive::Ecu);
    DatiEcuAttuali = true;
    IdFirmwareCopie = MessaggioN(MsgIdFirmware)->Risposta;
    Transazione::DimenticaRiletture(); // every message has just been read
    FattoreRpm = CalcolaFattoreRpm(Campo(MsgConfigurazione, 1), Campo(MsgConfigurazione, 0));
    AggiornaPassoCorrezione();
    InstallaMessaggio(MsgStrategia, l.risposte[MsgStrategia]);
    CopiaMappa(l.mappa, MappaCorrezione);
    MatSoglie = l.blocco;
    EstraiTabellaDaMappa(l.mappa, TabellaCorrezioni);
    VettoreAsseRpm = l.vettoreRpm;
    VettoreAsseTinj = l.vettoreTinj;
    ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, -1);
    // The map grids show the map just read and withdraw Undo, whatever page is in front.
    ChiamaSicuro(Pagine.FrmMatrix_MappaSostituita);
    ChiamaSicuro(Pagine.FrmMatSim_MappaSostituita);
    ChiamaSicuro(Pagine.FrmRetta_MappaSostituita);
    if (SchedaCorrente == SchedaMappaCompleta) {
        ChiamaSicuro(Pagine.FrmMatrix_CaricaAssiInMatrice);
        ChiamaSicuro(Pagine.FrmMatSim_CaricaAssiInMatrice);
    }
}

// About a second of the full bar blinking, ending as it started.
void SegnaleCompletamento()
{
    ChiamaSicuro(Pagine.FrmRicercaPorta_LblTitolo, Lingue.Voce(VoceLetturaCompleta));
    ChiamaSicuro(Pagine.FrmRicercaPorta_Timer1, false);
    ChiamaSicuro(Pagine.FrmRicercaPorta_BarraPiena);
    for (int i = 0; i < 10; ++i) {
        ChiamaSicuro(Pagine.FrmRicercaPorta_InvertiBarra);
        AttesaUsec(100000);
    }
    ChiamaSicuro(Pagine.FrmRicercaPorta_LblTitolo, Lingue.Voce(VoceRicerca));
}

void Preparazione()
{
    ChiamaSicuro(Pagine.MDIFrm_Clessidra, true);
    ChiamaSicuro(Pagine.FrmSchermate_Visibile, false);
    ChiamaSicuro(Pagine.FrmGenerale_Visibile, false);
    ChiamaSicuro(Pagine.Frmtasti_Visibile, false);
    ChiamaSicuro(Pagine.FrmBar_Visibile, false);
    ChiamaSicuro(Pagine.FrmCommutatore_Visibile, false);
    ChiamaSicuro(Pagine.FrmSchermate_Visibile, false);
    ChiamaSicuro(Pagine.FrmMisc_Visibile, false);
    ChiamaSicuro(Pagine.FrmLogger_Visibile, false);
    ChiamaSicuro(Pagine.OmbraPagina_Visibile, false);
    ChiamaSicuro(Pagine.CornicePagina_Visibile, false);
    ChiamaSicuro(Pagine.FrmCompensa_Visibile, false);
    ChiamaSicuro(Pagine.FrmRicercaPorta_Visibile, true);
    ChiamaSicuro(Pagine.FrmRicercaPorta_Timer1, true);
}

bool TastoSelezionato(int tasto)
{
    try {
        return Pagine.Frmtasti_OptButValore && Pagine.Frmtasti_OptButValore(tasto);
    } catch (const std::exception&) {
        return false;
    }
}

void PassiDiChiusura()
{
    ChiamaSicuro(Pagine.FrmGenerale_Visibile, true);
    ChiamaSicuro(Pagine.Frmtasti_Visibile, true);
    ChiamaSicuro(Pagine.FrmBar_Visibile, true);
    ChiamaSicuro(Pagine.FrmCommutatore_Visibile, true);
    ChiamaSicuro(Pagine.FrmSchermate_Visibile, true);
    ChiamaSicuro(Pagine.FrmRicercaPorta_Visibile, false);
    ChiamaSicuro(Pagine.OmbraPagina_Visibile, true);
    ChiamaSicuro(Pagine.CornicePagina_Visibile, true);
    ChiamaSicuro(Pagine.FrmRicercaPorta_Timer1, false);

    // The firmware and miscellaneous pages stay in front; every other page
    // gives way to the general page. Another key goes first, so the wanted
    // key's selection runs even when it is selected already. A key leaves
    // the tab strip on its first tab ("General"): the strip is then moved to
    // the tab of the page in front, so that the two agree (the strip's
    // click selects that page once more).
    if (TastoSelezionato(TastoFirmware)) {
        ChiamaSicuro(Pagine.Frmtasti_OptBut, TastoMisc, true);
        ChiamaSicuro(Pagine.Frmtasti_OptBut, TastoFirmware, true);
        ChiamaSicuro(Pagine.FrmSchermate_TabCorrente, TabFirmware);
    } else if (TastoSelezionato(TastoMisc)) {
        ChiamaSicuro(Pagine.Frmtasti_OptBut, TastoFirmware, true);
        ChiamaSicuro(Pagine.Frmtasti_OptBut, TastoMisc, true);
        ChiamaSicuro(Pagine.FrmSchermate_TabCorrente, TabMisc);
    } else {
        ChiamaSicuro(Pagine.Frmtasti_OptBut, TastoMisc, true);
        ChiamaSicuro(Pagine.Frmtasti_OptBut, TastoGenerale, true);
    }

    // Lambda boxes only for a probe type found past the table's first entry.
    ChiamaSicuro(Pagine.FrmBar_LambdaVisibile,
                 CercaSondaLambda(static_cast<int16_t>(Campo(MsgConfigurazione, 38))) > 0);

    ChiamaSicuro(Pagine.MDIFrm_AbilitaDisabilitaForm, true);
    ChiamaSicuro(Pagine.MDIFrm_Clessidra, false);
    ChiamaSicuro(Pagine.FrmBar_Form_Resize);
}

} // namespace

bool LeggiPortaFissa(const QString& path, int32_t* porta)
{
    if (!EsisteFile(path))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray riga = f.readLine();
    while (riga.endsWith('\n') || riga.endsWith('\r'))
        riga.chop(1);
    bool numero = false;
    const double valore = QString::fromLatin1(riga).trimmed().toDouble(&numero);
    // One byte carries the port to the communication process.
    if (!numero || !std::isfinite(valore) || valore < 0 || valore > 255)
        return false;
    *porta = static_cast<int32_t>(ArrotondaPari(valore));
    return true;
}

void RicercaEcu()
{
    RicercaHaIdentificato = false;
    // Settings still waiting to be written were made from the values of the
    // ECU read before: whatever ECU this search finds, they are not sent.
    SvuotaModifiche(ModificheMessaggio14);
    Preparazione();
    FlagOffline = 0;

    // A communication process that could not be started: the start-up has
    // said so; the program works offline instead of waiting on a pipe that
    // no process reads.
    if (ProcessoComAttivo()) {
        ProcessoComVistoAttivo = true;
    } else if (!ProcessoComVistoAttivo) {
        FlagOffline = 1;
        PassiDiChiusura();
        return;
    }
    // Without a usable message table (the start-up has said so) nothing
    // could be asked or understood: offline, without a search.
    if (!ErroreTabellaMessaggi.isEmpty()) {
        FlagOffline = 1;
        PassiDiChiusura();
        return;
    }

    int32_t porta = 0;
    bool portaFissa = false;
    try {
        portaFissa = LeggiPortaFissa(PathPortCom, &porta);
    } catch (const std::exception&) {
    }
    // A number the link cannot open would bring the same refusal at every
    // attempt: it fixes no port (the file is left as it is).
    if (portaFissa && porta > UltimaPortaCom)
        portaFissa = false;
    if (!portaFissa)
        porta = 0;

    size_t famiglia = 0;
    QByteArray grezza;
    InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, grezza);
    ChiamaSicuro(Pagine.FrmMisc_ElencaPorteDisponibili, SoloUsb);

    const QByteArray boot = TramaBoot();
    LetturaEcu lettura;
    bool connesso = false;
    while (true) {
        ChiamaSicuro(Pagine.FrmRicercaPorta_Timer1, true);
        ChiamaSicuro(Pagine.FrmRicercaPorta_LblTitolo, TitoloPorta(porta));
        const QByteArray voceFamiglia = famiglia < ElencoFirmware.size() ? ElencoFirmware[famiglia] : QByteArray();
        InviaComando(CmdPipeFamigliaFirmware, voceFamiglia, AttesaPipe_usec, grezza);
        const int32_t stato =
            InviaComando(CmdPipeApriPorta, QByteArray(1, static_cast<char>(porta & 0xFF)), AttesaPipe_usec, grezza);

        // The bootloader answers the port's probe: nothing more to read.
        if (grezza.size() >= 8 + boot.size() && grezza.right(boot.size()) == boot) {
            RegistraModoBoot();
            break;
        }

        const bool risposto = stato == PipeOk && StatoEcu == 1;
        if (FlagOffline == 1 || FlagChiusura == 1)
            break;
        if (!risposto) {
            // Without a device (the interface not plugged in) the attempts
            // would follow each other as fast as both processes can go:
            // a pause, during which STOP and the close still work.
            AttesaUsec(PausaTraTentativiUsec);
            if (FlagOffline == 1 || FlagChiusura == 1)
                break;
            if (famiglia + 1 < ElencoFirmware.size()) {
                ++famiglia;
            } else {
                famiglia = 0;
                if (!portaFissa) {
                    ++porta;
                    if (porta > UltimaPortaCom || SoloUsb)
                        porta = 0;
                }
            }
            continue;
        }

        // The ECU's values are about to replace the copies: changes made
        // offline and not saved are not lost without a word.
        if (!ChiediPrimaDiSostituireCopie())
            break;
        const EsitoTentativo esito = LeggiEcu(lettura);
        if (esito == EsitoTentativo::Boot || esito == EsitoTentativo::VersioneDiversa)
            break;
        if (esito == EsitoTentativo::Riprova)
            continue; // same port and family, from the opening of the port
        Installa(lettura);
        connesso = true;
        break;
    }

    if (connesso) {
        SegnaleCompletamento();
        StatoComunicazione = 2;
        PrimoAvvio = 0;
    }
    PassiDiChiusura();
}

namespace {

// The firmware page to the front: F6, then its tab. A selection by code that
// finds the key and the tab already chosen runs no click, so the page is
// then selected here, which decides it (and its lock) anew.
void MostraPaginaFirmware()
{
    bool giaScelta = false;
    try {
        giaScelta = TastoSelezionato(TastoFirmware) && Pagine.FrmSchermate_Tab
                    && Pagine.FrmSchermate_Tab() == TabFirmware;
    } catch (const std::exception&) {
    }
    Chiama(Pagine.Frmtasti_OptBut, TastoFirmware, true);
    Chiama(Pagine.FrmSchermate_TabCorrente, TabFirmware);
    if (giaScelta)
        Chiama(Pagine.MDIFrm_SelezioneScheda, PaginaFirmware);
}

} // namespace

void VerificaFirmware(const QByteArray& immagine, const QByteArray& ecu)
{
    const int16_t maggioreEcu = FirmwareMaggiore(ecu);
    const int16_t minoreEcu = FirmwareMinore(ecu);
    const int16_t maggioreImm = FirmwareMaggiore(immagine);
    const int16_t minoreImm = FirmwareMinore(immagine);

    if (ecu == TramaBoot() || (maggioreEcu == maggioreImm && minoreEcu < minoreImm) || maggioreEcu < maggioreImm) {
        MostraPaginaFirmware();
        return;
    }
    if (maggioreEcu != maggioreImm || minoreEcu != minoreImm) {
        MostraBox(Lingue.Voce(VoceFirmwareNuovo1) + QStringLiteral("\r\n") + Lingue.Voce(VoceFirmwareNuovo2),
                  QMessageBox::Ok, QMessageBox::Critical, Lingue.Voce(VoceTitoloApplicazione));
        FlagChiusura = 1;
        return;
    }
    // The ECU of an update that did not end (its production data in the
    // backups): back to the firmware page as for a required update.
    if (Ciclo.AggiornamentoFirmwareIncompiuto && Ciclo.AggiornamentoFirmwareIncompiuto()) {
        Chiama(Pagine.Frmtasti_FlagLampeggioUpdate, true);
        MostraPaginaFirmware();
        return;
    }

    const int16_t annoEcu = FirmwareAnno(ecu), annoImm = FirmwareAnno(immagine);
    const int16_t meseEcu = FirmwareMese(ecu), meseImm = FirmwareMese(immagine);
    const int16_t giornoEcu = FirmwareGiorno(ecu), giornoImm = FirmwareGiorno(immagine);
    const bool nonPrecedente = annoEcu > annoImm || (annoEcu == annoImm && meseEcu > meseImm)
                               || (annoEcu == annoImm && meseEcu == meseImm && giornoEcu >= giornoImm);
    if (!nonPrecedente)
        Chiama(Pagine.Frmtasti_FlagLampeggioUpdate, true);
    else if (annoEcu == annoImm && meseEcu == meseImm && giornoEcu == giornoImm)
        Chiama(Pagine.Frmtasti_FlagLampeggioUpdate, false);
}

void VerificaFirmwareDopoRicerca(const QByteArray& immagine, const QByteArray& ecu)
{
    if (!RicercaHaIdentificato)
        return;
    VerificaFirmware(immagine, ecu);
    // Said once the page the check chose is in front; not when the program
    // is about to close.
    if (FlagChiusura != 1)
        Chiama(Ciclo.AvvisoAggiornamentoIncompiuto);
}

void InstallaRicercaEcu()
{
    Ciclo.RicercaEcu = [] { RicercaEcu(); };
    Ciclo.VerificaFirmware = [](const QByteArray& immagine, const QByteArray& ecu) {
        VerificaFirmwareDopoRicerca(immagine, ecu);
    };
}

void ReimpostaGlobaliRicerca()
{
    RicercaHaIdentificato = false;
    ProcessoComVistoAttivo = false;
}
