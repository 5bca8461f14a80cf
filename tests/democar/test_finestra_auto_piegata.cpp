// The demo car's window stays above the program, so it must hide none of
// the program's texts while a fitter works: docked, it is folded to a strip
// at the screen's right edge, in the band the main window leaves empty, and
// opens while the pointer is over it. Its own texts are whole, its greyed
// texts read at 3:1 or more.
#include "ui/FixtureMdi.h"

#include "core/Avvio.h"
#include "sim/democar/CanaleAuto.h"
#include "sim/democar/FinestraAuto.h"
#include "sim/democar/PosizioneAuto.h"
#include "support/Inchiostro.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/TestiDisegnati.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QList<QSize> Schermi = {QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)};

// The window manager's title bar above the maximised main window: none (a
// bare X display) to a tall one.
const QList<int> BarreTitolo = {0, 20, 30, 37};

QRect Pixel(const RettTwips& r, const QPoint& origine)
{
    // Twips to pixels at 15 twips a pixel, the rectangle's last pixel
    // included (a partial pixel is drawn).
    return QRect(origine.x() + r.Left / 15, origine.y() + r.Top / 15, (r.Width + 14) / 15 + 1, (r.Height + 14) / 15 + 1);
}

// The strip, by the docking arithmetic alone, at every screen and title
// bar: inside the screen, at its right edge, level with the opened window
// (the pointer that opens it stands over what opens), and clear of every
// window of the main window that holds texts as the main window's own
// layout places them: the tab strip's tabs, the pages with their frame and
// shadow, the status bar.
TEST(FinestraAutoPiegata, TheStripLiesInTheBandTheMainWindowLeavesEmpty)
{
    AssicuraApplicazione();
    CarChannel canale(QString{});
    CarWindow finestra(canale);
    EXPECT_LE(democar::StripWidth, democar::FreeRightBand - 2);
    for (const QSize schermo : Schermi) {
        for (const int titolo : BarreTitolo) {
            SCOPED_TRACE(testing::Message() << schermo.width() << "x" << schermo.height() << " title " << titolo);
            const QRect disponibile(QPoint(0, 0), schermo);
            const QRect aperta =
                democar::dockedGeometry(disponibile, finestra.size(), democar::keepClear(disponibile));
            const QRect piegata = democar::foldedGeometry(disponibile, aperta, democar::StripWidth, 90);
            EXPECT_TRUE(disponibile.contains(piegata));
            EXPECT_EQ(piegata.right(), disponibile.right());
            EXPECT_EQ(piegata.width(), democar::StripWidth);
            EXPECT_TRUE(aperta.contains(piegata)) << "the strip opens into the window under the pointer";

            const QPoint cliente(0, titolo);
            const QSize twips(schermo.width() * 15, (schermo.height() - titolo) * 15);
            const EsitoLayout l = LayoutPrincipale(twips.width(), twips.height(), {}, 0);
            ASSERT_TRUE(l.eseguito);
            for (FinestraLayout f : {LayFrmGenerale, LayOmbraPagina, LayCornicePagina, LayFrmBar, LayFrmTuning,
                                     LayFrmMisc, LayFrmLogger, LayFrmFirmware, LayFrmAutoTuning, LayFrmMatrix}) {
                const QRect r = Pixel(l.finestre[f], cliente);
                EXPECT_FALSE(r.intersects(piegata)) << f << ": ends at x " << r.right();
                EXPECT_GE(schermo.width() - 1 - r.right(), democar::FreeRightBand - 1) << f;
            }
            // The tab strip: six tabs a row at most, each at most its widest.
            const RettTwips schede = l.finestre[LayFrmSchermate];
            const int fineSchede = (schede.Left + 6 * LarghezzaMassimaScheda(schede.Width)) / 15 + 1;
            EXPECT_LT(fineSchede, piegata.left());
        }
    }
}

// What a fitter reads in a window: where each visible text of it is drawn,
// in the window's coordinates.
struct TestoVisto {
    QString nome;
    QRect dove;
};

