/*
 * Puts one page in front by recording its id and rebuilding the tab captions. Each window of the
 * page table is then shown or hidden in a fixed order, and the shown ones are filled through the
 * Pagine callbacks. Selezione watches every hide; a pop-up page that was open and gets hidden
 * makes the end of the call give the lock back to the main pages, unless another pop-up is still
 * open. The controls a page needs are re-shown or re-enabled by object name, and a missing name or
 * a null window is skipped.
 */
#include "ui/shell/SelezioneScheda.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ui/shell/Finestre.h"

#include <QAbstractButton>
#include <initializer_list>
#include <vector>

namespace {

using Nomi = std::initializer_list<const char*>;

// Shows or hides a window of the table; a pop-up page that goes out of
// sight is remembered, so that the lock can be given back at the end.
struct Selezione {
    // Set only when a pop-up that was open is hidden by this selection; hiding one that was
    // already hidden leaves it false.
    bool popupNascosto = false;

    void Mostra(QWidget* w, bool visibile)
    {
        if (!w)
            return;
        // isHidden reads the widget's own flag, so a pop-up counts as open even while its parent
        // is hidden.
        if (!visibile && EPopup(w) && !w->isHidden())
            popupNascosto = true;
        w->setVisible(visibile);
    }
};

// Visibility or enabled state of named controls of a page; a control the
// page lacks is skipped.
void ControlliVisibili(QWidget* finestra, Nomi nomi, bool visibile)
{
    if (!finestra)
        return;
    // findChild searches every descendant by object name and acts on the first match; a name the
    // window lacks does nothing.
    for (const char* nome : nomi)
        if (QWidget* c = finestra->findChild<QWidget*>(QLatin1String(nome)))
            c->setVisible(visibile);
}
void ControlliAbilitati(QWidget* finestra, Nomi nomi, bool abilitato)
{
    if (!finestra)
        return;
    for (const char* nome : nomi)
        if (QWidget* c = finestra->findChild<QWidget*>(QLatin1String(nome)))
            c->setEnabled(abilitato);
}

void Centra(QWidget* w)
{
    if (w)
        CentraForm(w, w->parentWidget());
}

// The first message's reply is taken as the control unit's identification; with no messages, an
// empty array is passed on.
QByteArray RispostaIdentificazione() { return Messaggi.empty() ? QByteArray() : Messaggi[0].Risposta; }

// The first entry after the tab strip's marker (the tab strip keeps it;
// looked up here while it has not registered it). Without the marker: one
// past the last entry, so every caption is empty.
int PosLingua()
{
    // A function registered by the tab strip takes precedence over looking the marker up here.
    if (Pagine.FrmSchermate_PosLingua)
        return Pagine.FrmSchermate_PosLingua();
    const int marcatore = Lingue.CercaMarcatore(MarcatoreSchermate);
    // A marker found at 40 puts the first caption at 41, so offset 19 reads entry 60.
    return marcatore > Lingue.UboundVoci() ? marcatore : marcatore + 1;
}

void Tag(QWidget* w, const char* valore)
{
    if (w)
        w->setProperty("Tag", QString::fromLatin1(valore));
}

} // namespace

QStringList DidascalieSchede()
{
    QStringList d;
    for (int off : OffsetDidascalieSchede)
        d << Lingue.VoceDizionario(Lingue.IdLingua(), PosLingua() + off);
    // Eleven dictionary captions plus the spare one give the twelve of NumeroSchede.
    d << DidascaliaSchedaLibera;
    return d;
}

