#include "ecu/Sequenza.h"

#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "ecu/Modifiche.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/Transazione.h"

#include <array>

using namespace Transazione;

bool AcquisisciSequenza(uint8_t comando, uint8_t parametro)
{
    const int32_t modoSalvato = ::ModoLink;
    if (!ImpostaModo(2))
        return false;
    auto fallimento = [&] {
        // Never leave the long wait behind; the mode goes back only when the
        // link took that.
        if (ImpostaAttesa(AttesaNormaleMs()))
            ImpostaModo(modoSalvato);
        return false;
    };

    // The ECU measures over several engine revolutions before it answers.
    if (!ImpostaAttesa(AttesaLungaMs()))
        return fallimento();
    // A refused measurement (status not 0) would leave the outcome of an
    // earlier one in message 15.
    if (!InviaTrama(CreaTrama(0x41, 0x02, comando, QByteArray(1, static_cast<char>(parametro))), true))
        return fallimento();
    if (!ImpostaAttesa(AttesaNormaleMs()))
        return fallimento();
    if (!LeggiMessaggio(MsgStrategia))
        return fallimento();
    SvuotaModifiche(ModificheMessaggio15);
    ImpostaModo(modoSalvato);
    return true;
}

namespace {

constexpr int CampoSequenza = 6;   // message 15 fields 6..13: successor of each cylinder
constexpr int CampoEsito = 78;     // 0: the ECU could measure the order
constexpr int CampoOrdine = 79;    // 79 + k: the cylinder that fired k-th

void MostraImpossibile()
{
    const QString testo = Pagine.FrmSeqInj_STR_IMPOSSIBILE ? Pagine.FrmSeqInj_STR_IMPOSSIBILE() : QString();
    MostraBox(testo, QMessageBox::Ok);
}

} // namespace

bool CreaSequenzaIniezione()
{
    // Until a sequence is made the list writes nothing new: the fitter's
    // sequence stays as it is.
    SvuotaModifiche(ModificheMessaggio15);

    const bool campiPresenti = static_cast<int>(Messaggi.size()) > MsgStrategia
                               && Messaggi[MsgStrategia].NumeroCampi() > CampoEsito
                               && Messaggi[MsgConfigurazione].NumeroCampi() > 1;
    if (!campiPresenti || Messaggi[MsgStrategia].Valore[CampoEsito] != 0) {
        MostraImpossibile();
        return false;
    }
    const Messaggio& m15 = Messaggi[MsgStrategia];
    const int32_t n = Messaggi[MsgConfigurazione].Valore[1];
    if (n < 2 || n > 8 || m15.NumeroCampi() < CampoOrdine + n) {
        MostraImpossibile();
        return false;
    }

    // The measured order must name every cylinder exactly once, or it is no
    // cycle that the ECU could inject in.
    std::array<int, 8> ordine{};
    std::array<bool, 8> visto{};
    for (int k = 0; k < n; ++k) {
        const int32_t c = m15.Valore[static_cast<size_t>(CampoOrdine + k)];
        if (c < 0 || c >= n || visto[static_cast<size_t>(c)]) {
            MostraImpossibile();
            return false;
        }
        visto[static_cast<size_t>(c)] = true;
        ordine[static_cast<size_t>(k)] = c;
    }

    // Each cylinder is followed by the next one to fire; the last by the first.
    ListaModifiche lista(8);
    for (int k = 0; k < 8; ++k)
        lista[static_cast<size_t>(k)] = Modifica{k, CampoSequenza + k, 0};
    for (int k = 0; k < n; ++k)
        lista[static_cast<size_t>(ordine[static_cast<size_t>(k)])].Valore = ordine[static_cast<size_t>((k + 1) % n)];
    ModificheMessaggio15 = lista;
    return true;
}
