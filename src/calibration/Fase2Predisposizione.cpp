// Calibration phase 2: saves what the calibration changes, installs the
// injector type, measures the firing order and suspends what would move the
// gas time behind the calibration's back (adaptive table, OBD, lambda
// emulation, pressure compensation). One fixed sequence of transactions; the
// engine is not looked at.
#include "calibration/FasiTaratura.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/PostElaborazione.h"
#include "ecu/Sequenza.h"

EsitoTaratura PredisponiEcuTaratura()
{
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalStep"), TestoPassoTaratura());
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalMsg"), TestoTune(18));

    const TipoIniettore* tipo = IniettoreTaratura();
    if (!tipo)
        return TaraturaErroreLink; // phase 1 always chooses one; nothing was sent

    if (!TransazioneTaraturaRiuscita(ModoLinkTaratura(2)))
        return TaraturaErroreLink;

    // The copies, each only from a good read, and their record on disk,
    // before anything is written: a record that cannot be saved stops the
    // run here.
    if (CopiaMessaggiTaratura() != TaraturaRiuscita)
        return TaraturaErroreLink;

    // Message 3: the injector type, no offsets, coils = cylinders.
    for (int campo = 24; campo >= 17; --campo)
        ImpostaCampoTaratura(MsgConfigurazione, campo, 0);
    ImpostaCampoTaratura(MsgConfigurazione, 4, tipo->Codice);
    ImpostaCampoTaratura(MsgConfigurazione, 6, tipo->Par2);
    ImpostaCampoTaratura(MsgConfigurazione, 7, tipo->Par3);
    ImpostaCampoTaratura(MsgConfigurazione, 8, tipo->Par4);
    ImpostaCampoTaratura(MsgConfigurazione, 36, tipo->Par7);
    ImpostaCampoTaratura(MsgConfigurazione, 0, CampoTaratura(MsgConfigurazione, 1));
    ImpostaCampoTaratura(MsgConfigurazione, 42, 1);
    if (!ScriviTaratura(MsgConfigurazione, 0x11))
        return TaraturaErroreLink;
    if (!LeggiTaratura(MsgConfigurazione))
        return TaraturaErroreLink;
    FattoreRpm = CalcolaFattoreRpm(CampoTaratura(MsgConfigurazione, 1), CampoTaratura(MsgConfigurazione, 0));

    // Message 15: the type's gas dead time.
    ImpostaCampoTaratura(MsgStrategia, 0, tipo->Par8);
    if (!ScriviTaratura(MsgStrategia, 0x6F))
        return TaraturaErroreLink;

    // The firing order; its outcome shows in the read that follows.
    AcquisisciSequenza(0x5C, 4);
    if (!LeggiTaratura(MsgStrategia))
        return TaraturaErroreLink;

    // Message 2: suspend adaptive table, OBD and emulation; no correction;
    // the calibration's bit 0x1.
    AdattativoSospesoTaratura = 0;
    ObdSospesoTaratura = 0;
    EmulazioneSospesaTaratura = 0;
    if (!LeggiTaratura(MsgStato))
        return TaraturaErroreLink;
    int32_t flag = CampoTaratura(MsgStato, 2);
    if (flag & 0x8) {
        flag &= ~0x8;
        AdattativoSospesoTaratura = 1;
    }
    if (flag & 0x4) {
        flag &= ~0x4;
        ObdSospesoTaratura = 1;
    }
    if (flag & 0x10) {
        flag &= ~0x10;
        EmulazioneSospesaTaratura = 1;
    }
    ImpostaCampoTaratura(MsgStato, 2, flag);
    ImpostaCampoTaratura(MsgStato, 6, 0);
    ImpostaCampoTaratura(MsgStato, 2, CampoTaratura(MsgStato, 2) | 0x1);
    if (!ScriviTaratura(MsgStato, 0x10))
        return TaraturaErroreLink;
    if (!LeggiTaratura(MsgStato))
        return TaraturaErroreLink;

    // Message 9: the pressure compensation off (the second-to-last value),
    // read back so the phase knows the ECU took it.
    Messaggio& m9 = Messaggi[MsgCompPressione];
    const int abilitazione = m9.NumeroCampi() - 2;
    if (abilitazione < 0)
        return TaraturaErroreLink;
    m9.Valore[std::size_t(abilitazione)] = 0;
    if (!ScriviTaratura(MsgCompPressione, 0x3B))
        return TaraturaErroreLink;
    if (!LeggiTaratura(MsgCompPressione))
        return TaraturaErroreLink;
    if (CampoTaratura(MsgCompPressione, abilitazione) != 0)
        return TaraturaErroreLink;
    return TaraturaRiuscita;
}
