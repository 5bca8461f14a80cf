// The firmware page as the fitter uses it: its layout, its buttons and the
// navigation lock with real clicks and keys, a boot-mode ECU brought back,
// and pictures of the page offered, required, running and failed.
#include "maintenance/FixtureFirmware.h"

#include "ui/shell/Finestre.h"

#include <QDir>

namespace {

// Looks up entry n of the firmware section in the current language, so the tests compare against
// whatever text that language supplies.
QString T(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }

// Runs the firmware page in isolation, replacing the three navigation windows it locks with plain
// widgets and recording F2 presses instead of letting them change page.
class PaginaFirmware : public FixtureFirmware {
protected:
    void SetUp() override
    {
        FixtureFirmware::SetUp();
        // Stand-ins for the navigation windows the page locks.
        for (auto* w : {&tab, &tasti, &commutatore})
            *w = new QWidget(principale.get());
        Finestre.FrmSchermate = tab;
        Finestre.Frmtasti = tasti;
        Finestre.FrmCommutatore = commutatore;
        // Pressing F2 only records the key code, so a test can tell whether the page forwarded the
        // key while navigation was locked.
        Pagine.GestioneTastoF2 = [this](int codice, int) { tastiF2.push_back(codice); };
    }
    void TearDown() override
    {
        Finestre = HandleFinestre();
        FixtureFirmware::TearDown();
    }
    bool NavigazioneLibera() const
    {
        // The page locks navigation by disabling the three windows, so navigation counts as free
        // only when all three are enabled.
        return tab->isEnabled() && tasti->isEnabled() && commutatore->isEnabled();
    }
    void Fotografa(const QString& nome)
    {
        // GRAB_DIR overrides the default folder, and mkpath creates the folder if it is missing,
        // so every picture is written as 13_FrmFirmware_<nome>.png there.
        const QString cartella = qEnvironmentVariable("GRAB_DIR", QStringLiteral(APP_DIR "/../grab"));
        QDir().mkpath(cartella);
        const QPixmap p = pagina->grab();
        EXPECT_FALSE(p.isNull());
        p.save(cartella + "/13_FrmFirmware_" + nome + ".png");
    }

    QWidget *tab = nullptr, *tasti = nullptr, *commutatore = nullptr;
    std::vector<int> tastiF2;
};

TEST_F(PaginaFirmware, LayoutFollowsThePageSize)
{
    // One unit is a thousandth of each side. For example, LblRelEcu sits at 10u, 10v, which is
    // 150, 90, and is 400u by 60v, which is 6000 by 540. The buttons are 110v apart: 1350, 2340,
    // 3330.
    const auto l = CalcolaLayoutFirmware(15000, 9000); // u = 15, v = 9
    EXPECT_EQ(l.at("LblRelEcu"), QRect(150, 90, 6000, 540));
    EXPECT_EQ(l.at("LblRelEcu_Val"), QRect(6300, 90, 8550, 540));
    EXPECT_EQ(l.at("LblRelFle"), QRect(150, 720, 6000, 540));
    EXPECT_EQ(l.at("CmdUpdate"), QRect(150, 1350, 3750, 900));
    EXPECT_EQ(l.at("CmdOk"), QRect(150, 2340, 3750, 900));
    EXPECT_EQ(l.at("CmdCancel"), QRect(150, 3330, 3750, 900));
    EXPECT_EQ(l.at("LblMsg"), QRect(4050, 1350, 10800, 6300));
    EXPECT_EQ(l.at("LblBackBar"), QRect(4050, 7740, 10800, 990));
    // The bar sits 45 in from the back bar's left and top edges and is 75 smaller in each
    // direction.
    EXPECT_EQ(l.at("ShpBarUpDate"), QRect(4095, 7785, 10725, 915));
    // Nothing leaves the page.
    for (const auto& [nome, r] : l) {
        // QRect::right() and bottom() are inclusive. LblMsg ends at 4050 + 10800 - 1 = 14849, and
        // the back bar ends at 7740 + 990 - 1 = 8729.
        EXPECT_LE(r.right(), 15000) << qPrintable(nome);
        EXPECT_LE(r.bottom(), 9000) << qPrintable(nome);
    }
}

TEST_F(PaginaFirmware, AtLoadThePromptNamesTheUpdateButtonAndOnlyUpdateIsOn)
{
    Pagina();
    EXPECT_EQ(pagina->objectName(), "FrmFirmware");
    // The prompt is text 14 followed by a space and the button's own caption, so renaming the
    // button changes the prompt with it.
    EXPECT_EQ(pagina->LblMsg->text(), T(14) + " " + pagina->CmdUpdate->text());
    EXPECT_EQ(pagina->CmdUpdate->text(), T(1));
    EXPECT_TRUE(pagina->CmdUpdate->isEnabled());
    EXPECT_FALSE(pagina->CmdOk->isEnabled());
    EXPECT_FALSE(pagina->CmdCancel->isEnabled());
    EXPECT_FALSE(pagina->ShpBarUpDate->isVisible());
    // Every control inside the page.
    for (QWidget* w : pagina->findChildren<QWidget*>())
        EXPECT_TRUE(pagina->rect().contains(w->geometry())) << qPrintable(w->objectName());
}

TEST_F(PaginaFirmware, RequiredLocksNavigationAndF2UntilCancel)
{
    Avvia(sim::Scenario{});
    // A boot-mode record stored as the ECU's reply is what makes the update required instead of
    // offered.
    Messaggi[MsgIdFirmware].Risposta = RecordModoBoot();
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Richiesto);
    EXPECT_FALSE(NavigazioneLibera());
    EXPECT_TRUE(pagina->CmdUpdate->isEnabled());
    Fotografa("required");
    // Navigation is locked here, so F2 must not reach the handler.
    QTest::keyClick(pagina->CmdUpdate, Qt::Key_F2);
    EXPECT_TRUE(tastiF2.empty()) << "F2 would leave the page";

