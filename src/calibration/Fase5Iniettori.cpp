// Calibration phase 5: the engine changed over to gas with the injectors
// brought in one at a time (all together when "Attiva tutti i Cil" is set),
// the gas-time correction moved until the petrol time on gas matches the
// petrol reference of phase 4.
#include "calibration/FasiTaratura.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Tempo.h"
#include "ecu/SupportoTaratura.h"

#include <cmath>

namespace {

const QString LblCalMsg = QStringLiteral("LblCalMsg");
const QString CrLf = QStringLiteral("\r\n");

// Injector states of message 3 for the steps: sets field 16 - k for k = 1..7
// to `codice` where `scegli(k)` holds, writes and reads message 3 back.
template <typename F>
bool ScriviStatiIniettori(F scegli, int32_t codice)
{
    for (int k = 1; k <= 7; ++k)
        if (scegli(k))
            ImpostaCampoTaratura(MsgConfigurazione, 16 - k, codice);
    return ScriviTaratura(MsgConfigurazione, 0x11) && LeggiTaratura(MsgConfigurazione);
}

} // namespace

int32_t CorrezioneInizialeIniettori()
{
    const TipoIniettore* tipo = IniettoreTaratura();
    if (!tipo)
        return 0;
    // The reference carries the decoder's offset; the type's values do not.
    int32_t c0 = ArrotondaTaratura(double(tipo->Par5)
                                   - ((double(tipo->Par8) + TempoBenzinaMassimo) - double(SommaTempoInj_usec)));
    if (c0 < 0)
        c0 = 0;
    return CorrezioneAPassi(c0);
}

