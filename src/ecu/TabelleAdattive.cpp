/*
 * Handles the ECU's adaptive-learning tables in four ways: it reads all four, clears each one,
 * loads the result table from a configuration file, and finds the table cell of the current
 * operating point. Reading and loading switch to link mode 2 and restore the saved ModoLink. The
 * results land in the shared TBenz, TGas, TRisult and TIsto, and TabelleAdattiveAttuali marks them
 * current. A load first changes two adaptation bits of message 2, then clears the gas table,
 * writes the result cells and clears the histogram. When a step fails, the bits are put back.
 */
#include "ecu/TabelleAdattive.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "ecu/Assi.h"
#include "ecu/Modifiche.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/Transazione.h"

#include <QFile>
#include <QTextStream>

using namespace Transazione;

// The row step returns to 64, the value RigaMappaAdattiva also falls back to.
void ReimpostaGlobaliTabelleAdattive()
{
    TBenz.clear();
    TGas.clear();
    TRisult.clear();
    TIsto.clear();
    TabelleAdattiveAttuali = false;
    PassoRigheMappa = 64;
}

int32_t LeggiTabelleAdattive(QByteArray& benzina, QByteArray& gas, QByteArray& risultato, QByteArray& istogramma)
{
    // On an early return, link mode 2 stays in force.
    const int32_t modoSalvato = ModoLink;
    int32_t esito = ImpostaModoLink(2);
    if (esito != PipeOk)
        return esito;
    const uint8_t comandi[4] = {CmdLeggiTBenz, CmdLeggiTGas, CmdLeggiTRisult, CmdLeggiTIsto};
    QByteArray lette[4];
    for (int i = 0; i < 4; ++i) {
        // The pages and the configuration files index the cells as bytes 6 to
        // 125 of the frame: a reply without all of them (the first data byte
        // and the 120 cells) is no table.
        esito = Comando(comandi[i], QByteArray(), 1 + CelleTabellaAdattiva, lette[i]);
        if (esito != PipeOk)
            return esito;
    }
    esito = ImpostaModoLink(modoSalvato);
    if (esito != PipeOk)
        return esito;
    // The outputs are written only after all four reads and the mode restore succeed, so the
    // tables never mix two reads.
    benzina = lette[0];
    gas = lette[1];
    risultato = lette[2];
    istogramma = lette[3];
    TabelleAdattiveAttuali = true;
    return PipeOk;
}

namespace {
// The clear expects no data back. The local copy is emptied only on an acknowledged clear, so a
// failed clear keeps the old table.
int32_t Azzera(uint8_t comando, const QByteArray& payload, QByteArray& tabella)
{
    QByteArray trama;
    const int32_t esito = Comando(comando, payload, 0, trama);
    if (esito == PipeOk)
        tabella.clear();
    return esito;
}

// The "[TRisult]" line of a configuration file: empty when the file cannot be
// read, has no such section or an empty line after it.
QString LineaTRisult(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    while (!in.atEnd()) {
        // Only an exact line matches, and the line after it is returned whatever it holds.
        if (in.readLine() == QLatin1String("[TRisult]"))
            return in.atEnd() ? QString() : in.readLine();
    }
    return QString();
}

// Bit `maschera` of message 2 field 2 as the program holds it now.
int32_t BitMessaggio2(int32_t maschera)
{
    // A message 2 too short to hold field 2 reads as bit clear.
    if (Messaggi.size() <= MsgStato || Messaggi[MsgStato].NumeroCampi() < 3)
        return 0;
    return (Messaggi[MsgStato].Valore[2] & maschera) ? 1 : 0;
}
} // namespace

int32_t AzzeraTBenz() { return Azzera(CmdAzzeraTBenz, QByteArray(), TBenz); }
int32_t AzzeraTGas() { return Azzera(CmdAzzeraTGas, QByteArray(), TGas); }
int32_t AzzeraTRisult() { return Azzera(CmdScriviTRisult, QByteArray(CelleTabellaAdattiva, '\0'), TRisult); }
int32_t AzzeraTIsto() { return Azzera(CmdAzzeraTIsto, QByteArray(), TIsto); }

bool TramaTRisultValida(const QByteArray& trama)
{
    // 127 bytes: 6 header bytes, 120 cells and 1 checksum byte. Byte 3 must be the read command
    // and byte 4 a zero status.
    if (trama.size() != 6 + CelleTabellaAdattiva + 1)
        return false;
    if (uint8_t(trama[3]) != CmdLeggiTRisult || trama[4] != 0)
        return false;
    // Every byte, checksum included, is XORed, so a valid frame folds to 0.
    uint8_t x = 0;
    for (char c : trama)
        x ^= uint8_t(c);
    return x == 0;
}

