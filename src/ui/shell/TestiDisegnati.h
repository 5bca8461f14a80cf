#pragma once
// Texts a widget paints itself (numbers on a chart, for instance) rather
// than through child controls: the widget says where each one is drawn and
// at which font, so that a check of the page measures them as it measures
// the texts of its labels and buttons. Found with qobject_cast.
#include <QFont>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

struct TestoDisegnato {
    QString nome;      // what the text is, as a control would be named ("LblPntMod(3)")
    QString testo;
    QRect rettangolo;  // the room it is drawn in, pixels in the widget
    QFont carattere;
    Qt::Alignment allineamento = Qt::AlignCenter;
};

class TestiDisegnati {
public:
    virtual ~TestiDisegnati() = default;
    // The texts drawn now, as the next paint draws them.
    virtual QList<TestoDisegnato> Testi() const = 0;
};

#define TestiDisegnati_iid "local.TestiDisegnati/1.0"
Q_DECLARE_INTERFACE(TestiDisegnati, TestiDisegnati_iid)
