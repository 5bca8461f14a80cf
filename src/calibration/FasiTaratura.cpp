// The helpers the calibration phases share.
#include "calibration/FasiTaratura.h"

#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/Tempo.h"
#include "core/ValoriLive.h"
#include "ecu/Mappa.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// Reads only the values kept from the last decode of the message and makes no ECU exchange, so a
// caller that needs a fresh value reads the message first with LeggiTaratura.
int32_t CampoTaratura(int messaggio, int campo)
{
    if (messaggio < 0 || messaggio >= int(Messaggi.size()) || campo < 0
        || campo >= Messaggi[std::size_t(messaggio)].NumeroCampi())
        return 0;
    return Messaggi[std::size_t(messaggio)].Valore[std::size_t(campo)];
}

// An index out of range is ignored without notice. The change stays local until ScriviTaratura
// sends the whole message, as phase 6 does with field 6 and command 0x10.
void ImpostaCampoTaratura(int messaggio, int campo, int32_t valore)
{
    if (messaggio < 0 || messaggio >= int(Messaggi.size()) || campo < 0
        || campo >= Messaggi[std::size_t(messaggio)].NumeroCampi())
        return;
    Messaggi[std::size_t(messaggio)].Valore[std::size_t(campo)] = valore;
}

bool LeggiTaratura(int messaggio)
{
    if (!TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(messaggio)))
        return false;
    // The run's own reads keep the display live while it holds the cycle.
    if (messaggio == MsgLive)
        ValoriLiveRicevuti(FonteLive::Ecu);
    return true;
}

bool ScriviTaratura(int messaggio, uint8_t comando)
{
    // The index is checked here because the message itself, not its number, is handed to
    // ScriviMessaggioTaratura.
    if (messaggio < 0 || messaggio >= int(Messaggi.size()))
        return false;
    if (!TransazioneTaraturaRiuscita(ScriviMessaggioTaratura(Messaggi[std::size_t(messaggio)], comando)))
        return false;
    // Reply 42 01 L cmd status ...: the ECU took the block only with status 0.
    return DatiRisposta.size() >= 5 && static_cast<uint8_t>(DatiRisposta[4]) == 0;
}

// The && stops at the first failed read, so message 2 is not read and keeps its older values when
// message 1 fails.
bool LeggiMotoreTaratura() { return LeggiTaratura(MsgLive) && LeggiTaratura(MsgStato); }

bool ChiaveAccesaTaratura() { return (CampoTaratura(MsgLive, 37) & 0x1) != 0; }

int32_t RpmTaratura() { return CampoTaratura(MsgLive, 32); }

bool RpmBassiTaratura()
{
    const int32_t r = RpmTaratura();
    return r == 0 || r < ParametroInteroTaratura(QStringLiteral("Rpm minimi"));
}

// Worked example from a count of 10: each low pass lowers the count, 10 to 9 and on down to -1
// after eleven low passes, and each still reports no failure. The twelfth low pass finds the count
// below 0 and fails. The count is not lowered again, so every later low pass fails until a good
// speed resets it.
bool ControlloRpmContatoFallito()
{
    if (!RpmBassiTaratura()) {
        TentativiRpmTaratura = 10;
        return false;
    }
    if (TentativiRpmTaratura < 0)
        return true;
    --TentativiRpmTaratura;
    return false;
}

EsitoTaratura ControlliMotoreTaratura(const ControlliPasso& controlli)
{
    if (TaraturaDaFermare())
        return TaraturaAnnullata;
    if (!LeggiMotoreTaratura())
        return TaraturaErroreLink;
    if (controlli.MostraCorrezione)
        SuTaratura(PaginaTaratura.Testo, QStringLiteral("LblTaraAdjust"), TestoCorrezioneTaratura());
    if (!ChiaveAccesaTaratura())
        return TaraturaChiaveSpenta;
    // A counted check puts up with a short dip in speed. An uncounted one stops the run at the
    // first low reading.
    if (controlli.RpmContati ? ControlloRpmContatoFallito() : RpmBassiTaratura())
        return TaraturaRpmPersi;
    // An empty optional skips the check. In phase 6, 0 is given so that a pass finding fuel value
    // 0 in field 0 ends the run.
    if (controlli.CarburanteVietato && CampoTaratura(MsgStato, 0) == *controlli.CarburanteVietato)
        return TaraturaCarburanteErrato;
    return TaraturaRiuscita;
}

