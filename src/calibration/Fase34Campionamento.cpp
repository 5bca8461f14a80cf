// Calibration phases 3 and 4: the petrol injection time sampled at idle (and
// the rpm signal adapted from the idle speed measured), then at the raised
// speed. Both watch the engine in every pass and stop at the first low
// reading; both log every sample.
#include "calibration/FasiTaratura.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/PostElaborazione.h"
#include "core/Tempo.h"
#include "ecu/SupportoTaratura.h"

namespace {

const QString LblCalMsg = QStringLiteral("LblCalMsg");
const QString CrLf = QStringLiteral("\r\n");

// The checks of every pass of both phases, in their order: Esc, the two
// reads, key, speed (no countdown), gas commanded. 0 when the pass goes on.
EsitoTaratura ControlliPassoBenzina() { return ControlliMotoreTaratura({.CarburanteVietato = 3}); }

// One sample of the petrol time: added to the sum (and the speed to
// `sommaRpm` when given), the running total in `totale`, shown, logged.
void PrendiCampione(int64_t& sommaTempi, int32_t& totale, int64_t& n, const QString& testo,
                    int64_t* sommaRpm = nullptr)
{
    const int32_t t = MediaTempiBenzina();
    sommaTempi += t;
    totale = ArrotondaTaratura(double(sommaTempi));
    if (sommaRpm)
        *sommaRpm += RpmTaratura();
    ++n;
    SuTaratura(PaginaTaratura.LampeggioInTaratura, true);
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoBenzina, t, true);
    SuTaratura(PaginaTaratura.Testo, LblCalMsg, testo);
    RigaCampioneTaratura(n, t, static_cast<int64_t>(TempoBenzinaTara), RpmTaratura());
}

// Settling: the lamp steady and the seconds left after the phase's text.
void MostraAttesa(const QString& testo, double scadenza)
{
    SuTaratura(PaginaTaratura.LampeggioInTaratura, false);
    SuTaratura(PaginaTaratura.Testo, LblCalMsg,
               testo + CrLf + CrLf + TestoAttesaTaratura(scadenza));
}

} // namespace

EsitoTaratura CampionaMinimo()
{
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoBenzina, 0, false);
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, 0, false);
    SuTaratura(PaginaTaratura.Visibile, QStringLiteral("FrmStatoTara"), true);
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblTaraAdjust"), TestoCorrezioneTaratura());

    TempoBenzinaMinimo = 0;
    int64_t sommaRpm = 0;
    int64_t sommaTempi = 0;
    int64_t n = 0;
    const double scadenza = TempoUsec() + ParametroTaratura(QStringLiteral("Attesa minimo ms")) * 1000.0;
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalStep"), TestoPassoTaratura());
    ScriviLogTaratura(QStringLiteral("Campiona minimo"));
    ScriviLogTaratura(QStringLiteral("TimerApi_uSecAuxSampleAuxTBenzTBenzMinTBenzMaxTGasCilAuxRpmCorr"));

    const int32_t campioni = ParametroInteroTaratura(QStringLiteral("Num Campioni minimo"));
    do {
        if (const EsitoTaratura e = ControlliPassoBenzina())
            return e;
        double pausa = 10'000;
        if (TempoUsec() > scadenza) {
            PrendiCampione(sommaTempi, TempoBenzinaMinimo, n, TestoTune(8) + CrLf + CrLf + TestoTune(20),
                           &sommaRpm);
            pausa = ParametroTaratura(QStringLiteral("Freq Campioni minimo ms")) * 1000.0;
        } else {
            MostraAttesa(TestoTune(19), scadenza);
        }
        if (AttesaTaratura(pausa))
            return TaraturaAnnullata;
    } while (n <= campioni);

    TempoBenzinaMinimo = ArrotondaTaratura(double(sommaTempi) / double(n));
    const int32_t rpmMedi = ArrotondaTaratura(double(sommaRpm) / double(n));
    AdattaSegnaleRpm(rpmMedi);
    if (!ScriviTaratura(MsgConfigurazione, 0x11))
        return TaraturaErroreLink;
    if (!LeggiTaratura(MsgConfigurazione))
        return TaraturaErroreLink;
    FattoreRpm = CalcolaFattoreRpm(CampoTaratura(MsgConfigurazione, 1), CampoTaratura(MsgConfigurazione, 0));
    return TaraturaRiuscita;
}

EsitoTaratura CampionaMassimo()
{
    const int32_t rpmMassimo = ParametroInteroTaratura(QStringLiteral("Rpm Massimo"));
    if (rpmMassimo == 0) {
        ScriviLogTaratura(QStringLiteral("Campiona massimo =  Campiona minimo"));
        TempoBenzinaMassimo = TempoBenzinaMinimo;
        return TaraturaRiuscita;
    }

    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoBenzina, TempoBenzinaMinimo, false);
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, 0, false);
    const double attesa = ParametroTaratura(QStringLiteral("Attesa massimo ms")) * 1000.0;
    TempoBenzinaMassimo = 0;
    int64_t sommaTempi = 0;
    int64_t n = 0;
    double scadenza = TempoUsec() + attesa;
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalStep"), TestoPassoTaratura());
    ScriviLogTaratura(QStringLiteral("Campiona massimo"));

    const int32_t campioni = ParametroInteroTaratura(QStringLiteral("Num Campioni massimo"));
    const QString obiettivo = QStringLiteral(" ") + QString::number(rpmMassimo);
    while (true) {
        if (const EsitoTaratura e = ControlliPassoBenzina())
            return e;
        if (RpmTaratura() < rpmMassimo) {
            // Below the target: the samples so far are dropped and the
            // settling starts again. The loop has no pause of its own in
            // the procedure it follows; a short event-processing wait keeps
            // it from spinning while the fitter raises the speed.
            TempoBenzinaMassimo = 0;
            sommaTempi = 0;
            n = 0;
            scadenza = TempoUsec() + attesa;
            SuTaratura(PaginaTaratura.Testo, LblCalMsg, TestoTune(22) + obiettivo);
            SuTaratura(PaginaTaratura.LampeggioInTaratura, false);
            if (AttesaTaratura(50'000))
                return TaraturaAnnullata;
            continue;
        }
        double pausa = 10'000;
        if (TempoUsec() > scadenza) {
            PrendiCampione(sommaTempi, TempoBenzinaMassimo, n, TestoTune(23) + obiettivo + CrLf + CrLf + TestoTune(24));
            pausa = ParametroTaratura(QStringLiteral("Freq Campioni massimo ms")) * 1000.0;
        } else {
            MostraAttesa(TestoTune(23) + obiettivo, scadenza);
        }
        if (AttesaTaratura(pausa))
            return TaraturaAnnullata;
        if (n > campioni) {
            TempoBenzinaMassimo = ArrotondaTaratura(double(sommaTempi) / double(n));
            return TaraturaRiuscita;
        }
    }
}
