#include "ecu/Commutazione.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Tempo.h"
#include "ecu/Transazione.h"

#include <algorithm>

using namespace Transazione;

namespace {

constexpr uint8_t CmdScriviMessaggio2 = 0x10;
constexpr uint8_t CmdScriviMessaggio3 = 0x11;
constexpr int32_t CarburanteBenzina = 0;
constexpr int32_t CarburanteGas = 3;
constexpr int32_t BitControlloProgramma = 0x01; // message 2 field 2: the program drives the changeover

bool TabellaPronta()
{
    return Messaggi.size() > static_cast<std::size_t>(MsgConfigurazione) && Messaggi[MsgStato].NumeroCampi() > 2
           && Messaggi[MsgConfigurazione].NumeroCampi() > 24;
}

// Reads message n into a local copy (the message table is left alone).
bool LeggiInCopia(int n, Messaggio& copia)
{
    if (!InviaTrama(HexInStringa(Messaggi[n].Richiesta)) || !CopreMessaggio(DatiRisposta, n))
        return false;
    const QByteArray risposta = DatiRisposta;
    copia.Risposta = risposta;
    DecodificaRisposta(risposta, copia);
    return true;
}

// Writes a local copy with the message's write command; the ECU must take it.
bool ScriviCopia(uint8_t comando, const Messaggio& copia)
{
    QByteArray payload;
    CodificaMessaggio(payload, copia);
    return InviaTrama(CreaTrama(0x41, 0x02, comando, payload), true);
}

int32_t& Codice(Messaggio& m3, int iniettore) { return m3.Valore[static_cast<std::size_t>(16 - iniettore)]; }

bool ChiaveInserita()
{
    return Messaggi.size() > static_cast<std::size_t>(MsgLive) && Messaggi[MsgLive].NumeroCampi() > 37
           && (Messaggi[MsgLive].Valore[37] & 0x01) != 0;
}

} // namespace

int32_t CarburanteObiettivo(int32_t richiesto, int32_t inUso, int32_t codiceIniettore1)
{
    const bool versoGas = inUso == CarburanteBenzina
                          && (richiesto == CarburanteBenzina
                              || (richiesto == CarburanteGas && codiceIniettore1 == IniettorePrimoPasso));
    return versoGas ? CarburanteGas : CarburanteBenzina;
}

bool CommutaCarburante()
{
    CarburanteNonCambiato = false;
    if (!TabellaPronta())
        return false;
    const int32_t modoSalvato = ::ModoLink;
    Messaggio m2 = Messaggi[MsgStato];
    Messaggio m3 = Messaggi[MsgConfigurazione];
    bool bitDaRimettere = false;
    bool bitPrima = false;

    auto fine = [&](bool esito) {
        // A failure after the handshake bit was handed over puts it back, so
        // the ECU does not stay under the program's control with nobody there.
        if (!esito && bitDaRimettere) {
            m2.Valore[2] &= ~BitControlloProgramma;
            ScriviCopia(CmdScriviMessaggio2, m2);
        }
        ImpostaModo(modoSalvato);
        return esito;
    };

    if (!ImpostaModo(2))
        return fine(false);
    if (!LeggiInCopia(MsgStato, m2) || !LeggiInCopia(MsgConfigurazione, m3))
        return fine(false);

    const int32_t obiettivo = CarburanteObiettivo(m2.Valore[0], m2.Valore[1], m3.Valore[16]);

    bitPrima = (m2.Valore[2] & BitControlloProgramma) != 0;
    if (!bitPrima) {
        m2.Valore[2] |= BitControlloProgramma;
        if (!ScriviCopia(CmdScriviMessaggio2, m2))
            return fine(false);
        bitDaRimettere = true;
    }

    AttesaUsec(AttesaCommutazione_usec);
    if (!LeggiInCopia(MsgStato, m2) || !LeggiInCopia(MsgConfigurazione, m3))
        return fine(false);
    const bool bitLetto = (m2.Valore[2] & BitControlloProgramma) != 0;

    m2.Valore[0] = obiettivo;
    if (!ScriviCopia(CmdScriviMessaggio2, m2))
        return fine(false);
    AttesaUsec(AttesaCommutazione_usec);

    // The bit was already set before (someone else holds the control), or the
    // ECU did not take it: there is no handshake to follow.
    if (bitLetto == bitPrima) {
        bitDaRimettere = false;
        return fine(true);
    }

    bool raggiunto = false;
    for (int i = 0; i < MaxLettureCommutazione && !raggiunto; ++i) {
        AttesaUsec(AttesaPollCommutazione_usec);
        if (!LeggiInCopia(MsgStato, m2))
            return fine(false);
        raggiunto = m2.Valore[1] == obiettivo;
    }

    // Hand the control back: the bit is cleared, not toggled, so an ECU that
    // dropped it by itself is not taken over again.
    AttesaUsec(AttesaCommutazione_usec);
    m2.Valore[2] &= ~BitControlloProgramma;
    if (!ScriviCopia(CmdScriviMessaggio2, m2))
        return fine(false);
    bitDaRimettere = false;
    // The fuel did not change when the ECU never reported the target.
    CarburanteNonCambiato = !raggiunto;
    return fine(raggiunto);
}