QList<TestoVisto> TestiVisibili(QWidget* finestra)
{
    QList<TestoVisto> testi;
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        auto in = [&](const QRect& r) { return QRect(w->mapTo(finestra, r.topLeft()), r.size()); };
        const QString nome = w->objectName() + QLatin1Char('/') + QLatin1String(w->metaObject()->className());
        if (auto* d = qobject_cast<TestiDisegnati*>(w))
            for (const TestoDisegnato& t : d->Testi())
                if (!t.testo.isEmpty())
                    testi.append({nome + QLatin1Char(' ') + t.testo, in(t.rettangolo)});
        if (const auto* l = qobject_cast<const QLabel*>(w)) {
            if (!l->text().isEmpty())
                testi.append({nome + QLatin1Char(' ') + l->text(),
                              in(l->fontMetrics().boundingRect(
                                  l->contentsRect(), int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0),
                                  l->text()))});
        } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (!g->title().isEmpty())
                testi.append({nome + QLatin1Char(' ') + g->title(),
                              in(QRect(0, 0, g->fontMetrics().horizontalAdvance(g->title()) + 20,
                                       g->fontMetrics().height()))});
        } else if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)
                   || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractItemView*>(w)) {
            testi.append({nome, in(w->rect())});
        }
    }
    return testi;
}

class FinestraAutoSopraIlProgramma : public FixtureMdi {};

// The real main window on the shipped data, at each screen, with each
// page in front and with the port search over the pages: the folded window
// docked on that screen lies over none of their texts.
TEST_F(FinestraAutoSopraIlProgramma, FoldedItHidesNoTextOfAnyPage)
{
    const PassiAvvio passi = PassiAvvioProgramma();
    CartellaBase = QStringLiteral(APP_DIR);
    passi.Percorsi();
    passi.CaricaFileScale();
    passi.TabellaMessaggi();
    passi.TabelleTipi();
    passi.FattoriK();
    QTemporaryDir lingua;
    ASSERT_TRUE(lingua.isValid());
    ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(lingua.path()));
    RegistroBox box;
    Carica();
    mdi->show();

    CarChannel canale(QString{});
    CarWindow finestra(canale);
    finestra.show();
    // Each screen bare, and the smallest below a title bar (the pages lower
    // by its height, the main window shorter by it).
    const QList<std::pair<QSize, int>> casi = {
        {Schermi[0], 0}, {Schermi[0], 30}, {Schermi[1], 0}, {Schermi[2], 0}};
    for (const auto& [schermo, titolo] : casi) {
        {
            SCOPED_TRACE(testing::Message() << schermo.width() << "x" << schermo.height() << " title " << titolo);
            const QRect disponibile(QPoint(0, 0), schermo);
            mdi->resize(schermo.width(), schermo.height() - titolo);
            QApplication::processEvents();
            finestra.dock(disponibile);
            ASSERT_TRUE(finestra.isFolded());
            EXPECT_EQ(finestra.geometry(), finestra.foldedGeometry());
            const QRect piegata = finestra.geometry();
            int visti = 0, copertiAperta = 0;
            auto controlla = [&](const QString& dove) {
                for (const TestoVisto& t : TestiVisibili(mdi.get())) {
                    ++visti;
                    const QRect r = t.dove.translated(0, titolo);
                    copertiAperta += r.intersects(finestra.openedGeometry());
                    EXPECT_FALSE(r.intersects(piegata)) << dove.toStdString() << ": " << t.nome.toStdString()
                                                        << " at x " << r.left() << ".." << r.right();
                }
            };
            for (int id : {SchedaGenerale, SchedaLogger, SchedaConfigurazione, SchedaIniettori, SchedaLivello,
                           SchedaTaratura, SchedaRetta, SchedaCompensazioni, SchedaMisc, SchedaErrori,
                           SchedaMatrice, SchedaFirmware, SchedaLambda, SchedaMappeAdattive, SchedaObd,
                           SchedaParametri, SchedaService, SchedaSequenza, SchedaMatriceSemplice}) {
                mdi->SelezioneScheda(id);
                QApplication::processEvents();
                controlla(QStringLiteral("page %1").arg(id));
            }
            // The port search, across the whole window over the page.
            mdi->SelezioneScheda(SchedaGenerale);
            ASSERT_TRUE(Finestre.FrmRicercaPorta);
            Finestre.FrmRicercaPorta->show();
            Finestre.FrmRicercaPorta->raise();
            QApplication::processEvents();
            controlla(QStringLiteral("port search"));
            Finestre.FrmRicercaPorta->hide();
            EXPECT_GT(visti, 500) << "the pages' texts were measured";
            // Opened where it is docked, the window lies over texts of
            // the pages: that is why it folds.
            EXPECT_GT(copertiAperta, 0);
        }
    }
    EXPECT_TRUE(box.mostrati.empty());
}

