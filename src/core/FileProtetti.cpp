#include "core/FileProtetti.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename F> auto SenzaInterruzioni(F f)
{
    decltype(f()) r;
    do
        r = f();
    while (r < 0 && errno == EINTR);
    return r;
}

bool ScriviTutto(int fd, const char* p, qsizetype n)
{
    while (n > 0) {
        const ssize_t scritti = SenzaInterruzioni([&] { return ::write(fd, p, static_cast<size_t>(n)); });
        if (scritti <= 0)
            return false;
        p += scritti;
        n -= scritti;
    }
    return true;
}

CosaAlNome Genere(mode_t modo)
{
    return S_ISREG(modo)    ? CosaAlNome::File
           : S_ISDIR(modo)  ? CosaAlNome::Cartella
           : S_ISLNK(modo)  ? CosaAlNome::Collegamento
           : S_ISFIFO(modo) ? CosaAlNome::Pipe
                            : CosaAlNome::Altro;
}

// Makes `nome` free in the folder `dir` for a file made new: whatever lies
// there goes as it is (a link, not what it names; a pipe, never opened). A
// folder is refused (it may hold something of the fitter's). 0, or the
// system's error number.
int LiberaNome(int dir, const char* nome)
{
    if (::unlinkat(dir, nome, 0) == 0 || errno == ENOENT)
        return 0;
    return errno; // a folder: EISDIR
}

SincroniaFile sincronia;

int Sincronizza(int fd, Sincronia quale)
{
    if (sincronia)
        return sincronia(fd, quale);
    // fdatasync is enough for the file: it writes the data and what is
    // needed to read them back (size, blocks), only the times are left.
    return quale == Sincronia::File ? ::fdatasync(fd) : ::fsync(fd);
}

} // namespace

void ImpostaSincronia(SincroniaFile f) { sincronia = std::move(f); }

QString TestoNonSincronizzata()
{
    return QStringLiteral("written, but the folder's sync failed: the new content may not survive a power cut");
}

QString ErroreSistema(int numero) { return QString::fromLocal8Bit(std::strerror(numero)); }

CosaAlNome GuardaNome(const QString& percorso, int* errore)
{
    struct stat st;
    if (::lstat(QFile::encodeName(percorso).constData(), &st) == 0)
        return Genere(st.st_mode);
    if (errno == ENOENT || errno == ENOTDIR)
        return CosaAlNome::Niente;
    if (errore)
        *errore = errno;
    return CosaAlNome::Ignoto;
}

bool FileRegolare(const QString& percorso)
{
    return !percorso.isEmpty() && GuardaNome(percorso) == CosaAlNome::File;
}

bool NomeOccupato(const QString& percorso)
{
    if (percorso.isEmpty())
        return false;
    return GuardaNome(percorso) != CosaAlNome::Niente;
}

QString DescriviNonFile(CosaAlNome cosa)
{
    switch (cosa) {
    case CosaAlNome::Cartella: return QStringLiteral("a folder is in its place");
    case CosaAlNome::Collegamento: return QStringLiteral("a link is in its place");
    case CosaAlNome::Pipe: return QStringLiteral("a named pipe is in its place");
    case CosaAlNome::Altro: return QStringLiteral("a socket or a device is in its place");
    default: return QStringLiteral("something that is not a file is in its place");
    }
}

