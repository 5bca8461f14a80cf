// The status bar as a window: captions, fonts, layout through its hooks, and
// the refresh of its values from memory.
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ecu/Mappa.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmBarLayout.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTextLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString NV = QStringLiteral(" - - ");

class FrmBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliMappa();
        ReimpostaFiltroLive();
        Pagine = ServiziPagine();
        SeparatoreDecimale = QStringLiteral(",");
        ASSERT_TRUE(dir.isValid());
        Dizionario("[FrmBar]");
        DimFontSchede = 9;
        TabellaPiena();
        ValoriBase();
    }
    void TearDown() override
    {
        principale.reset();
        barra.reset();
        Pagine = ServiziPagine();
        DimFontSchede = 0;
        ReimpostaFiltroLive();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliCore();
    }

    void Dizionario(const QByteArray& marcatore)
    {
        QByteArray diz = "###\r\n#English\r\nTitle\r\n" + marcatore + "\r\n";
        for (int i = 1; i <= 11; ++i)
            diz += "Bar " + QByteArray::number(i) + "\r\n";
        CaricaDizionarioProva(dir.path(), diz);
    }

    static void TabellaPiena()
    {
        Messaggi.assign(16, Messaggio{});
        for (auto& m : Messaggi)
            m.Valore.assign(100, 0);
        MessaggioLiveFiltrato.Valore.assign(52, 0);
    }

    // Engine running on gas, valve open, OBD present and enabled on bank 1;
    // connected, with the live block read.
    static void ValoriBase()
    {
        StatoComunicazione = 2;
        Messaggi[MsgLive].Risposta = QByteArray(60, '\x01');
        FonteValoriLive = FonteLive::Ecu;
        auto& m1 = Messaggi[MsgLive].Valore;
        m1[32] = 2450;
        m1[37] = 0x3;
        m1[42] = 72;
        m1[43] = 38;
        m1[15] = 4120;
        m1[31] = 100;
        m1[7] = 5230;
        m1[23] = 24000;
        Messaggi[MsgStato].Valore[1] = 3;
        Messaggi[MsgStato].Valore[2] = 0x4;
        Messaggi[MsgConfigurazione].Valore[36] = 1800;
        Messaggi[MsgConfigurazione].Valore[47] = 2;
        Messaggi[MsgLambda].Valore[69] = 1;
        Messaggi[MsgLambda].Valore[70] = 0x1;
        auto& m12 = Messaggi[MsgObd].Valore;
        m12[0] = 1;
        m12[18] = 1;
        m12[19] = m12[20] = m12[21] = m12[22] = 1;
        m12[26] = m12[27] = 2;
        m12[30] = 136;
        m12[34] = 120;
        m12[38] = 128;
        m12[42] = 0;
        auto& f = MessaggioLiveFiltrato.Valore;
        f[33] = 1239;
        f[48] = 452;
        f[35] = 450;
        f[36] = 812;
    }

    // The bar's captions "Bar 1" .. "Bar 9", then the OBD caption's two lines.
    void DizionarioConTitoloObd(const QByteArray& obd)
    {
        QByteArray diz = "###\r\n#English\r\nTitle\r\n[FrmBar]\r\n";
        for (int i = 1; i <= 9; ++i)
            diz += "Bar " + QByteArray::number(i) + "\r\n";
        CaricaDizionarioProva(dir.path(), diz + obd + "\r\n");
    }

    FrmBar& Barra()
    {
        if (!barra) {
            barra = std::make_unique<FrmBar>();
            barra->resize(Pixel(15000), Pixel(1700));
        }
        return *barra;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> principale;
    std::unique_ptr<FrmBar> barra;
};

TEST_F(FrmBarTest, DidascalieDalDizionarioEIndicatoriDallaPaginaGenerale)
{
    QString lingua = QStringLiteral("EN");
    Pagine.FrmGenerale_TestoEtichetta = [&](const QString& nome) { return lingua + ":" + nome; };
    FrmBar& b = Barra();
    const std::vector<DidascaliaBarra*> didascalie{b.LblBarRpm, b.LblBarPre, b.LblBarVac, b.LblBarIpt, b.LblBarIGa,
                                                   b.LblBarlTVa, b.LblBarlTGa, b.LblBarLam, b.LblBarLam1};
    for (size_t i = 0; i < didascalie.size(); ++i)
        EXPECT_EQ(didascalie[i]->Testo(), QStringLiteral("Bar %1").arg(i + 1));
    EXPECT_EQ(b.LblShortTerm->Testo(), QStringLiteral("Bar 10\r\nBar 11"));
    EXPECT_EQ(b.LblMaxPwr->Testo(), QStringLiteral("EN:LblMaxPwr"));
    EXPECT_EQ(b.LblMinPwr->Testo(), QStringLiteral("EN:LblMinPwr"));
    EXPECT_EQ(b.LblContrib->Testo(), QStringLiteral("EN:LblContrib"));

    // A change of language copies the general page's captions as they are then.
    lingua = QStringLiteral("IT");
    Chiama(Pagine.FrmBar_CaricaLingua);
    EXPECT_EQ(b.LblContrib->Testo(), QStringLiteral("IT:LblContrib"));
}

