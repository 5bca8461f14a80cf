#pragma once
// The firmware update: what the firmware page decides from the two
// identification records, the check of the carried image before any frame,
// and the update itself (production-data and configuration backups, erase,
// 128-byte block writes, restart, restore).
//
// The update runs inside the firmware page's Ok click while the cycle stands
// in state 6; every wait in it is the program's event-processing wait on the
// injectable clock. It never leaves the fitter without a message that says
// what the ECU now holds and what to do:
//   - unchanged (nothing was erased);
//   - boot mode (keep the ECU powered, Cancel, repeat the update);
//   - new firmware without its configuration or production data (the backup
//     named, the update can be repeated);
//   - image refused, and why.
// An update stopped after the erase leaves a marker beside the backups; the
// next update then restores the backups it kept instead of saving the ECU's
// factory state over them. An update known to have stopped before the erase
// drops its marker; an ECU that still answers with its old firmware gets
// fresh backups, the unfinished ones being kept aside under other names.
#include "core/ImmagineFirmware.h"
#include "maintenance/FileAggiornamento.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

inline const QString MarcatoreFirmware = QStringLiteral("[Frm_Firmware]");
// The second block of the page's texts (the notices about kept backups).
inline const QString MarcatoreFirmware2 = QStringLiteral("[Frm_Firmware2]");
// The ECU's answer to the identification request in boot mode.
QByteArray RecordModoBoot();

// --- version check -------------------------------------------------------------------
enum class StatoVersione {
    NonPossibile,    // no ECU record or no image: "---"
    Aggiornato,      // same version and date
    EcuPiuRecente,   // same version, ECU built later
    EcuNuovaVersione,// the ECU's major or minor is newer: nothing changes on the page
    Offerto,         // same version, image built later
    Incompiuto,      // this ECU's update did not end: navigation locked, +7
    Richiesto,       // boot mode or older version: navigation locked
};
struct DecisioneVersione {
    StatoVersione stato = StatoVersione::NonPossibile;
    QString versioneEcu, versioneImmagine;
    QString messaggio;     // LblMsg; empty: left as it is
    bool cmdUpdate = false;
    bool bloccaNavigazione = false;
};
// The page's state from the ECU record (message 0's stored reply) and the
// image's; `incompiuto`: an earlier update of this ECU did not end (the
// marker is there and "up.prd" holds its production data), so the fitter is
// held on the page until the update runs again or is cancelled, unless the
// ECU's firmware is newer than the image. `didascaliaUpdate` is CmdUpdate's caption (the offer's prompt ends
// with it).
DecisioneVersione CaricaVersioneCentralina(const QByteArray& ecu, const QByteArray& immagine,
                                           bool incompiuto = false,
                                           const QString& didascaliaUpdate = QString());

// --- image check ---------------------------------------------------------------------
enum class DifettoImmagine {
    Nessuno,
    NessunaImmagine,       // no identification record (start-up refused the source)
    NessunRecord,          // no S2 record address kept
    DimensioneNonABlocchi, // size + 1 not a whole number of 128-byte blocks
    NessunBloccoInSettore, // no non-blank block inside a sector
    RecordFuoriPosto,      // record differs, or not wholly in the highest non-blank block
    FileCambiato,          // the firmware file changed since start-up
    SettoriErrati,         // a sector of the table starts at address 0
};
struct ImmagineDaScrivere {
    const ImmagineFlash* immagine = nullptr;
    QStringList indirizzi;       // S2 addresses kept at start-up
    QByteArray idImmagine;       // the record the start-up read
    bool sorgenteInvariata = true;
};
DifettoImmagine ControllaImmagine(const ImmagineDaScrivere& d);
// The text of a defect (empty for Nessuno).
QString TestoDifettoImmagine(DifettoImmagine difetto);
// The program-wide image as the start-up left it.
ImmagineFlash ImmagineProgramma();

// Addresses of the blocks that are sent (non-blank, rising), for an image.
std::vector<int32_t> BlocchiDaScrivere(const ImmagineFlash& immagine);

// --- files beside the configuration backup ------------------------------------------
// Their names, marker, moves and careful reads: maintenance/FileAggiornamento.h.
// The same for the ECU the program is connected to (message 5 as last read).
bool AggiornamentoIncompiutoQui();
// Puts the unfinished-update question and the notice below into the
// cycle's hooks (the connection search asks them after each search), and
// forgets the notices already given (a new start).
void InstallaAggiornamentoFirmware();

