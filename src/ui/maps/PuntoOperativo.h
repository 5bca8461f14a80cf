#pragma once
// What both map pages show of the running engine and the two map-mode boxes:
// the operating-cell cursor (a solid red cell drawn by the grid's delegate),
// the correction bar beside the grid, and the boxes of simplified mode and
// fine resolution, whose clicks are posted by the page's refresh.
#include "core/Messaggio.h"
#include "ui/maps/CampioniMappa.h"

#include <QFrame>
#include <QStyledItemDelegate>
#include <cstdint>

class QCheckBox;
class QTableWidget;

// Paints one grid cell as the operating cell; every other cell as usual.
class DelegatoCursore : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    int riga = 1;    // grid row of the marked cell
    int colonna = 1; // grid column of the marked cell
    // The operating cell's red, behind its value in white.
    static QColor Sfondo();
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
};

// The operating cell of one page: the cell taken from message 1, and moving
// the cursor only when it changed (the user's current cell and selection are
// never touched: the cursor is the delegate's painting).
class CursoreMappa {
public:
    CursoreMappa(QTableWidget* griglia, int32_t passoRpm, int32_t passoTinj);
    // One refresh; true when the grid was repainted.
    bool Aggiorna(int32_t campo50, int32_t campo51);
    // No cell marked (no reading now); true when the grid was repainted.
    bool Nascondi();
    CellaOperativa Marcata() const { return marcata; }

private:
    QTableWidget* griglia;
    DelegatoCursore* delegato;
    int32_t passoRpm, passoTinj;
    CellaOperativa operativa;
    CellaOperativa marcata;
};

// The live correction bar panel: scale -5, 0, +5 with ticks every 2.5
// steps, the bar from the zero line (down for a gas time above the petrol
// one, up for below).
class PannelloBarraCorrezione : public QFrame {
public:
    explicit PannelloBarraCorrezione(QWidget* parent = nullptr);
    void ImpostaValore(int32_t valore);
    int32_t Valore() const { return valore; }
    // The bar's rectangle in pixels inside the panel (tests).
    QRect RettangoloBarra() const;
    StatoBarraCorrezione stato;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int32_t valore = 0;
};

// One refresh of the bar from the live messages (key, fuel, petrol and gas
// times, PassoCorrezione).
void AggiornaBarraDaMessaggi(PannelloBarraCorrezione* barra);

// The two map-mode boxes of one page: a click only marks the box; the
// page's refresh follows the ECU while unmarked and posts the change into an
// empty request slot.
class CaselleModoMappa {
public:
    CaselleModoMappa(QCheckBox* chkSim, QCheckBox* chk64, int16_t* bloccaEventi);
    void Serve();
    bool marcaSim = false;
    bool marca64 = false;

private:
    void ServeSim();
    void Serve64();
    void Segui(QCheckBox* c, bool valore);
    QCheckBox* sim;
    QCheckBox* fine;
    bool attesa14 = false;  // a resolution change whose settings may be unwritten
    ListaModifiche lista14; // the settings list that change made
    bool ultimoFine = false;
    int16_t* blocca;
};
