/*
 * Works out each rectangle of the general page in twips from the page's width and height. Each
 * measure is a count of thousandths cut to a multiple of 15 by MillesimiTwips. The frames are
 * placed first, then the state rows and the two buttons, then the bar rows, whose height R comes
 * from the bar frame and the cylinder count. Later steps read the rectangles that earlier steps
 * filled in.
 */
#include "ui/live/LayoutGenerale.h"

#include "core/ModGlobFunct.h"

// Example: lunghezza 12000 and k 520 give 6240000 / 15000 = 416, and 416 times 15 = 6240 twips.
// The 64-bit product keeps a large length times k from overflowing int.
int MillesimiTwips(int lunghezza, int k)
{
    // Integer arithmetic gives the same cut as W / 1000 * k / 15 toward zero.
    const int64_t v = static_cast<int64_t>(lunghezza) * k / 15000;
    return static_cast<int>(15 * v);
}

LayoutGenerale CalcolaLayoutGenerale(const IngressoLayoutGenerale& in)
{
    LayoutGenerale l;
    const int W = in.Larghezza, H = in.Altezza;
    auto X = [W](int k) { return MillesimiTwips(W, k); };
    auto Y = [H](int k) { return MillesimiTwips(H, k); };
    const int Gx = X(10), Gy = Y(10);
    l.Gx = Gx;
    l.Gy = Gy;

    // Frames: the bars on the left, the state list on the right.
    l.FrmInjBar = QRect(Gx, Gy, X(520), Y(970));
    l.FrmStatus = QRect(l.FrmInjBar.x() + l.FrmInjBar.width() + Gx, Gy, X(450), Y(970));

    // State rows: a hidden row keeps its place, the rows below do not move up.
    const int altezzaEtichetta = Y(55);
    // The first row starts four gaps down, and each following row sits one label height plus 15
    // twips lower.
    int alto = 4 * Gy;
    for (int r = 0; r < RigheStato; ++r) {
        l.Icone[r] = QRect(Gx, alto, in.LarghezzaIcona, in.LarghezzaIcona);
        l.Etichette[r] = QRect(Gx + in.LarghezzaIcona + Gx, alto, X(380), altezzaEtichetta);
        alto += altezzaEtichetta + 15;
    }

    // The two buttons along the bottom of the state frame, each label
    // centred on its button.
    const int altoPulsanti = l.FrmStatus.height() - in.CmdErrori.height() - 45;
    l.CmdErrori = QRect(QPoint(Gx, altoPulsanti), in.CmdErrori);
    auto centrata = [](const QRect& pulsante, QSize etichetta) {
        return static_cast<int>(ArrotondaPari(pulsante.y() + (pulsante.height() - etichetta.height()) / 2.0));
    };
    // The labels start at top 0 and are centred only after both buttons are placed.
    l.LblErrori = QRect(QPoint(l.CmdErrori.x() + l.CmdErrori.width() + Gx, 0), in.LblErrori);
    l.CmdTimer = QRect(QPoint(l.LblErrori.x() + l.LblErrori.width() + Gx, altoPulsanti), in.CmdTimer);
    l.LblTimer = QRect(QPoint(l.CmdTimer.x() + l.CmdTimer.width() + Gx, 0), in.LblTimer);
    l.LblErrori.moveTop(centrata(l.CmdErrori, in.LblErrori));
    l.LblTimer.moveTop(centrata(l.CmdTimer, in.LblTimer));

    // Bar rows: the frame's height shared by the cylinders and a heading row.
    int R = in.AltezzaRigaAttuale;
    if (in.Cilindri) {
        const int64_t divisore = static_cast<int64_t>(*in.Cilindri) + 1;
        // A Cilindri of -1 gives a zero divisor, and a count below -1 gives a negative R; both
        // keep AltezzaRigaAttuale. Example: a frame height of 9000 with 6 cylinders gives 9000 / 7
        // = 1285, cut to 1275.
        if (divisore != 0) {
            const int64_t r = 15 * (l.FrmInjBar.height() / divisore / 15);
            if (r >= 0)
                R = static_cast<int>(r);
        }
    }
    l.AltezzaRiga = R;
    // A row holds two value labels 15 twips apart, so each label is half a row minus 15.
    int altezzaValore = R / 2 - 15;
    if (altezzaValore < 0)
        altezzaValore = in.AltezzaValoreAttuale;

    const int sinistraNumeri = Gx, larghezzaNumeri = X(40);
    const int sinistraTempi = sinistraNumeri + larghezzaNumeri + Gx, larghezzaTempi = X(110);
    const int sinistraBarre = sinistraTempi + larghezzaTempi + Gx, larghezzaBarre = X(330);

    l.LblInjNum[RigheIniettori] = QRect(sinistraNumeri, 4 * Gy, larghezzaNumeri, R);
    alto = 4 * Gy;
    for (int i = 0; i < RigheIniettori; ++i) {
        l.LblInjNum[i] = QRect(sinistraNumeri, alto, larghezzaNumeri, R);
        alto += R + Gy;
    }
    for (int i = 0; i <= RigheIniettori; ++i)
        l.LblInjTime[i] = QRect(sinistraTempi, l.LblInjNum[i].y(), larghezzaTempi, altezzaValore);
    for (int i = 0; i < RigheIniettori; ++i) {
        const QRect& sopra = l.LblInjTime[i];
        l.LblInjTimeG[i] = QRect(sinistraTempi, sopra.y() + sopra.height() + 15, larghezzaTempi, altezzaValore);
        l.PctInjLoad[i] = QRect(sinistraBarre, l.LblInjNum[i].y(), larghezzaBarre, R);
    }
    // Right-aligns the load label inside the bar picture.
    l.SinistraLblInjLoad = larghezzaBarre - in.LarghezzaLblInjLoad;

    l.Barra = GeometriaDaAltezza(R);

    const QRect& intestazione = l.LblInjNum[RigheIniettori];
    l.CmbSelzTipoBarre = QRect(sinistraBarre, 0, larghezzaBarre, in.AltezzaCombo);
    // Centres the combo on the heading row; the integer division cuts toward zero.
    l.CmbSelzTipoBarre.moveTop(intestazione.y() + (intestazione.height() - in.AltezzaCombo) / 2);
    return l;
}
