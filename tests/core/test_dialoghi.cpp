// The real message box (no recorder): texts are shown as plain text, so a
// dictionary text or a file path holding markup shows its brackets.
#include "core/Dialoghi.h"
#include "support/Supporto.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Shows a real QMessageBox by clearing the box handler in SetUp, and puts the saved handler back
// in TearDown so later tests find it again.
class BoxReale : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        precedente = GestoreBoxCorrente();
        ImpostaGestoreBox(nullptr); // the real QMessageBox
    }
    void TearDown() override { ImpostaGestoreBox(precedente); }

    // What the open box showed, read while it is up; then its button is clicked.
    struct Visto {
        bool trovato = false;
        Qt::TextFormat formato = Qt::AutoText;
        QString testo;
        QString titolo;
    };
    Visto MostraELeggi(const QString& testo, QMessageBox::StandardButtons pulsanti, QMessageBox::StandardButton premuto,
                       QMessageBox::StandardButton* risultato, const QString& titolo = QString())
    {
        Visto v;
        // MostraBox blocks until the box closes, so this zero-delay timer fires inside the box's
        // own event loop; it reads the box while it is up and then closes it, which is what lets
        // MostraBox return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            v.trovato = true;
            v.formato = box->textFormat();
            v.titolo = box->windowTitle();
            // The text is recorded only when the label is plain text, so an empty testo means the
            // label's format was wrong as well as its text.
            if (auto* etichetta = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                if (etichetta->textFormat() == Qt::PlainText)
                    v.testo = etichetta->text();
            // If the wanted button is not on the box, reject still closes it.
            if (QAbstractButton* b = box->button(premuto))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                box->reject();
        });
        *risultato = MostraBox(testo, pulsanti, QMessageBox::Warning, titolo);
        return v;
    }

    GestoreBox precedente;
};

TEST_F(BoxReale, MarkupInTheTextIsShownAsCharacters)
{
    struct Caso {
        const char* nome;
        QString testo;
    };
    // Tags, an ampersand and a whole HTML page must each come back exactly as given, alongside a
    // plain text.
    const Caso casi[] = {
        {"dictionary markup", QStringLiteral("Error <b>29</b>")},
        {"file path", QStringLiteral("/home/fitter/<i>cars</i>/Panda & Co.car")},
        {"rich text tag", QStringLiteral("<html><body><h1>big</h1></body></html>")},
        {"plain", QStringLiteral("The ECU does not answer")},
    };
    for (const Caso& c : casi) {
        QMessageBox::StandardButton r = QMessageBox::NoButton;
        // Cancel is pressed rather than Ok, so the returned value shows that the result is the
        // button actually pressed.
        const Visto v = MostraELeggi(c.testo, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, &r,
                                     QStringLiteral("Title <b>x</b>"));
        ASSERT_TRUE(v.trovato) << c.nome;
        EXPECT_EQ(v.formato, Qt::PlainText) << c.nome;
        EXPECT_EQ(v.testo, c.testo) << c.nome;
        EXPECT_EQ(v.titolo, QStringLiteral("Title <b>x</b>")) << c.nome;
        EXPECT_EQ(r, QMessageBox::Cancel) << c.nome << ": the button pressed is returned";
    }
}

} // namespace
