// A restore that is due survives the program: the copies the calibration took
// (messages 2, 3, 9 and 15, the map before its write), the production data of
// the ECU they belong to and the closing steps still to do are kept in a small
// text file beside the calibration log until the ECU is put back. One block
// per car: a run on another car never drops the restore of the first.
//
// The file goes into an ECU, so it is read as strictly as any file that does:
// every car's block in its fixed order, every value inside its field, an end
// line and a check value over everything before it. A file that fails any of
// this (cut, changed, or written by a version of the program that gave it no
// end line), and anything in its place that is not a regular file, is not
// loaded at all: it is moved aside, never deleted, and the fitter is told at
// the next connection.
//
// A car's block leaves the file only when nothing is due for it any more,
// or when the fitter keeps the calibration's state: then it is first kept,
// in the same form, in a file of its own that the fitter is told of.
//
// The whole set of files a restore lives in, and how a block that may be out
// of date is known (marked "[OLD]" here, or noted for the user), are
// described in one place: calibration/NoteRipristino.h.
#include "calibration/FasiTaratura.h"
#include "calibration/NoteRipristino.h"
#include "calibration/Taratura.h"

#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/FileProtetti.h"
#include "core/Globali.h"
#include "core/Messaggio.h"
#include "core/ModGlobFunct.h"
#include "ecu/RisposteSimulate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <utility>

namespace {

const QByteArray Crlf = QByteArrayLiteral("\r\n");
const QByteArray RigaFine = QByteArrayLiteral("[END]");
// A car's block starts with one of these: the second marks a block known to
// be out of date (the same size, so the mark is written in the record's own
// place and needs no new space).
const QByteArray InizioBlocco = QByteArrayLiteral("[ECU]");
const QByteArray InizioBloccoSuperato = QByteArrayLiteral("[OLD]");

// What the file holds as last written by this program (empty: no file of
// ours): a save whose content has not changed writes nothing.
QByteArray contenutoScritto;
// The restores the content above was made of (valid only with it): a save
// of the same restores needs neither the text nor its check value again.
std::vector<RipristinoAuto> restoriScritti;
bool restoriScrittiValidi = false;
// The refused file could not be moved aside: it stays where it is and no
// save may write over it (why: the system's reason for the failed move).
bool fileBloccato = false;
QString motivoBloccato;
// The kept-aside files whose notice the fitter answered in this session
// (also when the list of them on disk could not be written).
QStringList avvisiVisti;
// The cars whose block the file still holds though nothing is due for them
// any more: the rewrite that drops it failed, in the file's own place too
// (why: motivoNonTolti). Said once each (nonToltiDetti); never offered in
// this session, as nothing of them is in memory.
std::vector<std::array<int32_t, 4>> nonTolti;
std::vector<std::array<int32_t, 4>> nonToltiDetti;
QString motivoNonTolti;
// Those blocks could not be noted in the user's settings either (why).
QString nonToltiNonAnnotati;
// A rewrite in the file's own place stopped part way: the file is damaged.
// The cars whose restores it held, the reasons, and whether it was said.
std::vector<std::array<int32_t, 4>> recordDanneggiato;
QString motivoDanneggiato;
bool danneggiatoDetto = true;

// The record rewritten in its own place (tests may make it fail).
bool RiscriviRecordSulPosto(const QString& percorso, const QByteArray& dati, QString* errore)
{
    if (RiscritturaSulPostoTaratura)
        return RiscritturaSulPostoTaratura(percorso, dati, errore);
    return RiscriviSulPosto(percorso, dati, errore);
}

// --- blocks that may be out of date (the rules: calibration/NoteRipristino.h) ----
// A block a session could not drop from the record (its car put back or its
// state kept since) is marked in the record itself, in its own place, where
// it can be; otherwise it is noted. What neither could take is kept here,
// tried again at every save and at the close, and said.
bool RegistraSuperati(const std::vector<RipristinoAuto>& blocchi, QString* errore);
// Whether the block may be out of date: marked in the record, or noted.
FreschezzaNote FreschezzaDi(const RipristinoAuto& r, QString* perche);
// Only the notes of this record's blocks still on disk are kept.
void PotaSuperati(const std::vector<RipristinoAuto>& suDisco);
// The blocks whose being out of date nothing could take yet.
std::vector<RipristinoAuto> superatiNonRegistrati;
bool SegnaNelRecord(const std::vector<RipristinoAuto>& blocchi, QString* errore);
bool RiprovaSuperati();

// The cars told in this start that a restore waits for another car: the
// connected car's production data with the waiting car's. Said once a
// start, not again at each reconnection (a firmware update ends with one).
std::set<std::pair<std::array<int32_t, 4>, std::array<int32_t, 4>>> avvisiAltreAuto;

struct SezioneCopia {
    const char* sezione;
    int messaggio;
    Messaggio RipristinoAuto::*copia;
};

// The message sections of a car's block, in the file's order.
constexpr SezioneCopia Sezioni[] = {{"[MSG2]", MsgStato, &RipristinoAuto::Copia2},
                                    {"[MSG3]", MsgConfigurazione, &RipristinoAuto::Copia3},
                                    {"[MSG9]", MsgCompPressione, &RipristinoAuto::Copia9},
                                    {"[MSG15]", MsgStrategia, &RipristinoAuto::Copia15},
                                    {"[CLOSE2]", MsgStato, &RipristinoAuto::Chiusura2},
                                    {"[CLOSE9]", MsgCompPressione, &RipristinoAuto::Chiusura9}};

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

// Plain decimal integers separated by commas, nothing else.
bool LeggiValori(const QByteArray& riga, std::vector<int32_t>& v)
{
    v.clear();
    for (const QByteArray& pezzo : riga.split(',')) {
        if (pezzo.isEmpty())
            return false;
        for (qsizetype i = 0; i < pezzo.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(pezzo[i])) && !(i == 0 && pezzo[i] == '-'))
                return false;
        bool ok = false;
        const int32_t x = pezzo.toInt(&ok);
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
    return riga.size() == 2 * lunghezza && dati.size() == lunghezza;
}

// Every value fits its field: encoded as the ECU receives it and decoded
// again, it comes back unchanged (a value beyond the field's width or off its
// scale does not).
bool NeiCampi(const Messaggio& tipo, const std::vector<int32_t>& v)
{
    Messaggio m = tipo;
    m.Valore = v;
    const QByteArray risposta = CreaRispostaSimulata(m, 0);
    if (risposta.isEmpty())
        return false;
    Messaggio letto = m;
    if (DecodificaCampi(risposta, letto) != 0)
        return false;
    return letto.Valore == v;
}

QByteArray Controllo(const QByteArray& dati)
{
    return QCryptographicHash::hash(dati, QCryptographicHash::Sha256).toHex().toUpper();
}

QByteArray BloccoAuto(const RipristinoAuto& r)
{
    QByteArray testo = (r.Superato ? InizioBloccoSuperato : InizioBlocco) + Crlf;
    testo += Valori({r.Identita.begin(), r.Identita.end()}) + Crlf;
    for (const SezioneCopia& s : Sezioni) {
        const Messaggio& c = r.*s.copia;
        if (c.Richiesta.isEmpty())
            continue;
        testo += QByteArray(s.sezione) + Crlf + c.Richiesta.toLatin1() + Crlf + Valori(c.Valore) + Crlf;
    }
    if (r.MappaToccata) {
        testo += QByteArrayLiteral("[MAP]") + Crlf + MappaInByte(r.Mappa).toHex().toUpper() + Crlf
                 + QByteArray(reinterpret_cast<const char*>(r.Blocco.data()), int(r.Blocco.size())).toHex().toUpper()
                 + Crlf;
    }
    if (r.MappaScritta)
        testo += QByteArrayLiteral("[WRITTEN]") + Crlf + r.Passi.join(QLatin1Char('|')).toUtf8() + Crlf;
    return testo;
}

// The block's check value as the notes name it: of its bytes as a current
// block, so that a note and a mark say the same of the same block.
QByteArray ImprontaBlocco(const RipristinoAuto& r)
{
    RipristinoAuto corrente = r;
    corrente.Superato = false;
    return Controllo(BloccoAuto(corrente));
}

BloccoNota NotaDi(const RipristinoAuto& r) { return BloccoNota{ImprontaBlocco(r), r.Identita}; }

// Everything of a message the file keeps of it.
bool StessaCopia(const Messaggio& a, const Messaggio& b) { return a.Richiesta == b.Richiesta && a.Valore == b.Valore; }

// Two restores that hold the same values, marked out of date or not.
bool StessoContenuto(const RipristinoAuto& a, const RipristinoAuto& b)
{
    for (const SezioneCopia& s : Sezioni)
        if (!StessaCopia(a.*s.copia, b.*s.copia))
            return false;
    if (a.Identita != b.Identita || a.MappaToccata != b.MappaToccata || a.MappaScritta != b.MappaScritta
        || a.Passi != b.Passi)
        return false;
    return !a.MappaToccata || (a.Mappa == b.Mappa && a.Blocco == b.Blocco);
}

// Two restores that give the same block in the file.
bool StessoBlocco(const RipristinoAuto& a, const RipristinoAuto& b)
{
    return StessoContenuto(a, b) && a.Superato == b.Superato;
}

bool StessiRestori(const std::vector<RipristinoAuto>& a, const std::vector<RipristinoAuto>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), StessoBlocco);
}

