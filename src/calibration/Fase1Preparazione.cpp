// Calibration phase 1: parameters, the engine back on petrol, a warm reducer
// and the injector type of the run. Reads messages 1 and 2 only (and the
// changeover when the ECU is set to gas); writes nothing to the log.
#include "calibration/FasiTaratura.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/PostElaborazione.h"
#include "core/Tempo.h"
#include "ecu/Commutazione.h"

namespace {

const QString LblCalStep = QStringLiteral("LblCalStep");
const QString LblCalMsg = QStringLiteral("LblCalMsg");

void MostraMessaggio(const QString& testo) { SuTaratura(PaginaTaratura.Testo, LblCalMsg, testo); }

// The family of the first injector type whose name holds a family and a
// type ("family,type"); empty when no type has both.
QString PrimaFamiglia()
{
    for (const TipoIniettore& t : TipiIniettore) {
        const int virgola = t.Nome.indexOf(QLatin1Char(','));
        if (virgola > 0 && virgola < t.Nome.size() - 1)
            return t.Nome.left(virgola);
    }
    return QString();
}

// The type of the run: the first entry of the whole table with the ECU's code
// (message 3 field 4), else the first entry of the family.
int32_t IndiceIniettore(const QString& famiglia)
{
    const int32_t codice = CampoTaratura(MsgConfigurazione, 4);
    for (std::size_t i = 0; i < TipiIniettore.size(); ++i)
        if (TipiIniettore[i].Codice == codice)
            return int32_t(i);
    for (std::size_t i = 0; i < TipiIniettore.size(); ++i)
        if (TipiIniettore[i].Nome.section(QLatin1Char(','), 0, 0) == famiglia)
            return int32_t(i);
    return -1;
}

// Esc and the two reads of a pass that waits for the engine: key off or a low
// speed is only told on the page (`acceso` false). 0 when the pass goes on.
EsitoTaratura LeggiMotoreAcceso(bool& acceso, const QString& testoMotoreFermo)
{
    if (TaraturaDaFermare())
        return TaraturaAnnullata;
    if (!LeggiMotoreTaratura())
        return TaraturaErroreLink;
    acceso = ChiaveAccesaTaratura() && !RpmBassiTaratura();
    if (!acceso)
        MostraMessaggio(testoMotoreFermo);
    return TaraturaRiuscita;
}

// One pass with the engine expected running: the checks with the counted
// speed, then a 100 ms wait. 0 when the phase goes on.
EsitoTaratura PassoMotoreAcceso()
{
    if (const EsitoTaratura e = ControlliMotoreTaratura({.RpmContati = true, .CarburanteVietato = std::nullopt}))
        return e;
    if (AttesaTaratura(100'000))
        return TaraturaAnnullata;
    return TaraturaRiuscita;
}

} // namespace

EsitoTaratura PreparaTaratura()
{
    const QString testoMotoreFermo = TestoTune(3);

    // 1-3
    SuTaratura(PaginaTaratura.Testo, LblCalStep, TestoPassoTaratura());
    MostraMessaggio(TestoTune(18));
    AggiornaPassoCorrezione();
    CopiaMessaggio2Taratura.Richiesta.clear();
    CopiaMessaggio3Taratura.Richiesta.clear();
    CopiaMessaggio9Taratura.Richiesta.clear();
    CopiaMessaggio15Taratura.Richiesta.clear();
    MappaTaraturaScritta = false;
    // A countdown left by an earlier run that lost the engine would fail
    // this run at its first low reading.
    TentativiRpmTaratura = 10;
    LeggiParametriTaratura(PathParaTun, false);

    // 4. The ECU set to gas but still on petrol waits for its own changeover.
    while (true) {
        if (AttesaTaratura(50'000))
            return TaraturaAnnullata;
        if (CampoTaratura(MsgStato, 1) != 0 || CampoTaratura(MsgStato, 0) != 3)
            break;
        SuTaratura(PaginaTaratura.Testo, LblCalStep, TestoPassoTaratura());
        MostraMessaggio(Lingue.Voce(16));
        SuTaratura(PaginaTaratura.LampeggioInTaratura, false);
        if (AttesaTaratura(50'000))
            return TaraturaAnnullata;
        bool acceso = false;
        if (const EsitoTaratura e = LeggiMotoreAcceso(acceso, testoMotoreFermo))
            return e;
    }

    // 5
    SuTaratura(PaginaTaratura.Testo, LblCalStep, TestoPassoTaratura());
    MostraMessaggio(TestoTune(18));
    SuTaratura(PaginaTaratura.LampeggioInTaratura, true);

    // 6. The engine on petrol, running.
    bool rifiutata = false;
    while (true) {
        if (AttesaTaratura(50'000))
            return TaraturaAnnullata;
        // A changeover the ECU did not follow (it still runs on gas) is tried
        // again; only a failed frame is a link failure.
        if (CampoTaratura(MsgStato, 0) == 3 || (rifiutata && CampoTaratura(MsgStato, 1) == 3)) {
            const bool fatta = CommutaCarburante();
            if (!fatta && !CarburanteNonCambiato)
                return TaraturaErroreLink;
            rifiutata = !fatta;
            if (AttesaTaratura(2'000'000))
                return TaraturaAnnullata;
        }
        if (AttesaTaratura(50'000))
            return TaraturaAnnullata;
        bool acceso = false;
        if (const EsitoTaratura e = LeggiMotoreAcceso(acceso, testoMotoreFermo))
            return e;
        if (!acceso)
            continue;
        if (CampoTaratura(MsgStato, 1) == 3)
            continue;
        break;
    }

    // 7-8. The installation's fuel and its parameters.
    CarburanteTaratura = -1;
    MostraMessaggio(QString());
    SuTaratura(PaginaTaratura.Visibile, QStringLiteral("FrmAlimTuning"), false);
    if (const EsitoTaratura e = PassoMotoreAcceso())
        return e;
    CarburanteTaratura = CampoTaratura(MsgConfigurazione, 33) & 0x20;
    LeggiParametriTaratura(PathParaTun, CarburanteTaratura == 0x20);

    // 9. A warm reducer.
    while (true) {
        if (AttesaTaratura(50'000))
            return TaraturaAnnullata;
        bool acceso = false;
        if (const EsitoTaratura e = LeggiMotoreAcceso(acceso, testoMotoreFermo))
            return e;
        if (!acceso)
            continue;
        const int32_t temperatura = ParametroInteroTaratura(QStringLiteral("Temp taratura"));
        if (CampoTaratura(MsgLive, 42) < temperatura) {
            MostraMessaggio(TestoTune(6) + QStringLiteral(" (< ") + QString::number(temperatura) + QStringLiteral(")"));
            continue;
        }
        break;
    }

    // 10. The injector family.
    IndiceIniettoreTaratura = -1;
    SuTaratura(PaginaTaratura.Visibile, QStringLiteral("FrmInj"), false);
    SuTaratura(PaginaTaratura.Visibile, QStringLiteral("FrmAlimTuning"), false);
    MostraMessaggio(TestoTune(9));
    SuTaratura(PaginaTaratura.CaricaFamiglieIniettori);
    const QString famiglia = PrimaFamiglia();
    while (true) {
        if (const EsitoTaratura e = PassoMotoreAcceso())
            return e;
        if (!famiglia.isEmpty())
            break;
    }

    // 11. The injector type.
    MostraMessaggio(TestoTune(9));
    SuTaratura(PaginaTaratura.CaricaIniettoriDellaFamiglia, famiglia);
    IndiceIniettoreTaratura = IndiceIniettore(famiglia);

    // 12
    if (const EsitoTaratura e = PassoMotoreAcceso())
        return e;
    SuTaratura(PaginaTaratura.Visibile, QStringLiteral("FrmInj"), false);
    return TaraturaRiuscita;
}