TEST_F(FrmBarTest, IndicatoriCopiatiDalleEtichetteDellaPaginaGeneraleSenzaHook)
{
    // The main window creates the bar before the general page and loads it after.
    principale = std::make_unique<QWidget>();
    auto* b = new FrmBar(principale.get());
    auto* generale = new QWidget(principale.get());
    generale->setObjectName(QStringLiteral("FrmGenerale"));
    auto* lbl = new QLabel(QStringLiteral("Petrol contribution"), generale);
    lbl->setObjectName(QStringLiteral("LblContrib"));
    EXPECT_EQ(b->LblContrib->Testo(), QString());
    QMetaObject::invokeMethod(b, "Carica");
    EXPECT_EQ(b->LblContrib->Testo(), QStringLiteral("Petrol contribution"));
    EXPECT_EQ(b->LblMaxPwr->Testo(), QString()); // the page lacks it: left as it was
}

TEST_F(FrmBarTest, SenzaSezioneDidascalieVuote)
{
    Dizionario("[Other]");
    FrmBar& b = Barra();
    EXPECT_EQ(b.LblBarRpm->Testo(), QString());
    EXPECT_EQ(b.LblBarLam1->Testo(), QString());
    EXPECT_EQ(b.LblShortTerm->Testo(), QStringLiteral("\r\n"));
}

TEST_F(FrmBarTest, CaratteriDaDimFontSchede)
{
    FrmBar& b = Barra();
    b.resize(Pixel(15000), Pixel(3000)); // boxes tall enough for the size asked
    Chiama(Pagine.FrmBar_Form_Resize);
    EXPECT_EQ(b.LblBarRpm->font().pointSizeF(), 9);
    EXPECT_EQ(b.LblShortTerm->font().pointSizeF(), 9);
    EXPECT_EQ(b.TxtBarRpm->font().pointSizeF(), 13);
    const double riportata = QFontInfo(b.TxtBarRpm->font()).pointSizeF();
    for (int i = ElPre; i < NumCaselleSemplici; ++i)
        EXPECT_EQ(b.Casella(i)->font().pointSizeF(), riportata) << i;
    EXPECT_EQ(b.TxtPidVal->font().pointSizeF(), riportata - 1);

    // Bank 2 shown by a refresh: both OBD boxes at the caption size.
    Messaggi[MsgObd].Valore[84] = 1;
    b.VisulizzaBarraVariabili();
    ASSERT_FALSE(b.TxtPidBk2Val->isHidden());
    EXPECT_EQ(b.TxtPidVal->font().pointSizeF(), 9);
    EXPECT_EQ(b.TxtPidBk2Val->font().pointSizeF(), 9);
    EXPECT_TRUE(b.TxtBarRpm->font().bold());
}

TEST_F(FrmBarTest, LayoutApplicatoDaiSuoiHook)
{
    FrmBar& b = Barra();
    Chiama(Pagine.FrmBar_Form_Resize);
    // Nine plain boxes over 15000 twips: 1500 each, 150 apart.
    for (int i = 0; i < NumCaselleSemplici; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.Geometria().elementi[static_cast<size_t>(i)].left(), 150 + i * 1650);
        EXPECT_EQ(b.Casella(i)->geometry(), RettangoloPixel(b.Geometria().elementi[static_cast<size_t>(i)]));
        EXPECT_EQ(b.Didascalia(i)->x(), b.Casella(i)->x());
    }
    EXPECT_TRUE(b.PctFlag->isHidden());

    // Lambda boxes hidden: the rest close up; byte 15 &H44: the panel after them.
    Chiama(Pagine.FrmBar_LambdaVisibile, false);
    MatSoglie[15] = 0x44;
    Chiama(Pagine.FrmBar_StretchBarra);
    EXPECT_TRUE(b.TxtBarLam->isHidden());
    EXPECT_TRUE(b.LblBarLam1->isHidden());
    EXPECT_FALSE(b.PctFlag->isHidden());
    const QRect tga = b.Geometria().elementi[ElTGa];
    EXPECT_EQ(b.Geometria().elementi[ElFlag].left(), tga.left() + tga.width() + 150);
    EXPECT_EQ(b.Geometria().elementi[ElFlag].width(), tga.width());
    EXPECT_EQ(tga.width(), 1706); // (15000 - 9 x 150) / 8

    // &H04 (line mode only): the panel goes and leaves no room.
    MatSoglie[15] = 0x04;
    Chiama(Pagine.FrmBar_StretchBarra);
    EXPECT_TRUE(b.PctFlag->isHidden());
    EXPECT_EQ(b.Geometria().elementi[ElTGa].width(), 1971); // (15000 - 8 x 150) / 7 = 1971.4
}

