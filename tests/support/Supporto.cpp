#include "support/Supporto.h"

#include <QApplication>

RegistroBox::RegistroBox() : precedente(GestoreBoxCorrente())
{
    ImpostaGestoreBox([this](const RichiestaBox& r) {
        mostrati.push_back(r);
        if (risposte.empty())
            return QMessageBox::Ok;
        auto b = risposte.front();
        risposte.erase(risposte.begin());
        return b;
    });
}

RegistroBox::~RegistroBox() { ImpostaGestoreBox(precedente); }

void AssicuraApplicazione()
{
    // A real box would wait for a click that never comes: a box nobody
    // expected fails the test and is answered with Cancel (or OK).
    if (!GestoreBoxCorrente())
        ImpostaGestoreBox([](const RichiestaBox& r) {
            ADD_FAILURE() << "unexpected message box: " << r.testo.toStdString();
            return (r.pulsanti & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
        });
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "test";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}