bool Dovuto(const RipristinoAuto& r)
{
    if (r.MappaScritta)
        return !r.Passi.isEmpty();
    return !r.Copia2.Richiesta.isEmpty() && !r.Copia3.Richiesta.isEmpty() && !r.Copia9.Richiesta.isEmpty();
}

RipristinoAuto Cattura()
{
    RipristinoAuto r;
    r.Identita = IdentitaEcuTaratura;
    r.Copia2 = CopiaMessaggio2Taratura;
    r.Copia3 = CopiaMessaggio3Taratura;
    r.Copia9 = CopiaMessaggio9Taratura;
    r.Copia15 = CopiaMessaggio15Taratura;
    r.Chiusura2 = Messaggio2ChiusuraTaratura;
    r.Chiusura9 = Messaggio9ChiusuraTaratura;
    r.MappaToccata = MappaTaraturaToccata && CopiaMappaTaraturaPresa;
    if (r.MappaToccata) {
        r.Mappa = CopiaMappaTaratura;
        r.Blocco = CopiaBloccoTaratura;
    }
    r.MappaScritta = MappaTaraturaScritta;
    r.Passi = PassiChiusuraMancantiTaratura;
    r.DaFile = RipristinoTaraturaDaFile;
    r.Superato = RipristinoTaraturaSuperato;
    return r;
}

void Installa(const RipristinoAuto& r)
{
    IdentitaEcuTaratura = r.Identita;
    CopiaMessaggio2Taratura = r.Copia2;
    CopiaMessaggio3Taratura = r.Copia3;
    CopiaMessaggio9Taratura = r.Copia9;
    CopiaMessaggio15Taratura = r.Copia15;
    Messaggio2ChiusuraTaratura = r.Chiusura2;
    Messaggio9ChiusuraTaratura = r.Chiusura9;
    MappaTaraturaToccata = r.MappaToccata;
    CopiaMappaTaraturaPresa = r.MappaToccata;
    if (r.MappaToccata) {
        CopiaMappaTaratura = r.Mappa;
        CopiaBloccoTaratura = r.Blocco;
    }
    MappaTaraturaScritta = r.MappaScritta;
    PassiChiusuraMancantiTaratura = r.Passi;
    CompletaChiusuraTaratura = r.MappaScritta ? std::function<bool()>(CompletaPassiChiusuraTaratura) : nullptr;
    RipristinoTaraturaDaFile = r.DaFile;
    RipristinoTaraturaSuperato = r.Superato;
}

// Every restore that is due, the one of the run (or offered now) first.
std::vector<RipristinoAuto> RestoriDovuti()
{
    std::vector<RipristinoAuto> v;
    if (RipristinoTaraturaDovuto())
        v.push_back(Cattura());
    for (const RipristinoAuto& r : RipristiniAltreAuto)
        if (Dovuto(r))
            v.push_back(r);
    return v;
}

// The file holds exactly what this program last wrote into it: a file put
// in its place, emptied or removed since is written again.
bool FileIntatto()
{
    if (contenutoScritto.isEmpty())
        return false;
    const QFileInfo info(PathRipristinoTaratura());
    if (!info.isFile() || info.size() != contenutoScritto.size())
        return false;
    QByteArray dati;
    QString motivo;
    return LeggiFileRegolare(PathRipristinoTaratura(), dati, motivo) == EsitoLettura::Letta && dati == contenutoScritto;
}

