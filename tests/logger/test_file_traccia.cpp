// Trace files: the reader that builds the chart's arrays (which blocks it
// keeps, what a sample holds), the export table and the copy made by Save.
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "files/FileConfigurazione.h"
#include "logger/FileTraccia.h"
#include "logger/GraficoLogger.h"
#include "logger/Registrazione.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

namespace {

class FileTracciaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaRegistrazioneLogger();
        ReimpostaFiltroLive();
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GT(Messaggi.size(), size_t(MsgObd));
    }
    void TearDown() override { ReimpostaRegistrazioneLogger(); }

    static QByteArray Live(int seme)
    {
        QByteArray d(95, '\0');
        for (int b = 0; b < d.size(); ++b)
            d[b] = char((seme * 7 + b * 3) & 0xFF);
        return TramaRisposta(0x0C, d);
    }
    static QByteArray Obd(int seme)
    {
        QByteArray d(88, '\0');
        for (int b = 0; b < d.size(); ++b)
            d[b] = char((seme + b) & 0xFF);
        return TramaRisposta(0x44, d);
    }
    // What the program's own decoder makes of a frame, field by field.
    static Messaggio Decodificato(int n, const QByteArray& trama)
    {
        Messaggio m = Messaggi[size_t(n)];
        EXPECT_TRUE(DecodificaRisposta(trama, m));
        return m;
    }
    static CampioniTraccia Leggi(const QByteArray& testo)
    {
        return CaricaFileLog(testo, CanaliPredefiniti(), Messaggi[MsgLive], Messaggi[MsgObd]);
    }
    static QByteArray Testa() { return IntestazioneTraccia(1000, QStringLiteral("14/12/2026 10:00:00")); }
    static QByteArray Riga(const QByteArray& r) { return r + "\r\n"; }
};

TEST_F(FileTracciaTest, ValidLiveAndObdBlocks)
{
    const QByteArray testo = Testa() + BloccoTraccia(true, 0, Obd(1)) + BloccoTraccia(false, 50, Live(2))
                             + BloccoTraccia(false, 100, Live(3)) + BloccoTraccia(true, 120, Obd(4))
                             + BloccoTraccia(false, 150, Live(5));
    const CampioniTraccia c = Leggi(testo);
    ASSERT_EQ(c.live.size(), 5u * 9);
    ASSERT_EQ(c.obd.size(), 5u * 9);
    const TabellaCanali canali = CanaliPredefiniti();
    // An OBD sample first: channel values 0.
    EXPECT_EQ(c.live[0], 0);
    for (int v = 1; v <= 8; ++v)
        EXPECT_EQ(c.live[size_t(v)], 0) << v;
    const Messaggio o1 = Decodificato(MsgObd, Obd(1));
    const std::vector<int32_t> obd1 = {0,
                                       o1.Valore[26],
                                       o1.Valore[27],
                                       TrimObdPercento(o1.Valore[30]),
                                       TrimObdPercento(o1.Valore[34]),
                                       TrimObdPercento(o1.Valore[38]),
                                       TrimObdPercento(o1.Valore[42]),
                                       o1.Valore[0],
                                       0};
    EXPECT_EQ(std::vector<int32_t>(c.obd.begin(), c.obd.begin() + 9), obd1);
    // Live samples: the decoder's values of each channel's field; the OBD
    // elements repeat the last OBD sample.
    const struct {
        int s, seme, t;
    } vivi[] = {{1, 2, 50}, {2, 3, 100}, {4, 5, 150}};
    for (const auto& [s, seme, t] : vivi) {
        SCOPED_TRACE(s);
        const Messaggio m = Decodificato(MsgLive, Live(seme));
        EXPECT_EQ(c.live[size_t(9 * s)], t);
        for (int v = 0; v < 8; ++v)
            EXPECT_EQ(c.live[size_t(9 * s + 1 + v)], m.Valore[size_t(canali[v].Campo)]) << v;
    }
    EXPECT_EQ(c.obd[9 + 1], obd1[1]);
    EXPECT_EQ(c.obd[18 + 7], obd1[7]);
    // The OBD sample in between repeats the live values before it.
    for (int v = 1; v <= 8; ++v)
        EXPECT_EQ(c.live[size_t(27 + v)], c.live[size_t(18 + v)]);
    EXPECT_EQ(c.live[27], 120);
}