// What the connection says about the backups of an unfinished update that
// are not known to be this ECU's: those of another ECU (named by their
// production data), or those whose production data cannot be read, with
// what that means for the ECU behind the line (by the firmware it runs).
enum class AvvisoBackup {
    Nessuno,             // no unfinished update, or it is this ECU's (the firmware page says so)
    AltraEcu,            // another ECU's: nothing of this ECU's
    IlleggibileNuovo,    // unreadable owner; this ECU runs the image's firmware
    IlleggibileBoot,     // unreadable owner; this ECU is in boot mode
    IlleggibileProprio,  // unreadable owner; this ECU runs a firmware of its own
    MarcatoreNonFile,    // something that is not a file at the marker's name: an update may not have ended
};
AvvisoBackup AvvisoBackupQui();
// The notice's text (empty for Nessuno).
QString TestoAvvisoBackup(AvvisoBackup avviso);
// Said in a box after a search that identified an ECU, once per start for
// each ECU and each kind of notice. Before it, the kept sets a cut left
// unnamed (ImpostazioniDaDire) are named in a box of their own, once.
void AvvisaBackupAllaConnessione();
// The text of that box for these kept configurations (empty for none).
QString TestoImpostazioniDaDire(const QStringList& configurazioni);

// What closing the program leaves the car with, as far as the program knows.
enum class RischioChiusura {
    Nessuno,           // nothing of an update at stake
    SenzaFirmware,     // boot mode, or erased and not restarted: the car will not run
    FirmwareIncerto,   // the line was lost during the update: it may hold no firmware
    ImpostazioniPerse, // the image's firmware runs, the saved settings are not back
    RecordVecchio,     // its own firmware and settings; an unfinished update's data are kept
    ProprietarioIgnoto,// the image's firmware runs; an unfinished update's data of an owner that cannot be read
    MarcatoreNonFile,  // the image's firmware runs; the marker is not a file, so what went back is not known
};
RischioChiusura RischioChiusuraFirmware();
// The failure of an update is on the firmware page, which waits for Cancel
// (state 6, the update no longer running).
bool FallimentoAggiornamentoInVista();
// The page has left the failure behind (Cancel, or a new update made ready).
void DimenticaEsitoAggiornamento();
// The user's close of the main window with something of an update at stake
// (above): a Yes/No question that says what the car is left with, No as the
// button Enter presses. True when the fitter confirms or nothing is at stake.
bool ChiusuraConfermataFirmware();

// --- the update ----------------------------------------------------------------------
// What the page shows while the update runs. Every member may be empty.
struct VistaAggiornamento {
    std::function<void(const QString&)> Passo;     // LblBackBar's caption
    std::function<int()> LarghezzaBarraTwips;      // LblBackBar's width
    std::function<void(int)> LarghezzaTwips;       // ShpBarUpDate's width
    std::function<int()> LarghezzaAttualeTwips;    // ShpBarUpDate's width now
    std::function<void(bool)> Visibile;            // ShpBarUpDate shown
    std::function<bool()> VisibileOra;
};

enum class StatoEcuDopo {
    Aggiornata,            // success
    NonIniziato,           // the fitter said No before the first frame
    Invariata,             // nothing erased
    ModoBoot,              // erased or partly written: boot mode
    FirmwarePrecedente,    // stopped before the erase: the old firmware may still run
    LineaPersa,            // the ECU answers nothing (line or power lost): repeat once it answers
    SenzaConfigurazione,   // new firmware, configuration (or production data) not back
    ImmagineRifiutata,
    MotoreAcceso,          // key on or engine running: refused before anything
};
struct EsitoAggiornamento {
    StatoEcuDopo stato = StatoEcuDopo::Invariata;
    QString messaggio;     // LblMsg, in full
    int blocchiScritti = 0;
    // The erase was confirmed and no restart followed: whatever answers
    // now, the ECU holds no working firmware.
    bool flashIncompleto = false;
};

// The engine check with fresh values: message 1 read from the ECU (not in
// boot mode, where there are none). True when the key is off and the engine
// stopped; otherwise entry 38 (or a failed read) goes to LblMsg and false.
bool MotoreFermoOra(const std::function<void(const QString&)>& lblMsg);

// The whole update; the page has disabled its buttons and the navigation.
// Asks (Yes/No) before the first frame, naming the image's source and
// version; in boot mode with backups present, asks whether to restore them.
EsitoAggiornamento AggiornamentoFirmware(const VistaAggiornamento& vista);

// The erase step: the kept record addresses mark sectors; 0x07 once when
// some sector is marked. False without any record (after the warning box),
// without a marked sector, or when the ECU did not confirm.
bool EraseAllFlash();
// The kept S2 addresses (never a second read of the firmware file).
QStringList CaricaAdrFlash();
// One block: "%OK" (sent and confirmed, or blank and skipped) or "%KO".
QString WriteMemoryToTab(int32_t indirizzo);
