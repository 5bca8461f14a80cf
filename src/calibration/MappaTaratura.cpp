/*
 * Builds the ECU's idle correction map from the calibration's final correction and writes it. In
 * matrix mode a flat map at the correction's step count is shaped by the fuel's coefficient
 * profile and shifted so the operating cell holds that count. In line mode the system
 * configuration's line table is shifted at the idle petrol time, then packed into the map. Bit 0x4
 * of MatSoglie[15] selects the mode: CostruisciMappaTaratura sets it after a successful line
 * build, and ScriviMappaTaratura reads it after writing.
 */
#include "calibration/MappaTaratura.h"

#include "calibration/FasiTaratura.h"
#include "calibration/Taratura.h"
#include "core/Globali.h"
#include "core/Pagine.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"

#include <QDir>

#include <algorithm>
#include <cmath>

// Floor, not truncation, so negative corrections round down: -300 with step 128 gives floor(-2.34)
// = -3. A step of zero or less falls back to 128 rather than dividing by zero.
int32_t PassiMappaTaratura(int32_t correzione, int32_t passo)
{
    if (passo <= 0)
        passo = 128;
    return static_cast<int32_t>(std::floor(double(correzione) / double(passo)));
}

void RiempiMappaTaratura(const TabellaCorrezione& profilata, int32_t b, int colonna, int riga, TipoMappa& mappa)
{
    // The offset brings the operating cell to exactly b. For example, b = -3 with the profiled
    // cell at 5 gives o = -8, so a cell at 130 becomes 122 and one at -125 clamps to -128.
    const int64_t o = int64_t(b) - profilata(colonna, riga);
    for (int r = 0; r < RigheMappa; ++r)
        for (int c = 0; c < ColonneMappa; ++c) {
            const int64_t v = std::clamp<int64_t>(profilata(c, r) + o, -128, 127);
            // The clamped value is stored as its signed byte, so -8 lands as 0xF8.
            mappa(c, r) = static_cast<uint8_t>(static_cast<int8_t>(v));
        }
}

bool SpostaTabellaTaratura(int32_t correzione, double tempoTara, TipoTabellaCorrezioni& tabella)
{
    // Written as a negation so that NaN is refused along with negative times.
    if (!(tempoTara >= 0))
        return false;
    // Each entry spans 128 time units: a time of 5000 gives entry 39.
    const double indice = std::trunc(tempoTara / 128.0);
    if (indice > 179)
        return false;
    const int x = static_cast<int>(indice);
    // The correction is in thousandths of a ms, so 250 becomes 0.25 before subtracting the entry's
    // current value.
    const float delta = static_cast<float>(correzione / 1000.0) - tabella[std::size_t(x)];
    for (int k = 0; k <= 172; ++k) {
        float& e = tabella[std::size_t(k)];
        e += delta;
        if (e < 0)
            e = 0;
    }
    tabella[180] = tabella[0];
    return true;
}

QString FileConfigurazioneSistemaEcu()
{
    const std::vector<ConfigurazioneSistema> elenco = ElencaConfigurazioniSistema();
    const int i = IndiceConfigurazionePerId(elenco, CampoTaratura(MsgStrategia, 47));
    return i < 0 ? QString() : elenco[std::size_t(i)].percorso;
}

bool CostruisciMappaTaratura(QString* nota)
{
    nota->clear();
    const int32_t correzione = CampoTaratura(MsgStato, 6);
    // A clear line bit means matrix mode.
    if ((MatSoglie[15] & 0x4) == 0) {
        const int riga = CampoTaratura(MsgLive, 50);
        const int colonna = CampoTaratura(MsgLive, 51);
        // Refused before anything global is touched.
        if (riga < 0 || riga >= RigheMappa || colonna < 0 || colonna >= ColonneMappa)
            return false;
        const int32_t b = PassiMappaTaratura(correzione, PassoCorrezione);
        TabellaCorrezione t;
        t.Cella.fill(b);
        QString motivo;
        if (!ApplicaProfiloCoefficienti(t, CarburanteTaratura, &motivo) && !motivo.isEmpty()) {
            // The fitter reads it in the page's language; the log keeps the detail.
            ScriviLogTaratura(QStringLiteral("Coefficient profile refused: ") + motivo);
            *nota = TestoTune(65) + QStringLiteral(" ")
                    + QDir::toNativeSeparators(FileProfiloCoefficienti(CarburanteTaratura)) + QStringLiteral("\r\n")
                    + TestoTune(76);
            t.Cella.fill(b); // a refused profile leaves the map flat at b
        }
        RiempiMappaTaratura(t, b, colonna, riga, MappaCorrezione);
        // Every undo byte set to 0xFF.
        MappaCorrezioneUndo.Byte.fill(0xFF);
        return true;
    }

    // Line mode: the line of the system configuration, when there is one.
    TipoMappa mappa = MappaCorrezione;
    TipoTabellaCorrezioni tabella = TabellaCorrezioni;
    const QString file = FileConfigurazioneSistemaEcu();
    // Without a usable file only the note is set, and the build carries on with the copied table.
    if (file.isEmpty() || !LeggiMappaDaFile(file, mappa, tabella))
        *nota = TestoTune(75);
    if (!SpostaTabellaTaratura(correzione, TempoBenzinaTara, tabella))
        return false;
    // The line page starts again from its default points, then shows the
    // new line drawn point by point.
    DisponiMatriceModDefault(Retta);
    // Assigned before the page calls, which compute their points from TabellaCorrezioni.
    TabellaCorrezioni = tabella;
    Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
    Chiama(Pagine.FrmRetta_PlottaAnimata);
    // Once set, every later build and write takes the line path.
    MatSoglie[15] |= 0x4;
    ImpaccaTabellaInMappa(MappaCorrezione, TabellaCorrezioni);
    return true;
}

bool ScriviMappaTaratura()
{
    if (!ScriviMappa(MappaCorrezione, MappaCorrezioneUndo, MatSoglie, MatSogliePrecedente, true))
        return false;
    // In line mode the table is re-derived from the map just written.
    if (MatSoglie[15] & 0x4)
        EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
    else
        MappaCorrezioneUndo = MappaCorrezione;
    return true;
}
