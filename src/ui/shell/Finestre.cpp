/*
 * Holds the window table and the steps that walk it. CreaFinestre makes every window hidden and
 * stores it in its Finestre handle, so it must run before CaricaFinestre and
 * MostraFinestreIniziali, which read those handles in load and show order. CercaFinestra resolves
 * a name through the table first, then the main window's children, then other top-level windows.
 * ScaricaFinestre sets FlagChiusura and empties handles, and from then on AbilitaDisabilitaForm
 * does nothing.
 */
#include "ui/shell/Finestre.h"

#include "core/Globali.h"
#include "core/Pagine.h"
#include "ui/maintenance/FrmError.h"
#include "ui/maintenance/FrmFirmware.h"
#include "ui/maintenance/FrmService.h"
#include "ui/obd/FrmObd.h"
#include "ui/obd/FrmMapAdat.h"
#include "ui/obd/FrmTuning.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/live/FrmGenerale.h"
#include "ui/maps/FrmMatSim.h"
#include "ui/maps/FrmMatrix.h"
#include "ui/maps/FrmRetta.h"
#include "ui/setup/FrmInjSetPopUp.h"
#include "ui/setup/FrmLevelPopUp.h"
#include "ui/setup/FrmSeqInj.h"
#include "ui/shell/FrmMisc.h"
#include "ui/shell/FrmRicercaPorta.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/FrmShape.h"
#include "ui/shell/FrmUpdate.h"
#include "ui/shell/Frmtasti.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/PaginaPopup.h"
#include "ui/logger/FrmLogger.h"
#include "ui/setup/FrmConfig.h"
#include "ui/lambda/FrmConfLambda.h"
#include "ui/tuning/FrmCompensa.h"
#include "ui/tuning/FrmAutoTuning.h"
#include "ui/tuning/FrmParam.h"

#include <QApplication>
#include <QMetaMethod>
#include <algorithm>

namespace {

// A window of a real class.
template <typename T>
QWidget* Vera(const QString&, QWidget* parent)
{
    // `parent` is the client area passed to CreaFinestre.
    return new T(parent);
}

using H = HandleFinestre;

// clang-format off
const std::vector<VoceFinestra> tabella = {
    // name               handle               created loaded shown  pop-up  class
    {"Frmtasti",        &H::Frmtasti,         1,  1,  2, false, Vera<Frmtasti>},
    {"FrmSchermate",    &H::FrmSchermate,     2,  2,  3, false, Vera<FrmSchermate>},
    {"FrmCommutatore",  &H::FrmCommutatore,   3,  3,  4, false, Vera<FrmCommutatore>},
    {"FrmBar",          &H::FrmBar,           4,  5,  5, false, Vera<FrmBar>},
    {"FrmGenerale",     &H::FrmGenerale,      5,  4,  6, false, Vera<FrmGenerale>},
    {"FrmMisc",         &H::FrmMisc,          6,  6,  0, false, Vera<FrmMisc>},
    {"FrmRicercaPorta", &H::FrmRicercaPorta,  7,  7,  0, false, Vera<FrmRicercaPorta>},
    {"FrmConfig",       &H::FrmConfig,        8,  8,  0, false, Vera<FrmConfig>},
    {"FrmLogger",       &H::FrmLogger,        9,  9,  0, false, Vera<FrmLogger>},
    {"FrmInjSetPopUp",  &H::FrmInjSetPopUp,  10, 10,  0, true,  Vera<FrmInjSetPopUp>},
    {"FrmSeqInj",       &H::FrmSeqInj,       11, 27,  0, true,  Vera<FrmSeqInj>},
    {"FrmLevelPopUp",   &H::FrmLevelPopUp,   12, 11,  0, true,  Vera<FrmLevelPopUp>},
    {"FrmUpdate",       &H::FrmUpdate,       13,  0,  1, false, Vera<FrmUpdate>},
    {"FrmRetta",        &H::FrmRetta,        14, 12,  0, false, Vera<FrmRetta>},
    {"FrmError",        &H::FrmError,        15, 13,  0, true,  Vera<FrmError>},
    {"FrmService",      &H::FrmService,      16, 14,  0, true,  Vera<FrmService>},
    {"FrmFirmware",     &H::FrmFirmware,     17, 15,  0, false, Vera<FrmFirmware>},
    {"FrmCompensa",     &H::FrmCompensa,     18, 16,  0, true,  Vera<FrmCompensa>},
    {"FrmAutoTuning",   &H::FrmAutoTuning,   19, 17,  0, false, Vera<FrmAutoTuning>},
    {"FrmConfLambda",   &H::FrmConfLambda,   20, 18,  0, false, Vera<FrmConfLambda>},
    {"FrmTuning",       &H::FrmTuning,       21, 19,  0, false, Vera<FrmTuning>},
    {"FrmMapAdat",      &H::FrmMapAdat,      22, 20,  0, false, Vera<FrmMapAdat>},
    {"FrmObd",          &H::FrmObd,          23, 21,  0, false, Vera<FrmObd>},
    {"OmbraPagina",     &H::OmbraPagina,     24, 23,  7, false, Vera<FrmShape>},
    {"CornicePagina",   &H::CornicePagina,   25, 22,  8, false, Vera<FrmShape>},
    {"FrmMatrix",       &H::FrmMatrix,       26, 24,  0, false, Vera<FrmMatrix>},
    {"FrmMatSim",       &H::FrmMatSim,       27, 25,  0, false, Vera<FrmMatSim>},
    {"FrmParam",        &H::FrmParam,        28, 26,  0, false, Vera<FrmParam>},
};
// clang-format on

std::vector<const VoceFinestra*> Ordinate(int VoceFinestra::*colonna)
{
    // Entries whose column is 0 are left out. For the show column this gives FrmUpdate (1),
    // Frmtasti (2) … OmbraPagina (7), CornicePagina (8); the numbers in each column are distinct,
    // so the order is fixed.
    std::vector<const VoceFinestra*> v;
    for (const VoceFinestra& f : tabella)
        if (f.*colonna > 0)
            v.push_back(&f);
    std::sort(v.begin(), v.end(), [colonna](auto a, auto b) { return a->*colonna < b->*colonna; });
    return v;
}

// Null when the handle was emptied or its window destroyed.
QWidget* Handle(const VoceFinestra& f) { return Finestre.*(f.handle); }

// A window that is gone is skipped, not recreated.
void Visibile(QPointer<QWidget> H::*handle, bool v)
{
    if (QWidget* w = Finestre.*handle)
        w->setVisible(v);
}

// Runs the window's own load step when its class has one.
void EseguiCarica(QWidget* w)
{
    // indexOfMethod sees only methods the meta-object knows (slots or Q_INVOKABLE), with the
    // signature in normalised form; any other class gets -1 and no load step.
    const QMetaObject* meta = w->metaObject();
    const int i = meta->indexOfMethod("Carica()");
    if (i >= 0)
        meta->method(i).invoke(w, Qt::DirectConnection);
}

} // namespace