    Clicca(pagina->CmdUpdate);
    EXPECT_EQ(FlagAggiornamentoFirmware, 1);
    // A single tick takes the start step to state 6, which is ready: Ok and Cancel come on and
    // Update goes off.
    Tick();
    EXPECT_EQ(StatoComunicazione, 6);
    EXPECT_TRUE(pagina->CmdOk->isEnabled());
    EXPECT_TRUE(pagina->CmdCancel->isEnabled());
    EXPECT_FALSE(pagina->CmdUpdate->isEnabled());
    EXPECT_EQ(pagina->LblMsg->text(), T(27) + "\r\n\r\n" + T(28));
    // Selecting the page again while ready keeps Ok and Cancel.
    Seleziona();
    EXPECT_TRUE(pagina->CmdOk->isEnabled());

    Clicca(pagina->CmdCancel);
    // Cancel frees navigation at once, but Update is only enabled again after the following tick.
    EXPECT_TRUE(NavigazioneLibera());
    EXPECT_EQ(FlagAggiornamentoFirmware, 2);
    Tick();
    EXPECT_TRUE(pagina->CmdUpdate->isEnabled());
    EXPECT_FALSE(pagina->CmdOk->isEnabled());
    QTest::keyClick(pagina->CmdUpdate, Qt::Key_F2);
    // Now that navigation is free, exactly one F2 reaches the handler.
    EXPECT_EQ(tastiF2, (std::vector<int>{113}));
}

TEST_F(PaginaFirmware, OfferedLeavesNavigationFreeAndOfflineOffersNothing)
{
    Avvia();
    Seleziona();
    EXPECT_EQ(pagina->Decisione().stato, StatoVersione::Offerto);
    EXPECT_TRUE(NavigazioneLibera());
    EXPECT_TRUE(pagina->CmdUpdate->isEnabled());
    EXPECT_EQ(pagina->LblRelEcu_Val->text(), "04.68 - 01/02/2011");
    // Both releases read 04.68 and differ only in their dates, and the update is still offered.
    EXPECT_EQ(pagina->LblRelFle_Val->text(), "04.68 - 15/02/2011");
    Fotografa("offered");

    // No to the confirmation: nothing sent, still ready.
    Clicca(pagina->CmdUpdate);
    Tick();
    ASSERT_EQ(StatoComunicazione, 6);
    // The trace is cleared, then a single No is queued for the confirmation box, so an empty
    // request list proves that nothing reached the ECU.
    banco->PulisciTraccia();
    banco->box.risposte = {QMessageBox::No};
    Clicca(pagina->CmdOk);
    EXPECT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::NonIniziato);
    EXPECT_TRUE(banco->Richieste().empty());
    EXPECT_TRUE(pagina->CmdOk->isEnabled());
    EXPECT_TRUE(pagina->CmdCancel->isEnabled());
    EXPECT_EQ(pagina->LblMsg->text(), T(27) + "\r\n\r\n" + T(28));
    Clicca(pagina->CmdCancel);
    // Two ticks are needed to get back to state 2 after Cancel.
    Tick(2);
    ASSERT_EQ(StatoComunicazione, 2);

    // State 4 is offline: the page is still shown, but Update stays off.
    StatoComunicazione = 4;
    Seleziona();
    EXPECT_FALSE(pagina->CmdUpdate->isEnabled());

    // Offline with no record kept: no version is made up for the ECU.
    Messaggi[MsgIdFirmware].Risposta.clear();
    Seleziona();
    EXPECT_EQ(pagina->LblRelEcu_Val->text(), "---");
    EXPECT_EQ(pagina->LblRelFle_Val->text(), "04.68 - 15/02/2011");
}

