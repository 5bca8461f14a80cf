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

// --- derived values of the codec ---------------------------------------------
inline double FattoreRpm = 0;     // coils * 15000000 / cylinders
inline int32_t PassoCorrezione = 128;

// --- firmware identification -------------------------------------------------
inline QByteArray IdFirmwareImmagine;

// Resets every value above to its start-up default (tests use it between cases).
void ReimpostaGlobaliCore();