bool ImpostaIniettori()
{
    if (TipoRichiestaIniettori == NessunaRichiestaIniettori)
        return false;

    const uint8_t tipo = TipoRichiestaIniettori;
    const int v = ValoreRichiestaIniettori;
    const int32_t richiesto = StatoRichiestoIniettori;
    auto azzeraRichiesta = [] {
        TipoRichiestaIniettori = NessunaRichiestaIniettori;
        StatoRichiestoIniettori = -1;
    };

    // A request that names no injector (or no count) would address fields
    // beyond the injector codes: refused before anything is sent.
    const bool valida = TabellaPronta()
                        && ((tipo == RichiestaUnIniettore && v <= 7)
                            || (tipo == RichiestaNumeroCilindri && v >= 1 && v <= 8));
    if (!valida) {
        azzeraRichiesta();
        return false;
    }

    const int32_t modoSalvato = ::ModoLink;
    auto fine = [&](bool esito) {
        azzeraRichiesta();
        ImpostaModo(modoSalvato);
        return esito;
    };

    Messaggio m2 = Messaggi[MsgStato];
    Messaggio r = Messaggi[MsgConfigurazione];
    if (!ImpostaModo(2) || !LeggiInCopia(MsgStato, m2) || !LeggiInCopia(MsgConfigurazione, r))
        return fine(false);
    Messaggio w = r;

    if (tipo == RichiestaNumeroCilindri) {
        const Messaggio& c = Messaggio3Cilindri;
        auto prendi = [&](int campo) {
            if (campo < c.NumeroCampi() && campo < w.NumeroCampi())
                w.Valore[static_cast<std::size_t>(campo)] = c.Valore[static_cast<std::size_t>(campo)];
        };
        prendi(0);
        prendi(1);
        prendi(3);
        for (int i = 0; i < 8; ++i) {
            prendi(16 - i);
            prendi(24 - i);
        }
    }

    auto scrivi = [&] { return ScriviCopia(CmdScriviMessaggio3, w); };
    // Second step written: the ECU reports 3 by itself once it has checked the injector.
    auto attendiTre = [&] {
        for (int i = 0; i < MaxLettureIniettore; ++i) {
            AttesaUsec(AttesaPassoIniettore_usec);
            if (!LeggiInCopia(MsgConfigurazione, w))
                return false;
            if (Codice(w, v) == IniettoreAGas)
                break;
        }
        return true;
    };

    const int32_t inUso = m2.Valore[1];
    if (inUso == CarburanteGas) {
        if (richiesto == IniettoreSpento && tipo == RichiestaUnIniettore) {
            const int32_t codice = Codice(r, v);
            if (codice == IniettoreAGas || codice == IniettoreProvaBenzina) {
                Codice(w, v) = IniettoreSpento;
                if (!scrivi())
                    return fine(false);
            }
        } else if (richiesto == IniettoreAGas && tipo == RichiestaUnIniettore) {
            const int32_t codice = Codice(r, v);
            if (codice == IniettoreSpento) {
                Codice(w, v) = IniettorePrimoPasso;
                if (!scrivi())
                    return fine(false);
                AttesaUsec(AttesaPassoIniettore_usec);
                Codice(w, v) = IniettoreSecondoPasso;
                if (!scrivi() || !attendiTre())
                    return fine(false);
            } else if (codice == IniettoreProvaBenzina) {
                Codice(w, v) = IniettoreAGas;
                if (!scrivi())
                    return fine(false);
            }
        } else if (richiesto == IniettoreAGas && tipo == RichiestaNumeroCilindri) {
            // Every cylinder moves one step per pass; the passes end with one
            // that changed nothing (still written) or after the last write allowed.
            int scritture = 0;
            bool cambiato = true;
            while (cambiato && scritture < MaxScrittureCilindri) {
                cambiato = false;
                for (int i = 0; i < v; ++i) {
                    int32_t& codice = Codice(w, i);
                    if (codice == IniettoreSpento)
                        codice = IniettorePrimoPasso;
                    else if (codice == IniettorePrimoPasso)
                        codice = IniettoreSecondoPasso;
                    else if (codice == IniettoreProvaBenzina)
                        codice = IniettoreAGas;
                    else
                        continue;
                    cambiato = true;
                }
                AttesaUsec(AttesaPassoIniettore_usec);
                if (!scrivi())
                    return fine(false);
                ++scritture;
            }
        } else if (richiesto == IniettoreProvaBenzina && tipo == RichiestaUnIniettore) {
            if (Codice(w, v) == IniettoreSpento) {
                Codice(w, v) = IniettorePrimoPasso;
                if (!scrivi())
                    return fine(false);
            }
            AttesaUsec(AttesaPassoIniettore_usec);
            if (Codice(w, v) == IniettorePrimoPasso) {
                Codice(w, v) = IniettoreSecondoPasso;
                if (!scrivi() || !attendiTre())
                    return fine(false);
            }
            if (Codice(w, v) == IniettoreAGas) {
                Codice(w, v) = IniettoreProvaBenzina;
                if (!scrivi())
                    return fine(false);
            }
        }
    } else if (!(inUso != CarburanteBenzina && ChiaveInserita())) {
        // Not on gas: the codes change at once, without steps.
        if (tipo == RichiestaUnIniettore) {
            if (richiesto == IniettoreSpento && Codice(w, v) == IniettorePrimoPasso)
                Codice(w, v) = IniettoreSpento;
            else if (richiesto == IniettoreAGas && Codice(w, v) == IniettoreSpento)
                Codice(w, v) = IniettorePrimoPasso;
        } else if (richiesto == IniettoreAGas) {
            for (int i = 0; i < v; ++i)
                if (Codice(w, i) == IniettoreSpento)
                    Codice(w, i) = IniettorePrimoPasso;
        }
        if (!scrivi())
            return fine(false);
    }
    // Changing over (neither petrol nor gas) with the key on: nothing is written.

    azzeraRichiesta();
    AttesaUsec(AttesaRiletturaIniettori_usec);
    if (!LeggiInCopia(MsgConfigurazione, w))
        return fine(false);
    Messaggio& tabella = Messaggi[MsgConfigurazione];
    tabella.Risposta = w.Risposta;
    DecodificaRisposta(w.Risposta, tabella);
    return fine(true);
}

void ReimpostaGlobaliCommutazione()
{
    TipoRichiestaIniettori = NessunaRichiestaIniettori;
    ValoreRichiestaIniettori = 0;
    StatoRichiestoIniettori = -1;
    Messaggio3Cilindri = Messaggio();
    CarburanteNonCambiato = false;
}
