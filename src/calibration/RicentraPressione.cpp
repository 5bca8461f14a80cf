/*
 * Re-centres the pressure compensation table (message 9) on a measured gas pressure. The table
 * comes from the ECU's system configuration file when it loads, otherwise from the values already
 * in msg. Its pressures shift so the pressure falls halfway between the zero-compensation pair and
 * the pair before it. The enable and the zero-point index are then written into the last two
 * values.
 */
#include "calibration/RicentraPressione.h"

#include "calibration/MappaTaratura.h"
#include "core/Codec.h"
#include "core/ModGlobFunct.h"
#include "files/FileConfigurazione.h"

#include <cmath>

void RicentraValoriPressione(int32_t pressione, std::vector<int32_t>& valori)
{
    const int ubound = int(valori.size()) - 1;
    if (ubound < 30)
        return;
    auto v = [&](int k) -> int32_t& { return valori[std::size_t(k)]; };
    int i = 0;
    // Scans the per-cent entries at odd indices for the first 0.
    while (2 * i <= ubound - 1 && v(2 * i + 1) != 0)
        ++i;
    if (2 * i >= ubound - 1)
        i = 6;
    if (i > 0) {
        const int64_t a = pressione;
        // b is half the gap, rounded to even. With 800 before and 1000 at the zero point, and a
        // pressure of 1200: b = 100, and every pressure moves by 1200 - 800 - 100 = 300. That
        // gives 1100 and 1300, with 1200 halfway between.
        const int64_t b = static_cast<int64_t>(ArrotondaPari(double(int64_t(v(2 * i)) - v(2 * (i - 1))) / 2.0));
        const int64_t p = v(2 * (i - 1));
        for (int k = 0; k <= 14; ++k) {
            const int64_t nuovo = int64_t(v(2 * k)) + a - p - b;
            v(2 * k) = static_cast<int32_t>(std::clamp<int64_t>(nuovo, 0, INT32_MAX));
        }
    }
    v(ubound) = i;
    v(ubound - 1) = 1;
}

bool LeggiComPressDaFile(const QString& path, Messaggio& msg, QString* motivo)
{
    auto rifiuta = [&](const QString& perche) {
        if (motivo)
            *motivo = perche;
        return false;
    };
    SezioniConfigurazione s;
    if (!EsisteFile(path) || !LeggiSezioniConfigurazione(path, s))
        return rifiuta(QStringLiteral("the file cannot be read"));
    const QString intestazione = QStringLiteral("[COM_PRESS]");
    if (!s.Ha(intestazione))
        return rifiuta(QStringLiteral("the file has no \"[COM_PRESS]\" line"));
    const QString linea = s.Linea(intestazione);
    const QByteArray trama = HexInStringa(linea);
    // Both checks come before msg is touched, so a refused line leaves it unchanged.
    if (!ControllaLineaSezione(intestazione, linea) || !RispostaCopreCampi(trama, msg))
        return rifiuta(QStringLiteral("its \"[COM_PRESS]\" line is damaged"));
    msg.Risposta = trama;
    DecodificaRisposta(trama, msg);
    return true;
}

void RicentraTabellaPressione(int32_t pressione, Messaggio& msg, QString* nota)
{
    QString motivo;
    const QString file = FileConfigurazioneSistemaEcu();
    if (file.isEmpty())
        motivo = QStringLiteral("no system configuration file has the ECU's id");
    else if (LeggiComPressDaFile(file, msg, &motivo))
        motivo.clear();
    std::vector<int32_t> valori = msg.Valore;
    RicentraValoriPressione(pressione, valori);
    msg.Valore = valori;
    if (nota)
        *nota = motivo;
}
