#include "core/Dialoghi.h"

#include <QApplication>

namespace {
GestoreBox gestore;
}

void ImpostaGestoreBox(GestoreBox g) { gestore = std::move(g); }
GestoreBox GestoreBoxCorrente() { return gestore; }

QMessageBox::StandardButton MostraBox(const QString& testo, QMessageBox::StandardButtons pulsanti,
                                      QMessageBox::Icon icona, const QString& titolo)
{
    if (gestore)
        return gestore(RichiestaBox{testo, titolo, icona, pulsanti});
    QMessageBox box(icona, titolo, QString(), pulsanti, QApplication::activeWindow());
    // Dictionary texts and file paths are shown as they are: a "<" in them is
    // a character, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(testo);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
