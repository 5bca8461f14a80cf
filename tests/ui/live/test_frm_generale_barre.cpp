// The injector bars of the general page: values, lengths, markers, rows in
// use and the drawing as pixels of the bar pictures.
#include "test_frm_generale_supporto.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// A page whose bar pictures are 2730 twips wide (182 pixels).
constexpr int LarghezzaPagina = 8280, AltezzaPagina = 7710;

class BarreProva : public GeneraleProva {
protected:
    void SetUp() override
    {
        GeneraleProva::SetUp();
        CreaPagina(LarghezzaPagina, AltezzaPagina);
        ASSERT_EQ(Twips(pagina->PctInjLoad[0]->width()), 2730);
        M(MsgStato, 1, 3);
        // The times below are the connected ECU's.
        FonteValoriLive = FonteLive::Ecu;
    }
    // Injector i + 1's petrol and gas times.
    static void Tempi(int i, int32_t benzina, int32_t gas)
    {
        M(MsgLive, 15 - i, benzina);
        M(MsgLive, 7 - i, gas);
    }
    bool RigaVisibile(int i) const
    {
        return !pagina->LblInjNum[i]->isHidden() && !pagina->LblInjTime[i]->isHidden() &&
               !pagina->LblInjTimeG[i]->isHidden() && !pagina->PctInjLoad[i]->isHidden();
    }
    bool RigaNascosta(int i) const
    {
        return pagina->LblInjNum[i]->isHidden() && pagina->LblInjTime[i]->isHidden() &&
               pagina->LblInjTimeG[i]->isHidden() && pagina->PctInjLoad[i]->isHidden();
    }
};

QColor Pixel(const QImage& img, int xTwips, int yTwips) { return img.pixelColor(::Pixel(xTwips), ::Pixel(yTwips)); }

} // namespace

TEST_F(BarreProva, TempiELunghezze)
{
    Tempi(0, 5000, 3456);
    Tempi(3, 25000, 30000);
    pagina->VisualizzazioneBarreTempoInj();
    EXPECT_EQ(pagina->LblInjTime[0]->text(), QStringLiteral("5,00"));
    EXPECT_EQ(pagina->LblInjTimeG[0]->text(), QStringLiteral("3,45"));
    EXPECT_EQ(pagina->LungBarraBenz[0], 546);
    EXPECT_EQ(pagina->LungBarraGas[0], 377);
    EXPECT_EQ(pagina->MarcaBenz[0], 546); // KBarre 10: the marker is the bar end
    EXPECT_EQ(pagina->MarcaGas[0], 377);
    EXPECT_EQ(pagina->LungBarraBenz[3], 2730);
    EXPECT_EQ(pagina->LungBarraGas[3], 3276);

    // On petrol the gas labels say nothing, the gas bars still follow.
    M(MsgStato, 1, 0);
    Tempi(0, 5000, 2000);
    pagina->VisualizzazioneBarreTempoInj();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pagina->LblInjTimeG[i]->text(), QStringLiteral(" - - ")) << i;
    EXPECT_EQ(pagina->LungBarraGas[0], 218);
    EXPECT_EQ(pagina->LblInjTime[0]->text(), QStringLiteral("5,00"));
}

TEST_F(BarreProva, MarcatoreLento)
{
    KBarre = 1;
    Tempi(0, 10000, 0);
    std::vector<int32_t> marche;
    for (int k = 0; k < 4; ++k) {
        pagina->VisualizzazioneBarreTempoInj();
        EXPECT_EQ(pagina->LungBarraBenz[0], 1092);
        marche.push_back(pagina->MarcaBenz[0]);
    }
    EXPECT_EQ(marche, (std::vector<int32_t>{109, 207, 296, 376}));
}

