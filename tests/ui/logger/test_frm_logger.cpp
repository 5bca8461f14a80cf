// The logger page as a window: the channels as the files give them, a drawn
// trace in each channel's colour, the cursor readout on real mouse moves
// (without redrawing the chart), the buttons, the signal list and the
// visibility boxes, the scroll bar and a setup file that cannot be written.
#include "FixtureLogger.h"
#include "ui/logger/LayoutLogger.h"
#include "ui/logger/PctGrafico.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Twips.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

using LoggerPagina = FixtureLogger;

// Returns the whole file as bytes, or an empty array when it cannot be opened, so a missing setup
// file makes a later contains() check fail instead of throwing.
QByteArray Leggi(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// No OsciSetUp.ini exists in the test folder, so the page must take its eight channels from
// CanaliPredefiniti and write nothing until something changes.
TEST_F(LoggerPagina, StartsWithTheShippedChannelsWhenNoSetupFileExists)
{
    FrmLogger& p = Pagina();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p.CanaliLogger[i].Colore, CanaliPredefiniti()[i].Colore);
        EXPECT_FALSE(p.CanaliLogger[i].NomeSegnale.isEmpty()) << "every default field is in the signal list";
        EXPECT_TRUE(p.LblFreccia[i]->isVisible());
    }
    EXPECT_EQ(p.LblSignal[2]->text(), QStringLiteral("Gas pressure [x500]"));
    // The signal list is filled from the shipped list file but stays hidden until a label is
    // right-clicked.
    EXPECT_EQ(p.LstVar->count(), 40);
    EXPECT_FALSE(p.LstVar->isVisible());
    EXPECT_EQ(p.CmdZoomIn->toolTip(), QStringLiteral("Zoom in"));
    EXPECT_FALSE(QFile::exists(PathOsciSetUp)) << "nothing is written until a change";
}

TEST_F(LoggerPagina, ATraceIsDrawnInEachChannelsColour)
{
    FrmLogger& p = Pagina();
    // Each channel 300 twips (20 pixels) above its base line.
    std::array<int32_t, 8> zoom{};
    for (int v = 0; v < 8; ++v)
        zoom[v] = p.CanaliLogger[v].Zoom;
    // Each raw value is 300·1000/zoom, so value×zoom/1000 comes back to 300 twips; for example a
    // zoom of 500 gives 600. The OBD samples are all zero, in the same nine-values-per-sample
    // layout.
    p.MostraTraccia(TracciaSintetica(200, 50, [&](int, int v) { return 300 * 1000 / zoom[v]; }),
                    std::vector<int32_t>(200 * 9, 0));
    const QImage& img = p.Pct->Immagine();
    // Heights are handled in twips, as LineaBase works in twips, and only converted back with
    // Pixel to read the image.
    const int h = Twips(p.Pct->height());
    for (int v = 0; v < 8; ++v) {
        const int y = Pixel(LineaBase(h, p.CanaliLogger[v].Offset) - 300);
        for (int x : {30, 200, 400}) {
            // At each of three x positions the trace line has the channel's colour, and three
            // pixels above it the background is still black.
            EXPECT_EQ(QColor(img.pixel(x, y)), ColoreLogger(p.CanaliLogger[v].Colore)) << v << " at " << x;
            EXPECT_EQ(QColor(img.pixel(x, y - 3)), QColor(Qt::black)) << v << " at " << x;
        }
    }
    // The trace ends with its last sample (200 samples of 50 ms at 100 %).
    const int yFine = Pixel(LineaBase(h, p.CanaliLogger[0].Offset) - 300);
    // The last sample is at 199·50 = 9950 ms, drawn at 150 + 9950 twips; the pixel just before it
    // is trace colour and two pixels past it is background, so the line stops at the last sample.
    EXPECT_EQ(QColor(img.pixel(Pixel(150 + 199 * 50) - 1, yFine)), ColoreLogger(p.CanaliLogger[0].Colore));
    EXPECT_EQ(QColor(img.pixel(Pixel(150 + 199 * 50) + 2, yFine)), QColor(Qt::black));
    // The whole trace fits in one chart, so there is nothing to move forward to.
    EXPECT_FALSE(p.CmdNext->isEnabled());
}

