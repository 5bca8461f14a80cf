#pragma once
// What the two correction map pages (the full grid and the simplified
// samples) do alike: the map grid widget, the column of controls beside it,
// the step buttons, the guards around the value entry, copy and paste in the
// grid, undo, and the map write that takes an edit back when the request
// slot was taken. Each page keeps its own grid size, its conversions between
// grid and map, its colours and its own rules, and registers its own hooks.
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "ui/maps/ControlliMappa.h"
#include "ui/maps/PuntoOperativo.h"

#include <QRect>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;

class QFrame;
class QLabel;
class QPushButton;

// The map grid: row 0 and column 0 are fixed headers that the cursor, the
// mouse and the selection never enter; blocks of data cells are selected by
// mouse and keyboard; the selection stays highlighted without the focus.
class GrigliaMatrice : public QTableWidget {
    Q_OBJECT
public:
    explicit GrigliaMatrice(int righe, int colonne, QWidget* parent = nullptr);
    void selectAll() override;

protected:
    QModelIndex moveCursor(CursorAction azione, Qt::KeyboardModifiers modificatori) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QPoint DentroDati(QPoint p) const;
};

// Where a map page's layout puts its controls, in twips (the pages' own
// layouts give the same places under their own grid's name).
struct PostiPaginaMappa {
    QRect Shape1, griglia;
    int larghezzaColonna = 0, altezzaRiga = 0, puntiGriglia = 8;
    QRect Lblms, LblRpm;
    QRect CmdSwictMap, CmdTableComp, CmdDw, CmdUp, CmdUndo, PctCorr, ChkSIM, Chk64, CmdChgAxis;
};

// The places of a page's layout result, its grid's rectangle given apart.
template <class Esito>
PostiPaginaMappa PostiPagina(const Esito& l, const QRect& griglia)
{
    return {l.Shape1, griglia, l.larghezzaColonna, l.altezzaRiga, l.puntiGriglia, l.Lblms,
            l.LblRpm, l.CmdSwictMap, l.CmdTableComp, l.CmdDw, l.CmdUp, l.CmdUndo, l.PctCorr,
            l.ChkSIM, l.Chk64, l.CmdChgAxis};
}

class PaginaGrigliaMappa : public QWidget {
    Q_OBJECT
public:
    ~PaginaGrigliaMappa() override;

    // Grid <-> map, each page by its own cells.
    virtual void CaricaGrigliaInMatrice(QTableWidget* Grd, TipoMappa& MatX, int Fact) = 0;
    virtual void CaricaMatriceInGriglia(QTableWidget* Grd, const TipoMappa& MatX, int Fact) = 0;
    virtual void Form_Resize() = 0;

    // Tooltips in the current language.
    void CaricaLingua();
    void ModificaValoriGrigliaLibera(QTableWidget* Grd, int32_t TpyO, float Value, int Fact);
    // The undo copy of the map (both map pages share it); Undo is offered.
    void AggiornaUndo();
    // Undo: controls disabled, map and copy exchanged, the write posted.
    void ReplaceUndo();
    // After a request: step buttons and grid enabled, Undo when offered, the
    // focus back to the step button that was pressed (to step-down after Undo).
    void AbilitaTasti();
    // Ctrl+V in the grid.
    void IncollaBloccoGriglia();
    // The map was replaced by a read from the ECU or a file: the cells show
    // it, and Undo is withdrawn (its copy belongs to another map).
    void MappaSostituita();
    // The live bar (the two arguments are not used).
    void VisualizzaPuntoMatrice(int32_t rw, int32_t cl);
    // The window's key-up (every key; F2 acts), then the grid's own when the
    // key was the grid's.
    void TastoSu(int codice, int shift);

