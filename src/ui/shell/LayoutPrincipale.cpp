#include "ui/shell/LayoutPrincipale.h"

#include "core/ModGlobFunct.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/Twips.h"

#include <QWidget>

namespace {

// A quotient assigned to a position or size: to the nearest whole twip,
// halves to even.
int Intero(double x) { return static_cast<int>(ArrotondaPari(x)); }
// Fix: toward zero.
int Fix(double x) { return static_cast<int>(TroncaVersoZero(x)); }

// The windows' rectangles while the rules run. A width or height that would
// come out negative is refused, as a window refuses it; the rest goes on.
class Modello {
public:
    explicit Modello(const RettangoliLayout& r) : r_(r) {}

    RettTwips& operator[](FinestraLayout f) { return r_[static_cast<size_t>(f)]; }
    const RettangoliLayout& Rettangoli() const { return r_; }

    void Left(FinestraLayout f, int v) { (*this)[f].Left = v; }
    void Top(FinestraLayout f, int v) { (*this)[f].Top = v; }
    void Width(FinestraLayout f, int v)
    {
        if (v >= 0)
            (*this)[f].Width = v;
    }
    void Height(FinestraLayout f, int v)
    {
        if (v >= 0)
            (*this)[f].Height = v;
    }
    // A whole rectangle copied from another window.
    void Copia(FinestraLayout verso, FinestraLayout da) { (*this)[verso] = (*this)[da]; }

private:
    RettangoliLayout r_;
};

int Destra(const RettTwips& r) { return r.Left + r.Width; }
int Fondo(const RettTwips& r) { return r.Top + r.Height; }

} // namespace

int32_t DimFontDaLarghezza(int W)
{
    if (W > 19000)
        return 12;
    if (W > 17625)
        return 11;
    if (W > 15765)
        return 10;
    return 9;
}

RettTwips ColonnaAdattiva(const RettTwips& pagina)
{
    RettTwips c;
    c.Width = Fix(pagina.Width / 2.0 / 15.0) * 15;
    c.Left = pagina.Left + pagina.Width - c.Width;
    c.Height = pagina.Height - 90;
    c.Top = pagina.Top;
    return c;
}

RettTwips Centrata(int W, int H, const RettTwips& finestra)
{
    RettTwips c = finestra;
    c.Left = Intero((W - finestra.Width) / 2.0);
    c.Top = Intero((H - finestra.Height) / 2.0) - 450;
    if (c.Left < 0)
        c.Left = 0;
    if (c.Top < 0)
        c.Top = 0;
    return c;
}

ContorniShape LayoutFrmShape(int w, int h)
{
    return {RettTwips{0, -15, w, h}, RettTwips{15, -15, w - 30, h - 15}};
}

EsitoLayout LayoutPrincipale(int W, int H, const RettangoliLayout& attuali, int32_t dimFont, int riservaBarra)
{
    EsitoLayout esito;
    esito.dimFont = dimFont;
    esito.finestre = attuali;
    if (W < LarghezzaMinimaPrincipale || H < AltezzaMinimaPrincipale)
        return esito;
    esito.eseguito = true;
    esito.dimFont = DimFontDaLarghezza(W);

    Modello m(attuali);
    // Function-key column: no width, so it takes no room.
    m.Left(LayFrmtasti, 30);
    m.Top(LayFrmtasti, 30);
    m.Width(LayFrmtasti, 0);
    m.Height(LayFrmtasti, Intero(H * 6 / 10.0));

    // Tab strip beside the column, along the top; its height is its own.
    const int colonna = Destra(m[LayFrmtasti]);
    m.Left(LayFrmSchermate, colonna + 30);
    m.Top(LayFrmSchermate, 30);
    m.Width(LayFrmSchermate, W - (colonna + 30) - 225);

    // Status bar along the bottom.
    m.Height(LayFrmBar, Intero(H * 15 / 100.0));
    m.Top(LayFrmBar, H - (m[LayFrmBar].Height + 570));

    // The page rectangle, overlapping the tab strip's last 30 twips.
    const RettTwips schede = m[LayFrmSchermate];
    m.Width(LayFrmGenerale, schede.Width - 330);
    m.Left(LayFrmGenerale, schede.Left + 90);
    m.Height(LayFrmGenerale, (m[LayFrmBar].Top - 30) - (Fondo(schede) + 30));
    m.Top(LayFrmGenerale, Fondo(schede) - 30);

    // Switch replica at the left end of the status bar, centred on it.
    m.Left(LayFrmCommutatore, 60);
    m.Top(LayFrmCommutatore,
          m[LayFrmBar].Top + Intero((m[LayFrmBar].Height - m[LayFrmCommutatore].Height) / 2.0));

    // The room kept beside the switch, if any, comes off the bar's left end.
    m.Width(LayFrmBar, m[LayFrmGenerale].Width - (m[LayFrmCommutatore].Width - 180) - riservaBarra);
    m.Left(LayFrmBar, Destra(m[LayFrmCommutatore]) + 90 + riservaBarra);

    m.Copia(LayFrmMisc, LayFrmGenerale);
    m.Copia(LayFrmLogger, LayFrmGenerale);

    // Busy indicator in the middle of the window.
    m.Width(LayFrmUpdate, 3000);
    m.Left(LayFrmUpdate, Intero((W - 3000) / 2.0));
    m.Height(LayFrmUpdate, 375);
    m.Top(LayFrmUpdate, Intero((H - 375) / 2.0));

    for (FinestraLayout f : {LayFrmRetta, LayFrmMatrix, LayFrmMatSim, LayFrmParam, LayFrmFirmware, LayFrmAutoTuning})
        m.Copia(f, LayFrmGenerale);

    const RettTwips pagina = m[LayFrmGenerale];
    const RettTwips colonnaAdattiva = ColonnaAdattiva(pagina);
    m.Width(LayFrmTuning, colonnaAdattiva.Width);
    m.Left(LayFrmTuning, pagina.Left + pagina.Width - m[LayFrmTuning].Width);
    m.Height(LayFrmTuning, colonnaAdattiva.Height);
    m.Top(LayFrmTuning, colonnaAdattiva.Top);

    m.Width(LayFrmObd, m[LayFrmTuning].Width);
    m.Left(LayFrmObd, pagina.Left);
    m.Height(LayFrmObd, pagina.Height);
    m.Top(LayFrmObd, pagina.Top);

    m.Width(LayOmbraPagina, pagina.Width + 60);
    m.Left(LayOmbraPagina, pagina.Left + 120);
    m.Height(LayOmbraPagina, pagina.Height + 120);
    m.Top(LayOmbraPagina, pagina.Top);

    m.Width(LayCornicePagina, pagina.Width + 60);
    m.Left(LayCornicePagina, pagina.Left - 30);
    m.Height(LayCornicePagina, pagina.Height + 45);
    m.Top(LayCornicePagina, pagina.Top);

    m.Copia(LayFrmConfig, LayFrmGenerale);
    m.Copia(LayFrmConfLambda, LayFrmConfig);

    // Port search across the whole window, over the page.
    m.Width(LayFrmRicercaPorta, W - 210);
    m.Height(LayFrmRicercaPorta, m[LayFrmConfig].Height);
    m.Left(LayFrmRicercaPorta, Fix((W - m[LayFrmRicercaPorta].Width) / 2.0));
    m.Top(LayFrmRicercaPorta, pagina.Top);

    m.Copia(LayFrmMapAdat, LayFrmGenerale);

    for (FinestraLayout f : {LayFrmError, LayFrmService, LayFrmInjSetPopUp, LayFrmSeqInj, LayFrmLevelPopUp, LayFrmCompensa})
        m[f] = Centrata(W, H, m[f]);

    esito.finestre = m.Rettangoli();
    return esito;
}

