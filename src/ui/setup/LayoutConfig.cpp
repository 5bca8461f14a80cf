#include "ui/setup/LayoutConfig.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest whole number, halves to the even one.
int ArrotondaPari(double v) { return static_cast<int>(std::nearbyint(v)); }

constexpr double Spazio = 30;        // from a caption's end to its list
constexpr double ScartoEtichetta = 60; // a caption lies this far below its list's top

} // namespace

LayoutConfig CalcolaLayoutConfig(double W, double H, double altezzaLista, double larghezzaStato)
{
    LayoutConfig l;
    auto& c = l.controlli;
    auto metti = [&c](const char* nome, double x, double y, double w, double h) {
        c[QString::fromLatin1(nome)] = QRectF(x, y, w, h);
    };
    auto mille = [H](double pm) { return H * pm / 1000.0; };

    const double xEtSx = W * 0.02;
    const double lEt = W * 0.34;
    const double xLsSx = xEtSx + lEt + Spazio;
    const double lLs = W * 0.13;
    const double xEtDx = W * 0.52;
    const double xLsDx = xEtDx + lEt + Spazio;
    const double hEt = mille(50);
    const double hTitolo = mille(35);

    // A setting row: list at (xLista, top), caption 60 below at (xEt).
    auto riga = [&](const char* lista, const char* etichetta, double top, double xEt, double xLista) {
        if (lista)
            metti(lista, xLista, top, lLs, altezzaLista);
        if (etichetta)
            metti(etichetta, xEt, top + ScartoEtichetta, lEt, hEt);
    };

    // Headings span their column from 30 before the captions to the lists' end.
    const double lTitolo = (xLsSx + lLs) - (xEtSx - Spazio);
    metti("LblCommutazione", xEtSx - Spazio, mille(20), lTitolo, hTitolo);
    metti("LblIniettore", xEtDx - Spazio, mille(20), lTitolo, hTitolo);
    metti("LblLivello", xEtDx - Spazio, mille(570), lTitolo, hTitolo);
    metti("LblManagGas", xEtDx - Spazio, mille(670), lTitolo, hTitolo);
    metti("LblExpert", xEtDx - Spazio, mille(830), lTitolo, hTitolo);

    // Left column.
    struct Riga {
        const char* lista;
        const char* etichetta;
        double pm;
    };
    const Riga sinistra[] = {
        {"CmbNumCilindri", "LblNumCilindri", 60},   {"CmbFiloRpm", "LblFiloRpm", 120},
        {"CmbSogliaTensRpm", "LblSogliaTensRpm", 180}, {"CmbNumBobine", "LblNumBobine", 240},
        {"CmbFattorex1x2", "LblFattorex1x2", 240},  {"CmbSwtchRpm", "LblSwtchRpm", 300},
        {"CmbswitchDir", "LblDirSwtich", 360},      {"CmbSwtchIsteresi", "LblIsteresi", 420},
        {"CmbSwtchTemp", "LblSwtchTemp", 480},      {"CmbSwtchRitardo", "LblSwtchRitardo", 540},
        {"CmbSwtchForce", "LblSwtchForce", 600},    {"CmbSwitchSovrap", "LblSwitchSovra", 660},
        {"CmbTempoSeqInj", "LblTempoSeqInj", 720},  {"CmbTempoAutoCalda", "LblTempoAutoCalda", 780},
        {"CmbServizi", "LblServizi", 840},          {"CmbEmergenza", "LblEmergenza", 900},
    };
    for (const Riga& r : sinistra)
        riga(r.lista, r.etichetta, mille(r.pm), xEtSx, xLsSx);

    // Right column, plain rows.
    const Riga destra[] = {
        {"CmbTurbo", "LblTurbo", 255},           {"CmbMonoFuel", "LblMonoFuel", 320},
        {"CmbMinTempGas", "LblMinTempGas", 450}, {"CmbDeltaMinTempGas", "LblDeltaMinTempGas", 515},
        {"CmbFineGas", "LblFineGas", 710},       {"CmbTipoSensTemp", "LblTipoSensTemp", 870},
    };
    for (const Riga& r : destra)
        riga(r.lista, r.etichetta, mille(r.pm), xEtDx, xLsDx);
    const double topSensMap = std::max(mille(905), mille(870) + altezzaLista);
    riga("CmbTipoSensMap", "LblTipoSensMap", topSensMap, xEtDx, xLsDx);

    // Injector-type row: a shorter caption, a wider list; the button over the
    // caption's left part.
    const double lEtCorta = W * 0.28;
    const double xLsLarga = xEtDx + lEtCorta + Spazio;
    const double lLsLarga = W * 0.19;
    double top = mille(60);
    metti("LblTipoInj", xEtDx, top + ScartoEtichetta, lEtCorta, hEt);
    metti("CmbTipoInj", xLsLarga, top, lLsLarga, altezzaLista);
    metti("CmdTipoInj", xEtDx, top, lLs, hEt);

    // Minimum-opening row: the list right at the caption's end.
    top = mille(125);
    metti("LblMinOn", xEtDx, top + ScartoEtichetta, lEt, hEt);
    metti("CmbMinOn", xEtDx + lEt, top, lLs, altezzaLista);

    // Configuration row, as wide as the injector-type row.
    top = mille(190);
    metti("LblConfSistema", xEtDx, top + ScartoEtichetta, lEtCorta, hEt);
    metti("CmbConfSistema", xLsLarga, top, lLsLarga, altezzaLista);

    // Injection-sequence row: status box, then the button.
    top = mille(385);
    metti("LblAnticipo", xEtDx, top, lEt, hEt);
    const double fineSeq = xLsDx + lLs * 0.22 + 15 + lLs * 0.75;
    const double lStato = std::max(lLs * 0.22, larghezzaStato);
    metti("LblStatoAnticipoB", xLsDx, top, lStato, hEt);
    metti("CmdSeqInj", xLsDx + lStato + 15, top, fineSeq - (xLsDx + lStato + 15), hEt);

    // Level-sensor row: caption and list as in the injector-type row.
    top = mille(610);
    metti("LblTipoLev", xEtDx, top + ScartoEtichetta, lEtCorta, hEt);
    metti("CmbTipoLev", xLsLarga, top, lLsLarga, altezzaLista);
    metti("CmdTipoLev", xEtDx, top, lLs, hEt);

    // Pressure and time row: four pieces side by side.
    top = mille(775);
    double x = xEtDx;
    metti("LblSwtchBar", x, top + ScartoEtichetta, W * 0.17, hEt);
    x += W * 0.17;
    metti("CmbSwtchBar", x, top, W * 0.065, altezzaLista);
    x += W * 0.065;
    metti("LblSwtchDelayPress", x, top + ScartoEtichetta, W * 0.17, hEt);
    x += W * 0.17;
    metti("CmbSwtchDelayPress", x, top, W * 0.065, altezzaLista);

    // Delay row: the table button where the list is; the panel hangs below it.
    const QRectF ritardo = c[QStringLiteral("CmbSwtchRitardo")];
    metti("CmdSwtchRitardo", ritardo.x(), ritardo.y(), lLs, hEt);
    const double lPannello = W * 0.6;
    const double hPannello = mille(260);
    metti("FrmRitardoCommutazione", ritardo.x() - W * 0.015, ritardo.y() + hEt, lPannello, hPannello);

    // The grid inside the panel: a caption column and eight value columns.
    const double lGriglia = lPannello - 300;
    const double hGriglia = hPannello * 0.7;
    l.griglia = QRectF((lPannello - lGriglia) / 2, (hPannello - hGriglia) / 2 + 75, lGriglia, hGriglia);
    l.larghezzeColonne.assign(9, ArrotondaPari(lGriglia * 45 / 570));
    l.larghezzeColonne[0] = ArrotondaPari(lGriglia * 210 / 570);
    l.altezzeRighe.assign(2, ArrotondaPari(hGriglia / 2));
    return l;
}