bool Rifiuta(const QString& motivo)
{
    ErroreRipristinoTaratura = QDir::toNativeSeparators(PathRipristinoTaratura()) + QStringLiteral("\r\n") + motivo;
    return false;
}

// The new file could not be made (`errore`: why). When the restores due only
// drop blocks of the file as this program last wrote it, the file is
// rewritten in its own place; when that fails too but leaves the file as it
// was, every restore due is still on disk and only the dropped blocks stay
// behind (noted as possibly out of date, and said). A rewrite that stopped
// part way is found by reading the file back: the record is damaged, and
// said. Otherwise the file keeps what it held, and the cars whose block it
// still holds with nothing due for them are noted, to be said.
bool NonScritto(const std::vector<RipristinoAuto>& restori, const QString& errore)
{
    nonTolti.clear();
    std::vector<RipristinoAuto> suDisco;
    QString motivo;
    if (!FileIntatto() || !LeggiFileRipristino(contenutoScritto, suDisco, motivo))
        return Rifiuta(errore);
    auto suDiscoAnche = [&](const RipristinoAuto& r) {
        return std::any_of(suDisco.begin(), suDisco.end(),
                           [&](const RipristinoAuto& d) { return StessoBlocco(r, d); });
    };
    if (restori.size() == suDisco.size() && std::all_of(restori.begin(), restori.end(), suDiscoAnche)) {
        // Every block due is on disk already, and nothing else (in another
        // order, or a record of no car that cannot be removed).
        ErroreRipristinoTaratura.clear();
        return true;
    }
    // The blocks on disk no restore due holds as they are: their values may
    // be out of date by the next start.
    std::vector<RipristinoAuto> superati;
    for (const RipristinoAuto& d : suDisco)
        if (std::none_of(restori.begin(), restori.end(), [&](const RipristinoAuto& r) { return StessoBlocco(r, d); }))
            superati.push_back(d);
    auto annotaNonTolti = [&] {
        for (const RipristinoAuto& d : suDisco)
            if (std::none_of(restori.begin(), restori.end(),
                             [&](const RipristinoAuto& r) { return r.Identita == d.Identita; }))
                nonTolti.push_back(d.Identita);
        nonToltiNonAnnotati.clear();
        QString perche;
        if (!RegistraSuperati(superati, &perche))
            nonToltiNonAnnotati = perche;
    };
    QString motivi = errore;
    if (restori.size() < suDisco.size() && std::all_of(restori.begin(), restori.end(), suDiscoAnche)) {
        const QByteArray testo = TestoFileRipristino(restori);
        QString sulPosto;
        if (RiscriviRecordSulPosto(PathRipristinoTaratura(), testo, &sulPosto)) {
            contenutoScritto = testo;
            restoriScritti = restori;
            restoriScrittiValidi = true;
            ErroreRipristinoTaratura.clear();
            PotaSuperati(restori);
            return true;
        }
        motivi += QStringLiteral("; in its own place: ") + sulPosto;
        QByteArray letto;
        QString perche;
        if (LeggiFileRegolare(PathRipristinoTaratura(), letto, perche) != EsitoLettura::Letta
            || letto != contenutoScritto) {
            // Stopped part way: the file holds neither the old text nor the
            // new one, and no restore is on disk any more.
            recordDanneggiato.clear();
            for (const RipristinoAuto& d : suDisco)
                recordDanneggiato.push_back(d.Identita);
            motivoDanneggiato = motivi;
            danneggiatoDetto = false;
            contenutoScritto.clear();
            restoriScrittiValidi = false;
            return Rifiuta(motivi);
        }
        // Left as it was: every restore due is on disk; the dropped blocks
        // stay beside them.
        annotaNonTolti();
        motivoNonTolti = motivi;
        ErroreRipristinoTaratura.clear();
        return true;
    }
    annotaNonTolti();
    motivoNonTolti = motivi;
    return Rifiuta(errore);
}

// The file as the restores due now want it: written when its content
// changed (atomically, and synced: it must survive a cut), removed when
// nothing is due. False, and ErroreRipristinoTaratura says why, when the
// restores due are not on disk.
bool Scrivi()
{
    RiprovaSuperati();
    if (fileBloccato)
        return Rifiuta(QStringLiteral("the file in its place cannot be read and cannot be moved aside: ")
                       + motivoBloccato);
    const std::vector<RipristinoAuto> restori = RestoriDovuti();
    if (restori.empty()) {
        // Not synced: what the file last held is always safe to carry out
        // again (copies the ECU holds once more, closing steps that may be
        // done twice), and a restore read back from it is asked first.
        // Only a file goes: anything else in its place is left to be said
        // at the next start.
        const QByteArray nome = QFile::encodeName(PathRipristinoTaratura());
        if (GuardaNome(PathRipristinoTaratura()) == CosaAlNome::File && ::unlink(nome.constData()) != 0)
            return NonScritto(restori, ErroreSistema(errno));
        contenutoScritto.clear();
        restoriScrittiValidi = false;
        ErroreRipristinoTaratura.clear();
        nonTolti.clear();
        PotaSuperati({});
        return true;
    }
    if (restoriScrittiValidi && StessiRestori(restori, restoriScritti) && FileIntatto()) {
        ErroreRipristinoTaratura.clear();
        nonTolti.clear();
        return true;
    }
    const QByteArray testo = TestoFileRipristino(restori);
    if (testo == contenutoScritto && FileIntatto()) {
        ErroreRipristinoTaratura.clear();
        nonTolti.clear();
        return true;
    }
    // Synced, and its folder too, before the caller changes the ECU. The
    // folder is made only when the write finds it missing.
    QString errore;
    if (!ScriviFileAtomico(PathRipristinoTaratura(), testo, &errore)) {
        const QString cartella = QFileInfo(PathRipristinoTaratura()).absolutePath();
        if (QFileInfo(cartella).isDir())
            return NonScritto(restori, errore);
        if (!CreaCartella(cartella, &errore))
            return Rifiuta(errore);
        if (!ScriviFileAtomico(PathRipristinoTaratura(), testo, &errore))
            return Rifiuta(errore);
    }
    contenutoScritto = testo;
    restoriScritti = restori;
    restoriScrittiValidi = true;
    ErroreRipristinoTaratura.clear();
    nonTolti.clear();
    PotaSuperati(restori);
    return true;
}