TEST_F(LoggerPagina, MovingTheMouseReadsTheTraceWithoutRedrawingTheChart)
{
    FrmLogger& p = Pagina();
    p.MostraTraccia(TracciaSintetica(400, 50, [](int k, int) { return k; }), std::vector<int32_t>(400 * 9, 0));
    // Full redraws are counted before the mouse moves, so any repaint of the chart caused by the
    // cursor would show as a difference.
    const int ridisegni = p.Pct->RidisegniCompleti();
    // Pixel 100 is 1500 twips: 1350 ms; the step under it is sample 28's (1400 ms, from 1450 to 1550 twips).
    QTest::mouseMove(p.Pct, QPoint(100, 100));
    QApplication::processEvents();
    // 1350 ms is shown as minutes'seconds"milliseconds.
    EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'1\"350"));
    EXPECT_TRUE(p.LblSignal[7]->text().endsWith(QStringLiteral("\n28 rpm"))) << p.LblSignal[7]->text().toStdString();
    // Pixel 200 is 3000 twips, which is 2850 ms. By the same rule as above, that falls in sample
    // 58's step (2950 to 3050 twips), so channel 7, whose value is k, reads 58.
    QTest::mouseMove(p.Pct, QPoint(200, 120));
    QApplication::processEvents();
    EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'2\"850"));
    EXPECT_TRUE(p.LblSignal[7]->text().endsWith(QStringLiteral("\n58 rpm")));
    // No OBD reading at that sample: each bank reads as every box without a reading.
    EXPECT_EQ(p.LblObdVal->text(), QStringLiteral("Bank 1\n - - \nBank 2\n - - "));
    // The cursor is kept in twips: 200 px × 15.
    EXPECT_EQ(p.Pct->Cursore(), 3000);
    EXPECT_EQ(p.Pct->RidisegniCompleti(), ridisegni) << "the cursor is painted over the kept chart";
    // Left of the time origin nothing changes.
    QTest::mouseMove(p.Pct, QPoint(2, 120));
    QApplication::processEvents();
    EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'2\"850"));
}

TEST_F(LoggerPagina, ALanguageChangeRenamesTheChannelsAndTheReadoutAtOnce)
{
    FrmLogger& p = Pagina();
    p.MostraTraccia(TracciaSintetica(400, 50, [](int k, int) { return k; }), std::vector<int32_t>(400 * 9, 0));
    QTest::mouseMove(p.Pct, QPoint(100, 100));
    QApplication::processEvents();
    ASSERT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'1\"350"));
    const QString obdInglese = p.LblObdVal->text();

    // Switches to language 1 and calls the page's language hook, as the main window would.
    Lingue.SetIdLingua(1);
    Chiama(Pagine.FrmLogger_CaricaLingua);
    EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Tempo: 0'1\"350"));
    // Entries 15 and 16 of the logger section are the OBD words; replacing each language-0 text
    // with its language-1 text gives the expected readout.
    const int logger = Lingue.CercaMarcatore(QStringLiteral("[Frm_Logger]"));
    QString obdItaliano = obdInglese;
    for (int k : {15, 16})
        obdItaliano.replace(Lingue.VoceDizionario(0, logger + k), Lingue.VoceDizionario(1, logger + k));
    // Guards against a vacuous check: if the two languages had equal texts, the equality below
    // would prove nothing.
    EXPECT_NE(obdItaliano, obdInglese);
    EXPECT_EQ(p.LblObdVal->text(), obdItaliano);
    const auto lista = LeggiListaSegnali(PathOsciList);
    for (int r = 0; r < p.LstVar->count(); ++r)
        EXPECT_EQ(p.LstVar->item(r)->text(), EstraiNomeSegnale(lista[size_t(r)], 1)) << r;
    for (int i = 0; i < 8; ++i) {
        const QString nome = p.CanaliLogger[i].NomeSegnale;
        EXPECT_FALSE(nome.isEmpty());
        EXPECT_TRUE(p.LblSignal[i]->text().startsWith(nome + QStringLiteral(" [x"))) << p.LblSignal[i]->text().toStdString();
    }
    EXPECT_NE(p.CanaliLogger[2].NomeSegnale, QStringLiteral("Gas pressure"));
    EXPECT_TRUE(p.LblSignal[7]->text().endsWith(QStringLiteral("\n28 rpm"))) << "the value read stays";
    // The tooltip comes from entry 2 of the same section, so it follows the language.
    EXPECT_EQ(p.CmdZoomIn->toolTip(), Lingue.TestoSezione(QStringLiteral("[Frm_Logger]"), 2));

    // And back, as a page opened in English shows them.
    Lingue.SetIdLingua(0);
    Chiama(Pagine.FrmLogger_CaricaLingua);
    EXPECT_EQ(p.LblTime2->text(), QStringLiteral("Time: 0'1\"350"));
    EXPECT_EQ(p.LblObdVal->text(), obdInglese);
    EXPECT_TRUE(p.LblSignal[2]->text().startsWith(QStringLiteral("Gas pressure [x500]")));
}

