/*
 * Plays recorded reply frames back into the shared message table as if they had just arrived.
 * SuonaFrameReplay checks the 0x42 0x01 start, picks a message or an adaptive table by the command
 * byte (f[3]) and accepts only the length byte (f[2]) that command expects. Decodifica then also
 * requires the frame to be exactly that message's reply length. RigaLogReplay reads whatever the
 * last decoded OBD frame left in the table.
 */
#include "logger/FrameReplay.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Messaggio.h"
#include "core/Pagine.h"
#include "core/PostElaborazione.h"
#include "core/ValoriLive.h"
#include "ecu/TabelleAdattive.h"
#include "logger/Replay.h"

int LunghezzaRispostaMessaggio(const Messaggio& m) { return LunghezzaMassimaRisposta({m}); }

namespace {

// Returns false for an index past the table or a frame of another size; in both cases the message
// keeps its previous reply and values.
bool Decodifica(int n, const QByteArray& f)
{
    if (n >= int(Messaggi.size()))
        return false;
    Messaggio& m = Messaggi[size_t(n)];
    if (f.size() != LunghezzaRispostaMessaggio(m))
        return false; // not this message's reply: its fields would be read from the wrong bytes
    m.Risposta = f;
    DecodificaRisposta(f, m);
    // The trace is the source of what the pages show as live now.
    if (n == MsgLive || n == MsgObd)
        ValoriLiveRicevuti(FonteLive::Traccia);
    return true;
}

} // namespace

EsitoFrame SuonaFrameReplay(const QByteArray& f)
{
    if (f.size() < 4 || uint8_t(f[0]) != 0x42 || uint8_t(f[1]) != 0x01)
        return EsitoFrame::Ignorato;
    const uint8_t lunghezza = uint8_t(f[2]);
    const uint8_t comando = uint8_t(f[3]);
    switch (comando) {
    case 0x0C:
        return lunghezza == 0x63 && Decodifica(MsgLive, f) ? EsitoFrame::Messaggio : EsitoFrame::Ignorato;
    case 0x0D:
        return lunghezza == 0x0E && Decodifica(MsgStato, f) ? EsitoFrame::Messaggio : EsitoFrame::Ignorato;
    case 0x0E:
        if (lunghezza != 0x4F || !Decodifica(MsgConfigurazione, f))
            return EsitoFrame::Ignorato;
        // Fields 1 and 0 of the configuration give the engine speed factor; with fewer than two
        // fields the previous factor stays.
        if (Messaggi[MsgConfigurazione].NumeroCampi() > 1)
            FattoreRpm = CalcolaFattoreRpm(Messaggi[MsgConfigurazione].Valore[1], Messaggi[MsgConfigurazione].Valore[0]);
        return EsitoFrame::Messaggio;
    case 0x1B:
    case 0x1C:
    case 0x20:
    case 0x1F:
        if (lunghezza != 0x7D)
            return EsitoFrame::Ignorato;
        (comando == 0x1B ? TBenz : comando == 0x1C ? TGas : comando == 0x20 ? TRisult : TIsto) = f;
        return EsitoFrame::Tabella;
    case 0x44:
        // The short OBD reply also refreshes the OBD page and, only when the small map is open,
        // its satellite parameters; length 0x5C is decoded with no refresh.
        if (lunghezza == 0x3E) {
            if (!Decodifica(MsgObd, f))
                return EsitoFrame::Ignorato;
            Chiama(Pagine.FrmObd_AggiornaParametriObd);
            if (MappettaAperta == 1)
                Chiama(Pagine.FrmMappetta_AggiornaParametriObdMappettaSatellite);
            return EsitoFrame::ObdBreve;
        }
        return lunghezza == 0x5C && Decodifica(MsgObd, f) ? EsitoFrame::Messaggio : EsitoFrame::Ignorato;
    default:
        return EsitoFrame::Ignorato;
    }
}

QByteArray IntestazioneLogReplay(const QString& titolo, const QString& adesso)
{
    return (titolo + QStringLiteral(" - ") + adesso).toUtf8()
           + "\r\n#Tempo #Pid03 #Pid06 #Pid07 #Pid08 #Pid09 #Pid11 #Pid14 #Pid15\r\n";
}

QByteArray RigaLogReplay(int32_t tempo)
{
    QByteArray r = "#" + QByteArray::number(tempo);
    const Messaggio* m = Messaggi.size() > size_t(MsgObd) ? &Messaggi[MsgObd] : nullptr;
    // Eight fields for the header's eight Pid columns; a missing message or field writes 0.
    for (int k = 26; k <= 33; ++k)
        r += " #" + QByteArray::number(m && k < m->NumeroCampi() ? m->Valore[size_t(k)] : 0);
    return r + "\r\n";
}
