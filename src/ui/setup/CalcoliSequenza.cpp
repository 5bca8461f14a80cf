/*
 * Pure helpers for the sequence page: each result depends only on the field values passed in, with
 * no shared state. The cylinder count is clamped once by `CilindriValidi`, so loops stay within
 * the eight-entry arrays.
 */
#include "ui/setup/CalcoliSequenza.h"

#include <algorithm>

// An out-of-range count is clamped to the nearest limit: 12 gives 8 and -1 gives 0.
int CilindriValidi(int32_t n) { return std::clamp<int32_t>(n, 0, RigheSequenza); }

QString TestoSequenza(const QString& esitoTesto, const std::array<int32_t, RigheSequenza>& ordine,
                      const std::array<int32_t, RigheSequenza>& sequenza, int32_t n, bool ordineMisurato,
                      const QString& testaIn, const QString& testaOut)
{
    // Both heads as long as the longer one, so the numbers stand in columns
    // (" IN: -" and "OUT: -" in English).
    const qsizetype lunghezza = std::max(testaIn.size(), testaOut.size());
    // Left padding aligns the two heads: "IN:" against "OUT:" becomes " IN:".
    QString in = testaIn.rightJustified(lunghezza) + QStringLiteral(" -");
    QString out = testaOut.rightJustified(lunghezza) + QStringLiteral(" -");
    const int c = CilindriValidi(n);
    for (int i = 0; i < c; ++i) {
        if (ordineMisurato)
            in += QString::number(static_cast<int64_t>(ordine[static_cast<size_t>(i)]) + 1) + QLatin1Char('-');
        out += QString::number(static_cast<int64_t>(sequenza[static_cast<size_t>(i)]) + 1) + QLatin1Char('-');
    }
    return esitoTesto + QStringLiteral("\r\n") + in + QStringLiteral("\r\n") + out;
}

int OffsetEsito(int32_t esito)
{
    if (esito == 1)
        return 5;
    if (esito == 2)
        return 6;
    return 7;
}

bool CiSonoDoppioni(const std::vector<QString>& testiVisibili)
{
    // Every pair is compared, so an empty list or a single visible text gives false.
    for (size_t a = 0; a < testiVisibili.size(); ++a)
        for (size_t b = a + 1; b < testiVisibili.size(); ++b)
            if (testiVisibili[a] == testiVisibili[b])
                return true;
    return false;
}

bool MotoreABenzina(const StatoMotore& m)
{
    return m.chiave && m.giri >= GiriMinimiMisura && m.carburante0 == 0 && m.carburante1 == 0;
}

RifiutoSequenza ControlloAcquisizione(const std::array<int32_t, RigheSequenza>& statiIniettori, int32_t n,
                                      const StatoMotore& m)
{
    const int c = CilindriValidi(n);
    for (int i = 0; i < c; ++i) {
        const int32_t stato = statiIniettori[static_cast<size_t>(i)];
        // The first cylinder in state 0 or 4 ends the scan. The injector refusal takes precedence
        // over the engine check.
        if (stato == 4 || stato == 0)
            return RifiutoSequenza::Iniettore;
    }
    return MotoreABenzina(m) ? RifiutoSequenza::Nessuno : RifiutoSequenza::Motore;
}

QString RigheAvviso(int32_t campo33, int32_t campo41, int32_t campo5, const TestiAvviso& testi)
{
    const QString fine = QStringLiteral("\r\n");
    QString righe;
    if ((campo33 & 2) != 0)
        righe += testi.direzione + QStringLiteral(": ") + testi.primaDirezione + fine;
    if (campo41 != 0)
        righe += testi.ritardoIniettori + QStringLiteral(": 0") + fine;
    if (campo5 != 0)
        righe += testi.sovrapposizione + QStringLiteral(": 0") + fine;
    return righe;
}