TEST_F(FileTracciaTest, BlocksSkippedWithoutFuss)
{
    const QByteArray buona = Live(9).toHex().toUpper();
    QByteArray xorErrato = buona;
    xorErrato[xorErrato.size() - 1] = xorErrato.endsWith('0') ? '1' : '0';
    QByteArray altroComando = buona;
    altroComando.replace(6, 2, "0D");
    const struct Caso {
        const char* nome;
        QByteArray blocco;
    } casi[] = {
        {"bad prefix", "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R " + altroComando + "\r\n"},
        {"bad XOR", "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R " + xorErrato + "\r\n"},
        {"live name, OBD frame", "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R " + Obd(1).toHex().toUpper() + "\r\n"},
        {"no frame field", "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R\r\n"},
        {"empty frame field", "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R \r\n"},
        {"empty time", "CMD_READ_MEM1\r\n10 T 4102032161\r\n R " + buona + "\r\n"},
        {"time not a number", "CMD_READ_MEM1\r\n10 T 4102032161\r\nabc R " + buona + "\r\n"},
        {"more than two spaces", "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R " + buona.left(20) + " " + buona.mid(20) + "\r\n"},
        {"odd frame", "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R " + buona + "0\r\n"},
        {"name with a blank", "CMD_READ_MEM1 \r\n10 T 4102032161\r\n10 R " + buona + "\r\n"},
    };
    const QByteArray prima = BloccoTraccia(false, 0, Live(1));
    const QByteArray dopo = BloccoTraccia(false, 20, Live(2));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const CampioniTraccia t = Leggi(Testa() + prima + c.blocco + dopo);
        ASSERT_EQ(t.live.size(), 18u) << "only the two good blocks are kept";
        EXPECT_EQ(t.live[9], 20);
    }
    // A name line among the last two lines, a block cut by the end of the file.
    EXPECT_EQ(Leggi(Testa() + prima + "CMD_READ_MEM1\r\n20 T 4102032161").live.size(), 9u);
    EXPECT_EQ(Leggi(Testa() + prima + "CMD_READ_MEM1\r\n20 T 4102032161\r\n20 R " + buona.left(50)).live.size(), 9u);
    // The first line is never parsed, even when it looks like a block.
    EXPECT_EQ(Leggi(prima + dopo).live.size(), 9u);
    // LF-only lines are read as well.
    QByteArray lf = Testa() + prima + dopo;
    lf.replace("\r\n", "\n");
    EXPECT_EQ(Leggi(lf).live.size(), 18u);
    // Nothing kept: the arrays hold one element 0.
    EXPECT_EQ(Leggi(QByteArray()).live, std::vector<int32_t>{0});
    EXPECT_EQ(Leggi(Testa()).obd, std::vector<int32_t>{0});
    EXPECT_EQ(CaricaFileLog(QStringLiteral("/non/esiste.vfl"), CanaliPredefiniti(), Messaggi[MsgLive],
                            Messaggi[MsgObd])
                  .live,
              std::vector<int32_t>{0});
}

