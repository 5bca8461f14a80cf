// The simulated ECU lays its memory out by the message table text: the
// shipped one plain or scrambled, and clear refusals of a broken table.
#include "core/FileCriptati.h"
#include "sim/Layout.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// If the file fails to open, the test is marked failed and the text comes back empty.
QByteArray Tabella()
{
    QFile f(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(SimLayout, ScrambledTableGivesTheSameLayout)
{
    // The scrambled text is a header line scrambled from a fixed word, followed by every trimmed
    // line of the shipped table scrambled in turn, each one ended with CRLF.
    QByteArray scrambled = CriptaRiga(QStringLiteral("PELIDRANO")).toLatin1() + "\r\n";
    for (const QByteArray& l : Tabella().split('\n'))
        scrambled += CriptaRiga(QString::fromUtf8(l.trimmed())).toLatin1() + "\r\n";
    sim::TableLayout t;
    QString why;
    ASSERT_TRUE(sim::parseMessageTable(scrambled, t, &why)) << why.toStdString();
    // Each of the kMessages entries must match the compiled layout in its read command, write
    // command, data length and type string.
    for (int m = 0; m < sim::kMessages; ++m) {
        EXPECT_EQ(t.msg[m].readCmd, sim::layout(m).readCmd) << m;
        EXPECT_EQ(t.msg[m].writeCmd, sim::layout(m).writeCmd) << m;
        EXPECT_EQ(t.msg[m].dataLength, sim::layout(m).dataLength) << m;
        EXPECT_STREQ(t.msg[m].types, sim::layout(m).types) << m;
    }
}

TEST(SimLayout, BrokenTablesAreRefusedWithTheReason)
{
    struct Caso {
        QByteArray da, a;
        const char* motivo;
    };
    const Caso casi[] = {
        {"LEN 95", "LEN 2", "outside the data"},
        {"UW,6,1;", "UL,6,1;", "not UB, SB, UW or SW"},
        {"WR 10", "WR", "no WR / LEN"},
        {"4102030D4D", "4202030D4D", "not a read frame"},
        {"[MSG]\r\n15", "[XXX]\r\n15", "only 15 records"},
    };
    // Each case works on a fresh copy of the table and replaces only the first occurrence of da.
    // The parse must then fail, and its reason must contain the expected text.
    for (const Caso& c : casi) {
        QByteArray testo = Tabella();
        // If the pattern is missing, the test stops here instead of passing on an untouched table.
        ASSERT_TRUE(testo.contains(c.da)) << c.da.constData();
        testo.replace(testo.indexOf(c.da), c.da.size(), c.a);
        sim::TableLayout t;
        QString why;
        EXPECT_FALSE(sim::parseMessageTable(testo, t, &why)) << c.motivo;
        EXPECT_TRUE(why.contains(QLatin1String(c.motivo))) << why.toStdString();
    }
}
