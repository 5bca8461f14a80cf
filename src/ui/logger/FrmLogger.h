#pragma once
// The logger page (page 1): eight channels drawn as step lines on a black
// chart, a cursor that reads every channel, the time and the OBD state, the
// time navigation, recording, and the trace files (open, save, export).
#include "logger/CanaliLogger.h"
#include "logger/GraficoLogger.h"

#include <QWidget>
#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QListWidget;
class QScrollBar;
class QToolButton;
class PctGrafico;

class FrmLogger : public QWidget {
    Q_OBJECT
public:
    explicit FrmLogger(QWidget* parent = nullptr);
    ~FrmLogger() override;

    // Captions (tooltips) in the current language.
    void CaricaLingua();
    // Channel choice and visibility.
    void SelezionaCanale(int indice);
    void ClickLista(int riga);
    void ClickMostra(int indice);
    void MostraLista(int indice); // right button on a channel label

    // Chart.
    void PlottaGrafico();
    void VisualizzaValoriCursore(double x);

    // Navigation.
    void CmdZoomIn_Click();
    void CmdZoomOut_Click();
    void CmdUp_Click();
    void CmdDw_Click();
    void CmdReset_Click();
    void CmdZin_Click();
    void CmdZOut_Click();
    void CmdNext_Click();
    void CmdPrev_Click();
    void ScrlTime_Scroll(int valore); // the user drags or steps with a key
    void ScrlTime_Change(int valore);

    // Recording.
    void OptRun_Click(int indice);
    void DrawLineeRunMode();
    void PlottaPuntiniRunTime();

    // Trace files.
    void CmdOpen_Click();
    void ApriFileLogger();
    void CmdSaveLogOsc_Click();
    void CmdEsporta_Click();

    // A trace in memory shown as when it was opened (tests, the page grabber).
    void MostraTraccia(std::vector<int32_t> live, std::vector<int32_t> obd);

    TabellaCanali CanaliLogger;
    std::vector<SegnaleLogger> ListaSegnali;
    FinestraGrafico Grafico;
    std::vector<int32_t> XCampioni{0};
    std::vector<int32_t> IndiciCampioni{0};
    int32_t NumeroCampiRun = 0;
    int32_t XUltimoCampione = 150;
    int32_t XPuntini = 150;
    int CanaleSelezionato = 0;
    bool BloccoClickLista = false;
    bool BloccoScrollTempo = false;
    int32_t ValoreScrollVisto = 0;
    int32_t IndiceScroll = 0;
    QString PathTraccia;
    std::array<int32_t, NumeroCanaliLogger> LineeBase() const;
    PctGrafico* Pct = nullptr;

    QWidget* Frame1 = nullptr;
    QToolButton *CmdOpen, *CmdSaveLogOsc, *CmdEsporta, *CmdZoomOut, *CmdZoomIn, *CmdUp, *CmdDw, *CmdPrev, *CmdZOut,
        *CmdReset, *CmdZin, *CmdNext;
    std::array<QToolButton*, 2> OptRun{};
    std::array<QLabel*, NumeroCanaliLogger> LblSignal{};
    std::array<QLabel*, NumeroCanaliLogger> PctMostra{};
    std::array<QLabel*, NumeroCanaliLogger> LblFreccia{};
    QLabel *LblTime2, *LblObdVal, *LblTempoScroll, *LblBarra;
    QWidget* ShpBarra = nullptr;
    QListWidget* LstVar = nullptr;
    QScrollBar* ScrlTime = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void Disponi();
    void SalvaSetup();
    // One step of the selected channel's zoom or base line, or of the time
    // window; the paired buttons differ only in the step they take.
    void ZoomCanale(bool ingrandisci);
    void SpostaCanale(bool su);
    void ApplicaZoomTempo(const PassoZoomTempo& p);
    void ApplicaPassoTempo(const PassoTempo& p);
    void AggiornaEtichettaCanale(int i);
    void StileCanale(int i, bool selezionato);
    void MostraProgresso(bool visibile);
    void CaricaTracciaInPagina(bool daSalvataggio);
    TestiObdLogger TestiObd() const;
    bool Idle() const;

    QButtonGroup* gruppoRun = nullptr;
    bool erroreSetupMostrato = false;
    // The language of the signal names and readouts on the page.
    int linguaNomi = -1;
};