// Opened by the pointer, folded again once the pointer has left it (and a
// list of it that is open under the pointer has closed); the pointer that
// opens it stands over the opened window.
TEST(FinestraAutoPiegata, OpensUnderThePointerAndFoldsWhenItHasLeft)
{
    AssicuraApplicazione();
    CarChannel canale(QString{});
    CarWindow finestra(canale);
    QWidget programma;
    programma.setGeometry(0, 0, 600, 600);
    programma.show();
    const QRect schermo(0, 0, 1280, 800);
    finestra.dock(schermo);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    ASSERT_TRUE(finestra.isFolded());
    EXPECT_EQ(finestra.geometry(), finestra.foldedGeometry());
    EXPECT_TRUE(finestra.strip->isVisible());
    EXPECT_FALSE(finestra.panel->isVisible());

    QTest::mouseMove(&programma, QPoint(300, 300));
    QTest::mouseMove(finestra.strip, finestra.strip->rect().center());
    ASSERT_FALSE(finestra.isFolded());
    EXPECT_EQ(finestra.geometry(), finestra.openedGeometry());
    EXPECT_TRUE(finestra.panel->isVisible());
    EXPECT_FALSE(finestra.strip->isVisible());
    EXPECT_TRUE(finestra.geometry().contains(QCursor::pos()));
    EXPECT_TRUE(schermo.contains(finestra.geometry()));

    // Over its controls it stays open.
    QTest::mouseMove(finestra.keyOn);
    EXPECT_FALSE(finestra.isFolded());

    // Away over the program: folded after a moment.
    QTest::mouseMove(&programma, QPoint(300, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finestra.isFolded(); }, 5000));
    EXPECT_EQ(finestra.geometry(), finestra.foldedGeometry());

    // Back, and away again before it folds: it stays open.
    QTest::mouseMove(finestra.strip, finestra.strip->rect().center());
    ASSERT_FALSE(finestra.isFolded());
    QTest::mouseMove(&programma, QPoint(300, 300));
    QTest::mouseMove(finestra.speed[0]);
    QTest::qWait(CarWindow::FoldDelayMs * 2);
    EXPECT_FALSE(finestra.isFolded());
}

// A button's text within the room its style leaves for it; a label's text
// within its own rectangle (a wrapped one in its height at its width); a
// group's title within its width; the tabs as wide as they ask; a spin
// box's and a list's text within their field.
QStringList TestiTagliati(QWidget* finestra)
{
    QStringList tagliati;
    auto taglio = [&](const QWidget* w, const QString& testo, int serve, int spazio) {
        if (serve > spazio)
            tagliati << QStringLiteral("%1 \"%2\": needs %3, has %4")
                            .arg(QLatin1String(w->metaObject()->className()), testo)
                            .arg(serve)
                            .arg(spazio);
    };
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton o;
            o.initFrom(b);
            o.text = b->text();
            const QRect stanza = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b);
            taglio(b, b->text(), fm.horizontalAdvance(b->text()), stanza.width());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty())
                continue;
            if (l->wordWrap())
                taglio(l, l->text(), l->heightForWidth(l->width()), l->height());
            else
                for (const QString& riga : l->text().split(QLatin1Char('\n')))
                    taglio(l, riga, fm.horizontalAdvance(riga), l->contentsRect().width());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            taglio(g, g->title(), fm.horizontalAdvance(g->title()), g->width());
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // Tabs squeezed below the width they ask for lose their
            // captions' ends.
            QStringList nomi;
            for (int i = 0; i < t->count(); ++i)
                nomi << t->tabText(i);
            taglio(t, nomi.join(QLatin1Char(',')), t->sizeHint().width(), t->width());
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            QStyleOptionSpinBox o;
            o.initFrom(s);
            o.subControls = QStyle::SC_All;
            o.frame = true;
            const QRect campo = s->style()->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxEditField, s);
            for (int v : {s->minimum(), s->maximum()}) {
                const QString testo = s->prefix() + QString::number(v) + s->suffix();
                taglio(s, testo, fm.horizontalAdvance(testo), campo.width());
            }
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox o;
            o.initFrom(c);
            o.subControls = QStyle::SC_All;
            o.frame = true;
            const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
            for (int i = 0; i < c->count(); ++i)
                taglio(c, c->itemText(i), fm.horizontalAdvance(c->itemText(i)), campo.width());
        }
        // Nothing stands beyond the window.
        const QRect r(w->mapTo(finestra, QPoint(0, 0)), w->size());
        if (!finestra->rect().contains(r) && !qobject_cast<QTabBar*>(w->parentWidget()))
            tagliati << QStringLiteral("%1 %2 beyond the window: %3,%4 %5x%6 in %7x%8")
                            .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                            .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                            .arg(finestra->width()).arg(finestra->height());
    }
    return tagliati;
}

