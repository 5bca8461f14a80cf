#pragma once
// One ECU data block as the message table lays it out, and the table itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

// A field type as a number: its width in the frame and whether it is signed.
enum class CodiceCampo : uint8_t {
    Sconosciuto = 0, // any other code: no byte is read or written for it
    UB,
    SB,
    UW,
    SW,
    SL,
};

// The field layout of a message turned into numbers once (when the table is
// read), so that decoding compares no text. `origine` remembers the type
// texts it was made from: a layout changed afterwards is compiled again.
struct LayoutCompilato {
    std::vector<CodiceCampo> codici;   // by field
    std::vector<const void*> origine;  // data of each TipoCampo text compiled
    std::vector<int32_t> posizioni;    // PosCampo as compiled
};

struct Messaggio {
    int32_t Tipo = 0;               // id; the decoder picks its post-processing by it
    QString Nome;                   // name text from the table
    int32_t Tempo = 0;              // cleared by each decode; sample time (ms) in logger copies
    std::vector<QString> TipoCampo; // "UB", "SB", "UW", "SW", "SL"
    std::vector<int32_t> PosCampo;  // 1-based byte position in the reply frame, header included
    std::vector<int32_t> ScalaCampo;
    std::vector<int32_t> Valore;    // decoded, scaled values, sized like the layout
    QString Richiesta;              // read-request frame as hexadecimal text
    QByteArray Risposta;            // raw bytes of the last reply (message 0: the 38-byte id record)
    bool PollingAttivo = false;     // the communication process polls it on its own
    // TipoCampo and PosCampo compiled (core/Codec.h CompilaLayout); shared by
    // the copies of the message.
    std::shared_ptr<const LayoutCompilato> Layout;

    int NumeroCampi() const { return static_cast<int>(Valore.size()); }
};

// One pending field edit. Campo < 0 marks an empty entry; Maschera < 1
// assigns Valore; otherwise a non-zero Valore sets the mask bits, zero clears them.
struct Modifica {
    int32_t Valore = 0;
    int32_t Campo = -1;
    int32_t Maschera = 0;
};
using ListaModifiche = std::vector<Modifica>;

// Fixed roles of the message table entries.
enum IdMessaggio : int {
    MsgIdFirmware = 0,
    MsgLive = 1,
    MsgStato = 2,
    MsgConfigurazione = 3,
    MsgErrori = 4,
    MsgProduzione = 5,
    MsgRitardiCommutazione = 6,
    MsgCompRiduttore = 7,
    MsgCompGas = 8,
    MsgCompPressione = 9,
    MsgFreezeFrame = 10,
    MsgLambda = 11,
    MsgObd = 12,
    MsgCompSmagrimento = 13,
    MsgObd2 = 14,
    MsgStrategia = 15,
};
