/*
 * A modal dialog that calls the MDIFrm_AbilitaDisabilitaForm hook with false when first shown and
 * with true when it ends.
 */
#include "ui/shell/DialogoModale.h"

#include "core/Pagine.h"

DialogoModale::DialogoModale(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
}

void DialogoModale::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The flag means repeated show events disable only once, and done re-enables only what this
    // dialog disabled.
    if (!formDisabilitati) {
        formDisabilitati = true;
        Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, false);
    }
}

void DialogoModale::done(int r)
{
    QDialog::done(r);
    if (formDisabilitati) {
        formDisabilitati = false;
        Chiama(Pagine.MDIFrm_AbilitaDisabilitaForm, true);
    }
}
