// The OBD page inside the main window with the shipped texts: page 19 shows
// it in the left half with its map button, the refresh serves its marks, and
// at both screen sizes every control lies inside its frame and every caption
// fits. OBD_PNG=<folder> saves the pictures.
#include "../FixtureMdi.h"

#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ui/obd/FrmObd.h"
#include "ui/obd/FrmObdBarra.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/LayoutPrincipale.h"
#include "support/ValoriLiveProva.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class ObdMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
        Lingue.LoadDizionario();
        Carica();
        p = qobject_cast<FrmObd*>(Finestre.FrmObd.data());
        ASSERT_NE(p, nullptr);
        mdi->show();
    }
    static int32_t& Campo(int m, int f) { return Messaggi[static_cast<size_t>(m)].Valore[static_cast<size_t>(f)]; }
    FrmObd* p = nullptr;
    RegistroBox box;
};

TEST_F(ObdMdi, PaginaAiDueSchermi)
{
    const QByteArray cartella = qgetenv("OBD_PNG");
    auto& v = Messaggi[MsgObd].Valore;
    v[0] = 2;
    v[1] = 6;
    v[14] = 0x07;
    v[15] = 0xE9;
    v[18] = 3;
    for (int i = 0; i < 4; ++i)
        v[size_t(19 + i)] = 6 + i;
    v[26] = 0x02;
    v[27] = 0x08;
    v[30] = 140;
    v[34] = 120;
    v[38] = 128;
    v[42] = 0;
    v[32] = 250;
    v[84] = 0x81; // PIDs 01 and 08: both banks
    v[25] = 1;
    Campo(MsgStato, 2) = 0x0C;
    Campo(MsgConfigurazione, 50) = 5;
    ValoriLiveDiEcuCheRisponde(); // a connected ECU's values
    MatSoglie[13] = 0;
    for (QSize schermo : {QSize(1280, 800), QSize(1920, 1080)}) {
        mdi->resize(schermo);
        Chiama(Pagine.MDIFrm_MDIForm_Resize);
        SelezioneScheda(SchedaObd);
        QApplication::processEvents();
        const std::string caso = std::to_string(schermo.width());
        ASSERT_TRUE(p->isVisible()) << caso;
        EXPECT_TRUE(p->CmdMappetta->isVisible()) << caso;
        EXPECT_TRUE(p->ChkBankB2->isVisible()) << caso;
        EXPECT_TRUE(p->ChkSpegnispia->isVisible()) << caso;
        EXPECT_EQ(p->CmbAbilObd->currentIndex(), 4) << caso;
        // The refresh of page 19 draws the live half.
        Timer2Tick();
        EXPECT_EQ(p->LblPidVal06->text(), "9.4") << caso;
        EXPECT_EQ(p->LblMediaObd->text(), "-6") << caso;
        EXPECT_TRUE(p->CmdStopObd->isVisible()) << caso;
        // Left half of the page area.
        QWidget* t = Finestre.FrmTuning;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(p->width(), t->width()) << caso;
        EXPECT_LE(p->geometry().right(), t->geometry().left()) << caso;
        for (QGroupBox* g : {p->FrmInfo, p->FrmPid}) {
            EXPECT_TRUE(p->rect().contains(g->geometry())) << caso << " " << g->objectName().toStdString();
            for (QWidget* w : g->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisibleTo(p))
                    continue;
                EXPECT_TRUE(g->rect().contains(w->geometry()))
                    << caso << " " << w->objectName().toStdString() << " outside " << g->objectName().toStdString();
                if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty()) {
                    const QFontMetrics fm(l->font());
                    for (const QString& riga : l->text().split('\n'))
                        EXPECT_LE(fm.horizontalAdvance(riga), l->width())
                            << caso << " " << l->objectName().toStdString() << " '" << riga.toStdString() << "'";
                }
                if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
                    EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width())
                        << caso << " " << b->objectName().toStdString();
                }
            }
        }
        // Nothing of the bar's block overlaps the map button.
        for (QWidget* w : std::initializer_list<QWidget*>{p->ShpBack, p->LblMediaObd, p->LblmediaTitolo,
                                                          p->LblObdValMedio[0], p->LblObdValMedio[4]})
            EXPECT_FALSE(w->geometry().intersects(p->CmdMappetta->geometry()))
                << caso << " " << w->objectName().toStdString();
        if (!cartella.isEmpty())
            mdi->grab().save(QString::fromLocal8Bit(cartella) + QStringLiteral("/obd_%1.png").arg(schermo.width()));
    }
}

