#pragma once
// Every message box of the program goes through here, so tests can answer
// them (and see them) without a real modal loop.
#include <QMessageBox>
#include <QString>
#include <functional>

struct RichiestaBox {
    QString testo;
    QString titolo;
    QMessageBox::Icon icona = QMessageBox::NoIcon;
    QMessageBox::StandardButtons pulsanti = QMessageBox::Ok;
    QMessageBox::StandardButton predefinito = QMessageBox::NoButton; // Enter's button; NoButton: the box's own
};

using GestoreBox = std::function<QMessageBox::StandardButton(const RichiestaBox&)>;

// Shows a modal box and returns the button pressed. The text is plain text.
// `predefinito` is the button that Enter presses (NoButton: the box's own
// choice, its first accepting button).
QMessageBox::StandardButton MostraBox(const QString& testo,
                                      QMessageBox::StandardButtons pulsanti = QMessageBox::Ok,
                                      QMessageBox::Icon icona = QMessageBox::NoIcon,
                                      const QString& titolo = QString(),
                                      QMessageBox::StandardButton predefinito = QMessageBox::NoButton);

// The window that boxes and dialogs are parented to: the main window, which
// lives until the program ends. A box parented to a window that can go while
// it is open (the splash closes itself by its timer, a pop-up page can be
// closed by the cycle) would be deleted with it from inside its own loop.
// Null before the main window exists and after it is gone.
void ImpostaFinestraDialoghi(QWidget* finestra);
QWidget* FinestraDialoghi();

// Replaces the real box (nullptr restores it). Tests record and answer.
void ImpostaGestoreBox(GestoreBox gestore);
GestoreBox GestoreBoxCorrente();

// The program's title for boxes that carry it (dictionary entry 0 and the version).
inline QString TitoloApplicazione;
inline const QString VersioneProgramma = QStringLiteral(" 3.02.04 - 14/03/2011");
// The title for the start-up's boxes: TitoloApplicazione once the main
// window has set it, before that (no dictionary yet) the program's name
// and version.
inline QString TitoloProgramma()
{
    return TitoloApplicazione.isEmpty() ? QStringLiteral("Gas injection service tool") + VersioneProgramma
                                        : TitoloApplicazione;
}