EsitoTaratura TaraIniettori()
{
    const bool tutti = ParametroInteroTaratura(QStringLiteral("Attiva tutti i Cil")) != 0;
    const double attesaCorr = ParametroTaratura(QStringLiteral("Attesa corr inj ms")) * 1000.0;
    const double primaAttesa = ParametroTaratura(QStringLiteral("Prima attesa ms")) * 1000.0;
    const ParametriCorrezione p = ParametriCorrezioneIniettori();

    // Set-up.
    SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblCalStep"), TestoPassoTaratura());
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoBenzina, TempoBenzinaMassimo, false);
    SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, 0, false);
    if (!LeggiTaratura(MsgConfigurazione))
        return TaraturaErroreLink;
    ImpostaCampoTaratura(MsgConfigurazione, 16, 1);
    for (int campo = 15; campo >= 9; --campo)
        ImpostaCampoTaratura(MsgConfigurazione, campo, 0);
    if (tutti)
        for (int k = 1; k <= 7; ++k)
            if (CampoTaratura(MsgConfigurazione, 1) > k)
                ImpostaCampoTaratura(MsgConfigurazione, 16 - k, 1);
    if (!ScriviTaratura(MsgConfigurazione, 0x11) || !LeggiTaratura(MsgConfigurazione))
        return TaraturaErroreLink;
    ScriviLogTaratura(QStringLiteral("Tara iniettori"));

    const int32_t c0 = CorrezioneInizialeIniettori();

    // Changeover to gas, until the ECU reports gas in use.
    while (true) {
        SuTaratura(PaginaTaratura.Testo, LblCalMsg, TestoTune(25));
        if (TaraturaDaFermare())
            return TaraturaAnnullata;
        if (!LeggiTaratura(MsgStato))
            return TaraturaErroreLink;
        ImpostaCampoTaratura(MsgStato, 0, 3);
        ImpostaCampoTaratura(MsgStato, 2, CampoTaratura(MsgStato, 2) | 0x2);
        ImpostaCampoTaratura(MsgStato, 6, c0);
        if (!ScriviTaratura(MsgStato, 0x10))
            return TaraturaErroreLink;
        for (int volta = 0; volta < 3; ++volta) {
            if (AttesaTaratura(400'000))
                return TaraturaAnnullata;
            if (!LeggiTaratura(MsgStato))
                return TaraturaErroreLink;
        }
        if (CampoTaratura(MsgStato, 1) == 3)
            break;
        // The ECU takes gas only with the engine running: with the key off
        // or the engine stopped this loop would wait for ever.
        if (!LeggiTaratura(MsgLive))
            return TaraturaErroreLink;
        if (!ChiaveAccesaTaratura())
            return TaraturaChiaveSpenta;
        if (RpmBassiTaratura())
            return TaraturaRpmPersi;
    }

    int32_t n = tutti ? CampoTaratura(MsgConfigurazione, 1) : 1;
    while (true) {
        // One step: cycles until the average stays in tolerance (or a
        // correction had to be limited).
        int32_t j = 0, r = 0, k = 0;
        TempoBenzinaTara = 0;
        double scadenza = TempoUsec() + primaAttesa + attesaCorr;
        ScriviLogTaratura(QStringLiteral("Cilindro n. ") + QString::number(n));
        const QString testoPasso =
            tutti ? TestoTune(24) : TestoTune(27) + QStringLiteral(" ") + QString::number(n);
        int32_t s = 0, v = 0;
        bool passoFinito = false;
        while (!passoFinito) {
            if (const EsitoTaratura e = ControlliMotoreTaratura({.MostraCorrezione = true, .CarburanteVietato = 0}))
                return e;
            v = RpmTaratura();
            double pausa = 10'000;
            if (TempoUsec() > scadenza) {
                s = MediaTempiBenzina();
                TempoBenzinaTara += s;
                ++k;
                SuTaratura(PaginaTaratura.LampeggioInTaratura, true);
                SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, s, true);
                SuTaratura(PaginaTaratura.Testo, LblCalMsg, TestoTune(26) + CrLf + CrLf + testoPasso);
                RigaCampioneTaratura(k, s, static_cast<int64_t>(TempoBenzinaTara), v);
                pausa = p.Frequenza;
            } else {
                SuTaratura(PaginaTaratura.LampeggioInTaratura, true);
                SuTaratura(PaginaTaratura.Testo, LblCalMsg,
                           TestoTune(26) + CrLf + CrLf + TestoAttesaTaratura(scadenza));
            }
            if (AttesaTaratura(pausa))
                return TaraturaAnnullata;
            if (k <= p.Campioni)
                continue;

            // Evaluation of the cycle.
            scadenza = TempoUsec() + attesaCorr;
            TempoBenzinaTara = ArrotondaTaratura(TempoBenzinaTara / k);
            SuTaratura(PaginaTaratura.VisualizzaTempiCampionamentoGas, ArrotondaTaratura(TempoBenzinaTara), false);
            const double scarto = std::fabs(TempoBenzinaTara - TempoBenzinaMassimo);
            if (scarto <= p.Tolleranza / 100.0 * TempoBenzinaTara) {
                ++r;
                if (r >= p.CicliInTolleranza) {
                    passoFinito = true;
                    break;
                }
            } else {
                if (j > p.MaxFuori)
                    return TaraturaFuoriTolleranza;
                r = 0;
                int32_t c = CorrezioneProposta(p, TempoBenzinaMassimo);
                if (!ControllaMinimaApertura(c))
                    r = p.CicliInTolleranza;
                ImpostaCampoTaratura(MsgStato, 6, CampoTaratura(MsgStato, 6) + c);
                if (!ScriviTaratura(MsgStato, 0x10))
                    return TaraturaErroreLink;
                RigaCampioneTaratura(k, s, static_cast<int64_t>(TempoBenzinaTara), v);
                if (r == p.CicliInTolleranza) {
                    passoFinito = true;
                    break;
                }
            }
            ++j;
            TempoBenzinaTara = 0;
            k = 0;
        }

        if (n >= CampoTaratura(MsgConfigurazione, 1))
            return TaraturaRiuscita;
        // Injector n in: first code 1, then 2.
        for (int32_t codice : {1, 2}) {
            if (!LeggiTaratura(MsgConfigurazione))
                return TaraturaErroreLink;
            if (!ScriviStatiIniettori([n](int kk) { return kk == n; }, codice))
                return TaraturaErroreLink;
        }
        ++n;
    }
}
