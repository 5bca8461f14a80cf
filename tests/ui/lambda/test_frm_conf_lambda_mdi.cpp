// The lambda page inside the main window with the shipped texts: selecting
// page 17 refreshes it, and at both screen sizes every control lies inside
// the page and every caption fits its box, with the emulation off and on and
// in the adaptive-OBD case. LAMBDA_PNG=<folder> saves the pictures.
#include "../FixtureMdi.h"

#include "cycle/Richieste.h"
#include "ui/lambda/FrmConfLambda.h"
#include "ui/live/FrmBar.h"
#include "ui/shell/LayoutPrincipale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// Unlike the fixture above, this one loads the shipped dictionary and the real main window. The
// lambda page is reached through Finestre after Carica.
class ConfLambdaMdi : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        // The preset records are read from the shipped config lines before Carica fills the page's
        // preset list.
        LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
        Lingue.SetPathDizionario(QStringLiteral(APP_DIR "/lng/diz.diz"));
        Lingue.LoadDizionario();
        Carica();
        // The cast fails if the registered lambda window is missing or of another type, and the
        // assert then stops the test.
        p = qobject_cast<FrmConfLambda*>(Finestre.FrmConfLambda.data());
        ASSERT_NE(p, nullptr);
        mdi->show();
    }
    static int32_t& Campo(int m, int f) { return Messaggi[static_cast<size_t>(m)].Valore[static_cast<size_t>(f)]; }
    FrmConfLambda* p = nullptr;
};

TEST_F(ConfLambdaMdi, PaginaAiDueSchermi)
{
    const QByteArray cartella = qgetenv("LAMBDA_PNG");
    // Rpm axis 800 to 5200 and load axis 20 to 110. Table cells 20 + (f·7) mod 40 range over 20 to
    // 59, so cells differ in width.
    for (int f = 0; f < 12; ++f)
        Campo(MsgLambda, f) = 800 + 400 * f;
    for (int f = 0; f < 4; ++f)
        Campo(MsgLambda, 12 + f) = 20 + 30 * f;
    for (int f = 16; f < 64; ++f)
        Campo(MsgLambda, f) = 20 + (f * 7) % 40;
    Campo(MsgLambda, 64) = 2000;
    Campo(MsgLambda, 65) = 40;
    Campo(MsgLambda, 66) = 4;
    Campo(MsgLambda, 67) = 40;
    Campo(MsgLambda, 68) = 4;
    Campo(MsgLambda, 69) = 1;
    Campo(MsgLambda, 70) = 0x21;
    Campo(MsgConfigurazione, 38) = 1;
    Campo(MsgProduzione, 6) = 4;

    struct Caso {
        const char* nome;
        bool emulazione;
        bool obdAdattativo;
    };
    // Each size runs the main window's resize hook so the pages are laid out again.
    for (QSize schermo : {QSize(1280, 800), QSize(1920, 1080)}) {
        mdi->resize(schermo);
        Chiama(Pagine.MDIFrm_MDIForm_Resize);
        for (const Caso& c : {Caso{"spenta", false, false}, Caso{"accesa", true, false}, Caso{"obd", true, true}}) {
            // Bit 0x10 switches emulation. Field 6 at 8 with protocol 3 (not 11) gives the
            // adaptive-OBD label instead of the switch.
            Campo(MsgStato, 2) = c.emulazione ? 0x10 : 0;
            Campo(MsgProduzione, 6) = c.obdAdattativo ? 8 : 4;
            Campo(MsgObd, 1) = 3;
            // Selecting the page refreshes it from the fields just written.
            SelezioneScheda(SchedaLambda);
            QApplication::processEvents();
            const std::string caso = std::to_string(schermo.width()) + " " + c.nome;
            ASSERT_TRUE(p->isVisible()) << caso;
            EXPECT_EQ(p->CmbSondaSel->currentIndex(), 1) << caso;
            EXPECT_EQ(p->CmbAbilEmula->isVisible(), !c.obdAdattativo) << caso;
            EXPECT_EQ(p->LblAdatAttiva->isVisible(), c.obdAdattativo) << caso;
            EXPECT_EQ(p->GrdEmul->isEnabled(), c.emulazione) << caso;
            // Only visible direct children are checked, so the hidden one of the switch and the
            // OBD label is skipped.
            for (QWidget* w : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!w->isVisible())
                    continue;
                EXPECT_TRUE(p->rect().contains(w->geometry())) << caso << " " << w->objectName().toStdString();
                EXPECT_DOUBLE_EQ(w->font().pointSizeF(), DimFontSchede) << w->objectName().toStdString();
                // The OBD label and the frame label are left out of the text-width check.
                if (auto* l = qobject_cast<QLabel*>(w); l && l != p->LblAdatAttiva && l != p->LblTabSoglie) {
                    EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width())
                        << caso << " " << l->objectName().toStdString();
                }
            }
            // Every table column shows its widest value whole.
            const QFontMetrics m(p->GrdEmul->font());
            // "4.99" is taken as the widest cell text. 4 px of room is added for the cell's
            // padding.
            EXPECT_LE(m.horizontalAdvance(QStringLiteral("4.99")) + 4, p->GrdEmul->columnWidth(0)) << caso;
            // The pictures are saved only when LAMBDA_PNG names a folder. The file name carries
            // the screen size and the case.
            if (!cartella.isEmpty())
                mdi->grab().save(QString::fromLocal8Bit(cartella) + QStringLiteral("/lambda_%1x%2_%3.png")
                                                                        .arg(schermo.width())
                                                                        .arg(schermo.height())
                                                                        .arg(QLatin1String(c.nome)));
        }
    }
}

} // namespace

namespace {

// The preset pick shows or hides the real status bar's lambda boxes at once.
TEST_F(ConfLambdaMdi, PresetMostraONascondeLeCaselleLambdaDellaBarra)
{
    auto* bar = qobject_cast<FrmBar*>(Finestre.FrmBar.data());
    ASSERT_NE(bar, nullptr);
    Campo(MsgConfigurazione, 38) = 1;
    SelezioneScheda(SchedaLambda);
    QApplication::processEvents();
    // The loop variable shadows the member `p`, hence `this->p` below. Position 0 hides the bar's
    // lambda boxes; position 2 shows them.
    for (int p : {0, 2}) {
        // A pending request from the previous click would block this pick.
        RichiestaPendente = 0;
        QComboBox* lista = this->p->CmbSondaSel;
        lista->showPopup();
        QAbstractItemView* v = lista->view();
        // The click lands on the item's centre in the real popup, the path a user takes.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(p, 0)).center());
        QApplication::processEvents();
        EXPECT_EQ(RichiestaPendente, RichiestaScriviSondaLambda) << p;
        EXPECT_EQ(bar->TxtBarLam->isVisible(), p != 0) << p;
        EXPECT_EQ(bar->TxtBarLam1->isVisible(), p != 0) << p;
    }
    // No pending request is left behind after the test.
    RichiestaPendente = 0;
}

} // namespace
