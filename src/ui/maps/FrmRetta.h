#pragma once
// The line page: in line mode the ECU's correction is a nine-point line of
// gas injection time over petrol injection time. The page draws the line on
// a chart with its straight reference line, the live operating point as a
// trail with the petrol reference bar and the band below the minimum gas
// opening, and the point table with slope, offset, dead time and minimum
// opening. Its move buttons change the model in memory and a series of
// presses is written once, shortly after the last release.
#include "ui/maps/LineaRetta.h"
#include "ui/maps/ScritturaRitardata.h"

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The chart frame: one painted widget drawn from the page's scene. Point
// labels are hit-tested; a click on one reports its index. What moves only
// when the fitter edits the line (background, grid, axes, ticks, reference
// line; segments and point labels) is kept in two images, drawn again only
// when what they show changes; a refresh of the live trail paints the trail
// and the bar between and over them, in the part of the chart they cover.
class GraficoRetta : public QWidget {
    Q_OBJECT
public:
    explicit GraficoRetta(QWidget* parent = nullptr);

    ScalaRetta scala;
    AssiScena assi;
    std::array<PuntoScena, 9> punti{};
    std::array<SegmentoScena, 8> segmenti{};
    LineaScena riferimento;
    const ScieRetta* scia = nullptr;
    QColor coloreMarcatore = ColoreMarcatoreArancio;
    QRect zona;

    // Index of the point label under a position in pixels; -1 none.
    int PuntoIn(const QPoint& pixel) const;
    // The label's centre in pixels (for clicks).
    QPoint CentroPunto(int i) const;
    // Repaints what the trail and the bar cover now and covered at the last
    // paint (the trail refresh calls it).
    void AggiornaScia();

    // How many times each kept image was drawn whole (tests count them).
    int RidisegniFondo() const { return ridisegniFondo; }
    int RidisegniLinea() const { return ridisegniLinea; }

signals:
    void puntoCliccato(int indice);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    // What each kept image was drawn from: a paint draws it again only when
    // this differs.
    struct DatiFondo {
        AssiScena assi;
        LineaScena riferimento;
        QSize dimensione;
        qreal dpr = 0;
        QFont carattere;
        QColor testo;
        bool operator==(const DatiFondo&) const = default;
    };
    struct DatiLinea {
        std::array<PuntoScena, 9> punti{};
        std::array<SegmentoScena, 8> segmenti{};
        QSize dimensione;
        qreal dpr = 0;
        QFont carattere;
        bool operator==(const DatiLinea&) const = default;
    };
    void PreparaImmagini();
    // The trail's and the bar's pixels, a little larger for the pens.
    QRegion RegioneScia() const;

    QImage fondo; // background, reference line, grid, axes, borders, ticks
    QImage linea; // segments and point labels over a transparent ground
    DatiFondo datiFondo;
    DatiLinea datiLinea;
    QRegion sciaDipinta;
    int ridisegniFondo = 0;
    int ridisegniLinea = 0;
};

class FrmRetta : public QWidget {
    Q_OBJECT
public:
    explicit FrmRetta(QWidget* parent = nullptr);
    ~FrmRetta() override;

    // --- texts, layout, drawing
    void CaricaLingua();
    void RiempiCmbTempi(const QStringList& righe);
    void InizVarMod();
    void DisegnaAssiMod();
    // Cinema: the moved labels and segments come back one by one, 40 ms
    // apart (17 steps), on a timer; a redraw meanwhile ends the animation.
    void PlottaMatricePuntiMod(bool cinema);
    void PlottaRettaRiferimentoMod();
    void AggiornaStatoPuntoMod();
    void Ridisponi_TabMod();
    void DisponiZonaDiMinimaAperura();
    void VisualizzaPuntoInjTimeMod();
    // --- the model from the table (every map read, the reset)
    void CalcolaPuntiDaTabellaCorrezioni();
    // --- selection, held in the label colours
    int GetSelPunto() const;
    void SelezionaPuntoMod(int punto);
    void DeselezionaPuntiMod();
    void SelezionaRetta(QLineEdit* casella);
    bool AnimazioneInCorso() const { return animazione.isActive(); }
    bool PausaPassoInCorso() const { return pausaPasso.isActive(); }

    // --- controls
    GraficoRetta* FrmMod = nullptr;
    QLineEdit* TxtGasMod = nullptr;
    QLineEdit* TxtPetrolMod = nullptr;
    QLineEdit* Text1 = nullptr;
    QGroupBox* FrmModPnt = nullptr;
    QPushButton* CmdModOpen = nullptr;
    QPushButton* CmdModSave = nullptr;
    QLabel* LblPlace = nullptr;
    QLabel* LblMul = nullptr;
    std::array<QLabel*, 8> LblXPos{};
    std::array<QLineEdit*, 8> TxtXPos{};
    std::array<QLineEdit*, 8> TxtYPos{};
    QPushButton* CmdUp = nullptr;
    QPushButton* CmdDown = nullptr;
    QPushButton* CmdRight = nullptr;
    QPushButton* CmdLeft = nullptr;
    QPushButton* CmdResetLine = nullptr;
    QPushButton* CmdSwictMap = nullptr;
    QPushButton* CmdTableComp = nullptr;
    QGroupBox* FrmModLine = nullptr;
    QLabel* LblAlfa = nullptr;
    QLabel* LblOffset = nullptr;
    QLineEdit* TxtALfaPos = nullptr;
    QLineEdit* TxtOffsetPos = nullptr;
    QPushButton* CmdAlfaUp = nullptr;
    QPushButton* CmdAlfaDown = nullptr;
    QPushButton* CmdOffsetUp = nullptr;
    QPushButton* CmdOffsetDown = nullptr;
    QPushButton* CmdReset = nullptr;
    QLabel* LblTDead = nullptr;
    QLabel* LblMinOn = nullptr;
    QComboBox* CmbTempoMortoGas = nullptr;
    QComboBox* CmbMinOn = nullptr;
    QTimer* Timer1 = nullptr;

    ScieRetta scia;
    ScritturaRitardata scrittura;

    // Button handlers (reached through the controls; public for the tests).
    void Premi(Mossa mossa);
    void Rilascia();
    void Timer1_Timer();
    void CmdReset_Click();
    void CmdResetLine_Click();
    void CmdSwictMap_Click();
    void CmdModOpen_Click();
    void CmdModSave_Click();
    void TastoSu(int codice, int shift);
    // The archive dialog, shown modally (tests put their own choice here).
    std::function<void()> MostraArchivio;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaControlli();
    void RegistraServizi();
    void Carica();
    void PassoAnimazione();
    void ApplicaCaratteri();
    double TempoMortoMs() const;
    void Mostra(int elemento);
    // The new line drawn animated, its table, no selection, the straight line.
    void DisegnaNuovaRetta();
    // A reset's line write: `nuovaRetta` (the new line) only when the slot
    // takes the request, then the frames rest until it is written; the
    // fitter is told when the slot was taken.
    void ScriviRettaNuova(const std::function<void()>& nuovaRetta);

    std::vector<std::pair<QPushButton*, Mossa>> mossePulsanti; // the eight move buttons
    QTimer animazione;
    int passoAnimazione = 0;
    // Items hidden by a draw, waiting to be shown again: 0..8 labels, 9..16 segments.
    std::array<bool, 17> nascosti{};
    QTimer pausaPasso; // the step pause after each step made (single shot)
    bool inLayout = false;
};
