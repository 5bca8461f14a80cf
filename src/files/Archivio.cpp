/*
 * Builds and splits vehicle archive file names, turns them into paths that must lie directly in
 * the data folder, and lists archive entries and system configuration templates in one fixed name
 * order. It also reads the small pieces of files that the dialogs need: the manufacturer list, a
 * file's note and a template's id. ReimpostaGlobaliArchivio puts every archive global back to its
 * start state. MostraDialogoFile uses the replaceable DialogoFile handler when one is set.
 * Otherwise it opens the Qt dialog, parented to the main window when there is one.
 */
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ModGlobFunct.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString EstensioneArchivio = QStringLiteral(".car");
const QByteArray Crlf = QByteArrayLiteral("\r\n");

// Name order of the lists: without regard to case, ties by the exact text so
// the order never depends on the file system.
bool PrimaNelNome(const QString& a, const QString& b)
{
    // Case is ignored first. Names equal by that rule fall to the exact comparison: "ABC.car"
    // sorts before "abc.car" because 'A' (65) is below 'a' (97).
    int c = QString::compare(a, b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// Lines of a text file as the line readers see them: CR LF ends a line (a
// lone LF too); a final line end adds no empty line.
QStringList LineeTesto(const QByteArray& dati)
{
    // A leading byte-order mark is dropped, so it is never part of the first line.
    QString testo = QString::fromUtf8(dati);
    if (testo.startsWith(QChar(0xFEFF)))
        testo.remove(0, 1);
    // CR LF becomes LF before the split, so a lone LF ends a line too. A lone CR stays inside the
    // line's text.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linee = testo.split(QLatin1Char('\n'));
    // Only one trailing empty item is dropped: "a\r\nb\r\n" gives "a", "b", while "a\n\n" gives
    // "a" and an empty line.
    if (!linee.isEmpty() && linee.last().isEmpty())
        linee.removeLast();
    return linee;
}

} // namespace

// The file-dialog handler is cleared along with the results, so a handler installed earlier does
// not stay in place.
void ReimpostaGlobaliArchivio()
{
    ModoArchivio = 0;
    FileDaSalvare.clear();
    FileDaCaricare.clear();
    NotaFile.clear();
    SuffissoTitolo.clear();
    DialogoFile = nullptr;
}

bool CarattereCampoValido(QChar c)
{
    const char16_t u = c.unicode();
    // Accepts blank (32), 48..57, 65..90 and 96..122. '_' (95) and '.' (46) fall outside these
    // ranges.
    return u == 32 || (u >= 48 && u <= 57) || (u >= 65 && u <= 90) || (u >= 96 && u <= 122);
}

bool CampoVeicoloValido(const QString& testo)
{
    return std::all_of(testo.begin(), testo.end(), CarattereCampoValido);
}

QString ComponiNomeArchivio(const CampiVeicolo& campi)
{
    // Empty fields still add their separator: {"MAKER","MODEL","","4","60","1","4"} gives
    // "MAKER_MODEL__4_60_1_4.car".
    QStringList parti(campi.begin(), campi.end());
    return parti.join(QLatin1Char('_')) + EstensioneArchivio;
}

CampiVeicolo DividiNomeArchivio(const QString& voce)
{
    QString base = voce;
    // The last four characters are taken to be the extension. A name of four characters or fewer
    // is split whole.
    if (base.size() > 4)
        base.chop(4);
    const QStringList parti = base.split(QLatin1Char('_'));
    CampiVeicolo campi;
    // Bounded by both counts, so "A_B.car" fills fields 0 and 1 and leaves the other five empty.
    for (int i = 0; i < NumeroCampiVeicolo && i < parti.size(); ++i)
        campi[static_cast<size_t>(i)] = parti[i];
    return campi;
}

QString PercorsoInArchivio(const QString& nome)
{
    // The name is refused on its own before any joining: no separator, no "." or "..", no NUL
    // character.
    if (nome.isEmpty() || nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) ||
        nome == QLatin1String(".") || nome == QLatin1String("..") || nome.contains(QChar(0)))
        return QString();
    // Both paths are cleaned, and the folder of the joined path must equal the data folder itself.
    // An empty data folder gives no path.
    const QString cartella = QDir::cleanPath(CartellaDati);
    const QString percorso = QDir::cleanPath(cartella + QLatin1Char('/') + nome);
    if (cartella.isEmpty() || QFileInfo(percorso).path() != cartella)
        return QString();
    // The path returned is CartellaDati followed directly by the name, with no separator added
    // here.
    return CartellaDati + nome;
}

