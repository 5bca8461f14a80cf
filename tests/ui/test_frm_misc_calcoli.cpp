// The miscellaneous page's pure parts: its layout, its port list, the
// export text and the checks of the production fields.
#include "ui/shell/FrmMiscCampi.h"
#include "ui/shell/FrmMiscExport.h"
#include "ui/shell/FrmMiscLayout.h"
#include "ui/shell/FrmMiscPorte.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace {

// Holds one page size and the rectangles expected for it. Of the option arrays only OptCom 0 and 6
// and OptLng 8 are checked.
struct CasoLayout {
    int larghezza, altezza;
    QRect FrmCom, OptCom0, OptCom6, CmdSearchCom, CmdReplay, LblPlayBack;
    QRect FrmLingua, OptLng8, Frmtasti, CmdRipristinaTutto, LblRipristina;
    QRect FrmInfo, LblInfo, FrmLotto, CmdExport;
};

TEST(LayoutFrmMisc, DueDimensioniDiPagina)
{
    // In both cases FrmCom starts at (u, v) and is 61 u wide and 40 v high. For the first case
    // that is 180 × 61 = 10980 and 90 × 40 = 3600. For the second it is 123 × 61 = 7503 and 67 ×
    // 40 = 2680.
    const CasoLayout casi[] = {
        // u = 180, v = 90.
        {18000, 9000, QRect(180, 90, 10980, 3600), QRect(7200, 450, 1800, 540), QRect(7200, 4230, 1800, 540),
         QRect(180, 450, 1800, 900), QRect(180, 2430, 1800, 900), QRect(2160, 2430, 6300, 900),
         QRect(180, 3780, 2700, 4950), QRect(180, 5400, 2160, 540), QRect(3060, 3780, 8100, 4950),
         QRect(180, 2430, 1800, 900), QRect(2160, 2430, 5760, 900),
         QRect(11340, 90, 6480, 8640), QRect(180, 390, 6120, 5390), QRect(3915, 5385, 2565, 3255),
         QRect(14040, 8220, 1155, 375)},
        // u = 123, v = 67: the hundredths are cut; LblInfo's two thirds too.
        {12345, 6789, QRect(123, 67, 7503, 2680), QRect(4920, 335, 1230, 402), QRect(4920, 3149, 1230, 402),
         QRect(123, 335, 1230, 670), QRect(123, 1809, 1230, 670), QRect(1476, 1809, 4305, 670),
         QRect(123, 2814, 1845, 3685), QRect(123, 4020, 1476, 402), QRect(2091, 2814, 5535, 3685),
         QRect(123, 1809, 1230, 670), QRect(1476, 1809, 3936, 670),
         QRect(7749, 67, 4473, 6432), QRect(123, 367, 4227, 3948), QRect(1908, 3177, 2565, 3255),
         QRect(8442, 5989, 1155, 375)},
    };
    // SCOPED_TRACE on the width tells which of the two sizes a failure belongs to.
    for (const CasoLayout& c : casi) {
        SCOPED_TRACE(c.larghezza);
        // The layout depends only on the two sizes passed in, so no widget has to exist.
        const LayoutFrmMisc l = CalcolaLayoutFrmMisc(c.larghezza, c.altezza);
        EXPECT_EQ(l.FrmCom, c.FrmCom);
        EXPECT_EQ(l.OptCom[0], c.OptCom0);
        EXPECT_EQ(l.OptCom[6], c.OptCom6);
        EXPECT_EQ(l.CmdSearchCom, c.CmdSearchCom);
        EXPECT_EQ(l.CmdReplay, c.CmdReplay);
        EXPECT_EQ(l.LblPlayBack, c.LblPlayBack);
        EXPECT_EQ(l.FrmLingua, c.FrmLingua);
        EXPECT_EQ(l.OptLng[8], c.OptLng8);
        EXPECT_EQ(l.Frmtasti, c.Frmtasti);
        EXPECT_EQ(l.CmdRipristinaTutto, c.CmdRipristinaTutto);
        EXPECT_EQ(l.LblRipristina, c.LblRipristina);
        EXPECT_EQ(l.FrmInfo, c.FrmInfo);
        EXPECT_EQ(l.LblInfo, c.LblInfo);
        // FrmLotto sits flush with FrmInfo's bottom-right corner, in FrmInfo's coordinates. In the
        // first case that gives 6480 − 2565 = 3915 and 8640 − 3255 = 5385. In the second it gives
        // 4473 − 2565 = 1908 and 6432 − 3255 = 3177.
        EXPECT_EQ(l.FrmLotto, c.FrmLotto);
        // The export button left of the panel, level with its last row,
        // clear of the information text.
        EXPECT_EQ(l.CmdExport, c.CmdExport);
        // LblInfo's y is taken relative to FrmInfo, so its page bottom is the sum of the two. In
        // the first case that is 90 + 390 + 5390 = 5870, below the button's 8220. In the second it
        // is 67 + 367 + 3948 = 4382, below 5989.
        EXPECT_GT(l.CmdExport.y(), l.FrmInfo.y() + l.LblInfo.y() + l.LblInfo.height());
        // Fixed places whatever the size.
        EXPECT_EQ(l.Label1[7], QRect(90, 270 + 7 * 360, 1215, 330));
        EXPECT_EQ(l.Text1[3], QRect(1380, 270 + 3 * 360, 1035, 330));
        // The open-all button is above save all, save all above restore all.
        EXPECT_LT(l.CmdApriTutto.y(), l.CmdSave.y());
        EXPECT_LT(l.CmdSave.y(), l.CmdRipristinaTutto.y());
    }
}

