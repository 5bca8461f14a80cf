// The changeover-switch replica as a window: the blink clock on the fake
// clock, every LED written on every refresh, presses with real mouse events,
// and the face picture.
#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"
#include "support/Supporto.h"
#include "ui/live/FrmBar.h"
#include "ui/live/FrmCommutatore.h"
#include "ui/live/FrmCommutatoreLed.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Twips.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Fixture that gives each test fresh globals, a fake clock, sixteen messages of 60 zeros and an
// empty temporary base folder, and builds the switch window only when first asked for.
class FrmCommutatoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliScritture();
        // The values below are the ECU's, read in this connection.
        FonteValoriLive = FonteLive::Ecu;
        Pagine = ServiziPagine();
        indicatore = 0;
        // The hook is replaced by a counter, so a test can tell how many presses asked to start
        // the blink indicator.
        Pagine.FrmUpdate_AvviaLampeggio = [this] { ++indicatore; };
        // The blink clock reads this fake clock until TearDown passes nullptr.
        ImpostaOrologio(&orologio);
        // Every message has 60 zero values, so field 37 (key) and field 49 (LED state) exist and
        // read 0 unless a test resizes the live message.
        Messaggi.assign(16, Messaggio{});
        for (auto& m : Messaggi)
            m.Valore.assign(60, 0);
        ASSERT_TRUE(dir.isValid());
        // The base folder starts empty, so the face comes from the built-in picture unless a test
        // writes img/switch.bmp under it.
        CartellaBase = dir.path();
    }
    void TearDown() override
    {
        // The window is destroyed first, while the services and clock it was built with are still
        // set; then what SetUp changed is undone in reverse order.
        finestra.reset();
        Pagine = ServiziPagine();
        ImpostaOrologio(nullptr);
        ReimpostaGlobaliScritture();
        ReimpostaGlobaliCore();
    }

    // Built and shown lazily, so a test can first set the key field, the pending request, the
    // message size or the picture file that construction reads.
    FrmCommutatore& Finestra()
    {
        if (!finestra) {
            finestra = std::make_unique<FrmCommutatore>();
            finestra->show();
        }
        return *finestra;
    }

    // Field 37 of the live message: 1 for key on, 0 for key off.
    static void Chiave(bool accesa) { Messaggi[MsgLive].Valore[37] = accesa ? 1 : 0; }

    OrologioFinto orologio;
    QTemporaryDir dir;
    std::unique_ptr<FrmCommutatore> finestra;
    // Calls of the blink-start hook since the last SetUp.
    int indicatore = 0;
};

TEST_F(FrmCommutatoreTest, OrologioDiLampeggioEColoriAOgniRefresh)
{
    FrmCommutatore& f = Finestra();
    EXPECT_EQ(f.FaseLampeggio, 0);
    EXPECT_EQ(f.ShpLevAct[4]->Riempimento(), ColoreVB(LedVerde)); // green until the first refresh
    Messaggi[MsgLive].Valore[49] = 0x100 | 0x3; // LED 0 fast blink, LED 4 steady red
    // The fake clock is past its first switch time, so this first refresh moves the phase from 0
    // to 1, where fast-blink LED 0 is lit.
    Chiama(Pagine.FrmCommutatore_VisualizzaStatoCommutatore);
    EXPECT_EQ(f.FaseLampeggio, 1);
    EXPECT_EQ(f.ShpLevAct[0]->Riempimento(), ColoreVB(LedVerde));
    EXPECT_EQ(f.ShpLevAct[4]->Riempimento(), ColoreVB(LedRosso));
    EXPECT_EQ(f.ShpLevAct[3]->Riempimento(), ColoreVB(LedNero));

    // Exactly one period later is not past it; one microsecond more is.
    orologio.Avanza(200000);
    // Measured from the switching call, exactly 200000 µs on keeps phase 1 and 200001 µs gives
    // phase 2, where the fast blink is dark.
    f.VisualizzaStatoCommutatore();
    EXPECT_EQ(f.FaseLampeggio, 1);
    orologio.Avanza(1);
    f.VisualizzaStatoCommutatore();
    EXPECT_EQ(f.FaseLampeggio, 2);
    EXPECT_EQ(f.ShpLevAct[0]->Riempimento(), ColoreVB(LedNero));

    // Every call writes all seven fills and outlines, the outline as the fill.
    for (FormaCommutatore* led : f.ShpLevAct) {
        // Three refreshes so far (the Chiama and the two direct calls), each writing every fill
        // and outline once.
        EXPECT_EQ(led->ScrittureRiempimento, 3);
        EXPECT_EQ(led->ScrittureContorno, 3);
        EXPECT_EQ(led->Contorno(), led->Riempimento());
    }
}

