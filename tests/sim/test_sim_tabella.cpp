// The simulated ECU against the program's data: its memory layout against the
// shipped message table, and its built-in factory configuration against the
// shipped default template.
#include "core/Globali.h"
#include "core/ModGlobFunct.h"
#include "core/SetCom.h"
#include "sim/Configurazione.h"
#include "sim/Layout.h"
#include "sim/SimEcu.h"

#include <QFile>
#include <QList>
#include <gtest/gtest.h>
#include <map>

namespace {

QByteArray LeggiTutto(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The two lines of each "[MSG]" record that the program skips: the write
// command ("WR 42", "WR --") and the reply data length ("LEN 88").
struct RigheNonLette {
    int scrittura = -1;
    int lunghezza = -1;
};

std::vector<RigheNonLette> RigheWrLen(const QByteArray& testo)
{
    std::vector<RigheNonLette> out;
    const QList<QByteArray> righe = testo.split('\n');
    for (qsizetype i = 0; i + 7 < righe.size(); ++i) {
        if (righe[i].trimmed() != "[MSG]") continue;
        RigheNonLette r;
        const QByteArray wr = righe[i + 5].trimmed();
        const QByteArray len = righe[i + 6].trimmed();
        if (wr.startsWith("WR ") && wr.mid(3) != "--") r.scrittura = wr.mid(3).toInt(nullptr, 16);
        if (len.startsWith("LEN ")) r.lunghezza = len.mid(4).toInt();
        out.push_back(r);
    }
    return out;
}

const char* NomeTipo(const sim::FieldPos& p)
{
    if (p.width == 1) return p.isSigned ? "SB" : "UB";
    return p.isSigned ? "SW" : "UW";
}

// Data bytes of every section of a configuration file (the last occurrence
// of a header wins).
std::map<QByteArray, QByteArray> DatiSezioni(const QByteArray& testo)
{
    std::map<QByteArray, QByteArray> out;
    const QList<QByteArray> righe = testo.split('\n');
    for (qsizetype i = 0; i + 1 < righe.size(); ++i) {
        const QByteArray h = righe[i].trimmed();
        if (!h.startsWith('[') || !h.endsWith(']')) continue;
        const QByteArray trama = QByteArray::fromHex(righe[i + 1].trimmed());
        if (trama.size() >= 6) out[h] = trama.mid(5, trama.size() - 6);
    }
    return out;
}

} // namespace

// Every message: read and write command, data length and each field's type,
// width and position as the program reads them from the shipped table.
TEST(SimTabella, LayoutFollowsTheShippedMessageTable)
{
    const QString percorso = QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini");
    ReimpostaGlobaliCore();
    LeggiSetCom(percorso);
    ASSERT_EQ(Messaggi.size(), size_t(sim::kMessages));
    const std::vector<RigheNonLette> wrLen = RigheWrLen(LeggiTutto(percorso));
    ASSERT_EQ(wrLen.size(), size_t(sim::kMessages));

    for (int m = 0; m < sim::kMessages; ++m) {
        SCOPED_TRACE(testing::Message() << "message " << m);
        const Messaggio& msg = Messaggi[size_t(m)];
        const sim::MessageLayout& l = sim::layout(m);
        const QByteArray richiesta = HexInStringa(msg.Richiesta);
        ASSERT_GE(richiesta.size(), 4);
        EXPECT_EQ(l.readCmd, uint8_t(richiesta[3]));
        EXPECT_EQ(sim::messageForReadCmd(l.readCmd), m);
        EXPECT_EQ(l.writeCmd, wrLen[size_t(m)].scrittura);
        EXPECT_EQ(l.dataLength, wrLen[size_t(m)].lunghezza);
        ASSERT_EQ(sim::fieldCount(m), msg.NumeroCampi());
        int fine = 0;
        for (int f = 0; f < msg.NumeroCampi(); ++f) {
            const auto p = sim::fieldPos(m, f);
            ASSERT_TRUE(p.has_value()) << "field " << f;
            EXPECT_EQ(QString::fromLatin1(NomeTipo(*p)), msg.TipoCampo[size_t(f)]) << "field " << f;
            EXPECT_EQ(6 + p->offset, msg.PosCampo[size_t(f)]) << "field " << f;
            fine = p->offset + p->width;
        }
        // The fields fit the reply, and cover it whole except for message
        // 0's raw identification bytes.
        EXPECT_LE(fine, l.dataLength);
        if (m != 0) {
            EXPECT_EQ(fine, l.dataLength);
        }
        EXPECT_FALSE(sim::fieldPos(m, msg.NumeroCampi()).has_value());
    }
    ReimpostaGlobaliCore();
}

// What the ECU starts from without a "[CONFIG]" is the default template, area
// by area; the sections its reader skips (identification, live block, errors,
// freeze frame) are compared from the file's own bytes.
TEST(SimTabella, BuiltInDefaultsAreTheDefaultTemplate)
{
    const QString percorso = QStringLiteral(APP_DIR "/lng/01_lpg_1bar_Rovodu34.xar");
    const QByteArray testo = LeggiTutto(percorso);
    ASSERT_FALSE(testo.isEmpty()) << percorso.toStdString();

    sim::Memory fabbrica, modello;
    sim::loadDefaultConfiguration(fabbrica);
    // A pattern the template must overwrite everywhere.
    for (auto& d : modello.msg) d = QByteArray(4, '\x5A');
    modello.map.fill('\x5A');
    modello.mapBlock.fill('\x5A');
    modello.rpmVector.fill('\x5A');
    modello.tinjVector.fill('\x5A');
    for (auto& t : modello.adaptive) t.fill('\x5A');
    QString errore;
    ASSERT_TRUE(sim::loadConfigurationFile(percorso, modello, &errore)) << errore.toStdString();

    for (int m : {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(testing::Message() << "message " << m);
        EXPECT_EQ(modello.msg[size_t(m)].size(), sim::layout(m).dataLength);
        EXPECT_EQ(modello.msg[size_t(m)].toHex().toStdString(), fabbrica.msg[size_t(m)].toHex().toStdString());
    }
    EXPECT_EQ(modello.map.toHex().toStdString(), fabbrica.map.toHex().toStdString());
    EXPECT_EQ(modello.mapBlock.toHex().toStdString(), fabbrica.mapBlock.toHex().toStdString());
    EXPECT_EQ(modello.rpmVector.toHex().toStdString(), fabbrica.rpmVector.toHex().toStdString());
    EXPECT_EQ(modello.tinjVector.toHex().toStdString(), fabbrica.tinjVector.toHex().toStdString());
    for (size_t k = 0; k < modello.adaptive.size(); ++k)
        EXPECT_EQ(modello.adaptive[k].toHex().toStdString(), fabbrica.adaptive[k].toHex().toStdString()) << "table " << k;

    const auto sezioni = DatiSezioni(testo);
    const std::pair<const char*, QByteArray> altre[] = {
        {"[FW]", sim::defaultIdRecord()},
        {"[BLK_1]", fabbrica.msg[1]},
        {"[ERROR_ECU]", fabbrica.msg[4]},
        {"[FREEZE_FRAME]", fabbrica.msg[10]},
    };
    for (const auto& [nome, atteso] : altre) {
        const auto it = sezioni.find(QByteArray(nome));
        ASSERT_NE(it, sezioni.end()) << nome;
        EXPECT_EQ(it->second.toHex().toStdString(), atteso.toHex().toStdString()) << nome;
    }
}

// Message 11: the 16-bit activation delay lies at data bytes 80-81, the
// levels and probe kinds after it, and nothing beyond field 70.
TEST(SimTabella, LambdaEmulationDelayIsSixteenBits)
{
    sim::SimEcu ecu;
    EXPECT_EQ(ecu.get(11, 64), 2000);
    EXPECT_EQ(ecu.get(11, 69), 1);
    EXPECT_EQ(ecu.messageData(11).mid(80).toHex().toUpper().toStdString(), "D007280428040100");
    EXPECT_FALSE(ecu.get(11, 71).has_value());
}
