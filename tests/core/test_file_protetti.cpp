// The careful file access every file kept for a car goes through: what lies
// at a name is looked at as it is, only a regular file is opened, no open
// waits, and a write is whole or nothing, whatever lies at its temporary name.
#include "core/FileProtetti.h"
#include "core/ModGlobFunct.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <vector>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray Contenuto(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool Scrivi(const QString& p, const QByteArray& dati)
{
    QFile f(p);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

// Everything in the folder, hidden entries, folders and links too.
QStringList Voci(const QTemporaryDir& tmp)
{
    return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
}

// What can lie at a name besides a file, made there.
enum class Non { Pipe, LinkAUnFile, LinkANulla, Socket, CartellaVuota, CartellaPiena };
const char* NomeNon(Non n)
{
    switch (n) {
    case Non::Pipe: return "a named pipe";
    case Non::LinkAUnFile: return "a link to another file";
    case Non::LinkANulla: return "a link to nothing";
    case Non::Socket: return "a socket";
    case Non::CartellaVuota: return "an empty folder";
    case Non::CartellaPiena: return "a folder with a file in it";
    }
    return "";
}

// Makes it at `percorso`; `altro` is the file a link names.
::testing::AssertionResult Metti(Non n, const QString& percorso, const QString& altro)
{
    const QByteArray p = QFile::encodeName(percorso);
    switch (n) {
    case Non::Pipe:
        if (::mkfifo(p.constData(), 0600) != 0)
            return ::testing::AssertionFailure() << "mkfifo: " << std::strerror(errno);
        break;
    case Non::LinkAUnFile:
        if (!QFile::link(altro, percorso))
            return ::testing::AssertionFailure() << "link";
        break;
    case Non::LinkANulla:
        if (!QFile::link(percorso + QStringLiteral("-nothing/here"), percorso))
            return ::testing::AssertionFailure() << "link";
        break;
    case Non::Socket: {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        if (s < 0 || std::size_t(p.size()) >= sizeof a.sun_path)
            return ::testing::AssertionFailure() << "socket";
        std::memcpy(a.sun_path, p.constData(), std::size_t(p.size()));
        const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        if (!ok)
            return ::testing::AssertionFailure() << "bind: " << std::strerror(errno);
        break;
    }
    case Non::CartellaVuota:
    case Non::CartellaPiena:
        if (!QDir().mkpath(percorso) || (n == Non::CartellaPiena && !Scrivi(percorso + QStringLiteral("/x"), "x")))
            return ::testing::AssertionFailure() << "mkpath";
        break;
    }
    return ::testing::AssertionSuccess();
}

// The whole file or nothing: new, replaced longer and shorter, over a stray
// "<name>.new" a cut left, and refused (the old content kept, nothing left
// beside it) where the folder is missing or a folder holds the name.
TEST(FileProtetti, ScriviFileAtomicoSostituisceTuttoONiente)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath("R.txt");

    for (const QByteArray& testo : {QByteArray("first\r\n"), QByteArray(5000, 'L'), QByteArray("s"), QByteArray()}) {
        ASSERT_TRUE(ScriviFileAtomico(file, testo));
        EXPECT_EQ(Contenuto(file), testo);
        EXPECT_EQ(Voci(tmp), QStringList({"R.txt"}));
    }
    ASSERT_TRUE(Scrivi(file + ".new", QByteArray(9000, 'x')));
    ASSERT_TRUE(ScriviFileAtomico(file, "after a cut"));
    EXPECT_EQ(Contenuto(file), QByteArray("after a cut"));
    EXPECT_EQ(Voci(tmp), QStringList({"R.txt"}));

    // Each refusal says why in the system's words.
    QString perche;
    EXPECT_FALSE(ScriviFileAtomico(tmp.filePath("missing/R.txt"), "x", &perche));
    EXPECT_EQ(perche, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("missing")));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("D/inside"));
    EXPECT_FALSE(ScriviFileAtomico(tmp.filePath("D"), "x", &perche));
    EXPECT_EQ(perche, QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_TRUE(QFileInfo(tmp.filePath("D/inside")).isDir());
    // The name the refusal is about: the file's own here.
    const ScritturaAtomica cartella = ScriviFileAtomicoEsito(tmp.filePath("D"), "x");
    EXPECT_EQ(cartella.esito, EsitoScrittura::Fallita);
    EXPECT_EQ(cartella.nome, tmp.filePath("D"));
    EXPECT_EQ(cartella.errore, QString::fromLocal8Bit(std::strerror(EISDIR)));
    EXPECT_EQ(Voci(tmp), QStringList({"D", "R.txt"}));
    EXPECT_EQ(Contenuto(file), QByteArray("after a cut"));
}

