// The status bar's arithmetic: preliminary places, the stretch over the
// visible items, the OBD caption and font sizes.
#include "ui/live/FrmBarLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Visibili = std::array<bool, NumElementiBarra>;

Visibili SoloSemplici()
{
    Visibili v{};
    for (int i = 0; i < NumCaselleSemplici; ++i)
        v[static_cast<size_t>(i)] = true;
    return v;
}

GeometriaFrmBar Preliminare(int W, int H = 1700)
{
    GeometriaFrmBar g;
    PosizioniPreliminari(W, H, g);
    return g;
}

TEST(FrmBarLayout, PosizioniPreliminariDaLarghezzaEAltezza)
{
    const GeometriaFrmBar g = Preliminare(15000, 1700);
    EXPECT_EQ(g.cornice, QRect(15, 0, 14970, 1700));
    // Gap W/100 = 150, captions W x 99/1000 = 1485, chained.
    for (int i = 0; i < NumCaselleSemplici; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g.didascalie[static_cast<size_t>(i)], QRect(150 + i * 1635, 240, 1485, 646));
        EXPECT_EQ(g.elementi[static_cast<size_t>(i)], QRect(150 + i * 1635, 240 + 646, 1485, 255));
    }
    // The OBD caption and bank 1 follow the gas temperature; bank 2 at bank 1.
    EXPECT_EQ(g.didascalie[DidShortTerm].left(), 150 + 7 * 1635);
    EXPECT_EQ(g.elementi[ElPidVal].left(), 150 + 7 * 1635);
    EXPECT_EQ(g.elementi[ElPidBk2Val].left(), 150 + 7 * 1635);
    // The panel covers both rows.
    EXPECT_EQ(g.elementi[ElFlag].top(), 240);
    EXPECT_EQ(g.elementi[ElFlag].height(), 646 + 255);
}

struct CasoStretch {
    const char* nome;
    int W;
    Visibili visibili;
    int larghezza;                 // expected common width
    std::vector<int> ordine;       // expected items from the left, after the speed box
};

Visibili Con(Visibili v, std::initializer_list<std::pair<int, bool>> cambi)
{
    for (auto [i, b] : cambi)
        v[static_cast<size_t>(i)] = b;
    return v;
}

