// The notes of restore blocks that may be out of date (the file set and its
// rules: NoteRipristino.h).
#include "calibration/NoteRipristino.h"

#include "calibration/Taratura.h"
#include "core/FileProtetti.h"
#include "core/Globali.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace {

// The record this start's notes are about: the same file gives the same key
// whichever way its folder is reached, and also once it is gone.
QByteArray ChiaveRecord()
{
    const QFileInfo info(PathRipristinoTaratura());
    QString cartella = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (cartella.isEmpty())
        cartella = QDir::cleanPath(info.absolutePath());
    return (cartella + QLatin1Char('/') + info.fileName()).toUtf8();
}

// A note's block (its check value and car) and the record it is about
// (empty: a line of an earlier version).
QByteArray BloccoDellaNota(const QByteArray& riga)
{
    const qsizetype a = riga.indexOf(' ');
    const qsizetype b = a < 0 ? -1 : riga.indexOf(' ', a + 1);
    return b < 0 ? riga : riga.left(b);
}
QByteArray RecordDellaNota(const QByteArray& riga)
{
    const qsizetype a = riga.indexOf(' ');
    const qsizetype b = a < 0 ? -1 : riga.indexOf(' ', a + 1);
    return b < 0 ? QByteArray() : riga.mid(b + 1);
}

QByteArray Blocco(const BloccoNota& b)
{
    QByteArray riga = b.impronta + ' ';
    for (std::size_t k = 0; k < b.identita.size(); ++k)
        riga += (k ? "," : "") + QByteArray::number(b.identita[k]);
    return riga;
}

// The note of a block for this start's record.
QByteArray Riga(const BloccoNota& b) { return Blocco(b) + ' ' + ChiaveRecord(); }

struct Note {
    EsitoLettura esito = EsitoLettura::Assente;
    QList<QByteArray> righe;
    QString motivo; // why refused
};

Note LeggiNote(const QString& percorso)
{
    Note n;
    QByteArray dati;
    n.esito = LeggiFileRegolare(percorso, dati, n.motivo);
    if (n.esito != EsitoLettura::Letta)
        return n;
    for (const QByteArray& riga : dati.split('\n'))
        if (!riga.trimmed().isEmpty())
            n.righe << riga.trimmed();
    return n;
}

bool NominaIlBlocco(const Note& note, const QByteArray& blocco)
{
    return std::any_of(note.righe.begin(), note.righe.end(),
                       [&](const QByteArray& riga) { return BloccoDellaNota(riga) == blocco; });
}

// The notes at `percorso` become exactly `righe`: written only when that
// changes, the file removed when none is left. Notes that cannot be read
// are never written over: they may be another installation's.
bool ScriviNote(const QString& percorso, const QList<QByteArray>& righe, QString* errore)
{
    auto fallito = [&](const QString& perche) {
        if (errore)
            *errore = QDir::toNativeSeparators(percorso) + QStringLiteral(": ") + perche;
        return false;
    };
    const Note prima = LeggiNote(percorso);
    if (prima.esito == EsitoLettura::Rifiutata)
        return fallito(prima.motivo);
    if (prima.righe == righe)
        return true;
    if (righe.isEmpty())
        return ::unlink(QFile::encodeName(percorso).constData()) == 0 || fallito(ErroreSistema(errno));
    QByteArray testo;
    for (const QByteArray& r : righe)
        testo += r + "\r\n";
    QString perche;
    const QString cartella = QFileInfo(percorso).absolutePath();
    if (!QFileInfo(cartella).isDir()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(cartella.toStdU16String()), ec);
        if (!QFileInfo(cartella).isDir())
            return fallito(ec ? QString::fromLocal8Bit(ec.message().c_str())
                              : QStringLiteral("the folder cannot be made"));
    }
    return ScriviFileAtomico(percorso, testo, &perche) || fallito(perche);
}