void RigaCampioneTaratura(int64_t n, int64_t tempo, int64_t tara, int64_t rpm)
{
    // The last item is field 6 as held now, without a fresh read, so it is the correction the ECU
    // last confirmed or the one just set for writing.
    ScriviRigaDatiLog({MillisecondiLog(), n, tempo, TempoBenzinaMinimo, TempoBenzinaMassimo, tara, rpm,
                       CampoTaratura(MsgStato, 6)});
}

ParametriCorrezione ParametriCorrezioneIniettori()
{
    ParametriCorrezione p;
    p.Campioni = ParametroInteroTaratura(QStringLiteral("Num Campioni corr inj"));
    // The parameter file gives ms. The ×1000 makes µs, the unit that AttesaTaratura and the
    // deadlines use.
    p.Frequenza = ParametroTaratura(QStringLiteral("Freq Campioni corr inj ms")) * 1000.0;
    p.CicliInTolleranza = ParametroInteroTaratura(QStringLiteral("Cicli in tolleranza inj"));
    p.MaxFuori = ParametroInteroTaratura(QStringLiteral("Max cicli non in tolleranza inj"));
    p.Tolleranza = ParametroInteroTaratura(QStringLiteral("Tolleranza in correzione inj %"));
    p.Quota = ParametroInteroTaratura(QStringLiteral("Step di Correzione inj %"));
    p.Massima = ParametroInteroTaratura(QStringLiteral("Massima correzione inj us"));
    return p;
}

ParametriCorrezione ParametriCorrezioneMinimo()
{
    ParametriCorrezione p;
    p.Campioni = ParametroInteroTaratura(QStringLiteral("Num Campioni corr minimo"));
    p.Frequenza = ParametroTaratura(QStringLiteral("Freq Campioni corr minimo ms")) * 1000.0;
    p.CicliInTolleranza = ParametroInteroTaratura(QStringLiteral("Cicli in tolleranza minimo"));
    p.MaxFuori = ParametroInteroTaratura(QStringLiteral("Max cicli non in tolleranza minimo"));
    // The parameter file spells this key so.
    p.Tolleranza = ParametroInteroTaratura(QStringLiteral("Tolleranza in correzine minimo %"));
    p.Quota = ParametroInteroTaratura(QStringLiteral("Step di Correzione minimo %"));
    p.Massima = ParametroInteroTaratura(QStringLiteral("Massima correzione minimo us"));
    return p;
}

int32_t CorrezioneProposta(const ParametriCorrezione& p, double riferimento)
{
    // Worked example: Quota 50, tare 3000, reference 2600 gives 0.5×400 = 200. With Massima 150
    // this is held to 150, and CorrezioneAPassi with step 128 turns it into 128.
    int32_t c = ArrotondaTaratura(p.Quota / 100.0 * (TempoBenzinaTara - riferimento));
    if (std::abs(int64_t(c)) > p.Massima)
        c = c < 0 ? -p.Massima : p.Massima;
    const bool modoRetta = (MatSoglie[15] & 0x4) != 0;
    // In straight-line mode, a change of -150 against a field 6 of 100 becomes -100, so the sum
    // stops at 0.
    if (modoRetta && int64_t(c) + CampoTaratura(MsgStato, 6) < 0)
        c = -CampoTaratura(MsgStato, 6);
    return CorrezioneAPassi(c);
}

QString TestoPassoTaratura()
{
    return QStringLiteral("\r\n") + Lingue.Voce(44) + QString::number(FaseTaratura);
}

