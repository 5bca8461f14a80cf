/*
 * Checks the core helper functions: rounding rules, number and thousandths formatting that follows
 * the global SeparatoreDecimale, hex and byte conversions, path, file and folder helpers,
 * error-message composition, locale and system-version reading, filling a combo box, centring a
 * form and copying a grid selection. The Helper fixture resets the core globals before and after
 * each test, and puts back the default locale and TitoloApplicazione, because several tests change
 * this process-wide state. Tests that build widgets first call AssicuraApplicazione. The Griglia
 * fixture shows a real table and selects cells with simulated clicks, so the copy is checked
 * against a selection made as a user would make it.
 */
#include "core/ModGlobFunct.h"
#include "support/Supporto.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cerrno>
#include <cstring>

namespace {

class Helper : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaGlobaliCore(); }
    void TearDown() override
    {
        // Tests such as RiempiComboDaLista and SeparatoreDecimaleDalLocale change the default
        // locale; without this, the next test would format numbers with a different separator.
        QLocale::setDefault(QLocale::c());
        ReimpostaGlobaliCore();
        TitoloApplicazione.clear();
    }
};

TEST_F(Helper, ArrotondamentiSecondoLaLoroRegola)
{
    struct Caso { double x, pari, giu, zero; };
    // Reading the table: ArrotondaPari rounds halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2),
    // ArrotondaGiu rounds toward minus infinity (-0.4 to -1), and TroncaVersoZero drops the
    // fraction (-1.7 to -1).
    const Caso casi[] = {
        {2.5, 2, 2, 2},     {3.5, 4, 3, 3},      {-2.5, -2, -3, -2}, {-3.5, -4, -4, -3},
        {0.5, 0, 0, 0},     {1.5, 2, 1, 1},      {2.4999, 2, 2, 2},  {2.5001, 3, 2, 2},
        {-0.4, 0, -1, 0},   {-1.7, -2, -2, -1},  {7, 7, 7, 7},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(ArrotondaPari(c.x), c.pari) << c.x;
        EXPECT_EQ(ArrotondaGiu(c.x), c.giu) << c.x;
        EXPECT_EQ(TroncaVersoZero(c.x), c.zero) << c.x;
    }
}

TEST_F(Helper, FormattaNumero)
{
    struct Caso { double v; int d, c; const char* sep; const char* atteso; };
    // Arguments are the value, the number of decimals and the minimum number of integer digits: 7
    // with 3 gives "007", and -1 decimals acts as 0. Extra digits go downward, toward minus
    // infinity: 2.999 gives 2.99 and -12.345 gives -12.4. Yet 0.29 and 1.15 must keep their digits
    // although their binary products fall just short.
    const Caso casi[] = {
        {2.999, 2, 1, ".", "2.99"},
        {-0.001, 2, 1, ".", "-0.01"},
        {7, 0, 3, ".", "007"},
        {5, -1, 0, ".", "5"},
        {0, 2, 1, ".", "0.00"},
        {1.5, 1, 2, ",", "01,5"},
        {-12.345, 1, 1, ".", "-12.4"},
        {0.29, 2, 1, ".", "0.29"},   // 0.29 * 100 is just below 29 in binary
        {1.15, 2, 1, ".", "1.15"},
        {123456, 3, 1, ".", "123456.000"},
    };
    for (const auto& c : casi) {
        SeparatoreDecimale = c.sep;
        EXPECT_EQ(FormattaNumero(c.v, c.d, c.c), QString(c.atteso)) << c.v << " " << c.d << " " << c.c;
    }
}

TEST_F(Helper, FormattaMillesimi)
{
    struct Caso { int32_t m; int d; const char* sep; const char* atteso; };
    // The input is in thousandths and is cut toward zero, unlike FormattaNumero: -5 with 2
    // decimals gives "-0.00", keeping the sign. At most three decimals are shown (12345 with 5
    // gives 12.345). INT32_MIN must come out whole, without its magnitude overflowing.
    const Caso casi[] = {
        {1234, 2, ".", "1.23"},       {-5, 2, ".", "-0.00"},     {-5, 3, ".", "-0.005"},
        {0, 0, ".", "0"},             {12345, 5, ".", "12.345"}, {1234567, 3, ".", "1234.567"},
        {1999, 0, ".", "1"},          {1999, -1, ".", "1"},      {999, 1, ",", "0,9"},
        {INT32_MIN, 3, ".", "-2147483.648"},
    };
    for (const auto& c : casi) {
        SeparatoreDecimale = c.sep;
        EXPECT_EQ(FormattaMillesimi(c.m, c.d), QString(c.atteso)) << c.m << " " << c.d;
    }
}

