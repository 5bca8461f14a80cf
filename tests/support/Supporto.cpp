#include "support/Supporto.h"

#include <QApplication>

RegistroBox::RegistroBox()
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

RegistroBox::~RegistroBox() { ImpostaGestoreBox(nullptr); }

void AssicuraApplicazione()
{
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "test";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}
