// A restore that is due survives the program: the copies the calibration took
// (messages 2, 3, 9 and 15, the map before its write), the production data of
// the ECU they belong to and the closing steps still to do are kept in a small
// text file beside the calibration log until the ECU is put back.
#include "calibration/FasiTaratura.h"
#include "calibration/Taratura.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Messaggio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>

namespace {

const QByteArray Crlf = QByteArrayLiteral("\r\n");

struct CopiaNelFile {
    const char* sezione;
    int messaggio;
    Messaggio* copia;
};

std::vector<CopiaNelFile> CopieNelFile()
{
    return {{"[MSG2]", MsgStato, &CopiaMessaggio2Taratura},
            {"[MSG3]", MsgConfigurazione, &CopiaMessaggio3Taratura},
            {"[MSG9]", MsgCompPressione, &CopiaMessaggio9Taratura},
            {"[MSG15]", MsgStrategia, &CopiaMessaggio15Taratura},
            {"[CLOSE2]", MsgStato, &Messaggio2ChiusuraTaratura},
            {"[CLOSE9]", MsgCompPressione, &Messaggio9ChiusuraTaratura}};
}

QByteArray Valori(const std::vector<int32_t>& v)
{
    QByteArray r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            r += ',';
        r += QByteArray::number(v[i]);
    }
    return r;
}

bool LeggiValori(const QByteArray& riga, std::vector<int32_t>& v)
{
    v.clear();
    if (riga.isEmpty())
        return true;
    for (const QByteArray& pezzo : riga.split(',')) {
        bool ok = false;
        const int32_t x = pezzo.trimmed().toInt(&ok);
        if (!ok)
            return false;
        v.push_back(x);
    }
    return true;
}

bool EsadecimaleDi(const QByteArray& riga, int lunghezza, QByteArray& dati)
{
    for (char c : riga)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    dati = QByteArray::fromHex(riga);
    return dati.size() == lunghezza;
}

} // namespace

QString PathRipristinoTaratura()
{
    return QFileInfo(PathSatoTun).absolutePath() + QStringLiteral("/RipTun.txt");
}

std::array<int32_t, 4> IdentitaEcuCorrente()
{
    std::array<int32_t, 4> id{};
    for (int k = 0; k < 4; ++k)
        id[std::size_t(k)] = CampoTaratura(MsgProduzione, k);
    return id;
}

bool SalvaRipristinoTaratura()
{
    QByteArray testo = QByteArrayLiteral("[ECU]") + Crlf;
    testo += Valori({IdentitaEcuTaratura.begin(), IdentitaEcuTaratura.end()}) + Crlf;
    for (const CopiaNelFile& c : CopieNelFile()) {
        if (c.copia->Richiesta.isEmpty())
            continue;
        testo += QByteArray(c.sezione) + Crlf + c.copia->Richiesta.toLatin1() + Crlf + Valori(c.copia->Valore) + Crlf;
    }
    if (MappaTaraturaToccata && CopiaMappaTaraturaPresa) {
        testo += QByteArrayLiteral("[MAP]") + Crlf + MappaInByte(CopiaMappaTaratura).toHex().toUpper() + Crlf
                 + QByteArray(reinterpret_cast<const char*>(CopiaBloccoTaratura.data()),
                              int(CopiaBloccoTaratura.size()))
                       .toHex()
                       .toUpper()
                 + Crlf;
    }
    if (MappaTaraturaScritta) {
        testo += QByteArrayLiteral("[WRITTEN]") + Crlf + PassiChiusuraMancantiTaratura.join(QLatin1Char('|')).toUtf8()
                 + Crlf;
    }
    QDir().mkpath(QFileInfo(PathRipristinoTaratura()).absolutePath());
    QSaveFile f(PathRipristinoTaratura());
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(testo);
    return f.commit();
}

