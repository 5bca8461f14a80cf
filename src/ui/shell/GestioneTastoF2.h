#pragma once
// F2, the one function key the program binds: released anywhere in the main
// window's pages it returns to the general page's button, or, with that
// button already selected, walks the tab strip to its next visible tab and
// back to the first.
#include <functional>

constexpr int CodiceF2 = 113;

struct PassoF2 {
    enum Azione { Niente, TastoGenerale, Scheda } azione = Niente;
    int scheda = -1; // the new current tab for Scheda
};

// What F2 does: codice is the released key; tastoGenerale whether the
// general page's button is the selected one; tab and numeroSchede the tab
// strip's current tab and number of tabs; visibile tells a tab's visibility.
PassoF2 CalcolaPassoF2(int codice, bool tastoGenerale, int tab, int numeroSchede,
                       const std::function<bool(int)>& visibile);

// The key-up handler that every page passes its key-ups to.
void GestioneTastoF2(int codice, int shift);
// Registers it as the pages' key-up hook.
void InstallaGestioneTastoF2();