// The window's own texts, on every tab, with the car not reached (the
// longest channel line) and with the longest read-outs, and the strip's.
TEST(FinestraAuto, ItsOwnTextsAreWhole)
{
    AssicuraApplicazione();
    CarChannel canale(QStringLiteral("/run/user/1000/a-rather-long-folder-name/democar.sock"));
    CarWindow finestra(canale);
    finestra.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
    auto* schede = finestra.findChild<QTabWidget*>();
    ASSERT_TRUE(schede);
    for (bool lunghi : {false, true}) {
        if (lunghi) {
            finestra.summary->setText(QStringLiteral("3570 rpm · changing over to gas · driven by ")
                                      + CarWindow::driverText(QStringLiteral("none"), QStringLiteral("0"), false));
            finestra.lastReply->setText(QStringLiteral("Not sent (the car cannot be reached): error 31 2"));
            finestra.ecuValue->setText(QStringLiteral("boot mode (no engine control)"));
            finestra.driverValue->setText(
                CarWindow::driverText(QStringLiteral("none"), QStringLiteral("0"), false));
        }
        for (int i = 0; i < schede->count(); ++i) {
            SCOPED_TRACE(testing::Message() << "tab " << schede->tabText(i).toStdString() << (lunghi ? ", long texts" : ""));
            schede->setCurrentIndex(i);
            QApplication::processEvents();
            const QStringList tagliati = TestiTagliati(&finestra);
            EXPECT_TRUE(tagliati.isEmpty()) << tagliati.join(QLatin1Char('\n')).toStdString();
        }
    }
    // Folded: the strip's name across and along it.
    finestra.dock(QRect(0, 0, 1280, 800));
    const QFontMetrics fm(finestra.stripFont());
    EXPECT_LE(fm.height(), finestra.strip->width());
    EXPECT_LE(fm.horizontalAdvance(CarWindow::stripText()), finestra.strip->height() - 8);
    EXPECT_EQ(finestra.strip->width(), democar::StripWidth);
}

// A greyed text against the greyed background under it: the window's
// palette, made from a style's own whose greyed texts are faint, reads at
// 3:1 or more by the program's own measure, pair by pair and as drawn.
TEST(FinestraAuto, ItsGreyedTextsReadAtThreeToOne)
{
    AssicuraApplicazione();
    const QPalette programma = QApplication::palette();
    QPalette chiara = QApplication::style()->standardPalette();
    chiara.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(190, 190, 190));
    chiara.setColor(QPalette::Disabled, QPalette::WindowText, QColor(190, 190, 190));
    chiara.setColor(QPalette::Disabled, QPalette::Text, QColor(190, 190, 190));
    ASSERT_LT(RapportoContrasto(chiara.color(QPalette::Disabled, QPalette::ButtonText),
                                chiara.color(QPalette::Disabled, QPalette::Button)),
              2.0);
    QApplication::setPalette(chiara);
    {
        CarChannel canale(QString{});
        CarWindow finestra(canale);
        finestra.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&finestra));
        ASSERT_FALSE(finestra.keyOn->isEnabled()) << "greyed while the car is not reached";
        const QPalette p = finestra.keyOn->palette();
        for (const auto& [testo, sfondo] : {std::pair{QPalette::ButtonText, QPalette::Button},
                                            std::pair{QPalette::WindowText, QPalette::Window},
                                            std::pair{QPalette::Text, QPalette::Base}}) {
            EXPECT_GE(RapportoContrasto(p.color(QPalette::Disabled, testo), p.color(QPalette::Disabled, sfondo)),
                      ContrastoMinimoDisabilitato)
                << testo;
            // Still paler than an enabled text.
            EXPECT_LT(RapportoContrasto(p.color(QPalette::Disabled, testo), p.color(QPalette::Disabled, sfondo)),
                      RapportoContrasto(p.color(QPalette::Active, testo), p.color(QPalette::Active, sfondo)))
                << testo;
        }
        // As drawn: the darkest ink of a greyed button's text against the
        // button's face beside the text.
        const QRect testo = finestra.keyOn->fontMetrics().boundingRect(finestra.keyOn->rect(), Qt::AlignCenter,
                                                                         finestra.keyOn->text());
        const QImage faccia = finestra.keyOn->grab().toImage();
        const QColor sfondo = faccia.pixelColor(testo.left() - 3, finestra.keyOn->height() / 2);
        EXPECT_GE(ContrastoInchiostro(finestra.keyOn, testo, sfondo), ContrastoMinimoDisabilitato);
    }
    QApplication::setPalette(programma);
}

} // namespace