void CancellaRipristinoTaratura()
{
    for (const CopiaNelFile& c : CopieNelFile())
        c.copia->Richiesta.clear();
    MappaTaraturaToccata = false;
    PassiChiusuraMancantiTaratura.clear();
    QFile::remove(PathRipristinoTaratura());
}

bool CaricaRipristinoTaratura()
{
    QFile f(PathRipristinoTaratura());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> righe = f.readAll().split('\n');
    for (QByteArray& r : righe)
        r = r.trimmed();
    auto dopo = [&](const QByteArray& sezione, int k) -> QByteArray {
        const qsizetype i = righe.indexOf(sezione);
        return i >= 0 && i + k < righe.size() ? righe[i + k] : QByteArray();
    };
    auto ha = [&](const QByteArray& sezione) { return righe.contains(sezione); };

    std::vector<int32_t> id;
    if (!ha("[ECU]") || !LeggiValori(dopo("[ECU]", 1), id) || id.size() != 4)
        return false;
    // Everything is checked before anything is taken.
    std::vector<std::pair<const CopiaNelFile, Messaggio>> copie;
    for (const CopiaNelFile& c : CopieNelFile()) {
        if (!ha(c.sezione))
            continue;
        if (c.messaggio >= int(Messaggi.size()))
            return false;
        Messaggio m = Messaggi[std::size_t(c.messaggio)];
        std::vector<int32_t> v;
        if (!LeggiValori(dopo(c.sezione, 2), v) || int(v.size()) != m.NumeroCampi() || dopo(c.sezione, 1).isEmpty())
            return false;
        m.Richiesta = QString::fromLatin1(dopo(c.sezione, 1));
        m.Valore = v;
        copie.emplace_back(c, m);
    }
    QByteArray mappa, blocco;
    const bool conMappa = ha("[MAP]");
    if (conMappa
        && (!EsadecimaleDi(dopo("[MAP]", 1), ByteMappa, mappa)
            || !EsadecimaleDi(dopo("[MAP]", 2), int(CopiaBloccoTaratura.size()), blocco)))
        return false;

    for (int k = 0; k < 4; ++k)
        IdentitaEcuTaratura[std::size_t(k)] = id[std::size_t(k)];
    for (const CopiaNelFile& c : CopieNelFile())
        c.copia->Richiesta.clear();
    for (auto& [c, m] : copie)
        *c.copia = m;
    MappaTaraturaToccata = conMappa;
    CopiaMappaTaraturaPresa = conMappa;
    if (conMappa) {
        ByteInMappa(mappa, CopiaMappaTaratura);
        std::copy(blocco.begin(), blocco.end(), reinterpret_cast<char*>(CopiaBloccoTaratura.data()));
    }
    MappaTaraturaScritta = ha("[WRITTEN]");
    PassiChiusuraMancantiTaratura.clear();
    if (MappaTaraturaScritta) {
        const QString passi = QString::fromUtf8(dopo("[WRITTEN]", 1));
        if (!passi.isEmpty())
            PassiChiusuraMancantiTaratura = passi.split(QLatin1Char('|'));
        CompletaChiusuraTaratura = CompletaPassiChiusuraTaratura;
    }
    return RipristinoTaraturaDovuto();
}

bool RipristinoTaraturaDovuto()
{
    if (MappaTaraturaScritta)
        return !PassiChiusuraMancantiTaratura.isEmpty();
    return CopieTaraturaPrese();
}

bool ChiusuraConfermataTaratura()
{
    if (!RipristinoTaraturaDovuto())
        return true;
    // Kept on disk as well: the question is about the car left changed.
    SalvaRipristinoTaratura();
    const QString testo = TestoTune(58) + QStringLiteral("\r\n") + ElencoRipristinoTaratura()
                          + QStringLiteral("\r\n\r\n") + TestoTune(70);
    const QString titolo = SuTaratura(PaginaTaratura.TitoloFinestra);
    return MostraBox(testo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                     titolo.isEmpty() ? TitoloProgramma() : titolo)
           == QMessageBox::Yes;
}