void ApplicaLayoutPrincipale(const QWidget* principale, const std::array<QWidget*, NumeroFinestreLayout>& finestre,
                             int riservaBarra)
{
    if (!principale)
        return;
    const QSize wh = DimensioniEsterneTwips(principale);
    RettangoliLayout attuali{};
    for (size_t i = 0; i < finestre.size(); ++i)
        if (finestre[i])
            attuali[i] = RettTwips::Da(RettangoloTwipsDi(finestre[i]));
    const EsitoLayout esito = LayoutPrincipale(wh.width(), wh.height(), attuali, DimFontSchede, riservaBarra);
    if (!esito.eseguito)
        return;
    // The new font size is in place before any window lays itself out again.
    DimFontSchede = esito.dimFont;
    for (size_t i = 0; i < finestre.size(); ++i)
        if (finestre[i] && esito.finestre[i] != attuali[i])
            ApplicaRettangoloTwips(finestre[i], esito.finestre[i].Rect());
}

void LayoutFinestrePrincipali(const QWidget* principale)
{
    const HandleFinestre& F = Finestre;
    std::array<QWidget*, NumeroFinestreLayout> f{};
    f[LayFrmtasti] = F.Frmtasti;
    f[LayFrmSchermate] = F.FrmSchermate;
    f[LayFrmBar] = F.FrmBar;
    f[LayFrmGenerale] = F.FrmGenerale;
    f[LayFrmCommutatore] = F.FrmCommutatore;
    f[LayFrmMisc] = F.FrmMisc;
    f[LayFrmLogger] = F.FrmLogger;
    f[LayFrmUpdate] = F.FrmUpdate;
    f[LayFrmRetta] = F.FrmRetta;
    f[LayFrmMatrix] = F.FrmMatrix;
    f[LayFrmMatSim] = F.FrmMatSim;
    f[LayFrmParam] = F.FrmParam;
    f[LayFrmFirmware] = F.FrmFirmware;
    f[LayFrmAutoTuning] = F.FrmAutoTuning;
    f[LayFrmTuning] = F.FrmTuning;
    f[LayFrmObd] = F.FrmObd;
    f[LayOmbraPagina] = F.OmbraPagina;
    f[LayCornicePagina] = F.CornicePagina;
    f[LayFrmConfig] = F.FrmConfig;
    f[LayFrmConfLambda] = F.FrmConfLambda;
    f[LayFrmRicercaPorta] = F.FrmRicercaPorta;
    f[LayFrmMapAdat] = F.FrmMapAdat;
    f[LayFrmError] = F.FrmError;
    f[LayFrmService] = F.FrmService;
    f[LayFrmInjSetPopUp] = F.FrmInjSetPopUp;
    f[LayFrmSeqInj] = F.FrmSeqInj;
    f[LayFrmLevelPopUp] = F.FrmLevelPopUp;
    f[LayFrmCompensa] = F.FrmCompensa;
    ApplicaLayoutPrincipale(principale, f, RiservaBarraAvviso());
}