EsitoTRisultFile LeggiTRisultDaFile(const QString& percorso, QByteArray* trama)
{
    const QString linea = LineaTRisult(percorso);
    if (linea.isEmpty())
        return EsitoTRisultFile::Assente;
    // fromHex skips characters that are not hex digits, so re-encoding and comparing without case
    // rejects any stray character.
    const QString testo = linea.trimmed();
    // Two hexadecimal digits a byte, nothing else.
    if (testo.size() % 2 != 0 || QByteArray::fromHex(testo.toLatin1()).toHex().toUpper() != testo.toUpper().toLatin1())
        return EsitoTRisultFile::NonValida;
    const QByteArray t = HexInStringa(testo);
    if (!TramaTRisultValida(t))
        return EsitoTRisultFile::NonValida;
    if (trama)
        *trama = t;
    return EsitoTRisultFile::Valida;
}

int32_t LeggiMappeVcmRpmDafileEScarica(const QString& percorso)
{
    constexpr int32_t Fallito = 4;
    QByteArray trama;
    switch (LeggiTRisultDaFile(percorso, &trama)) {
    case EsitoTRisultFile::Assente:
        return 0;
    case EsitoTRisultFile::NonValida:
        return Fallito;
    case EsitoTRisultFile::Valida:
        break;
    }
    // Only the 120 cells are sent, not the header or the checksum.
    const QByteArray celle = trama.mid(6, CelleTabellaAdattiva);

    const int32_t modoSalvato = ModoLink;
    // Every exit restores the saved mode. The restore's own result is ignored, so the caller sees
    // the step's result.
    auto fine = [&](int32_t esito) {
        ImpostaModoLink(modoSalvato);
        return esito;
    };
    int32_t esito = ImpostaModoLink(2);
    if (esito != PipeOk)
        return fine(esito);

    // Adaptation bits as they were, to put back if the load does not happen.
    const int32_t bit08 = BitMessaggio2(0x08);
    const int32_t bit20 = BitMessaggio2(0x20);
    // Sets bit 0x08 and clears bit 0x20 of field 2 before anything touches the tables.
    ModificheMessaggio2 = {Modifica{1, 2, 0x08}, Modifica{0, 2, 0x20}};
    if (!ScriviMessaggio2())
        return fine(Fallito);

    // The gas table is cleared before the cells are written. A failure in either step skips the
    // rest.
    esito = AzzeraTGas();
    if (esito == PipeOk) {
        QByteArray trama;
        esito = Comando(CmdScriviTRisult, celle, 0, trama);
    }
    // Once the cells are written, the bits stay as set, and the histogram clear's result is what
    // the caller gets.
    if (esito == PipeOk)
        return fine(AzzeraTIsto());

    // Puts the earlier bits back. This write's result is ignored, so the first failure is the one
    // returned.
    ModificheMessaggio2 = {Modifica{bit08, 2, 0x08}, Modifica{bit20, 2, 0x20}};
    ScriviMessaggio2();
    return fine(esito);
}

namespace {
int32_t Valore1(int campo)
{
    if (Messaggi.size() <= MsgLive || Messaggi[MsgLive].NumeroCampi() <= campo)
        return 0;
    return Messaggi[MsgLive].Valore[std::size_t(campo)];
}

int32_t Limita(int32_t v, int32_t massimo) { return v < 0 ? 0 : (v > massimo ? massimo : v); }
} // namespace

int32_t ColonnaMappaAdattiva()
{
    // Field 37 is the status and field 32 the speed, and a missing field reads as 0.
    const int32_t stato = Valore1(37);
    const int32_t rpm = Valore1(32);
    int32_t colonna;
    if ((stato & 0x01) && (stato & 0x08) && rpm == 0) {
        // Speed signal lost: the map row in use tells the speed.
        const int32_t riga = Limita(Valore1(50), PuntiAsseRpm - 1);
        // The rpm axis value of the row in use, divided by 8, stands in for the speed. Example: an
        // axis value of 40 gives 5 - 1 = 4.
        colonna = static_cast<int32_t>(AsseRpm[std::size_t(riga)] * 64.0 / 512.0) - 1;
    } else {
        // Example: 1500 rpm gives 2 - 1 = 1. Below 512 rpm the result is -1, which becomes column
        // 0.
        colonna = rpm / 512 - 1;
    }
    return Limita(colonna, 7);
}

int32_t RigaMappaAdattiva()
{
    const int32_t passo = PassoRigheMappa > 0 ? PassoRigheMappa : 64;
    // Example: a load of 300 gives 300 / 64 - 1 = 3 with step 64, and 300 / 128 - 1 = 1 with step
    // 128.
    return Limita(Valore1(48) / passo - 1, 14);
}
