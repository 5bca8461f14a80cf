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

bool ScriviMessaggioDaLista(int n)
{
    ListaModifiche* lista = ListaDelMessaggio(n);
    const uint8_t comando = ComandoScrittura(n);
    if (!lista || comando == 0 || n >= static_cast<int>(Messaggi.size()))
        return false;

    const int32_t modoSalvato = ::ModoLink;
    auto fallimento = [&] {
        ImpostaModo(modoSalvato);
        return false;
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
    // On any failure from here the values go back to what the ECU holds, so
    // that no page shows a value the ECU never took.
    auto fallimentoDopoModifiche = [&] {
        Messaggi[n].Valore = letti;
        return fallimento();
    };

    if (!ApplicaListaAiValori(Messaggi[n], *lista))
        return fallimento(); // an entry beyond the message: nothing is written

    QByteArray payload;
    CodificaMessaggio(payload, Messaggi[n]);
    const QByteArray scrittura = CreaTrama(0x41, 0x02, comando, payload);
    if (!InviaTrama(scrittura, true))
        return fallimentoDopoModifiche();

    // Read back: the stored reply and the values are what the ECU took.
    if (!LeggiMessaggio(n))
        return fallimentoDopoModifiche();

    // The write went through: a failed restore of the mode is the link's
    // problem (the search flag acts), not this write's.
    ImpostaModo(modoSalvato);
    SvuotaModifiche(*lista);
    return true;
}

bool ScriviMessaggio2() { return ScriviMessaggioDaLista(MsgStato); }

bool ScriviMessaggio3()
{
    if (!ScriviMessaggioDaLista(MsgConfigurazione))
        return false;
    const Messaggio& m3 = Messaggi[MsgConfigurazione];
    if (m3.NumeroCampi() > 1)
        FattoreRpm = CalcolaFattoreRpm(m3.Valore[1], m3.Valore[0]);
    if (SchedaCorrente == 3)
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
    if (SchedaCorrente == 4)
        Chiama(Pagine.FrmLevelPopUp_CaricaSoglieLivello);
    if (SchedaCorrente == 2 || SchedaCorrente == 3)
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
    return true;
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
    // Written and stored: a failed restore of the mode is the link's problem.
    ImpostaModo(modoSalvato);
    return true;
}