QString FileInArchivio(const QString& nome)
{
    const QString percorso = PercorsoInArchivio(nome);
    // Existence is checked only for a name that has already passed PercorsoInArchivio.
    return !percorso.isEmpty() && EsisteFile(percorso) ? percorso : QString();
}

bool EliminaDallArchivio(const QString& nome)
{
    const QString percorso = FileInArchivio(nome);
    // False both for a name that resolves to no existing file and when QFile::remove fails.
    return !percorso.isEmpty() && QFile::remove(percorso);
}

QString ComponiSuffissoTitolo(const QString& nomeFile)
{
    return QStringLiteral(" - [") + nomeFile + QStringLiteral("] ");
}

QStringList ElencaArchivio(const QString& prefisso)
{
    QDir cartella(CartellaDati);
    // Hidden files are listed too. The prefix is then compared as a literal start of the name, not
    // as a pattern.
    QStringList nomi = cartella.entryList({QStringLiteral("*.car")}, QDir::Files | QDir::Hidden);
    QStringList scelti;
    for (const QString& n : nomi)
        if (n.startsWith(prefisso, Qt::CaseInsensitive))
            scelti << n;
    std::sort(scelti.begin(), scelti.end(), PrimaNelNome);
    return scelti;
}

QStringList LeggiCostruttori(const QString& path)
{
    QFile f(path);
    if (!f.exists()) {
        // The list is only read; a missing one starts empty.
        QFile nuovo(path);
        // The missing list is created by opening it for writing. The QFile closes it when it goes
        // out of scope.
        nuovo.open(QIODevice::WriteOnly);
        return {};
    }
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString testo = QString::fromUtf8(f.readAll());
    if (testo.startsWith(QChar(0xFEFF)))
        testo.remove(0, 1);
    // An empty file gives no items rather than one empty item.
    if (testo.isEmpty())
        return {};
    // The split is at CR LF only, so LF-only lines stay together in one item. "A\r\nB\r\n" gives
    // "A", "B" and a last empty item.
    QStringList voci = testo.split(QString::fromLatin1(Crlf));
    for (QString& v : voci)
        v = v.toUpper();
    return voci;
}

QString LeggiNotaFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QStringList linee = LineeTesto(f.readAll());
    // The header must be a line equal to "[NOTE]"; a line with trailing blanks does not count.
    const int inizio = linee.indexOf(QStringLiteral("[NOTE]"));
    if (inizio < 0)
        return QString();
    QStringList nota;
    for (int i = inizio + 1; i < linee.size(); ++i) {
        // Note lines beginning with '[' were saved with a leading backslash (ProteggiNota), so
        // only a real header stops here. SbloccaRigaNota removes that backslash.
        if (linee[i].startsWith(QLatin1Char('[')))
            break;
        nota << SbloccaRigaNota(linee[i]);
    }
    return nota.join(QStringLiteral("\r\n"));
}

std::vector<ConfigurazioneSistema> ElencaConfigurazioniSistema()
{
    QDir cartella(CartellaModelli());
    // The extension is matched exactly: the chosen path is rebuilt from the
    // shown name and EstensioneTemplate.
    QStringList nomi = cartella.entryList({QLatin1Char('*') + EstensioneTemplate},
                                          QDir::Files | QDir::Hidden | QDir::CaseSensitive);
    // Sorted before the ids are read, so positions follow the names alone.
    std::sort(nomi.begin(), nomi.end(), PrimaNelNome);
    std::vector<ConfigurazioneSistema> elenco;
    for (const QString& n : nomi) {
        ConfigurazioneSistema c;
        // Drops the last four characters as the extension. A name of four characters or fewer gets
        // an empty display name.
        c.nome = n.size() > 4 ? n.left(n.size() - 4) : QString();
        c.percorso = cartella.filePath(n);
        // The result is not needed: the reader leaves -1 in the id when it finds no line.
        LeggiIdConfigurazione(c.percorso, c.id);
        elenco.push_back(c);
    }
    return elenco;
}

