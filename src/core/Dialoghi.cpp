#include "core/Dialoghi.h"

#include <QApplication>
#include <QPointer>

namespace {
GestoreBox gestore;
QPointer<QWidget> finestraDialoghi;
}

void ImpostaFinestraDialoghi(QWidget* finestra) { finestraDialoghi = finestra; }
QWidget* FinestraDialoghi() { return finestraDialoghi.data(); }

void ImpostaGestoreBox(GestoreBox g) { gestore = std::move(g); }
GestoreBox GestoreBoxCorrente() { return gestore; }

QMessageBox::StandardButton MostraBox(const QString& testo, QMessageBox::StandardButtons pulsanti,
                                      QMessageBox::Icon icona, const QString& titolo,
                                      QMessageBox::StandardButton predefinito)
{
    if (gestore)
        return gestore(RichiestaBox{testo, titolo, icona, pulsanti, predefinito});
    // Never the active window: that may be the splash or a pop-up that its
    // own timer or the cycle deletes while the box runs its loop. The box is
    // on the heap and watched, so that even a parent that goes anyway takes
    // the box with it without freeing it twice.
    QPointer<QMessageBox> box = new QMessageBox(icona, titolo, QString(), pulsanti, FinestraDialoghi());
    box->setWindowModality(Qt::ApplicationModal);
    // Dictionary texts and file paths are shown as they are: a "<" in them is
    // a character, never markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(testo);
    if (predefinito != QMessageBox::NoButton && box->button(predefinito))
        box->setDefaultButton(predefinito);
    const int esito = box->exec();
    if (!box)
        return QMessageBox::NoButton;
    delete box.data();
    return static_cast<QMessageBox::StandardButton>(esito);
}
