/*
 * Tests the template-choice dialog FrmSelezAlim. It lists the .xar files in the base folder's lng
 * directory, sorted and shown without their extension. The first row is picked unless the ECU id
 * in message 15 or the setup page's index chooses another, and the question label comes from the
 * dictionary. OK stores the chosen file's full path in FileDaCaricare and hides the dialog, while
 * Cancel or Escape hide it and leave FileDaCaricare empty.
 */
#include "files/FixtureArchivio.h"
#include "ui/shell/FrmSelezAlim.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class SceltaTemplate : public FixtureArchivio {
protected:
    void SetUp() override
    {
        FixtureArchivio::SetUp();
        // The files are written out of name order, so the expected order 01, 02, 03 shows that the
        // dialog sorts them.
        Scrivi("lng/03_cng.xar", Template(3));
        Scrivi("lng/01_lpg.xar", Template(1));
        Scrivi("lng/02_line.xar", Template(2));
        // This file is not a .xar file, so it must stay out of the list, which is why the expected
        // count is 3.
        Scrivi("lng/notes.txt", "x");
    }

    std::unique_ptr<FrmSelezAlim> Apri()
    {
        auto d = std::make_unique<FrmSelezAlim>();
        d->show();
        // The dialog's initial selection and title are checked right after showing it, so the
        // window must be exposed first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        return d;
    }

    static QListWidget* Lista(QWidget* d) { return d->findChild<QListWidget*>("CmbAlim"); }
    static QPushButton* Pulsante(QWidget* d, const char* n) { return d->findChild<QPushButton*>(n); }

    // Message 15 with the ECU's configuration id in field 47.
    static void IdEcu(int32_t id)
    {
        // Sixteen messages make index 15 valid, and 48 values make field 47 valid; any smaller
        // vector would be out of range.
        Messaggi.assign(16, Messaggio{});
        Messaggi[15].Valore.assign(48, 0);
        Messaggi[15].Valore[47] = id;
    }
};

} // namespace

TEST_F(SceltaTemplate, ElencoDomandaETitolo)
{
    Pagine.MDIFrm_Titolo = [] { return QString("Main title - [x] "); };
    auto d = Apri();
    ASSERT_EQ(Lista(d.get())->count(), 3);
    EXPECT_EQ(Lista(d.get())->item(0)->text(), "01_lpg");
    EXPECT_EQ(Lista(d.get())->item(1)->text(), "02_line");
    EXPECT_EQ(Lista(d.get())->item(2)->text(), "03_cng");
    // When no ECU id and no setup index are set, the first row is current.
    EXPECT_EQ(Lista(d.get())->currentRow(), 0);
    EXPECT_EQ(d->windowTitle(), "Main title - [x] ");
    const int marcatore = Lingue.CercaMarcatore("[Frm_SelAlim]");
    EXPECT_EQ(d->findChild<QLabel*>("LblQuestion")->text(), Lingue.VoceDizionario(Lingue.IdLingua(), marcatore + 3));
}

TEST_F(SceltaTemplate, SelezioneInizialeDallIdDellEcu)
{
    // Template(3) is written to 03_cng.xar, which sorts third, so id 3 should select row 2.
    IdEcu(3);
    auto d = Apri();
    EXPECT_EQ(Lista(d.get())->currentRow(), 2);
    QTest::mouseClick(Pulsante(d.get(), "Command1"), Qt::LeftButton);
    EXPECT_EQ(FileDaCaricare, CartellaBase + "/lng/03_cng.xar");
    EXPECT_FALSE(d->isVisible());
}

