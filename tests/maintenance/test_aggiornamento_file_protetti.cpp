// The update's files of a customer's car (the backup of its settings, its
// production data and the marker of an unfinished update) are written whole
// whatever lies at their temporary names: a named pipe never holds the
// update up, a link is never written through.
#include "FixtureFirmware.h"

#include "core/FileProtetti.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

class FileAggiornamento : public FixtureFirmware {};

TEST_F(FileAggiornamento, AnUpdateCutAfterTheRestartKeepsItsFilesPastWhateverLiesAtTheirTemporaryNames)
{
    enum Cosa { Pipe, LinkAUnFile, LinkANulla };
    const char* nomi[] = {"a named pipe", "a link to another file", "a link to nothing"};
    for (const Cosa cosa : {Pipe, LinkAUnFile, LinkANulla}) {
        SCOPED_TRACE(nomi[cosa]);
        for (const QString& p : {PathBackupAggiornamento, PathBackupProduzione(), PathAggiornamentoIncompiuto()})
            QFile::remove(p);
        Avvia();
        Personalizza();
        const QString altro = dir.filePath(QStringLiteral("someone-elses.car"));
        ASSERT_TRUE(ScriviFileProva(altro, "not the update's"));
        for (const QString& p : {PathBackupAggiornamento, PathBackupProduzione(), PathAggiornamentoIncompiuto()}) {
            const QString nuovo = p + QStringLiteral(".new");
            QFile::remove(nuovo);
            switch (cosa) {
            case Pipe: ASSERT_EQ(::mkfifo(QFile::encodeName(nuovo).constData(), 0600), 0) << std::strerror(errno); break;
            case LinkAUnFile: ASSERT_TRUE(QFile::link(altro, nuovo)); break;
            case LinkANulla: ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing/here")), nuovo)); break;
            }
        }
        // Cut after the restart: the backups and the marker stay for the repeat.
        ecu().addFault("cmd=0x2C nth=1 unplug");
        const EsitoAggiornamento e = Aggiorna(); // returns: nothing waits
        EXPECT_EQ(e.stato, StatoEcuDopo::SenzaConfigurazione) << qPrintable(e.messaggio);
        EXPECT_EQ(LeggiFileProva(altro), QByteArray("not the update's")) << "nothing written through a link";
        for (const QString& p : {PathBackupAggiornamento, PathBackupProduzione(), PathAggiornamentoIncompiuto()}) {
            SCOPED_TRACE(p.toStdString());
            EXPECT_EQ(GuardaNome(p), CosaAlNome::File);
            EXPECT_EQ(GuardaNome(p + QStringLiteral(".new")), CosaAlNome::Niente);
        }
        EXPECT_EQ(DatiDi5(LeggiBackupProduzione(PathBackupProduzione())), produzione);
        EXPECT_TRUE(AggiornamentoIncompiuto());
        EXPECT_TRUE(LeggiFileProva(PathBackupAggiornamento).startsWith("[INFO]"));
        Clicca(pagina->CmdCancel);
        Tick();
        delete pagina;
        pagina = nullptr;
        banco.reset();
    }
}

// A pipe or a link in place of the update's backup of the production data
// or of its marker: read as no file, at once, never through the link.
TEST_F(FileAggiornamento, APipeOrALinkInPlaceOfAnUpdatesFileIsNoFileAndNeverWaits)
{
    const QString altro = dir.filePath(QStringLiteral("someone-elses.prd"));
    ASSERT_TRUE(ScriviFileProva(altro, "[COLL]\r\n42\r\n"));
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a link");
        for (const QString& p : {PathBackupProduzione(), PathAggiornamentoIncompiuto()}) {
            QFile::remove(p);
            if (pipe)
                ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0) << std::strerror(errno);
            else
                ASSERT_TRUE(QFile::link(altro, p));
        }
        EXPECT_TRUE(LeggiBackupProduzione(PathBackupProduzione()).isEmpty()); // returns: nothing waits
        EXPECT_FALSE(AggiornamentoIncompiuto());
        EXPECT_EQ(LeggiFileProva(altro), QByteArray("[COLL]\r\n42\r\n"));
    }
}

// A folder at one of the update's files or at its temporary name: the
// update stops before any frame, and its message names the name where the
// folder lies, with the system's reason; the folder is left as it is.
TEST_F(FileAggiornamento, AFolderAtAnUpdatesNameStopsItNamingThatNameAndWhy)
{
    const QString xar = PathBackupAggiornamento, prd = PathBackupProduzione(), run = PathAggiornamentoIncompiuto();
    for (const QString& bloccato : {xar, xar + ".new", prd, prd + ".new", run, run + ".new"}) {
        SCOPED_TRACE(bloccato.toStdString());
        for (const QString& p : {xar, prd, run})
            QFile::remove(p);
        Avvia();
        Personalizza();
        ASSERT_TRUE(QDir().mkpath(bloccato + "/inside"));
        const EsitoAggiornamento e = Aggiorna();
        EXPECT_EQ(e.stato, StatoEcuDopo::Invariata) << qPrintable(e.messaggio);
        const QString atteso = Lingue.TestoSezione(MarcatoreFirmware, 32) + "\r\n" + QDir::toNativeSeparators(bloccato)
                               + ": " + QString::fromLocal8Bit(std::strerror(EISDIR));
        EXPECT_TRUE(e.messaggio.contains(atteso)) << qPrintable(e.messaggio);
        EXPECT_FALSE(ecu().bootMode());
        ControllaCliente();
        EXPECT_TRUE(QFileInfo(bloccato + "/inside").isDir());
        EXPECT_FALSE(AggiornamentoIncompiuto());
        Clicca(pagina->CmdCancel);
        Tick();
        delete pagina;
        pagina = nullptr;
        banco.reset();
        ASSERT_TRUE(QDir(bloccato).removeRecursively());
    }
}

} // namespace