TEST_F(PaginaFirmware, ABootModeEcuIsBroughtBackWithTheDefaultTemplate)
{
    sim::Scenario s;
    s.boot = true;
    Avvia(s);
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordModoBoot());
    // The ECU's release says boot mode, not a version "00.00".
    Seleziona();
    EXPECT_EQ(pagina->LblRelEcu_Val->text(), T(33));
    EXPECT_FALSE(pagina->LblRelEcu_Val->text().isEmpty());
    EXPECT_FALSE(pagina->LblRelEcu_Val->text().contains("00.00"));
    // The production data in message 5 is taken before the update so the test can show that it
    // survives the flash.
    const QByteArray produzione = ecu().messageData(5);
    const EsitoAggiornamento e = Aggiorna();
    ASSERT_EQ(e.stato, StatoEcuDopo::Aggiornata) << qPrintable(e.messaggio);
    EXPECT_FALSE(ecu().bootMode());
    EXPECT_EQ(ecu().idRecord(), IdFirmwareImmagine);
    EXPECT_EQ(ecu().messageData(5), produzione);
    // No application to save from: no backup was written.
    EXPECT_FALSE(QFile::exists(PathBackupAggiornamento));
    EXPECT_TRUE(NavigazioneLibera());
    Riconnetti();
    EXPECT_EQ(StatoComunicazione, 2);
}

TEST_F(PaginaFirmware, BootModeWithABackupAsksAndNoKeepsTheBackupsAside)
{
    // An update cut at block 10 leaves boot mode and its backups.
    Avvia();
    Personalizza();
    ecu().addFault("cmd=0x08 nth=10 power-cut");
    ASSERT_EQ(Aggiorna().stato, StatoEcuDopo::ModoBoot);
    Fotografa("failed");
    // Both backups are read now so they can be compared later with the copies set aside under new
    // names.
    const QByteArray backup = LeggiFileProva(PathBackupAggiornamento);
    const QByteArray produzioneSalvata = LeggiFileProva(PathBackupProduzione());
    ecu().clearFaults();
    Riconnetti();
    ASSERT_TRUE(ecu().bootMode());

    // The question comes while the update runs: the page is pictured then.
    std::vector<RichiestaBox> domande;
    // The new handler captures domande by reference, so the previous handler is restored before
    // the test ends.
    const GestoreBox registro = GestoreBoxCorrente();
    ImpostaGestoreBox([&](const RichiestaBox& r) {
        domande.push_back(r);
        if (domande.size() == 2)
            Fotografa("running");
        // The first box, the confirmation, gets Yes; the second, the boot-mode question, gets No,
        // which chooses the default template; the third, which reports where the backups went,
        // gets Ok.
        return domande.size() == 1 ? QMessageBox::Yes : domande.size() == 2 ? QMessageBox::No : QMessageBox::Ok;
    });
    Seleziona();
    Clicca(pagina->CmdUpdate);
    Tick();
    Clicca(pagina->CmdOk);
    ImpostaGestoreBox(registro);
    ASSERT_EQ(domande.size(), 3u) << "the confirmation, the boot-mode question, where the backups went";
    // The question says what each answer writes, naming both files.
    const QString T2_12 = Lingue.TestoSezione(MarcatoreFirmware2, 12), T2_13 = Lingue.TestoSezione(MarcatoreFirmware2, 13);
    ASSERT_FALSE(T2_12.isEmpty());
    ASSERT_FALSE(T2_13.isEmpty());
    // Each choice in the question is followed by a CRLF and the native path of the file that
    // choice loads.
    EXPECT_TRUE(domande[1].testo.contains(T2_12 + "\r\n" + QDir::toNativeSeparators(PathBackupAggiornamento)))
        << qPrintable(domande[1].testo);
    EXPECT_TRUE(domande[1].testo.contains(T2_13 + "\r\n" + QDir::toNativeSeparators(PathConfigDefault)))
        << qPrintable(domande[1].testo);
    EXPECT_EQ(domande[1].pulsanti, QMessageBox::Yes | QMessageBox::No);
    ASSERT_EQ(pagina->UltimoEsito().stato, StatoEcuDopo::Aggiornata) << qPrintable(pagina->LblMsg->text());
    // No: the default template; the customer's backups kept aside under the
    // names the last box gives, nothing left where a later update saves.
    EXPECT_NE(ecu().ram().map, mappaCliente);
    EXPECT_EQ(ecu().messageData(5), produzione);
    // The backups move to bin/up-1.xar and bin/up-1.prd, which leaves the usual backup path empty
    // for the next update.
    const QString xar1 = dir.filePath("bin/up-1.xar");
    EXPECT_EQ(LeggiFileProva(xar1), backup);
    EXPECT_EQ(LeggiFileProva(dir.filePath("bin/up-1.prd")), produzioneSalvata);
    EXPECT_FALSE(QFile::exists(PathBackupAggiornamento));
    EXPECT_TRUE(domande[2].testo.contains(QDir::toNativeSeparators(xar1))) << qPrintable(domande[2].testo);
}

} // namespace
