#include "ecu/ScrittureMessaggi.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/PostElaborazione.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"

#include <cmath>
#include <limits>

using namespace Transazione;

namespace {

// Write command of each message that has an edit list.
uint8_t ComandoScrittura(int numeroMessaggio)
{
    switch (numeroMessaggio) {
    case MsgStato: return 0x10;
    case MsgConfigurazione: return 0x11;
    case MsgLambda: return 0x42;
    case MsgObd: return 0x45;
    case MsgObd2: return 0x63;
    case MsgStrategia: return 0x6F;
    default: return 0;
    }
}

int32_t InMillisecondi(double ms)
{
    const double r = ArrotondaPari(ms);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        return 0;
    return static_cast<int32_t>(r);
}

} // namespace

QByteArray TestoAttesaEcu(int32_t millisecondi)
{
    QByteArray t(4, '\0');
    t[0] = static_cast<char>(millisecondi & 0xFF);
    t[1] = static_cast<char>((millisecondi >> 8) & 0xFF);
    return t;
}

int32_t AttesaLungaMs() { return InMillisecondi(AttesaGlobale_usec / 1000.0 * MolAttesaGlobale); }

int32_t AttesaNormaleMs() { return InMillisecondi(AttesaGlobale_usec / 1000.0); }

namespace {

enum class EsitoScrittura {
    Riuscita,
    Fallita,      // nothing taken that is known of: the values read are put back
    NonRiletta,   // the ECU took the write, reading it back failed: the written values stay
};

EsitoScrittura ScriviDaLista(int n)
{
    ListaModifiche* lista = ListaDelMessaggio(n);
    const uint8_t comando = ComandoScrittura(n);
    if (!lista || comando == 0 || n >= static_cast<int>(Messaggi.size()))
        return EsitoScrittura::Fallita;

    const int32_t modoSalvato = ::ModoLink;
    auto fallimento = [&](EsitoScrittura esito = EsitoScrittura::Fallita) {
        ImpostaModo(modoSalvato);
        return esito;
    };

    if (!ImpostaModo(2))
        return fallimento();

    // Read the message afresh: the edits apply to what the ECU holds now.
    const QByteArray lettura = HexInStringa(Messaggi[n].Richiesta);
    if (!InviaTrama(lettura) || !CopreMessaggio(DatiRisposta, n))
        return fallimento();
    const QByteArray primaRisposta = DatiRisposta;
    DecodificaRisposta(primaRisposta, Messaggi[n]);
    const std::vector<int32_t> letti = Messaggi[n].Valore;

    if (!ApplicaListaAiValori(Messaggi[n], *lista))
        return fallimento(); // an entry beyond the message: nothing is written

    QByteArray payload;
    CodificaMessaggio(payload, Messaggi[n]);
    const QByteArray scrittura = CreaTrama(0x41, 0x02, comando, payload);
    if (!InviaTrama(scrittura, true)) {
        // Unanswered or refused: the values go back to what the ECU held, so
        // that no page shows a value the ECU never took. A reply lost on its
        // way back may hide a write the ECU did take: read it again later.
        Messaggi[n].Valore = letti;
        SegnaDaRileggere(n);
        return fallimento();
    }

    // Read back: the stored reply and the values are what the ECU took.
    if (!LeggiMessaggio(n)) {
        // The ECU acknowledged the edits: putting the old values back would
        // show what it no longer holds. The written values stay and the
        // message is read again at the next polling step or connection.
        SegnaDaRileggere(n);
        return fallimento(EsitoScrittura::NonRiletta);
    }
    SegnaRiletto(n);

    // The write went through: a failed restore of the mode is the link's
    // problem (the search flag acts), not this write's.
    ImpostaModo(modoSalvato);
    SvuotaModifiche(*lista);
    return EsitoScrittura::Riuscita;
}

// What follows a change of message 3's values: the rpm factor from its
// cylinder and coil counts, and the pages that show message 3.
void DopoNuovoMessaggio3(bool aggiornaPagine)
{
    const Messaggio& m3 = Messaggi[MsgConfigurazione];
    if (m3.NumeroCampi() > 1)
        FattoreRpm = CalcolaFattoreRpm(m3.Valore[1], m3.Valore[0]);
    if (!aggiornaPagine)
        return;
    if (SchedaCorrente == 3)
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
    if (SchedaCorrente == 4)
        Chiama(Pagine.FrmLevelPopUp_CaricaSoglieLivello);
    if (SchedaCorrente == 2 || SchedaCorrente == 3)
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
}

} // namespace

bool ScriviMessaggioDaLista(int n) { return ScriviDaLista(n) == EsitoScrittura::Riuscita; }

bool ScriviMessaggio2() { return ScriviMessaggioDaLista(MsgStato); }

bool ScriviMessaggio3()
{
    switch (ScriviDaLista(MsgConfigurazione)) {
    case EsitoScrittura::Riuscita:
        DopoNuovoMessaggio3(true);
        return true;
    case EsitoScrittura::NonRiletta:
        // The ECU runs with the written counts: so does the rpm reading. The
        // pages already show the edits; the failure box follows.
        DopoNuovoMessaggio3(false);
        return false;
    case EsitoScrittura::Fallita:
        break;
    }
    return false;
}

void RileggiMessaggioInSospeso()
{
    const int n = PrimoDaRileggere();
    if (n < 0)
        return;
    if (n >= static_cast<int>(Messaggi.size())) {
        SegnaRiletto(n);
        return;
    }
    const std::vector<int32_t> prima = Messaggi[n].Valore;
    if (!LeggiMessaggio(n))
        return; // still marked: tried again at the next call
    SegnaRiletto(n);
    if (n == MsgConfigurazione)
        DopoNuovoMessaggio3(Messaggi[n].Valore != prima);
}

bool ScriviMessaggio11() { return ScriviMessaggioDaLista(MsgLambda); }
bool ScriviMessaggio12() { return ScriviMessaggioDaLista(MsgObd); }
bool ScriviMessaggio14() { return ScriviMessaggioDaLista(MsgObd2); }
bool ScriviMessaggio15() { return ScriviMessaggioDaLista(MsgStrategia); }

bool ScriviMessaggio5(const QByteArray& trama)
{
    const int32_t modoSalvato = ::ModoLink;
    auto fallimento = [&] {
        ImpostaModo(modoSalvato);
        return false;
    };

    if (!ImpostaModo(2))
        return fallimento();
    // From here on the ECU may hold a block the program has not read back.
    SegnaDaRileggere(MsgProduzione);
    if (!InviaTrama(trama, true))
        return fallimento();
    // Storing takes the ECU far longer than an ordinary command.
    if (!ImpostaAttesa(AttesaLungaMs()))
        return fallimento();
    if (!InviaTrama(CreaTrama(0x41, 0x02, 0x15, QByteArray()), true)) {
        // Never leave the long wait behind: every later exchange would wait
        // that long for an ECU that does not answer.
        ImpostaAttesa(AttesaNormaleMs());
        return fallimento();
    }
    if (!ImpostaAttesa(AttesaNormaleMs()))
        return fallimento();
    if (!LeggiMessaggio(MsgProduzione))
        return fallimento();
    SegnaRiletto(MsgProduzione);
    // Written and stored: a failed restore of the mode is the link's problem.
    ImpostaModo(modoSalvato);
    return true;
}
