// The strategy codec: items to block bytes and message-15 edits, the item
// the refresh shows for an ECU value, the strategy options and the lamps.
#include "ui/tuning/CalcoliParam.h"

#include <gtest/gtest.h>

using namespace Param;

namespace {

// Decimal separator for these pure calls, passed to each function explicitly.
const QString Punto = QStringLiteral(".");

TEST(CalcoliParam, LetturaDecimaleEsatta)
{
    const std::optional<Decimale> d = LeggiDecimale(QStringLiteral("0.9"), Punto);
    ASSERT_TRUE(d);
    EXPECT_TRUE(UgualeEsatto(*d, 1000, 1, 900)); // never 899.999...
    // 0.9 × 1000 / 1 = 900 exactly.
    EXPECT_EQ(*Unita(*d, 1000, 1), 900);
    // With "," as separator, "1,5" reads as 1.5 and gives 1500.
    ASSERT_TRUE(LeggiDecimale(QStringLiteral("1,5"), QStringLiteral(",")));
    EXPECT_EQ(*Unita(*LeggiDecimale(QStringLiteral("1,5"), QStringLiteral(",")), 1000, 1), 1500);
    // Empty text, letters, two points, a comma where the point is expected, a lone minus and "ON"
    // are all rejected.
    for (const char* t : {"", "abc", "1.5.2", "1,5", "-", "ON"})
        EXPECT_FALSE(LeggiDecimale(QString::fromLatin1(t), Punto)) << t;
    EXPECT_EQ(*Unita(*LeggiDecimale(QStringLiteral("-0.05"), Punto), 1000, 32), -1); // toward zero
}

TEST(CalcoliParam, SceltaNelBlocco)
{
    // Bytes 100 + i make any byte the codec should not touch stand out.
    TipoMatSoglie b{};
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(100 + i);
    struct Caso {
        Lista lista;
        const char* voce;
        std::vector<std::pair<int, int>> byte; // position, new value
    };
    const Caso casi[] = {
        {GiriMinimo, "1000", {{6, 20}, {7, 24}}},
        {GiriMinimo, "1020", {{6, 20}, {7, 24}}},
        {GiriA, "1299", {{7, 25}}},
        {GiriDa, "4050", {{8, 40}}},
        {GiriFine, "6000", {{0, 60}}},
        {TempoInjBen, "3", {{9, 11}}},
        {ValoreContr, "0.5", {{10, 15}}},
        {TempoMortoBenz, "0.5", {{1, 15}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.voce);
        const Scelta s = CodificaScelta(c.lista, QString::fromLatin1(c.voce), b, Punto);
        ASSERT_EQ(s.esito, EsitoScelta::Blocco);
        TipoMatSoglie atteso = b;
        for (auto [p, v] : c.byte)
            atteso[static_cast<size_t>(p)] = static_cast<uint8_t>(v);
        // The whole block is compared, so a stray write to any other byte fails the case.
        EXPECT_EQ(s.blocco, atteso);
    }
}

TEST(CalcoliParam, SceltaInMessaggio15)
{
    struct Caso {
        Lista lista;
        const char* voce;
        Modifica attesa;
    };
    const Caso casi[] = {
        {TempoMortoGas, "0.9", {900, 0, 0}},
        {NumIniettateRientro, "4", {4, 77, 0}},
        {MaxDutyTime, "7200", {7200, 1, 0}},
        {MaxDutyIsteresi, "96", {96, 2, 0}},
        {MaxPIsteresiRpm, "750", {750, 75, 0}},
        {MaxPIsteresiTinj, "4800", {4800, 76, 0}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.voce);
        // An empty block: message-15 edits do not read it.
        const Scelta s = CodificaScelta(c.lista, QString::fromLatin1(c.voce), TipoMatSoglie{}, Punto);
        ASSERT_EQ(s.esito, EsitoScelta::Messaggio15);
        EXPECT_EQ(s.modifica.Valore, c.attesa.Valore);
        EXPECT_EQ(s.modifica.Campo, c.attesa.Campo);
        EXPECT_EQ(s.modifica.Maschera, 0);
    }
    // ModificaMaxDuty writes only bit 0 of field 5, through mask 1.
    EXPECT_EQ(ModificaMaxDuty(1).Valore, 1);
    EXPECT_EQ(ModificaMaxDuty(0).Valore, 0);
    EXPECT_EQ(ModificaMaxDuty(1).Maschera, 1);
    EXPECT_EQ(ModificaMaxDuty(1).Campo, 5);
    // The max-duty index is bit 0 of field 5; a missing field gives -1, no item.
    EXPECT_EQ(IndiceMaxDuty(0x11), 1);
    EXPECT_EQ(IndiceMaxDuty(0x10), 0);
    EXPECT_EQ(IndiceMaxDuty(std::nullopt), -1);
}

TEST(CalcoliParam, ByteOltre255Rifiutato)
{
    const TipoMatSoglie b{};
    // 12600 rpm: byte 6 = 252 fits, byte 7 = 256 does not.
    EXPECT_EQ(CodificaScelta(GiriMinimo, QStringLiteral("12600"), b, Punto).esito, EsitoScelta::FuoriByte);
    // 12550 / 50 = 251, so byte 7 = 255 still fits.
    EXPECT_EQ(CodificaScelta(GiriMinimo, QStringLiteral("12550"), b, Punto).esito, EsitoScelta::Blocco);
    // 25600 / 100 = 256 overflows byte 8.
    EXPECT_EQ(CodificaScelta(GiriDa, QStringLiteral("25600"), b, Punto).esito, EsitoScelta::FuoriByte);
    EXPECT_EQ(CodificaScelta(TempoMortoBenz, QStringLiteral("8.192"), b, Punto).esito, EsitoScelta::FuoriByte);
    // Too large and negative dead times both fall outside the byte.
    EXPECT_EQ(CodificaScelta(TempoMortoBenz, QStringLiteral("-1"), b, Punto).esito, EsitoScelta::FuoriByte);
    // A non-numeric item is reported apart from an out-of-range one.
    EXPECT_EQ(CodificaScelta(GiriA, QStringLiteral("OFF"), b, Punto).esito, EsitoScelta::NonNumero);
}

TEST(CalcoliParam, VoceMostrata)
{
    const QStringList giri{"600", "1000", "1020", "1200"};
    const QStringList tempi{"0", "0.3", "0.5", "0.51", "0.9", "1.5"};
    struct Caso {
        Lista lista;
        const QStringList* voci;
        std::optional<int32_t> valore;
        int indice;
    };
    const QStringList rpmMax{"3000", "3050", "4000"};
    // 0 to 7200 in steps of 96.
    const QStringList durata = VociGenerate(96, 7200);
    const Caso casi[] = {
        {GiriMinimo, &giri, 20, 1},       // exactly 1000 = 20 x 50, not 1020
        {GiriMinimo, &giri, 21, -1},      // 1050 is no item
        {GiriA, &giri, 24, 3},            // trunc(1200 / 50)
        {GiriA, &giri, 20, 1},            // 1000 before 1020 (both truncate to 20)
        {GiriDa, &rpmMax, 30, 0},         // 3050 / 100 = 30.5 does not match 30
        {GiriFine, &rpmMax, 30, 0},
        {TempoMortoBenz, &tempi, 15, 2},  // first that truncates to 15
        {TempoMortoGas, &tempi, 900, 4},  // whole microseconds
        {TempoMortoGas, &tempi, 510, 3},
        {TempoMortoGas, &tempi, 800, -1}, // no item is 0.8
        {MaxDutyTime, &durata, 7296, -1}, // the list ends at 7200
        {MaxDutyTime, &durata, 192, 2},
        {GiriA, &giri, std::nullopt, -1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.lista) + " " + std::to_string(c.valore.value_or(-999)));
        // IndiceMostrato gives the first item matching the ECU value, -1 when none matches or the
        // value is missing.
        EXPECT_EQ(IndiceMostrato(c.lista, *c.voci, c.valore, Punto), c.indice);
    }
}

TEST(CalcoliParam, StrategieDalByte15)
{
    // ByteOpzioneBassa clears bits 0x30 and sets the option in them: 0xB4 with option 0 gives
    // 0x84, option 2 gives 0x20.
    EXPECT_EQ(ByteOpzioneBassa(0x30 | 0x84, 0), 0x84);
    EXPECT_EQ(ByteOpzioneBassa(0x84, 1), 0x94);
    EXPECT_EQ(ByteOpzioneBassa(0x94, 2), 0xA4);
    // ByteOpzioneAlta does the same for bits 0xC0: 0xC8 with option 1 gives 0x48.
    EXPECT_EQ(ByteOpzioneAlta(0xC8, 1), 0x48);
    EXPECT_EQ(ByteOpzioneAlta(0x08, 2), 0x88);

    struct CasoBassi {
        uint8_t b15;
        int opzione;
        bool liste;
    };
    // 0x30, both low bits set, shows option 2 with the rpm lists disabled.
    for (const CasoBassi& c : {CasoBassi{0x00, 0, false}, CasoBassi{0x10, 1, true}, CasoBassi{0x20, 2, true},
                               CasoBassi{0x30, 2, false}}) {
        const StatoBassi s = StatoStrategiaBassa(c.b15);
        EXPECT_EQ(s.opzione, c.opzione) << int(c.b15);
        EXPECT_EQ(s.listeGiri, c.liste) << int(c.b15);
    }
    // 0xC0 selects no high option and disables everything; tempoMortoBenz is empty so the page
    // leaves that list as it was.
    const StatoAlti c0 = StatoStrategiaAlta(0xC0);
    EXPECT_EQ(c0.opzione, -1);
    EXPECT_FALSE(c0.listeContributo);
    EXPECT_FALSE(c0.valoreContr);
    EXPECT_FALSE(c0.tempoMortoBenz.has_value());
    const StatoAlti c8 = StatoStrategiaAlta(0x80);
    EXPECT_EQ(c8.opzione, 2);
    EXPECT_TRUE(c8.listeContributo && c8.valoreContr && *c8.tempoMortoBenz);
    // 0x40 enables the contribution lists but neither the contribution value nor the petrol dead
    // time.
    const StatoAlti c4 = StatoStrategiaAlta(0x40);
    EXPECT_TRUE(c4.listeContributo);
    EXPECT_FALSE(c4.valoreContr || *c4.tempoMortoBenz);
}

TEST(CalcoliParam, ListeGenerate)
{
    const QStringList t = VociGenerate(96, 7200);
    // 7200 / 96 = 75 steps plus the 0 item gives 76.
    EXPECT_EQ(t.size(), 76);
    EXPECT_EQ(t.front(), "0");
    EXPECT_EQ(t[1], "96");
    EXPECT_EQ(t.back(), "7200");
    EXPECT_EQ(VociGenerate(96, 4800).size(), 51);
    EXPECT_EQ(VociGenerate(50, 750).size(), 16);
}

TEST(CalcoliParam, Lampade)
{
    // Arguments: byte 15, message-15 field 5, then the two live fields that light the lamps.
    auto l = StatoLampade(0x10, 0x00, 0x40, 0x00);
    EXPECT_TRUE(l[0].visibile && l[0].accesa);
    EXPECT_FALSE(l[1].visibile || l[2].visibile || l[3].visibile);
    l = StatoLampade(0x10, 0x00, 0x00, 0x00);
    EXPECT_TRUE(l[0].visibile && !l[0].accesa);
    l = StatoLampade(0xC0, 0x00, 0x20, 0x40);
    EXPECT_TRUE(l[1].visibile && l[1].accesa && l[2].visibile && l[2].accesa);
    EXPECT_FALSE(l[0].visibile);
    // Lamp 3 needs bit 0 of field 5; 0x10 alone leaves it hidden.
    l = StatoLampade(0x00, 0x10, 0, 0x10);
    EXPECT_FALSE(l[3].visibile);
    l = StatoLampade(0x00, 0x11, 0, 0x10);
    EXPECT_TRUE(l[3].visibile && l[3].accesa);
    l = StatoLampade(0xF0, std::nullopt, std::nullopt, std::nullopt); // short table: nothing lit
    EXPECT_FALSE(l[0].accesa || l[1].accesa || l[2].accesa || l[3].visibile);
}

TEST(CalcoliParam, LayoutNellaPagina)
{
    const int W = 16000, H = 9000;
    const Disposizione d = CalcolaLayoutParam(W, H, 330, 330, 2000, {330, 700, 1070, 1440, 1810}, 280);
    auto r = [&d](const QString& n) {
        for (const auto& [nome, rett] : d.controlli)
            if (nome == n)
                return rett;
        ADD_FAILURE() << n.toStdString();
        return QRect();
    };
    // A 150 margin on every side and a strip 780 high.
    EXPECT_EQ(r("FrmVisual"), QRect(150, 150, W - 300, 780));
    const QRect alti = r("FrmAltiRPM"), bassi = r("FrmBassiRPM"), adv = r("FrmParAdvanced");
    // 150 + 780 + 150 = 1080.
    EXPECT_EQ(alti.top(), 1080);
    // Two frames side by side share the width less three 150 margins.
    EXPECT_EQ(alti.width(), (W - 450) / 2);
    EXPECT_EQ(alti.bottom() + 1, H - 150);
    EXPECT_EQ(bassi.left(), alti.right() + 1 + 150);
    EXPECT_EQ(adv.top(), bassi.bottom() + 1 + 150);
    EXPECT_EQ(adv.bottom() + 1, H - 150);
    // Lamp k at 300 + k(w + 450 + L), its label 75 to its right and L wide.
    const int L = (W - 300 - 2100 - 4 * 330) / 4;
    // L = (16000 − 300 − 2100 − 1320) / 4 = 3070, so lamp 2 starts at 300 + 2 × (330 + 450 + 3070)
    // = 8000.
    EXPECT_EQ(r("ImgMaxMinCon2").left(), 300 + 2 * (330 + 450 + L));
    EXPECT_EQ(r("LblMaxMinCon2").left(), r("ImgMaxMinCon2").right() + 1 + 75);
    EXPECT_EQ(r("LblMaxMinCon2").width(), L);
    // The last list of each frame inside it.
    EXPECT_LE(r("CmbTempoMortoGas").bottom(), alti.height());
    EXPECT_LE(r("CmbNumIniettateRientro").bottom(), bassi.height());
    // The advanced frame's last list also ends inside its width.
    EXPECT_LE(r("cmb_maxp_isteresi_tinj").right(), adv.width());
}

} // namespace
