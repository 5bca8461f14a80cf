#pragma once
// The automatic calibration page (page 5): Start, Ok and Esc, and the status
// frame the run writes while it works: step and message labels, the lamp,
// the petrol and gas bars and the correction scale with its needle and limit
// zones.
//
// The page only draws and reacts: Start checks that a run may begin, locks
// the navigation and arms the run; Esc and Ok only raise the run's flags.
// The run and its phases write the page through PaginaTaratura, which the
// page fills in when it is built.
#include "ui/tuning/LayoutAutoTuning.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QFrame;

// A filled rectangle with an outline (the lamp, the bars, the needle, the
// zones) or a line (the scale ticks).
class FormaTaratura : public QWidget {
public:
    FormaTaratura(const char* nome, QColor riempimento, int bordoPixel, QWidget* parent);
    void ImpostaRiempimento(const QColor& c);
    QColor Riempimento() const { return riempimento; }
    // Opaque: filled; transparent: only the outline.
    void ImpostaOpaca(bool opaca);
    bool Opaca() const { return opaca; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor riempimento;
    int bordo;
    bool opaca = true;
};

class FrmAutoTuning : public QWidget {
    Q_OBJECT
public:
    explicit FrmAutoTuning(QWidget* parent = nullptr);
    ~FrmAutoTuning() override;

    // Load of the page: captions, then the idle instruction.
    Q_INVOKABLE void Carica();
    // Finds the page's section in the dictionary and sets the captions.
    void CaricaLingua();

    // Petrol bar and its caption; `attivo` false draws it pale.
    void VisualizzaTempiCampionamentoBenzina(int32_t tempoUsec, bool attivo);
    // Gas bar and its caption, the scale ticks, the needle at the ECU's
    // present correction and the limit zones.
    void VisualizzaTempiCampionamentoGas(int32_t tempoUsec, bool attivo);
    // The lamp: hidden when `spento`; otherwise shown and its fill toggled at
    // most once per 250 ms.
    void LampeggioInTaratura(bool spento);
    // The family list, then the types of one family: the ordered captions
    // and tags the run chooses the injector from.
    void CaricaFamiglieIniettori();
    void CaricaIniettoriDellaFamiglia(const QString& nomeFamiglia);

    // The Start button's work (also its click).
    void AvviaTaratura();

    // --- controls -----------------------------------------------------------
    QPushButton *CmdCalStart, *CmdCalOk, *CmdCalCancel;
    QGroupBox* FrmCalStatus;
    QLabel *LblCalStep, *LblCalMsg;
    FormaTaratura* ShpLampa;
    QFrame *FrmInj, *FrmStatoTara, *FrmAlimTuning;
    QPushButton *CmdAlimCNG, *CmdAlimGPL;
    std::vector<QPushButton*> CmdJet;
    QLabel *LblTaraTbenz, *LblTaraTGas, *LblTaraAdjust;
    QFrame *PctTaraTbenz, *PctTaraAdj;
    FormaTaratura *ShpTaraTbenz, *ShpTaraTGas, *ShpTempGas, *ShpMinCorr, *ShpMaxCorr;
    std::vector<FormaTaratura*> Ln;

    // The layout in force (twips), recomputed on every resize.
    AutoTuning::LayoutTaratura Layout;
    // µs on the program's clock before which the lamp is not toggled again.
    double ProssimoLampeggioTaratura = 0;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Disponi();
    FormaTaratura* sfondoStep = nullptr; // the step label's white ground, under the lamp
    void RegistraSuperficie();
    QWidget* Controllo(const QString& nome) const;
    void DisponiJet();
    double LarghezzaDidascalia() const;
    void CentraDidascalia();
    QPushButton* NuovoJet(int k);
    // The language of the step and message the page shows.
    int linguaMessaggi = -1;
};