// A trace is loaded so that the time buttons and the scroll bar have something to move over.
TEST_F(LoggerPagina, ButtonsChangeTheSelectedChannelAndAreStored)
{
    FrmLogger& p = Pagina();
    p.MostraTraccia(TracciaSintetica(2000, 50, [](int k, int) { return k % 50; }), std::vector<int32_t>(2000 * 9, 0));
    QTest::mouseClick(p.LblSignal[5], Qt::LeftButton); // reducer temperature, zoom 10000
    EXPECT_EQ(p.CanaleSelezionato, 5);
    QTest::mouseClick(p.CmdZoomIn, Qt::LeftButton);
    // One zoom-in step takes 10000 to 12000.
    EXPECT_EQ(p.CanaliLogger[5].Zoom, 12000);
    QTest::mouseClick(p.CmdDw, Qt::LeftButton);
    EXPECT_EQ(p.CanaliLogger[5].Offset, 67);
    TabellaCanali letti{};
    // Reads back the file the page wrote, proving each button change is stored at once.
    LeggiSetupCanali(PathOsciSetUp, letti);
    EXPECT_EQ(letti[5].Zoom, 12000);
    EXPECT_EQ(letti[5].Offset, 67);
    // The channel's arrow label moves with its offset.
    EXPECT_EQ(p.LblFreccia[5]->geometry().top(), Pixel(AltoFreccia(Twips(p.Pct->height()), 67)));

    // Time zoom: three steps in, then the button disables itself.
    for (int z : {50, 20, 10}) {
        QTest::mouseClick(p.CmdZin, Qt::LeftButton);
        EXPECT_EQ(p.Grafico.ZoomTempo, z);
    }
    EXPECT_FALSE(p.CmdZin->isEnabled());
    for (int z : {20, 50, 100}) {
        QTest::mouseClick(p.CmdZOut, Qt::LeftButton);
        EXPECT_EQ(p.Grafico.ZoomTempo, z);
    }
    EXPECT_FALSE(p.CmdZOut->isEnabled());

    // Forward and back cut to whole seconds, the scroll bar follows.
    const int32_t meta = int32_t(DividiArrotondaPari(int64_t(p.Grafico.XFineGrafico) * 50, 100));
    QTest::mouseClick(p.CmdNext, Qt::LeftButton);
    // The start is cut down to a whole second, for example 4250 ms becomes 4000 ms.
    EXPECT_EQ(p.Grafico.TempoInizioGrafico, meta / 1000 * 1000);
    // A start index counts 9 values per sample, so one scroll-bar unit (90 values) is 10 samples.
    EXPECT_EQ(p.ScrlTime->value(), p.Grafico.IndiceInizioGrafico / 90);
    QTest::mouseClick(p.CmdPrev, Qt::LeftButton);
    EXPECT_EQ(p.Grafico.TempoInizioGrafico, 0);
    EXPECT_EQ(p.Grafico.IndiceInizioGrafico, 0);

    // Spreading: every visible channel inside the chart.
    QTest::mouseClick(p.PctMostra[6], Qt::LeftButton);
    QTest::mouseClick(p.CmdReset, Qt::LeftButton);
    for (int i = 0; i < 8; ++i) {
        if (p.CanaliLogger[i].Visibile) {
            EXPECT_LT(p.CanaliLogger[i].Offset, 100);
        }
    }
}

