/*
 * Moves the correction map and its 16-byte parameter block between memory and the ECU. LeggiMappa
 * switches to link mode 2, reads every chunk into a local zeroed buffer and then the block, and
 * fills the caller's arrays only after the saved link mode is set again. ScriviMappa sends only
 * the chunks that differ (all of them when forced), then the block, then reads back just what it
 * sent, so the arrays end with the ECU's contents. Its `fine` lambda sets the saved link mode on
 * every exit.
 */
#include "ecu/Mappa.h"

#include "core/Globali.h"
#include "core/Pipe.h"
#include "ecu/Transazione.h"

#include <cstring>

using namespace Transazione;

void ReimpostaGlobaliMappa()
{
    MappaCorrezione = TipoMappa{};
    MappaCorrezioneUndo = TipoMappa{};
    MatSoglie.fill(0);
    MatSoglieNuova.fill(0);
    MatSogliePrecedente.fill(0);
}

QByteArray MappaInByte(const TipoMappa& mappa)
{
    return QByteArray(reinterpret_cast<const char*>(mappa.Byte.data()), ByteMappa);
}

void ByteInMappa(const QByteArray& dati, TipoMappa& mappa)
{
    // Copies at most 552 bytes: a 100-byte string fills bytes 0..99 and leaves the rest of the map
    // as it was.
    const int n = std::min<int>(ByteMappa, static_cast<int>(dati.size()));
    std::memcpy(mappa.Byte.data(), dati.constData(), static_cast<std::size_t>(n));
}

namespace {

QByteArray PayloadIndirizzo(const BloccoMappa& b)
{
    QByteArray p;
    // Offset low byte first, then high byte, then length; chunk {330, 110} gives 0x4A, 0x01, 0x6E.
    p.append(static_cast<char>(b.Indirizzo & 0xFF));
    p.append(static_cast<char>((b.Indirizzo >> 8) & 0xFF));
    p.append(static_cast<char>(b.Lunghezza));
    return p;
}

// Reads one chunk into `buffer` at its offset.
int32_t LeggiBlocco(const BloccoMappa& b, QByteArray& buffer)
{
    QByteArray trama;
    const int32_t esito = Comando(CmdLeggiMappa, PayloadIndirizzo(b), b.Lunghezza, trama);
    if (esito == PipeOk)
        buffer.replace(b.Indirizzo, b.Lunghezza, trama.mid(InizioDatiRisposta, b.Lunghezza));
    return esito;
}

int32_t LeggiSoglie(TipoMatSoglie& blocco)
{
    QByteArray trama;
    const int32_t esito = Comando(CmdLeggiMatSoglie, QByteArray(), ByteMatSoglie, trama);
    if (esito == PipeOk)
        for (int k = 0; k < ByteMatSoglie; ++k)
            blocco[std::size_t(k)] = static_cast<uint8_t>(trama[InizioDatiRisposta + k]);
    return esito;
}

QByteArray SoglieInByte(const TipoMatSoglie& blocco)
{
    return QByteArray(reinterpret_cast<const char*>(blocco.data()), ByteMatSoglie);
}

} // namespace

int32_t LeggiMappa(TipoMappa& mappa, TipoMatSoglie& blocco)
{
    // Saved before mode 2 is forced. An early return leaves mode 2 in force, and the caller's
    // arrays untouched, because reads go into locals.
    const int32_t modoSalvato = ModoLink;
    int32_t esito = ImpostaModoLink(2);
    if (esito != PipeOk)
        return esito;
    QByteArray buffer(ByteMappa, 0);
    for (const BloccoMappa& b : BlocchiMappa) {
        esito = LeggiBlocco(b, buffer);
        if (esito != PipeOk)
            return esito;
    }
    TipoMatSoglie letto{};
    esito = LeggiSoglie(letto);
    if (esito != PipeOk)
        return esito;
    esito = ImpostaModoLink(modoSalvato);
    if (esito != PipeOk)
        return esito;
    // The caller's arrays change only after every read and the mode restore have succeeded.
    ByteInMappa(buffer, mappa);
    blocco = letto;
    return PipeOk;
}

bool ScriviMappa(TipoMappa& mappa, const TipoMappa& vecchiaMappa, TipoMatSoglie& blocco,
                 const TipoMatSoglie& vecchioBlocco, bool forza)
{
    const QByteArray nuova = MappaInByte(mappa);
    const QByteArray vecchia = MappaInByte(vecchiaMappa);
    const int32_t modoSalvato = ModoLink;

    // Every path ends here: the link mode goes back, the result stands.
    auto fine = [&](bool esito) {
        ImpostaModoLink(modoSalvato);
        return esito;
    };

    if (ImpostaModoLink(2) != PipeOk)
        return fine(false);

    // Records which chunks went out, so the read-back rereads only those.
    std::array<bool, NumeroBlocchiMappa> scritto{};
    QByteArray trama;
    for (int i = 0; i < NumeroBlocchiMappa; ++i) {
        const BloccoMappa& b = BlocchiMappa[std::size_t(i)];
        const QByteArray dati = nuova.mid(b.Indirizzo, b.Lunghezza);
        if (!forza && dati == vecchia.mid(b.Indirizzo, b.Lunghezza))
            continue;
        scritto[std::size_t(i)] = true;
        if (Comando(CmdScriviMappa, PayloadIndirizzo(b) + dati, 0, trama) != PipeOk)
            return fine(false);
    }
    const bool bloccoScritto = forza || blocco != vecchioBlocco;
    if (bloccoScritto && Comando(CmdScriviMatSoglie, SoglieInByte(blocco), 0, trama) != PipeOk)
        return fine(false);

    // Read-backs: the map takes what the ECU holds now.
    QByteArray riletta = nuova;
    for (int i = 0; i < NumeroBlocchiMappa; ++i)
        if (scritto[std::size_t(i)] && LeggiBlocco(BlocchiMappa[std::size_t(i)], riletta) != PipeOk)
            return fine(false);
    // When the block was not sent, it keeps its current value and is not reread.
    TipoMatSoglie bloccoLetto = blocco;
    if (bloccoScritto && LeggiSoglie(bloccoLetto) != PipeOk)
        return fine(false);

    ByteInMappa(riletta, mappa);
    blocco = bloccoLetto;
    return fine(true);
}

bool ScriviMatSoglie(TipoMatSoglie& blocco, TipoMatSoglie& copia)
{
    QByteArray trama;
    if (Comando(CmdScriviMatSoglie, SoglieInByte(blocco), 0, trama) != PipeOk)
        return false;
    // Read into a local, so on failure blocco keeps its contents, and blocco and copia may be the
    // same array.
    TipoMatSoglie letto{};
    if (LeggiSoglie(letto) != PipeOk)
        return false;
    blocco = letto;
    copia = letto;
    return true;
}

void CopiaMappa(const TipoMappa& sorgente, TipoMappa& destinazione)
{
    destinazione = sorgente;
}

void AllineaMaschereCilindri()
{
    if (MatSoglie[14] == 0)
        return;
    if (Messaggi.size() <= MsgConfigurazione || Messaggi[MsgConfigurazione].NumeroCampi() < 2)
        return;
    const int32_t cilindri = Messaggi[MsgConfigurazione].Valore[1];
    // The mask keeps only the bits below the cylinder count: with 4 cylinders, (1 << 4) - 1 =
    // 0x0F, so 0x3F becomes 0x0F.
    if (cilindri >= 1 && cilindri <= 7)
        MatSoglie[14] = static_cast<uint8_t>(MatSoglie[14] & ((1u << cilindri) - 1u));
}
