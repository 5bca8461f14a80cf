#pragma once
// The real message boxes, answered as the fitter answers them: while one of
// these lives, MostraBox shows its own QMessageBox (the bench's recorder is
// set aside), and each box, once its loop runs, gets the fitter's action: a
// key pressed where the box has its focus (Enter: the button the box
// offers), or a click on one of its buttons. The texts are kept in order.
#include "core/Dialoghi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

class AzioneSuiBox : public QObject {
public:
    using Azione = std::function<void(QMessageBox&)>;
    explicit AzioneSuiBox(Azione azione) : azione(std::move(azione)), precedente(GestoreBoxCorrente())
    {
        ImpostaGestoreBox(nullptr);
        qApp->installEventFilter(this);
    }
    ~AzioneSuiBox() override
    {
        qApp->removeEventFilter(this);
        ImpostaGestoreBox(precedente);
    }
    AzioneSuiBox(const AzioneSuiBox&) = delete;
    AzioneSuiBox& operator=(const AzioneSuiBox&) = delete;

    // Enter where the box has its focus.
    static AzioneSuiBox Invio()
    {
        return AzioneSuiBox([](QMessageBox& box) {
            QWidget* dove = box.focusWidget() ? box.focusWidget() : &box;
            QTest::keyClick(dove, Qt::Key_Return);
        });
    }
    // A click on that button.
    static AzioneSuiBox Clic(QMessageBox::StandardButton pulsante)
    {
        return AzioneSuiBox([pulsante](QMessageBox& box) {
            if (QAbstractButton* b = box.button(pulsante))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                box.reject(); // no such button: the test sees the box's answer, never hangs
        });
    }

    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(oggetto)) {
                testi.push_back(box->text());
                // The box's loop runs once it is shown: the action comes then.
                QTimer::singleShot(0, box, [this, b = QPointer<QMessageBox>(box)] {
                    if (b)
                        azione(*b);
                });
            }
        return false;
    }

    std::vector<QString> testi;

private:
    Azione azione;
    GestoreBox precedente;
};
