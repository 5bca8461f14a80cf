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

// A text at 60 twips a character and 250 twips a line at size 10, sizes in
// proportion; wrapped, it breaks into equal lines no wider than the width.
QSize TestoFinto(double dim, const QString& testo, int larghezza)
{
    const int largo = static_cast<int>(testo.size() * 60 * dim / 10);
    const int alto = static_cast<int>(250 * dim / 10);
    if (larghezza <= 0 || largo <= larghezza)
        return QSize(largo, alto);
    const int righe = (largo + larghezza - 1) / larghezza;
    return QSize((largo + righe - 1) / righe, righe * alto);
}

TEST(FrmBarLayout, DidascaliaObdTitoloACapoENomiDeiBanchiSopraLeLoroCaselle)
{
    // Caption row 240..890; bank 1's box alone, or both banks.
    const QRect uno(1000, AltoDidascalie, 1500, 650), due(1000, AltoDidascalie, 3000, 650);
    const QRect bk1(1075, 890, 1350, 270), bk2(2575, 890, 1350, 270);
    const QString banchi = QStringLiteral("\r\nBank 1          Bank 2");
    struct Caso {
        const char* nome;
        QRect posto;
        std::vector<QRect> caselle;
        QString testo;
        double dim;  // expected size
        int alto;    // expected top
        std::vector<PezzoDidascalia> pezzi;
    };
    const QString corto = QStringLiteral("OBD trim ST ; LT (%)"); // 1200 at size 10
    const QString lungo = QString(60, QLatin1Char('x'));         // 3600 at size 10
    const QString incollato = QStringLiteral("OBD trim ST\u00A0;\u00A0LT\u00A0(%)");
    const Caso casi[] = {
        {"bank 1 alone: its name only, the title on one line", uno, {bk1}, corto + banchi, 10, AltoDidascalie,
         {{QRect(0, 0, 1500, 250), incollato, true}, {QRect(0, 250, 1500, 250), QStringLiteral("Bank 1"), false}}},
        {"both banks: each name over its own box", due, {bk1, bk2}, corto + banchi, 10, AltoDidascalie,
         {{QRect(0, 0, 3000, 250), incollato, true},
          {QRect(0, 250, 1500, 250), QStringLiteral("Bank 1"), false},
          {QRect(1500, 250, 1500, 250), QStringLiteral("Bank 2"), false}}},
        {"a long title wraps, its font shrinks until it fits the row", uno, {bk1}, lungo + banchi, 8, AltoDidascalie,
         {{QRect(0, 0, 1500, 400), lungo, true}, {QRect(0, 400, 1500, 200), QStringLiteral("Bank 1"), false}}},
        {"one name for two boxes stays whole over both", due, {bk1, bk2}, corto + QStringLiteral("\r\nBanks"), 10,
         AltoDidascalie,
         {{QRect(0, 0, 3000, 250), incollato, true}, {QRect(0, 250, 3000, 250), QStringLiteral("Banks"), false}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const DidascaliaObdAdattata a = AdattaDidascaliaObd(c.posto, c.caselle, 10, c.testo, TestoFinto);
        EXPECT_EQ(a.dimensione, c.dim);
        EXPECT_EQ(a.rettangolo.top(), c.alto);
        EXPECT_EQ(a.rettangolo.top() + a.rettangolo.height(), 890) << "on the boxes' top";
        EXPECT_EQ(a.rettangolo.left(), c.posto.left());
        EXPECT_EQ(a.rettangolo.width(), c.posto.width());
        ASSERT_EQ(a.pezzi.size(), c.pezzi.size());
        for (size_t i = 0; i < c.pezzi.size(); ++i) {
            EXPECT_EQ(a.pezzi[i].rettangolo, c.pezzi[i].rettangolo) << i;
            EXPECT_EQ(a.pezzi[i].testo, c.pezzi[i].testo) << i;
            EXPECT_EQ(a.pezzi[i].aCapo, c.pezzi[i].aCapo) << i;
        }
    }
    // Taller than its row at every size above the least: it rises out of the
    // row into the strip above; a name too wide at every size leaves the
    // least size in all the room there is.
    const QString tre = QString(50, QLatin1Char('x')); // two lines at 10 in 1500
    const DidascaliaObdAdattata alta = AdattaDidascaliaObd(uno, {bk1}, 10, tre + banchi, TestoFinto);
    EXPECT_EQ(alta.dimensione, 10);
    EXPECT_EQ(alta.rettangolo.top(), 890 - 750) << "three lines of 250 rise 100 out of the row";
    const DidascaliaObdAdattata mai =
        AdattaDidascaliaObd(uno, {bk1}, 10, corto + QStringLiteral("\r\n") + QString(40, QLatin1Char('x')), TestoFinto);
    EXPECT_EQ(mai.dimensione, DimMinimaDidascaliaObd);
    EXPECT_EQ(mai.rettangolo.top(), MargineAltoDidascaliaObd);
    // No font size chosen yet, or no box: left as the stretch placed it.
    EXPECT_EQ(AdattaDidascaliaObd(uno, {bk1}, 0, corto + banchi, TestoFinto).rettangolo, uno);
    EXPECT_EQ(AdattaDidascaliaObd(uno, {}, 10, corto + banchi, TestoFinto).rettangolo, uno);
}

TEST(FrmBarLayout, DidascalieIndicatoriRimpicciolisconoPoiSiAccorciano)
{
    // A caption 90 twips a character at its design size, in proportion.
    const struct {
        int pannello;
        int caratteri;
        double dim;
        bool elisa;
    } casi[] = {
        {1680, 13, 9.75, false}, // 1170 in 1500: the design size
        {1300, 13, 9, false},    // 1170 is too wide for 1120, 1080 at 9 fits
        {1080, 13, 7, false},    // 960 at 8 is too wide for 900, 840 at 7 fits
        {300, 13, 7, true},      // too wide even at 7: cut short
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.pannello);
        const auto misura = [&](double d) { return static_cast<int>(c.caratteri * 90 * d / 9.75); };
        const DidascaliaIndicatoreAdattata a = AdattaDidascaliaIndicatore(c.pannello, misura);
        EXPECT_EQ(a.larghezza, c.pannello - SinistraDidascaliaIndicatore);
        EXPECT_EQ(a.dimensione, c.dim);
        EXPECT_EQ(a.elisa, c.elisa);
        if (!a.elisa)
            EXPECT_LE(misura(a.dimensione), a.larghezza);
    }
    EXPECT_EQ(AdattaDidascaliaIndicatore(100, [](double) { return 1; }).larghezza, 0) << "never negative";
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

TEST(FrmBarLayout, SegniIncollatiAllaParolaPrima)
{
    const QChar nb(0x00A0);
    const struct {
        const char* testo;
        QString atteso;
    } casi[] = {
        {"OBD trim ST ; LT (%)",
         QStringLiteral("OBD trim ST") + nb + QStringLiteral(";") + nb + QStringLiteral("LT") + nb + QStringLiteral("(%)")},
        {"Correzione OBD BT ; LT (%)", QStringLiteral("Correzione OBD BT") + nb + QStringLiteral(";") + nb
                                           + QStringLiteral("LT") + nb + QStringLiteral("(%)")},
        {"a ; b c", QStringLiteral("a") + nb + QStringLiteral(";") + nb + QStringLiteral("b c")},
        {"a ;  b", QStringLiteral("a") + nb + QStringLiteral(";  b")},
        {"Lambda 1 (V)", QStringLiteral("Lambda 1 (V)")},
        {"; first", QStringLiteral("; first")},
        {"a  ;", QStringLiteral("a  ;")},
        {"", QString()},
    };
    for (const auto& c : casi)
        EXPECT_EQ(IncollaSegni(QString::fromUtf8(c.testo)), c.atteso) << c.testo;
}

TEST(FrmBarLayout, CifreDentroLaCasellaConIlLoroMargine)
{
    // Digits 20 twips tall a point; a box's border and margins take 90.
    const auto cifre = [](double d) { return static_cast<int>(20 * d); };
    const struct {
        double richiesta;
        int altezza;
        double attesa;
    } casi[] = {
        {13, 400, 13},   // 260 + 90 <= 400
        {13, 345, 12.5}, // 255 is the room: 12.5 x 20 = 250
        {16, 255, 8},    // 165: 8.25 would do, by half points 8
        {13, 100, DimMinimaDidascaliaObd},
        {13, -5, DimMinimaDidascaliaObd},
    };
    for (const auto& c : casi)
        EXPECT_EQ(DimCifreNellaCasella(c.richiesta, c.altezza, cifre), c.attesa) << c.altezza;
    const CaratteriBarra limitati = CaratteriDaDimensione(12, 12.5, false, 12.5);
    EXPECT_EQ(limitati.rpm, 12.5);
    EXPECT_EQ(limitati.caselle, 12.5);
    EXPECT_EQ(limitati.pidVal, 11.5);
    const CaratteriBarra banchi = CaratteriDaDimensione(12, 10, true, 10);
    EXPECT_EQ(banchi.pidVal, 10);
    EXPECT_EQ(banchi.pidBk2Val, 10);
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
