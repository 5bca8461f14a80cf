/*
 * Computes every rectangle of the full map page in twips from its client size. The grid starts at
 * a fixed top-left and fills the rest of the page, with its 25 column widths and 24 row heights
 * divided out of it. The left column holds two fixed buttons, three step buttons scaled to the
 * page height, the correction bar, and three small controls that take room from the bar when the
 * page is short.
 */
#include "ui/maps/LayoutMatrix.h"

#include "core/ModGlobFunct.h"

#include <algorithm>

namespace {

// Rounds half to even.
int CLng(double x) { return static_cast<int>(ArrotondaPari(x)); }

constexpr int Colonne = 25;
constexpr int Righe = 24;

} // namespace

int PuntiGrigliaMappa(int w)
{
    // The thresholds are strict: a width of exactly 570 gives 12.
    if (w > 570)
        return 14;
    if (w > 450)
        return 12;
    if (w > 405)
        return 10;
    return 8;
}

EsitoLayoutMatrix LayoutMatrix(int W, int H)
{
    EsitoLayoutMatrix e;
    e.Shape1 = QRect(0, -15, W, H);

    const int larghezza = W - SinistraGrigliaMatrix - 30;
    const int altezza = H - AltoGrigliaMatrix - 45;
    e.GrdInj = QRect(SinistraGrigliaMatrix, AltoGrigliaMatrix, larghezza, altezza);
    // Worked example for W = 12000: the grid is 12000 - 900 - 30 = 11070 wide, and (11070 - 360) /
    // 25 = 428.4 rounds to 428, which selects a font of 10. Columns never go below 360, even on
    // narrow pages.
    e.larghezzaColonna = std::max(CLng(CLng(larghezza - 360) / double(Colonne)), 360);
    e.puntiGriglia = PuntiGrigliaMappa(e.larghezzaColonna);
    // Worked example for H = 9000: the grid is 8775 high, and (8775 - 345) / 24 = 351.25 rounds to
    // 351. There is no lower bound, so a very small page gives a negative row height.
    e.altezzaRiga = CLng(CLng(altezza - 345) / double(Righe));

    // The level of the last row bounds the bar panel. The unit label of the
    // header column stands above that column, as LblRpm above the last one:
    // at the last row's level it would lie under the axis button.
    const int altoLblms = AltoGrigliaMatrix + e.altezzaRiga * (Righe - 1);
    e.Lblms = QRect(SinistraGrigliaMatrix, 0, 2 * e.larghezzaColonna, AltoGrigliaMatrix);
    const int sinistraLblRpm = SinistraGrigliaMatrix + e.larghezzaColonna * (Colonne - 2);
    // Runs from the start of column 23 to the page's right edge, with zero width if the page ends
    // before it.
    e.LblRpm = QRect(sinistraLblRpm, 0, std::max(W - sinistraLblRpm, 0), AltoGrigliaMatrix);

    e.CmdSwictMap = QRect(SinistraColonnaMatrix, 180, LarghezzaColonnaComandi, AltezzaPulsanteFisso);
    e.CmdTableComp = QRect(SinistraColonnaMatrix, 780, LarghezzaColonnaComandi, AltezzaPulsanteFisso);

    // Truncates to a whole number: H = 9000 gives 630.
    const int altezzaPulsante = static_cast<int>(H / 1000.0 * 70);
    // With 630-high buttons: CmdDw at 1380, CmdUp at 2040, CmdUndo at 2700.
    const int altoDw = AltoGrigliaMatrix + 1200;
    e.CmdDw = QRect(SinistraColonnaMatrix, altoDw, LarghezzaColonnaComandi, altezzaPulsante);
    e.CmdUp = QRect(SinistraColonnaMatrix, altoDw + altezzaPulsante + 30, LarghezzaColonnaComandi, altezzaPulsante);
    e.CmdUndo = QRect(SinistraColonnaMatrix, e.CmdUp.y() + altezzaPulsante + 30, LarghezzaColonnaComandi,
                      altezzaPulsante);

    // The correction bar panel between Undo and the unit label.
    const int altoPannello = CLng(e.CmdUndo.y() + altezzaPulsante + 75);
    const int altezzaPannello = std::max(CLng(altoLblms - (altezzaPulsante + altoPannello + 60)), 0);
    const ControlliSottoBarra sotto = DisponiSottoBarra(altoPannello, altezzaPannello, altezzaPulsante, H);
    e.PctCorr = QRect(SinistraColonnaMatrix, altoPannello, LarghezzaColonnaComandi, sotto.altezzaBarra);
    e.ChkSIM = sotto.ChkSIM;
    e.Chk64 = sotto.Chk64;
    e.CmdChgAxis = sotto.CmdChgAxis;
    return e;
}

ControlliSottoBarra DisponiSottoBarra(int altoBarra, int altezzaBarra, int altezzaPulsante, int H)
{
    ControlliSottoBarra c;
    const int h = std::max(AltezzaCasella, altezzaPulsante * 2 / 3);
    const int sotto = 45 + 3 * h + 2 * 30;
    // For that example the controls are 420 high and need 45 + 1260 + 60 = 1365. The excess is
    // 3405 + 4158 + 1365 - 8955 = -27, so the bar keeps all of its 4158. If the excess is larger
    // than the bar, the bar drops to 0 and the controls can still reach past the bottom.
    const int eccesso = altoBarra + altezzaBarra + sotto - (H - 45);
    c.altezzaBarra = std::max(altezzaBarra - std::max(eccesso, 0), 0);
    c.ChkSIM = QRect(SinistraColonnaMatrix, altoBarra + c.altezzaBarra + 45, LarghezzaColonnaComandi, h);
    c.Chk64 = QRect(SinistraColonnaMatrix, c.ChkSIM.y() + h + 30, LarghezzaColonnaComandi, h);
    c.CmdChgAxis = QRect(SinistraColonnaMatrix, c.Chk64.y() + h + 30, LarghezzaColonnaComandi, h);
    return c;
}
