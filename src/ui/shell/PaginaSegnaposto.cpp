/*
 * Builds the placeholder page and pop-up: both take the given object name and pass their key-ups
 * to the F2 handling, and both start hidden; the pop-up adds its own close rules ahead of
 * PaginaPopup's.
 */
#include "ui/shell/PaginaSegnaposto.h"

#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "ecu/Mappa.h"
#include "ui/shell/AnteprimaTasti.h"

namespace {
// Every page passes its key-ups to the F2 handling.
void AnteprimaF2(QWidget* finestra)
{
    InstallaAnteprimaTasti(finestra, [](int codice, int shift) { Chiama(Pagine.GestioneTastoF2, codice, shift); });
}
} // namespace

PaginaSegnaposto::PaginaSegnaposto(const QString& nome, QWidget* parent) : QWidget(parent)
{
    setObjectName(nome);
    AnteprimaF2(this);
    hide();
}

PopupSegnaposto::PopupSegnaposto(const QString& nome, QWidget* parent) : PaginaPopup(parent)
{
    setObjectName(nome);
    // Own size of an empty pop-up: room for its caption and close box.
    resize(400, 300);
    AnteprimaF2(this);
}

bool PopupSegnaposto::QueryUnload(bool daUtente)
{
    const QString nome = objectName();
    // Returning true here skips the base rule, so the main pages stay locked while the pop-up
    // stays open.
    if ((nome == QLatin1String("FrmError") || nome == QLatin1String("FrmService")) && RichiestaPendente != 0)
        return true;
    if (nome == QLatin1String("FrmCompensa") && daUtente) {
        Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, true);
        AttesaUsec(10'000);
        // Bit 0x04 of MatSoglie[15] chooses the page: set gives 6, clear gives 12.
        Chiama(Pagine.MDIFrm_SelezioneScheda, (MatSoglie[15] & 0x04) ? 6 : 12);
        hide();
        return true;
    }
    return PaginaPopup::QueryUnload(daUtente);
}
