#include "core/PostElaborazione.h"

#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "ecu/TabelleAdattive.h"
#include "logger/Registrazione.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool Entra32(double x)
{
    return std::isfinite(x) && x >= std::numeric_limits<int32_t>::min()
        && x <= std::numeric_limits<int32_t>::max();
}

bool Entra32(int64_t x)
{
    return x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max();
}

bool HaCampo(const Messaggio& m, int k) { return k >= 0 && k < m.NumeroCampi(); }

// A field that this decode filled (and that exists).
bool Fresco(const Messaggio& m, const std::vector<bool>& decodificati, int k)
{
    return HaCampo(m, k) && (decodificati.empty() || (k < static_cast<int>(decodificati.size()) && decodificati[k]));
}

// Value of message n field k, 0 when the table lacks either.
int32_t CampoMessaggio(int n, int k)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()) || !HaCampo(Messaggi[n], k))
        return 0;
    return Messaggi[n].Valore[k];
}

// round(field * 5000 / divisor); left alone when the product overflows.
void Millivolt(Messaggio& m, int k, double divisore)
{
    const int64_t prodotto = static_cast<int64_t>(m.Valore[k]) * 5000;
    if (!Entra32(prodotto))
        return;
    const double mv = ArrotondaPari(static_cast<double>(prodotto) / divisore);
    if (Entra32(mv))
        m.Valore[k] = static_cast<int32_t>(mv);
}

// The engine speed is field 32 (decoded as the period); its conversion
// reads the key state, field 37.
constexpr int kPeriodo = 32;
constexpr int kChiave = 37;

void GiriMotore(Messaggio& m)
{
    if (HaCampo(m, kChiave) && (m.Valore[kChiave] & 1) == 0) {
        m.Valore[kPeriodo] = 0;
        return;
    }
    const int64_t periodo = m.Valore[kPeriodo];
    if ((CampoMessaggio(MsgConfigurazione, 33) & 1) != 0) {
        // No rpm wire: the speed comes from the rpm-signal factor.
        const int64_t divisore = periodo * CampoMessaggio(MsgConfigurazione, 42);
        if (divisore == 0 || !Entra32(divisore))
            return;
        m.Valore[kPeriodo] = static_cast<int32_t>(15000000 / divisore);
    } else {
        const double fattore = ArrotondaPari(FattoreRpm);
        if (periodo == 0 || !Entra32(fattore))
            return;
        const int64_t giri = static_cast<int64_t>(fattore) / periodo;
        if (Entra32(giri))
            m.Valore[kPeriodo] = static_cast<int32_t>(giri);
    }
}

void AggiornaFiltrato(const Messaggio& m)
{
    struct Liscio {
        int campo;
        int32_t k;
    };
    const Liscio lisciati[] = {{33, KPressure}, {35, KLambda}, {36, KLambda},
                               {38, KLambda},   {39, KLambda}, {48, KPressure}};
    int32_t precedenti[6] = {};
    bool aveva[6] = {};
    for (int i = 0; i < 6; ++i) {
        aveva[i] = HaCampo(MessaggioLiveFiltrato, lisciati[i].campo);
        if (aveva[i])
            precedenti[i] = MessaggioLiveFiltrato.Valore[lisciati[i].campo];
    }
    Messaggio& f = MessaggioLiveFiltrato;
    if (f.Layout == m.Layout && f.Valore.size() == m.Valore.size() && f.TipoCampo.size() == m.TipoCampo.size()
        && f.PosCampo == m.PosCampo && f.ScalaCampo == m.ScalaCampo) {
        // The same layout as the last live block: only what a decode changes
        // is taken over (no allocation; the texts and the reply are shared).
        std::copy(m.Valore.begin(), m.Valore.end(), f.Valore.begin());
        f.Tipo = m.Tipo;
        f.Nome = m.Nome;
        f.Richiesta = m.Richiesta;
        f.Risposta = m.Risposta;
        f.PollingAttivo = m.PollingAttivo;
    } else {
        f = m;
    }
    f.Tempo = 0;
    for (int i = 0; i < 6; ++i) {
        const int c = lisciati[i].campo;
        if (!aveva[i] || !HaCampo(MessaggioLiveFiltrato, c))
            continue; // taken over unsmoothed
        const double peso = lisciati[i].k / 10.0;
        const double v = ArrotondaPari(peso * m.Valore[c] + (1.0 - peso) * precedenti[i]);
        if (Entra32(v))
            MessaggioLiveFiltrato.Valore[c] = static_cast<int32_t>(v);
    }
}