TEST(FrmBarLayout, StretchUnaTabella)
{
    const std::vector<CasoStretch> casi{
        {"nine plain boxes", 15000, SoloSemplici(), 1500, {ElPre, ElVac, ElIpt, ElIGa, ElTVa, ElTGa, ElLam, ElLam1}},
        // (15005 - 1650) / 10 = 1335.5 -> 1336; (15015 - 1650) / 10 = 1336.5 -> 1336.
        {"half to even, up", 15005, Con(SoloSemplici(), {{ElPidVal, true}}), 1336,
         {ElPre, ElVac, ElIpt, ElIGa, ElTVa, ElTGa, ElLam, ElLam1, ElPidVal}},
        {"half to even, down", 15015, Con(SoloSemplici(), {{ElPidVal, true}}), 1336,
         {ElPre, ElVac, ElIpt, ElIGa, ElTVa, ElTGa, ElLam, ElLam1, ElPidVal}},
        {"lambda hidden, panel shown", 15000, Con(SoloSemplici(), {{ElLam, false}, {ElLam1, false}, {ElFlag, true}}),
         (15000 - 9 * 150) / 8, {ElPre, ElVac, ElIpt, ElIGa, ElTVa, ElTGa, ElFlag}},
        {"panel after both OBD boxes", 16000,
         Con(SoloSemplici(), {{ElPidVal, true}, {ElPidBk2Val, true}, {ElFlag, true}}), 1171, // 14050 / 12 = 1170.8
         {ElPre, ElVac, ElIpt, ElIGa, ElTVa, ElTGa, ElLam, ElLam1, ElPidVal, ElPidBk2Val, ElFlag}},
        // Speed box hidden: not counted, still placed at 150; the next at 300 + w.
        {"speed box hidden", 15000, Con(SoloSemplici(), {{ElRpm, false}}), (15000 - 9 * 150) / 8,
         {ElPre, ElVac, ElIpt, ElIGa, ElTVa, ElTGa, ElLam, ElLam1}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        GeometriaFrmBar g = Preliminare(c.W);
        const GeometriaFrmBar prima = g;
        StiraBarra(c.W, c.visibili, g);
        EXPECT_EQ(g.elementi[ElRpm], QRect(150, prima.elementi[ElRpm].top(), c.larghezza, prima.elementi[ElRpm].height()));
        EXPECT_EQ(g.didascalie[ElRpm].left(), 150);
        EXPECT_EQ(g.didascalie[ElRpm].width(), c.larghezza);
        int sinistra = 300 + c.larghezza;
        for (int i : c.ordine) {
            SCOPED_TRACE(i);
            EXPECT_EQ(g.elementi[static_cast<size_t>(i)].left(), sinistra);
            EXPECT_EQ(g.elementi[static_cast<size_t>(i)].width(), c.larghezza);
            if (i < NumCaselleSemplici) {
                EXPECT_EQ(g.didascalie[static_cast<size_t>(i)].left(), sinistra);
                EXPECT_EQ(g.didascalie[static_cast<size_t>(i)].width(), c.larghezza);
            }
            sinistra += c.larghezza + 150;
        }
        // Hidden items keep their place and size.
        for (int i = ElPre; i < NumElementiBarra; ++i)
            if (!c.visibili[static_cast<size_t>(i)]) {
                SCOPED_TRACE(i);
                EXPECT_EQ(g.elementi[static_cast<size_t>(i)], prima.elementi[static_cast<size_t>(i)]);
            }
    }
}

TEST(FrmBarLayout, ContorniAttornoADidascaliaECasella)
{
    GeometriaFrmBar g = Preliminare(15000);
    StiraBarra(15000, SoloSemplici(), g);
    // Petrol box at 150 + 3 x 1650; rows: caption 240..886, box 886..1141.
    EXPECT_EQ(g.contornoIpt, QRect(150 + 3 * 1650 - 45, 195, 1590, 1141 - 240 + 90));
    EXPECT_EQ(g.contornoIGa, QRect(150 + 4 * 1650 - 45, 195, 1590, 1141 - 240 + 90));
}

TEST(FrmBarLayout, DidascaliaObdSopraLeCaselleObdVisibili)
{
    // Both banks: over both boxes, half a gap (75) beyond each outer edge.
    GeometriaFrmBar g = Preliminare(16000);
    StiraBarra(16000, Con(SoloSemplici(), {{ElPidVal, true}, {ElPidBk2Val, true}}), g);
    const QRect& bk1 = g.elementi[ElPidVal];
    const QRect& bk2 = g.elementi[ElPidBk2Val];
    EXPECT_EQ(g.didascalie[DidShortTerm].left(), bk1.left() - 75);
    EXPECT_EQ(g.didascalie[DidShortTerm].left() + g.didascalie[DidShortTerm].width(), bk2.left() + bk2.width() + 75);

    // Bank 2 hidden: its box keeps an old place left of bank 1, which once
    // left the caption at the preliminary width, hanging past the frame's
    // right edge and off its box. Now it stands over bank 1's box.
    for (const bool pannello : {false, true}) {
        SCOPED_TRACE(pannello);
        g = Preliminare(16000);
        StiraBarra(16000, Con(SoloSemplici(), {{ElPidVal, true}, {ElFlag, pannello}}), g);
        const QRect& b1 = g.elementi[ElPidVal];
        const QRect& d = g.didascalie[DidShortTerm];
        EXPECT_EQ(d.left(), b1.left() - 75);
        EXPECT_EQ(d.width(), b1.width() + 150);
        EXPECT_LE(d.left() + d.width(), 16000 - 30 - 45) << "inside the frame";
        if (pannello)
            EXPECT_LE(d.left() + d.width(), g.elementi[ElFlag].left() - 75) << "clear of the panel";
        EXPECT_GE(d.left(), g.elementi[ElLam1].left() + g.elementi[ElLam1].width() + 75) << "clear of lambda 2";
    }

    // OBD hidden: the caption is left where it was.
    g = Preliminare(16000);
    const QRect prima = g.didascalie[DidShortTerm];
    StiraBarra(16000, SoloSemplici(), g);
    EXPECT_EQ(g.didascalie[DidShortTerm], prima);
}

// A text of two lines at 250 twips a line at size 10, sizes in proportion:
// the first `larghezzaRiga` twips wide at size 10, wrapping into equal pieces
// when wider than the caption; the second 1000 wide.
QSize TestoFinto(double dim, int larghezza, int larghezzaRiga)
{
    const int riga = static_cast<int>(larghezzaRiga * dim / 10);
    const int alto = static_cast<int>(250 * dim / 10);
    const int pezzi = (riga + larghezza - 1) / larghezza;
    const int largo = std::max((riga + pezzi - 1) / pezzi, static_cast<int>(1000 * dim / 10));
    return QSize(largo, (pezzi + 1) * alto);
}

TEST(FrmBarLayout, DidascaliaObdSiAdattaAlSuoTesto)
{
    const QRect riga(1000, AltoDidascalie, 1500, 650); // caption row 240..890
    struct Caso {
        int larghezzaRiga; // at size 10
        double dim;        // expected size
        int alto;          // expected top
    };
    const Caso casi[] = {
        {1400, 10, AltoDidascalie}, // fits as designed: row and size unchanged
        {2800, 10, 890 - 750},      // wraps into 3 lines: rises out of the row, keeps the size
        {6000, 7, 890 - 700},       // 5 lines at 10 are too tall: 4 lines at 7
        {40000, 6, 30},             // never fits: the smallest size in all the room
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.larghezzaRiga);
        const DidascaliaObdAdattata a =
            AdattaDidascaliaObd(riga, 10, [&](double d, int l) { return TestoFinto(d, l, c.larghezzaRiga); });
        EXPECT_EQ(a.dimensione, c.dim);
        EXPECT_EQ(a.rettangolo.top(), c.alto);
        EXPECT_EQ(a.rettangolo.top() + a.rettangolo.height(), 890) << "on the boxes' top";
        EXPECT_EQ(a.rettangolo.left(), riga.left());
        EXPECT_EQ(a.rettangolo.width(), riga.width());
    }
    // No font size chosen yet: left as the stretch placed it.
    const DidascaliaObdAdattata a = AdattaDidascaliaObd(riga, 0, [](double, int) { return QSize(1 << 20, 1 << 20); });
    EXPECT_EQ(a.rettangolo, riga);
}

