/*
 * Turns a released F2 into one step: CalcolaPassoF2 decides it from plain values, GestioneTastoF2
 * reads those values through the Pagine hooks and carries the step out, and
 * InstallaGestioneTastoF2 registers it as the pages' key-up hook.
 */
#include "ui/shell/GestioneTastoF2.h"

#include "core/Pagine.h"

namespace {
constexpr int TastoGeneraleIndice = 0;
}

PassoF2 CalcolaPassoF2(int codice, bool tastoGenerale, int tab, int numeroSchede,
                       const std::function<bool(int)>& visibile)
{
    if (codice != CodiceF2)
        return {};
    if (!tastoGenerale)
        return {PassoF2::TastoGenerale, -1};
    // Near the end of the strip F2 wraps to the first tab; with 5 tabs, tab 3 gives 3 >= 3, so tab
    // 0.
    if (tab >= numeroSchede - 2)
        return {PassoF2::Scheda, 0};
    // With no visibility hook, every tab counts as hidden and F2 does nothing here.
    auto vista = [&](int k) { return visibile && visibile(k); };
    if (vista(tab + 1))
        return {PassoF2::Scheda, tab + 1};
    if (vista(tab + 2))
        return {PassoF2::Scheda, tab + 2};
    return {};
}

void GestioneTastoF2(int codice, int)
{
    if (codice != CodiceF2)
        return;
    // Without a key column there is no button to go back to: F2 walks the tabs.
    const bool generale =
        !Pagine.Frmtasti_OptButValore || Pagine.Frmtasti_OptButValore(TastoGeneraleIndice);
    const int tab = Pagine.FrmSchermate_Tab ? Pagine.FrmSchermate_Tab() : 0;
    const int numero = Pagine.FrmSchermate_NumeroSchede ? Pagine.FrmSchermate_NumeroSchede() : 0;
    const PassoF2 passo = CalcolaPassoF2(codice, generale, tab, numero, Pagine.FrmSchermate_SchedaVisibile);
    if (passo.azione == PassoF2::TastoGenerale)
        Chiama(Pagine.Frmtasti_OptBut, TastoGeneraleIndice, true);
    else if (passo.azione == PassoF2::Scheda && Pagine.FrmSchermate_Tab)
        Chiama(Pagine.FrmSchermate_TabCorrente, passo.scheda);
}

void InstallaGestioneTastoF2()
{
    Pagine.GestioneTastoF2 = [](int codice, int shift) { GestioneTastoF2(codice, shift); };
}
