// The trace loader of the play-back: which lines of a trace become replies,
// which are skipped, which refuse the whole file; and a trace written by the
// recorder loads whole.
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "files/FileConfigurazione.h"
#include "logger/Registrazione.h"
#include "logger/Replay.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Length limit given to LeggiTracciaReplay; it matches what LunghezzaMassimaRisposta returns for
// the shipped table in the second test. With it, a frame of 96 data bytes (102 in all) is taken
// and one of 97 is not.
constexpr int Massima = 102;

// A well-formed live reply (95 data bytes, 101 in all) as hexadecimal.
QByteArray Trama(uint8_t primo = 7, int dati = 95)
{
    // Data byte k is primo+k, wrapping as a char, so frames built with different first bytes
    // differ and show which line the loader kept.
    QByteArray d(dati, '\0');
    for (int k = 0; k < dati; ++k)
        d[k] = char(primo + k);
    // Upper-case hex, because the loader hands replies back upper-case, even when the trace holds
    // lower-case.
    return TramaRisposta(0x0C, d).toHex().toUpper();
}

// The same frame with its last byte changed: the XOR no longer gives 0.
QByteArray TramaXorErrato()
{
    QByteArray t = Trama();
    // Two hex digits are one byte, so the frame's last byte is dropped and replaced by 00.
    t.chop(2);
    return t + "00";
}

// Its first field is a valid time, but its second is not "R", so the line gives no reply. On its
// own it leaves a trace with no valid line.
QByteArray Intestazione() { return "0 TimerApi_uSec 123456 Now 14/12/2026 10:00"; }

// One trace text and what the loader must give for it; tempi and risposte are in file order and
// are checked only when accettato is true.
struct Caso {
    const char* nome;
    QByteArray testo;
    bool accettato;
    std::vector<int32_t> tempi;
    std::vector<QByteArray> risposte;
};

// Puts the line end after every line, the last included; the case with no final line end is built
// by hand instead.
QByteArray Righe(std::initializer_list<QByteArray> righe, const char* fine = "\r\n")
{
    QByteArray t;
    for (const QByteArray& r : righe)
        t += r + fine;
    return t;
}