// These blocks marked out of date in the record, in its own place: the text
// keeps its size, so no new space is needed. True when the record holds none
// of them unmarked any more (also when it holds none of them at all).
bool SegnaNelRecord(const std::vector<RipristinoAuto>& blocchi, QString* errore)
{
    const QString percorso = PathRipristinoTaratura();
    auto fallito = [&](const QString& perche) {
        if (errore)
            *errore = QDir::toNativeSeparators(percorso) + QStringLiteral(": ") + perche;
        return false;
    };
    QByteArray dati;
    QString motivo;
    const EsitoLettura lettura = LeggiFileRegolare(percorso, dati, motivo);
    if (lettura == EsitoLettura::Assente)
        return true;
    std::vector<RipristinoAuto> suDisco;
    if (lettura == EsitoLettura::Rifiutata || !LeggiFileRipristino(dati, suDisco, motivo))
        return fallito(motivo);
    bool cambiato = false;
    for (RipristinoAuto& d : suDisco)
        if (!d.Superato && std::any_of(blocchi.begin(), blocchi.end(),
                                       [&](const RipristinoAuto& b) { return StessoContenuto(b, d); })) {
            d.Superato = true;
            cambiato = true;
        }
    if (!cambiato)
        return true;
    const QByteArray testo = TestoFileRipristino(suDisco);
    if (testo.size() != dati.size())
        return fallito(QStringLiteral("the record is not in this program's own form"));
    QString perche;
    if (!RiscriviRecordSulPosto(percorso, testo, &perche)) {
        QByteArray letto;
        QString come;
        if (LeggiFileRegolare(percorso, letto, come) != EsitoLettura::Letta || (letto != dati && letto != testo)) {
            // Stopped part way: the record is damaged, and said.
            recordDanneggiato.clear();
            for (const RipristinoAuto& d : suDisco)
                recordDanneggiato.push_back(d.Identita);
            motivoDanneggiato = perche;
            danneggiatoDetto = false;
            contenutoScritto.clear();
            restoriScrittiValidi = false;
        }
        if (letto != testo)
            return fallito(perche);
    }
    if (contenutoScritto == dati)
        contenutoScritto = testo;
    return true;
}

bool RegistraSuperati(const std::vector<RipristinoAuto>& blocchi, QString* errore)
{
    if (blocchi.empty())
        return true;
    auto registrato = [&] {
        superatiNonRegistrati.erase(std::remove_if(superatiNonRegistrati.begin(), superatiNonRegistrati.end(),
                                                   [&](const RipristinoAuto& s) {
                                                       return std::any_of(blocchi.begin(), blocchi.end(),
                                                                          [&](const RipristinoAuto& b) {
                                                                              return StessoContenuto(s, b);
                                                                          });
                                                   }),
                                    superatiNonRegistrati.end());
        return true;
    };
    QString nelRecord;
    if (SegnaNelRecord(blocchi, &nelRecord))
        return registrato();
    std::vector<BloccoNota> note;
    for (const RipristinoAuto& b : blocchi)
        note.push_back(NotaDi(b));
    QString nelleNote;
    if (AnnotaSuperati(note, &nelleNote))
        return registrato();
    for (const RipristinoAuto& b : blocchi)
        if (std::none_of(superatiNonRegistrati.begin(), superatiNonRegistrati.end(),
                         [&](const RipristinoAuto& s) { return StessoContenuto(s, b); }))
            superatiNonRegistrati.push_back(b);
    if (errore)
        *errore = nelRecord + QStringLiteral("\r\n") + nelleNote;
    return false;
}

// What could not be taken before is tried again: the cause may have gone.
bool RiprovaSuperati()
{
    if (superatiNonRegistrati.empty())
        return true;
    const std::vector<RipristinoAuto> ancora = superatiNonRegistrati;
    QString perche;
    if (!RegistraSuperati(ancora, &perche)) {
        nonToltiNonAnnotati = perche;
        return false;
    }
    nonToltiNonAnnotati.clear();
    return true;
}

FreschezzaNote FreschezzaDi(const RipristinoAuto& r, QString* perche)
{
    if (r.Superato)
        return FreschezzaNote::Superato;
    return FreschezzaDaNote(NotaDi(r), perche);
}

void PotaSuperati(const std::vector<RipristinoAuto>& suDisco)
{
    std::vector<BloccoNota> note;
    for (const RipristinoAuto& r : suDisco)
        note.push_back(NotaDi(r));
    PotaNote(note);
}

// A free name in the file's folder: `radice` and ".txt", or "-2", "-3" ...
// before it when something (a link to nothing too) lies there.
QString NomeLibero(const QString& radice)
{
    QString nuovo = radice + QStringLiteral(".txt");
    for (int n = 2; NomeOccupato(nuovo); ++n)
        nuovo = radice + QLatin1Char('-') + QString::number(n) + QStringLiteral(".txt");
    return nuovo;
}

// The start of the names refused files are kept aside under.
QString RadiceDaParte()
{
    const QFileInfo info(PathRipristinoTaratura());
    return info.completeBaseName() + QStringLiteral("-unreadable-");
}

// The list of the kept-aside files whose notice the fitter has answered.
QString PathAvvisiVisti()
{
    const QFileInfo info(PathRipristinoTaratura());
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-seen.txt");
}