// Whatever lies at the temporary name: the write never waits (a pipe with no
// reader), never writes through a link (the file it names keeps its bytes),
// and either replaces it (taken away as it is) or, for a folder, which may
// hold something of the fitter's, refuses with the system's reason and
// leaves the file as it was.
TEST(FileProtetti, NothingAtTheTemporaryNameIsOpenedOrFollowed)
{
    const Non casi[] = {Non::Pipe, Non::LinkAUnFile, Non::LinkANulla, Non::Socket, Non::CartellaVuota,
                        Non::CartellaPiena};
    for (const Non n : casi) {
        SCOPED_TRACE(NomeNon(n));
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString file = tmp.filePath("R.txt");
        const QString altro = tmp.filePath("other.txt");
        ASSERT_TRUE(Scrivi(file, "old"));
        ASSERT_TRUE(Scrivi(altro, "someone else's"));
        ASSERT_TRUE(Metti(n, file + ".new", altro));
        QString perche;
        const bool scritto = ScriviFileAtomico(file, "new", &perche); // returns: nothing waits
        EXPECT_EQ(Contenuto(altro), QByteArray("someone else's")) << "nothing written through a link";
        const bool cartella = n == Non::CartellaVuota || n == Non::CartellaPiena;
        if (cartella) {
            EXPECT_FALSE(scritto);
            EXPECT_EQ(perche, QString::fromLocal8Bit(std::strerror(EISDIR)));
            EXPECT_EQ(Contenuto(file), QByteArray("old"));
            EXPECT_TRUE(QFileInfo(file + ".new").isDir()) << "the folder is left as it is";
            // The refusal names the temporary name, where the folder lies.
            const ScritturaAtomica e = ScriviFileAtomicoEsito(file, "new");
            EXPECT_EQ(e.esito, EsitoScrittura::Fallita);
            EXPECT_EQ(e.nome, file + ".new");
        } else {
            EXPECT_TRUE(scritto) << perche.toStdString();
            EXPECT_EQ(Contenuto(file), QByteArray("new"));
            EXPECT_EQ(GuardaNome(file), CosaAlNome::File);
            EXPECT_EQ(Voci(tmp), QStringList({"R.txt", "other.txt"}));
        }
    }
}

// Both syncs are asked for, in their place: the new file's data before the
// rename (the name then still holds the old content), the folder after it.
// A failed file sync leaves the old content and says so; a failed folder
// sync is said as what it is: the new content is under the name, and a
// power cut may undo it.
TEST(FileProtetti, TheWriteSyncsTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    struct Caso {
        const char* nome;
        std::optional<Sincronia> fallisce;
        EsitoScrittura atteso;
    };
    for (const Caso& c : {Caso{"both synced", std::nullopt, EsitoScrittura::Scritta},
                          Caso{"the file's sync fails", Sincronia::File, EsitoScrittura::Fallita},
                          Caso{"the folder's sync fails", Sincronia::Cartella, EsitoScrittura::NonSincronizzata}}) {
        SCOPED_TRACE(c.nome);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString file = tmp.filePath("R.txt");
        ASSERT_TRUE(Scrivi(file, "old"));
        std::vector<std::pair<Sincronia, QByteArray>> viste; // each sync, and what the name held then
        ImpostaSincronia([&](int fd, Sincronia quale) {
            viste.emplace_back(quale, Contenuto(file));
            struct stat st;
            EXPECT_EQ(::fstat(fd, &st), 0);
            EXPECT_EQ(quale == Sincronia::File ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode), true);
            if (c.fallisce == quale) {
                errno = EIO;
                return -1;
            }
            return 0;
        });
        const ScritturaAtomica e = ScriviFileAtomicoEsito(file, "new");
        QString perche;
        ImpostaSincronia([&](int, Sincronia quale) { return c.fallisce == quale ? (errno = EIO, -1) : 0; });
        const bool comeBool = ScriviFileAtomico(tmp.filePath("S.txt"), "x", &perche);
        ImpostaSincronia(nullptr);
        std::vector<std::pair<Sincronia, QByteArray>> attese{{Sincronia::File, "old"}};
        if (c.fallisce != Sincronia::File)
            attese.emplace_back(Sincronia::Cartella, "new");
        EXPECT_EQ(viste, attese);
        EXPECT_EQ(e.esito, c.atteso);
        EXPECT_EQ(comeBool, !c.fallisce);
        EXPECT_EQ(e.nome, c.fallisce == Sincronia::File ? file + ".new" : file);
        EXPECT_EQ(Contenuto(file), c.fallisce == Sincronia::File ? QByteArray("old") : QByteArray("new"));
        EXPECT_FALSE(QFileInfo::exists(file + ".new"));
        if (c.fallisce == Sincronia::Cartella) {
            EXPECT_TRUE(e.errore.startsWith(TestoNonSincronizzata())) << e.errore.toStdString();
            EXPECT_TRUE(perche.startsWith(TestoNonSincronizzata())) << perche.toStdString();
        } else if (c.fallisce) {
            EXPECT_EQ(e.errore, QString::fromLocal8Bit(std::strerror(EIO)));
        }
    }
}

