/*
 * Converts the correction map's axes between breakpoints and the ECU's lookup vectors, and moves
 * the vectors to and from the ECU. LeggiScriviAssi enters link mode 2. It can first write each
 * vector in two halves. It then always reads both back in two halves and restores the saved link
 * mode. ConvertiAssi turns read vectors into breakpoints, or edited breakpoints into vectors. It
 * works on local arrays, so the destination pair is assigned only after both axes convert.
 * ReimpostaGlobaliAssi zeroes the shared axis and vector arrays.
 */
#include "ecu/Assi.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "ecu/Transazione.h"

#include <vector>

using namespace Transazione;

void ReimpostaGlobaliAssi()
{
    AsseRpm.fill(0);
    AsseTinj.fill(0);
    VettoreAsseRpm.fill(0);
    VettoreAsseTinj.fill(0);
}

namespace {

// Each vector travels as two frames of this many bytes, at offset 0 and offset equal to the half,
// so the two halves cover the whole array.
constexpr int MetaRpm = LunghezzaVettoreRpm / 2;   // 64
constexpr int MetaTinj = LunghezzaVettoreTinj / 2; // 90

// Offset and length are each cast to a single byte. The largest used here, 90, fits.
QByteArray Intestazione(int offset, int lunghezza)
{
    QByteArray p;
    p.append(static_cast<char>(offset));
    p.append('\0');
    p.append(static_cast<char>(lunghezza));
    return p;
}

// Sends the header followed by `lunghezza` bytes of `dati` from `offset`, asking for no reply
// data. Only PipeOk counts as success.
bool ScriviMeta(uint8_t comando, const uint8_t* dati, int offset, int lunghezza)
{
    QByteArray trama;
    const QByteArray byte(reinterpret_cast<const char*>(dati + offset), lunghezza);
    return Comando(comando, Intestazione(offset, lunghezza) + byte, 0, trama) == PipeOk;
}

// Appends the requested bytes after the reply's header, so a read at offset 0 followed by one at
// the half rebuilds the vector in order.
bool LeggiMeta(uint8_t comando, int offset, int lunghezza, QByteArray& unione)
{
    QByteArray trama;
    if (Comando(comando, Intestazione(offset, lunghezza), lunghezza, trama) != PipeOk)
        return false;
    unione += trama.mid(InizioDatiRisposta, lunghezza);
    return true;
}

// The main window's caption, the title of the conversion's boxes.
QString TitoloFinestraPrincipale()
{
    return Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione;
}

void ErroreConversione(int voce)
{
    MostraBox(Lingue.Voce(voce), QMessageBox::Ok, QMessageBox::Critical, TitoloFinestraPrincipale());
}

// Breakpoints from a lookup vector: the vector must be a staircase from 0 in
// steps of 1 with exactly `punti` steps (every position is examined, so a
// build and its read-back give the same breakpoints).
bool PuntiDaVettore(const uint8_t* vettore, int lunghezza, uint8_t* punti, int numeroPunti)
{
    // Breakpoints are collected in `tmp` and copied out only at the end, so `punti` is untouched
    // when the vector is refused.
    std::vector<uint8_t> tmp(std::size_t(numeroPunti), 0);
    int ultimo = -1, n = -1;
    for (int i = 0; i < lunghezza; ++i) {
        const int v = vettore[i];
        // Example: 0,0,1,1,1,2,2,2 gives breakpoints 0,2,5, the positions where each new value
        // first appears.
        if (v == ultimo)
            continue;
        // Since `ultimo` starts at -1, the vector must begin with 0. A jump (0 then 2) or a drop
        // is refused.
        if (v != ultimo + 1)
            return false;
        ++n;
        // Refused before writing past `tmp` when the vector has more steps than breakpoints.
        if (n >= numeroPunti)
            return false;
        tmp[std::size_t(n)] = static_cast<uint8_t>(i);
        ultimo = v;
    }
    // A vector with fewer steps would leave breakpoints of 0 after the last
    // one: axes that are no longer increasing. It is refused.
    if (n != numeroPunti - 1)
        return false;
    std::copy(tmp.begin(), tmp.end(), punti);
    return true;
}

// Lookup vector from breakpoints: 0 first, strictly increasing, at most
// lunghezza - 1.
bool VettoreDaPunti(const uint8_t* punti, int numeroPunti, uint8_t* vettore, int lunghezza)
{
    std::vector<uint8_t> tmp(std::size_t(lunghezza), 0);
    // Position 0 must belong to the first row, or it would have none.
    if (punti[0] != 0)
        return false;
    for (int e = 1; e < numeroPunti; ++e) {
        // Example: breakpoints 0,2,5 with length 8 fill 0,0,1,1,1 here. The tail loop below adds
        // 2,2,2.
        if (punti[e] > lunghezza - 1 || punti[e - 1] >= punti[e])
            return false;
        for (int i = punti[e - 1]; i < punti[e]; ++i)
            tmp[std::size_t(i)] = static_cast<uint8_t>(e - 1);
    }
    // The last breakpoint's row runs to the end of the vector.
    for (int i = punti[numeroPunti - 1]; i < lunghezza; ++i)
        tmp[std::size_t(i)] = static_cast<uint8_t>(numeroPunti - 1);
    std::copy(tmp.begin(), tmp.end(), vettore);
    return true;
}

} // namespace