// A clock held at 0 never gets past the first switch time of 0, so five refreshes leave phase 0,
// in which a blinking LED is dark.
TEST_F(FrmCommutatoreTest, UnOrologioCheDaZeroTieneLaFase0)
{
    orologio.t = 0;
    FrmCommutatore& f = Finestra();
    // 0x200 slow-blinks LED 0 and 0xC holds LED 3 steady green.
    Messaggi[MsgLive].Valore[49] = 0x200 | 0xC;
    for (int i = 0; i < 5; ++i)
        f.VisualizzaStatoCommutatore();
    EXPECT_EQ(f.FaseLampeggio, 0);
    EXPECT_EQ(f.ShpLevAct[0]->Riempimento(), ColoreVB(LedNero)); // blinking: dark
    EXPECT_EQ(f.ShpLevAct[3]->Riempimento(), ColoreVB(LedVerde)); // steady
}

TEST_F(FrmCommutatoreTest, SenzaCampo49TuttiSpenti)
{
    // 45 values leave out field 49, which turns every LED black.
    Messaggi[MsgLive].Valore.resize(45);
    FrmCommutatore& f = Finestra();
    f.VisualizzaStatoCommutatore();
    for (FormaCommutatore* led : f.ShpLevAct)
        EXPECT_EQ(led->Riempimento(), ColoreVB(LedNero));
}

// One row of the press table: button, modifiers, key field, slot before the press, enabled state
// and the expected outcome.
struct CasoPressione {
    const char* nome;
    Qt::MouseButton tasto;
    Qt::KeyboardModifiers modificatori;
    bool chiave;
    int32_t occupato;     // request already pending
    bool disabilitato;
    int32_t richiesta;    // expected slot afterwards
    bool premuto;         // pressed look while the button is down
};

