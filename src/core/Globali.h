#pragma once
// Program-wide values of the start-up, link and message model. Every other
// subsystem keeps its own program-wide values beside its code.
#include "core/Messaggio.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct DatiVersioneWindows {
    int32_t Piattaforma = 0;
    QString Nome;
    QString Versione;
    QString ServicePack;
    QString Build;
};

// --- start-up and data paths -------------------------------------------------
inline QString SeparatoreDecimale = ".";
inline DatiVersioneWindows VersioneWindows;
inline QString CartellaBase;
inline int32_t UltimaPortaCom = 19;
inline QString IndirizzoIdFirmware = "00FFE000";
inline QString PathPortCom, PathSetCom, PathConfigScale, PathFlash, PathFirmware,
    PathOsciSetUp, PathOsciList, PathParaTun, PathSatoTun, PathSatoTun1, PathSatoTun2,
    PathSatoTun3, PathSatoTun4, PathConfigDefault, PathBackupAggiornamento, CartellaDati,
    PathCostruttori, PathLoggerTmp;
inline QString EstensioneTemplate = ".xar";
inline uint8_t PrimoAvvio = 1;

// Builds every data path of the table on CartellaBase ("/"-joined).
void ImpostaPercorsi(const QString& cartellaBase);

// The program's own settings that outlive a run (the notes of a
// calibration's restore, the adaptations left suspended on cars) lie in the
// user's settings folder of the program, or in CartellaImpostazioni when it
// is not empty (tests give a folder of their own).
inline QString CartellaImpostazioni;
// The file `nome` in that folder.
QString PathImpostazioni(const QString& nome);

// --- message table and link settings ----------------------------------------
inline std::vector<Messaggio> Messaggi;
inline int32_t AttesaPipe_usec = 0;
inline int32_t AttesaGlobale_usec = 0;
inline int32_t MolAttesaGlobale = 0;
inline bool SoloUsb = false;
inline std::vector<QByteArray> ElencoFirmware{QByteArray()};
inline std::vector<QString> ElencoFirmwareVecchi{QString()};

// --- last reply of the communication process --------------------------------
inline int32_t TipoRisposta = 0;
inline int32_t StatoEcu = 0;
inline int32_t ModoLink = 0;
inline int32_t PortaInUso = 0;
inline QByteArray DatiRisposta;

// --- communication state and one-shot flags ---------------------------------
inline int32_t StatoComunicazione = 0; // 0 connecting, 2 idle, 3 request, 4 offline, 5 closing, 6 firmware, 7 calibration
inline int32_t FlagRicercaEcu = 0;
inline int32_t FlagChiusura = 0;
inline int32_t FlagOffline = 0;
inline int32_t FlagAvvioTaratura = 0;
inline int32_t FlagAggiornamentoFirmware = 0;
inline int32_t RichiestaPendente = 0;
inline int32_t SchedaCorrente = 0;

// --- where the live values come from -----------------------------------------
// The live values in memory (message 1 and the OBD block, message 12) as a
// view may show them: sent by the ECU in the current connection, sent by the
// trace being played back, or by nobody now (before the first connection,
// during a search, offline work, a firmware update, after a reply without the
// ECU, while a calibration no longer reads them). The cycle sets it when the
// live block arrives and lowers it when that stops; the link lowers it at a
// reply that says the ECU did not answer. While it is Nessuna every value box
// shows " - - " and every lamp of the engine or of the link stays unlit; what
// the configuration holds (also from a file loaded offline) is shown as ever.
enum class FonteLive { Nessuna, Ecu, Traccia };
inline FonteLive FonteValoriLive = FonteLive::Nessuna;
// Live values may be shown (from the ECU now, or from a trace played back).
inline bool ValoriLiveValidi() { return FonteValoriLive != FonteLive::Nessuna; }
// The ECU answers in the current connection and its live block is in.
inline bool EcuInLinea() { return FonteValoriLive == FonteLive::Ecu; }
// An ECU is connected: the cycle is past its search and not offline or
// closing, and the ECU answered the last exchange with no new search due.
// Its reading may still be stale (a box or a long operation holds the cycle).
inline bool EcuCollegata()
{
    const bool stato = StatoComunicazione == 2 || StatoComunicazione == 3 || StatoComunicazione == 6
                       || StatoComunicazione == 7;
    return stato && StatoEcu == 1 && FlagRicercaEcu == 0;
}
// The ECU's identification and production data in memory were read in the
// current connection or loaded from a file during offline work; false while
// they are those of an earlier connection (offline without a file, a search).
inline bool DatiEcuAttuali = false;
// While DatiEcuAttuali holds data loaded offline from a configuration file,
// that file and the identification record it carried: the pages name the
// file rather than pass its data off as an ECU's. Empty when the data were
// read from an ECU or are not current.
inline QString FileDatiEcu;
inline QByteArray IdFirmwareFileDatiEcu;
// The identification record of the ECU or the file the copies were last
// filled from (a connection's read, a whole file loaded offline). Offline the
// stored identification reply is emptied; a save from memory still needs the
// record, or the file it writes would be refused when it is opened again.
inline QByteArray IdFirmwareCopie;

// --- derived values of the codec ---------------------------------------------
inline double FattoreRpm = 0;     // coils * 15000000 / cylinders
inline int32_t PassoCorrezione = 128;

// --- firmware identification -------------------------------------------------
inline QByteArray IdFirmwareImmagine;

// Resets every value above to its start-up default (tests use it between cases).
void ReimpostaGlobaliCore();
