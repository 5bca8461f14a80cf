#pragma once
// The small OBD map window: the learnt-correction table as a 16 x 9 grid
// with load-row headers and the operating cell in yellow, the three load
// bands of the correction map beside it, the OBD status and trims of both
// banks, and four buttons: open a learnt table into the ECU, save the
// configuration, reset the learnt tables, copy the grid.
//
// It stays open beside any page: the 100 ms refresh calls it on every page
// and the dispatcher after map writes, through hooks set while it exists
// (MappettaAperta is 1 meanwhile). The buttons only mark; the window's
// 250 ms timer serves one mark when the request slot is free. A tool window
// of the main window, it moves with each page in front to where it covers
// the least of it, clear of the tabs, the status bar and the switch
// (SeguePagina, ui/shell/PostoFinestre.h).
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class SeguePagina;

class FrmMappetta : public QWidget {
    Q_OBJECT
public:
    // A tool window of its own, owned by `proprietario` (the main window).
    explicit FrmMappetta(QWidget* proprietario = nullptr);
    ~FrmMappetta() override;

    // The refresh: the 2 s re-read (not on page 18), the grid, the mark,
    // the OBD values.
    void AggiornaVariabiliMappettaSatellite();
    void AggiornaGrigliaMappetta(const QByteArray& tabella);
    // What is live: the mark of the operating cell and the OBD values
    // (asks for nothing).
    void AggiornaParametriObdMappettaSatellite();
    void MarcaCellaOperativa();
    void DisponiRegioniCarico();
    void CaricaLingua();
    // One tick of the 250 ms timer.
    void Timer1Tick();
    // Copies the grid's values with their headers to the clipboard.
    void CopiaGriglia();

    double ProssimaLettura = 0;
    int ColonnaMarcata = 1, RigaMarcata = 1;

    QTableWidget* GrdMappetta;
    std::array<QWidget*, 3> ShpRegione{};
    QLabel *LblStatusB1, *LblStatusB2, *LblPidVal03_B1, *LblPidVal03_B2, *LblPidVal06, *LblPidVal07, *LblPidVal08,
        *LblPidVal09, *LblShortTerm, *LblLongTerm;
    QPushButton *CmdMappaOpen, *CmdMappaSave, *CmdMappaReset, *CmdClipMatrix;
    QTimer* Timer1;
    // Its place over the main window (ui/shell/PostoFinestre.h); none
    // without an owner.
    SeguePagina* Posto = nullptr;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void Apri();
    void Azzera();
    void Salva();
    // Writes a request the window made into the slot, or keeps it for a
    // later tick when another page's request holds the slot.
    void Posta(int32_t codice, const QString& file);
    void Disponi();

    QByteArray copiaRisult;
    int offsetObd = 0; // first entry after "[Frm_MapObd]"
    // A request made at a tick whose slot was taken meanwhile.
    int32_t codiceInAttesa = 0;
    QString fileInAttesa;
    bool inLayout = false;
    bool inTick = false;
    bool chiusaNelTick = false; // closed inside a tick's dialog or box
};

// Opens the window (or brings it forward, which redraws its grid); one at a
// time, owned by `proprietario`.
FrmMappetta* MostraMappetta(QWidget* proprietario);
