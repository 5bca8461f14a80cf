/*
 * Computes the line page's rectangles in twips. The point frame and the line frame below it share
 * one width, widened for long captions, and sit against the right margin. The chart takes the
 * width to their left and the page height minus 600. Controls are placed relative to their own
 * frame, and the move buttons form a cross centred in the point frame.
 */
#include "ui/maps/LayoutRetta.h"

#include <algorithm>

EsitoLayoutRetta LayoutRetta(int W, int H, int larghezzaColonna, int larghezzaEtichette)
{
    EsitoLayoutRetta l;
    const int colonna = std::max(1230, larghezzaColonna);
    const int etichette = std::max(2175, larghezzaEtichette);
    // With the least captions (column 1230, labels 2175) the three candidates are 3150, 3120 and
    // 3150, so the frames are 3150 wide. On a 15000-twip page they start at 15000 - 3150 - 225 =
    // 11625.
    const int larghezza = std::max({LarghezzaCorniceRetta, 480 + 2 * colonna + 60 + 120, 885 + etichette + 90});
    const int sinistra = W - larghezza - MargineDestroRetta;
    const int altezzaPnt = 5415, altezzaLine = 2355;
    l.FrmModPnt = QRect(sinistra, 60, larghezza, altezzaPnt);
    l.FrmModLine = QRect(sinistra, 60 + altezzaPnt + 60, larghezza, altezzaLine);
    // For that page the chart is 11625 - 150 - 150 = 11325 wide. Either side is held to at least
    // 1200, so on a very small page it can run under the frames.
    l.FrmMod = QRect(SinistraGraficoRetta, 300, std::max(1200, sinistra - DistanzaGraficoRetta - SinistraGraficoRetta),
                     std::max(1200, H - 600));
    l.TxtGasMod = QRect(90, 45, 2700, 270);

    l.CmdModOpen = QRect(150, 270, 615, 495);
    l.CmdModSave = QRect(825, 270, 615, 495);
    l.LblPlace = QRect(480, 870, colonna, 255);
    l.LblMul = QRect(480 + colonna + 60, 870, colonna, 255);
    for (std::size_t r = 0; r < 8; ++r) {
        const int y = 1140 + int(r) * 300;
        l.LblXPos[r] = QRect(120, y, 330, 285);
        l.TxtXPos[r] = QRect(480, y, colonna, 285);
        l.TxtYPos[r] = QRect(480 + colonna + 60, y, colonna, 285);
    }
    // For a 3150-wide frame the cross's middle column starts at 1327. The centre button is
    // CmdResetLine, with one button on each side 45 away, and CmdUp and CmdDown 15 above and
    // below.
    const int croce = 3600, lato = 495, cx = (larghezza - lato) / 2;
    l.CmdUp = QRect(cx, croce, lato, lato);
    l.CmdRight = QRect(cx - lato - 45, croce + lato + 15, lato, lato);
    l.CmdResetLine = QRect(cx, croce + lato + 15, lato, lato);
    l.CmdLeft = QRect(cx + lato + 45, croce + lato + 15, lato, lato);
    l.CmdDown = QRect(cx, croce + 2 * lato + 30, lato, lato);
    l.CmdSwictMap = QRect(150, altezzaPnt - 615, 615, 495);
    l.CmdTableComp = QRect(larghezza - 150 - 615, altezzaPnt - 615, 615, 495);

    // For a 3150-wide frame each half is 1335 wide, each button 630, and the right half starts at
    // 1665.
    const int mezza = (larghezza - 300 - 180) / 2, tasto = (mezza - 75) / 2;
    const int destra = 150 + mezza + 180;
    l.LblAlfa = QRect(150, 300, mezza, 255);
    l.LblOffset = QRect(destra, 300, mezza, 255);
    l.TxtALfaPos = QRect(150, 570, mezza, 315);
    l.TxtOffsetPos = QRect(destra, 570, mezza, 315);
    l.CmdAlfaDown = QRect(150, 945, tasto, 420);
    l.CmdAlfaUp = QRect(150 + tasto + 75, 945, tasto, 420);
    l.CmdOffsetDown = QRect(destra, 945, tasto, 420);
    l.CmdOffsetUp = QRect(destra + tasto + 75, 945, tasto, 420);
    l.CmdReset = QRect(150, 1500, 615, 495);
    l.LblTDead = QRect(885, 1470, etichette, 270);
    l.LblMinOn = QRect(885, 1770, etichette, 270);
    return l;
}

QRect PosizioneDidascaliaBenzina(const QRect& f, QSize d)
{
    // The caption's right edge sits 75 twips past the chart frame's right edge, and its top 45
    // twips above the frame's bottom.
    return QRect(f.left() + f.width() - d.width() + 75, f.top() + f.height() - 45, d.width(), d.height());
}