// --- values ---------------------------------------------------------------------

struct Atteso {
    const char* casella;
    QString testo;
};

struct CasoValori {
    const char* nome;
    std::function<void()> prepara;
    std::vector<Atteso> attesi;
    int coloreGas = -1;       // expected &HBBGGRR of the gas text, -1 = not checked
    int evidenziato = -1;     // 0 petrol caption, 1 gas caption, 2 neither, -1 not checked
};

TEST_F(FrmBarTest, ValoriUnaTabella)
{
    auto& m1 = Messaggi[MsgLive].Valore;
    const std::vector<CasoValori> casi{
        {"key on", [] {},
         {{"TxtBarRpm", "2450"}, {"TxtBarPre", "1,23"}, {"TxtBarVac", "0,45"}, {"TxtBarLam", "0,450"},
          {"TxtBarlTVa", "72"}, {"TxtBarlTGa", "38"}, {"TxtBarLam1", "0,812"}, {"TxtBarIpt", "4,12"},
          {"TxtBarIGa", "5,23"}, {"TxtPidVal", "6,2  -6,2"}, {"TxtPidBk2Val", "0  -100"}},
         0x000000, 1},
        {"key off", [&] { m1[37] = 0x2; },
         {{"TxtBarRpm", NV}, {"TxtBarPre", NV}, {"TxtBarVac", NV}, {"TxtBarLam", NV}, {"TxtBarlTVa", "72"},
          {"TxtBarlTGa", "38"}, {"TxtBarLam1", NV}, {"TxtBarIpt", NV}, {"TxtBarIGa", NV}, {"TxtPidVal", NV},
          {"TxtPidBk2Val", NV}},
         -1, 2},
        {"key off on the errors page", [&] { m1[37] = 0; SchedaCorrente = 11; }, {{"TxtBarPre", "1,23"}}},
        {"valve closed", [&] { m1[37] = 0x1; }, {{"TxtBarPre", NV}, {"TxtBarVac", "0,45"}}},
        {"valve closed on the errors page", [&] { m1[37] = 0x1; SchedaCorrente = 11; }, {{"TxtBarPre", "1,23"}}},
        // (2 + 1) x 96 + 5230 = 5518.
        {"gas time leaves just the margin", [&] { m1[23] = 5518; }, {{"TxtBarIGa", "5,23"}}, 0x0000FF},
        {"one microsecond more", [&] { m1[23] = 5519; }, {{"TxtBarIGa", "5,23"}}, 0x000000},
        {"petrol plus correction at the minimum", [] { Messaggi[MsgConfigurazione].Valore[36] = 4220; }, {}, 0x000000},
        {"petrol plus correction below it", [] { Messaggi[MsgConfigurazione].Valore[36] = 4221; }, {}, 0x0000FF},
        {"fuel 1", [] { Messaggi[MsgStato].Valore[1] = 1; }, {{"TxtBarIGa", NV}}, 0x000000, 1},
        {"fuel 2", [] { Messaggi[MsgStato].Valore[1] = 2; }, {{"TxtBarIGa", NV}}, 0x000000, 1},
        {"petrol", [] { Messaggi[MsgStato].Valore[1] = 0; }, {{"TxtBarIGa", NV}}, 0x000000, 0},
        {"probe 2 kind only in the low nibble", [] { Messaggi[MsgLambda].Valore[70] = 0x30; }, {{"TxtBarLam1", NV}}},
        {"no probe 1", [] { Messaggi[MsgLambda].Valore[69] = 0; }, {{"TxtBarLam", NV}, {"TxtBarLam1", "0,812"}}},
        {"trims 255 and 0", [] { Messaggi[MsgObd].Valore[30] = 255; Messaggi[MsgObd].Valore[34] = 0; },
         {{"TxtPidVal", "99,2  -100"}}},
        {"PID 07 not supported", [] { Messaggi[MsgObd].Valore[20] = 0; }, {{"TxtPidVal", "6,2   - - "}}},
        {"no OBD data", [] { Messaggi[MsgObd].Valore[0] = 0; }, {{"TxtPidVal", NV}, {"TxtPidBk2Val", NV}}},
        {"negative temperature", [&] { m1[42] = -5; }, {{"TxtBarlTVa", "-5"}}},
        // Nothing read from the ECU: its zeros (or an earlier connection's
        // values) are no temperatures, whatever the flags left behind say.
        {"no live block read", [&] { FonteValoriLive = FonteLive::Nessuna; m1 = std::vector<int32_t>(100, 0); },
         {{"TxtBarRpm", NV}, {"TxtBarlTVa", NV}, {"TxtBarlTGa", NV}, {"TxtBarPre", NV}}},
        {"no live block read, errors page", [&] { FonteValoriLive = FonteLive::Nessuna; m1[37] = 0; SchedaCorrente = 11; },
         {{"TxtBarPre", NV}, {"TxtBarlTVa", NV}}},
        {"search ended in boot mode or on another version",
         [] { StatoComunicazione = 0; FonteValoriLive = FonteLive::Nessuna; },
         {{"TxtBarRpm", NV}, {"TxtBarlTVa", NV}, {"TxtBarlTGa", NV}, {"TxtBarIpt", NV}}, -1, 2},
        // The line lost: the key bit and every value of the last reading are
        // still in memory, none of them is shown.
        {"the ECU silent now", [] { FonteValoriLive = FonteLive::Nessuna; },
         {{"TxtBarRpm", NV}, {"TxtBarPre", NV}, {"TxtBarVac", NV}, {"TxtBarIpt", NV}, {"TxtBarIGa", NV},
          {"TxtBarlTVa", NV}, {"TxtBarlTGa", NV}, {"TxtBarLam", NV}, {"TxtBarLam1", NV}, {"TxtPidVal", NV},
          {"TxtPidBk2Val", NV}}, -1, 2},
        {"offline with a trace", [&] { StatoComunicazione = 4; FonteValoriLive = FonteLive::Traccia; m1[37] = 0; },
         {{"TxtBarlTVa", "72"}, {"TxtBarlTGa", "38"}}},
        {"offline without a trace", [&] { StatoComunicazione = 4; FonteValoriLive = FonteLive::Nessuna; },
         {{"TxtBarRpm", NV}, {"TxtBarlTVa", NV}, {"TxtBarlTGa", NV}}, -1, 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        TearDown();
        SetUp();
        c.prepara();
        FrmBar& b = Barra();
        b.VisulizzaBarraVariabili();
        for (const auto& a : c.attesi) {
            auto* casella = b.findChild<CasellaBarra*>(QString::fromLatin1(a.casella));
            ASSERT_TRUE(casella) << a.casella;
            EXPECT_EQ(casella->Testo().toStdString(), a.testo.toStdString()) << a.casella;
        }
        if (c.coloreGas >= 0)
            EXPECT_EQ(b.TxtBarIGa->ColoreTesto(), ColoreVB(static_cast<uint32_t>(c.coloreGas)));
        if (c.evidenziato >= 0) {
            EXPECT_EQ(b.LblBarIpt->Opaca(), c.evidenziato == 0);
            EXPECT_EQ(b.LblBarIGa->Opaca(), c.evidenziato == 1);
        }
    }
}

TEST_F(FrmBarTest, ColoriObdAnelloChiusoSoloConPid03)
{
    struct Caso {
        int stato, pid03;
        bool bianco;
    };
    for (const Caso& c : std::vector<Caso>{{2, 1, true}, {16, 1, true}, {1, 1, false}, {2, 0, false}, {4, 1, false}}) {
        SCOPED_TRACE(c.stato * 10 + c.pid03);
        Messaggi[MsgObd].Valore[26] = c.stato;
        Messaggi[MsgObd].Valore[18] = c.pid03;
        Barra().VisulizzaBarraVariabili();
        EXPECT_EQ(barra->TxtPidVal->Sfondo(), ColoreVB(c.bianco ? 0xFFFFFF : SfondoBarraObdAperto));
        EXPECT_EQ(barra->TxtPidVal->ColoreTesto(), ColoreVB(c.bianco ? 0x000000 : 0xFFFFFF));
    }
}

// The small bold texts on the bar's colours read at 4.5:1 or more: every box
// in its design colours, the gas caption and box while gas is in use, the
// OBD trims out of closed loop and with the key off, lambda 2.
TEST_F(FrmBarTest, TestiPiccoliSuiColoriDellaBarraSiLeggono)
{
    struct Coppia {
        std::string nome;
        QColor testo, sfondo;
    };
    std::vector<Coppia> coppie;
    FrmBar& b = Barra();
    auto tutte = [&](const std::string& stato) {
        for (CasellaBarra* c : b.findChildren<CasellaBarra*>())
            coppie.push_back({stato + " " + c->objectName().toStdString(), c->ColoreTesto(), c->Sfondo()});
        for (DidascaliaBarra* d : b.findChildren<DidascaliaBarra*>())
            if (d->Opaca())
                coppie.push_back({stato + " " + d->objectName().toStdString(), Qt::black, d->Sfondo()});
    };
    tutte("design");
    // The gas injectors short of time: the gas time's red digits, which the
    // gas blue held at 1.2:1, stand on a box of their own colour; (2 + 1) x 96
    // + 5230 = 5518.
    Messaggi[MsgLive].Valore[23] = 5518;
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtBarIGa->ColoreTesto(), ColoreVB(0x0000FF));
    EXPECT_NE(b.TxtBarIGa->Sfondo(), ColoreVB(SfondoBarraGas));
    tutte("gas time short");
    {
        // As drawn: the digits' ink on the box.
        b.TxtBarIGa->ImpostaTesto(QStringLiteral("8,88"));
        const QImage img = b.TxtBarIGa->grab().toImage();
        double piu = 1;
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x)
                piu = std::max(piu, RapportoContrasto(img.pixelColor(x, y), b.TxtBarIGa->Sfondo()));
        EXPECT_GE(piu, ContrastoMinimoTestoPiccolo);
    }
    Messaggi[MsgLive].Valore[23] = 5519; // one microsecond more: the box as designed
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtBarIGa->Sfondo(), ColoreVB(SfondoBarraGas));
    EXPECT_EQ(b.TxtBarIGa->ColoreTesto(), ColoreVB(0x000000));
    Messaggi[MsgLive].Valore[23] = 5518;
    b.VisulizzaBarraVariabili();
    Messaggi[MsgLive].Valore[37] = 0; // the key off with the warning on: no value, no warning
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtBarIGa->Sfondo(), ColoreVB(SfondoBarraGas));
    tutte("key off after the warning");
    Messaggi[MsgLive].Valore[37] = 0x3;
    Messaggi[MsgLive].Valore[23] = 24000;
    b.VisulizzaBarraVariabili();
    Messaggi[MsgObd].Valore[26] = Messaggi[MsgObd].Valore[27] = 1; // open loop
    b.VisulizzaBarraVariabili();
    tutte("gas, open loop");
    Messaggi[MsgStato].Valore[1] = 0;
    b.VisulizzaBarraVariabili();
    tutte("petrol");
    Messaggi[MsgLive].Valore[37] = 0;
    b.VisulizzaBarraVariabili();
    tutte("key off");
    EXPECT_TRUE(b.LblBarIGa->Sfondo() == ColoreVB(SfondoBarraGas));
    EXPECT_TRUE(b.TxtPidVal->Sfondo() == ColoreVB(SfondoBarraObdAperto));
    EXPECT_TRUE(b.TxtBarLam1->Sfondo() == ColoreVB(SfondoBarraLambda2));
    for (const Coppia& c : coppie)
        EXPECT_GE(RapportoContrasto(c.testo, c.sfondo), ContrastoMinimoTestoPiccolo)
            << c.nome << ": " << c.testo.name().toStdString() << " on " << c.sfondo.name().toStdString();
    EXPECT_GT(coppie.size(), 40u);
}

