// Layout arithmetic of the OBD page: frames, picture choice, rows of the
// fuel data, the average bar's scale, its labels and its marker.
#include "ui/obd/FrmObdImpostazioni.h"
#include "ui/obd/FrmObdLayout.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(LayoutObd, CorniciEImmagine)
{
    // A page of 9000 x 10000 twips: w = 9, h = 10.
    const LayoutPaginaObd l = CalcolaLayoutPaginaObd(9000, 10000, 300, QSize(2850, 1650), QSize(1950, 1125));
    EXPECT_EQ(l.FrmInfo, QRect(90, 500, 8550, 4200));
    EXPECT_EQ(l.FrmPid, QRect(90, 4800, 8550, 5000));
    EXPECT_EQ(l.LblTipoObd, QRect(90, 400, 2520, 800));
    EXPECT_EQ(l.CmbTipoObd, QRect(90 + 2520 + 75, 340, 2340, 300));
    EXPECT_EQ(l.LblGestObd.y(), 1600);
    EXPECT_EQ(l.CmdRunObd, QRect(180, 1540 + 300 + 60, 4860, 1000));
    EXPECT_EQ(l.ChkSpegnispia, QRect(180 + 225, 1900 + 1000 + 30, 4860 - 225, 800));
    EXPECT_TRUE(l.immagineGrande);
    // Centred between the list's right edge and the frame's.
    const int destra = l.CmbTipoObd.x() + l.CmbTipoObd.width();
    EXPECT_LE(std::abs((l.ImgObd.x() - destra) - (l.FrmInfo.width() - (l.ImgObd.x() + l.ImgObd.width()))), 1);
    EXPECT_EQ(l.ImgObd.y(), 180);
    EXPECT_EQ(l.LblNumEcuObd.y(), 180 + 1650 + 30);
    EXPECT_EQ(l.LblNumEcuObd.y() + l.LblNumEcuObd.height(), l.FrmInfo.height() - 105);
    EXPECT_EQ(l.sinistraCmdMappetta, 100);
    // 7600 twips exactly: the small picture.
    EXPECT_FALSE(CalcolaLayoutPaginaObd(7600, 10000, 300, QSize(2850, 1650), QSize(1950, 1125)).immagineGrande);
    EXPECT_TRUE(CalcolaLayoutPaginaObd(7615, 10000, 300, QSize(2850, 1650), QSize(1950, 1125)).immagineGrande);
}

TEST(LayoutObd, RigheDeiDatiEBarra)
{
    // FrmPid 10000 x 8000: W = 10, H = 8; a tall frame, nothing moves.
    const LayoutDatiObd d = CalcolaLayoutDatiObd(10000, 8000, 250, 1500, 240, 90, QSize(600, 465));
    EXPECT_EQ(d.LblStatusB1, QRect(200, 1760, 800, 1440));
    EXPECT_EQ(d.LblStatusB2.y(), 1760 + 1440 + 30);
    EXPECT_EQ(d.LblPidVal03_B1.x(), 1030);
    EXPECT_EQ(d.LblPidVal06.x(), 1030 + 5000 + 30);
    EXPECT_EQ(d.LblPidVal07.x(), 6060 + 1800 + 30);
    EXPECT_EQ(d.LblShortTerm, QRect(6060, 720, 1800, 2400));
    EXPECT_EQ(d.ChkBankB2.y(), d.LblPidVal09.y() + d.LblPidVal09.height() + 30);
    EXPECT_EQ(d.Barra, QRect(400, d.ChkBankB2.y() + d.ChkBankB2.height() + 250 + 30, 8200, 800));
    EXPECT_EQ(d.LblMediaObd, QRect(400 + 8200 + 90, d.Barra.y(), 1000, 800));
    EXPECT_EQ(d.LblmediaTitolo.y() + d.LblmediaTitolo.height(), d.Barra.y());
    EXPECT_EQ(d.CmdMappetta, QRect(90, 8000 - 45 - 465, 600, 465));

    // A short frame: the bar's block moves up so the scale ends inside, and
    // the map button leaves the scale's way.
    const LayoutDatiObd c = CalcolaLayoutDatiObd(8850, 4350, 285, 1500, 270, 87, QSize(600, 465));
    EXPECT_LE(c.Barra.y() + c.Barra.height() + 15 + 270, 4350 - 45);
    EXPECT_GE(c.LblmediaTitolo.y(), c.ChkBankB2.y());
    const int fineScala = c.Barra.y() + c.Barra.height() + 15 + 270;
    EXPECT_FALSE(c.CmdMappetta.intersects(QRect(c.Barra.x(), c.Barra.y(), c.Barra.width(), fineScala - c.Barra.y())));
    EXPECT_EQ(c.CmdMappetta.x() + c.CmdMappetta.width(), c.LblMediaObd.x() + c.LblMediaObd.width());
}