const std::vector<VoceFinestra>& TabellaFinestre() { return tabella; }

void CreaFinestre(QWidget* area)
{
    for (const VoceFinestra& f : tabella) {
        const QString nome = QString::fromLatin1(f.nome);
        // The test maker may return nullptr for a name, and then the table's own class makes that
        // window.
        QWidget* w = FabbricaFinestreProva ? FabbricaFinestreProva(nome, area) : nullptr;
        if (!w)
            w = f.crea(nome, area);
        // The two frame shapes are one class: the instance name tells them apart.
        w->setObjectName(nome);
        w->hide();
        // Every window is hidden and stored before any load step runs, so a load step already
        // finds the other handles filled.
        Finestre.*(f.handle) = w;
    }
}

void CaricaFinestre()
{
    // FrmUpdate has load order 0 and is skipped here; FrmSeqInj, at 27, is loaded last.
    for (const VoceFinestra* f : Ordinate(&VoceFinestra::caricata)) {
        QWidget* w = Handle(*f);
        if (!w)
            continue;
        EseguiCarica(w);
        // Hidden again after the load step, so the window stays hidden whatever Carica did.
        w->hide();
        if (f->handle == &H::CornicePagina || f->handle == &H::OmbraPagina) {
            // Behind every page, and never in the way of a click.
            w->lower();
            w->setEnabled(false);
        }
    }
}

void MostraFinestreIniziali()
{
    for (const VoceFinestra* f : Ordinate(&VoceFinestra::mostrata)) {
        if (QWidget* w = Handle(*f))
            w->show();
    }
}

QWidget* CercaFinestra(const QString& nome, QWidget* principale)
{
    // A table name wins over any child or top-level window of the same name.
    for (const VoceFinestra& f : tabella)
        if (nome == QLatin1String(f.nome))
            return Handle(f);
    if (!principale)
        principale = FinestraPrincipale;
    if (principale) {
        if (QWidget* w = principale->findChild<QWidget*>(nome))
            return w;
    }
    // The main window itself is never returned here, even when its name matches.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome && w != principale)
            return w;
    return nullptr;
}