// The OBD caption's two lines are written for two boxes; over bank 1 alone it
// once showed only its middle ("D trim ST ; LT"), later it stacked into four
// lines with "2" alone. The title now shows whole, the name of bank 1 over its
// box on one line (bank 2's name goes with its box), inside the frame,
// standing on the box, at the largest size that fits.
TEST_F(FrmBarTest, DidascaliaObdInteraSopraIlSoloBanco1)
{
    DizionarioConTitoloObd("OBD trim ST ; LT (%)\r\nBank 1          Bank 2");
    FrmBar& b = Barra();
    b.VisulizzaBarraVariabili();
    ASSERT_FALSE(b.LblShortTerm->isHidden());
    ASSERT_TRUE(b.TxtPidBk2Val->isHidden());
    // The bar as the main window lays it out at 1024 x 768 and 1280 x 800.
    const struct {
        QSize barra;
        int dim;
    } casi[] = {{{905, 113}, 9}, {{1164, 118}, 12}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dim);
        DimFontSchede = c.dim;
        b.resize(c.barra);
        Chiama(Pagine.FrmBar_Form_Resize);
        const QRect g = b.LblShortTerm->geometry();
        const QFontMetrics fm(b.LblShortTerm->font());
        const QList<PezzoDidascalia> pezzi = b.LblShortTerm->Pezzi();
        ASSERT_EQ(pezzi.size(), 2);
        EXPECT_EQ(pezzi[0].testo, QStringLiteral("OBD trim ST\u00A0;\u00A0LT\u00A0(%)"));
        EXPECT_EQ(pezzi[1].testo, QStringLiteral("Bank 1"));
        for (const PezzoDidascalia& p : pezzi) {
            SCOPED_TRACE(p.testo.toStdString());
            const QRect r = fm.boundingRect(QRect(QPoint(), p.rettangolo.size()),
                                            Qt::AlignHCenter | (p.aCapo ? Qt::TextWordWrap : 0), p.testo);
            EXPECT_LE(r.width(), p.rettangolo.width() + 1);
            EXPECT_LE(r.height(), p.rettangolo.height() + 1);
            EXPECT_TRUE(QRect(QPoint(), g.size()).adjusted(-1, -1, 1, 1).contains(p.rettangolo));
        }
        EXPECT_FALSE(pezzi[1].aCapo) << "a bank's name never wraps";
        EXPECT_LE(b.LblShortTerm->font().pointSizeF(), c.dim);
        EXPECT_GE(b.LblShortTerm->font().pointSizeF(), DimMinimaDidascaliaObd);
        EXPECT_GE(g.top(), 0);
        EXPECT_LE(g.right(), b.Cornice->contentsRect().right());
        EXPECT_NEAR(g.bottom() + 1, b.TxtPidVal->geometry().top(), 1) << "standing on the box";
        EXPECT_NEAR(g.center().x(), b.TxtPidVal->geometry().center().x(), 1);
    }
}