int IndiceConfigurazionePerId(const std::vector<ConfigurazioneSistema>& elenco, int32_t id)
{
    for (size_t i = 0; i < elenco.size(); ++i)
        if (elenco[i].id == id)
            return static_cast<int>(i);
    return -1;
}

int IndiceConfigurazioneEcu(const std::vector<ConfigurazioneSistema>& elenco)
{
    // Guards both the message count and the field count before reading field 47 of message 15.
    if (Messaggi.size() <= 15 || Messaggi[15].Valore.size() <= 47)
        return -1;
    return IndiceConfigurazionePerId(elenco, Messaggi[15].Valore[47]);
}

QString PercorsoConfigurazioneSistema(const QString& nome)
{
    return CartellaModelli() + QLatin1Char('/') + nome + EstensioneTemplate;
}

bool LeggiIdConfigurazione(const QString& path, int32_t& id)
{
    // Set first, so every false return leaves -1.
    id = -1;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dati = f.readAll();
    f.close();
    // The first line that starts with the section's request: looked for in
    // the text as it is (the list of configurations reads every file for
    // it), not line by line.
    const QByteArrayView inizio("4201646E");
    for (qsizetype i = dati.indexOf(inizio); i >= 0; i = dati.indexOf(inizio, i + 1)) {
        // A match counts only at the start of the file or right after an LF.
        if (i > 0 && dati[i - 1] != '\n')
            continue;
        qsizetype fine = dati.indexOf('\n', i);
        if (fine < 0)
            fine = dati.size();
        // Lines end in CR LF: the CR is no hex digit.
        if (fine > i && dati[fine - 1] == '\r')
            --fine;
        std::vector<uint8_t> byte;
        StringaInByte(HexInStringa(QString::fromLatin1(dati.constData() + i, fine - i)), byte);
        // Padding gives a short line a byte 57: a line of 40 bytes gives id 0.
        byte.resize(73, 0);
        id = byte[57];
        return true;
    }
    return false;
}

QString ConEstensioneDelFiltro(const QString& percorso, const QString& filtro)
{
    // An empty path (cancelled dialog) or a name that already has a suffix is returned unchanged.
    if (percorso.isEmpty() || !QFileInfo(percorso).suffix().isEmpty())
        return percorso;
    // The first pattern of the filter, "*.vfl" in "View Files  (*.vfl)".
    static const QRegularExpression modello(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = modello.match(filtro);
    // For example "C:/x/prova" with "View Files  (*.vfl)" becomes "C:/x/prova.vfl".
    return m.hasMatch() ? percorso + QLatin1Char('.') + m.captured(1) : percorso;
}

namespace {
// The main window outlives every dialog; the small map window that also
// opens these can be closed while its dialog is open.
QWidget* GenitoreSicuro(QWidget* owner)
{
    QWidget* principale = FinestraDialoghi();
    return principale ? principale : owner;
}
} // namespace

QString MostraDialogoFile(QWidget* owner, const RichiestaDialogoFile& r)
{
    // The text before the first ";;" is the filter preselected. Qt replaces it with the filter the
    // user ends with.
    QString filtroScelto = r.filtri.section(QStringLiteral(";;"), 0, 0);
    QString percorso;
    // A set handler replaces the dialog entirely. The preselected filter then stays the first one.
    if (DialogoFile)
        percorso = DialogoFile(owner, r);
    else if (r.salva)
        percorso = QFileDialog::getSaveFileName(GenitoreSicuro(owner), QString(), r.cartella, r.filtri, &filtroScelto,
                                                QFileDialog::DontConfirmOverwrite);
    else
        percorso = QFileDialog::getOpenFileName(GenitoreSicuro(owner), QString(), r.cartella, r.filtri, &filtroScelto);
    // The extension is added only to saves that ask for it, using the filter that was chosen.
    return r.salva && r.estensioneDelFiltro ? ConEstensioneDelFiltro(percorso, filtroScelto) : percorso;
}