void ConvertiLive(Messaggio& m, const std::vector<bool>& decodificati)
{
    // Measured petrol times get the fixed offset of the injector drive.
    for (int k = 15; k >= 8; --k) {
        if (!Fresco(m, decodificati, k) || m.Valore[k] < 1)
            continue;
        const double v = ArrotondaPari(static_cast<double>(m.Valore[k]) + static_cast<double>(SommaTempoInj_usec));
        if (Entra32(v))
            m.Valore[k] = static_cast<int32_t>(v);
    }
    // 10-bit inputs and 8-bit inputs in millivolts.
    for (int k : {35, 36})
        if (Fresco(m, decodificati, k))
            Millivolt(m, k, 1024.0);
    for (int k : {38, 39})
        if (Fresco(m, decodificati, k))
            Millivolt(m, k, 255.0);
    if (Fresco(m, decodificati, 32))
        GiriMotore(m);
}

void ElaboraLive(Messaggio& m, const std::vector<bool>& decodificati)
{
    ConvertiLive(m, decodificati);
    AggiornaFiltrato(m);
    if (StatoLogger == 1)
        RegistraCampioneLive(MessaggioLiveFiltrato);
}

} // namespace

void PostElaboraRisposta(Messaggio& messaggio, const std::vector<bool>& decodificati)
{
    switch (messaggio.Tipo) {
    case MsgLive:
        ElaboraLive(messaggio, decodificati);
        break;
    case MsgConfigurazione:
        AggiornaPassoCorrezione();
        // The load step of the adaptive tables' rows follows the ECU at once,
        // so the operating cell is right before any page is laid out again.
        if (HaCampo(messaggio, 33))
            PassoRigheMappa = (messaggio.Valore[33] & 0x40) ? 128 : 64;
        break;
    case MsgProduzione:
        if (HaCampo(messaggio, 6) && messaggio.Valore[6] != 4 && messaggio.Valore[6] != 6)
            messaggio.Valore[6] = 8;
        break;
    case MsgObd:
        if (StatoLogger == 1)
            RegistraCampioneObd(messaggio);
        break;
    default:
        break;
    }
}

void PostElaboraRispostaPrivata(Messaggio& messaggio, const std::vector<bool>& decodificati)
{
    if (messaggio.Tipo == MsgLive)
        ConvertiLive(messaggio, decodificati);
}

std::vector<int> CampiConversioneLive(int campo)
{
    // Every other conversion reads only the field it converts.
    if (campo == kPeriodo)
        return {kPeriodo, kChiave};
    return {campo};
}

float CalcolaFattoreRpm(int32_t cilindri, int32_t bobine)
{
    if (bobine > 8 || cilindri > 8 || cilindri == 0)
        return 1.0f;
    const int64_t numeratore = static_cast<int64_t>(bobine) * 240000000;
    const int64_t denominatore = static_cast<int64_t>(cilindri) * 16;
    if (!Entra32(numeratore) || !Entra32(denominatore))
        return 1.0f;
    return static_cast<float>(static_cast<double>(numeratore) / static_cast<double>(denominatore));
}

int32_t FattoreRpmBase(int32_t fattore) { return fattore == 2 ? 7500000 : 15000000; }

void AggiornaPassoCorrezione()
{
    const int32_t passo = (CampoMessaggio(MsgConfigurazione, 49) & 2) != 0 ? 64 : 128;
    if (PassoCorrezione != passo)
        PassoCorrezione = passo;
}
