// Calibration phase 6: the idle regulation on gas, the fitter's confirmation,
// the result map written, and the closing steps (learnt tables and errors
// cleared, suspended functions back on, the pressure table re-centred).
#include "calibration/FasiTaratura.h"
#include "calibration/MappaTaratura.h"
#include "calibration/RicentraPressione.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Tempo.h"
#include "ecu/ErroriCompensazioni.h"
#include "ecu/Mappa.h"
#include "ecu/SupportoTaratura.h"
#include "ecu/TabelleAdattive.h"

#include <cmath>

namespace {

const QString LblCalMsg = QStringLiteral("LblCalMsg");
const QString CmdCalOk = QStringLiteral("CmdCalOk");
const QString CmdCalCancel = QStringLiteral("CmdCalCancel");
const QString CrLf = QStringLiteral("\r\n");

void Testo(const QString& testo) { SuTaratura(PaginaTaratura.Testo, LblCalMsg, testo); }

// Message 2 read and, when it commands fuel `da`, fuel `a` written: false
// when the link failed.
bool CambiaCarburanteComandato(int32_t da, int32_t a)
{
    if (!LeggiTaratura(MsgStato))
        return false;
    if (CampoTaratura(MsgStato, 0) == da) {
        ImpostaCampoTaratura(MsgStato, 0, a);
        if (!ScriviTaratura(MsgStato, 0x10))
            return false;
    }
    return true;
}

// Message 2 field 2 as the closing step leaves it: the calibration's bits
// clear, the suspended functions on again.
int32_t FlagDiChiusura(int32_t flag)
{
    flag &= ~0x2;
    flag &= ~0x1;
    if (AdattativoSospesoTaratura == 1)
        flag |= 0x8;
    if (ObdSospesoTaratura == 1)
        flag |= 0x4;
    if (EmulazioneSospesaTaratura == 1)
        flag |= 0x10;
    return flag;
}

// A closing step that failed after the map was written: the steps from it on
// are left to the restore after reconnection; nothing is rolled back.
EsitoTaratura ChiusuraIncompleta(const QStringList& mancanti)
{
    PassiChiusuraMancanti = mancanti;
    ScriviLogTaratura(QStringLiteral("Closing steps not completed: ") + mancanti.join(QStringLiteral(", ")));
    Testo(TestoChiusuraIncompleta());
    return TaraturaErroreLink;
}

} // namespace

QString TestoChiusuraIncompleta() { return TestoChiusuraIncompleta(PassiChiusuraMancanti); }

QString TestoChiusuraIncompleta(const QStringList& passi)
{
    QString t = TestoTune(60);
    for (const QString& passo : passi) {
        int k = 0;
        if (passo == PassoChiusuraTabelle)
            k = 61;
        else if (passo == PassoChiusuraErrori)
            k = 62;
        else if (passo == PassoChiusuraFunzioni)
            k = 63;
        else if (passo == PassoChiusuraPressione)
            k = 64;
        t += CrLf + QStringLiteral("- ") + (k ? TestoTune(k) : passo);
    }
    return t;
}