// The settings folder cannot hold notes (why), or empty: something that is
// not a folder at its name or on its way, or it or the notes refused to
// this user for writing.
QString ImpostazioniInutilizzabili()
{
    const QString note = PathNoteImpostazioni();
    QString cartella = QFileInfo(note).absolutePath();
    const QString a = QStringLiteral(": ");
    for (QString c = cartella;; c = QFileInfo(c).absolutePath()) {
        const QFileInfo info(c);
        if (info.exists()) {
            if (!info.isDir())
                return QDir::toNativeSeparators(c) + a + QStringLiteral("a file is in the place of the settings folder");
            if (c == cartella && ::access(QFile::encodeName(c).constData(), W_OK) != 0)
                return QDir::toNativeSeparators(c) + a + ErroreSistema(errno);
            break;
        }
        if (NomeOccupato(c))
            return QDir::toNativeSeparators(c) + a + DescriviNonFile(GuardaNome(c));
        if (info.isRoot() || c == QFileInfo(c).absolutePath())
            break;
    }
    if (FileRegolare(note) && ::access(QFile::encodeName(note).constData(), W_OK) != 0)
        return QDir::toNativeSeparators(note) + a + ErroreSistema(errno);
    return {};
}

} // namespace

QString PathNoteImpostazioni()
{
    return PathImpostazioni(QStringLiteral("restore-out-of-date.txt"));
}

QString PathNoteAccanto()
{
    const QFileInfo info(PathRipristinoTaratura());
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-out-of-date.txt");
}

FreschezzaNote FreschezzaDaNote(const BloccoNota& b, QString* perche)
{
    const QByteArray blocco = Blocco(b);
    QStringList ignota;
    const Note accanto = LeggiNote(PathNoteAccanto());
    if (NominaIlBlocco(accanto, blocco))
        return FreschezzaNote::Superato;
    if (accanto.esito == EsitoLettura::Rifiutata)
        ignota << QDir::toNativeSeparators(PathNoteAccanto()) + QStringLiteral(": ") + accanto.motivo;
    const Note note = LeggiNote(PathNoteImpostazioni());
    if (NominaIlBlocco(note, blocco))
        return FreschezzaNote::Superato;
    if (note.esito == EsitoLettura::Rifiutata)
        ignota << QDir::toNativeSeparators(PathNoteImpostazioni()) + QStringLiteral(": ") + note.motivo;
    else if (const QString inutile = ImpostazioniInutilizzabili(); !inutile.isEmpty())
        ignota << inutile;
    if (ignota.isEmpty())
        return FreschezzaNote::Fresco;
    if (perche)
        *perche = ignota.join(QStringLiteral("\r\n"));
    return FreschezzaNote::Ignota;
}

bool AnnotaSuperati(const std::vector<BloccoNota>& blocchi, QString* errore)
{
    if (blocchi.empty())
        return true;
    auto aggiungi = [&](const QString& percorso, QString* perche) {
        QList<QByteArray> righe = LeggiNote(percorso).righe;
        for (const BloccoNota& b : blocchi)
            if (!righe.contains(Riga(b)))
                righe << Riga(b);
        return ScriviNote(percorso, righe, perche);
    };
    QString nelleImpostazioni, accanto;
    if (aggiungi(PathNoteImpostazioni(), &nelleImpostazioni))
        return true;
    if (aggiungi(PathNoteAccanto(), &accanto))
        return true;
    if (errore)
        *errore = nelleImpostazioni + QStringLiteral("\r\n") + accanto;
    return false;
}

void PotaNote(const std::vector<BloccoNota>& suDisco)
{
    const QByteArray mia = ChiaveRecord();
    QList<QByteArray> suoi;
    for (const BloccoNota& b : suDisco)
        suoi << Blocco(b);
    for (const QString& percorso : {PathNoteImpostazioni(), PathNoteAccanto()}) {
        const Note note = LeggiNote(percorso);
        if (note.esito != EsitoLettura::Letta)
            continue;
        QList<QByteArray> tenute;
        for (const QByteArray& riga : note.righe)
            if (RecordDellaNota(riga) != mia || suoi.contains(BloccoDellaNota(riga)))
                tenute << riga;
        ScriviNote(percorso, tenute, nullptr);
    }
}