TEST_F(BarreProva, RigheInUso)
{
    M(MsgConfigurazione, 1, 8);
    for (int i = 0; i < 8; ++i)
        Tempi(i, 1000 * (i + 1), 500 * (i + 1));
    pagina->VisualizzazioneBarreTempoInj();
    const auto benz = pagina->LungBarraBenz;
    const auto marche = pagina->MarcaGas;
    const QString testo5 = pagina->LblInjTime[5]->text();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(RigaVisibile(i)) << i;

    // Four cylinders: rows 5 to 8 hidden, their values kept.
    M(MsgConfigurazione, 1, 4);
    for (int i = 0; i < 8; ++i)
        Tempi(i, 9000, 9000);
    pagina->VisualizzazioneBarreTempoInj();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(RigaVisibile(i), i < 4) << i;
    for (int i = 4; i < 8; ++i) {
        EXPECT_TRUE(RigaNascosta(i)) << i;
        EXPECT_EQ(pagina->LungBarraBenz[i], benz[i]) << i;
        EXPECT_EQ(pagina->MarcaGas[i], marche[i]) << i;
    }
    EXPECT_EQ(pagina->LblInjTime[5]->text(), testo5);

    struct Caso {
        int32_t cilindri;
        int righe;
    };
    for (const Caso& c : {Caso{0, 0}, Caso{-3, 0}, Caso{12, 8}, Caso{2147483647, 8}}) {
        M(MsgConfigurazione, 1, c.cilindri);
        pagina->VisualizzazioneBarreTempoInj();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(RigaVisibile(i), i < c.righe) << c.cilindri << " " << i;
    }
    // The hidden heading and the list stay hidden.
    EXPECT_TRUE(pagina->LblInjNum[8]->isHidden());
    EXPECT_TRUE(pagina->LblInjTime[8]->isHidden());
    EXPECT_TRUE(pagina->CmbSelzTipoBarre->isHidden());
}

TEST_F(BarreProva, PixelDellaBarra)
{
    Tempi(0, 5000, 3456);
    pagina->VisualizzazioneBarreTempoInj();
    const GeometriaBarra g = pagina->Barra;
    ASSERT_EQ(g, (GeometriaBarra{30, 15, 1395, 698}));
    const QImage img = pagina->PctInjLoad[0]->grab().toImage();
    ASSERT_EQ(img.width(), 182);
    const int su = (g.Alto + g.Mezzo) / 2, giu = (g.Mezzo + g.Basso) / 2;
    const QColor giallo(255, 255, 0), blu(0x31, 0x6A, 0xC5), nero(0, 0, 0), bianco(255, 255, 255);
    // Petrol half: body, the marker right after the bar end, white beyond.
    EXPECT_EQ(Pixel(img, 273, su), giallo);
    EXPECT_EQ(Pixel(img, 546 + 15, su), nero);
    EXPECT_EQ(Pixel(img, 546 + 37, su), blu);
    EXPECT_EQ(Pixel(img, 546 + 60, su), nero);
    EXPECT_EQ(Pixel(img, 546 + 300, su), bianco);
    EXPECT_EQ(Pixel(img, 2700, su), bianco);
    // Gas half: blue body, yellow marker core.
    EXPECT_EQ(Pixel(img, 188, giu), blu);
    EXPECT_EQ(Pixel(img, 377 + 37, giu), giallo);
    EXPECT_EQ(Pixel(img, 377 + 300, giu), bianco);
    // Lines: the petrol shadow along the top, the gas edge along the bottom.
    EXPECT_EQ(Pixel(img, 273, g.Alto), ColoreBGR(0xC0C0));
    EXPECT_EQ(Pixel(img, 188, g.Basso), nero);

    // A shorter bar next time: the old end is cleared to white.
    Tempi(0, 2000, 3456);
    pagina->VisualizzazioneBarreTempoInj();
    const QImage dopo = pagina->PctInjLoad[0]->grab().toImage();
    EXPECT_EQ(Pixel(dopo, 400, su), bianco);
    EXPECT_EQ(Pixel(dopo, 90, su), giallo);
}

TEST_F(BarreProva, ClicDellaListaPulisceECambiaFont)
{
    Tempi(0, 5000, 3456);
    pagina->VisualizzazioneBarreTempoInj();
    pagina->LblInjLoad[0]->show();
    pagina->CaricaLingua_Gen(); // refills and reselects the list: its click runs
    const QImage img = pagina->PctInjLoad[0]->Immagine();
    bool tuttoBianco = true;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            tuttoBianco = tuttoBianco && img.pixelColor(x, y) == QColor(255, 255, 255);
    EXPECT_TRUE(tuttoBianco);
    EXPECT_TRUE(pagina->LblInjLoad[0]->isHidden());
    EXPECT_EQ(pagina->LblInjTime[0]->font().pointSizeF(), 12);
    EXPECT_EQ(pagina->LblInjTimeG[7]->font().pointSizeF(), 12);

    // Below 7200 twips: 10 points; the layout puts the page's size back.
    DimFontSchede = 11;
    pagina->resize(pagina->width(), ::Pixel(7185));
    EXPECT_EQ(pagina->LblInjTime[0]->font().pointSizeF(), 11);
    EXPECT_EQ(pagina->Lbl[RigaCom]->font().pointSizeF(), 11);
    EXPECT_TRUE(pagina->Lbl[RigaCom]->font().bold());
    pagina->CaricaLingua_Gen();
    EXPECT_EQ(pagina->LblInjTime[0]->font().pointSizeF(), 10);
    EXPECT_EQ(pagina->Lbl[RigaCom]->font().pointSizeF(), 11);
}