TEST_F(Helper, HexInStringa)
{
    struct Caso { const char* hex; QByteArray atteso; };
    // An odd-length string reads as if a leading 0 were added ("414" as 04 14). Any character that
    // is not a hex digit, a blank included, gives an empty result.
    const Caso casi[] = {
        {"414", QByteArray("\x04\x14", 2)},
        {"4G", QByteArray()},
        {"", QByteArray()},
        {"00aBff", QByteArray("\x00\xab\xff", 3)},
        {"41 42", QByteArray()},
        {"0", QByteArray(1, '\0')},
    };
    for (const auto& c : casi)
        EXPECT_EQ(HexInStringa(c.hex), c.atteso) << c.hex;
}

TEST_F(Helper, StringaInHex)
{
    EXPECT_EQ(StringaInHex(QByteArray("\x00\xab", 2)), "00AB");
    EXPECT_EQ(StringaInHex(QByteArray()), "");
    // The hex form is upper-case, and reading it back gives the original bytes.
    EXPECT_EQ(HexInStringa(StringaInHex(QByteArray("\x41\x02\x03\x21\x61", 5))), QByteArray("\x41\x02\x03\x21\x61", 5));
}

TEST_F(Helper, StringaInByteEByteInStringa)
{
    std::vector<uint8_t> a{9, 9, 9};
    // Empty input returns false and leaves the vector as it was.
    EXPECT_FALSE(StringaInByte(QByteArray(), a));
    EXPECT_EQ(a, (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_TRUE(StringaInByte(QByteArray("\x00\xff", 2), a));
    EXPECT_EQ(a, (std::vector<uint8_t>{0, 255}));

    QByteArray s = "x";
    EXPECT_TRUE(ByteInStringa({65}, s));
    EXPECT_EQ(s, "A");
    // Unlike StringaInByte, an empty input here clears the output before returning false.
    EXPECT_FALSE(ByteInStringa({}, s));
    EXPECT_TRUE(s.isEmpty());
}

TEST_F(Helper, CartellaPadre)
{
    struct Caso { const char* path; const char* atteso; };
    // Only the last part is removed; a trailing slash counts as that part ("/a/b/" gives "/a/b").
    // A name directly under the root, or with no slash, gives "" rather than "/".
    const Caso casi[] = {
        {"/Prog/X/bin", "/Prog/X"}, {"/bin", ""}, {"bin", ""}, {"", ""},
        {"/a/b/", "/a/b"},          {"a/b/c", "a/b"}, {"//", "/"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(CartellaPadre(c.path), QString(c.atteso)) << c.path;
}

TEST_F(Helper, FileECartelle)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath("f.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_TRUE(EsisteFile(file));
    EXPECT_FALSE(EsisteFile(tmp.path()));          // a folder is not a file
    EXPECT_FALSE(EsisteFile(tmp.filePath("no")));
    EXPECT_FALSE(EsisteFile(""));
    EXPECT_TRUE(EsisteCartella(tmp.path()));
    EXPECT_FALSE(EsisteCartella(file));
    EXPECT_FALSE(EsisteCartella(""));

    // A trailing slash is accepted, and creating a folder that already exists counts as success.
    const QString nuova = tmp.filePath("Data/");
    EXPECT_TRUE(CreaCartella(nuova));
    EXPECT_TRUE(EsisteCartella(nuova));
    EXPECT_TRUE(CreaCartella(nuova)); // already there

    QString errore;
    // Only the final folder is created, so a missing parent fails and fills the optional error
    // text.
    EXPECT_FALSE(CreaCartella(tmp.filePath("manca/Data"), &errore)); // one level only
    EXPECT_FALSE(errore.isEmpty());
    errore.clear();
    EXPECT_FALSE(CreaCartella(file, &errore)); // a file stands in the way
    EXPECT_FALSE(errore.isEmpty());
}

TEST_F(Helper, MostraErroreComponeIlTesto)
{
    AssicuraApplicazione();
    TitoloApplicazione = "Tool 3.02.04";
    struct Caso {
        bool sistema;
        int errnoDiSistema;
        int64_t numero;
        const char* descrizione;
        const char* atteso;
    };
    // The text always starts with second argument, "Error", first argument and ":\n". The table
    // expects number 3146 with its description to add nothing, while 53 adds "53 - " and its text.
    // Numbers past the shown range are written as " = &H" and eight upper-case hex digits,
    // -2147467259 as 80004005. With the system flag, errno is shown with an empty description, and
    // 0 adds nothing.
    const Caso casi[] = {
        {false, 0, 0, "", "PfxErrorT:\n"},
        {false, 0, 3146, "generic", "PfxErrorT:\n"},
        {true, 3146, 0, "", "PfxErrorT:\n\n3146 - "},
        {true, 5, 0, "", "PfxErrorT:\n\n5 - "},
        {true, 0, 0, "", "PfxErrorT:\n"},
        {false, 0, 53, "File not found", "PfxErrorT:\n\n53 - File not found"},
        {false, 0, -2147467259, "Failure", "PfxErrorT:\n\n = &H80004005 - Failure"},
        {false, 0, 100000, "Big", "PfxErrorT:\n\n = &H000186A0 - Big"},
    };
    for (const auto& c : casi) {
        RegistroBox box;
        // Set just before the call because the system flag makes MostraErrore read errno.
        errno = c.errnoDiSistema;
        MostraErrore("T", "Pfx", c.sistema, ErroreEsecuzione{c.numero, c.descrizione});
        ASSERT_EQ(box.mostrati.size(), 1u);
        EXPECT_EQ(box.mostrati[0].testo, QString(c.atteso)) << c.numero << " " << c.errnoDiSistema;
        // The title is TitoloApplicazione followed by ": Error".
        EXPECT_EQ(box.mostrati[0].titolo, "Tool 3.02.04: Error");
        EXPECT_EQ(box.mostrati[0].icona, QMessageBox::Warning);
        EXPECT_EQ(box.mostrati[0].pulsanti, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // The firmware-update preparation's call: prefix, "Error" and text run together.
    EXPECT_EQ(ComponiMessaggioErrore("Error 009 - Update ", "Comunication error", true, 0, ""),
              "Comunication errorErrorError 009 - Update :\n");
}

TEST_F(Helper, SeparatoreDecimaleDalLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The setting is read from Qt's default locale. An unknown setting code or an unknown locale
    // id gives an empty text.
    EXPECT_EQ(LeggiImpostazioneLocale(LocaleUtente, LOCALE_SDECIMAL), ",");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(LeggiImpostazioneLocale(LocaleUtente, LOCALE_SDECIMAL), ".");
    EXPECT_EQ(LeggiImpostazioneLocale(LocaleUtente, 9999), "");
    EXPECT_EQ(LeggiImpostazioneLocale(1234, LOCALE_SDECIMAL), "");
}

TEST_F(Helper, VersioneSistemaNonSembraMaiUnVecchioWindows)
{
    DatiVersioneWindows v;
    LeggiVersioneWindows(v);
    EXPECT_FALSE(v.Nome.isEmpty());
    for (const char* vecchio : {"Windows 95", "Windows 98", "Windows ME", "Windows 3.x", "Win32s"})
        EXPECT_NE(v.Nome, QString(vecchio));
}

QStringList Voci(const QComboBox& k)
{
    QStringList v;
    for (int i = 0; i < k.count(); ++i)
        v << k.itemText(i);
    return v;
}

TEST_F(Helper, RiempiComboDaLista)
{
    AssicuraApplicazione();
    struct Caso { QLocale locale; const char* lista; int divisore; QStringList attese; };
    // The list is split on "|". An item that reads as a number in the current locale is divided by
    // the divisor, 0 meaning no division, and shown with 15 significant digits and the locale's
    // separator, without grouping. Other items are kept as they are. An empty list gives no items,
    // while "a||b" keeps the empty one in the middle.
    const Caso casi[] = {
        {QLocale::c(), "10|abc|25", 10, {"1", "abc", "2.5"}},
        {QLocale::c(), "10|abc|25", 0, {"10", "abc", "25"}},
        {QLocale::c(), "", 10, {}},
        {QLocale::c(), "1|2|3", 3, {"0.333333333333333", "0.666666666666667", "1"}},
        {QLocale::c(), "a||b", 1, {"a", "", "b"}},
        {QLocale(QLocale::German, QLocale::Germany), "10|abc|25", 10, {"1", "abc", "2,5"}},
        {QLocale(QLocale::German, QLocale::Germany), "2,5|30000", 1, {"2,5", "30000"}},
        {QLocale(QLocale::English, QLocale::UnitedStates), "30000", 1, {"30000"}},
    };
    QComboBox k;
    for (const auto& c : casi) {
        QLocale::setDefault(c.locale);
        // Each run adds an "old" item, so the expected lists also prove the combo is cleared
        // before it is filled.
        k.addItem("old");
        RiempiComboDaLista(c.lista, &k, c.divisore);
        EXPECT_EQ(Voci(k), c.attese) << c.lista << " / " << c.divisore << " " << c.locale.name().toStdString();
    }
}

TEST_F(Helper, CentraForm)
{
    AssicuraApplicazione();
    QWidget contenitore;
    contenitore.resize(800, 600);
    QWidget figlia(&contenitore);
    figlia.resize(200, 100);
    CentraForm(&figlia, &contenitore);
    // Worked numbers: x = (800 - 200) / 2 = 300; y = (600 - 100) / 2 = 250, less the 30 pixels the
    // comment gives as 450 twips, is 220.
    EXPECT_EQ(figlia.pos(), QPoint(300, 220)); // 450 twips above centre
    figlia.resize(900, 700);
    CentraForm(&figlia, &contenitore);
    // A form larger than its container is placed at 0,0 rather than at a negative position.
    EXPECT_EQ(figlia.pos(), QPoint(0, 0));
}

// A grid laid out as the grid pages do: row 0 and column 0 hold the headers.
class Griglia : public Helper {
protected:
    // The table is shown and exposed so that visualItemRect and the simulated clicks land on real
    // cells.
    void SetUp() override
    {
        Helper::SetUp();
        AssicuraApplicazione();
        g = std::make_unique<QTableWidget>(5, 4);
        g->resize(600, 400);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c) {
                // Headers read H<column> in row 0 and R<row> in column 0; each other cell reads
                // C<row><column>, so the copied text shows where every cell came from.
                QString t = r == 0 ? QString("H%1").arg(c) : c == 0 ? QString("R%1").arg(r) : QString("C%1%2").arg(r).arg(c);
                g->setItem(r, c, new QTableWidgetItem(t));
            }
        g->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g.get()));
    }
    // A plain click starts a selection at the cell's centre; with Shift, it stretches the
    // selection to this cell.
    void Clic(int r, int c, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        const QRect rett = g->visualItemRect(g->item(r, c));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, m, rett.center());
    }
    std::unique_ptr<QTableWidget> g;
};

TEST_F(Griglia, CopiaSelezioneConIntestazioni)
{
    struct Caso { int r1, c1, r2, c2; const char* atteso; };
    // The copy is a tab, then the column headers; then one line per row, starting with its row
    // header; lines are joined by CR LF and the last cell ends with a tab. Selecting the header
    // cells themselves repeats them, since both a header and a cell are written.
    const Caso casi[] = {
        {2, 1, 3, 2, "\tH1\tH2\r\nR2\tC21\tC22\r\nR3\tC31\tC32\t"},
        {3, 2, 2, 1, "\tH1\tH2\r\nR2\tC21\tC22\r\nR3\tC31\tC32\t"}, // dragged the other way
        {2, 3, 2, 3, "\tH3\r\nR2\tC23\t"},                           // single cell
        {0, 0, 1, 1, "\tH0\tH1\r\nH0\tH0\tH1\r\nR1\tR1\tC11\t"},     // headers shown twice
        {1, 1, 4, 1, "\tH1\r\nR1\tC11\r\nR2\tC21\r\nR3\tC31\r\nR4\tC41\t"},
    };
    for (const auto& c : casi) {
        Clic(c.r1, c.c1);
        if (c.r2 != c.r1 || c.c2 != c.c1)
            Clic(c.r2, c.c2, Qt::ShiftModifier);
        EXPECT_EQ(CopiaSelezioneGriglia(g.get()), QString(c.atteso))
            << c.r1 << "," << c.c1 << " - " << c.r2 << "," << c.c2;
    }
}

} // namespace