TEST(LayoutObd, ScalaDellaMedia)
{
    const ScalaMediaObd s = CalcolaScalaMediaObd(250, 5, 1200);
    EXPECT_EQ(s.target, -6);
    EXPECT_EQ(s.valori, (std::array<int, 5>{-66, -11, -6, -1, 54}));
    EXPECT_DOUBLE_EQ(s.larghezzaBanda, 100); // 10 / 120 of the bar
    EXPECT_DOUBLE_EQ(s.sinistraBanda, 550);
    EXPECT_EQ(s.punti, (std::array<double, 5>{0, 550, 600, 650, 1200}));
    for (int f50 : {0, -5}) {
        const ScalaMediaObd u = CalcolaScalaMediaObd(0, f50, 1200);
        EXPECT_EQ(u.semiampiezza, 1);
        EXPECT_EQ(u.valori[1], -1);
        EXPECT_EQ(u.valori[3], 1);
    }
    EXPECT_EQ(CalcolaScalaMediaObd(127, 3, 1200).target, 127);
    EXPECT_EQ(CalcolaScalaMediaObd(128, 3, 1200).target, -128);
    // Wider than the bar when the difference passes 60; a bar of no width.
    EXPECT_GT(CalcolaScalaMediaObd(0, 90, 1200).larghezzaBanda, 1200);
    EXPECT_DOUBLE_EQ(CalcolaScalaMediaObd(0, 5, 0).larghezzaBanda, 0);
}

TEST(LayoutObd, DidascalieDeiBanchiAllargateNelPostoDelloStato)
{
    // W = 10: the captions 800 wide, the status boxes 5000 from 1030; the
    // trims never move.
    const struct {
        int banco;
        int larghezza; // of the bank captions
    } casi[] = {{0, 800}, {700, 800}, {1100, 1100}, {3000, 800 + 1250}};
    for (const auto& c : casi) {
        const LayoutDatiObd d = CalcolaLayoutDatiObd(10000, 8000, 250, 1500, 240, 90, QSize(600, 465), c.banco);
        EXPECT_EQ(d.LblStatusB1.width(), c.larghezza) << c.banco;
        EXPECT_EQ(d.LblStatusB2.width(), c.larghezza) << c.banco;
        EXPECT_EQ(d.LblPidVal03_B1.x(), 200 + c.larghezza + 30) << c.banco;
        EXPECT_EQ(d.LblPidVal03_B2.x() + d.LblPidVal03_B2.width(), 1030 + 5000) << c.banco;
        EXPECT_EQ(d.LblPidVal06.x(), 1030 + 5000 + 30) << c.banco;
    }
}

