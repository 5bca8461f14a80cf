/*
 * Builds ECU-style reply frames locally, so that offline requests behave as if the ECU had
 * answered. Risposta frames a payload with header, length and checksum. ApplicaModificheOffline
 * applies a message's edit list and stores the simulated reply. The table paths strip a prepared
 * write frame down to its payload, re-frame it with the read command and decode it into the
 * message.
 */
#include "ecu/RisposteSimulate.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Modifiche.h"

namespace {

// 251 + 4 = 255, the largest value the length byte can carry.
constexpr int DatiMassimiRisposta = 251; // the length byte holds data + 4

QByteArray Risposta(uint8_t comando, const QByteArray& dati)
{
    if (dati.size() > DatiMassimiRisposta)
        return QByteArray();
    QByteArray f;
    f.reserve(dati.size() + 6);
    // For example, 2 data bytes give L = 6 and an 8-byte frame; the checksum covers every byte
    // appended before it.
    f.append(char(0x42)).append(char(0x01)).append(static_cast<char>(dati.size() + 4));
    f.append(static_cast<char>(comando)).append(char(0x00)).append(dati);
    f.append(static_cast<char>(CalcolaChecksum(f)));
    return f;
}

} // namespace

QByteArray CreaRispostaSimulata(const Messaggio& messaggio, uint8_t codice)
{
    QByteArray payload;
    CodificaMessaggio(payload, messaggio);
    return Risposta(codice, payload);
}

uint8_t CodiceRispostaSimulata(int numeroMessaggio)
{
    switch (numeroMessaggio) {
    case MsgStato: return 0x0D;
    case MsgConfigurazione: return 0x0E;
    case MsgLambda: return 0x41;
    case MsgObd: return 0x44;
    case MsgObd2: return 0x62;
    case MsgStrategia: return 0x6E;
    default: return 0;
    }
}

bool ApplicaModificheOffline(int n)
{
    ListaModifiche* lista = ListaDelMessaggio(n);
    if (!lista || n >= static_cast<int>(Messaggi.size()))
        return false;
    ApplicaModifiche(Messaggi[n], *lista);
    const QByteArray r = CreaRispostaSimulata(Messaggi[n], CodiceRispostaSimulata(n));
    // An oversize payload leaves the earlier Risposta in place, but the values are still changed
    // and true is returned.
    if (!r.isEmpty())
        Messaggi[n].Risposta = r;
    // The lambda page edits its list in place over several requests.
    if (n != MsgLambda)
        SvuotaModifiche(*lista);
    return true;
}

namespace {
// 41 02 L cmd payload X: the payload alone becomes the data of a reply.
QByteArray RispostaDaTrama(const QByteArray& trama, uint8_t comandoLettura)
{
    if (trama.size() < 6)
        return QByteArray();
    // This drops the four header bytes and the final checksum byte, so an 8-byte frame yields
    // bytes 4 to 6. Six bytes is the shortest frame that still holds one payload byte.
    return Risposta(comandoLettura, trama.mid(4, trama.size() - 5));
}
} // namespace

bool TramaPreparataInRisposta(QByteArray& trama, int n, uint8_t comandoLettura)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        return false;
    const QByteArray r = RispostaDaTrama(trama, comandoLettura);
    if (r.isEmpty())
        return false;
    Messaggi[n].Risposta = r;
    // The frame is cleared only once it has been converted, so later calls that test its size skip
    // it.
    trama.clear();
    DecodificaRisposta(r, Messaggi[n]);
    return true;
}

bool ValoriDaTramaScritta(const QByteArray& trama, Messaggio& msg)
{
    // The read command of the message's own request frame (41 02 L cmd ...).
    const QByteArray lettura = HexInStringa(msg.Richiesta);
    // Byte 3 of the request frame is its read command; a request shorter than four bytes gives 0.
    const QByteArray r = RispostaDaTrama(trama, lettura.size() > 3 ? static_cast<uint8_t>(lettura[3]) : 0);
    if (r.isEmpty() || !RispostaCopreCampi(r, msg))
        return false;
    // Values only: the stored reply stays the last one the ECU sent.
    Messaggio copia = msg;
    DecodificaRisposta(r, copia);
    msg.Valore = copia.Valore;
    return true;
}

void TramePreparateOffline(int codiceRichiesta)
{
    if (codiceRichiesta == 14) {
        if (TramaRitCom.size() > 6)
            TramaPreparataInRisposta(TramaRitCom, MsgRitardiCommutazione, 0x3C);
        return;
    }
    if (codiceRichiesta != 15)
        return;
    struct Voce {
        int scelta;
        QByteArray* trama;
        int messaggio;
        uint8_t lettura;
    };
    const Voce voci[] = {
        {1, &TramaComGas, MsgCompGas, 0x37},
        {2, &TramaComRid, MsgCompRiduttore, 0x36},
        {3, &TramaComPress, MsgCompPressione, 0x38},
        {4, &TramaComSmag, MsgCompSmagrimento, 0x5D},
    };
    // Each selection from 1 to 4 picks one frame; 0 runs all four in table order, and any other
    // value runs none.
    for (const Voce& v : voci)
        if ((CompensazioneScelta == 0 || CompensazioneScelta == v.scelta) && v.trama->size() > 5)
            TramaPreparataInRisposta(*v.trama, v.messaggio, v.lettura);
}