// What lies at a name, looked at as it is; only a regular file is read, and
// everything else is refused before it is opened, naming what it is.
TEST(FileProtetti, OnlyARegularFileIsReadAndEverythingElseIsNamed)
{
    struct Caso {
        Non non;
        CosaAlNome cosa;
        const char* motivo;
    };
    const Caso casi[] = {
        {Non::Pipe, CosaAlNome::Pipe, "a named pipe is in its place"},
        {Non::LinkAUnFile, CosaAlNome::Collegamento, "a link is in its place"},
        {Non::LinkANulla, CosaAlNome::Collegamento, "a link is in its place"},
        {Non::Socket, CosaAlNome::Altro, "a socket or a device is in its place"},
        {Non::CartellaVuota, CosaAlNome::Cartella, "a folder is in its place"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(NomeNon(c.non));
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString altro = tmp.filePath("other.txt");
        ASSERT_TRUE(Scrivi(altro, "values"));
        const QString qui = tmp.filePath("R.txt");
        ASSERT_TRUE(Metti(c.non, qui, altro));
        EXPECT_EQ(GuardaNome(qui), c.cosa);
        EXPECT_TRUE(NomeOccupato(qui));
        EXPECT_FALSE(FileRegolare(qui));
        QByteArray dati = "unchanged";
        QString motivo;
        EXPECT_EQ(LeggiFileRegolare(qui, dati, motivo), EsitoLettura::Rifiutata);
        EXPECT_EQ(motivo, QString::fromLatin1(c.motivo));
        EXPECT_EQ(dati, QByteArray("unchanged"));
        EXPECT_FALSE(EsisteFile(qui) && c.non != Non::LinkAUnFile) << "a non-file is no file, and never waits";
    }
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath("R.txt");
    QByteArray dati;
    QString motivo;
    EXPECT_EQ(GuardaNome(file), CosaAlNome::Niente);
    EXPECT_FALSE(NomeOccupato(file));
    EXPECT_FALSE(FileRegolare(file));
    EXPECT_FALSE(NomeOccupato(QString()));
    EXPECT_EQ(LeggiFileRegolare(file, dati, motivo), EsitoLettura::Assente);
    ASSERT_TRUE(Scrivi(file, QByteArray(20000, 'v')));
    EXPECT_EQ(GuardaNome(file), CosaAlNome::File);
    EXPECT_TRUE(FileRegolare(file));
    EXPECT_EQ(LeggiFileRegolare(file, dati, motivo), EsitoLettura::Letta);
    EXPECT_EQ(dati, QByteArray(20000, 'v'));
}

// The rewrite in place: shorter text replaces the file's bytes and cuts it;
// a longer text, a link or a pipe in its place is refused, nothing changed.
TEST(FileProtetti, TheRewriteInPlaceOnlyShortensARegularFile)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.filePath("R.txt");
    ASSERT_TRUE(Scrivi(file, "0123456789"));
    QString perche;
    EXPECT_TRUE(RiscriviSulPosto(file, "abc", &perche)) << perche.toStdString();
    EXPECT_EQ(Contenuto(file), QByteArray("abc"));
    EXPECT_FALSE(RiscriviSulPosto(file, "longer than it", &perche));
    EXPECT_EQ(perche, QString::fromLocal8Bit(std::strerror(EINVAL)));
    EXPECT_EQ(Contenuto(file), QByteArray("abc"));

    const QString altro = tmp.filePath("other.txt");
    ASSERT_TRUE(Scrivi(altro, "someone else's"));
    for (const Non n : {Non::LinkAUnFile, Non::Pipe}) {
        SCOPED_TRACE(NomeNon(n));
        const QString qui = tmp.filePath(n == Non::Pipe ? "P.txt" : "L.txt");
        ASSERT_TRUE(Metti(n, qui, altro));
        EXPECT_FALSE(RiscriviSulPosto(qui, "x", &perche)); // returns: nothing waits
        EXPECT_FALSE(perche.isEmpty());
        EXPECT_EQ(Contenuto(altro), QByteArray("someone else's"));
    }
}

} // namespace