TEST_F(FrmCommutatoreTest, PressioniConEventiVeri)
{
    // As the rows show, a pending request is never replaced; with a free slot any press with
    // Shift, key on or off and any other modifiers, queues the message-15 write; without Shift,
    // key on queues the changeover and key off queues nothing but still looks pressed; a disabled
    // window neither queues nor looks pressed.
    const std::vector<CasoPressione> casi{
        {"slot taken", Qt::LeftButton, Qt::NoModifier, true, RichiestaLeggiErrori, false, RichiestaLeggiErrori, false},
        {"slot taken, Shift", Qt::LeftButton, Qt::ShiftModifier, true, RichiestaLeggiErrori, false, RichiestaLeggiErrori,
         false},
        {"Shift, key on", Qt::LeftButton, Qt::ShiftModifier, true, 0, false, RichiestaScriviMessaggio15, false},
        {"Shift, key off", Qt::LeftButton, Qt::ShiftModifier, false, 0, false, RichiestaScriviMessaggio15, false},
        {"Ctrl+Shift", Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, false, 0, false,
         RichiestaScriviMessaggio15, false},
        {"Alt+Shift", Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, true, 0, false, RichiestaScriviMessaggio15,
         false},
        {"key on", Qt::LeftButton, Qt::NoModifier, true, 0, false, RichiestaCommutazione, true},
        {"key off", Qt::LeftButton, Qt::NoModifier, false, 0, false, 0, true},
        {"Ctrl alone", Qt::LeftButton, Qt::ControlModifier, true, 0, false, RichiestaCommutazione, true},
        {"right button", Qt::RightButton, Qt::NoModifier, true, 0, false, RichiestaCommutazione, true},
        {"middle button", Qt::MiddleButton, Qt::NoModifier, true, 0, false, RichiestaCommutazione, true},
        {"disabled", Qt::LeftButton, Qt::NoModifier, true, 0, true, 0, false},
        {"disabled, Shift", Qt::LeftButton, Qt::ShiftModifier, true, 0, true, 0, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // TearDown then SetUp per row, so each case gets fresh globals, a new window and a zeroed
        // hook counter.
        TearDown();
        SetUp();
        // A leftover list of a failed earlier write.
        ModificheMessaggio15 = ListaModifiche{Modifica{1, 6, 0}, Modifica{2, 7, 0}};
        Chiave(c.chiave);
        RichiestaPendente = c.occupato;
        FrmCommutatore& f = Finestra();
        f.setEnabled(!c.disabilitato);
        // Frame colour before the press, for rows where the press must not change it.
        const QColor cornice = f.ShpLevelS->Riempimento();
        const QPoint centro = f.ImgLogoS->rect().center();

        QTest::mousePress(f.ImgLogoS, c.tasto, c.modificatori, centro);
        EXPECT_EQ(RichiestaPendente, c.richiesta);
        EXPECT_EQ(f.ImgLogoS->Rilievo(), c.premuto);
        EXPECT_EQ(f.ShpLevelS->Riempimento(), c.premuto ? f.palette().color(QPalette::Button) : cornice);
        // The hook runs once only when the press put a new non-zero request in the slot.
        const bool nuova = c.richiesta != c.occupato && c.richiesta != 0;
        EXPECT_EQ(indicatore, nuova ? 1 : 0);
        if (c.richiesta == RichiestaScriviMessaggio15 && c.occupato == 0) {
            ASSERT_EQ(ModificheMessaggio15.size(), 1u);
            EXPECT_EQ(ModificheMessaggio15[0].Valore, 16);
            EXPECT_EQ(ModificheMessaggio15[0].Campo, 5);
            EXPECT_EQ(ModificheMessaggio15[0].Maschera, 16);
        } else {
            EXPECT_EQ(ModificheMessaggio15.size(), 2u);
        }

        // On release the raised look always goes, and the frame turns black unless the window is
        // disabled.
        QTest::mouseRelease(f.ImgLogoS, c.tasto, c.modificatori, centro);
        EXPECT_FALSE(f.ImgLogoS->Rilievo());
        EXPECT_EQ(f.ShpLevelS->Riempimento(), c.disabilitato ? cornice : QColor(Qt::black));
    }
}

TEST_F(FrmCommutatoreTest, SenzaCampo37UnaPressioneNonChiedeNulla)
{
    // Only 30 values, so field 37 is missing: the press queues nothing but still shows the pressed
    // look.
    Messaggi[MsgLive].Valore.resize(30);
    FrmCommutatore& f = Finestra();
    QTest::mousePress(f.ImgLogoS, Qt::LeftButton, Qt::NoModifier, f.ImgLogoS->rect().center());
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(f.ImgLogoS->Rilievo());
    QTest::mouseRelease(f.ImgLogoS, Qt::LeftButton, Qt::NoModifier, f.ImgLogoS->rect().center());
}

TEST_F(FrmCommutatoreTest, PressioneSuUnLedArrivaAllaFaccia)
{
    Chiave(true);
    FrmCommutatore& f = Finestra();
    const QPoint suLed = f.ShpLevAct[4]->geometry().center();
    // The window system gives a press to the child under the pointer.
    QWidget* sotto = f.childAt(suLed);
    ASSERT_TRUE(sotto);
    EXPECT_EQ(sotto, f.ImgLogoS);
}

TEST_F(FrmCommutatoreTest, FacciaIncorporataOFileDiAltraMisura)
{
    {
        FrmCommutatore& f = Finestra();
        EXPECT_EQ(f.ImgLogoS->Immagine().size(), QSize(77, 73));
        EXPECT_EQ(f.ImgLogoS->geometry(), QRect(Pixel(60), Pixel(135), 81, 77)); // 1215 x 1155 twips
        // The frame is the picture grown by 60 twips left and above and by 105 overall: x 60 − 60
        // = 0, y 135 − 60 = 75, 1215 + 105 = 1320, 1155 + 105 = 1260.
        EXPECT_EQ(RettangoloTwips(f.ShpLevelS->geometry()), QRect(0, 75, 1320, 1260));
        EXPECT_EQ(f.size(), QSize(88, 90));
        EXPECT_EQ(f.ShpLevelS->Riempimento(), QColor(Qt::black));
        EXPECT_FALSE(f.ImgLogoS->Rilievo());
    }
    std::vector<QRect> leds;
    // LED places with the built-in face, checked below to stay the same with a bigger picture.
    for (FormaCommutatore* led : finestra->ShpLevAct)
        leds.push_back(led->geometry());
    finestra.reset();

    // img/switch.bmp of another size: the picture and the frame follow it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("img")));
    QImage grande(100, 50, QImage::Format_RGB888);
    grande.fill(Qt::darkBlue);
    ASSERT_TRUE(grande.save(dir.filePath(QStringLiteral("img/switch.bmp")), "BMP"));
    FrmCommutatore& f = Finestra();
    EXPECT_EQ(f.ImgLogoS->Immagine().size(), QSize(100, 50));
    // The widget is the picture plus 4 pixels each way, as 77 × 73 gave 81 × 77.
    EXPECT_EQ(f.ImgLogoS->size(), QSize(104, 54));
    const QRect img = RettangoloTwips(f.ImgLogoS->geometry());
    EXPECT_EQ(RettangoloTwips(f.ShpLevelS->geometry()),
              QRect(img.x() - 60, img.y() - 60, img.width() + 105, img.height() + 105));
    for (size_t i = 0; i < leds.size(); ++i)
        EXPECT_EQ(f.ShpLevAct[i]->geometry(), leds[i]);

    // A file that is not a picture leaves the face as it is.
    ASSERT_TRUE(QFile(dir.filePath(QStringLiteral("img/rotto.bmp"))).open(QIODevice::WriteOnly));
    // An empty file and a missing file both fail to load, so the 100 × 50 picture stays.
    f.CaricaImgCommutatore(dir.filePath(QStringLiteral("img/rotto.bmp")));
    f.CaricaImgCommutatore(dir.filePath(QStringLiteral("img/manca.bmp")));
    EXPECT_EQ(f.ImgLogoS->Immagine().size(), QSize(100, 50));
}

TEST_F(FrmCommutatoreTest, RilascioTastoVaAGestioneF2SenzaShift)
{
    std::vector<std::pair<int, int>> visti;
    // Records each code and shift state the F2 handler receives.
    Pagine.GestioneTastoF2 = [&](int c, int s) { visti.emplace_back(c, s); };
    FrmCommutatore& f = Finestra();
    // QTest also releases Shift itself, which is why two releases reach the handler, both with
    // shift state 0.
    QTest::keyRelease(&f, Qt::Key_F2, Qt::ShiftModifier);
    // The Shift key's own release follows, also without the shift state.
    ASSERT_EQ(visti.size(), 2u);
    EXPECT_EQ(visti[0], std::make_pair(TastoF2, 0));
    EXPECT_EQ(visti[1].second, 0);

    // The visibility hook hides and shows the window.
    Chiama(Pagine.FrmCommutatore_Visibile, false);
    EXPECT_FALSE(f.isVisible());
    Chiama(Pagine.FrmCommutatore_Visibile, true);
    EXPECT_TRUE(f.isVisible());
}

} // namespace