TEST_F(LoggerPagina, SignalListAndVisibilityBoxes)
{
    FrmLogger& p = Pagina();
    // A right click opens the list level with the clicked label, with the channel's current signal
    // selected, and selects that channel.
    QTest::mouseClick(p.LblSignal[3], Qt::RightButton);
    ASSERT_TRUE(p.LstVar->isVisible());
    EXPECT_EQ(p.LstVar->currentItem()->text(), p.CanaliLogger[3].NomeSegnale);
    EXPECT_EQ(p.LstVar->geometry().top(), p.LblSignal[3]->geometry().top());
    EXPECT_EQ(p.CanaleSelezionato, 3);
    // Esc closes it.
    QTest::keyClick(p.LstVar, Qt::Key_Escape);
    EXPECT_FALSE(p.LstVar->isVisible());
    QTest::mouseClick(p.LblSignal[3], Qt::RightButton);
    // Engine speed is the 28th signal of the list.
    QListWidgetItem* giri = p.LstVar->findItems(QStringLiteral("Engine speed"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(giri);
    p.LstVar->scrollToItem(giri);
    // The click goes to the viewport at the item's centre, as a real mouse would, after scrolling
    // the item into view.
    QTest::mouseClick(p.LstVar->viewport(), Qt::LeftButton, {}, p.LstVar->visualItemRect(giri).center());
    EXPECT_FALSE(p.LstVar->isVisible());
    EXPECT_EQ(p.CanaliLogger[3].Campo, 32);
    EXPECT_EQ(p.CanaliLogger[3].Unita, QStringLiteral("rpm"));
    EXPECT_EQ(p.LblSignal[3]->text(), QStringLiteral("Engine speed [x1000]"));
    // The stored form is a [Var] section holding the channel index and then the field number, one
    // per CRLF line.
    EXPECT_TRUE(Leggi(PathOsciSetUp).contains("[Var]\r\n 3 \r\n 32 \r\n"));

    // The box toggles visibility only: it blanks the label and hides the arrow.
    QTest::mouseClick(p.PctMostra[1], Qt::LeftButton);
    EXPECT_FALSE(p.CanaliLogger[1].Visibile);
    EXPECT_EQ(p.LblSignal[1]->text(), QString());
    EXPECT_FALSE(p.LblFreccia[1]->isVisible());
    EXPECT_EQ(p.CanaleSelezionato, 3) << "the box does not select its channel";
    QTest::mouseClick(p.PctMostra[1], Qt::LeftButton);
    // A second click brings back the name with its zoom suffix.
    EXPECT_EQ(p.LblSignal[1]->text(), p.CanaliLogger[1].NomeSegnale + QStringLiteral(" [x100]"));
}

TEST_F(LoggerPagina, AnUnwritableSetupFileIsReportedOncePerRun)
{
    // A plain file named "file" sits where the setup file's folder should be, so every write to
    // that path fails.
    ASSERT_TRUE(ScriviFileProva(dir.filePath("file"), "x"));
    PathOsciSetUp = dir.filePath("file/OsciSetUp.ini");
    FrmLogger& p = Pagina();
    QTest::mouseClick(p.CmdZoomIn, Qt::LeftButton);
    QTest::mouseClick(p.CmdZoomIn, Qt::LeftButton);
    QTest::mouseClick(p.CmdUp, Qt::LeftButton);
    // Three failing writes raise a single message box.
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_TRUE(box.mostrati[0].testo.contains(PathOsciSetUp));
    // Two zoom-ins took channel 0 to 120 in memory even though nothing could be stored.
    EXPECT_EQ(p.CanaliLogger[0].Zoom, 120) << "the change holds for this run";
}

TEST_F(LoggerPagina, ScrollBarDragJumpsAndStepsMoveHalfAChart)
{
    FrmLogger& p = Pagina();
    p.MostraTraccia(TracciaSintetica(80000, 50, [](int k, int) { return k % 100; }),
                    std::vector<int32_t>(80000 * 9, 0));
    ASSERT_TRUE(p.ScrlTime->isVisible());
    // 80000 samples at 10 samples per scroll unit gives a maximum of 8000.
    EXPECT_EQ(p.ScrlTime->maximum(), 8000);
    // A drag: the label shows hours and minutes while the thumb moves, the
    // chart starts at the sample under the thumb on release.
    p.ScrlTime->setSliderDown(true);
    p.ScrlTime->setSliderPosition(7450);
    EXPECT_TRUE(p.LblTempoScroll->isVisible());
    // 7450 units are 74500 samples × 50 ms = 3725 s, which is 62 minutes, shown as hours'minutes.
    EXPECT_EQ(p.LblTempoScroll->text(), QStringLiteral("1'02"));
    p.ScrlTime->setSliderDown(false);
    EXPECT_FALSE(p.LblTempoScroll->isVisible());
    // The chart moves only on release: index 7450·90, time 7450·10·50 = 3725000 ms.
    EXPECT_EQ(p.Grafico.IndiceInizioGrafico, 7450 * 90);
    EXPECT_EQ(p.Grafico.TempoInizioGrafico, 3725000);
    // A step (arrow): half a chart, cut to whole seconds.
    const int32_t prima = p.Grafico.TempoInizioGrafico;
    const int32_t meta = int32_t(DividiArrotondaPari(int64_t(p.Grafico.XFineGrafico) * 50, 100));
    // An arrow step moves by half a chart and then cuts down to a whole second, while the bar
    // follows the new index.
    p.ScrlTime->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(p.Grafico.TempoInizioGrafico, (prima + meta) / 1000 * 1000);
    EXPECT_EQ(p.ScrlTime->value(), p.Grafico.IndiceInizioGrafico / 90);
    const int32_t dopo = p.Grafico.TempoInizioGrafico;
    p.ScrlTime->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(p.Grafico.TempoInizioGrafico, (dopo - meta) / 1000 * 1000);
    EXPECT_EQ(p.ScrlTime->value(), p.Grafico.IndiceInizioGrafico / 90);
}

TEST_F(LoggerPagina, KeysGoToTheMainWindowsHandler)
{
    FrmLogger& p = Pagina();
    std::vector<int> tasti;
    // F2 pressed on any page control is passed to the page hook, which here records the code it
    // receives.
    Pagine.GestioneTastoF2 = [&](int codice, int) { tasti.push_back(codice); };
    QTest::keyClick(p.CmdOpen, Qt::Key_F2);
    EXPECT_EQ(tasti, std::vector<int>{TastoF2});
}

TEST(LayoutLogger, ChartFillsThePageBesideTheColumn)
{
    // A 15000×9000-twip page; the chart ends 120 twips from the right edge and 180 twips from the
    // bottom.
    const LayoutLogger l = CalcolaLayoutLogger(15000, 9000, 300);
    EXPECT_EQ(l.pct.right() + 1, 15000 - 120);
    EXPECT_EQ(l.pct.bottom() + 1, 9000 - 180);
    QRect ultima;
    for (const auto& [nome, r] : l.controlli)
        if (nome == QLatin1String("LblObdVal"))
            ultima = r;
    // LblObdVal is taken as the last control in the column; it has to stay on the page and left of
    // the chart.
    EXPECT_LT(ultima.bottom(), 9000) << "the OBD lines fit under the channel column";
    EXPECT_LT(ultima.right(), l.pct.left());
}

} // namespace

namespace {

TEST_F(LoggerPagina, ToolbarCaptionsAreTextInThePagesFontAndFitTheirButtons)
{
    for (int dim : {9, 12}) {
        SCOPED_TRACE(dim);
        // Set before Pagina(), because the page reads DimFontSchede when it is built.
        DimFontSchede = dim;
        FrmLogger& p = Pagina();
        // The minus signs are U+2212, not hyphens.
        const std::pair<QToolButton*, QString> testi[] = {
            {p.CmdPrev, QStringLiteral("<<")},       {p.CmdZOut, QStringLiteral("T\u2212")},
            {p.CmdZin, QStringLiteral("T+")},        {p.CmdNext, QStringLiteral(">>")},
            {p.CmdZoomOut, QStringLiteral("Y\u2212")}, {p.CmdZoomIn, QStringLiteral("Y+")},
        };
        for (const auto& [b, testo] : testi) {
            SCOPED_TRACE(b->objectName().toStdString());
            // Drawn by the button in its own font, not shrunk with a picture.
            EXPECT_EQ(b->text(), testo);
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextOnly);
            // At the page's size, or smaller where the button needs it, never
            // below 7 points; bold; whole in its button with a margin.
            EXPECT_GE(b->font().pointSizeF(), 7);
            EXPECT_LE(b->font().pointSizeF(), dim);
            EXPECT_TRUE(b->font().bold());
            const QFontMetrics fm(b->font());
            // The caption fits inside the contents with 4 pixels to spare across and whole in
            // height.
            EXPECT_LE(fm.horizontalAdvance(testo), b->contentsRect().width() - 4);
            EXPECT_LE(fm.height(), b->contentsRect().height());
        }
    }
}

TEST_F(LoggerPagina, TimeLabelsStandClearOfTheEdgesAndTheCursorLeavesThemWhole)
{
    // The same checks at three window sizes.
    for (QSize dimensione : {QSize(1100, 640), QSize(1131, 600), QSize(1700, 900)}) {
        SCOPED_TRACE(dimensione.width());
        FrmLogger& p = Pagina(dimensione);
        p.MostraTraccia(TracciaSintetica(2000, 50, [](int k, int) { return k % 50; }), std::vector<int32_t>(2000 * 9, 0));
        // Testi lists each text the chart drew with its rectangle; the first one must be the time
        // origin.
        const QList<TestoDisegnato> testi = p.Pct->Testi();
        ASSERT_GE(testi.size(), 5);
        EXPECT_EQ(testi.front().testo, QStringLiteral("0s"));
        const QFontMetrics fm(p.Pct->font());
        // One space's width is the minimum clearance from either edge.
        const int blank = fm.horizontalAdvance(QLatin1Char(' '));
        for (const TestoDisegnato& t : testi) {
            SCOPED_TRACE(t.testo.toStdString());
            EXPECT_GE(t.rettangolo.left(), blank);
            EXPECT_LE(t.rettangolo.right() + 1, p.Pct->width() - blank);
            // Each rectangle is at least as wide as its text, so no label is clipped.
            EXPECT_GE(t.rettangolo.width(), fm.horizontalAdvance(t.testo));
        }
        // The cursor through the "0s" label, then away from every label: the
        // label's pixels are the same either way.
        const QRect zero = testi.front().rettangolo;
        // Puts the cursor through the middle of the "0s" label.
        p.VisualizzaValoriCursore(Twips(zero.center().x()));
        // The cursor is held in twips, so it is divided back to pixels to confirm it really
        // crosses the label.
        ASSERT_TRUE(zero.contains(int(p.Pct->Cursore()) / TwipsPerPixel, zero.center().y()));
        const QImage attraverso = p.Pct->grab(zero).toImage();
        // Half the chart width plus 7 twips is away from every label.
        p.VisualizzaValoriCursore(Twips(p.Pct->width() / 2) + 7);
        const QImage lontano = p.Pct->grab(zero).toImage();
        // Equal grabs mean the cursor overlay restores the label's pixels exactly.
        EXPECT_EQ(attraverso, lontano);
        pagina.reset();
    }
}

} // namespace