// At 300 × 200 the units are u = 3 and v = 2, and the derived sizes come out negative without
// being clamped to zero.
TEST(LayoutFrmMisc, PaginaMinusculaDaDimensioniNegativeNonApplicate)
{
    const LayoutFrmMisc l = CalcolaLayoutFrmMisc(300, 200);
    EXPECT_LT(l.LblInfo.height(), 0);
    // The panel keeps its fixed 2565 width, so it starts FrmInfo's width minus 2565 from FrmInfo's
    // left edge. That is negative whenever FrmInfo is narrower than the panel.
    EXPECT_LT(l.FrmLotto.x(), 0); // the panel keeps its size and sticks out
    EXPECT_EQ(l.FrmLotto.size(), QSize(2565, 3255));
}

// presenti holds the ports the probe answers for. attese is the list ElencaPorte must return,
// sorted and at most six long.
struct CasoPorte {
    const char* nome;
    std::set<int> presenti;
    int statoEcu, portaInUso;
    bool soloUsb;
    std::vector<int> attese;
};

TEST(PorteFrmMisc, Elenco)
{
    const CasoPorte casi[] = {
        {"probed and in use, sorted", {3, 5}, 1, 7, false, {3, 5, 7}},
        {"in use also probed: once", {3, 5, 7}, 1, 7, false, {3, 5, 7}},
        {"in use ignored without an answering ECU", {3, 5}, 0, 7, false, {3, 5}},
        {"USB in use adds nothing", {3}, 1, 0, false, {3}},
        {"in use beyond 19 not listed", {2}, 1, 25, false, {2}},
        {"the six lowest of eight", {1, 2, 4, 8, 9, 12, 15, 19}, 0, 0, false, {1, 2, 4, 8, 9, 12}},
        {"in use takes its sorted place", {1, 2, 4, 8, 9, 12, 15}, 1, 3, false, {1, 2, 3, 4, 8, 9}},
        {"USB only: nothing", {3, 5}, 1, 7, true, {}},
        {"beyond 19 never probed", {20, 21}, 0, 0, false, {}},
    };
    // Each case also counts the probe calls. Every case must make 19 of them, even USB-only, even
    // with nothing found, and whatever the port in use.
    for (const CasoPorte& c : casi) {
        SCOPED_TRACE(c.nome);
        std::vector<int> sondate;
        // The probe records each port asked for and answers true only for ports in presenti.
        const auto sonda = [&](int n) {
            sondate.push_back(n);
            return c.presenti.count(n) > 0;
        };
        // In the next to last case, port 3 in use enters the sorted list and pushes 12 out. The
        // six lowest of {1, 2, 3, 4, 8, 9, 12, 15} are kept.
        EXPECT_EQ(ElencaPorte(sonda, c.statoEcu, c.portaInUso, c.soloUsb), c.attese);
        EXPECT_EQ(sondate.size(), 19u);
    }
    // Port numbers are padded to two digits.
    EXPECT_EQ(DidascaliaPorta(3), "Com 03");
    EXPECT_EQ(DidascaliaPorta(12), "Com 12");
}