TEST(FrmBarLayout, NessunElementoVisibileNonSpostaNulla)
{
    GeometriaFrmBar g = Preliminare(15000);
    const GeometriaFrmBar prima = g;
    StiraBarra(15000, Visibili{}, g);
    EXPECT_EQ(g.elementi, prima.elementi);
    EXPECT_EQ(g.didascalie, prima.didascalie);
}

TEST(FrmBarLayout, UnaLarghezzaNegativaLasciaQuellaDiPrima)
{
    // Too narrow for its items: the places still move, the widths stay.
    GeometriaFrmBar g = Preliminare(1000);
    const GeometriaFrmBar prima = g;
    StiraBarra(1000, SoloSemplici(), g);
    EXPECT_EQ(g.elementi[ElRpm].left(), 150);
    EXPECT_EQ(g.elementi[ElRpm].width(), prima.elementi[ElRpm].width());
}

TEST(FrmBarLayout, PannelloSoloConUnaStrategiaConIndicatore)
{
    for (auto [b, atteso] : std::vector<std::pair<uint8_t, bool>>{
             {0x00, false}, {0x04, false}, {0x08, false}, {0x10, true}, {0x20, true}, {0x44, true}, {0x80, true}})
        EXPECT_EQ(PannelloIndicatoriVisibile(b), atteso) << int(b);
}

TEST(FrmBarLayout, CaratteriDallaDimensioneDellePagine)
{
    CaratteriBarra c = CaratteriDaDimensione(9, 12.75, false);
    EXPECT_EQ(c.didascalie, 9);
    EXPECT_EQ(c.rpm, 13);
    EXPECT_EQ(c.caselle, 12.75); // what the engine granted, not what was asked
    EXPECT_EQ(c.pidVal, 11.75);
    c = CaratteriDaDimensione(11, 15, true);
    EXPECT_EQ(c.pidVal, 11);
    EXPECT_EQ(c.pidBk2Val, 11);
}

} // namespace