TEST_F(FrmBarTest, CifreDelleCaselleLontaneDalBordo)
{
    FrmBar& b = Barra();
    // The bar as the main window lays it out at 1280 x 800 and 1366 x 768.
    for (const QSize barra : {QSize(1164, 118), QSize(1242, 113)}) {
        SCOPED_TRACE(barra.width());
        DimFontSchede = 12;
        b.resize(barra);
        Chiama(Pagine.FrmBar_Form_Resize);
        b.show();
        QApplication::processEvents();
        for (int i = ElRpm; i < NumCaselleSemplici; ++i) {
            CasellaBarra* c = b.Casella(i);
            c->ImpostaTesto(QStringLiteral("0123456789"));
            c->ImpostaSfondo(Qt::white);
            c->ImpostaColoreTesto(Qt::black);
            // The rows of the box's picture that hold ink of the digits.
            const QImage img = c->grab().toImage();
            int primo = -1, ultimo = -1;
            for (int y = 1; y < img.height() - 1; ++y)
                for (int x = 1; x < img.width() - 1; ++x)
                    if (qGray(img.pixel(x, y)) < 128) {
                        primo = primo < 0 ? y : primo;
                        ultimo = y;
                        break;
                    }
            ASSERT_GE(primo, 0) << i;
            const int margine = Pixel(MargineCifre) - 1;
            EXPECT_GE(primo, Pixel(BordoCasella) + margine) << i;
            EXPECT_LE(ultimo, img.height() - 1 - Pixel(BordoCasella) - margine) << i;
        }
    }
}

