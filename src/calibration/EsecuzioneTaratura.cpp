// The calibration run: the log, the six phases in order, the final map read,
// the outcome on the page, and putting the ECU back when the run did not get
// as far as its result map; the restore after a reconnection does the same
// once the ECU answers again.
#include "calibration/FasiTaratura.h"
#include "calibration/Taratura.h"

#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cstdio>

namespace {

const QString Crlf = QStringLiteral("\r\n");

bool runInCorso = false;
// The fitter closed the program during the run: the close counts as Esc, the
// run puts the ECU back and raises the close again at its end.
bool chiusuraUtente = false;
// The close was raised by the link (its time-out Cancel, or the process is
// gone): nothing can be sent any more.
bool chiusuraLink = false;

void GuardaChiusura()
{
    if (!runInCorso || FlagChiusura != 1)
        return;
    if (ProcessoComAttivo() && ProcessoComRisponde()) {
        // Lowered for the rest of the run, or the link would refuse every
        // frame of the write-back; raised again when the run ends.
        chiusuraUtente = true;
        FlagChiusura = 0;
        AnnullaTaratura = true;
    } else {
        chiusuraLink = true;
    }
}

Messaggio* MessaggioN(int n)
{
    return n >= 0 && n < static_cast<int>(Messaggi.size()) ? &Messaggi[static_cast<size_t>(n)] : nullptr;
}

int32_t Campo(int messaggio, int campo)
{
    const Messaggio* m = MessaggioN(messaggio);
    return m && campo >= 0 && campo < m->NumeroCampi() ? m->Valore[static_cast<size_t>(campo)] : 0;
}

void ImpostaCampo(int messaggio, int campo, int32_t valore)
{
    Messaggio* m = MessaggioN(messaggio);
    if (m && campo >= 0 && campo < m->NumeroCampi())
        m->Valore[static_cast<size_t>(campo)] = valore;
}

void Testo(const char* controllo, const QString& testo)
{
    SuTaratura(PaginaTaratura.Testo, QString::fromLatin1(controllo), testo);
}
void Visibile(const char* controllo, bool visibile)
{
    SuTaratura(PaginaTaratura.Visibile, QString::fromLatin1(controllo), visibile);
}
void Abilitato(const char* controllo, bool abilitato)
{
    SuTaratura(PaginaTaratura.Abilitato, QString::fromLatin1(controllo), abilitato);
}

QString TitoloBox()
{
    const QString t = SuTaratura(PaginaTaratura.TitoloFinestra);
    return t.isEmpty() ? TitoloProgramma() : t;
}

// --- the logs -----------------------------------------------------------------------

// The last five runs are kept, newest first; the oldest is dropped. Each log
// moves one place down by name (the newest is created anew right after),
// which leaves the same files as copying them, without their bytes. Only
// files move (a folder under a log's name stays where it is). One system
// rename a place: it replaces the log below in the same step (QFile's rename
// refuses to, and costs a remove and several looks at both names).
void RuotaLog()
{
    const QString* percorsi[] = {&PathSatoTun, &PathSatoTun1, &PathSatoTun2, &PathSatoTun3, &PathSatoTun4};
    for (int i = 3; i >= 0; --i) {
        const QString& da = *percorsi[i];
        const QString& a = *percorsi[i + 1];
        if (!QFileInfo(da).isFile()
            || std::rename(QFile::encodeName(da).constData(), QFile::encodeName(a).constData()) == 0)
            continue;
        QFile::remove(a);
        QFile::copy(da, a);
    }
}

bool AvviaLog()
{
    const QString cartella = QFileInfo(PathSatoTun).absolutePath();
    if (!QFileInfo(cartella).isDir())
        CreaCartella(cartella);
    RuotaLog();
    if (!ApriLogTaratura(PathSatoTun))
        return false;
    ScriviLogTaratura(SuTaratura(PaginaTaratura.TitoloFinestra) + QStringLiteral(" - ")
                      + QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    ScriviLogTaratura(QStringLiteral("TEMP - ") + QString::number(Campo(MsgLive, 42)) + QStringLiteral("TEMP 1 - ")
                      + QString::number(Campo(MsgLive, 43)));
    return true;
}

// --- putting the ECU back -------------------------------------------------------------

// The fields the ECU keeps for itself whatever is written: a write-back is
// judged on the others.
bool CampoDellEcu(int messaggio, int campo)
{
    if (messaggio == MsgStato)
        return campo == 1 || campo == 3 || campo == 4 || campo == 7 || campo == 9 || campo == 10 || campo == 11;
    if (messaggio == MsgStrategia)
        return campo >= 78 && campo <= 86;
    return false;
}

int32_t Confrontabile(int messaggio, int campo, int32_t valore)
{
    if (messaggio == MsgStato && campo == 2)
        return valore & ~0x40; // the warning-lamp reset the ECU clears by itself
    if (messaggio == MsgStrategia && campo == 5)
        return valore & ~0x10; // "changeover now", cleared by the ECU
    return valore;
}

bool UgualeAllaCopia(int messaggio, const Messaggio& copia)
{
    const Messaggio* m = MessaggioN(messaggio);
    if (!m || m->Valore.size() != copia.Valore.size())
        return false;
    for (int k = 0; k < static_cast<int>(copia.Valore.size()); ++k) {
        if (CampoDellEcu(messaggio, k))
            continue;
        const auto i = static_cast<size_t>(k);
        if (Confrontabile(messaggio, k, m->Valore[i]) != Confrontabile(messaggio, k, copia.Valore[i]))
            return false;
    }
    return true;
}

struct CopiaDaScrivere {
    int messaggio;
    const Messaggio* copia;
    uint8_t comando;
};

// The copies in their writing order: 3, 2, 9, then 15 when it was taken.
std::vector<CopiaDaScrivere> Copie()
{
    std::vector<CopiaDaScrivere> v = {{MsgConfigurazione, &CopiaMessaggio3Taratura, 0x11},
                                      {MsgStato, &CopiaMessaggio2Taratura, 0x10},
                                      {MsgCompPressione, &CopiaMessaggio9Taratura, 0x3B}};
    if (!CopiaMessaggio15Taratura.Richiesta.isEmpty())
        v.push_back({MsgStrategia, &CopiaMessaggio15Taratura, 0x6F});
    return v;
}

// The correction map in the lists of what the ECU still holds.
constexpr int VoceMappa = -1;

// One entry per message (or the map) that may still hold the calibration's values.
QString VoceElenco(int messaggio)
{
    if (messaggio == VoceMappa)
        return QStringLiteral("- ") + TestoTune(66);
    const QStringList voci = TestoTune(59).split(QLatin1Char('|'));
    const int i = messaggio == MsgStato ? 0 : messaggio == MsgConfigurazione ? 1 : messaggio == MsgCompPressione ? 2 : 3;
    QString voce = voci.value(i).trimmed();
    if (voce.isEmpty())
        voce = QStringLiteral("message ") + QString::number(messaggio);
    return QStringLiteral("- ") + voce;
}

QString Elenco(const std::vector<int>& messaggi)
{
    QStringList righe;
    for (int m : messaggi)
        righe << VoceElenco(m);
    return righe.join(Crlf);
}

std::vector<int> TuttiIMessaggi()
{
    std::vector<int> v;
    for (const CopiaDaScrivere& c : Copie())
        v.push_back(c.messaggio);
    return v;
}

// Everything a restore is to put back: the messages, and the map while its
// write may have reached the ECU.
std::vector<int> DaRipristinare()
{
    std::vector<int> v = TuttiIMessaggi();
    if (MappaTaraturaToccata && CopiaMappaTaraturaPresa)
        v.push_back(VoceMappa);
    return v;
}

// The map and block held before the run, written whole and read back: the
// program's copies follow what the ECU holds again.
bool RipristinaMappa()
{
    TipoMappa mappa = CopiaMappaTaratura;
    TipoMatSoglie blocco = CopiaBloccoTaratura;
    if (!ScriviMappa(mappa, CopiaMappaTaratura, blocco, CopiaBloccoTaratura, true))
        return false;
    if (!(mappa == CopiaMappaTaratura) || blocco != CopiaBloccoTaratura)
        return false;
    MappaTaraturaToccata = false;
    RiprendiMappaTaraturaInMemoria();
    return true;
}

// Writes the copies back: message 2 told petrol first when the engine runs on
// gas, then 3, 2, 9 and 15 (its "changeover now" bit clear), then all four
// read and compared with the copies. With `primoErrore` a step fails when the
// link or the ECU did not answer, and the first failure ends the procedure;
// without it every step is carried out whatever its result. Returns the
// messages that are not confirmed as the copies (empty: all put back).
std::vector<int> ScriviCopie(bool primoErrore)
{
    // A close asked for meanwhile must not stop the frames that put the ECU
    // back: each transaction looks at it first (a fitter's close is lowered
    // until the run ends).
    auto riuscita = [](int32_t esito) {
        GuardaChiusura();
        return TransazioneTaraturaRiuscita(esito);
    };
    std::vector<int> nonRipristinati = DaRipristinare();
    auto ferma = [&](int32_t esito) { return primoErrore && !riuscita(esito); };
    GuardaChiusura();

    int32_t e = LeggiMessaggioTaratura(MsgStato);
    if (ferma(e))
        return nonRipristinati;
    if (riuscita(e) && Campo(MsgStato, 1) == 3)
        ImpostaCampo(MsgStato, 0, 0);
    if (const Messaggio* m2 = MessaggioN(MsgStato)) {
        e = ScriviMessaggioTaratura(*m2, 0x10);
        if (ferma(e))
            return nonRipristinati;
    }
    AttesaUsec(20'000);
    GuardaChiusura();
    e = LeggiMessaggioTaratura(MsgStato);
    if (ferma(e))
        return nonRipristinati;

    // A write whose reply was lost may still have been taken: the read-back
    // below decides what the ECU holds.
    for (const CopiaDaScrivere& c : Copie()) {
        Messaggio copia = *c.copia;
        if (c.messaggio == MsgStrategia && copia.NumeroCampi() > 5)
            copia.Valore[5] &= ~0x10;
        GuardaChiusura();
        e = ScriviMessaggioTaratura(copia, c.comando);
        if (ferma(e))
            return nonRipristinati;
    }
    std::vector<int> diversi;
    std::vector<CopiaDaScrivere> lette = Copie();
    // Read back in message order: 2, 3, 9, 15.
    std::sort(lette.begin(), lette.end(),
              [](const CopiaDaScrivere& a, const CopiaDaScrivere& b) { return a.messaggio < b.messaggio; });
    for (const CopiaDaScrivere& c : lette) {
        GuardaChiusura();
        e = LeggiMessaggioTaratura(c.messaggio);
        if (ferma(e))
            return nonRipristinati;
        if (!riuscita(e) || !UgualeAllaCopia(c.messaggio, *c.copia))
            diversi.push_back(c.messaggio);
    }
    FattoreRpm = CalcolaFattoreRpm(Campo(MsgConfigurazione, 1), Campo(MsgConfigurazione, 0));
    if (MappaTaraturaToccata && CopiaMappaTaraturaPresa) {
        GuardaChiusura();
        if (!RipristinaMappa()) {
            diversi.push_back(VoceMappa);
            if (primoErrore)
                return diversi;
        }
    }
    return diversi;
}

// --- the outcome ------------------------------------------------------------------------

QString TestoEsito(EsitoTaratura esito)
{
    switch (esito) {
    case TaraturaAnnullata: return TestoTune(7);
    case TaraturaRpmPersi:
    case TaraturaChiaveSpenta: return TestoTune(15);
    case TaraturaErroreLink: return TestoTune(12);
    case TaraturaFuoriTolleranza: return TestoTune(7) + Crlf + Crlf + TestoTune(13);
    case TaraturaCarburanteErrato: return TestoTune(16);
    default: return QString();
    }
}

// What the page says when a run ends: its outcome, the map's write cut
// short, what the ECU still holds and a record that could not be saved, each
// where it applies.
QString TestoFineCorsa(const QString& esito, bool mappaToccata, const QString& ecuNonRipristinata,
                       const QString& nonSalvato)
{
    QString testo = esito;
    if (mappaToccata)
        testo += Crlf + Crlf + TestoTune(67);
    if (!ecuNonRipristinata.isEmpty())
        testo += (mappaToccata ? Crlf : Crlf + Crlf) + ecuNonRipristinata;
    if (!nonSalvato.isEmpty())
        testo += Crlf + Crlf + nonSalvato;
    return testo;
}

// The lamp blinks until Esc (a close counts as Esc); Esc is offered for it.
void AttendiEsc()
{
    Abilitato("CmdCalCancel", true);
    while (!TaraturaDaFermare()) {
        SuTaratura(PaginaTaratura.LampeggioInTaratura, false);
        AttesaUsec(20'000);
    }
    SuTaratura(PaginaTaratura.LampeggioInTaratura, true);
}

// The final read: exactly the map and block phase 6 wrote, or the run is not
// confirmed.
EsitoTaratura LetturaFinale()
{
    if (!MappaTaraturaScritta)
        return TaraturaErroreLink; // no result map to confirm
    const int32_t lettura = LeggiMappa(MappaCorrezione, MatSoglie);
    if (lettura != 0 || StatoEcu != 1)
        return TaraturaErroreLink;
    const int fattore = (Campo(MsgConfigurazione, 49) & 0x2) ? 2 : 1;
    if (!(MappaCorrezione == MappaScrittaTaratura) || MatSoglie != BloccoScrittoTaratura) {
        // The grids show what the ECU holds, not what was meant.
        SuTaratura(PaginaTaratura.CaricaMappaNelleGriglie, fattore);
        return TaraturaErroreLink;
    }
    if (MatSoglie[15] & 0x04) {
        EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
        Chiama(Pagine.FrmRetta_CalcolaPuntiDaTabellaCorrezioni);
    } else {
        SuTaratura(PaginaTaratura.CaricaMappaNelleGriglie, fattore);
    }
    SuTaratura(PaginaTaratura.MostraMappa, (MatSoglie[15] & 0x04) ? 6 : 12);
    return TaraturaRiuscita;
}

EsitoTaratura EseguiFase(int k)
{
    const auto& fase = FasiTaratura[static_cast<size_t>(k - 1)];
    if (!fase)
        return TaraturaRiuscita;
    try {
        return fase();
    } catch (...) {
        // A run-time error inside a phase is a failed run, never a stuck one.
        return TaraturaErroreLink;
    }
}

// The restore after a connection (or before a run): `diglielo` false keeps
// quiet about a restore that put everything back (the run that follows says
// what it does with the car).
void Ripristina(bool diglielo);

// A restore still due when a run starts: another car's is set aside for its
// car (never dropped); this car's own is carried out first, or the run does
// not start (its copies would be taken from the calibration's set-up).
// True when the run may go on.
bool RipristinoPrimaDelRun()
{
    const std::array<int32_t, 4> id = IdentitaEcuCorrente();
    if (RipristinoTaraturaDovuto() && IdentitaEcuTaratura != id)
        MettiDaParteRipristino();
    if (!RipristinoTaraturaDovuto() && !PrendiRipristinoDiQuestaAuto())
        return true;
    Ripristina(false);
    if (!RipristinoTaraturaDovuto())
        return true;
    return false;
}

void Esegui()
{
    EsitoTaratura esito = TaraturaRiuscita;
    if (!RipristinoPrimaDelRun()) {
        // Nothing of the run was done: the page says what the car still holds.
        Testo("LblCalMsg", TestoTune(56) + Crlf + ElencoRipristinoTaratura() + Crlf + Crlf + TestoTune(17));
        AnnullaTaratura = false;
        AttendiEsc();
        return;
    }
    // A copy left by an earlier run is never written back over this one.
    CopiaMessaggio2Taratura.Richiesta.clear();
    CopiaMessaggio3Taratura.Richiesta.clear();
    CopiaMessaggio9Taratura.Richiesta.clear();
    CopiaMessaggio15Taratura.Richiesta.clear();
    MappaTaraturaScritta = false;
    MappaTaraturaToccata = false;
    CopiaMappaTaraturaPresa = false;
    PassiChiusuraMancantiTaratura.clear();
    // The car this run changes: a restore goes only into this ECU.
    IdentitaEcuTaratura = IdentitaEcuCorrente();
    RipristinoTaraturaDaFile = false;
    RipristinoTaraturaSuperato = false; // new copies: this run's own
    RipristinoNonSalvatoTaratura.clear();
    // The run stopped at a save point that could not save its record.
    bool fermataDalSalvataggio = false;

    QString testoFinale; // what the fitter reads while the lamp blinks
    const bool logAperto = AvviaLog();
    if (!logAperto) {
        esito = TaraturaErroreLink;
        testoFinale = TestoTune(57) + Crlf + PathSatoTun;
    } else {
        for (int k = 1; k <= 6; ++k) {
            FaseTaratura = k;
            esito = EseguiFase(k);
            // A phase ends at once when its save point fails.
            if (esito != TaraturaRiuscita && !RipristinoNonSalvatoTaratura.isEmpty())
                fermataDalSalvataggio = true;
            // From the copies on, what the ECU would need back is on disk
            // too, should the program end before the run does; a run whose
            // record cannot be saved writes nothing more.
            if (CopieTaraturaPrese() && !SalvaPrimaDiScrivereTaratura(PuntoSalvataggioTaratura::DopoFase)
                && esito == TaraturaRiuscita && k < 6) {
                esito = TaraturaErroreLink;
                fermataDalSalvataggio = true;
            }
            SvuotaLogTaratura();
            if (esito != TaraturaRiuscita)
                break;
        }
        if (esito == TaraturaRiuscita)
            esito = LetturaFinale();
    }
    // From here to its end the run reads no live block (its ending, the
    // wait for Esc): the display shows no engine values rather than the
    // last ones read, until the polling reads them again.
    FonteValoriLive = FonteLive::Nessuna;
    GuardaChiusura(); // a close raised by the last transaction decides the ending

    // The page back to its idle frames.
    Visibile("FrmStatoTara", false);
    Visibile("FrmAlimTuning", false);
    Visibile("FrmInj", false);
    Visibile("CmdCalOk", false);
    Visibile("LblCalMsg", true);
    Testo("LblCalStep", QString());
    SuTaratura(PaginaTaratura.LampeggioInTaratura, true);
    if (AnnullaTaratura)
        Testo("LblCalMsg", TestoTune(7));

    // A map write that stopped part-way is said whatever follows (a map
    // taken back because its record could not be saved was written whole).
    const bool mappaToccata = MappaTaraturaToccata && !MappaTaraturaScritta && !fermataDalSalvataggio;
    QString ecuNonRipristinata;
    bool dovuto = false;
    if (esito != TaraturaRiuscita && logAperto) {
        if (MappaTaraturaScritta) {
            // The new map stands: old messages never go over it. What phase 6
            // could not close is finished by the restore instead.
            if (!PassiChiusuraMancantiTaratura.isEmpty()) {
                // Finished by the search that follows at once (also when
                // the ECU still answers and only refused a step).
                FlagRipristinoTaratura = -1;
                FlagRicercaEcu = 1;
                dovuto = true;
                ecuNonRipristinata = PassiChiusuraMancantiTaratura.join(Crlf);
                testoFinale = TestoChiusuraIncompleta();
            } else {
                testoFinale = TestoTune(55); // written, but the read-back did not confirm it
            }
            ScriviLogTaratura(testoFinale);
        } else if (CopieTaraturaPrese() && StatoEcu == 1 && !chiusuraLink) {
            AttesaUsec(750'000);
            GuardaChiusura();
            const std::vector<int> diversi = ScriviCopie(false);
            if (fermataDalSalvataggio && diversi.empty()) {
                ecuNonRipristinata = TestoTune(68);
            } else if (!diversi.empty()) {
                // Tried again by the search that follows at once.
                FlagRipristinoTaratura = -1;
                FlagRicercaEcu = 1;
                dovuto = true;
                ecuNonRipristinata = TestoTune(56) + Crlf + Elenco(diversi);
                ScriviLogTaratura(ecuNonRipristinata);
            } else if (mappaToccata) {
                ecuNonRipristinata = TestoTune(68);
            }
        } else if (CopieTaraturaPrese() && chiusuraLink) {
            dovuto = true;
            const QString testo = TestoTune(58) + Crlf + Elenco(DaRipristinare());
            ScriviLogTaratura(testo);
            MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloBox());
        } else if (CopieTaraturaPrese()) {
            // The ECU stopped answering: what the run changed in it is put back,
            // without a question, as soon as that ECU is connected again in
            // this session (after a restart, from the file, it is asked first).
            dovuto = true;
            ecuNonRipristinata = TestoTune(69) + Crlf + Elenco(DaRipristinare());
            ScriviLogTaratura(ecuNonRipristinata);
        }
    }
    if (fermataDalSalvataggio && !CopieTaraturaPrese())
        ecuNonRipristinata = TestoTune(82);
    if (mappaToccata)
        ScriviLogTaratura(TestoTune(67));
    // What is still due must be on disk; when it cannot be, the fitter is
    // told in a box (the restore then lives only as long as the program).
    bool salvato = true;
    if (dovuto)
        salvato = SalvaRipristinoTaratura();
    else
        CancellaRipristinoTaratura();
    // A block of this car (or of one put back meanwhile) that the file could
    // not drop is said with the outcome.
    const QString nonTolto = AvvisoBlocchiNonTolti();
    if (!nonTolto.isEmpty())
        ScriviLogTaratura(nonTolto);
    QString nonSalvato;
    if (fermataDalSalvataggio) {
        testoFinale = TestoTune(81) + Crlf + RipristinoNonSalvatoTaratura;
        if (!salvato && ecuNonRipristinata.isEmpty())
            ecuNonRipristinata = TestoTune(56) + Crlf + Elenco(DaRipristinare());
        if (!salvato)
            ecuNonRipristinata += Crlf + TestoRipristinoNonSalvato();
        ScriviLogTaratura(testoFinale);
    } else if (!salvato) {
        nonSalvato = TestoTune(83) + Crlf + ErroreRipristinoTaratura + Crlf + TestoRipristinoNonSalvato();
        ScriviLogTaratura(nonSalvato);
    }
    ChiudiLogTaratura();

    const bool mostraEsito = esito != TaraturaRiuscita && esito != TaraturaAnnullata;
    // A record that could not be saved is said in a box (the file, the
    // reason and what became of the car), also when the fitter is closing:
    // the close question follows it.
    const bool inUnBox = (fermataDalSalvataggio || !nonSalvato.isEmpty() || !nonTolto.isEmpty()) && !chiusuraLink;
    if (inUnBox || (!chiusuraUtente && !chiusuraLink && (mostraEsito || !ecuNonRipristinata.isEmpty() || mappaToccata))) {
        QString testo = TestoFineCorsa(testoFinale.isEmpty() ? TestoEsito(esito) : testoFinale, mappaToccata,
                                       MappaTaraturaScritta ? QString() : ecuNonRipristinata, nonSalvato);
        if (!nonTolto.isEmpty())
            testo += (testo.isEmpty() ? QString() : Crlf + Crlf) + nonTolto;
        if (inUnBox) {
            // The box is the acknowledgement: no Esc wait after it.
            Testo("LblCalMsg", testo);
            MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloBox());
        } else {
            Testo("LblCalMsg", testo + Crlf + Crlf + TestoTune(17));
            // Result 1 was acknowledged with its Esc already; an ECU left changed
            // still needs its own.
            AnnullaTaratura = false;
            AttendiEsc();
        }
    }
    if (AnnullaTaratura && !chiusuraUtente && !chiusuraLink) {
        Testo("LblCalMsg", TestoTune(7));
        for (int i = 0; i < 10; ++i) {
            Visibile("LblCalMsg", i % 2 == 1);
            AttesaUsec(250'000);
            GuardaChiusura();
            if (chiusuraUtente || chiusuraLink)
                break; // the program is closing: no more blinking
        }
        Visibile("LblCalMsg", true);
    }
    if (StatoEcu == 1 && logAperto && !chiusuraLink)
        ModoLinkTaratura(0);
}

// Whatever happened, the page and the cycle get back their idle state.
void Concludi()
{
    Testo("LblCalMsg", TestoTune(4));
    Visibile("LblCalMsg", true);
    Abilitato("CmdCalStart", true);
    Abilitato("CmdCalCancel", false);
    SuTaratura(PaginaTaratura.Navigazione, true);
    if (StatoEcu != 1) {
        FlagRicercaEcu = 1;
        FlagRipristinoTaratura = -1;
    }
    ChiudiLogTaratura();
    StatoComunicazione = 2;
    // The fitter's close comes back once the run has ended; with the ECU
    // still changed it asks first (the link's close cannot wait).
    if (chiusuraLink || (chiusuraUtente && ChiusuraConfermataTaratura()))
        FlagChiusura = 1;
    // Nothing of this run's ending may stop a later one.
    runInCorso = chiusuraUtente = chiusuraLink = false;
}

// After an attempt that did not put everything back: what the ECU may still
// hold of the calibration, one "- item" a line, once an attempt of this
// restore wrote something into it (empty: none did, the car is as the
// calibration left it). Emptied when a restore is offered or started.
QString tentatoInParte;

// One attempt at putting the ECU back: the closing steps left after the map
// was written, or the copies (and the map) of a run that stopped before.
// Empty when everything is back; otherwise what the ECU still holds.
QString TentaRipristino()
{
    if (MappaTaraturaScritta) {
        if (PassiChiusuraMancantiTaratura.isEmpty() || !CompletaChiusuraTaratura)
            return QString();
        if (CompletaChiusuraTaratura())
            return QString();
        const QString t = TestoChiusuraIncompleta();
        tentatoInParte = t.mid(t.indexOf(Crlf) + 2);
        return t;
    }
    if (!TransazioneTaraturaRiuscita(ModoLinkTaratura(2)))
        return TestoTune(56) + Crlf + Elenco(DaRipristinare());
    const std::vector<int> diversi = ScriviCopie(true);
    if (!diversi.empty()) {
        tentatoInParte = Elenco(diversi);
        return TestoTune(56) + Crlf + Elenco(diversi);
    }
    ModoLinkTaratura(0);
    return QString();
}

// A restore that put everything back is said: what became of the car, and
// (its copies written back) that it is left on petrol and how to go back to gas.
void DettoRipristinato(bool chiusura)
{
    QString testo = chiusura ? TestoTune(127) : TestoTune(125);
    // The copies' restore read message 2 back last: the fuel it reports.
    if (!chiusura && Campo(MsgStato, 1) != 3)
        testo += Crlf + Crlf + TestoTune(126);
    MostraBox(testo, QMessageBox::Ok, QMessageBox::Information, TitoloBox());
}

// The fitter answered No (to the restore offered, or to trying it again):
// the ECU is left as it is, and its record is never dropped. The restore
// keeps waiting and is asked again at this ECU's next connection, unless the
// fitter keeps the calibration's state: the record then moves to a file of
// its own, which the box names.
void AbbandonaRipristino(const QString& rimasto, const QString& inParte)
{
    FlagRipristinoTaratura = 0;
    RipristinoTaraturaDaFile = true; // asked first from now on, never done unasked
    QString testo = rimasto + Crlf + Crlf;
    if (SalvaRipristinoTaratura())
        testo += TestoTune(86) + Crlf + QDir::toNativeSeparators(PathRipristinoTaratura());
    else
        testo += TestoTune(83) + Crlf + ErroreRipristinoTaratura + Crlf + TestoRipristinoNonSalvato();
    testo += Crlf + Crlf + TestoTune(87);
    if (MostraBox(testo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, TitoloBox(), QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const bool chiusura = MappaTaraturaScritta;
    QString tenuto;
    if (!TieniStatoTaratura(tenuto)) {
        MostraBox(TestoTune(89) + Crlf + ErroreRipristinoTaratura, QMessageBox::Ok, QMessageBox::Warning, TitoloBox());
        return;
    }
    // Kept after a restore that wrote part of the car back: the box says
    // what the car now holds, not that the calibration's state is kept.
    QString detto;
    if (inParte.isEmpty())
        detto = TestoTune(88) + Crlf + QDir::toNativeSeparators(tenuto);
    else
        detto = (chiusura ? TestoTune(140) : TestoTune(138)) + Crlf + inParte + Crlf + Crlf + TestoTune(139) + Crlf
                + QDir::toNativeSeparators(tenuto);
    const QString nonTolto = AvvisoBlocchiNonTolti();
    if (!nonTolto.isEmpty())
        detto += Crlf + Crlf + nonTolto;
    MostraBox(detto, QMessageBox::Ok, nonTolto.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
              TitoloBox());
}

} // namespace

QString TestoIdentita(const std::array<int32_t, 4>& id)
{
    return TestoTune(72) + QStringLiteral(" ") + QString::number(id[0]) + QStringLiteral(", ")
           + QString::number(id[1]) + QStringLiteral(", ") + QString::number(id[2]) + QStringLiteral("/")
           + QString::number(id[3]);
}

QString ElencoRipristino(const RipristinoAuto& r)
{
    if (r.MappaScritta) {
        const QString t = TestoChiusuraIncompleta(r.Passi);
        return t.mid(t.indexOf(Crlf) + 2);
    }
    std::vector<int> v = {MsgConfigurazione, MsgStato, MsgCompPressione};
    if (!r.Copia15.Richiesta.isEmpty())
        v.push_back(MsgStrategia);
    if (r.MappaToccata)
        v.push_back(VoceMappa);
    return Elenco(v);
}

QString ElencoPerAuto(const std::vector<RipristinoAuto>& restori)
{
    QStringList parti;
    for (const RipristinoAuto& r : restori)
        parti << TestoIdentita(r.Identita) + Crlf + ElencoRipristino(r);
    return parti.join(Crlf + Crlf);
}

bool TaraturaDaFermare()
{
    GuardaChiusura();
    return AnnullaTaratura || chiusuraLink;
}

bool AttesaTaratura(double usec)
{
    // One wait to the end of the pause: Esc and the close wake it (FermaTaratura,
    // ChiusuraUtente), so even the longest pause ends at once.
    if (TaraturaDaFermare())
        return true;
    const double fine = TempoUsec() + usec;
    // A pause processes the window's events once it has waited (the real
    // clock's wait serves them meanwhile); a pause of nothing, once at once.
    if (!(usec > 0)) {
        AttesaUsec(0);
        return TaraturaDaFermare();
    }
    while (TempoUsec() < fine) {
        OrologioCorrente().AttendiFino(fine);
        AttesaUsec(0);
        if (TaraturaDaFermare())
            return true;
    }
    return false;
}

void FermaTaratura()
{
    AnnullaTaratura = true;
    OrologioCorrente().Sveglia();
}

void OkTaratura()
{
    ConfermaTaratura = true;
    OrologioCorrente().Sveglia();
}

EsitoTaratura CopiaMessaggiTaratura()
{
    const std::pair<int, Messaggio*> copie[] = {{MsgStato, &CopiaMessaggio2Taratura},
                                                {MsgConfigurazione, &CopiaMessaggio3Taratura},
                                                {MsgCompPressione, &CopiaMessaggio9Taratura},
                                                {MsgStrategia, &CopiaMessaggio15Taratura}};
    for (const auto& [numero, copia] : copie) {
        if (!TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(numero)))
            return TaraturaErroreLink;
        *copia = Messaggi[static_cast<size_t>(numero)];
    }
    // On disk before the first write: a cut from here on can put the car back.
    if (!SalvaPrimaDiScrivereTaratura(PuntoSalvataggioTaratura::Copie)) {
        // Nothing was written: nothing is to be put back either.
        for (const auto& [numero, copia] : copie)
            copia->Richiesta.clear();
        return TaraturaErroreLink;
    }
    return TaraturaRiuscita;
}

void EseguiTaratura()
{
    runInCorso = true;
    chiusuraUtente = false;
    chiusuraLink = false;
    try {
        Esegui();
    } catch (...) {
        // Nothing may leave the cycle in state 7.
    }
    Concludi();
}

void RipristinaDopoTaratura() { Ripristina(true); }

namespace {

void Ripristina(bool diglielo)
{
    try {
        AvvisaFileRipristinoScartato();
        if (!RipristinoTaraturaDovuto() || IdentitaEcuCorrente() != IdentitaEcuTaratura)
            PrendiRipristinoDiQuestaAuto();
        if (!RipristinoTaraturaInAttesa())
            return;
        tentatoInParte.clear();
        if (!RipristinoTaraturaDovuto() || IdentitaEcuCorrente() != IdentitaEcuTaratura) {
            // Another car: nothing is written into it; each restore waits for
            // its own. Said once a start to each car connected, not at every
            // reconnection.
            const std::vector<RipristinoAuto> altre = AltreAutoDaDire();
            if (!altre.empty())
                MostraBox(TestoTune(71) + Crlf + ElencoPerAuto(altre) + Crlf + Crlf + TestoTune(124),
                          QMessageBox::Ok, QMessageBox::Information, TitoloBox());
            return;
        }
        if (RipristinoTaraturaDaFile) {
            // Left by an earlier session: the fitter decides.
            // A block an earlier session could not drop (its car put back or
            // kept since) may be out of date: said, and Enter answers No. So
            // too when the notes that would tell cannot be read, with why.
            const bool superato = RipristinoForseSuperatoTaratura();
            const QString ignota = superato ? QString() : FreschezzaIgnotaTaratura();
            const bool dubbio = superato || !ignota.isEmpty();
            const QString domanda = (superato           ? TestoTune(135)
                                     : ignota.isEmpty() ? TestoTune(73)
                                                        : TestoTune(143) + Crlf + ignota + Crlf + Crlf + TestoTune(144))
                                    + Crlf + ElencoRipristinoTaratura();
            if (MostraBox(domanda, QMessageBox::Yes | QMessageBox::No,
                          dubbio ? QMessageBox::Warning : QMessageBox::Question, TitoloBox(),
                          dubbio ? QMessageBox::No : QMessageBox::NoButton)
                != QMessageBox::Yes) {
                AbbandonaRipristino(TestoTune(56) + Crlf + ElencoRipristinoTaratura(), QString());
                return;
            }
            RipristinoTaraturaDaFile = false;
        }
        while (true) {
            const bool chiusura = MappaTaraturaScritta;
            QString rimasto = TentaRipristino();
            if (rimasto.isEmpty()) {
                CancellaRipristinoTaratura();
                if (diglielo)
                    DettoRipristinato(chiusura);
                AvvisaBlocchiNonTolti();
                return;
            }
            if (!SalvaRipristinoTaratura())
                rimasto += Crlf + Crlf + TestoTune(83) + Crlf + ErroreRipristinoTaratura + Crlf
                           + TestoRipristinoNonSalvato();
            if (StatoEcu != 1 || !ProcessoComAttivo() || !ProcessoComRisponde()) {
                // The ECU stopped answering: the next connection tries again.
                FlagRipristinoTaratura = -1;
                FlagRicercaEcu = ProcessoComAttivo() ? 1 : FlagRicercaEcu;
                MostraBox(rimasto, QMessageBox::Ok, QMessageBox::Warning, TitoloBox());
                return;
            }
            // The ECU answers but did not take everything: again, or leave it
            // as it is (the restore waits, or the calibration's state is kept).
            if (MostraBox(rimasto + Crlf + Crlf + TestoTune(74), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Warning, TitoloBox())
                != QMessageBox::Yes) {
                AbbandonaRipristino(rimasto, tentatoInParte);
                return;
            }
        }
    } catch (...) {
        FlagRipristinoTaratura = -1;
        MostraBox(TestoTune(56) + Crlf + ElencoRipristinoTaratura(), QMessageBox::Ok, QMessageBox::Warning,
                  TitoloBox());
    }
}

} // namespace

void RiprendiMappaTaraturaInMemoria()
{
    MappaCorrezione = CopiaMappaTaratura;
    MappaCorrezioneUndo = CopiaMappaTaratura;
    MatSoglie = CopiaBloccoTaratura;
    MatSogliePrecedente = CopiaBloccoTaratura;
    MatSoglieNuova = CopiaBloccoTaratura;
    if (MatSoglie[15] & 0x04) {
        EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
        Chiama(Pagine.FrmRetta_MappaSostituita);
    } else {
        SuTaratura(PaginaTaratura.CaricaMappaNelleGriglie, (Campo(MsgConfigurazione, 49) & 0x2) ? 2 : 1);
    }
}

void ScartaAvvioTaratura()
{
    SuTaratura(PaginaTaratura.LampeggioInTaratura, true);
    Testo("LblCalMsg", TestoTune(4));
    Visibile("LblCalMsg", true);
    Abilitato("CmdCalStart", true);
    Abilitato("CmdCalCancel", false);
    SuTaratura(PaginaTaratura.Navigazione, true);
}

void AvvisaRipristinoAbbandonato()
{
    // Going offline does not drop the restore: it waits for the next
    // connection of this ECU, and the fitter is told what it still holds.
    const QString testo = MappaTaraturaScritta ? TestoChiusuraIncompleta()
                                               : TestoTune(56) + Crlf + Elenco(DaRipristinare());
    MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloBox());
}

void InstallaTaratura()
{
    Ciclo.EseguiTaratura = [] { EseguiTaratura(); };
    Ciclo.RipristinaDopoTaratura = [] { RipristinaDopoTaratura(); };
    Ciclo.TaraturaScartata = [] { ScartaAvvioTaratura(); };
    Ciclo.RipristinoTaraturaAbbandonato = [] { AvvisaRipristinoAbbandonato(); };
    // Any car's restore, or a refused file still to be said, brings the
    // restore after every search that connects.
    Ciclo.RipristinoTaraturaDovuto = [] {
        return RipristinoTaraturaInAttesa() || AvvisoFileRipristinoDovuto();
    };
    // Restores left by an earlier session are offered at their car's next connection.
    if (!RipristinoTaraturaInAttesa() && CaricaRipristinoTaratura())
        RipristinoTaraturaDaFile = true;
}

QString TestoTaraturaLineaPersaInScritturaMappa()
{
    std::vector<int> tutto = {MsgStato, MsgConfigurazione, MsgCompPressione, MsgStrategia};
    tutto.push_back(VoceMappa);
    return TestoFineCorsa(TestoEsito(TaraturaErroreLink), true, TestoTune(69) + Crlf + Elenco(tutto), QString())
           + Crlf + Crlf + TestoTune(17);
}
