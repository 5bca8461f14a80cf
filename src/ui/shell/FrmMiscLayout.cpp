#include "ui/shell/FrmMiscLayout.h"

namespace {
// The rectangle below `sopra` with the same left and size, one gap lower.
QRect Sotto(const QRect& sopra, int gap) { return QRect(sopra.x(), sopra.y() + sopra.height() + gap, sopra.width(), sopra.height()); }
int Destra(const QRect& r) { return r.x() + r.width(); }
int Fondo(const QRect& r) { return r.y() + r.height(); }
} // namespace

LayoutFrmMisc CalcolaLayoutFrmMisc(int larghezza, int altezza)
{
    // One hundredth of the page each way, cut to whole twips.
    const int u = larghezza / 100;
    const int v = altezza / 100;
    LayoutFrmMisc l;

    l.FrmCom = QRect(u, v, 61 * u, 40 * v);
    l.OptCom[0] = QRect(40 * u, 5 * v, 10 * u, 6 * v);
    for (size_t k = 1; k < l.OptCom.size(); ++k)
        l.OptCom[k] = Sotto(l.OptCom[k - 1], v);
    l.CmdSearchCom = QRect(u, 5 * v, 10 * u, 10 * v);
    l.CmdRun = Sotto(l.CmdSearchCom, v);
    l.CmdReplay = Sotto(l.CmdRun, v);
    auto etichetta = [&](const QRect& pulsante, int larga) {
        return QRect(Destra(l.CmdSearchCom) + u, pulsante.y(), larga, pulsante.height());
    };
    l.LblRicercaPorta = etichetta(l.CmdSearchCom, 35 * u);
    l.LblOffline = etichetta(l.CmdRun, 35 * u);
    l.LblPlayBack = etichetta(l.CmdReplay, 35 * u);

    l.FrmLingua = QRect(u, Fondo(l.FrmCom) + v, 15 * u, 55 * v);
    l.OptLng[0] = QRect(u, 4 * v, 12 * u, l.OptCom[0].height());
    for (size_t k = 1; k < l.OptLng.size(); ++k)
        l.OptLng[k] = Sotto(l.OptLng[k - 1], v);

    l.Frmtasti = QRect(Destra(l.FrmLingua) + u, l.FrmLingua.y(), 45 * u, l.FrmLingua.height());
    l.CmdApriTutto = QRect(u, 5 * v, l.CmdSearchCom.width(), l.CmdSearchCom.height());
    l.CmdSave = Sotto(l.CmdApriTutto, v);
    l.CmdRipristinaTutto = Sotto(l.CmdSave, v);
    auto etichettaFile = [&](const QRect& pulsante) {
        return QRect(Destra(l.CmdApriTutto) + u, pulsante.y(), 32 * u, pulsante.height());
    };
    l.LblApri = etichettaFile(l.CmdApriTutto);
    l.LblSalva = etichettaFile(l.CmdSave);
    l.LblRipristina = etichettaFile(l.CmdRipristinaTutto);

    const int sinistraInfo = Destra(l.FrmCom) + u;
    const int larghezzaInfo = larghezza - (l.FrmCom.x() + 2 * u + l.FrmCom.width());
    l.FrmInfo = QRect(sinistraInfo, v, larghezzaInfo, Fondo(l.Frmtasti) - v);
    l.LblInfo = QRect(u, v + 300, l.FrmInfo.width() - 2 * u, (l.FrmInfo.height() - 2 * v - 375) * 2 / 3);
    l.FrmLotto = QRect(l.FrmInfo.width() - LarghezzaFrmLotto, l.FrmInfo.height() - AltezzaFrmLotto,
                       LarghezzaFrmLotto, AltezzaFrmLotto);

    for (int k = 0; k < 8; ++k) {
        l.Label1[size_t(k)] = QRect(90, 270 + 360 * k, 1215, 330);
        l.Text1[size_t(k)] = QRect(1380, 270 + 360 * k, 1035, 330);
    }
    // The export button goes with the panel, left of it in the information
    // frame's empty foot, its bottom level with the panel's last row: in the
    // page's corner it would hide the port frame's title. The page places
    // it, so it is in page coordinates; a wider button grows to the left.
    const int fondoRighe = l.FrmInfo.y() + l.FrmLotto.y() + Fondo(l.Text1[7]);
    l.CmdExport = QRect(l.FrmInfo.x() + l.FrmLotto.x() - SpazioCmdExport - LarghezzaCmdExport,
                        fondoRighe - AltezzaCmdExport, LarghezzaCmdExport, AltezzaCmdExport);
    return l;
}
