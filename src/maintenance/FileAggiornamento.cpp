#include "maintenance/FileAggiornamento.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Lingue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <utility>
#include <vector>

namespace {

const QString Accapo = QStringLiteral("\r\n");
// "Now they are here:" before the files a failed move could not take back.
constexpr int VoceOraSonoQui = 388;

RinominaFile rinominaBackup;

bool Rinomina(const QString& da, const QString& a)
{
    return rinominaBackup ? rinominaBackup(da, a) : QFile::rename(da, a);
}

QString Nativo(const QString& path) { return QDir::toNativeSeparators(path); }

// A name beside PathBackupAggiornamento with another extension.
QString Accanto(const QString& estensione)
{
    QString p = PathBackupAggiornamento;
    if (p.endsWith(QLatin1String(".xar"), Qt::CaseInsensitive))
        p.chop(4);
    return p + estensione;
}

// The lines of a file read carefully; empty when it is not a regular file.
QStringList Righe(const QString& path)
{
    QByteArray dati;
    QString motivo;
    if (LeggiFileRegolare(path, dati, motivo) != EsitoLettura::Letta)
        return {};
    QStringList righe;
    for (const QByteArray& r : dati.split('\n')) {
        const QString riga = QString::fromUtf8(r).trimmed();
        if (!riga.isEmpty())
            righe << riga;
    }
    return righe;
}

// The list of kept sets not named yet, as written (also names that hold
// nothing now).
QStringList ListaDaDire() { return Righe(PathImpostazioniDaDire()); }

bool ScriviLista(const QStringList& lista, QString* perche = nullptr)
{
    if (lista.isEmpty()) {
        // Only a file of the list is removed; anything else at its name is
        // left as it is (and the list reads as empty).
        if (FileRegolare(PathImpostazioniDaDire()))
            QFile::remove(PathImpostazioniDaDire());
        return true;
    }
    const ScritturaAtomica s = ScriviFileAtomicoEsito(PathImpostazioniDaDire(), (lista.join(Accapo) + Accapo).toUtf8());
    if (!s.Riuscita() && perche)
        *perche = Nativo(s.nome) + QStringLiteral(": ") + s.errore;
    return s.Riuscita();
}

} // namespace

// --- names ------------------------------------------------------------------

QString PathBackupProduzione() { return Accanto(QStringLiteral(".prd")); }
QString PathAggiornamentoIncompiuto() { return Accanto(QStringLiteral(".run")); }
QString PathImpostazioniDaDire() { return Accanto(QStringLiteral(".avv")); }