void SelezioneScheda(int32_t id)
{
    HandleFinestre& F = Finestre;
    Selezione s;

    // The id is stored before any window is touched, so every call below runs with the new page
    // already current.
    SchedaCorrente = id;
    Chiama(Pagine.FrmSchermate_ImpostaSchede, DidascalieSchede());
    NonChiedereAdattativita = 0;
    // The status bar is shown for every id, including unknown ones.
    s.Mostra(F.FrmBar, true);

    // General page
    if (id == SchedaGenerale || id == SchedaErrori || id == SchedaService) {
        s.Mostra(F.FrmGenerale, true);
        Chiama(Pagine.FrmGenerale_CaricaLingua_Gen);
    } else {
        s.Mostra(F.FrmGenerale, false);
    }

    // Logger: its run buttons only while online.
    if (id == SchedaLogger) {
        s.Mostra(F.FrmLogger, true);
        if (QWidget* l = F.FrmLogger) {
            // State 4 is what the code treats as offline here.
            const bool offline = StatoComunicazione == 4;
            ControlliAbilitati(l, {"OptRun_0", "OptRun_1"}, !offline);
            if (offline) {
                if (auto* b = l->findChild<QAbstractButton*>(QStringLiteral("OptRun_1")))
                    b->setChecked(true);
                // While offline, OptRun_1 is checked and its click handler run, so the logger
                // takes that mode though neither run button can be pressed.
                Chiama(Pagine.FrmLogger_OptRun_Click, 1);
            }
            ControlliVisibili(l, {"CmdEsporta"}, true);
        }
    } else {
        s.Mostra(F.FrmLogger, false);
    }

    // Configuration page, below the injector, level and sequence pop-ups
    if (id == SchedaConfigurazione || id == SchedaIniettori || id == SchedaLivello || id == SchedaSequenza) {
        // The selections are refreshed before the page is shown, also when it only lies under one
        // of the three pop-ups.
        Chiama(Pagine.FrmConfig_AggiornaSelezioni);
        s.Mostra(F.FrmConfig, true);
    } else {
        s.Mostra(F.FrmConfig, false);
    }
    // Only page 2 itself re-shows these controls; with a pop-up over it their visibility is left
    // as it was.
    if (id == SchedaConfigurazione)
        ControlliVisibili(F.FrmConfig,
                          {"LblIsteresi", "CmbSwtchIsteresi", "LblSwitchSovra", "CmbSwitchSovrap",
                           "LblTempoAutoCalda", "CmbTempoAutoCalda", "LblServizi", "CmbServizi", "LblEmergenza",
                           "CmbEmergenza", "CmbMinOn",
                           "LblMinOn", "LblMonoFuel", "CmbMonoFuel", "LblMinTempGas", "CmbMinTempGas",
                           "LblDeltaMinTempGas", "CmbDeltaMinTempGas", "LblSwtchDelayPress", "CmbSwtchDelayPress",
                           "LblSwtchBar", "CmbSwtchBar", "LblExpert", "LblTipoSensTemp", "CmbTipoSensTemp",
                           "LblTipoSensMap", "CmbTipoSensMap"},
                          true);

    // Injector pop-up: message 3 is read again when online.
    if (id == SchedaIniettori) {
        Chiama(Pagine.FrmInjSetPopUp_AggiornaSelezioni, true);
        // Outside state 4, reading message 3 is requested after the pop-up's selections are
        // refreshed.
        if (StatoComunicazione != 4)
            RichiediOperazione(RichiestaLeggiMessaggio3, false);
        // Each pop-up is centred before it is shown, so it appears in its place.
        Centra(F.FrmInjSetPopUp);
        s.Mostra(F.FrmInjSetPopUp, true);
    } else {
        s.Mostra(F.FrmInjSetPopUp, false);
    }

    if (id == SchedaSequenza) {
        Chiama(Pagine.FrmSeqInj_AggiornaSelezioni);
        Centra(F.FrmSeqInj);
        s.Mostra(F.FrmSeqInj, true);
    } else {
        s.Mostra(F.FrmSeqInj, false);
    }

    if (id == SchedaLivello) {
        Chiama(Pagine.FrmLevelPopUp_CaricaSoglieLivello);
        Centra(F.FrmLevelPopUp);
        s.Mostra(F.FrmLevelPopUp, true);
    } else {
        s.Mostra(F.FrmLevelPopUp, false);
    }

    // Miscellaneous page
    if (id == SchedaMisc) {
        s.Mostra(F.FrmMisc, true);
        Chiama(Pagine.FrmMisc_SettaPortaDiComunicazione, PortaInUso);
        Chiama(Pagine.FrmMisc_VisualizzaDatiCentralina, RispostaIdentificazione(), IdFirmwareImmagine);
    } else {
        s.Mostra(F.FrmMisc, false);
    }
    if (id == SchedaMisc)
        ControlliVisibili(F.FrmMisc, {"CmdReplay", "LblPlayBack"}, true);

    // Error pop-up over the general page
    if (id == SchedaErrori) {
        Centra(F.FrmError);
        s.Mostra(F.FrmError, true);
        Chiama(Pagine.FrmError_AggiornaAbilitazioni);
    } else {
        s.Mostra(F.FrmError, false);
    }

    // Service pop-up over the general page
    if (id == SchedaService) {
        ControlliVisibili(F.FrmService, {"CmdTGas", "CmdTPetrol", "CmbService", "LblService"}, true);
        Centra(F.FrmService);
        Chiama(Pagine.FrmService_AggiornaVisualizzazioni, true);
        s.Mostra(F.FrmService, true);
    } else {
        s.Mostra(F.FrmService, false);
    }

    // Map views. Page 8 leaves them alone: the view in front stays visible
    // under the compensation pop-up.
    switch (id) {
    // The Tag property marks which grid view is current: "1" on the one shown and "0" on the
    // other, while on the line view both are "0".
    case SchedaRetta:
        s.Mostra(F.FrmRetta, true);
        s.Mostra(F.FrmMatrix, false);
        s.Mostra(F.FrmMatSim, false);
        Tag(F.FrmMatrix, "0");
        Tag(F.FrmMatSim, "0");
        break;
    case SchedaMatrice:
        Chiama(Pagine.FrmMatrix_CaricaAssiInMatrice);
        Chiama(Pagine.FrmMatrix_CambiaTipoGriglia);
        s.Mostra(F.FrmMatrix, true);
        s.Mostra(F.FrmRetta, false);
        s.Mostra(F.FrmMatSim, false);
        Tag(F.FrmMatrix, "1");
        Tag(F.FrmMatSim, "0");
        break;
    case SchedaMatriceSemplice:
        Chiama(Pagine.FrmMatSim_CaricaAssiInMatrice);
        Chiama(Pagine.FrmMatSim_CambiaTipoGriglia);
        s.Mostra(F.FrmMatSim, true);
        s.Mostra(F.FrmMatrix, false);
        s.Mostra(F.FrmRetta, false);
        Tag(F.FrmMatSim, "1");
        Tag(F.FrmMatrix, "0");
        break;
    case SchedaCompensazioni:
        break;
    // Every page other than 6, 8, 12 and 23 hides all three map views.
    default:
        s.Mostra(F.FrmRetta, false);
        s.Mostra(F.FrmMatrix, false);
        s.Mostra(F.FrmMatSim, false);
        break;
    }
    if (id == SchedaRetta || id == SchedaMatrice || id == SchedaMatriceSemplice) {
        ControlliVisibili(F.FrmMatrix, {"CmdSwictMap"}, true);
        ControlliVisibili(F.FrmRetta, {"CmdSwictMap"}, true);
        if (id == SchedaMatrice || id == SchedaMatriceSemplice) {
            QWidget* m = id == SchedaMatrice ? F.FrmMatrix : F.FrmMatSim;
            ControlliVisibili(m, {"CmdChgAxis", "Chk64"}, true);
            // The grid enabled depends on the view: GrdInj on the full matrix, GrdSmall on the
            // simple one.
            ControlliAbilitati(m, {id == SchedaMatrice ? "GrdInj" : "GrdSmall", "CmdDw", "CmdUp", "CmdUndo",
                                   "CmdTableComp"},
                               true);
            ControlliVisibili(m, {"TxtMsgMappa"}, false);
            ControlliVisibili(m, {"ChkSIM", "CmdSwictMap"}, true);
        } else {
            // The line is rebuilt from the correction table, with no point selected.
            Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
            Chiama(Pagine.FrmRetta_Ridisponi_TabMod);
            Chiama(Pagine.FrmRetta_DeselezionaPuntiMod);
        }
    }

    // Firmware page
    if (id == SchedaFirmware) {
        // The version is loaded into the firmware page before it is shown.
        Chiama(Pagine.FrmFirmware_CaricaVersioneCentralina, RispostaIdentificazione(), IdFirmwareImmagine);
        s.Mostra(F.FrmFirmware, true);
    } else {
        s.Mostra(F.FrmFirmware, false);
    }

    // Compensation pop-up
    if (id == SchedaCompensazioni) {
        Chiama(Pagine.FrmCompensa_CaricaLingua);
        Chiama(Pagine.FrmCompensa_AggiornaTabelledaVettori);
        ControlliVisibili(F.FrmCompensa,
                          {"GrdPres", "GrdTemp", "GrdTempRid", "GrdSmag", "PctGrdPres", "PctGrdTemp",
                           "PctGrdTempRid", "PctGrdSmag", "FrmGrdSmag", "CmdRipristinaTutto", "LblRipristina"},
                          true);
        Centra(F.FrmCompensa);
        s.Mostra(F.FrmCompensa, true);
    } else {
        s.Mostra(F.FrmCompensa, false);
    }

    // The auto-tuning window is shown only on page 5 and gets no fill call.
    s.Mostra(F.FrmAutoTuning, id == SchedaTaratura);

    // Lambda page
    if (id == SchedaLambda) {
        ControlliVisibili(F.FrmConfLambda,
                          {"CmbAbilEmula", "LblAbilEmula", "CmbRitardo", "LblRitardo", "CmbFiltro", "LblFiltro",
                           "LblAnte", "LblPost", "LblEmulLevAlto", "LblEmulLevBasso", "TxtEmulLevAltoAnte",
                           "TxtEmulLevAltoPost", "TxtEmulLevBassoAnte", "TxtEmulLevBassoPost", "LblTabSoglie",
                           "GrdBar", "GrdEmul", "GrdRpm", "GrdTitolo", "PctGrdLambda"},
                          true);
        s.Mostra(F.FrmConfLambda, true);
        Chiama(Pagine.FrmConfLambda_AggiornaSelezioni);
    } else {
        s.Mostra(F.FrmConfLambda, false);
    }

    // OBD page
    if (id == SchedaObd) {
        s.Mostra(F.FrmObd, true);
        Chiama(Pagine.FrmObd_AggiornaSelezioniObd);
        ControlliVisibili(F.FrmObd, {"CmdMappetta"}, true);
    } else {
        s.Mostra(F.FrmObd, false);
    }

    // Adaptive settings column: set as for page 19 also on page 18, where
    // it stays hidden.
    if (id == SchedaMappeAdattive || id == SchedaObd) {
        QWidget* t = F.FrmTuning;
        // The column keeps the same layout on pages 18 and 19; the OBD limits and some info
        // buttons are hidden on both.
        ControlliVisibili(t, {"LblMaxObd", "LblMinObd", "CmbMaxObd", "CmbMinObd", "CmdInfoMaxObd", "CmdInfoMinObd"},
                          false);
        ControlliVisibili(t, {"LblTarget", "CmbTarget", "CmdInfoTarget", "LblMinDiff", "CmbMiDiff", "CmdInfoMinDiff",
                              "LblMaxValCorr", "CmbMaxValCorr"},
                          true);
        ControlliVisibili(t, {"CmdInfoMaxValCorr"}, false);
        ControlliVisibili(t, {"LblPeriodAcq", "CmbPeriodAcq"}, true);
        ControlliVisibili(t, {"CmdInfoPeriodAcq"}, false);
        ControlliVisibili(t, {"CmbSogliaVac", "LblSogliaVac", "CmdInfoSogliaVac", "LblClosedLoopDelay",
                              "CmbClosedLoopDelay"},
                          true);
        ControlliVisibili(t, {"CmdInfoClosedLoopDelay"}, false);
        ControlliVisibili(t, {"LblOreAdat", "CmbOreAdat"}, true);
        ControlliVisibili(t, {"CmdInfoOreAdat"}, false);
        ControlliVisibili(t, {"LblTempAdat", "CmbTempAdat", "LblSOH_RPM_ADAT", "CmbSOH_RPM_ADAT", "CmdInfoSogliaRpm",
                              "ChkAdatStat"},
                          true);
    }

    // Adaptive maps page
    if (id == SchedaMappeAdattive) {
        Chiama(Pagine.FrmMapAdat_AggiornaSelezioni);
        s.Mostra(F.FrmMapAdat, true);
    } else {
        s.Mostra(F.FrmMapAdat, false);
    }

    if (id == SchedaObd) {
        // References are reset before the display is refreshed, and both happen before the column
        // is shown on page 19.
        Chiama(Pagine.FrmTuning_AzzeraRiferimenti);
        Chiama(Pagine.FrmTuning_AggiornaVisualizzazioni);
        s.Mostra(F.FrmTuning, true);
    } else {
        s.Mostra(F.FrmTuning, false);
    }

    // Parameters page
    if (id == SchedaParametri) {
        ControlliVisibili(F.FrmParam,
                          {"LblTempoMortoBenz", "LblTempoMortoGas", "CmbTempoMortoBenz", "CmbTempoMortoGas",
                           "FrmParAdvanced"},
                          true);
        s.Mostra(F.FrmParam, true);
        Chiama(Pagine.FrmParam_AggiornaSelezioni);
    } else {
        s.Mostra(F.FrmParam, false);
    }

    // Busy indicator: hidden, even while a request is still pending (its
    // own timer shows it again while it runs).
    if (QWidget* u = F.FrmUpdate) {
        // Raised before hiding, so when its timer shows it again it stands above the windows just
        // shown.
        u->raise();
        u->hide();
    }

    // A pop-up page sent away by a page change (F2 in the pop-up, say)
    // gives the lock back; otherwise the main pages would stay disabled
    // with nothing on screen to close.
    if (s.popupNascosto) {
        // Every pop-up is checked, not only the one hidden, since going from one to another must
        // keep the lock: from 11 to 21 the error pop-up is hidden but the service one is open, so
        // nothing is re-enabled.
        bool popupAperto = false;
        for (QWidget* p : {F.FrmInjSetPopUp.data(), F.FrmLevelPopUp.data(), F.FrmSeqInj.data(), F.FrmError.data(),
                           F.FrmService.data(), F.FrmCompensa.data()})
            popupAperto = popupAperto || (p && !p->isHidden());
        if (!popupAperto)
            AbilitaDisabilitaForm(true);
    }
}