TEST(LayoutObd, ListeAllargateNelPostoDelleDidascalie)
{
    // 9000 wide: captions 2520 wide from 90, lists 2340 wide from 2685.
    const LayoutPaginaObd base = CalcolaLayoutPaginaObd(9000, 10000, 300, QSize(2850, 1650), QSize(1950, 1125));
    ASSERT_EQ(base.CmbAbilObd.x(), 2685);
    ASSERT_EQ(base.CmbAbilObd.width(), 2340);
    const struct {
        int didascalie, voci;
        int sinistra; // of every list
    } casi[] = {
        {1200, 2000, 2685},        // the items fit: nothing moves
        {1200, 3000, 5025 - 3000}, // as far as the items need
        {1200, 5000, 90 + 1200 + 75},
        {2600, 3000, 2685},        // no room left by the captions
    };
    // The picture 2850 wide in a frame 8550 wide: the lists may end at
    // 8550 - 2850 - 300 = 5400.
    ASSERT_EQ(base.FrmInfo.width(), 8550);
    for (const auto& c : casi) {
        LayoutPaginaObd l = base;
        AllargaListeObd(l, c.didascalie, c.voci);
        const int destra = std::min(5400, std::max(5025, c.sinistra + c.voci));
        for (auto [didascalia, lista] : {std::pair{l.LblTipoObd, l.CmbTipoObd}, std::pair{l.LblAbilObd, l.CmbAbilObd},
                                         std::pair{l.LblGestObd, l.CmbGestObd}}) {
            EXPECT_EQ(lista.x(), c.sinistra) << c.voci;
            EXPECT_EQ(lista.x() + lista.width(), destra) << c.voci;
            EXPECT_LE(didascalia.x() + didascalia.width() + 75, lista.x()) << c.voci;
            EXPECT_GE(didascalia.width(), std::min(c.didascalie, 2520)) << c.voci;
        }
        // The picture and the information box centred in the room left.
        EXPECT_EQ(l.ImgObd.x(), destra + (8550 - destra - 2850) / 2) << c.voci;
        EXPECT_EQ(l.LblNumEcuObd.x(), l.ImgObd.x()) << c.voci;
        EXPECT_GE(l.ImgObd.x() - destra, 150) << c.voci;
    }
}

TEST(LayoutObd, LaFiguraPiccolaLasciaPostoAlleVoci)
{
    // Beside the large picture the lists end at 5400 at most: items 4500
    // wide from 1365 would be short; the small picture (1950 wide) lets them
    // end at 8550 - 1950 - 300 = 6300.
    const LayoutPaginaObd base = CalcolaLayoutPaginaObd(9000, 10000, 300, QSize(2850, 1650), QSize(1950, 1125));
    LayoutPaginaObd l = base;
    AllargaListeObd(l, 1200, 4500, QSize(1950, 1125));
    EXPECT_FALSE(l.immagineGrande);
    EXPECT_EQ(l.ImgObd.size(), QSize(1950, 1125));
    for (const QRect& lista : {l.CmbTipoObd, l.CmbAbilObd, l.CmbGestObd}) {
        EXPECT_EQ(lista.x(), 1365);
        EXPECT_EQ(lista.width(), 4500);
    }
    EXPECT_EQ(l.ImgObd.x(), 5865 + (8550 - 5865 - 1950) / 2);
    EXPECT_GE(l.ImgObd.x() - 5865, 150);
    // The information box under the small picture, as wide, down to the
    // frame's foot less 105.
    EXPECT_EQ(l.LblNumEcuObd, QRect(l.ImgObd.x(), 180 + 1125 + 30, 1950, base.FrmInfo.height() - 105 - (180 + 1125 + 30)));
    // Items the large picture leaves room for keep it.
    LayoutPaginaObd g = base;
    AllargaListeObd(g, 1200, 3000, QSize(1950, 1125));
    EXPECT_TRUE(g.immagineGrande);
    EXPECT_EQ(g.ImgObd.size(), QSize(2850, 1650));
}