// The three settings lists show their items at the size of the captions
// beside them ("OBD + tabella adattativa" once shrank to 7 points at
// 1280 x 800), and the socket picture's painted captions are no smaller than
// a text may be and read on the page (4.5:1); in both languages at the three
// screen sizes.
TEST_F(ObdMdi, ListeAllaMisuraDelleDidascalieEDidascalieDelConnettoreLeggibili)
{
    for (int16_t lingua : {0, 1}) {
        Lingue.SetIdLingua(lingua);
        p->CaricaLingua();
        for (QSize schermo : {QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
            const std::string caso = std::to_string(schermo.width()) + (lingua ? " Italian" : " English");
            mdi->resize(schermo);
            Chiama(Pagine.MDIFrm_MDIForm_Resize);
            SelezioneScheda(SchedaObd);
            QApplication::processEvents();
            ASSERT_TRUE(p->isVisible()) << caso;
            for (QComboBox* c : {p->CmbTipoObd, p->CmbAbilObd, p->CmbGestObd})
                EXPECT_DOUBLE_EQ(c->font().pointSizeF(), p->LblAbilObd->font().pointSizeF())
                    << caso << " " << c->objectName().toStdString();
            ImmagineConnettoreObd* figura = p->ImgObd[0]->isVisible() ? p->ImgObd[0] : p->ImgObd[1];
            ASSERT_TRUE(figura->isVisible()) << caso;
            // Beside the lists, never over them.
            EXPECT_GT(figura->x(), p->CmbAbilObd->geometry().right()) << caso;
            const QList<TestoDisegnato> testi = figura->Testi();
            ASSERT_EQ(testi.size(), 2) << caso;
            const QImage img = figura->grab().toImage();
            for (const TestoDisegnato& t : testi) {
                EXPECT_GE(QFontInfo(t.carattere).pointSizeF(), 7 - 0.3) << caso << " " << t.testo.toStdString();
                EXPECT_TRUE(figura->rect().contains(t.rettangolo)) << caso << " " << t.testo.toStdString();
                // The ink furthest from the colour most of the room has.
                QHash<QRgb, int> conti;
                const QRect r = t.rettangolo.intersected(img.rect());
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        ++conti[img.pixel(x, y)];
                QRgb sfondo = conti.constBegin().key();
                for (auto it = conti.constBegin(); it != conti.constEnd(); ++it)
                    if (it.value() > conti.value(sfondo))
                        sfondo = it.key();
                double contrasto = 1;
                for (auto it = conti.constBegin(); it != conti.constEnd(); ++it)
                    if (it.value() > 1)
                        contrasto = std::max(contrasto, RapportoContrasto(QColor(it.key()), QColor(sfondo)));
                EXPECT_GE(contrasto, ContrastoMinimoTestoPiccolo) << caso << " " << t.testo.toStdString();
            }
        }
    }
}

TEST_F(ObdMdi, AggiornamentoServeUnSegnoAllaVolta)
{
    ValoriLiveDiEcuCheRisponde(); // the connected ECU the marks go to
    Campo(MsgObd, 84) = 0x81;
    SelezioneScheda(SchedaObd);
    QApplication::processEvents();
    // The adaptive-correction column beside the page re-reads the learnt
    // tables as soon as it is shown; that read is served first.
    if (RichiestaPendente == RichiestaLeggiTabelleAdattive)
        RichiestaPendente = 0;
    QTest::mouseClick(p->CmdRunObd, Qt::LeftButton);
    QTest::mouseClick(p->ChkBankB2, Qt::LeftButton, {}, QPoint(8, p->ChkBankB2->height() / 2));
    Timer2Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaInizializzaObd);
    RichiestaPendente = 0;
    Timer2Tick();
    EXPECT_EQ(RichiestaPendente, RichiestaScriviMessaggio12);
    RichiestaPendente = 0;
    Timer2Tick();
    // The page has nothing more to ask; only the column's re-read may come.
    EXPECT_TRUE(RichiestaPendente == 0 || RichiestaPendente == RichiestaLeggiTabelleAdattive) << RichiestaPendente;
}

} // namespace