QString TestoCorrezioneTaratura()
{
    // Shown at every engine check while the correction mostly stays put: the
    // text is made again only when the correction, the label's caption or
    // the decimal separator changed.
    static int32_t correzione = 0;
    static QString etichetta, separatore, testo;
    const int32_t c = CampoTaratura(MsgStato, 6);
    const QString tag = SuTaratura(PaginaTaratura.LeggiTag, QStringLiteral("LblTaraAdjust"));
    // The cache is held in function statics, so every caller shares one cached text.
    if (!testo.isEmpty() && c == correzione && tag == etichetta && SeparatoreDecimale == separatore)
        return testo;
    // ms with one decimal: µs / 100 rounded half to even, then tenths.
    const double decimi = ArrotondaPari(double(c) / 100.0);
    QString numero = QString::number(decimi / 10.0, 'g', 12);
    numero.replace(QLatin1Char('.'), SeparatoreDecimale);
    correzione = c;
    etichetta = tag;
    separatore = SeparatoreDecimale;
    testo = QStringLiteral("   ") + tag + QStringLiteral(" ") + numero + QStringLiteral(" (ms)   ");
    return testo;
}

int64_t SecondiMancanti(double scadenzaUsec)
{
    // This turns negative once the deadline has passed. A deadline 2.5 s away shows 2.
    return static_cast<int64_t>(ArrotondaPari((scadenzaUsec - TempoUsec()) / 1'000'000.0));
}

QString TestoAttesaTaratura(double scadenzaUsec)
{
    return TestoTune(8) + QStringLiteral(" ") + QString::number(SecondiMancanti(scadenzaUsec));
}

int64_t MillisecondiLog() { return static_cast<int64_t>(ArrotondaPari(TempoUsec() / 1000.0)); }

int32_t ArrotondaTaratura(double x)
{
    const double r = ArrotondaPari(x);
    // NaN or infinity gives 0, and anything beyond the int32 range is held at its limit, for
    // example 3e9 becomes 2147483647.
    if (!std::isfinite(r))
        return 0;
    return static_cast<int32_t>(std::clamp(r, double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

int32_t CorrezioneAPassi(double correzione)
{
    // A step of 0 or less falls back to 128. With 128: 200 gives 1.5625 steps and so 256, 192
    // gives exactly 1.5 and rounds to 2 steps, 256, and 64 gives 0.5 and rounds to 0.
    const int32_t passo = PassoCorrezione > 0 ? PassoCorrezione : 128;
    return ArrotondaTaratura(ArrotondaPari(correzione / passo) * passo);
}

bool ControllaMinimaApertura(int32_t& correzione)
{
    // Injector i reads configuration field 16-i, live time 15-i and applied correction 31-i, so
    // the fields run downward from the first injector. The count is held to 8 so the indices stay
    // within these fields.
    const int32_t cilindri = std::min(CampoTaratura(MsgConfigurazione, 1), 8);
    const int64_t minimo = CampoTaratura(MsgConfigurazione, 36);
    for (int i = 0; i < cilindri; ++i) {
        if (CampoTaratura(MsgConfigurazione, 16 - i) <= 0)
            continue;
        const int64_t t = CampoTaratura(MsgLive, 15 - i);
        const int64_t k = CampoTaratura(MsgLive, 31 - i);
        // Worked example: minimum 2000, time 1500, applied 300 and change -100 give 1700, which is
        // short. The change becomes 200 in steps, that is 256. The loop returns at once, so later
        // injectors are not checked against the new value.
        if (t + k + correzione < minimo) {
            correzione = CorrezioneAPassi(double(minimo - t - k));
            return false;
        }
    }
    return true;
}

const TipoIniettore* IniettoreTaratura()
{
    if (IndiceIniettoreTaratura < 0 || IndiceIniettoreTaratura >= int(TipiIniettore.size()))
        return nullptr;
    return &TipiIniettore[std::size_t(IndiceIniettoreTaratura)];
}