TEST(LayoutObd, EtichetteDellaScalaNonSiSovrappongono)
{
    const ScalaMediaObd s = CalcolaScalaMediaObd(0, 2, 1200); // band 40 wide
    const std::array<double, 5> l{300, 300, 200, 300, 300};
    const auto x = SinistreEtichetteScala(s, l);
    EXPECT_DOUBLE_EQ(x[0], -150);
    EXPECT_DOUBLE_EQ(x[4], 1050);
    EXPECT_DOUBLE_EQ(x[2], 500);
    EXPECT_DOUBLE_EQ(x[1] + l[1], x[2] - DistanzaEtichetteScala);
    EXPECT_DOUBLE_EQ(x[3], x[2] + l[2] + DistanzaEtichetteScala);
    // A wide band: each centred on its point.
    const ScalaMediaObd w = CalcolaScalaMediaObd(0, 40, 1200);
    const auto y = SinistreEtichetteScala(w, l);
    EXPECT_DOUBLE_EQ(y[1], 200 - 150);
    EXPECT_DOUBLE_EQ(y[3], 1000 - 150);
    // Labels that would stand apart by less than the gap, without touching
    // ("-3 03"), are set the whole gap apart as well.
    for (int h : {28, 30}) {
        const ScalaMediaObd v = CalcolaScalaMediaObd(0, h, 1200); // centred: 30 and 50 apart
        const auto z = SinistreEtichetteScala(v, l);
        EXPECT_DOUBLE_EQ(z[1] + l[1], z[2] - DistanzaEtichetteScala) << h;
        EXPECT_DOUBLE_EQ(z[3], z[2] + l[2] + DistanzaEtichetteScala) << h;
    }
}

TEST(LayoutObd, MarcatoreTrattenutoSullaBarra)
{
    const struct {
        const char* testo;
        int target;
        double atteso;
    } casi[] = {
        {" - - ", 0, 597}, {"0", 0, 597},    {"10", 0, 697},   {"-6", -6, 597}, {"74", -6, 1200},
        {"-86", -6, 0},    {"127", -128, 1200}, {"-128", 127, 0}, {"abc", 5, 597},
    };
    for (const auto& c : casi)
        EXPECT_DOUBLE_EQ(SinistraMarcatoreObd(c.testo, c.target, 1200, 6), c.atteso) << c.testo;
    EXPECT_DOUBLE_EQ(SinistraMarcatoreObd("50", 0, 0, 6), 0);
}

TEST(ImpostazioniObd, ProtocolliDallElenco)
{
    const QStringList righe = {"[x]", "a|1", "[init obd]", "ISO KL FAST|3|CAN STD500|6|GENERIC|11", "[y]"};
    const auto t = LeggiProtocolliObd(righe);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1].NomeProtocollo, "CAN STD500");
    EXPECT_EQ(t[1].NumeroProtocollo, 6);
    // Missing, last line, odd count, a number that does not convert.
    for (const QStringList& r : {QStringList{"[x]"}, QStringList{"[init obd]"}, QStringList{"[init obd]", "A"},
                                 QStringList{"[init obd]", "A|x"}}) {
        const auto g = LeggiProtocolliObd(r);
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].NumeroProtocollo, 11);
    }
    EXPECT_EQ(LeggiProtocolliObd({"[init obd]", "A|4|B"}).size(), 1u);
}

TEST(ImpostazioniObd, VociEBitNeiDueSensi)
{
    for (int v = 0; v < 5; ++v) {
        const BitTipoObd b = BitDaVoceTipoObd(v, true);
        const int f2 = (b.obd ? 0x4 : 0) | (b.adattivo ? 0x8 : 0);
        EXPECT_EQ(VoceTipoObd(f2, b.anelloObd ? 1 : 0), v) << v;
    }
    const BitTipoObd stop = BitDaVoceTipoObd(1, false);
    EXPECT_FALSE(stop.obd || stop.adattivo || stop.anelloObd);
    EXPECT_EQ(VoceTipoObd(0x20, 0), -1);
    EXPECT_EQ(VoceTipoObd(0x24, 1), -1);
    EXPECT_EQ(VoceTipoObd(0x13, 0), 0); // other bits do not count
}

} // namespace
