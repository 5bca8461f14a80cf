#pragma once
// The compensation tables pop-up (page 8), opened over the map page in
// front: gas temperature, reducer temperature, gas pressure and lean-out on
// acceleration, each a 2 x 16 grid (axis and per cent of 15 points) with its
// enable box and a live marker of the column the engine works in. Every
// change is written at once as that one table (request 15); there is no
// Apply button.
//
// Cell editing: plus and minus step the current cell at once and every
// 160 ms while the key is held (Shift: the big step); Enter opens the value
// entry. A write whose request is not taken (the slot is busy) is kept: the
// table is marked, and the window's 100 ms timer posts it when the slot
// frees. After each write the table is shown as the ECU holds it, so a
// refused write is never shown as written.
#include "ui/shell/PaginaPopup.h"
#include "ui/tuning/LayoutCompensa.h"
#include "ui/tuning/TabelleCompensazione.h"

#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// The dictionary section of the pop-up (sought in language 0).
inline const QString MarcatoreCompensa = QStringLiteral("[FrmCompensaTbl]");
// Interval of the held-key repeat (ms).
inline constexpr int IntervalloRipetizione_ms = 160;

class FrmCompensa : public PaginaPopup {
    Q_OBJECT
public:
    explicit FrmCompensa(QWidget* parent = nullptr);
    ~FrmCompensa() override;

    // Grids, boxes, selector and texts from messages 8, 7, 9 and 13. A table
    // whose write is still waiting for the slot keeps what the user set.
    void AggiornaTabelledaVettori();
    // One table from its message (also the enable box; the lean-out table
    // also the count selector).
    void AggiornaTabella(int tabella);
    // The four markers from the live message (the 100 ms display refresh).
    void VisualizzaPuntoTabella();
    // Captions from the dictionary (each opening).
    void CaricaLingua();
    // The layout (the resize event runs it).
    void Form_Resize();

    // Writes one table: all four frames rebuilt from the page, the table
    // chosen, request 15 posted; marked for the 100 ms timer when the slot
    // is busy.
    void ScriviTabella(int tabella);
    // The window's 100 ms timer: a write that found the slot taken is posted
    // when it frees; a write that has run shows its table as the ECU holds it.
    void ControllaScritture();

    // The lean-out fill buttons and the restore button.
    void CmdAutoMinMaxSmagPerc_Click();
    void CmdAutoMinMaxSmagTInj_Click();
    void CmdRipristinaTutto_Click();

    // The held key repeat: one step at the key press, then one per timer tick.
    bool RipetizioneAttiva() const;
    // Ends a running repeat and posts its write (key release, focus loss,
    // deactivation, hiding).
    void FineRipetizione();

    std::array<QTableWidget*, NumeroTabelle> Griglie{};
    std::array<QCheckBox*, NumeroTabelle> Caselle{};
    std::array<QGroupBox*, NumeroTabelle> Cornici{};
    std::array<QLabel*, NumeroTabelle> Marcatori{};
    QComboBox* CmbSmagAcc = nullptr;
    QPushButton* CmdAutoMinMaxSmagTInj = nullptr;
    QPushButton* CmdAutoMinMaxSmagPerc = nullptr;
    QPushButton* CmdRipristinaTutto = nullptr;
    QLabel* LblRipristina = nullptr;

    // The template choice of the restore button (tests replace it): leaves
    // the chosen path in FileDaCaricare, empty when cancelled.
    std::function<void()> MostraSelezAlim;

    // Tables whose write waits for the slot.
    std::array<bool, NumeroTabelle> DaScrivere{};
    // The table whose request 15 is in the slot (-1 none).
    int InScrittura = -1;
    // Selected cell: grid, row and column (-1 none).
    int TabellaSelezionata = -1, RigaSelezionata = -1, ColonnaSelezionata = -1;
    bool Aggiornamento = false;

protected:
    bool QueryUnload(bool daUtente) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaControlli();
    void RegistraServizi();
    void TastoSu(int codice, int shift);
    void Evidenzia(int tabella);
    void TogliEvidenza(int tabella);
    void ChkGrd_Click(int tabella);
    void CmbSmagAcc_Click();
    void SelezionaConteggio();
    // A step of the running repeat.
    void Passo();
    void InserisciValore(int tabella);
    Vicini ViciniCella(int tabella, int riga, int colonna) const;
    void PreparaTrameCompensazioni();
    TestiTabella TestiGriglia(int tabella) const;
    void ImpostaCella(int tabella, int riga, int colonna, const QString& testo);

    QTimer* timerRipetizione = nullptr;
    QTimer* timerScritture = nullptr;
    int tabellaRipetizione = -1;
    bool piuRipetizione = false, shiftRipetizione = false;
    bool inLayout = false;
    bool inGuardia = false;
    LayoutCompensaTwips layout;
};