TEST_F(SceltaTemplate, SelezioneComeLaPaginaDiSetup)
{
    std::vector<std::string> chiamate;
    int riga = 1;
    Pagine.FrmConfig_AggiornaSelezioni = [&] { chiamate.push_back("AggiornaSelezioni"); };
    Pagine.FrmConfig_CmbConfSistemaIndice = [&] {
        chiamate.push_back("Indice");
        return riga;
    };
    Pagine.MDIFrm_AbilitaDisabilitaForm = [&](bool s) { chiamate.push_back(s ? "Abilita" : "Disabilita"); };
    {
        auto d = Apri();
        EXPECT_EQ(Lista(d.get())->currentRow(), 1);
        QTest::mouseClick(Pulsante(d.get(), "Command1"), Qt::LeftButton);
        EXPECT_EQ(FileDaCaricare, CartellaBase + "/lng/02_line.xar");
    }
    // The inner braces destroy the dialog before this check, so the expected hook order runs from
    // the setup refresh through the index read to disabling and then enabling the main window.
    EXPECT_EQ(chiamate, std::vector<std::string>({"AggiornaSelezioni", "Indice", "Disabilita", "Abilita"}));

    // The setup page has no selection: neither has the list, and OK waits for one.
    riga = -1;
    auto d = Apri();
    EXPECT_TRUE(Lista(d.get())->selectedItems().isEmpty());
    EXPECT_FALSE(Pulsante(d.get(), "Command1")->isEnabled());
    QTest::mouseClick(Pulsante(d.get(), "Command1"), Qt::LeftButton);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(FileDaCaricare.isEmpty());
    auto* l = Lista(d.get());
    // List items are not widgets, so the click goes to the viewport at the centre of item 0's
    // rectangle.
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
    ASSERT_TRUE(Pulsante(d.get(), "Command1")->isEnabled());
    QTest::mouseClick(Pulsante(d.get(), "Command1"), Qt::LeftButton);
    EXPECT_EQ(FileDaCaricare, CartellaBase + "/lng/01_lpg.xar");
}

TEST_F(SceltaTemplate, AnnullaDopoUnOkLasciaVuoto)
{
    {
        auto d = Apri();
        QTest::mouseClick(Pulsante(d.get(), "Command1"), Qt::LeftButton);
        ASSERT_EQ(FileDaCaricare, CartellaBase + "/lng/01_lpg.xar");
    }
    {
        auto d = Apri();
        QTest::mouseClick(Pulsante(d.get(), "CmdAnnulla"), Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
        EXPECT_TRUE(FileDaCaricare.isEmpty());
    }
    // FileDaCaricare is set to a non-empty value first, so the Escape step really shows it being
    // cleared.
    FileDaCaricare = "x";
    auto d = Apri();
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(FileDaCaricare.isEmpty());
}

TEST_F(SceltaTemplate, SenzaTemplateListaVuotaEOkDisabilitato)
{
    for (const char* n : {"lng/01_lpg.xar", "lng/02_line.xar", "lng/03_cng.xar"})
        QFile::remove(dir.path() + "/" + n);
    auto d = Apri();
    EXPECT_EQ(Lista(d.get())->count(), 0);
    EXPECT_FALSE(Pulsante(d.get(), "Command1")->isEnabled());
}

TEST_F(SceltaTemplate, MarcatoreCercatoNellaLinguaCorrente)
{
    Scrivi("lng/diz.diz", "###\r\n#English\r\nTitle\r\n[Frm_SelAlim]\r\n-\r\n-\r\nChoose:\r\n"
                          "###\r\n#Altra\r\nTitolo\r\n[Frm_Altro]\r\n-\r\n-\r\nScegli:\r\n");
    // Only the first language block holds the [Frm_SelAlim] marker, so language 1 gives an empty
    // question while the list still fills.
    CaricaDizionario("0");
    {
        auto d = Apri();
        EXPECT_EQ(d->findChild<QLabel*>("LblQuestion")->text(), "Choose:");
    }
    CaricaDizionario("1");
    auto d = Apri();
    EXPECT_EQ(d->findChild<QLabel*>("LblQuestion")->text(), "");
    EXPECT_EQ(Lista(d.get())->count(), 3);
}