const QStringList& OrdineScaricamento()
{
    // Differs from the table: its order is not the creation order, and it names FrmReplay,
    // FrmExpert and FrmEnterValue. These are found only through CercaFinestra's child and
    // top-level search, or skipped.
    static const QStringList ordine = {
        "Frmtasti",      "FrmSchermate",  "FrmCommutatore", "FrmBar",        "FrmGenerale",   "FrmMisc",
        "FrmRicercaPorta", "FrmConfig",   "FrmLogger",      "FrmInjSetPopUp", "FrmSeqInj",    "FrmLevelPopUp",
        "FrmUpdate",     "FrmRetta",      "FrmError",       "FrmService",    "FrmFirmware",   "FrmCompensa",
        "FrmAutoTuning", "FrmReplay",     "FrmExpert",      "FrmConfLambda", "FrmTuning",     "FrmObd",
        "FrmEnterValue", "OmbraPagina",   "CornicePagina",  "FrmMapAdat",    "FrmMatrix",     "FrmMatSim",
        "FrmParam",
    };
    return ordine;
}

void ScaricaFinestre(QWidget* principale)
{
    FlagChiusura = 1; // no pop-up that goes now may touch the main pages
    // The close can come from inside a wait of a page's own handler (the
    // cycle's tick runs in every wait), so a window is closed and let go
    // here, in order, but destroyed only with the main window, never under a
    // handler that is still running.
    for (const QString& nome : OrdineScaricamento()) {
        // Held in a QPointer, so a window that close() destroys leaves it null and hide() is not
        // called on a dead object.
        QPointer<QWidget> w = CercaFinestra(nome, principale);
        if (!w || w == principale)
            continue; // never opened, or already gone
        w->close();
        if (w)
            w->hide();
        // The handle is emptied by name, so windows outside the table leave Finestre untouched.
        for (const VoceFinestra& f : tabella)
            if (nome == QLatin1String(f.nome))
                Finestre.*(f.handle) = nullptr;
    }
    // Windows outside the list (small map, warning, dialogs) go with the
    // main window: none outlives it.
    Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only visible top-level windows are closed, never the main window or one that contains
        // it.
        if (w != principale && w->isVisible() && (!principale || !w->isAncestorOf(principale)))
            w->close();
    }
}

void AbilitaDisabilitaForm(bool stato)
{
    // Once the shut-down has begun, the pop-up lock leaves the pages as they are.
    if (FlagChiusura == 1)
        return;
    // Windows whose handle is empty are skipped.
    for (QPointer<QWidget> H::*h : {&H::FrmGenerale, &H::FrmSchermate, &H::FrmConfig, &H::FrmCommutatore,
                                    &H::FrmRetta, &H::FrmMatrix}) {
        if (QWidget* w = Finestre.*h)
            w->setEnabled(stato);
    }
}

bool EPopup(const QWidget* finestra)
{
    // A null window is never a pop-up.
    if (!finestra)
        return false;
    for (const VoceFinestra& f : tabella)
        if (f.popup && Handle(f) == finestra)
            return true;
    return false;
}

void RegistraServiziFinestre()
{
    // A hook that is already set is kept. The new lambda captures only the member pointer, so each
    // call reads the handle anew and does nothing once it is emptied.
    auto registra = [](std::function<void(bool)>& hook, QPointer<QWidget> H::*handle) {
        if (!hook)
            hook = [handle](bool v) { Visibile(handle, v); };
    };
    registra(Pagine.Frmtasti_Visibile, &H::Frmtasti);
    registra(Pagine.FrmSchermate_Visibile, &H::FrmSchermate);
    registra(Pagine.FrmCommutatore_Visibile, &H::FrmCommutatore);
    registra(Pagine.FrmBar_Visibile, &H::FrmBar);
    registra(Pagine.FrmGenerale_Visibile, &H::FrmGenerale);
    registra(Pagine.FrmMisc_Visibile, &H::FrmMisc);
    registra(Pagine.FrmLogger_Visibile, &H::FrmLogger);
    registra(Pagine.FrmCompensa_Visibile, &H::FrmCompensa);
    registra(Pagine.OmbraPagina_Visibile, &H::OmbraPagina);
    registra(Pagine.CornicePagina_Visibile, &H::CornicePagina);
}