int32_t LeggiScriviAssi(TipoVettoreRpm& vettoreRpm, TipoVettoreTinj& vettoreTinj, bool scrivi)
{
    // `fine` puts this mode back on every return, including the failure to enter mode 2.
    const int32_t modoSalvato = ModoLink;
    auto fine = [&](int32_t esito) {
        ImpostaModoLink(modoSalvato);
        return esito;
    };
    constexpr int32_t Fallito = 4;

    if (ImpostaModoLink(2) != PipeOk)
        return fine(Fallito);

    if (scrivi) {
        // The first failing write stops the rest. Halves already sent stay on the ECU.
        if (!ScriviMeta(CmdScriviVettoreRpm, vettoreRpm.data(), 0, MetaRpm)
            || !ScriviMeta(CmdScriviVettoreRpm, vettoreRpm.data(), MetaRpm, MetaRpm)
            || !ScriviMeta(CmdScriviVettoreTinj, vettoreTinj.data(), 0, MetaTinj)
            || !ScriviMeta(CmdScriviVettoreTinj, vettoreTinj.data(), MetaTinj, MetaTinj))
            return fine(Fallito);
    }

    // The read-back runs with or without `scrivi`, so a successful call leaves the arrays as the
    // ECU holds them.
    QByteArray rpm, tinj;
    if (!LeggiMeta(CmdLeggiVettoreRpm, 0, MetaRpm, rpm) || !LeggiMeta(CmdLeggiVettoreRpm, MetaRpm, MetaRpm, rpm)
        || !LeggiMeta(CmdLeggiVettoreTinj, 0, MetaTinj, tinj)
        || !LeggiMeta(CmdLeggiVettoreTinj, MetaTinj, MetaTinj, tinj))
        return fine(Fallito);

    // Reached only after all four reads succeeded. On failure the caller's arrays keep their
    // contents.
    for (int i = 0; i < LunghezzaVettoreRpm; ++i)
        vettoreRpm[std::size_t(i)] = static_cast<uint8_t>(rpm[i]);
    for (int i = 0; i < LunghezzaVettoreTinj; ++i)
        vettoreTinj[std::size_t(i)] = static_cast<uint8_t>(tinj[i]);
    return fine(0);
}

bool ConvertiAssi(TipoVettoreRpm& vettoreRpm, TipoVettoreTinj& vettoreTinj, TipoAsseRpm& asseRpm,
                  TipoAsseTinj& asseTinj, int16_t direzione)
{
    if (direzione == -1) {
        TipoAsseRpm rpm{};
        TipoAsseTinj tinj{};
        if (!PuntiDaVettore(vettoreRpm.data(), LunghezzaVettoreRpm, rpm.data(), PuntiAsseRpm)) {
            ErroreConversione(65);
            return false;
        }
        if (!PuntiDaVettore(vettoreTinj.data(), LunghezzaVettoreTinj, tinj.data(), PuntiAsseTinj)) {
            ErroreConversione(66);
            return false;
        }
        // Assigned only after both vectors converted, so a failure on the injection-time vector
        // leaves both axes as they were.
        asseTinj = tinj;
        asseRpm = rpm;
        return true;
    }
    // Other direction: both vectors are built locally and copied out only after both succeed.
    TipoVettoreRpm rpm{};
    TipoVettoreTinj tinj{};
    if (!VettoreDaPunti(asseRpm.data(), PuntiAsseRpm, rpm.data(), LunghezzaVettoreRpm)) {
        ErroreConversione(67);
        return false;
    }
    if (!VettoreDaPunti(asseTinj.data(), PuntiAsseTinj, tinj.data(), LunghezzaVettoreTinj)) {
        ErroreConversione(68);
        return false;
    }
    vettoreRpm = rpm;
    vettoreTinj = tinj;
    return true;
}
