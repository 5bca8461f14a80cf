#include "core/Lingue.h"

#include "core/ModGlobFunct.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The file's lines (UTF-8, split at CR LF). A final CR LF ends the last line
// and does not add an empty one; a byte-order mark is dropped.
QStringList RigheTesto(const QString& path, bool* letto = nullptr)
{
    if (letto)
        *letto = false;
    QFile f(path);
    if (!EsisteFile(path) || !f.open(QIODevice::ReadOnly))
        return {};
    if (letto)
        *letto = true;
    QByteArray dati = f.readAll();
    if (dati.startsWith("\xEF\xBB\xBF"))
        dati.remove(0, 3);
    if (dati.isEmpty())
        return {};
    QStringList righe = QString::fromUtf8(dati).split(QStringLiteral("\r\n"));
    if (dati.endsWith("\r\n"))
        righe.removeLast();
    return righe;
}

bool ScriviTesto(const QString& path, const QString& testo)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(testo.toUtf8()) >= 0;
}

// A line that reads as a number in the user's locale (blanks around allowed),
// rounded half to even. Plain "-1" style numbers read under every locale.
bool LeggiNumero(const QString& riga, double& valore)
{
    const QString t = riga.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    valore = std::nearbyint(v);
    return true;
}

} // namespace

ClsLingue::ClsLingue()
{
    dizionario.push_back(Lingua{0, QString(), QStringList{QString()}});
}

int16_t ClsLingue::IdLingua() const
{
    if (!idLingua)
        idLingua = LeggiIdLingua();
    return *idLingua;
}

int16_t ClsLingue::LeggiIdLingua() const
{
    bool letto = false;
    const QStringList righe = RigheTesto(pathAttualeLingua, &letto);
    if (!letto)
        return -1;
    for (const QString& r : righe) {
        double v = 0;
        if (!LeggiNumero(r, v))
            continue;
        if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
            return -1;
        return static_cast<int16_t>(v);
    }
    return -1;
}

void ClsLingue::SetIdLingua(int16_t valore)
{
    // Read again at the next call: a file that is gone gives -1, one that
    // could not be written keeps what it held.
    idLingua.reset();
    if (!EsisteFile(pathAttualeLingua))
        return;
    ScriviTesto(pathAttualeLingua, QString::number(valore) + QStringLiteral("\r\n"));
}

QString ClsLingue::NomeLingua(int16_t idLng) const
{
    if (idLng < 0 || idLng > ultimaLingua || idLng >= static_cast<int>(dizionario.size()))
        return QString();
    const QString& nome = dizionario[idLng].Nome;
    if (nome.size() > 1 && nome.startsWith(QLatin1Char('#')))
        return nome.mid(1);
    return QString();
}

int16_t ClsLingue::UboundLingue() const { return ultimaLingua; }

int16_t ClsLingue::UboundVoci() const
{
    const qsizetype n = dizionario.front().Voci.size() - 1;
    return static_cast<int16_t>(std::min<qsizetype>(n, std::numeric_limits<int16_t>::max()));
}

void ClsLingue::LoadDizionario()
{
    bool letto = false;
    const QStringList righe = RigheTesto(pathDizionario, &letto);
    if (letto) {
        // Entries before the first "###" belong to no language and are dropped.
        std::vector<Lingua> lingue;
        int16_t ultima = -1;
        bool primaVoce = true;
        for (qsizetype i = 0; i < righe.size(); ++i) {
            const QString& r = righe[i];
            if (r == QLatin1String("###")) {
                if (i + 1 >= righe.size())
                    break; // a "###" on the last line opens nothing
                if (ultima == std::numeric_limits<int16_t>::max())
                    break;
                ++ultima;
                lingue.push_back(Lingua{ultima, righe[i + 1], QStringList{QString()}});
                primaVoce = true;
                ++i; // the name line, whatever it holds
                continue;
            }
            if (r.isEmpty() || lingue.empty())
                continue;
            Lingua& l = lingue.back();
            if (primaVoce)
                l.Voci[0] = r;
            else
                l.Voci.append(r);
            primaVoce = false;
        }
        if (lingue.empty())
            lingue.push_back(Lingua{0, QString(), QStringList{QString()}});
        dizionario = std::move(lingue);
        ultimaLingua = ultima;
    }
    this->letto = letto && ultimaLingua >= 0;
    idLingua.reset();

    if (EsisteFile(pathAttualeLingua)) {
        if (IdLingua() > ultimaLingua)
            SetIdLingua(0);
    } else {
        QString derivato = pathDizionario;
        derivato.chop(3);
        derivato += QStringLiteral("con");
        ScriviTesto(derivato, QStringLiteral(" \r\n"));
        SetIdLingua(-1);
    }
}

