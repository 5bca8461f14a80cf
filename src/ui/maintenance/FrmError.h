#pragma once
// The error window: the pop-up of page 11 over the general page. One row per
// error the dictionary describes, with its current and stored state from
// message 4 and its two flags from message 15. The window never talks to the
// ECU: a click only leaves a mark (a flag edit, a clear) that the periodic
// procedure turns into a request when the request slot is free, and the
// dispatcher calls the window back after the read or the write.
#include "maintenance/Manutenzione.h"
#include "ui/shell/PaginaPopup.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QTableWidget;

// Where the controls go for a window of W × H twips (outer size): the grid,
// the clear button and the grid's column widths, all in twips; the minimum
// row height in twips.
struct LayoutFrmError {
    QRect griglia;
    QRect pulsante;
    std::array<int, 9> colonne{};
    int altezzaRiga = 0;
};
// What the window's texts need, in twips: each flag column for its caption
// (the wider of the two), each state column for its longest text (0: no
// need); and what the grid's frame and scroll bar take of its width.
struct BisogniFrmError {
    int flag = 0;
    int stati = 0;
    int bordiGriglia = 0;
};
// The flag columns are 750 twips wide, both wider where their caption needs
// it: first from the room the columns leave empty at the grid's right, then
// from the two state columns, the same from each, as far as their own texts
// leave room. No other column changes.
LayoutFrmError CalcolaLayoutFrmError(int larghezza, int altezza, const BisogniFrmError& bisogni = {});
// The row height (pixels, at least `minima`) at which the rows fill the
// grid's visible height `visibile` whole, so that no row shows cut in half at
// the bottom.
int AltezzaRigaIntera(int visibile, int minima);

// The four flag pictures, drawn here: bit 0 (enabled) on and off, bit 1
// (stored) on and off.
QPixmap ImmagineFlagAbilitato(bool acceso);
QPixmap ImmagineFlagMemoria(bool acceso);

// The item data role that holds a flag cell's picture.
inline constexpr int RuoloImmagineFlag = Qt::UserRole + 1;

class FrmError : public PaginaPopup {
    Q_OBJECT
public:
    explicit FrmError(QWidget* parent = nullptr);
    ~FrmError() override;

    // Builds the table and the captions from the dictionary.
    void CaricaLingua();
    // Rewrites the state columns when message 4's reply has changed.
    void VisualizzaErrori();
    // Redraws the flag pictures from message 15.
    void AggiornaAbilitazioni();
    // The periodic procedure (every 100 ms while page 11 is in front).
    void RichiediAggiornamentoErrori();

    // The grid's click at a row and column, numbered as the grid shows them
    // (row 0 the header, row 1 error 0, column 0 the labels).
    void GrdErr_Click(int rigaSel, int colonnaSel);
    void CmdErrInjCanc_Click();

    QTableWidget* GrdErr = nullptr;
    QPushButton* CmdErrInjCanc = nullptr;
    QLabel* PctOn = nullptr;
    QLabel* PctOff = nullptr;
    QLabel* PctBackOn = nullptr;
    QLabel* PctBackOff = nullptr;

    // How many times the state columns were rewritten (the same reply again
    // does not count).
    int Ridisegni = 0;
    // The mailboxes from the click handlers to the periodic procedure.
    bool ModificaFlagInAttesa() const { return tagGriglia; }
    bool CancellazioneInAttesa() const { return tagCancella; }
    int32_t CampoInAttesa() const { return campoInAttesa; }
    int32_t ValoreInAttesa() const { return valoreInAttesa; }

protected:
    bool QueryUnload(bool daUtente) override;
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    // The clear button is offered only while an ECU answers.
    void AbilitaCancellazione();
    void Carica();
    void RegistraServizi();
    void Disponi();
    // The descriptions' type fitted to their column.
    void AdattaDescrizioni();
    // What the captions and the state texts need at their fonts.
    BisogniFrmError Bisogni() const;
    // The flag captions' type: the small size where the column holds it,
    // smaller (not below the least readable size) where it does not.
    void AdattaIntestazioniFlag();
    int Righe() const; // the grid's rows, its header row included

    QByteArray ultimaRisposta;
    double prossimaLettura = 0;
    bool tagGriglia = false;
    bool tagCancella = false;
    int32_t campoInAttesa = 0;
    int32_t valoreInAttesa = 0;
};