EsitoTaratura TaraMinimo()
{
    const bool tutti = ParametroInteroTaratura(QStringLiteral("Attiva tutti i Cil")) != 0;
    const int32_t rpmMassimo = ParametroInteroTaratura(QStringLiteral("Rpm Massimo"));
    const int32_t rpmRitorno = ParametroInteroTaratura(QStringLiteral("Rpm ritorno minimo"));
    const double attesaRitorno = ParametroTaratura(QStringLiteral("Attesa ritorno minimo ms")) * 1000.0;
    const double attesaCorrMinimo = ParametroTaratura(QStringLiteral("Attesa corr minimo ms")) * 1000.0;
    const double attesaCorrInj = ParametroTaratura(QStringLiteral("Attesa corr inj ms")) * 1000.0;
    const ParametriCorrezione p = ParametriCorrezioneMinimo();

    // 1
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalStep"), TestoPassoTaratura());
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, 0, false);
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoBenzina, 0, false);

    // 2. Petrol while the engine returns to idle.
    if (tutti && !CambiaCarburanteComandato(3, 0))
        return TaraturaErroreLink;

    // 3. Back at idle.
    double scadenza = 0;
    while (true) {
        if (TaraturaDaFermare())
            return TaraturaAnnullata;
        if (!LeggiMotoreTaratura())
            return TaraturaErroreLink;
        if (!ChiaveAccesaTaratura())
            return TaraturaChiaveSpenta;
        SuTaratura(PaginaTaratura.LampeggioInTaratura, false);
        Testo(TestoTune(28));
        if (RpmTaratura() < rpmRitorno) {
            scadenza = TempoUsec() + (rpmMassimo != 0 ? attesaRitorno : 0.0);
            break;
        }
        if (rpmMassimo == 0) {
            scadenza = TempoUsec();
            break;
        }
        Testo(TestoTune(28) + CrLf + QString::number(RpmTaratura()) + QStringLiteral(" < ")
              + QString::number(rpmRitorno));
        // No pause in the procedure it follows; a short event-processing
        // wait keeps the loop from spinning while the engine slows down.
        if (AttesaTaratura(50'000))
            return TaraturaAnnullata;
    }

    // 4. Settling. With all injectors petrol is commanded for the return to
    // idle, so only a single injector's step must find gas.
    const std::optional<int32_t> vietato = tutti ? std::nullopt : std::optional<int32_t>(0);
    while (true) {
        if (const EsitoTaratura e = ControlliMotoreTaratura({.RpmContati = true, .CarburanteVietato = vietato}))
            return e;
        if (TempoUsec() > scadenza)
            break;
        SuTaratura(PaginaTaratura.LampeggioInTaratura, false);
        Testo(TestoTune(28) + CrLf + CrLf + TestoAttesaTaratura(scadenza));
        if (AttesaTaratura(10'000))
            return TaraturaAnnullata;
    }

    // 5. Sampling set-up (gas again when petrol was commanded for the return).
    SuTaratura(PaginaTaratura.LampeggioInTaratura, true);
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoBenzina, TempoBenzinaMinimo, false);
    ScriviLogTaratura(QStringLiteral("Tara al minimo"));
    int32_t i = 0, j = 0, k = 0;
    TempoBenzinaTara = 0;
    int64_t sommaPressione = 0, contaPressione = 0;
    scadenza = TempoUsec() + attesaCorrMinimo;
    if (tutti && !CambiaCarburanteComandato(0, 3))
        return TaraturaErroreLink;

    // 6-7. Cycles of samples and their evaluation.
    bool limitata = false;
    int32_t t = 0, v = 0;
    while (true) {
        // From here on the engine must be on gas: a map built from petrol
        // samples would be reported as a success.
        if (const EsitoTaratura e =
                ControlliMotoreTaratura({.RpmContati = true, .MostraCorrezione = true, .CarburanteVietato = 0}))
            return e;
        v = RpmTaratura();
        double pausa = 10'000;
        if (TempoUsec() > scadenza && CampoTaratura(MsgStato, 1) == 3) {
            t = MediaTempiBenzina();
            TempoBenzinaTara += t;
            ++k;
            sommaPressione += CampoTaratura(MsgLive, 33);
            ++contaPressione;
            SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, t, true);
            Testo(TestoTune(26) + CrLf + CrLf + TestoTune(20));
            RigaCampioneTaratura(k, t, static_cast<int64_t>(TempoBenzinaTara), v);
            pausa = p.Frequenza;
        } else {
            Testo(TestoTune(26) + CrLf + CrLf + TestoAttesaTaratura(scadenza));
        }
        if (AttesaTaratura(pausa))
            return TaraturaAnnullata;
        if (k <= p.Campioni)
            continue;

        // 7. Evaluation.
        scadenza = TempoUsec() + attesaCorrMinimo;
        TempoBenzinaTara = ArrotondaTaratura(TempoBenzinaTara / k);
        PressioneMediaTaratura = ArrotondaTaratura(double(sommaPressione) / double(contaPressione));
        SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, ArrotondaTaratura(TempoBenzinaTara), false);
        const double scarto = std::fabs(TempoBenzinaTara - TempoBenzinaMinimo);
        if (p.Tolleranza / 100.0 * TempoBenzinaTara >= scarto) {
            ++j;
            if (j >= p.CicliInTolleranza)
                break;
        } else {
            j = 0;
            ++i;
            if (i > p.MaxFuori)
                return TaraturaFuoriTolleranza;
            int32_t c = CorrezioneProposta(p, TempoBenzinaMinimo);
            limitata = !ControllaMinimaApertura(c);
            ImpostaCampoTaratura(MsgStato, 6, CampoTaratura(MsgStato, 6) + c);
            if (!ScriviTaratura(MsgStato, 0x10))
                return TaraturaErroreLink;
            scadenza = TempoUsec() + attesaCorrInj;
            RigaCampioneTaratura(0, t, 0, v);
            if (limitata)
                break;
        }
        TempoBenzinaTara = 0;
        k = 0;
        sommaPressione = 0;
        contaPressione = 0;
    }

    // 8. The result shown; the fitter confirms.
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, TempoBenzinaMinimo, false);
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoBenzina, ArrotondaTaratura(TempoBenzinaTara), false);
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblTaraAdjust"), TestoCorrezioneTaratura());
    Testo(QString());
    QString testo;
    const TipoIniettore* tipo = IniettoreTaratura();
    const int32_t correzione = CampoTaratura(MsgStato, 6);
    QString passi = QString::number(double(correzione) / (PassoCorrezione > 0 ? PassoCorrezione : 128), 'g', 12);
    passi.replace(QLatin1Char('.'), SeparatoreDecimale);
    if (tipo && correzione + TempoBenzinaTara > tipo->Par6)
        testo = QStringLiteral("(") + passi + QStringLiteral(") ") + TestoTune(30) + CrLf + CrLf;
    else if (limitata)
        testo = QStringLiteral("(") + passi + QStringLiteral(") ") + TestoTune(31) + CrLf + CrLf;
    testo += TestoTune(32) + CrLf + CrLf + TestoTune(45);
    Testo(testo);

    ConfermaTaratura = false;
    SuTaratura(PaginaTaratura.Visibile, CmdCalOk, true);
    while (true) {
        if (TaraturaDaFermare()) {
            SuTaratura(PaginaTaratura.Visibile, CmdCalOk, false);
            return TaraturaAnnullata;
        }
        if (ConfermaTaratura)
            break;
        if (!LeggiTaratura(MsgLive)) {
            SuTaratura(PaginaTaratura.Visibile, CmdCalOk, false);
            return TaraturaErroreLink;
        }
        if (AttesaTaratura(50'000))
            continue; // the check at the loop's top ends the wait
    }
    SuTaratura(PaginaTaratura.Visibile, CmdCalOk, false);
    // Confirmed: from here the map is written; Esc would only undo half of it.
    SuTaratura(PaginaTaratura.Abilitato, CmdCalCancel, false);

    // 9. The result map. The map the ECU holds now (the run has not touched
    // it) is kept first: a write that stops part-way is put back from it.
    if (LeggiMappa(CopiaMappaTaratura, CopiaBloccoTaratura) != 0 || StatoEcu != 1)
        return TaraturaErroreLink;
    CopiaMappaTaraturaPresa = true;
    QString nota;
    if (!CostruisciMappaTaratura(&nota)) {
        ScriviLogTaratura(QStringLiteral("Result map not built: the operating point lies outside the map"));
        return TaraturaErroreLink;
    }
    if (!nota.isEmpty()) {
        ScriviLogTaratura(QStringLiteral("Result map: ") + nota);
        Testo(testo + CrLf + CrLf + nota);
    }
    MappaTaraturaToccata = true;
    if (!SalvaPrimaDiScrivereTaratura(PuntoSalvataggioTaratura::PrimaDellaMappa)) {
        MappaTaraturaToccata = false; // not a chunk was sent
        RiprendiMappaTaraturaInMemoria();
        return TaraturaErroreLink;
    }
    if (!ScriviMappaTaratura())
        return TaraturaErroreLink;
    MappaTaraturaToccata = false;
    MappaTaraturaScritta = true;
    MappaScrittaTaratura = MappaCorrezione;
    BloccoScrittoTaratura = MatSoglie;
    CompletaChiusuraTaratura = CompletaPassiChiusuraTaratura;

    // What the closing steps are to leave, kept for a restore after
    // reconnection should the ECU stop answering now.
    Messaggio2ChiusuraTaratura = Messaggi[MsgStato];
    Messaggio2ChiusuraTaratura.Valore[2] = FlagDiChiusura(Messaggio2ChiusuraTaratura.Valore[2]);
    Messaggio9ChiusuraTaratura = Messaggi[MsgCompPressione];
    QString notaPressione;
    RicentraTabellaPressione(PressioneMediaTaratura, Messaggio9ChiusuraTaratura, &notaPressione);
    if (!notaPressione.isEmpty()) {
        ScriviLogTaratura(QStringLiteral("Pressure table: ") + notaPressione
                          + QStringLiteral("; the table the ECU held is re-centred"));
        // The fitter reads it too, in the page's language.
        Testo(SuTaratura(PaginaTaratura.LeggiTesto, LblCalMsg) + CrLf + CrLf
              + TestoTune(FileConfigurazioneSistemaEcu().isEmpty() ? 77 : 78));
    }
    PassiChiusuraMancanti = {PassoChiusuraTabelle, PassoChiusuraErrori, PassoChiusuraFunzioni,
                             PassoChiusuraPressione};
    // On disk before the first closing step: a cut from here on finishes the
    // steps forward and never writes the old messages under the new map. The
    // steps are safe to do twice, so the file is not rewritten as each one
    // ends; the run's end records what is left. A record that cannot be
    // saved takes the whole calibration back instead: the map written is
    // put back with the messages, as if its write had stopped.
    if (!SalvaPrimaDiScrivereTaratura(PuntoSalvataggioTaratura::PrimaDellaChiusura)) {
        MappaTaraturaScritta = false;
        MappaTaraturaToccata = true;
        CompletaChiusuraTaratura = nullptr;
        PassiChiusuraMancanti.clear();
        Messaggio2ChiusuraTaratura.Richiesta.clear();
        Messaggio9ChiusuraTaratura.Richiesta.clear();
        return TaraturaErroreLink;
    }

    // 10.1 Learnt tables and the error memory.
    if (AzzeraTGas() != 0 || AzzeraTRisult() != 0 || AzzeraTIsto() != 0)
        return ChiusuraIncompleta(PassiChiusuraMancanti);
    PassiChiusuraMancanti.removeAll(PassoChiusuraTabelle);
    if (!CancellaErrori())
        return ChiusuraIncompleta(PassiChiusuraMancanti);

    // 10.2 The calibration's bits clear, the suspended functions on again.
    if (!LeggiTaratura(MsgStato))
        return ChiusuraIncompleta(PassiChiusuraMancanti);
    ImpostaCampoTaratura(MsgStato, 2, FlagDiChiusura(CampoTaratura(MsgStato, 2)));
    Messaggio2ChiusuraTaratura = Messaggi[MsgStato];
    if (!ScriviTaratura(MsgStato, 0x10))
        return ChiusuraIncompleta(PassiChiusuraMancanti);
    AttesaUsec(20'000);
    if (!LeggiTaratura(MsgStato))
        return ChiusuraIncompleta(PassiChiusuraMancanti);
    PassiChiusuraMancanti.removeAll(PassoChiusuraFunzioni);

    // 10.3
    if (!CancellaErrori())
        return ChiusuraIncompleta(PassiChiusuraMancanti);
    PassiChiusuraMancanti.removeAll(PassoChiusuraErrori);

    // 10.4 The re-centred pressure table.
    Messaggi[MsgCompPressione] = Messaggio9ChiusuraTaratura;
    if (!ScriviTaratura(MsgCompPressione, 0x3B) || !LeggiTaratura(MsgCompPressione))
        return ChiusuraIncompleta(PassiChiusuraMancanti);
    PassiChiusuraMancanti.clear();

    // 10.5-10.6 Tell the fitter what is on again.
    if (ObdSospesoTaratura != 1 && EmulazioneSospesaTaratura != 1 && AdattativoSospesoTaratura != 1)
        return TaraturaRiuscita;
    QString funzioni = TestoTune(33);
    if (EmulazioneSospesaTaratura == 1)
        funzioni += CrLf + TestoTune(34);
    if (AdattativoSospesoTaratura == 1)
        funzioni += CrLf + TestoTune(35);
    if (ObdSospesoTaratura == 1)
        funzioni += CrLf + TestoTune(36);
    funzioni += CrLf + CrLf + TestoTune(37) + QStringLiteral(" ")
                + SuTaratura(PaginaTaratura.LeggiTesto, CmdCalOk);
    Testo(funzioni);
    ConfermaTaratura = false;
    SuTaratura(PaginaTaratura.Visibile, CmdCalOk, true);
    SuTaratura(PaginaTaratura.Abilitato, CmdCalCancel, false);
    // Everything is written by now: Ok (or the program closing) only ends
    // the message.
    // One wait, woken by Ok (OkTaratura) or the close; the hour only bounds it.
    while (!ConfermaTaratura && !TaraturaDaFermare()) {
        OrologioCorrente().AttendiFino(TempoUsec() + 3600e6);
        AttesaUsec(0);
    }
    SuTaratura(PaginaTaratura.Visibile, CmdCalOk, false);
    return TaraturaRiuscita;
}