QString ClsLingue::VoceDizionario(int idLng, int idVoce) const
{
    if (idLng < 0 || idVoce < 0 || idLng > ultimaLingua || idLng >= static_cast<int>(dizionario.size()))
        return QString();
    const QStringList& voci = dizionario[idLng].Voci;
    if (idVoce >= voci.size())
        return QString();
    return voci[idVoce];
}

int ClsLingue::CercaMarcatore(const QString& marcatore, int idLng) const
{
    const int ultima = UboundVoci();
    for (int k = 0; k <= ultima; ++k)
        if (VoceDizionario(idLng, k) == marcatore)
            return k;
    return ultima + 1;
}

QString ClsLingue::TestoSezione(const QString& marcatore, int j) const
{
    return VoceDizionario(IdLingua(), CercaMarcatore(marcatore) + j);
}

QString ClsLingue::Voce(int idVoce) const { return VoceDizionario(IdLingua(), idVoce); }

QString ClsLingue::TraduciNome(const QString& nome) const
{
    if (nome.isEmpty())
        return nome;
    const int marcatore = CercaMarcatore(MarcatoreTesti);
    const int ultima = std::min<int>(UboundVoci(), marcatore + UltimaVoceTesti);
    for (int k = marcatore + 1; k <= ultima; ++k) {
        if (VoceDizionario(0, k) != nome)
            continue;
        const QString tradotto = VoceDizionario(IdLingua(), k);
        return tradotto.isEmpty() || tradotto == QLatin1String("-") ? nome : tradotto;
    }
    return nome;
}

QString ClsLingue::Ritraduci(const QString& testo, int da, int a) const
{
    if (da == a || testo.isEmpty() || da < 0 || a < 0 || da > ultimaLingua || a > ultimaLingua
        || da >= static_cast<int>(dizionario.size()) || a >= static_cast<int>(dizionario.size()))
        return testo;
    const QStringList& vecchie = dizionario[static_cast<size_t>(da)].Voci;
    const QStringList& nuove = dizionario[static_cast<size_t>(a)].Voci;
    const int n = static_cast<int>(std::min(vecchie.size(), nuove.size()));
    QStringList righe = testo.split(QLatin1Char('\n'));
    for (QString& riga : righe) {
        // Entries that follow one another (a sentence and the caption it
        // names) are each put into the new language.
        QString fatto;
        QString resto = riga;
        for (;;) {
            int migliore = -1;
            qsizetype lunghezza = 0;
            for (int k = 0; k < n; ++k) {
                const QString& v = vecchie[k];
                // The placeholder of an unused entry is no text of the program.
                if (v.size() <= lunghezza || v == QLatin1String("-") || !resto.startsWith(v))
                    continue;
                // A whole word: "ON" is not the start of "ONE".
                if (resto.size() > v.size() && v.back().isLetterOrNumber() && resto.at(v.size()).isLetterOrNumber())
                    continue;
                migliore = k;
                lunghezza = v.size();
            }
            if (migliore < 0)
                break;
            fatto += nuove[migliore];
            resto = resto.mid(lunghezza);
            // Blanks between two entries stay as they are.
            while (resto.startsWith(QLatin1Char(' '))) {
                fatto += QLatin1Char(' ');
                resto.remove(0, 1);
            }
        }
        riga = fatto + resto;
    }
    return righe.join(QLatin1Char('\n'));
}