// Each message is written as a line holding a space, then type and name, then the response in
// upper-case hex (an empty line when there is none), then one line per value. Lines end in CR LF.
TEST(ExportFrmMisc, FileDoroPerDueMessaggi)
{
    Messaggio a;
    a.Tipo = 0;
    a.Nome = "CMD_READ_ID";
    a.Risposta = QByteArray::fromHex("42010a21ff");
    a.Valore = {1, -2};
    Messaggio b;
    b.Tipo = 5;
    b.Nome = "CMD_READ_PRODUCTION";
    b.Valore = {666};
    // Thresholds i × 17 run from 0 to 255, so both ends of the byte range appear in the expected
    // text.
    std::array<uint8_t, 16> soglie{};
    for (int i = 0; i < 16; ++i)
        soglie[size_t(i)] = uint8_t(i * 17);
    const QByteArray atteso = " \r\n0 CMD_READ_ID\r\n42010A21FF\r\n1\r\n-2\r\n"
                              " \r\n5 CMD_READ_PRODUCTION\r\n\r\n666\r\n"
                              " \r\n# MatSoglie blocco 5\r\n???\r\n"
                              "0\r\n17\r\n34\r\n51\r\n68\r\n85\r\n102\r\n119\r\n136\r\n153\r\n170\r\n187\r\n"
                              "204\r\n221\r\n238\r\n255\r\n";
    EXPECT_EQ(TestoExport({a, b}, soglie), atteso);
}

// intervallo is the range text expected back, empty when the value is admitted.
struct CasoCampo {
    const char* tipo;
    int32_t scala;
    int64_t valore;
    bool ammesso;
    const char* intervallo;
};

TEST(CampiProduzione, IntervalloDelTipoDopoLaScala)
{
    // The type's range is multiplied by the scale, so UB with scale 10 admits 0 .. 2550. A scale
    // of 0 refuses with no range text, and an unknown type admits anything.
    const CasoCampo casi[] = {
        {"UB", 1, 255, true, ""},       {"UB", 1, 300, false, "0 .. 255"}, {"UB", 1, -1, false, "0 .. 255"},
        {"SB", 1, -128, true, ""},      {"SB", 1, 128, false, "-128 .. 127"},
        {"UW", 1, 65535, true, ""},     {"UW", 1, 65536, false, "0 .. 65535"},
        {"SW", 1, -32769, false, "-32768 .. 32767"},
        {"SL", 1, -2147483648LL, true, ""}, {"SL", 1, 2147483648LL, false, "-2147483648 .. 2147483647"},
        {"UB", 10, 2550, true, ""},     {"UB", 10, 2600, false, "0 .. 2550"},
        {"UB", 0, 1, false, ""},        {"XX", 1, 99999, true, ""},
    };
    for (const CasoCampo& c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.valore));
        // A fresh empty string each case, so an admitted value must leave it empty.
        QString intervallo;
        EXPECT_EQ(ValoreAmmessoCampo(c.tipo, c.scala, c.valore, &intervallo), c.ammesso);
        EXPECT_EQ(intervallo, c.intervallo);
    }
}

// A valore of nullopt means the text is refused, and intervallo then holds the range shown.
struct CasoTesto {
    const char* testo;
    const char* tipo;
    int32_t scala;
    std::optional<int32_t> valore;
    const char* intervallo;
};

// The text as typed, under the C locale (the user's locale is tried first,
// "." always reads).
TEST(CampiProduzione, TestoDaScrivereArrotondatoEControllato)
{
    // The default locale is saved so it can be put back at the end. Only EXPECTs follow, so the
    // restore is always reached.
    const QLocale prima;
    QLocale::setDefault(QLocale::c());
    // With scale 10, "2550" is returned as 2550: the scale widens the range, not the number.
    const CasoTesto casi[] = {
        {"12", "UB", 1, 12, ""},
        {" 7 ", "UB", 1, 7, ""},
        {"2.5", "UB", 1, 2, ""},   // half to even
        {"3.5", "UB", 1, 4, ""},
        {"-1", "UB", 1, std::nullopt, "0 .. 255"},
        {"256", "UB", 1, std::nullopt, "0 .. 255"},
        {"2550", "UB", 10, 2550, ""},
        {"1,000", "UW", 1, std::nullopt, "0 .. 65535"}, // a group separator is no number
        {"abc", "UB", 1, std::nullopt, "0 .. 255"},
        {"", "UB", 1, std::nullopt, "0 .. 255"},
        {"inf", "SL", 1, std::nullopt, "-2147483648 .. 2147483647"},
        {"2147483647", "SL", 1, 2147483647, ""},
        {"2147483648", "SL", 1, std::nullopt, "-2147483648 .. 2147483647"},
        {"-32768", "SW", 1, -32768, ""},
    };
    for (const CasoTesto& c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " \"" + c.testo + "\"");
        QString intervallo;
        EXPECT_EQ(ValoreDaScrivereCampo(QString::fromUtf8(c.testo), c.tipo, c.scala, &intervallo), c.valore);
        EXPECT_EQ(intervallo, c.intervallo);
    }
    QLocale::setDefault(prima);
}

} // namespace