TEST_F(BarreProva, LaPaginaSiDisponeAlRidimensionamento)
{
    pagina->resize(::Pixel(9645), ::Pixel(7710));
    EXPECT_EQ(pagina->FrmInjBar->geometry(), RettangoloPixel(90, 75, 5010, 7470));
    EXPECT_EQ(pagina->FrmStatus->geometry(), RettangoloPixel(5190, 75, 4335, 7470));
    EXPECT_EQ(pagina->Lbl[RigaCom]->geometry(), RettangoloPixel(510, 300, 3660, 420));
    EXPECT_EQ(pagina->PctInjLoad[0]->geometry(), RettangoloPixel(1695, 300, 3180, 1485));
    EXPECT_EQ(pagina->LblInjTime[0]->height(), ::Pixel(727));
    // A count of -1: the rows keep their height, the rest follows the size.
    M(MsgConfigurazione, 1, -1);
    pagina->resize(::Pixel(12000), ::Pixel(9000));
    EXPECT_EQ(pagina->PctInjLoad[0]->height(), ::Pixel(1485));
    EXPECT_EQ(pagina->FrmInjBar->width(), ::Pixel(MillesimiTwips(12000, 520)));
}

// Renders the page with the shipped dictionary and plausible live values
// into the folder named by GRAB_DIR (run on request: it checks nothing).
TEST_F(GeneraleProva, DISABLED_Fotografia)
{
    Lingue = ClsLingue();
    Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
    Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
    Lingue.LoadDizionario();
    DimFontSchede = 9;
    CreaPagina(15000, 9300);
    pagina->CaricaLingua_Gen(); // as the page selection does
    StatoEcu = 1;
    M(MsgConfigurazione, 1, 4);
    M(MsgStato, 1, 3);
    M(MsgStato, 2, 0x4 | 0x8 | 0x10);
    M(MsgStato, 9, 15000);
    M(MsgLive, 37, 0x1 | 0x2 | 0x4 | 0x10 | 0x20);
    M(MsgLive, 44, 0x40);
    M(MsgObd, 0, 1);
    MatSoglie[15] = 0x40 | 0x10 | 0x80;
    const int32_t benzina[4] = {4620, 4580, 4710, 4490}, gas[4] = {5870, 5790, 6010, 5720};
    KBarre = 3;
    for (int t = 0; t < 6; ++t) {
        for (int i = 0; i < 4; ++i) {
            M(MsgLive, 15 - i, benzina[i] + (t < 3 ? 2000 : 0));
            M(MsgLive, 7 - i, gas[i] + (t < 3 ? 2500 : 0));
        }
        pagina->VisualizzazioneBarreTempoInj();
        pagina->AggiornaStatoEcu();
    }
    const QString cartella = qEnvironmentVariable("GRAB_DIR", QStringLiteral("/tmp"));
    pagina->grab().save(cartella + "/frm_generale.png");
    FinestraExpertAperta = -1;
    FrmExpert* w = ApriFrmExpert(principale.get());
    w->AggiornaValori();
    w->grab().save(cartella + "/frm_expert.png");
    delete w;
}

TEST_F(BarreProva, RigheRidisposteQuandoCambiaIlNumeroDiCilindri)
{
    // Laid out for 4, the ECU then says 6: every row inside the frame, the
    // time labels keep the size the list chose.
    ASSERT_EQ(pagina->PctInjLoad[0]->height(), ::Pixel(1485));
    const QRect stato = pagina->FrmStatus->geometry();
    M(MsgConfigurazione, 1, 6);
    pagina->VisualizzazioneBarreTempoInj();
    const int R = 15 * (7470 / 7 / 15);
    EXPECT_EQ(pagina->PctInjLoad[0]->height(), ::Pixel(R));
    EXPECT_LE(pagina->PctInjLoad[5]->geometry().bottom(), pagina->FrmInjBar->height());
    EXPECT_EQ(pagina->Barra, GeometriaDaAltezza(R));
    EXPECT_EQ(pagina->FrmStatus->geometry(), stato);
    EXPECT_EQ(pagina->LblInjTime[0]->font().pointSizeF(), 12);
    // A count that gives no rows keeps them as they are.
    M(MsgConfigurazione, 1, -1);
    pagina->VisualizzazioneBarreTempoInj();
    EXPECT_EQ(pagina->PctInjLoad[0]->height(), ::Pixel(R));
}