TEST_F(FrmBarTest, TitoloObdMaiACapoPrimaDiUnSegno)
{
    // At every width the caption may get, the title's lines as the painter
    // breaks them.
    const QFont f = Barra().LblShortTerm->font();
    for (const char* titolo : {"OBD trim ST ; LT (%)", "Correzione OBD BT ; LT (%)"}) {
        const QString t = IncollaSegni(QString::fromUtf8(titolo));
        for (int larghezza = 20; larghezza <= 400; ++larghezza) {
            QTextLayout l(t, f);
            l.beginLayout();
            for (QTextLine r = l.createLine(); r.isValid(); r = l.createLine())
                r.setLineWidth(larghezza);
            l.endLayout();
            for (int i = 0; i < l.lineCount(); ++i) {
                const QString riga = t.mid(l.lineAt(i).textStart(), l.lineAt(i).textLength()).trimmed();
                EXPECT_FALSE(riga.startsWith(QLatin1Char(';'))) << titolo << " at " << larghezza;
                EXPECT_NE(riga, QStringLiteral("(%)")) << titolo << " at " << larghezza;
                // The trims' pair reads as one: never broken between its halves.
                EXPECT_EQ(riga.contains(QStringLiteral("T\u00A0;")), riga.contains(QStringLiteral("LT")))
                    << titolo << " at " << larghezza;
            }
        }
    }
}