TEST(TracciaReplay, LinesTakenSkippedOrRefused)
{
    // Two frames with different contents, so each case can show which of its lines survived.
    const QByteArray f = Trama();
    const QByteArray g = Trama(40);
    // Shaped like a recorder sample: header, command name, a T line, then the R line. Only the R
    // line at 125 becomes a reply.
    const QByteArray tipica = Righe({Intestazione(), "CMD_READ_MEM1", "120 T 4102032161", "125 R " + f});
    // Two kinds of fault: a bad frame only skips its line, while a bad time refuses the whole
    // file. The frame is judged first, so "1x R 4201" is merely skipped. Times must fit a signed
    // 32-bit value: 2147483647 is taken, 4294967296 refuses.
    const std::vector<Caso> casi = {
        {"only the reply line of a sample", tipica, true, {125}, {f}},
        {"LF-only lines give the same", Righe({Intestazione(), "CMD_READ_MEM1", "120 T 4102032161", "125 R " + f}, "\n"),
         true, {125}, {f}},
        {"no line end after the last line", Intestazione() + "\r\n125 R " + f, true, {125}, {f}},
        {"two spaces before R: empty field 1, dropped",
         Righe({"125  R " + f, "130 R " + g}), true, {130}, {g}},
        {"lower-case R is not a reply", Righe({"125 r " + f, "130 R " + g}), true, {130}, {g}},
        {"fields after the third ignored", Righe({"125 R " + f + " extra words"}), true, {125}, {f}},
        {"lower-case hex taken, kept upper-case", Righe({"125 R " + f.toLower()}), true, {125}, {f}},
        {"bad XOR skipped", Righe({"125 R " + TramaXorErrato(), "130 R " + g}), true, {130}, {g}},
        {"odd length skipped", Righe({"125 R " + f + "0", "130 R " + g}), true, {130}, {g}},
        {"wrong header skipped", Righe({"125 R 43" + f.mid(2), "130 R " + g}), true, {130}, {g}},
        {"wrong length byte skipped",
         Righe({"125 R " + TramaRisposta(0x0C, QByteArray(10, 'a')).toHex().toUpper().replace(4, 2, "0D"), "130 R " + g}),
         true, {130}, {g}},
        {"not hexadecimal skipped", Righe({"125 R " + f.left(20) + "ZZ" + f.mid(22), "130 R " + g}), true, {130}, {g}},
        {"longer than any reply of the table skipped",
         Righe({"125 R " + TramaRisposta(0x0C, QByteArray(120, 'a')).toHex(), "130 R " + g}), true, {130}, {g}},
        {"shorter than a reply skipped", Righe({"125 R 42010340", "130 R " + g}), true, {130}, {g}},
        {"order of the file kept", Righe({"300 R " + g, "100 R " + f}), true, {300, 100}, {g, f}},
        {"time 12x refuses", Righe({"100 R " + g, "12x R " + f}), false, {}, {}},
        {"time beyond 32 bits refuses", Righe({"4294967296 R " + f}), false, {}, {}},
        {"time 2^31-1 taken", Righe({"2147483647 R " + f}), true, {2147483647}, {f}},
        {"empty time refuses", Righe({" R " + f}), false, {}, {}},
        {"a bad frame with a bad time is only skipped", Righe({"1x R 4201", "130 R " + g}), true, {130}, {g}},
        {"no valid line refuses", Righe({Intestazione(), "CMD_READ_MEM1", "120 T 4102032161"}), false, {}, {}},
        {"empty file refuses", QByteArray(), false, {}, {}},
        {"binary garbage refuses", QByteArray("\x00\xff\x42\x01 R \n\n\r", 10), false, {}, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const auto r = LeggiTracciaReplay(c.testo, Massima);
        // An ASSERT here stops the whole test at the first wrong accept or refuse, naming the case
        // through SCOPED_TRACE.
        ASSERT_EQ(r.has_value(), c.accettato);
        // A refused trace has no lists to compare.
        if (!r)
            continue;
        EXPECT_EQ(r->tempi, c.tempi);
        std::vector<QByteArray> risposte;
        for (const QString& s : r->risposte)
            risposte.push_back(s.toLatin1());
        EXPECT_EQ(risposte, c.risposte);
    }
}

TEST(TracciaReplay, LongestReplyOfTheShippedTable)
{
    // Fills the global Messaggi from the shipped message table.
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    ASSERT_GE(Messaggi.size(), 16u);
    // The strategy block (96 data bytes) is the longest: 102 bytes.
    EXPECT_EQ(LunghezzaMassimaRisposta(Messaggi), 102);
    // An empty table gives 0.
    EXPECT_EQ(LunghezzaMassimaRisposta({}), 0);
    // The live reply fits, one byte more than the longest does not.
    EXPECT_TRUE(TramaReplayValida(QString::fromLatin1(Trama()), 102));
    // 96 data bytes make 102 in all, exactly the limit; 97 make 103.
    EXPECT_TRUE(TramaReplayValida(QString::fromLatin1(Trama(1, 96)), 102));
    EXPECT_FALSE(TramaReplayValida(QString::fromLatin1(Trama(1, 97)), 102));
}

TEST(TracciaReplay, ATraceOfTheRecorderLoadsWhole)
{
    AssicuraApplicazione();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OrologioFinto orologio;
    // With the fake clock, the recorder's times are exact and the expected list can be written
    // out.
    ImpostaOrologio(&orologio);
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    // The recorder writes into the temporary folder, not the real logger file.
    PathLoggerTmp = dir.filePath("Logger.tmp");
    ReimpostaRegistrazioneLogger();

    // AvviaRegistrazioneLogger writes a first sample from MessaggioLiveFiltrato, so the expected
    // replies begin with Trama(1) at time 0.
    MessaggioLiveFiltrato.Risposta = QByteArray::fromHex(Trama(1));
    ASSERT_TRUE(AvviaRegistrazioneLogger());
    std::vector<QByteArray> attese{Trama(1)};
    for (int k = 0; k < 5; ++k) {
        // Each step of 50'000 shows as 50 in the loaded times, so the seven samples give 0 to 300.
        orologio.Avanza(50'000);
        Messaggio live = MessaggioLiveFiltrato;
        live.Risposta = QByteArray::fromHex(Trama(uint8_t(10 + k)));
        attese.push_back(Trama(uint8_t(10 + k)));
        RegistraCampioneLive(live);
    }
    orologio.Avanza(50'000);
    Messaggio obd;
    // An OBD reply: command 0x44 with 88 data bytes, 94 in all.
    obd.Risposta = TramaRisposta(0x44, QByteArray(88, '\x05'));
    attese.push_back(obd.Risposta.toHex().toUpper());
    RegistraCampioneObd(obd);
    FermaRegistrazioneLogger();

    const auto r = CaricaTracciaReplay(PathLoggerTmp);
    // The recorder and clock are reset before any ASSERT below. A failing ASSERT returns early and
    // would otherwise leave the fake clock installed for later tests.
    ReimpostaRegistrazioneLogger();
    ImpostaOrologio(nullptr);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->tempi, (std::vector<int32_t>{0, 50, 100, 150, 200, 250, 300}));
    std::vector<QByteArray> risposte;
    for (const QString& s : r->risposte)
        risposte.push_back(s.toLatin1());
    EXPECT_EQ(risposte, attese);
}

TEST(TracciaReplay, UnreadableFileRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file is refused.
    EXPECT_FALSE(CaricaTracciaReplay(dir.filePath("missing.vfl")).has_value());
    // A folder cannot be read as a file, so it is refused too.
    EXPECT_FALSE(CaricaTracciaReplay(dir.path()).has_value()); // a folder
}

} // namespace
