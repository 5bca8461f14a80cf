/*
 * Checks whether each edit a page posts fits the field it targets in the message table.
 * IntervalloTipo maps a field's type name to its value range and bit width. ModificaAmmessa finds
 * the field, then tests a bit edit's mask against that width, or a value edit's scaled quotient
 * against that range. ControllaModifiche applies the test to a whole list and reports the first
 * refusal through MostraValoreRifiutato.
 */
#include "ecu/ControlloModifiche.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"

#include <cstdint>

namespace {

struct Intervallo {
    int64_t minimo;
    int64_t massimo;
    int bit; // width of the field in bits
};

// Any type name other than these five gives false, so a field of another type refuses every edit.
bool IntervalloTipo(const QString& tipo, Intervallo& i)
{
    if (tipo == QLatin1String("UB"))
        i = {0, 255, 8};
    else if (tipo == QLatin1String("SB"))
        i = {-128, 127, 8};
    else if (tipo == QLatin1String("UW"))
        i = {0, 65535, 16};
    else if (tipo == QLatin1String("SW"))
        i = {-32768, 32767, 16};
    else if (tipo == QLatin1String("SL"))
        i = {INT32_MIN, INT32_MAX, 32};
    else
        return false;
    return true;
}

} // namespace

bool ModificaAmmessa(int messaggio, const Modifica& modifica)
{
    if (modifica.Campo < 0)
        return true;
    if (messaggio < 0 || messaggio >= static_cast<int>(Messaggi.size()))
        return false;
    const Messaggio& m = Messaggi[static_cast<size_t>(messaggio)];
    const auto campo = static_cast<size_t>(modifica.Campo);
    if (campo >= m.Valore.size() || campo >= m.TipoCampo.size())
        return false;
    Intervallo tipo{};
    if (!IntervalloTipo(m.TipoCampo[campo], tipo))
        return false;

    // Example: on a UB field, mask 0x80 shifted right by 8 is 0, so it is allowed. Mask 0x100
    // gives 1 and is refused. A 32-bit field skips the shift.
    if (modifica.Maschera >= 1) {
        // A bit edit changes bits of the decoded value; they must lie in the field.
        return tipo.bit >= 32 || (static_cast<int64_t>(modifica.Maschera) >> tipo.bit) == 0;
    }

    const int64_t scala = campo < m.ScalaCampo.size() ? m.ScalaCampo[campo] : 0;
    if (scala < 1) {
        // A field without a usable scale goes out as zeros: only 0 survives.
        return modifica.Valore == 0;
    }
    // Example: with scale 10 on a UB field, 2550 gives 255 and is allowed. 2560 gives 256 and is
    // refused, and 25 leaves a remainder and is refused.
    if (modifica.Valore % scala != 0)
        return false;
    const int64_t quoziente = modifica.Valore / scala;
    return quoziente >= tipo.minimo && quoziente <= tipo.massimo;
}

bool ControllaModifiche(int messaggio, const ListaModifiche& modifiche, const QString& voce,
                        const QString& impostazione)
{
    // Stops at the first refused edit, so one list produces at most one box.
    for (const Modifica& m : modifiche) {
        if (ModificaAmmessa(messaggio, m))
            continue;
        MostraValoreRifiutato(voce, impostazione);
        return false;
    }
    return true;
}

void MostraValoreRifiutato(const QString& voce, const QString& impostazione)
{
    QString testo = Lingue.Voce(VoceValoreFuoriCampo);
    testo += QLatin1Char(' ') + voce;
    // The setting's caption is added in parentheses only when it is not empty.
    if (!impostazione.isEmpty())
        testo += QStringLiteral(" (") + impostazione + QLatin1Char(')');
    MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloApplicazione);
}