TEST_F(FrmBarTest, OgniDidascaliaAllaDimensioneCheLaSuaCasellaContiene)
{
    // The program's Italian captions, and one no box holds at the pages' size;
    // the OBD caption is long enough to need a smaller size of its own.
    QByteArray diz = "###\r\n#Italiano\r\nTitolo\r\n[FrmBar]\r\n";
    for (const char* t : {"Giri", "Pressione (bar)", "MAP (bar)", "Benzina (ms)", "Gas (ms)", "Riduttore (\xC2\xB0" "C)",
                          "Gas (\xC2\xB0" "C)", "Lambda 1 (V)", "Temperaturissimamente"})
        diz += QByteArray(t) + "\r\n";
    CaricaDizionarioProva(dir.path(), diz + "Correzionissimamente OBDOBDOBD BT ; LT (%)\r\nBanco 1          Banco 2\r\n");
    FrmBar& b = Barra();
    b.MostraLambda(true);
    b.VisulizzaBarraVariabili();
    ASSERT_FALSE(b.LblShortTerm->isHidden());
    // The bar as the main window lays it out at 1280 x 800, 1366 x 768 and 1920 x 1080.
    const struct {
        QSize barra;
        int dim;
    } casi[] = {{{1164, 118}, 9}, {{1164, 118}, 12}, {{1250, 113}, 10}, {{1800, 140}, 12}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dim);
        DimFontSchede = c.dim;
        b.resize(c.barra);
        Chiama(Pagine.FrmBar_Form_Resize);
        for (int i = 0; i < NumCaselleSemplici; ++i) {
            const DidascaliaBarra* d = b.Didascalia(i);
            SCOPED_TRACE(d->Testo().toStdString());
            const double punti = d->font().pointSizeF();
            // Its lines at a size, each word whole: the widest word and the
            // height of the wrapped text.
            const auto ingombro = [&](double p) {
                QFont f = d->font();
                f.setPointSizeF(p);
                const QFontMetrics fm(f);
                QSize s = fm.boundingRect(QRect(QPoint(), d->size()), Qt::AlignHCenter | Qt::TextWordWrap, d->Testo())
                              .size();
                for (const QString& parola : d->Testo().split(QLatin1Char(' ')))
                    s.setWidth(std::max(s.width(), fm.horizontalAdvance(parola)));
                return s;
            };
            EXPECT_LE(punti, c.dim);
            EXPECT_GE(punti, DimMinimaDidascaliaObd);
            const QSize a = ingombro(punti);
            if (punti == DimMinimaDidascaliaObd && (a.width() > d->width() || a.height() > d->height()))
                continue; // not even the least size holds it (the one long word)
            EXPECT_LE(a.width(), d->width() + 1);
            EXPECT_LE(a.height(), d->height() + 1);
            // The largest that fits: one point more would not.
            if (punti < c.dim) {
                const QSize piu = ingombro(punti + 1);
                EXPECT_TRUE(piu.width() > d->width() || piu.height() > d->height());
            }
        }
        // The short captions keep the pages' size beside the shrunk OBD one.
        ASSERT_LT(b.LblShortTerm->font().pointSizeF(), c.dim);
        EXPECT_EQ(b.Didascalia(ElRpm)->font().pointSizeF(), c.dim);
        EXPECT_EQ(b.Didascalia(ElIGa)->font().pointSizeF(), c.dim);
    }
}

TEST_F(FrmBarTest, ObdScrittoSoloAlCambioERelayoutSoloQuandoUnaCasellaAppare)
{
    FrmBar& b = Barra();
    Messaggi[MsgObd].Valore[84] = 1;
    const int resizePrima = b.ConteggioFormResize;
    b.VisulizzaBarraVariabili();
    // Bank 1 with its caption, then bank 2: one relayout each.
    EXPECT_EQ(b.ConteggioFormResize - resizePrima, 2);
    EXPECT_FALSE(b.TxtPidVal->isHidden());
    EXPECT_FALSE(b.LblShortTerm->isHidden());
    EXPECT_FALSE(b.TxtPidBk2Val->isHidden());
    // The OBD caption now spans both boxes, centred over them.
    const QRect didascalia = b.LblShortTerm->geometry();
    EXPECT_LT(didascalia.left(), b.TxtPidVal->geometry().left());
    EXPECT_GT(didascalia.right(), b.TxtPidBk2Val->geometry().right());
    EXPECT_NEAR(didascalia.center().x(), (b.TxtPidVal->geometry().left() + b.TxtPidBk2Val->geometry().right()) / 2.0, 1);

    const int resize = b.ConteggioFormResize;
    const int visibilita = b.ScrittureVisibilita;
    const int testoObd = b.TxtPidVal->ScrittureTesto;
    const int sfondoObd = b.TxtPidVal->ScrittureSfondo;
    const int testoRpm = b.TxtBarRpm->ScrittureTesto;
    const int coloreGas = b.TxtBarIGa->ScrittureColoreTesto;
    const int stile = b.LblBarIGa->ScrittureStile;
    for (int i = 0; i < 10; ++i)
        b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.ConteggioFormResize, resize);
    EXPECT_EQ(b.ScrittureVisibilita, visibilita);
    EXPECT_EQ(b.TxtPidVal->ScrittureTesto, testoObd);
    EXPECT_EQ(b.TxtPidVal->ScrittureSfondo, sfondoObd);
    // The plain boxes, the gas colour and the fuel captions: every tick.
    EXPECT_EQ(b.TxtBarRpm->ScrittureTesto - testoRpm, 10);
    EXPECT_EQ(b.TxtBarIGa->ScrittureColoreTesto - coloreGas, 10);
    EXPECT_EQ(b.LblBarIGa->ScrittureStile - stile, 10);

    // A changed trim is written once; OBD disabled hides bank 1 and its caption.
    Messaggi[MsgObd].Valore[30] = 140;
    b.VisulizzaBarraVariabili();
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtPidVal->ScrittureTesto, testoObd + 1);
    Messaggi[MsgStato].Valore[2] = 0;
    b.VisulizzaBarraVariabili();
    EXPECT_TRUE(b.TxtPidVal->isHidden());
    EXPECT_TRUE(b.LblShortTerm->isHidden());
    EXPECT_EQ(b.ConteggioFormResize, resize + 1);
}