// The reader takes a trace in pieces. Whatever their size, down to one byte
// (so that every line, every line end and every block runs across pieces at
// some size), it keeps the same samples as from the whole text.
TEST_F(FileTracciaTest, SameSamplesWhateverTheSizeOfThePiecesRead)
{
    const QByteArray a = BloccoTraccia(false, 0, Live(1)), b = BloccoTraccia(true, 25, Obd(2)),
                     c = BloccoTraccia(false, 50, Live(3));
    QByteArray danneggiato = BloccoTraccia(false, 40, Live(4));
    danneggiato.chop(40);
    QByteArray lf = Testa() + a + b + c;
    lf.replace("\r\n", "\n");
    const struct Caso {
        const char* nome;
        QByteArray testo;
        std::vector<int32_t> tempi; // of the samples kept
    } casi[] = {
        {"CR LF", Testa() + a + b + c, {0, 25, 50}},
        {"LF", lf, {0, 25, 50}},
        {"last line without its line end", Testa() + a + b + c.chopped(2), {0, 25, 50}},
        {"a damaged reply line in the middle", Testa() + a + danneggiato + "\r\n" + b + c, {0, 25, 50}},
        {"a block as the first line", a + b + c, {25, 50}},
        {"cut inside the last block", Testa() + a + b + c.chopped(60), {0, 25}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const CampioniTraccia intera = Leggi(caso.testo);
        std::vector<int32_t> tempi;
        for (size_t s = 0; s + 9 <= intera.live.size(); s += 9)
            tempi.push_back(intera.live[s]);
        EXPECT_EQ(tempi, caso.tempi);
        for (qsizetype pezzo = 1; pezzo <= caso.testo.size(); ++pezzo) {
            QBuffer sorgente;
            sorgente.setData(caso.testo);
            ASSERT_TRUE(sorgente.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
            const CampioniTraccia t =
                CaricaFileLog(sorgente, CanaliPredefiniti(), Messaggi[MsgLive], Messaggi[MsgObd], {}, pezzo);
            ASSERT_EQ(t.live, intera.live) << "pieces of " << pezzo << " bytes";
            ASSERT_EQ(t.obd, intera.obd) << "pieces of " << pezzo << " bytes";
        }
    }
}

// A read that fails after the first piece leaves nothing of the trace, not
// the samples read before it.
TEST_F(FileTracciaTest, AReadFailingHalfWayGivesTheEmptyArrays)
{
    class LetturaInterrotta : public QBuffer {
    protected:
        qint64 readData(char* dati, qint64 n) override { return letture++ == 0 ? QBuffer::readData(dati, n) : -1; }
        int letture = 0;
    } sorgente;
    const QByteArray testo = Testa() + BloccoTraccia(false, 0, Live(1)) + BloccoTraccia(false, 50, Live(2));
    sorgente.setData(testo);
    ASSERT_TRUE(sorgente.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const CampioniTraccia t =
        CaricaFileLog(sorgente, CanaliPredefiniti(), Messaggi[MsgLive], Messaggi[MsgObd], {}, testo.size() - 10);
    EXPECT_EQ(t.live, std::vector<int32_t>{0});
    EXPECT_EQ(t.obd, std::vector<int32_t>{0});
}

TEST_F(FileTracciaTest, LoadingChangesNothingOfTheProgram)
{
    QTemporaryDir dir;
    PathLoggerTmp = dir.filePath("Logger.tmp");
    ASSERT_TRUE(DecodificaRisposta(Live(1), Messaggi[MsgLive]));
    const Messaggio filtratoPrima = MessaggioLiveFiltrato;
    const std::vector<int32_t> livePrima = Messaggi[MsgLive].Valore;
    ASSERT_TRUE(AvviaRegistrazioneLogger());
    const int32_t indice = IndiceLog;
    const CampioniTraccia c =
        Leggi(Testa() + BloccoTraccia(false, 0, Live(5)) + BloccoTraccia(true, 10, Obd(3)) + BloccoTraccia(false, 20, Live(6)));
    EXPECT_EQ(c.live.size(), 27u);
    EXPECT_EQ(IndiceLog, indice) << "a recording gains no sample from a load";
    EXPECT_EQ(MessaggioLiveFiltrato.Valore, filtratoPrima.Valore);
    EXPECT_EQ(MessaggioLiveFiltrato.Risposta, filtratoPrima.Risposta);
    EXPECT_EQ(Messaggi[MsgLive].Valore, livePrima);
    FermaRegistrazioneLogger();
}

// A live reply whose frame is cut after `byte` bytes yet starts as a live
// one and checks: the reader keeps it, and the fields it lacks keep what the
// replies before gave them.
QByteArray LiveCorta(const QByteArray& intera, int byte)
{
    QByteArray t = intera.left(byte);
    t.append(char(XorTrama(t)));
    return t;
}

// The reader on several threads gives the one-thread reader's arrays,
// element for element, however the trace is cut into stretches: down to
// stretches of one byte (every line a stretch can start at then starts one,
// so every damage lies at a stretch's edge), with pieces of any size, on
// one thread or more than there are lines.
TEST_F(FileTracciaTest, ReadOnSeveralThreadsGivesTheOneThreadReadersArrays)
{
    // What the trace leaves in the messages before it shows: the live and
    // OBD messages start from values of their own.
    Messaggio live = Messaggi[MsgLive], obd = Messaggi[MsgObd];
    ASSERT_TRUE(DecodificaRisposta(Live(77), live));
    ASSERT_TRUE(DecodificaRisposta(Obd(78), obd));
    FattoreRpm = 3750000;

    const QByteArray buona = Live(9).toHex().toUpper();
    QByteArray xorErrato = buona;
    xorErrato[xorErrato.size() - 1] = xorErrato.endsWith('0') ? '1' : '0';
    auto L = [](int t, int seme) { return BloccoTraccia(false, t, Live(seme)); };
    auto O = [](int t, int seme) { return BloccoTraccia(true, t, Obd(seme)); };
    auto Lc = [](int t, int seme, int byte) { return BloccoTraccia(false, t, LiveCorta(Live(seme), byte)); };
    auto Oc = [](int t, int seme, int byte) {
        const QByteArray o = Obd(seme);
        QByteArray c = o.left(byte);
        c.append(char(XorTrama(c)));
        return BloccoTraccia(true, t, c);
    };
    QByteArray lf = Testa() + L(0, 1) + O(5, 2) + L(10, 3) + L(20, 4) + O(25, 5);
    lf.replace("\r\n", "\n");
    QByteArray meta = L(30, 7);
    meta.chop(50);
    const struct Caso {
        const char* nome;
        QByteArray testo;
    } casi[] = {
        {"clean", Testa() + L(0, 1) + O(5, 2) + L(10, 3) + L(20, 4) + O(25, 5) + L(30, 6) + L(40, 7) + O(45, 8)},
        {"LF only", lf},
        {"damaged blocks of every kind",
         Testa() + L(0, 1) + "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R " + xorErrato + "\r\n" + O(12, 2)
             + "CMD_READ_OBD_DATA\r\n" + L(20, 3) + "garbage\r\n\r\n" + meta + "\r\n" + L(40, 4) + O(45, 5)
             + "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R\r\n" + L(50, 6)},
        // A name line as the request line of the block before: the block is
        // kept, and the name line is no block of its own.
        {"a name line as a request line",
         Testa() + L(0, 1) + "CMD_READ_MEM1\r\nCMD_READ_MEM1\r\n10 R " + buona + "\r\n20 R " + buona + "\r\n"
             + O(25, 2) + "CMD_READ_OBD_DATA\r\nCMD_READ_MEM1\r\n" + L(30, 3) + L(40, 4)},
        {"short replies keep fields across blocks",
         Testa() + Lc(0, 1, 30) + Oc(5, 14, 20) + L(10, 2) + Lc(20, 3, 12) + Lc(30, 4, 60) + O(35, 5) + Lc(40, 6, 6)
             + Oc(45, 7, 40) + Lc(50, 8, 80) + Oc(55, 9, 8) + L(60, 10) + Lc(70, 11, 45) + O(75, 12) + Lc(80, 13, 20)},
        // So many name lines that their count is no fair room for the samples.
        {"many name lines, few blocks",
         Testa() + L(0, 1) + QByteArray("CMD_READ_MEM1\r\n").repeated(90) + O(5, 2)
             + QByteArray("CMD_READ_OBD_DATA\r\n").repeated(40) + L(10, 3) + "CMD_READ_MEM1\r\n" + L(20, 4)},
        {"short replies only", Testa() + Lc(0, 1, 30) + Lc(10, 2, 50) + Oc(15, 3, 20) + Lc(20, 4, 70) + Oc(25, 5, 60)},
        {"live samples only", Testa() + L(0, 1) + L(10, 2) + L(20, 3) + L(30, 4)},
        {"OBD samples only", Testa() + O(0, 1) + O(10, 2) + O(20, 3)},
        {"a block as the first line", L(0, 1) + O(5, 2) + L(10, 3)},
        {"a damaged first line", "CMD_READ_MEM1\r\n" + L(0, 1) + L(10, 2)},
        {"last line without its line end", Testa() + L(0, 1) + O(5, 2) + L(10, 3).chopped(2)},
        {"cut inside the last reply", Testa() + L(0, 1) + O(5, 2) + L(10, 3).chopped(30)},
        {"a name line last", Testa() + L(0, 1) + O(5, 2) + "CMD_READ_MEM1"},
        {"one block", Testa() + L(0, 1)},
        {"header only", Testa()},
        {"one line", "CMD_READ_MEM1\r\n"},
        {"empty", QByteArray()},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        const CampioniTraccia uno = CaricaFileLog(caso.testo, CanaliPredefiniti(), live, obd);
        const std::thread::id chiamante = std::this_thread::get_id();
        // Three threads at stretches of any length up to the whole text; one
        // thread, and more threads than stretches or lines, at a few.
        const struct {
            int fili;
            std::vector<qsizetype> tratti;
        } prove[] = {
            {3, {1, 2, 3, 5, 8, 13, 40, 97, 250, caso.testo.size() + 1}},
            {8, {1, 5}},
            {1, {1}},
        };
        for (const auto& [fili, tratti] : prove) {
            for (const qsizetype tratto : tratti) {
                const qsizetype pezzo = tratto % 2 != 0 ? 7 : DimensioneLetturaTraccia;
                std::vector<double> passi;
                bool altroFilo = false;
                const CampioniTraccia t = CaricaFileLogInParallelo(
                    caso.testo, CanaliPredefiniti(), live, obd, fili, tratto,
                    [&](double f) {
                        passi.push_back(f);
                        altroFilo |= std::this_thread::get_id() != chiamante;
                    },
                    pezzo);
                ASSERT_EQ(t.live, uno.live) << fili << " threads, stretches of " << tratto << ", pieces " << pezzo;
                ASSERT_EQ(t.obd, uno.obd) << fili << " threads, stretches of " << tratto << ", pieces " << pezzo;
                EXPECT_FALSE(altroFilo) << "progress is told on the calling thread only";
                ASSERT_FALSE(passi.empty());
                EXPECT_TRUE(std::is_sorted(passi.begin(), passi.end()));
                EXPECT_EQ(passi.back(), 1.0);
            }
        }
    }
    // The cases that should tell the stretches' state apart do: short
    // replies keep earlier fields, and the messages' own values show.
    const Caso& conCorte = casi[4];
    ASSERT_EQ(std::string(conCorte.nome), "short replies keep fields across blocks");
    const CampioniTraccia corti = CaricaFileLog(conCorte.testo, CanaliPredefiniti(), live, obd);
    const CampioniTraccia cortiDaZero =
        CaricaFileLog(conCorte.testo, CanaliPredefiniti(), Messaggi[MsgLive], Messaggi[MsgObd]);
    EXPECT_NE(corti.live, cortiDaZero.live);
    EXPECT_NE(corti.obd, cortiDaZero.obd);
}

// A file large enough to be read on several threads gives what the reader
// gives from its bytes in memory; damaged blocks spread through it.
TEST_F(FileTracciaTest, ALargeFileReadOnSeveralThreadsGivesTheSameArrays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("giornata.vfl");
    QByteArray testo = Testa();
    const QByteArray danno = "CMD_READ_MEM1\r\n10 T 4102032161\r\n10 R 4201630C00FF\r\n";
    for (int k = 0; testo.size() < (5 << 20); ++k) {
        testo += k % 9 == 4 ? BloccoTraccia(true, k * 50, Obd(k)) : BloccoTraccia(false, k * 50, Live(k));
        if (k % 1000 == 999)
            testo += k % 3000 == 999 ? BloccoTraccia(false, k, LiveCorta(Live(k), 40)) : danno;
    }
    ASSERT_TRUE(ScriviFileProva(path, testo));
    const CampioniTraccia memoria = Leggi(testo);
    std::vector<double> passi;
    const CampioniTraccia file = CaricaFileLog(path, CanaliPredefiniti(), Messaggi[MsgLive], Messaggi[MsgObd],
                                               [&](double f) { passi.push_back(f); });
    EXPECT_EQ(file.live, memoria.live);
    EXPECT_EQ(file.obd, memoria.obd);
    ASSERT_FALSE(passi.empty());
    EXPECT_EQ(passi.back(), 1.0);
}

// A read that fails in either pass leaves nothing of the trace.
TEST_F(FileTracciaTest, AReadFailingOnAnyThreadGivesTheEmptyArrays)
{
    QByteArray testo = Testa();
    for (int k = 0; k < 40; ++k)
        testo += BloccoTraccia(k % 5 == 4, k * 50, k % 5 == 4 ? Obd(k) : Live(k));
    for (int fallisce = 0; fallisce < 60; fallisce += 3) {
        SCOPED_TRACE(fallisce);
        std::atomic<int> letture{0};
        const LetturaTraccia leggi = [&](int, qint64 posizione, char* d, qint64 n) -> qint64 {
            if (letture++ == fallisce)
                return -1;
            const qint64 m = std::clamp<qint64>(testo.size() - posizione, 0, n);
            std::memcpy(d, testo.constData() + posizione, size_t(m));
            return m;
        };
        const CampioniTraccia t =
            CaricaFileLogInParallelo(testo.size(), leggi, CanaliPredefiniti(), Messaggi[MsgLive], Messaggi[MsgObd], 3,
                                     300);
        if (letture > fallisce) {
            EXPECT_EQ(t.live, std::vector<int32_t>{0});
            EXPECT_EQ(t.obd, std::vector<int32_t>{0});
        }
    }
}

TEST_F(FileTracciaTest, ExportTable)
{
    TabellaCanali canali = CanaliPredefiniti();
    for (int v = 0; v < 8; ++v)
        canali[v].NomeSegnale = QStringLiteral("S%1").arg(v);
    canali[3].Visibile = false;
    std::vector<int32_t> live, obd;
    for (int s = 0; s < 3; ++s) {
        live.push_back(s * 50);
        obd.push_back(s * 50);
        for (int k = 1; k <= 8; ++k) {
            live.push_back(s * 10 + k);
            obd.push_back(-(s * 10 + k));
        }
    }
    const QByteArray atteso = "Tempo # S0 # S1 # S2 # S3 # S4 # S5 # S6 # S7 # pid 03 # pid 06 # pid 07 # pid 11 # STAPOPEN \r\n"
                              "0 # 1 # 2 # 3 # 4 # 5 # 6 # 7 # 8 # -1 # -2 # -3 # -4 # -5\r\n"
                              "50 # 11 # 12 # 13 # 14 # 15 # 16 # 17 # 18 # -11 # -12 # -13 # -14 # -15\r\n"
                              "100 # 21 # 22 # 23 # 24 # 25 # 26 # 27 # 28 # -21 # -22 # -23 # -24 # -25\r\n";
    EXPECT_EQ(TestoEsportazione(live, obd, canali), atteso);
    EXPECT_EQ(TestoEsportazione({0}, {0}, canali),
              "Tempo # S0 # S1 # S2 # S3 # S4 # S5 # S6 # S7 # pid 03 # pid 06 # pid 07 # pid 11 # STAPOPEN \r\n");
}

TEST_F(FileTracciaTest, CopyEndsEveryLineWithCrLfAndLeavesNothingOnFailure)
{
    QTemporaryDir dir;
    const QString tmp = dir.filePath("Logger.tmp");
    ASSERT_TRUE(ScriviFileProva(tmp, "a\r\nb\nc"));
    ASSERT_TRUE(CopiaFileLogger(tmp, dir.filePath("copia.vfl")));
    QFile f(dir.filePath("copia.vfl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\nb\r\nc\r\n"));
    ASSERT_TRUE(ScriviFileProva(dir.filePath("file"), "x"));
    EXPECT_FALSE(CopiaFileLogger(tmp, dir.filePath("file/copia.vfl")));
    EXPECT_FALSE(CopiaFileLogger(dir.filePath("manca.tmp"), dir.filePath("copia2.vfl")));
    EXPECT_FALSE(QFile::exists(dir.filePath("copia2.vfl")));
}

} // namespace