// The refused file out of the way of the next save, under a name of its own
// (a folder in its place too).
QString MettiDaParteFile(const QString& percorso)
{
    const QFileInfo info(percorso);
    const QString nuovo = NomeLibero(info.absolutePath() + QLatin1Char('/') + RadiceDaParte()
                                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    if (std::rename(QFile::encodeName(percorso).constData(), QFile::encodeName(nuovo).constData()) == 0)
        return nuovo;
    const QString motivo = ErroreSistema(errno);
    if (info.isFile() && QFile::copy(percorso, nuovo) && QFile::remove(percorso))
        return nuovo;
    QFile::remove(nuovo);
    fileBloccato = true; // it stays where it is, and nothing writes over it
    motivoBloccato = motivo;
    return percorso;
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

QByteArray TestoFileRipristino(const std::vector<RipristinoAuto>& restori)
{
    QByteArray testo;
    for (const RipristinoAuto& r : restori)
        testo += BloccoAuto(r);
    testo += RigaFine + Crlf;
    return testo + Controllo(testo) + Crlf;
}

bool LeggiFileRipristino(const QByteArray& dati, std::vector<RipristinoAuto>& restori, QString& motivo)
{
    auto rifiuta = [&](const QString& perche) {
        motivo = perche;
        return false;
    };
    if (!dati.endsWith(Crlf))
        return rifiuta(QStringLiteral("the last line is cut"));
    QList<QByteArray> righe = dati.chopped(2).split('\n');
    for (QByteArray& r : righe) {
        if (!r.endsWith('\r') && &r != &righe.last())
            return rifiuta(QStringLiteral("a line does not end with CR LF"));
        if (r.endsWith('\r'))
            r.chop(1);
        if (r.contains('\r'))
            return rifiuta(QStringLiteral("a stray CR"));
    }
    if (righe.size() < 2 || righe[righe.size() - 2] != RigaFine)
        return rifiuta(QStringLiteral("no end line"));
    const qsizetype fineDati = dati.size() - righe.last().size() - 2;
    if (righe.last() != Controllo(dati.left(fineDati)))
        return rifiuta(QStringLiteral("the check value does not match"));
    righe.resize(righe.size() - 2);

    std::vector<RipristinoAuto> letti;
    qsizetype i = 0;
    auto riga = [&]() -> QByteArray { return i < righe.size() ? righe[i++] : QByteArray("\x01"); };
    auto prossima = [&]() -> QByteArray { return i < righe.size() ? righe[i] : QByteArray(); };
    if (int(Messaggi.size()) <= MsgStrategia)
        return rifiuta(QStringLiteral("no message table"));
    while (i < righe.size()) {
        const QByteArray inizio = riga();
        if (inizio != InizioBlocco && inizio != InizioBloccoSuperato)
            return rifiuta(QStringLiteral("line %1: a car's block must start with [ECU] or [OLD]").arg(i));
        RipristinoAuto r;
        r.Superato = inizio == InizioBloccoSuperato;
        std::vector<int32_t> id;
        if (!LeggiValori(riga(), id) || id.size() != 4)
            return rifiuta(QStringLiteral("line %1: the production data are not four numbers").arg(i));
        Messaggio produzione = Messaggi[MsgProduzione];
        if (produzione.NumeroCampi() < 4)
            return rifiuta(QStringLiteral("no production data in the message table"));
        std::copy(id.begin(), id.end(), produzione.Valore.begin());
        if (!NeiCampi(Messaggi[MsgProduzione], produzione.Valore))
            return rifiuta(QStringLiteral("line %1: a production datum is outside its field").arg(i));
        std::copy(id.begin(), id.end(), r.Identita.begin());

        // The sections in their fixed order, each at most once.
        std::size_t dopo = 0;
        while (dopo < std::size(Sezioni)) {
            std::size_t s = dopo;
            while (s < std::size(Sezioni) && prossima() != Sezioni[s].sezione)
                ++s;
            if (s == std::size(Sezioni))
                break;
            riga();
            const Messaggio& tipo = Messaggi[std::size_t(Sezioni[s].messaggio)];
            const QByteArray richiesta = riga();
            std::vector<int32_t> v;
            if (richiesta != tipo.Richiesta.toLatin1())
                return rifiuta(QStringLiteral("line %1: %2 is not this message's request").arg(i).arg(Sezioni[s].sezione));
            if (!LeggiValori(riga(), v) || int(v.size()) != tipo.NumeroCampi())
                return rifiuta(QStringLiteral("line %1: %2 does not hold every field").arg(i).arg(Sezioni[s].sezione));
            if (!NeiCampi(tipo, v))
                return rifiuta(QStringLiteral("line %1: a value of %2 is outside its field").arg(i).arg(Sezioni[s].sezione));
            Messaggio m = tipo;
            m.Richiesta = QString::fromLatin1(richiesta);
            m.Valore = v;
            r.*Sezioni[s].copia = m;
            dopo = s + 1;
        }
        if (prossima() == "[MAP]") {
            riga();
            QByteArray mappa, blocco;
            if (!EsadecimaleDi(riga(), ByteMappa, mappa)
                || !EsadecimaleDi(riga(), int(r.Blocco.size()), blocco))
                return rifiuta(QStringLiteral("line %1: the map or its block is not whole").arg(i));
            ByteInMappa(mappa, r.Mappa);
            std::copy(blocco.begin(), blocco.end(), reinterpret_cast<char*>(r.Blocco.data()));
            r.MappaToccata = true;
        }
        if (prossima() == "[WRITTEN]") {
            riga();
            const QString passi = QString::fromUtf8(riga());
            r.Passi = passi.split(QLatin1Char('|'));
            for (const QString& p : std::as_const(r.Passi))
                if (p != PassoChiusuraTabelle && p != PassoChiusuraErrori && p != PassoChiusuraFunzioni
                    && p != PassoChiusuraPressione)
                    return rifiuta(QStringLiteral("line %1: a closing step this program does not know").arg(i));
            r.MappaScritta = true;
        }
        if (i < righe.size() && prossima() != InizioBlocco && prossima() != InizioBloccoSuperato)
            return rifiuta(QStringLiteral("line %1: a section out of its place").arg(i + 1));
        // What a block must hold to say one thing only.
        if (r.Copia2.Richiesta.isEmpty() || r.Copia3.Richiesta.isEmpty() || r.Copia9.Richiesta.isEmpty())
            return rifiuta(QStringLiteral("a car's block lacks a copy of message 2, 3 or 9"));
        const bool chiusure = !r.Chiusura2.Richiesta.isEmpty() || !r.Chiusura9.Richiesta.isEmpty();
        if (chiusure != r.MappaScritta)
            return rifiuta(r.MappaScritta ? QStringLiteral("the map is written but the closing values are missing")
                                          : QStringLiteral("closing values without [WRITTEN]"));
        if (r.MappaScritta && (r.Chiusura2.Richiesta.isEmpty() || r.Chiusura9.Richiesta.isEmpty()))
            return rifiuta(QStringLiteral("a closing value is missing"));
        if (r.MappaScritta && r.MappaToccata)
            return rifiuta(QStringLiteral("the map is both written and to be put back"));
        for (const RipristinoAuto& altro : letti)
            if (altro.Identita == r.Identita)
                return rifiuta(QStringLiteral("two blocks for one car"));
        r.DaFile = true;
        letti.push_back(r);
    }
    restori = std::move(letti);
    motivo.clear();
    return true;
}

bool SalvaRipristinoTaratura() { return Scrivi(); }

bool SalvaPrimaDiScrivereTaratura(PuntoSalvataggioTaratura punto)
{
    if (PrimaDelSalvataggioTaratura)
        PrimaDelSalvataggioTaratura(punto);
    if (Scrivi())
        return true;
    RipristinoNonSalvatoTaratura = ErroreRipristinoTaratura;
    ScriviLogTaratura(QStringLiteral("Pending-restore file not saved: ")
                      + QString(ErroreRipristinoTaratura).replace(QStringLiteral("\r\n"), QStringLiteral(": ")));
    return false;
}

void CancellaRipristinoTaratura()
{
    CopiaMessaggio2Taratura.Richiesta.clear();
    CopiaMessaggio3Taratura.Richiesta.clear();
    CopiaMessaggio9Taratura.Richiesta.clear();
    CopiaMessaggio15Taratura.Richiesta.clear();
    Messaggio2ChiusuraTaratura.Richiesta.clear();
    Messaggio9ChiusuraTaratura.Richiesta.clear();
    MappaTaraturaToccata = false;
    PassiChiusuraMancantiTaratura.clear();
    RipristinoTaraturaSuperato = false;
    // The restores of other cars stay, in the file too.
    Scrivi();
}

QString AvvisoBlocchiNonTolti()
{
    const QString a = QStringLiteral("\r\n");
    QString testo;
    if (!danneggiatoDetto) {
        danneggiatoDetto = true;
        testo = TestoTune(141);
        for (const auto& id : recordDanneggiato)
            testo += a + TestoIdentita(id);
        testo += a + QDir::toNativeSeparators(PathRipristinoTaratura()) + a + motivoDanneggiato + a + a
                 + TestoTune(142);
    }
    std::vector<std::array<int32_t, 4>> daDire;
    for (const auto& id : nonTolti)
        if (std::find(nonToltiDetti.begin(), nonToltiDetti.end(), id) == nonToltiDetti.end())
            daDire.push_back(id);
    if (daDire.empty())
        return testo;
    nonToltiDetti.insert(nonToltiDetti.end(), daDire.begin(), daDire.end());
    if (!testo.isEmpty())
        testo += a + a;
    testo += TestoTune(90);
    for (const auto& id : daDire)
        testo += a + TestoIdentita(id);
    testo += a + QDir::toNativeSeparators(PathRipristinoTaratura()) + a + motivoNonTolti + a + a + TestoTune(91);
    if (!nonToltiNonAnnotati.isEmpty())
        testo += a + a + TestoTune(134) + a + nonToltiNonAnnotati;
    return testo;
}

bool RipristinoForseSuperatoTaratura()
{
    return RipristinoTaraturaDovuto() && FreschezzaDi(Cattura(), nullptr) == FreschezzaNote::Superato;
}

QString FreschezzaIgnotaTaratura()
{
    QString perche;
    if (!RipristinoTaraturaDovuto() || FreschezzaDi(Cattura(), &perche) != FreschezzaNote::Ignota)
        return {};
    return perche;
}

QString TestoRipristinoNonSalvato()
{
    // What the file on disk still holds of this car decides what a close
    // would leave: this very block (offered again), an earlier one (offered
    // with the warning that it may be out of date), or nothing.
    const RipristinoAuto r = Cattura();
    QByteArray dati;
    QString motivo;
    std::vector<RipristinoAuto> suDisco;
    if (LeggiFileRegolare(PathRipristinoTaratura(), dati, motivo) == EsitoLettura::Letta
        && LeggiFileRipristino(dati, suDisco, motivo)) {
        for (const RipristinoAuto& d : suDisco) {
            if (d.Identita != r.Identita)
                continue;
            if (StessoBlocco(d, r))
                return TestoTune(136);
            QString perche;
            if (RegistraSuperati({d}, &perche))
                return TestoTune(137);
            return TestoTune(137) + QStringLiteral("\r\n\r\n") + TestoTune(134) + QStringLiteral("\r\n") + perche;
        }
    }
    return TestoTune(85);
}

void AvvisaBlocchiNonTolti()
{
    const QString testo = AvvisoBlocchiNonTolti();
    if (testo.isEmpty())
        return;
    const QString titolo = SuTaratura(PaginaTaratura.TitoloFinestra);
    MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, titolo.isEmpty() ? TitoloProgramma() : titolo);
}

bool TieniStatoTaratura(QString& file)
{
    const RipristinoAuto r = Cattura();
    const QString nome = NomeLibero(QFileInfo(PathRipristinoTaratura()).absolutePath() + QLatin1Char('/')
                                    + QFileInfo(PathRipristinoTaratura()).completeBaseName() + QStringLiteral("-kept-")
                                    + QString::number(r.Identita[0]) + QLatin1Char('-')
                                    + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")));
    // A file that holds this car's block only moves aside whole (a rename
    // needs no new space); otherwise the block is written to a file of its
    // own, in the same form, before the record drops it.
    std::vector<RipristinoAuto> suDisco;
    QString motivo;
    bool spostato = false;
    if (FileIntatto() && LeggiFileRipristino(contenutoScritto, suDisco, motivo) && suDisco.size() == 1
        && StessoBlocco(suDisco.front(), r)
        && std::rename(QFile::encodeName(PathRipristinoTaratura()).constData(), QFile::encodeName(nome).constData())
               == 0) {
        spostato = true;
        contenutoScritto.clear();
        restoriScrittiValidi = false;
    }
    QString errore;
    if (!spostato && !ScriviFileAtomico(nome, TestoFileRipristino({r}), &errore)) {
        ErroreRipristinoTaratura = QDir::toNativeSeparators(nome) + QStringLiteral("\r\n") + errore;
        return false;
    }
    file = nome;
    CancellaRipristinoTaratura();
    return true;
}

bool CaricaRipristinoTaratura()
{
    const QString percorso = PathRipristinoTaratura();
    // Anything in the file's place that is not a regular file (a folder, a
    // link, to nothing too, a named pipe, a socket, a device) is refused
    // before it is opened, and so is a file that cannot be read (refused to
    // this user): like a damaged file, it is said and moved out of the way
    // so that no save writes over it.
    QByteArray dati;
    QString motivo;
    const EsitoLettura lettura = LeggiFileRegolare(percorso, dati, motivo);
    std::vector<RipristinoAuto> restori;
    // The notes of blocks that may be out of date go with their blocks.
    if (lettura == EsitoLettura::Assente) {
        PotaSuperati({});
        return false;
    }
    if (lettura == EsitoLettura::Rifiutata || !LeggiFileRipristino(dati, restori, motivo)) {
        PotaSuperati({});
        MotivoRipristinoScartato = motivo;
        FileRipristinoScartatoOrigine = percorso;
        FileRipristinoScartato = MettiDaParteFile(percorso);
        return false;
    }
    contenutoScritto = dati;
    restoriScrittiValidi = false;
    // A block the notes name (whichever record they name: this one moved,
    // renamed or copied) is marked in the record, so that the fact goes with
    // it from now on; when the record cannot take the mark, the block is
    // noted for this record too, so that no other record's start drops the
    // only note of it.
    std::vector<RipristinoAuto> notati;
    for (const RipristinoAuto& r : restori)
        if (!r.Superato && FreschezzaDaNote(NotaDi(r), nullptr) == FreschezzaNote::Superato)
            notati.push_back(r);
    if (!notati.empty() && !SegnaNelRecord(notati, nullptr)) {
        std::vector<BloccoNota> note;
        for (const RipristinoAuto& r : notati)
            note.push_back(NotaDi(r));
        AnnotaSuperati(note, nullptr);
    }
    for (RipristinoAuto& r : restori)
        if (std::any_of(notati.begin(), notati.end(), [&](const RipristinoAuto& n) { return StessoContenuto(n, r); }))
            r.Superato = true;
    PotaSuperati(restori);
    if (restori.empty()) {
        // A file of no car (one that could not be removed was emptied in
        // its place): nothing is due, and it goes now if it can.
        Scrivi();
        return false;
    }
    Installa(restori.front());
    RipristiniAltreAuto.assign(restori.begin() + 1, restori.end());
    return RipristinoTaraturaInAttesa();
}

bool RipristinoTaraturaDovuto()
{
    if (MappaTaraturaScritta)
        return !PassiChiusuraMancantiTaratura.isEmpty();
    return CopieTaraturaPrese();
}

bool RipristinoTaraturaInAttesa()
{
    if (RipristinoTaraturaDovuto())
        return true;
    for (const RipristinoAuto& r : RipristiniAltreAuto)
        if (Dovuto(r))
            return true;
    return false;
}

void MettiDaParteRipristino()
{
    if (!RipristinoTaraturaDovuto())
        return;
    RipristinoAuto r = Cattura();
    r.DaFile = true; // offered, not done unasked, when its car comes back
    RipristiniAltreAuto.push_back(r);
    Installa(RipristinoAuto{});
}

bool PrendiRipristinoDiQuestaAuto()
{
    const std::array<int32_t, 4> id = IdentitaEcuCorrente();
    for (auto it = RipristiniAltreAuto.begin(); it != RipristiniAltreAuto.end(); ++it) {
        if (it->Identita != id || !Dovuto(*it))
            continue;
        const RipristinoAuto questo = *it;
        RipristiniAltreAuto.erase(it);
        MettiDaParteRipristino();
        Installa(questo);
        return true;
    }
    return false;
}

QString ElencoRipristinoTaratura() { return ElencoRipristino(Cattura()); }

std::vector<RipristinoAuto> RipristiniDovuti() { return RestoriDovuti(); }

bool ChiusuraConfermataTaratura()
{
    if (!RipristinoTaraturaInAttesa()) {
        // Nothing is due, but a block the record could not drop is out of
        // date and nothing could keep that yet: tried again, else asked.
        if (RiprovaSuperati())
            return true;
        const QString a = QStringLiteral("\r\n");
        QString testo = TestoTune(133);
        for (const auto& id : nonTolti)
            testo += a + TestoIdentita(id);
        testo += a + TestoTune(134) + a + nonToltiNonAnnotati + a + a + TestoTune(145) + a + a + TestoTune(146);
        const QString titolo = SuTaratura(PaginaTaratura.TitoloFinestra);
        return MostraBox(testo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                         titolo.isEmpty() ? TitoloProgramma() : titolo, QMessageBox::No)
               == QMessageBox::Yes;
    }
    // The restore is promised only when its record is on disk; otherwise the
    // question says that nothing will put the car back, and why.
    const bool salvato = SalvaRipristinoTaratura();
    // Only the car of the last connection is "the ECU" of the question; a
    // restore of any other car waits for that car and is named with it.
    std::vector<RipristinoAuto> questa, altre;
    for (const RipristinoAuto& r : RestoriDovuti())
        (RipristinoDiQuestaAuto(r) ? questa : altre).push_back(r);
    const QString a = QStringLiteral("\r\n");
    QString testo;
    if (!questa.empty())
        testo = TestoTune(58) + a + ElencoPerAuto(questa);
    if (!altre.empty())
        testo += (testo.isEmpty() ? QString() : a + a) + TestoTune(120) + a + ElencoPerAuto(altre);
    const QString titolo = SuTaratura(PaginaTaratura.TitoloFinestra);
    const QString titoloBox = titolo.isEmpty() ? TitoloProgramma() : titolo;
    // A block the file could not drop stays beside the restores due: named,
    // with what a later start does with it.
    QString nonTolto;
    if (!nonTolti.empty()) {
        nonTolto = a + a + TestoTune(133);
        for (const auto& id : nonTolti)
            nonTolto += a + TestoIdentita(id);
        nonTolto += a + TestoTune(91);
        if (!nonToltiNonAnnotati.isEmpty())
            nonTolto += a + TestoTune(134) + a + nonToltiNonAnnotati;
    }
    // A block out of date that neither the record nor the notes could take:
    // closing now leaves a later start unaware of it, so Enter keeps the
    // program open, to close again once the cause has gone.
    const bool nonRegistrato = !superatiNonRegistrati.empty();
    if (nonRegistrato)
        nonTolto += a + a + TestoTune(145);
    if (salvato && questa.empty() && !nonRegistrato) {
        // Kept on disk for a car that is not here: the close loses nothing,
        // so it is said, not asked.
        MostraBox(testo + a + a + TestoTune(121) + nonTolto, QMessageBox::Ok, QMessageBox::Information, titoloBox);
        return true;
    }
    if (salvato && questa.empty())
        return MostraBox(testo + a + a + TestoTune(121) + nonTolto + a + a + TestoTune(146),
                         QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Warning, titoloBox, QMessageBox::No)
               == QMessageBox::Yes;
    testo += nonTolto + a + a;
    if (salvato)
        testo += (altre.empty() ? QString() : TestoTune(121) + a + a) + TestoTune(70);
    else if (altre.empty())
        testo += TestoTune(83) + a + ErroreRipristinoTaratura + a + a + TestoTune(84);
    else
        testo += TestoTune(122) + a + ErroreRipristinoTaratura + a + a + TestoTune(123);
    // With nothing on disk a Yes leaves the car changed for good: Enter
    // keeps the program open.
    return MostraBox(testo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, titoloBox,
                     salvato && !nonRegistrato ? QMessageBox::Yes : QMessageBox::No)
           == QMessageBox::Yes;
}

bool RipristinoDiQuestaAuto(const RipristinoAuto& r) { return r.Identita == IdentitaEcuCorrente(); }

std::vector<RipristinoAuto> AltreAutoDaDire()
{
    const std::array<int32_t, 4> qui = IdentitaEcuCorrente();
    std::vector<RipristinoAuto> altre;
    bool nuova = false;
    for (const RipristinoAuto& r : RestoriDovuti()) {
        if (r.Identita == qui)
            continue;
        altre.push_back(r);
        nuova = avvisiAltreAuto.insert({qui, r.Identita}).second || nuova;
    }
    if (!nuova)
        altre.clear();
    return altre;
}

QStringList FileRipristinoDaAvvisare()
{
    const QFileInfo info(PathRipristinoTaratura());
    QDir cartella(info.absolutePath());
    // Whatever was moved aside: files, folders and (System) links, to
    // nothing too, pipes, sockets and devices.
    QStringList daParte =
        cartella.entryList({RadiceDaParte() + QLatin1Char('*')},
                           QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    QStringList visti = avvisiVisti;
    QByteArray dati;
    QString motivo;
    if (LeggiFileRegolare(PathAvvisiVisti(), dati, motivo) == EsitoLettura::Letta)
        visti += QString::fromUtf8(dati).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& v : std::as_const(visti))
        daParte.removeAll(v);
    return daParte;
}

bool AvvisoFileRipristinoDovuto()
{
    return (fileBloccato && !avvisiVisti.contains(QString())) || !FileRipristinoDaAvvisare().isEmpty();
}

void AvvisaFileRipristinoScartato()
{
    // Derived from the files kept aside, not from memory: a notice the
    // program could not give (it ended first, or the box was never
    // answered) is given at the next start, until the fitter has read it.
    const QStringList daParte = FileRipristinoDaAvvisare();
    const bool bloccato = fileBloccato && !avvisiVisti.contains(QString());
    if (daParte.isEmpty() && !bloccato)
        return;
    const QString cartella = QFileInfo(PathRipristinoTaratura()).absolutePath() + QLatin1Char('/');
    const QString origine = QDir::toNativeSeparators(PathRipristinoTaratura());
    const QString a = QStringLiteral("\r\n");
    // A file may hold a car's values; a folder, a link, a pipe, a socket or a
    // device holds none and names no car: each is said for what it is.
    auto genere = [](CosaAlNome cosa) {
        switch (cosa) {
        case CosaAlNome::Cartella: return TestoTune(129);
        case CosaAlNome::Collegamento: return TestoTune(130);
        case CosaAlNome::Pipe: return TestoTune(131);
        default: return TestoTune(132);
        }
    };
    QStringList file, nonFile;
    for (const QString& nome : daParte) {
        const CosaAlNome cosa = GuardaNome(cartella + nome);
        const QString riga = origine + QStringLiteral(" -> ") + QDir::toNativeSeparators(cartella + nome);
        if (cosa == CosaAlNome::File)
            file << riga;
        else
            nonFile << riga + QStringLiteral(" (") + genere(cosa) + QLatin1Char(')');
    }
    if (bloccato) {
        const CosaAlNome cosa = GuardaNome(PathRipristinoTaratura());
        if (cosa == CosaAlNome::File)
            file << origine;
        else
            nonFile << origine + QStringLiteral(" (") + genere(cosa) + QLatin1Char(')');
    }
    QString testo;
    if (!file.isEmpty()) {
        RipristinoAuto tutto;
        tutto.Copia2.Richiesta = tutto.Copia3.Richiesta = tutto.Copia9.Richiesta = tutto.Copia15.Richiesta =
            QStringLiteral("-");
        tutto.MappaToccata = true;
        testo = TestoTune(79) + a + file.join(a) + a + a + TestoTune(80) + a + ElencoRipristino(tutto);
    }
    if (!nonFile.isEmpty())
        testo += (testo.isEmpty() ? QString() : a + a) + TestoTune(128) + a + nonFile.join(a);
    const QString titolo = SuTaratura(PaginaTaratura.TitoloFinestra);
    const QMessageBox::StandardButton risposta =
        MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, titolo.isEmpty() ? TitoloProgramma() : titolo);
    // A box taken away unanswered (the program ending under it) is not seen.
    if (risposta == QMessageBox::NoButton)
        return;
    if (bloccato)
        avvisiVisti << QString(); // the file that could not be moved: once a session
    if (daParte.isEmpty())
        return;
    avvisiVisti << daParte;
    // Seen ones kept on disk (those still there): the notice is not given
    // again at the next start. A list that cannot be written only means the
    // notice comes again.
    QStringList visti;
    QByteArray dati;
    QString motivo;
    if (LeggiFileRegolare(PathAvvisiVisti(), dati, motivo) == EsitoLettura::Letta)
        visti = QString::fromUtf8(dati).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    visti << daParte;
    visti.removeDuplicates();
    QStringList tenuti;
    for (const QString& v : std::as_const(visti))
        if (NomeOccupato(cartella + v))
            tenuti << v;
    ScriviFileAtomico(PathAvvisiVisti(), (tenuti.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

void DimenticaFileRipristino()
{
    superatiNonRegistrati.clear();
    nonToltiNonAnnotati.clear();
    nonTolti.clear();
    nonToltiDetti.clear();
    motivoNonTolti.clear();
    contenutoScritto.clear();
    restoriScrittiValidi = false;
    fileBloccato = false;
    motivoBloccato.clear();
    avvisiVisti.clear();
    avvisiAltreAuto.clear();
    ErroreRipristinoTaratura.clear();
}