EsitoLettura LeggiFileRegolare(const QString& percorso, QByteArray& dati, QString& motivo)
{
    const QByteArray nome = QFile::encodeName(percorso);
    int numero = 0;
    const CosaAlNome cosa = GuardaNome(percorso, &numero);
    if (cosa == CosaAlNome::Niente)
        return EsitoLettura::Assente;
    if (cosa == CosaAlNome::Ignoto) {
        motivo = ErroreSistema(numero);
        return EsitoLettura::Rifiutata;
    }
    if (cosa != CosaAlNome::File) {
        motivo = DescriviNonFile(cosa);
        return EsitoLettura::Rifiutata;
    }
    // Opened without following a link and without waiting: what was looked
    // at above may have been swapped since.
    const int fd =
        SenzaInterruzioni([&] { return ::open(nome.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) {
        motivo = errno == ELOOP ? DescriviNonFile(CosaAlNome::Collegamento) : ErroreSistema(errno);
        return EsitoLettura::Rifiutata;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        motivo = DescriviNonFile(CosaAlNome::Ignoto);
        return EsitoLettura::Rifiutata;
    }
    dati.clear();
    char pezzo[8192];
    while (true) {
        const ssize_t n = SenzaInterruzioni([&] { return ::read(fd, pezzo, sizeof pezzo); });
        if (n < 0) {
            motivo = ErroreSistema(errno);
            ::close(fd);
            return EsitoLettura::Rifiutata;
        }
        if (n == 0)
            break;
        dati.append(pezzo, qsizetype(n));
    }
    ::close(fd);
    return EsitoLettura::Letta;
}

bool ScriviFileAtomico(const QString& path, const QByteArray& dati, QString* errore)
{
    const ScritturaAtomica s = ScriviFileAtomicoEsito(path, dati);
    if (!s.Riuscita() && errore)
        *errore = s.errore;
    return s.Riuscita();
}

ScritturaAtomica ScriviFileAtomicoEsito(const QString& path, const QByteArray& dati)
{
    // Straight system calls, a handful for each write: the data must be on
    // disk before the name points at it (or a cut could leave the name on
    // an empty file), and the name must be on disk before the caller goes
    // on (a renamed or new file is only found again after a cut once its
    // folder is written: syncing the file alone does not write the folder).
    const QFileInfo info(path);
    const QByteArray cartella = QFile::encodeName(info.absolutePath());
    const QByteArray nome = QFile::encodeName(info.fileName());
    const QByteArray nuovo = nome + ".new";
    ScritturaAtomica esito;
    esito.nome = path;
    // The first step that fails gives the reason (the system's own words)
    // and the name it was about.
    int erroreSistema = 0;
    auto fallito = [&](bool riuscito, const QString& quale) {
        if (!riuscito && erroreSistema == 0) {
            erroreSistema = errno ? errno : EIO;
            esito.nome = quale;
        }
        return riuscito;
    };
    const QString temporaneo = path + QStringLiteral(".new");
    errno = 0;
    const int dir =
        SenzaInterruzioni([&] { return ::open(cartella.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    bool ok = fallito(dir >= 0, info.absolutePath());
    bool rinominato = false;
    if (ok) {
        // The temporary name is made free and the file made new there
        // (O_EXCL): nothing that lay there is ever opened, followed or
        // written through, and no open waits.
        const int libero = LiberaNome(dir, nuovo.constData());
        if (libero != 0) {
            errno = libero;
            ok = fallito(false, temporaneo);
        }
        const int fd = ok ? SenzaInterruzioni([&] {
            return ::openat(dir, nuovo.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        })
                          : -1;
        ok = ok && fallito(fd >= 0, temporaneo);
        if (ok) {
            ok = fallito(ScriviTutto(fd, dati.constData(), dati.size()), temporaneo)
                 && fallito(SenzaInterruzioni([&] { return Sincronizza(fd, Sincronia::File); }) == 0, temporaneo);
            ok = fallito(::close(fd) == 0, temporaneo) && ok;
            ok = ok && fallito(::renameat(dir, nuovo.constData(), dir, nome.constData()) == 0, path);
            rinominato = ok;
            if (ok)
                ok = fallito(SenzaInterruzioni([&] { return Sincronizza(dir, Sincronia::Cartella); }) == 0,
                             info.absolutePath());
            else
                ::unlinkat(dir, nuovo.constData(), 0);
        }
        ::close(dir);
    }
    if (ok) {
        esito.esito = EsitoScrittura::Scritta;
        esito.nome = path;
    } else if (rinominato) {
        // The name holds the new content already: never say it kept the old.
        esito.esito = EsitoScrittura::NonSincronizzata;
        esito.nome = path;
        esito.errore = TestoNonSincronizzata() + QStringLiteral(" (") + ErroreSistema(erroreSistema)
                       + QLatin1Char(')');
    } else {
        esito.esito = EsitoScrittura::Fallita;
        esito.errore = ErroreSistema(erroreSistema);
    }
    return esito;
}

bool RiscriviSulPosto(const QString& percorso, const QByteArray& dati, QString* errore)
{
    errno = 0;
    const int fd = SenzaInterruzioni([&] {
        return ::open(QFile::encodeName(percorso).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    int numero = 0;
    auto fallito = [&](bool riuscito) {
        if (!riuscito && numero == 0)
            numero = errno ? errno : EIO;
        return !riuscito;
    };
    if (fallito(fd >= 0)) {
        if (errore)
            *errore = ErroreSistema(numero);
        return false;
    }
    struct stat st;
    bool ok = !fallito(::fstat(fd, &st) == 0);
    if (ok && (!S_ISREG(st.st_mode) || st.st_size < dati.size())) {
        numero = EINVAL;
        ok = false;
    }
    for (qsizetype fatto = 0; ok && fatto < dati.size();) {
        const ssize_t n = SenzaInterruzioni([&] {
            return ::pwrite(fd, dati.constData() + fatto, std::size_t(dati.size() - fatto), off_t(fatto));
        });
        ok = !fallito(n > 0);
        if (ok)
            fatto += n;
    }
    ok = ok && !fallito(::fdatasync(fd) == 0) && !fallito(::ftruncate(fd, off_t(dati.size())) == 0)
         && !fallito(::fdatasync(fd) == 0);
    ok = !fallito(::close(fd) == 0) && ok;
    if (!ok && errore)
        *errore = ErroreSistema(numero);
    return ok;
}