bool StessoFile(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// --- production data --------------------------------------------------------

ScritturaAtomica ScriviProduzione(const QString& path, const QByteArray& risposta)
{
    return ScriviFileAtomicoEsito(path, QByteArrayLiteral("[COLL]\r\n") + risposta.toHex().toUpper()
                                            + QByteArrayLiteral("\r\n"));
}

bool ScriviBackupProduzione(const QString& path, const QByteArray& risposta)
{
    return ScriviProduzione(path, risposta).Riuscita();
}

QByteArray LeggiBackupProduzione(const QString& path)
{
    QByteArray dati;
    QString motivo;
    if (LeggiFileRegolare(path, dati, motivo) != EsitoLettura::Letta)
        return QByteArray();
    const QList<QByteArray> righe = dati.split('\n');
    if (righe.size() < 2 || righe[0].trimmed() != "[COLL]")
        return QByteArray();
    const QByteArray hex = righe[1].trimmed();
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return QByteArray();
    const QByteArray r = QByteArray::fromHex(hex);
    // A whole reply frame of message 5 whose bytes XOR to 0.
    if (r.size() < 7 || static_cast<uint8_t>(r[0]) != 0x42 || static_cast<uint8_t>(r[2]) + 2 != r.size()
        || CalcolaChecksum(r.chopped(1)) != static_cast<uint8_t>(r.back()))
        return QByteArray();
    return r;
}

QByteArray DatiDiRisposta(const QByteArray& risposta)
{
    return risposta.size() > 6 ? risposta.mid(5, risposta.size() - 6) : QByteArray();
}

// --- the marker -------------------------------------------------------------

bool AggiornamentoIncompiuto() { return FileRegolare(PathAggiornamentoIncompiuto()); }

bool MarcatoreNonFile(CosaAlNome* cosa)
{
    const CosaAlNome c = GuardaNome(PathAggiornamentoIncompiuto());
    if (cosa)
        *cosa = c;
    return c != CosaAlNome::Niente && c != CosaAlNome::File;
}

bool AggiornamentoIncompiutoDi(const QByteArray& rispostaProduzione)
{
    if (!AggiornamentoIncompiuto())
        return false;
    const QByteArray dati = DatiDiRisposta(rispostaProduzione);
    return !dati.isEmpty() && DatiDiRisposta(LeggiBackupProduzione(PathBackupProduzione())) == dati;
}

QString PrimaRiga(const QString& path)
{
    QByteArray dati;
    QString motivo;
    if (LeggiFileRegolare(path, dati, motivo) != EsitoLettura::Letta)
        return QString();
    const qsizetype fine = dati.indexOf('\n');
    return QString::fromUtf8(fine < 0 ? dati : dati.left(fine)).trimmed();
}

QString ConfigurazioneIncompiuta() { return PrimaRiga(PathAggiornamentoIncompiuto()); }

QString ConfigurazioneDaNominare(const QString& marcatore)
{
    const QString c = PrimaRiga(marcatore);
    return c.isEmpty() ? PathBackupAggiornamento : c;
}

ScritturaAtomica ScriviMarcatore(const QString& configurazione)
{
    return ScriviFileAtomicoEsito(PathAggiornamentoIncompiuto(), configurazione.toUtf8() + "\r\n");
}

// --- moves ------------------------------------------------------------------

bool BackupIncompiutiDaParte(QString* perche, QStringList* nuovi)
{
    const QString xar = PathBackupAggiornamento, prd = PathBackupProduzione(), run = PathAggiornamentoIncompiuto();
    auto conNumero = [](const QString& path, int n) {
        const QFileInfo f(path);
        return f.dir().filePath(f.completeBaseName() + QLatin1Char('-') + QString::number(n) + QLatin1Char('.')
                                + f.suffix());
    };
    int n = 1;
    while (NomeOccupato(conNumero(xar, n)) || NomeOccupato(conNumero(prd, n)) || NomeOccupato(conNumero(run, n)))
        ++n;
    const QString xarN = conNumero(xar, n), prdN = conNumero(prd, n), runN = conNumero(run, n);
    // The marker names the configuration it would restore: under its new
    // name when that is the backup moved with it.
    QByteArray marcatoreVecchio;
    QString motivo;
    const bool marcatore = LeggiFileRegolare(run, marcatoreVecchio, motivo) == EsitoLettura::Letta;
    const bool propria = marcatore && StessoFile(ConfigurazioneIncompiuta(), xar);
    // Every state a cut can leave names the file that holds the settings:
    // the new name goes on the list of sets not named yet before anything
    // moves (a name on the list that holds nothing is never said); the
    // marker's own configuration is copied to its new name, the marker then
    // made to name the copy, and only once the marker has gone aside too is
    // the old name removed.
    const bool impostazioni = FileRegolare(xar);
    QByteArray contenuto;
    const bool copia = propria && LeggiFileRegolare(xar, contenuto, motivo) == EsitoLettura::Letta;
    auto nomina = [&](const QString& configurazione) {
        return ScriviFileAtomico(run, configurazione.toUtf8() + "\r\n");
    };
    // The backups move as one: a step that fails takes back the steps made
    // before it, newest first. A move that cannot be taken back leaves its
    // file under the new name, and the marker is made to name it there.
    std::vector<std::pair<QString, QString>> spostati;
    bool copiata = false, rinominato = false, elencata = false;
    auto fallito = [&](const QString& da, const QString& a) {
        QStringList rimasti;
        for (auto it = spostati.rbegin(); it != spostati.rend(); ++it) {
            if (Rinomina(it->second, it->first))
                continue;
            rimasti << Nativo(it->second);
            if (it->first == xar && propria && FileRegolare(run))
                nomina(it->second);
        }
        // The marker back to its own words; the copy goes only once the
        // marker no longer names it.
        if (rinominato && FileRegolare(run) && !ScriviFileAtomico(run, marcatoreVecchio))
            rimasti << Nativo(xarN);
        else if (copiata)
            QFile::remove(xarN);
        // The failure's message names what stays under the new name; the
        // list keeps only what it has not named.
        if (elencata)
            DimenticaDaDire(xarN);
        if (perche) {
            *perche = Nativo(da) + QStringLiteral(" -> ") + Nativo(a);
            if (!rimasti.isEmpty())
                *perche += Accapo + Lingue.Voce(VoceOraSonoQui) + Accapo + rimasti.join(Accapo);
        }
        return false;
    };
    if (impostazioni) {
        QString nonScritta;
        if (!AggiungiDaDire(xarN, &nonScritta)) {
            if (perche)
                *perche = nonScritta;
            return false;
        }
        elencata = true;
    }
    if (copia) {
        copiata = true;
        if (!ScriviFileAtomico(xarN, contenuto))
            return fallito(xar, xarN);
        rinominato = true;
        if (!nomina(xarN))
            return fallito(xar, xarN);
    } else if (NomeOccupato(xar)) {
        if (!Rinomina(xar, xarN))
            return fallito(xar, xarN);
        spostati.emplace_back(xar, xarN);
    }
    if (NomeOccupato(prd)) {
        if (!Rinomina(prd, prdN))
            return fallito(prd, prdN);
        spostati.emplace_back(prd, prdN);
    }
    QString runNuovo;
    if (FileRegolare(run)) {
        // A marker naming what was moved by its name (not a file) names it
        // where it went.
        if (propria && !copia) {
            rinominato = true;
            if (!nomina(xarN))
                return fallito(run, runN);
        }
        if (!Rinomina(run, runN))
            return fallito(run, runN);
        runNuovo = runN;
    }
    // The settings now lie under their new name, which the moved marker
    // (or the list) names: the old name goes (a copy left by a failed
    // removal holds the same settings and is saved over by the next update).
    if (copia)
        QFile::remove(xar);
    if (nuovi) {
        nuovi->clear();
        if (copia)
            *nuovi << xarN;
        for (const auto& s : spostati)
            *nuovi << s.second;
        if (!runNuovo.isEmpty())
            *nuovi << runNuovo;
    }
    return true;
}

void ImpostaRinominaBackup(RinominaFile rinomina) { rinominaBackup = std::move(rinomina); }

// --- kept sets not named yet ------------------------------------------------

QStringList ImpostazioniDaDire()
{
    QStringList v;
    for (const QString& c : ListaDaDire())
        if (FileRegolare(c) && !v.contains(c))
            v << c;
    return v;
}

bool AggiungiDaDire(const QString& configurazione, QString* perche)
{
    QStringList lista = ListaDaDire();
    if (lista.contains(configurazione))
        return true;
    lista << configurazione;
    return ScriviLista(lista, perche);
}

void DimenticaDette(const QString& testo)
{
    const QStringList lista = ListaDaDire();
    if (lista.isEmpty())
        return;
    const QStringList righe = testo.split(Accapo);
    QStringList resta;
    for (const QString& c : lista)
        if (FileRegolare(c) && !righe.contains(Nativo(c)))
            resta << c;
    if (resta != lista)
        ScriviLista(resta);
}

void DimenticaDaDire(const QString& configurazione)
{
    QStringList lista = ListaDaDire();
    if (lista.removeAll(configurazione) > 0)
        ScriviLista(lista);
}