    QPushButton* CmdSwictMap = nullptr;
    QPushButton* CmdTableComp = nullptr;
    QPushButton* CmdDw = nullptr;
    QPushButton* CmdUp = nullptr;
    QPushButton* CmdUndo = nullptr;
    PannelloBarraCorrezione* PctCorr = nullptr;
    CasellaGrafica* ChkSIM = nullptr;
    CasellaGrafica* Chk64 = nullptr;
    QPushButton* CmdChgAxis = nullptr;
    QLabel* Lblms = nullptr;
    QLabel* LblRpm = nullptr;
    QFrame* Shape1 = nullptr;

    // -1 while the page itself sets ChkSIM or Chk64.
    int16_t BloccaEventsChk = 0;
    std::unique_ptr<CursoreMappa> cursore;
    std::unique_ptr<CaselleModoMappa> caselle;

protected:
    // Frameless when the page stands alone.
    explicit PaginaGrigliaMappa(QWidget* parent);

    // The frame, the grid (named `nomeGriglia`, righe x colonne with the
    // headers), the buttons, the bar, the mode boxes and the axis captions, in
    // this order (the focus order); the cursor moves one cell every passoRpm
    // rpm and passoTinj injection-time breakpoints. Returns the grid.
    GrigliaMatrice* CreaControlliMappa(int righe, int colonne, const char* nomeGriglia, const char* testoRpm,
                                       int passoRpm, int passoTinj);
    // The design size and the key preview.
    void Avvia();
    // Headers on the button face (their text in the window colour when
    // `testoIntestazioni`), data cells in the two colours, (1, 1) active.
    static void ColoraGriglia(QTableWidget* Grd, const QColor& testo, const QColor& fondo, bool testoIntestazioni);
    // Operating cell, the two mode boxes, the correction step.
    void AggiornaCursore();
    // The grid's key-up: Ctrl+C copies the selected block, Ctrl+V pastes,
    // Enter asks for a value.
    void TastoGrigliaSu(int codice, int shift);
    // Places every control and sizes the grid's font by the column width,
    // smaller while the widest of `campioni` would be cut.
    void Disponi(const PostiPaginaMappa& l, const QStringList& campioni);

    // A step button pressed: one ECU step up (verso +1) or down (-1) on the
    // selected block.
    void CmdPasso_Click(QPushButton* pulsante, int verso);
    // What a page does before a step takes the undo copy (nothing here).
    virtual void PreparaPasso(int verso);
    void CmdUndo_Click();
    // Enter in the grid.
    virtual void InserisciValore() = 0;
    // The value entry's guards, the undo copy and the dialog: the operation
    // chosen (NessunaOperazione when cancelled), no value when the entry was
    // not allowed to open.
    std::optional<int32_t> ChiediOperazione();
    // The operation on the selected block, the grid into the map, the write.
    void ApplicaOperazione(int32_t tipo, float valore, int fact);
    void DisabilitaModifica();
    // What an edit may have to give back: map, undo copy, Undo, taken just
    // before the edit takes its undo copy.
    void RicordaPrima();
    // Posts the map write; when the slot was taken meanwhile, the edit is
    // taken back (map, undo copy and Undo as before it, grid reloaded), with
    // the cancel beep and a message.
    void ScriviOAnnulla();
    // An edit may start: the slot is free for it (a read the program posts
    // for itself gives way); otherwise the cancel beep and a box say that
    // another operation holds the ECU, and false.
    bool SlotLiberoOAvvisa();

    // Undo is offered while the map is the one this page last showed after
    // a write or an edit: a map read since (the connection, a file load)
    // withdraws it, whoever reloaded the cells.
    bool UndoValido() const;
    void MappaNota();
    // The first undo copy is the map held now; it is not offered (Undo must
    // never send a map that was not read from this ECU).
    void UndoIniziale();

    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

    GrigliaMatrice* griglia = nullptr;

private:
    bool inLayout = false;
    TipoMappa mappaNota;
    struct StatoPrima {
        TipoMappa mappa, undo;
        uint8_t undoDisponibile = 0;
        TipoMappa nota;
    } prima;
};