TEST_F(FrmBarTest, SenzaDatiObdOChiaveSpentaLaVisibilitaResta)
{
    FrmBar& b = Barra();
    b.VisulizzaBarraVariabili();
    ASSERT_FALSE(b.TxtPidVal->isHidden());
    const QColor sfondo = b.TxtPidVal->Sfondo();
    // No OBD data with the key on: texts only.
    Messaggi[MsgObd].Valore[0] = 0;
    Messaggi[MsgStato].Valore[2] = 0;
    const int resize = b.ConteggioFormResize;
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtPidVal->Testo(), NV);
    EXPECT_EQ(b.TxtPidVal->Sfondo(), sfondo);
    EXPECT_FALSE(b.TxtPidVal->isHidden());
    EXPECT_EQ(b.ConteggioFormResize, resize);

    // Key off: red with white text, written once; still shown.
    Messaggi[MsgLive].Valore[37] = 0;
    b.VisulizzaBarraVariabili();
    const int scritture = b.TxtPidVal->ScrittureSfondo;
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtPidVal->Sfondo(), ColoreVB(SfondoBarraObdAperto));
    EXPECT_EQ(b.TxtPidVal->ColoreTesto(), ColoreVB(0xFFFFFF));
    EXPECT_EQ(b.TxtPidVal->ScrittureSfondo, scritture);
    EXPECT_FALSE(b.TxtPidVal->isHidden());

    // OBD enabled but the key off: a fresh bar keeps its OBD boxes hidden.
    barra.reset();
    Messaggi[MsgObd].Valore[0] = 1;
    Messaggi[MsgStato].Valore[2] = 0x4;
    Barra().VisulizzaBarraVariabili();
    EXPECT_TRUE(barra->TxtPidVal->isHidden());
}

TEST_F(FrmBarTest, IndicatoriMostratiDalByte15EAccesiDaiFlag)
{
    FrmBar& b = Barra();
    struct Caso {
        uint8_t byte15;
        bool min, max, contrib;
    };
    for (const Caso& c : std::vector<Caso>{{0x10, true, false, false}, {0x20, true, false, false},
                                           {0x40, false, true, false}, {0x80, false, false, true},
                                           {0x0F, false, false, false}}) {
        SCOPED_TRACE(int(c.byte15));
        MatSoglie[15] = c.byte15;
        b.VisulizzaBarraVariabili();
        EXPECT_EQ(!b.ImgMinPwr->isHidden(), c.min);
        EXPECT_EQ(!b.LblMinPwr->isHidden(), c.min);
        EXPECT_EQ(!b.ImgMaxPwr->isHidden(), c.max);
        EXPECT_EQ(!b.ImgContrib->isHidden(), c.contrib);
        EXPECT_EQ(!b.LblContrib->isHidden(), c.contrib);
    }

    // Lit and unlit pictures, each assigned only when it changes.
    MatSoglie[15] = 0xF0;
    Messaggi[MsgLive].Valore[37] = 0x1 | 0x40;
    Messaggi[MsgLive].Valore[44] = 0;
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.ImgMinPwr->Chiave(), b.ImgOn->Chiave());
    EXPECT_EQ(b.ImgMaxPwr->Chiave(), b.ImgOff->Chiave());
    EXPECT_EQ(b.ImgContrib->Chiave(), b.ImgOff->Chiave());
    const int scritture = b.ImgMinPwr->ScrittureImmagine;
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.ImgMinPwr->ScrittureImmagine, scritture);
    Messaggi[MsgLive].Valore[37] = 0x1 | 0x20;
    Messaggi[MsgLive].Valore[44] = 0x40;
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.ImgMinPwr->Chiave(), b.ImgOff->Chiave());
    EXPECT_EQ(b.ImgMaxPwr->Chiave(), b.ImgOn->Chiave());
    EXPECT_EQ(b.ImgContrib->Chiave(), b.ImgOn->Chiave());
    EXPECT_FALSE(b.ImgOn->Immagine().isNull());
    EXPECT_FALSE(b.ImgOff->Immagine().isNull());
}

TEST_F(FrmBarTest, CampiMancantiMostranoNonValidoMaiZero)
{
    // A table with a short live message and without messages 11 and 12.
    Messaggi[MsgLive].Valore.resize(40);
    Messaggi.resize(11);
    MessaggioLiveFiltrato.Valore.resize(34);
    FrmBar& b = Barra();
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtBarRpm->Testo(), QStringLiteral("2450"));
    EXPECT_EQ(b.TxtBarPre->Testo(), QStringLiteral("1,23"));
    EXPECT_EQ(b.TxtBarVac->Testo(), NV);
    EXPECT_EQ(b.TxtBarlTVa->Testo(), NV);
    EXPECT_EQ(b.TxtBarLam->Testo(), NV);
    EXPECT_EQ(b.TxtPidVal->Testo(), NV);

    // Without field 37 the key counts as off.
    Messaggi[MsgLive].Valore.resize(30);
    b.VisulizzaBarraVariabili();
    EXPECT_EQ(b.TxtBarRpm->Testo(), NV);
}

} // namespace
