/*
 * Gathers the program's small shared helpers: file and folder checks, conversion between bytes and
 * hexadecimal text, rounding and fixed-digit number formatting, the error message box, window
 * centring, system and locale queries, and filling or copying from Qt controls. The functions keep
 * no state of their own. The number formatters read the program-wide SeparatoreDecimale, and the
 * error box uses TitoloApplicazione and MostraBox.
 */
#include "core/ModGlobFunct.h"

#include "core/Dialoghi.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTableWidget>
#include <QWidget>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// --- files and folders -------------------------------------------------------

bool EsisteFile(const QString& path)
{
    // An empty path is never a file, so nothing is looked up for it.
    if (path.isEmpty())
        return false;
    // A link is followed here (a picture or a table may be one), but only a
    // regular file counts, and the open never waits (a named pipe, a device).
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // O_NONBLOCK keeps a named pipe from blocking the open, and the fstat on the open descriptor
    // checks the object actually opened, which may differ from the one QFileInfo saw.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool regolare = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regolare;
}

bool EsisteCartella(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool CreaCartella(const QString& path, QString* errore)
{
    // An existing folder counts as success and nothing is created.
    if (EsisteCartella(path))
        return true;
    std::error_code ec;
    // An empty path gets a "no such file or directory" message instead of a filesystem call.
    if (path.isEmpty())
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        std::filesystem::create_directory(std::filesystem::path(path.toStdU16String()), ec);
    // Success is judged by the folder now existing, not by the error code, so a folder made at the
    // same moment by someone else still counts.
    if (EsisteCartella(path))
        return true;
    if (errore) {
        // If the folder is missing but no error was reported (for example, the name belongs to a
        // file), the message says "not a directory".
        if (!ec)
            ec = std::make_error_code(std::errc::not_a_directory);
        *errore = QString::fromLocal8Bit(ec.message());
    }
    return false;
}

QString CartellaPadre(const QString& path)
{
    // At least two slashes are needed: "/a/b" gives "/a", while "/a" and "a" give an empty string.
    if (path.count(QLatin1Char('/')) < 2)
        return QString();
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

// --- byte strings and hexadecimal text --------------------------------------

int ValoreCifraHex(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QByteArray HexInStringa(const QString& hex)
{
    // An odd-length text gets a leading zero, so "ABC" reads as "0ABC" and gives the bytes 0x0A
    // 0xBC.
    const QString testo = (hex.size() % 2) ? QStringLiteral("0") + hex : hex;
    QByteArray risultato;
    risultato.reserve(testo.size() / 2);
    for (qsizetype i = 0; i + 1 < testo.size(); i += 2) {
        const int alta = ValoreCifraHex(testo[i]);
        const int bassa = ValoreCifraHex(testo[i + 1]);
        // One non-hexadecimal character makes the whole result empty, with no partial bytes.
        if (alta < 0 || bassa < 0)
            return QByteArray();
        risultato.append(static_cast<char>(alta * 16 + bassa));
    }
    return risultato;
}

QString StringaInHex(const QByteArray& dati)
{
    // Each byte becomes two uppercase digits, so 0x0A 0xBC gives "0ABC".
    return QString::fromLatin1(dati.toHex().toUpper());
}

bool StringaInByte(const QByteArray& dati, std::vector<uint8_t>& byte)
{
    // An empty input returns false and leaves the vector as it was.
    if (dati.isEmpty())
        return false;
    byte.assign(dati.begin(), dati.end());
    return true;
}

bool ByteInStringa(const std::vector<uint8_t>& byte, QByteArray& dati)
{
    // The output is always replaced, even when the input vector is empty and the result is false.
    dati = QByteArray(reinterpret_cast<const char*>(byte.data()), static_cast<qsizetype>(byte.size()));
    return !byte.empty();
}

// --- numbers -----------------------------------------------------------------

double ArrotondaPari(double x)
{
    // NaN and infinities come back unchanged.
    if (!std::isfinite(x))
        return x;
    const double giu = std::floor(x);
    const double resto = x - giu;
    if (resto < 0.5)
        return giu;
    if (resto > 0.5)
        return giu + 1.0;
    // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is
    // -3, which is odd, so the result is -2.
    return std::fmod(giu, 2.0) == 0.0 ? giu : giu + 1.0;
}

double ArrotondaGiu(double x) { return std::floor(x); }

double TroncaVersoZero(double x) { return std::trunc(x); }

namespace {
// A double as a 64-bit integer without undefined behaviour at the edges.
int64_t InteroSicuro(double x)
{
    if (std::isnan(x))
        return 0;
    // The limit sits just under the int64_t maximum, so the cast below is always defined and
    // larger values saturate.
    constexpr double limite = 9.2e18;
    if (x >= limite)
        return static_cast<int64_t>(limite);
    if (x <= -limite)
        return -static_cast<int64_t>(limite);
    return static_cast<int64_t>(x);
}

QString CifreAssolute(int64_t n)
{
    // The magnitude is taken in unsigned arithmetic, so even the most negative int64_t has a
    // defined absolute value.
    const uint64_t a = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    return QString::number(a);
}
} // namespace

// d is the number of decimals (0 to 15) and c is the minimum number of integer digits (1 to 64).
QString FormattaNumero(double v, int32_t d, int32_t c)
{
    if (d < 0)
        d = 0;
    if (d > 15)
        d = 15;
    if (c <= 0)
        c = 1;
    if (c > 64)
        c = 64;
    // Example with v = -1.234 and d = 2: the scaled value is -123.4, which floors to -124 and
    // shows "-1.24". Negative values move away from zero.
    const double scalato = v * std::pow(10.0, d);
    // The value is floored, not rounded; but a product that lies within a few
    // units of the last place of an integer is that integer (0.29 * 100 is
    // 28.999999999999996 in binary and must still show 0.29).
    const double vicino = std::nearbyint(scalato);
    const double tolleranza = 1e-12 * std::max(1.0, std::fabs(scalato));
    const int64_t n = InteroSicuro(std::fabs(scalato - vicino) <= tolleranza ? vicino : std::floor(scalato));

    QString cifre = CifreAssolute(n);
    // Left-padding to d + c digits gives the leading zero: 29 with d = 2 and c = 1 becomes "029",
    // then "0" + separator + "29".
    if (cifre.size() < d + c)
        cifre = QString(d + c - cifre.size(), QLatin1Char('0')) + cifre;
    if (d > 0)
        cifre.insert(cifre.size() - d, SeparatoreDecimale);
    // The sign comes from the floored integer, so -0.001 with d = 2 floors to -1 and shows "-0" +
    // separator + "01".
    if (n < 0)
        cifre.prepend(QLatin1Char('-'));
    return cifre;
}

QString FormattaMillesimi(int32_t millesimi, int32_t d)
{
    // Decimals are cut, not rounded: 1234 with d = 2 gives "1" + separator + "23", and -5 with d =
    // 3 gives "-0" + separator + "005".
    d = std::clamp(d, 0, 3);
    const int64_t m = millesimi;
    QString cifre = CifreAssolute(m);
    if (cifre.size() < 4)
        cifre = QString(4 - cifre.size(), QLatin1Char('0')) + cifre;
    QString testo = cifre.left(cifre.size() - 3);
    if (d > 0)
        testo += SeparatoreDecimale + cifre.mid(cifre.size() - 3, d);
    if (m < 0)
        testo.prepend(QLatin1Char('-'));
    return testo;
}

// --- error box ---------------------------------------------------------------

QString ComponiMessaggioErrore(const QString& testo, const QString& prefisso, bool erroreSistema,
                               int64_t numero, const QString& descrizione)
{
    // Lines are broken with "\n", the platform's line break in a message box.
    QString messaggio = prefisso + QStringLiteral("Error") + testo + QStringLiteral(":\n");
    // 3146 is the generic failure that a caught run-time error repeats after a
    // more precise one was already reported.
    if (numero != 0 && (numero != 3146 || erroreSistema)) {
        messaggio += QLatin1Char('\n');
        // Codes from 1 to 99999 are shown in decimal. Any other code is shown as eight hexadecimal
        // digits, so -1 gives " = &HFFFFFFFF".
        if (numero >= 1 && numero <= 99999)
            messaggio += QString::number(numero);
        else
            messaggio += QStringLiteral(" = &H") +
                         QStringLiteral("%1").arg(static_cast<uint32_t>(numero), 8, 16, QLatin1Char('0')).toUpper();
        messaggio += QStringLiteral(" - ") + descrizione;
    }
    return messaggio;
}

void MostraErrore(const QString& testo, const QString& prefisso, bool erroreSistema,
                  const ErroreEsecuzione& errore)
{
    // errno is read first, before any later call can overwrite it.
    const int ultimoErroreSistema = errno;
    const int64_t numero = erroreSistema ? ultimoErroreSistema : errore.numero;
    const QString descrizione = erroreSistema ? QString() : errore.descrizione;
    const QString messaggio = ComponiMessaggioErrore(testo, prefisso, erroreSistema, numero, descrizione);

    // The cursor is only changed under a widget application; a console QCoreApplication skips it.
    const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    MostraBox(messaggio, QMessageBox::Ok, QMessageBox::Warning, TitoloApplicazione + QStringLiteral(": Error"));
    if (gui)
        QApplication::restoreOverrideCursor();
}

// --- windows -----------------------------------------------------------------

void CentraForm(QWidget* finestra, const QWidget* contenitore)
{
    if (!finestra || !contenitore)
        return;
    // At 15 twips per pixel this puts the window 30 pixels above the exact centre.
    constexpr int SopraIlCentro = 450 / 15; // 450 twips
    int x = (contenitore->width() - finestra->width()) / 2;
    int y = (contenitore->height() - finestra->height()) / 2 - SopraIlCentro;
    // The window's top-left corner is clamped to the container's origin when the window is larger
    // than the container.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // A pop-up window is placed on the screen over the container; a child
    // window inside its parent.
    if (finestra->isWindow())
        finestra->move(contenitore->mapToGlobal(QPoint(x, y)));
    else
        finestra->move(x, y);
}

// --- system and locale -------------------------------------------------------

void LeggiVersioneWindows(DatiVersioneWindows& v)
{
    // There is no Windows platform id to report here; the names of the old
    // systems that other code compares with therefore never match.
    v.Piattaforma = -1;
    v.Nome = QSysInfo::prettyProductName();
    v.Versione = QSysInfo::productVersion();
    v.ServicePack.clear();
    v.Build = QSysInfo::kernelVersion();
}

QString LeggiImpostazioneLocale(int32_t locale, int32_t item)
{
    QLocale l;
    // The system default reads the system locale. The user default and LocaleUtente read the
    // application's default QLocale. Any other locale id gives an empty string.
    if (locale == LOCALE_SYSTEM_DEFAULT)
        l = QLocale::system();
    else if (locale != LocaleUtente && locale != LOCALE_USER_DEFAULT)
        return QString();
    switch (item) {
    // Only the decimal and thousands separators are answered; every other item gives an empty
    // string.
    case LOCALE_SDECIMAL:
        return l.decimalPoint();
    case LOCALE_STHOUSAND:
        return l.groupSeparator();
    default:
        return QString();
    }
}

// --- controls ----------------------------------------------------------------

void RiempiComboDaLista(const QString& lista, QComboBox* k, int32_t divisore)
{
    if (!k)
        return;
    k->clear();
    if (lista.isEmpty())
        return;
    const QLocale locale;
    QLocale uscita = locale;
    uscita.setNumberOptions(QLocale::OmitGroupSeparator);
    for (const QString& voce : lista.split(QLatin1Char('|'))) {
        // With a non-zero divisor, each item that parses as a number in the user locale is shown
        // divided by it, with up to 15 significant digits and no grouping: "1000" with divisor 10
        // shows "100". Other items are added as they are.
        if (divisore != 0) {
            bool numero = false;
            const double valore = locale.toDouble(voce.trimmed(), &numero);
            if (numero) {
                k->addItem(uscita.toString(valore / divisore, 'g', 15));
                continue;
            }
        }
        k->addItem(voce);
    }
}

namespace {
QString TestoCella(const QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* item = g->item(r, c);
    return item ? item->text() : QString();
}
} // namespace

QString CopiaSelezioneGriglia(const QTableWidget* griglia)
{
    if (!griglia)
        return QString();
    // The current cell is one corner of the copied block.
    int riga1 = griglia->currentRow(), riga2 = riga1;
    int col1 = griglia->currentColumn(), col2 = col1;
    // The selection range that holds the current cell (else the last one)
    // gives the other end of the block.
    const auto intervalli = griglia->selectedRanges();
    if (!intervalli.isEmpty()) {
        QTableWidgetSelectionRange scelto = intervalli.last();
        for (const auto& r : intervalli)
            if (r.topRow() <= riga1 && riga1 <= r.bottomRow() && r.leftColumn() <= col1 && col1 <= r.rightColumn())
                scelto = r;
        // Without a current cell, the chosen range's top-left corner is used instead.
        if (riga1 < 0 || col1 < 0) {
            riga1 = scelto.topRow();
            col1 = scelto.leftColumn();
        }
        riga2 = riga1;
        col2 = col1;
        // The block is the smallest rectangle holding both the current cell and the chosen range.
        riga1 = std::min({riga1, scelto.topRow(), scelto.bottomRow()});
        riga2 = std::max({riga2, scelto.topRow(), scelto.bottomRow()});
        col1 = std::min({col1, scelto.leftColumn(), scelto.rightColumn()});
        col2 = std::max({col2, scelto.leftColumn(), scelto.rightColumn()});
    }
    if (riga1 < 0 || col1 < 0)
        return QString();

    const QString tab = QStringLiteral("\t");
    const QString fineRiga = QStringLiteral("\r\n");
    // The text starts with a header line: a leading tab, then the row-0 texts of the block's
    // columns. Each following line starts with the row's column-0 text, so row and column captions
    // travel with the cells.
    QString testo = tab;
    for (int c = col1; c <= col2; ++c)
        testo += TestoCella(griglia, 0, c) + (c < col2 ? tab : fineRiga);
    for (int r = riga1; r <= riga2; ++r) {
        testo += TestoCella(griglia, r, 0) + tab;
        for (int c = col1; c <= col2; ++c)
            testo += TestoCella(griglia, r, c) + ((c < col2 || r == riga2) ? tab : fineRiga);
    }
    return testo;
}
