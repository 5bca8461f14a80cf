#pragma once
// The small window of the OBD start-up: the status text over a coloured,
// blinking rectangle inside a frame, and one button that cancels while the
// run waits and closes the window at its end. The close box is refused: the
// run decides when the window goes.
#include "obd/InizializzaObd.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;

class FrmInitObd : public QDialog, public AvanzamentoInitObd {
    Q_OBJECT
public:
    explicit FrmInitObd(QWidget* parent = nullptr);

    // --- the run's view ------------------------------------------------------
    void Apri() override;
    void Colori(bool fallimento) override;
    void Titolo(const QString& testo) override;
    void Pulsante(const QString& testo) override;
    void StatoVisibile(bool visibile) override;
    void InvertiStato() override;
    void Avviso(const QString& testo) override;
    void Chiudi() override;

    bool StatoMostrato() const { return statoVisibile; }
    QColor ColoreBack() const { return back; }
    QColor ColoreStato() const { return stato; }

    QPushButton* CmdAnnulla;
    QLabel* LblTitolo;

    // The window's colours (running and success; failure).
    static QColor VerdeBack() { return QColor(0, 255, 0); }
    static QColor VerdeStato() { return QColor(192, 255, 192); }
    static QColor RossoBack() { return QColor(255, 0, 0); }
    static QColor RossoStato() { return QColor(255, 128, 128); }

protected:
    void paintEvent(QPaintEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void reject() override; // Escape: refused as the close box is

private:
    bool chiudibile = false;
    bool statoVisibile = true;
    QColor back = VerdeBack();
    QColor stato = VerdeStato();
};

// Registers the program's start-up run (the progress window owned by the
// given window) as the cycle's Ciclo.InizializzaObd; nullptr removes it.
void RegistraInizializzaObd(QWidget* proprietario);
