#pragma once
// The OBD start-up (request 20): waits for the ignition key, switches a
// running OBD link off, finds the protocol the car speaks with ECU command
// 0x0B, asks up to three of the answering control units for their supported
// PIDs, writes the chosen unit into message 12 and switches OBD and adaptive
// learning on in message 2.
//
// The link, the clock, the waits and the progress window are injected
// (AmbienteInitObd), so the whole run can be driven without a window.
#include "core/Messaggio.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

// --- protocol scan -------------------------------------------------------------
// Protocol group of an attempt: 1 K-line (0..3), 4 CAN (4..8).
inline constexpr uint8_t GruppoKLine = 1;
inline constexpr uint8_t GruppoCan = 4;

// Advances the protocol under test to the next one of the scan and returns
// the three bytes of its attempt: group, protocol, 0x01.
//   1, 2 -> 3 (K); 4 -> 5, 5 -> 6, 6 -> 7, 7 -> 8 (CAN); 8 -> 1 (K); any other -> 4 (CAN).
QByteArray ProssimoProtocolloObd(uint8_t& protocollo);

// The 4-byte protocol attempt 00 group protocol attempt-byte.
QByteArray TentativoProtocolloObd(uint8_t gruppo, uint8_t protocollo, uint8_t tentativo);
// The 6-byte query 01 00 a0 a1 a2 a3 of one control unit's supported PIDs.
QByteArray InterrogazioneCentralinaObd(const std::array<uint8_t, 4>& indirizzo);

// A protocol reply (the whole ECU frame, bytes from 0; missing bytes read as 0).
struct RispostaProtocolloObd {
    bool nessuno = true;     // bytes 6 and 7 both 0xFF: no car ECU answered
    uint8_t protocollo = 0;  // byte 7
    uint8_t voci = 0;        // byte 8: the last unit entry asked (0..)
    std::array<std::array<uint8_t, 4>, 3> indirizzi{}; // bytes 9 + 4k .. 12 + 4k
};
RispostaProtocolloObd LeggiRispostaProtocolloObd(const QByteArray& risposta);

// A control unit's answer to the query (bytes from 0; missing bytes read as 0).
struct RispostaCentralinaObd {
    uint8_t servizio = 0;            // byte 5: 0x41 positive, 0x7F negative
    uint8_t pid = 0;                 // byte 6
    std::array<uint8_t, 4> mappa{};  // bytes 7..10: bitmap A..D of PIDs 01..20
    bool nessuno = false;            // bytes 6 and 7 both 0xFF
    // Usable: not "nobody", not negative, and positive or PID byte 0.
    bool Usabile() const { return !nessuno && servizio != 0x7F && (servizio == 0x41 || pid == 0); }
    bool Pid03() const { return (mappa[0] & 0x20) != 0; }
    bool Pid06() const { return (mappa[0] & 0x04) != 0; }
};
RispostaCentralinaObd LeggiRispostaCentralinaObd(const QByteArray& risposta);

// A usable answer prepares the working copy of message 12: fields 18..25 := 0,
// then 18 := 3 when the unit reports PID 03.
void PreparaCopiaObd(Messaggio& copia, const RispostaCentralinaObd& q);
// The chosen unit k of the protocol reply r with its answer q: 19 := 6,
// 20 := 7, 21 := 8, 22 := 9 when PIDs 07, 08, 09 are supported, field 1 the
// protocol that answered, 14..17 its address, 84..87 the bitmap. Fields the
// copy lacks are skipped.
void CompilaCopiaObd(Messaggio& copia, const RispostaProtocolloObd& r, int k, const RispostaCentralinaObd& q);

// --- the run ------------------------------------------------------------------
// Outcome codes (success is the Boolean result).
enum EsitoInitObd : uint8_t {
    InitObdAnnullato = 0,
    InitObdGuastoLink = 1,
    InitObdNessunProtocollo = 2,
    InitObdNessunaCentralina = 3,
    InitObdNessunEsito = 255,
};

// What the run shows: the progress window, or a recorder in tests.
class AvanzamentoInitObd {
public:
    virtual ~AvanzamentoInitObd() = default;
    virtual void Apri() {}                           // shown without blocking
    virtual void Colori(bool /*fallimento*/) {}      // green, or red
    virtual void Titolo(const QString& /*testo*/) {} // the status text
    virtual void Pulsante(const QString& /*testo*/) {}
    virtual void StatoVisibile(bool /*visibile*/) {} // the blinking shape
    virtual void InvertiStato() {}
    virtual void Avviso(const QString& /*testo*/) {} // an OK box (PID 03 missing)
    virtual void Chiudi() {}                         // unloaded
};

struct AmbienteInitObd {
    // One pipe command: its result (0 good); the reply payload (after
    // command 6 the ECU's whole reply frame) in `risposta`.
    std::function<int32_t(int32_t comando, const QByteArray& dati, QByteArray& risposta)> Link;
    std::function<double()> Tempo;          // microseconds
    std::function<void(double usec)> Attendi; // waits, processing events
    AvanzamentoInitObd* avanzamento = nullptr;

    // The program's link (InviaComando with AttesaPipe_usec), clock and waits.
    static AmbienteInitObd Programma(AvanzamentoInitObd* avanzamento);
};

// -1 asks the run to stop (Cancel while it waits; close at the end), 0 otherwise.
inline int16_t AnnullaInitObd = 0;
// The outcome of the last run (255 after a success), for the tests and the log.
inline uint8_t EsitoUltimoInitObd = InitObdNessunEsito;

// Dictionary entries of the run (absolute).
inline constexpr int VoceInitSpegnimento = 26, VoceInitChiave = 27, VoceInitRicerca = 28, VoceInitGuasto = 29,
                     VoceInitNessunProtocollo = 30, VoceInitNessunaCentralina = 31, VoceInitAnnullato = 32,
                     VoceInitRiuscito = 33, VoceInitChiudi = 34, VoceInitAnnulla = 43, VoceInitPid03 = 57;

// The whole run; true when the OBD link was configured. Every way out sets
// the normal ECU wait (pipe command 8) and the saved link mode (pipe command
// 4) again.
bool InizializzaObd(const AmbienteInitObd& ambiente);
