#pragma once
// The adaptive-correction column, beside the OBD page (page 19) and hidden
// but refreshed on the adaptive maps page (page 18).
//
// Upper part: per load region of the learnt-correction table, a bar with the
// mean, the largest and the smallest learnt correction, the count and the
// mean in ms, the current region highlighted, and the buttons that move the
// two region boundaries. Lower part: the nine learning settings, the
// static-map box, clear history, the warning-lamp reset and the info
// buttons that open the threshold hint window.
//
// A user change only marks its control; the refresh turns the first marked
// control of a fixed order into one request when the slot is free, and asks
// for the adaptive tables every 3 s (which keeps page 18 current too).
#include "obd/ModelloAdattivo.h"

#include <QByteArray>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class FrmCalcoloVacuum;

class BarreRegioni;

// A region's statistics as one text: the count with its caption, then the
// mean with its caption. Each of the two reads as one piece (its blanks do
// not break), so a text wrapped in its box breaks between them only:
// "Samples: 10" over "mean (ms): 0.3".
QString TestoStatisticheRegione(const QString& campioni, int conteggio, const QString& media, const QString& ms);
// The largest font size, from `massimo` down by whole points to 7, at which
// each piece of such a text lies on one line of `stanza` (pixels) and its
// lines fit its height; 7 when none does. `misura(punti, testo)` is the size
// in pixels of a text at that size, wrapped at the room's width.
double DimensioneTestoStatistiche(double massimo, const QSize& stanza, const QString& testo,
                                  const std::function<QSize(double, const QString&)>& misura);

class FrmTuning : public QWidget {
    Q_OBJECT
public:
    explicit FrmTuning(QWidget* parent = nullptr);
    ~FrmTuning() override;

    // Load: captions, references, region boundaries, lists.
    Q_INVOKABLE void Carica();
    // The refresh step: nothing while a request is pending; otherwise one
    // request (or the 3-second re-read), then every control from the ECU.
    void AggiornaVisualizzazioni();
    // Every reference forgotten: the next refresh sets every control.
    void AzzeraRiferimenti();
    void CaricaLingua();
    void RiempiCmbSwtch(const QStringList& righe);
    // Fonts, region boundaries from message 14, the layout and the scale.
    void Form_Resize();
    // The bars, their labels, the settings rows and the scale, laid out for
    // the present size, boundaries and field 48.
    void DisponiIndicatori();

    // The info buttons: 0 engine-speed threshold, 1 vacuum threshold,
    // 2 minimum difference, 3 target.
    void ApriSuggerimento(int bottone);

    bool BloccoClickTuning = false;
    double ProssimaLetturaTabelle = 0;
    int OffsetLinguaTuning = 0;
    Adattivo::LimitiRegioni LimitiRegioni{0, 5, 10, 15};
    Adattivo::MarcheTuning Marche{};

    // --- controls -----------------------------------------------------------
    QLabel* LblTitolo;
    BarreRegioni* PctRegioni; // bars, markers and the ms scale, painted
    std::array<QLabel*, 3> LblDesc{}, LblMedia{};
    std::array<QPushButton*, 2> CmdUP{}, cmdDw{};
    QCheckBox* ChkAdatStat;
    QPushButton *CmdCancIsto, *CmdMil;
    // Lists, their labels and info buttons, by Adattivo::ListaTuning.
    std::array<QComboBox*, Adattivo::NumListeTuning> Liste{};
    std::array<QLabel*, Adattivo::NumListeTuning> Etichette{};
    QComboBox *CmbTarget, *CmbMiDiff, *CmbMaxValCorr, *CmbPeriodAcq, *CmbSogliaVac, *CmbSOH_RPM_ADAT,
        *CmbClosedLoopDelay, *CmbOreAdat, *CmbTempAdat;
    QLabel *LblTarget, *LblMinDiff, *LblMaxValCorr, *LblPeriodAcq, *LblSogliaVac, *LblSOH_RPM_ADAT,
        *LblClosedLoopDelay, *LblOreAdat, *LblTempAdat;
    QPushButton *CmdInfoSogliaRpm, *CmdInfoSogliaVac, *CmdInfoMinDiff, *CmdInfoTarget;
    QPointer<FrmCalcoloVacuum> Suggerimento;
    int ultimoSuggerimento = -1; // the info button whose hint the window shows

    // Left edge (twips) of the mean, largest and smallest markers of region i.
    std::array<int, 3> Marcatori(int i) const;
    // A learnt table of this connection is in: the markers of its regions
    // that hold learnt cells are drawn.
    bool MarcatoriMostrati() const;
    // The markers of region i are drawn: a table is in and the region holds
    // a learnt cell.
    bool MarcatoriMostrati(int i) const;

    // The item values of a list as read (none for a non-numeric item).
    const std::vector<std::optional<double>>& ValoriLista(Adattivo::ListaTuning l) const
    {
        return valori[size_t(l)];
    }

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    // The warning-lamp reset and the clearing of the learnt data offered or
    // greyed.
    void AbilitaComandiAuto();
    void Marca(Adattivo::MarcaTuning m);
    void ClickCancIsto();
    void ClickMil();
    void ClickRegione(int i, bool giu);
    void PassoRichieste();
    void Segui();
    void Statistiche();
    // A statistics box's font: the largest its text's two pieces fit.
    void AdattaTestoStatistiche(QLabel* l);
    void Seleziona(QComboBox* lista, int indice);
    QString Testo(int n) const;

    std::array<std::vector<std::optional<double>>, Adattivo::NumListeTuning> valori;
    // The ECU values last shown (none: shown again at the next refresh).
    enum Riferimento { RifAdatStat, RifPeriodAcq, RifSogliaVac, RifSohRpm, RifTarget, RifMaxValCorr, RifMiDiff,
                       RifOreAdat, RifTempAdat, RifClosedLoop, NumRiferimenti };
    std::array<std::optional<int64_t>, NumRiferimenti> riferimenti{};
    QString primaVoceOre;
    QByteArray copiaBenz;
    bool copiaBenzValida = false;
    bool inLayout = false;
};
