#include "ecu/GuardiaAdattamento.h"

#include "core/Dialoghi.h"
#include "core/FileProtetti.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Modifiche.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Page number of the full map page: its grid is shown empty while the
// question is open, so the user does not take the old values for new ones.
constexpr int32_t SchedaMatrice = 12;

int32_t FlagsMessaggio2()
{
    if (Messaggi.size() <= static_cast<std::size_t>(MsgStato) || Messaggi[MsgStato].NumeroCampi() <= 2)
        return 0;
    return Messaggi[MsgStato].Valore[2];
}

// The list in the settings; when it cannot be written there, why is kept
// for the close to say (ErroreSospensioniLasciate).
void ScriviSospensioniLasciate()
{
    const QString percorso = PathSospensioniLasciate();
    QByteArray testo;
    for (const SospensioneLasciata& s : AdattamentoLasciatoSospeso)
        testo += QByteArray::number(s.bit) + ' ' + s.ecu.toHex() + "\r\n";
    QString errore;
    bool scritta = false;
    if (testo.isEmpty()) {
        scritta = !QFileInfo::exists(percorso) || QFile::remove(percorso);
        if (!scritta)
            errore = QStringLiteral("the file cannot be removed");
    } else if (!QDir().mkpath(QFileInfo(percorso).absolutePath())) {
        errore = QStringLiteral("the folder cannot be made");
    } else {
        scritta = ScriviFileAtomico(percorso, testo, &errore);
    }
    ErroreSospensioniLasciate = scritta ? QString() : QDir::toNativeSeparators(percorso) + QStringLiteral(": ") + errore;
}

std::vector<SospensioneLasciata>::iterator SospensioneDi(const QByteArray& ecu)
{
    return std::find_if(AdattamentoLasciatoSospeso.begin(), AdattamentoLasciatoSospeso.end(),
                        [&](const SospensioneLasciata& s) { return s.ecu == ecu; });
}

// The suspension of `bit` just taken is the connected car's: remembered
// with that car, so that neither a closed window, a new connection nor the
// program's close loses it.
void RicordaSospensione(int32_t bit)
{
    if (!EcuCollegata() || !DatiEcuAttuali)
        return;
    const QByteArray ecu = IdentitaEcuCollegata();
    auto it = SospensioneDi(ecu);
    if (it == AdattamentoLasciatoSospeso.end())
        AdattamentoLasciatoSospeso.push_back(SospensioneLasciata{ecu, bit});
    else
        it->bit |= bit;
    ScriviSospensioniLasciate();
}

// The fitter's Yes waits for the program's read being carried out: it is
// neither sent nor remembered yet.
bool sospensioneInCoda = false;

QString TitoloPrincipale()
{
    return Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione;
}

// The suspension did not go (another request held the slot, or the car
// was lost before its turn came): nothing was suspended, so the shrunk
// window, which would offer to restore what was never cleared, goes, and
// the fitter is told.
void SospensioneNonPresa()
{
    Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
    StatoAvvisoAdattativita = AvvisoRisposto;
    MostraBox(Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 6), QMessageBox::Ok, QMessageBox::Warning,
              TitoloApplicazione);
}

// The suspension this program left on the car read in this connection.
const SospensioneLasciata* SospensioneDiQuestaEcu()
{
    if (!DatiEcuAttuali)
        return nullptr;
    auto it = SospensioneDi(IdentitaEcuCollegata());
    return it == AdattamentoLasciatoSospeso.end() ? nullptr : &*it;
}

// A car as the fitter reads it on its ECU's label: serial, batch, week/year.
QString TestoAuto(const QByteArray& ecu)
{
    const QList<QByteArray> parti = ecu.split('/');
    if (parti.size() < 7)
        return QString();
    const auto campo = [&](int k) { return QString::fromLatin1(parti[parti.size() - 6 + k]); };
    return campo(0) + QStringLiteral(", ") + campo(1) + QStringLiteral(", ") + campo(2) + QLatin1Char('/') + campo(3);
}

} // namespace

QString PathSospensioniLasciate()
{
    return PathImpostazioni(QStringLiteral("adaptation-suspended.txt"));
}

void CaricaSospensioniLasciate()
{
    AdattamentoLasciatoSospeso.clear();
    ErroreSospensioniLasciate.clear();
    QByteArray dati;
    QString motivo;
    if (LeggiFileRegolare(PathSospensioniLasciate(), dati, motivo) != EsitoLettura::Letta)
        return;
    for (const QByteArray& riga : dati.split('\n')) {
        const QList<QByteArray> parti = riga.trimmed().split(' ');
        if (parti.size() != 2)
            continue;
        bool ok = false;
        const int32_t bit = parti[0].toInt(&ok) & (BitAdattamentoObd | BitMappaDinamica);
        const QByteArray ecu = QByteArray::fromHex(parti[1]);
        if (!ok || bit == 0 || ecu.isEmpty() || SospensioneDi(ecu) != AdattamentoLasciatoSospeso.end())
            continue;
        AdattamentoLasciatoSospeso.push_back(SospensioneLasciata{ecu, bit});
    }
}

QByteArray IdentitaEcuCollegata()
{
    QByteArray id;
    if (Messaggi.size() > static_cast<std::size_t>(MsgIdFirmware))
        id = Messaggi[MsgIdFirmware].Risposta;
    // The production data tell one unit from another of the same firmware;
    // the cylinder count and the hardware bits a write may change are left out.
    for (int campo = 0; campo <= 5; ++campo)
        id += '/' + QByteArray::number(ValoreCampo(MsgProduzione, campo).value_or(-1));
    return id;
}

bool RipristinoPossibileOAvvisa()
{
    return AdattamentoLasciatoSospeso.empty() || EcuRispondeOAvvisa();
}

void SospensioneAllaConnessione()
{
    if (const SospensioneLasciata* s = SospensioneDiQuestaEcu()) {
        const int32_t bit = s->bit;
        if ((FlagsMessaggio2() & bit) == 0) {
            // The car still holds what the program left: the reminder again.
            BitAdattativitaSospesa = bit;
            Chiama(Pagine.FrmAbilAutoAdat_MostraSospesa);
            return;
        }
    }
    // Whatever a shrunk window offers to restore is not this car's now (a
    // suspension the car no longer holds, the next tick forgets).
    if (StatoAvvisoAdattativita == AvvisoSospendi)
        Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
}

void SeguiSospensioneLasciata()
{
    // Only from a reading of the car in line, with no write on its way
    // (the suspension's own write is still to run while it is pending) and
    // no reminder up.
    if (AdattamentoLasciatoSospeso.empty() || !EcuInLinea() || RichiestaPendente != 0
        || StatoAvvisoAdattativita == AvvisoSospendi)
        return;
    // Only this car's: another car's suspension waits for that car, whatever
    // the car in line holds.
    const SospensioneLasciata* s = SospensioneDiQuestaEcu();
    if (!s || (FlagsMessaggio2() & s->bit) == 0)
        return;
    AdattamentoLasciatoSospeso.erase(SospensioneDi(s->ecu));
    ScriviSospensioniLasciate();
}

bool ControllaAutoAdattamento()
{
    if (NonChiedereAdattativita == 1)
        return false;
    // Without the car in line (offline, the line lost, a search running) the
    // edit changes the copies in memory only: no adaptation runs there to
    // overwrite it, and a suspension would reach no car. A car still
    // connected whose live block is late (a long request or a busy machine
    // held the polling) is still asked about: its adaptation runs.
    if (!EcuInLinea() && !EcuCollegata())
        return false;
    const int32_t flags = FlagsMessaggio2();
    if ((flags & (BitAdattamentoObd | BitMappaDinamica)) == 0)
        return false;

    if (SchedaCorrente == SchedaMatrice)
        Chiama(Pagine.FrmMatrix_ColoraMatriceVuota);
    // Every adaptation bit found on is restored later, not only the first.
    BitAdattativitaSospesa = flags & (BitAdattamentoObd | BitMappaDinamica);

    // Showing the window loads it when it is not open, which sets the answer
    // to "waiting"; an open shrunk window keeps its answer (Yes), so the
    // suspension is simply asked for again.
    Chiama(Pagine.FrmAbilAutoAdat_Mostra);
    // Without a window nobody could ever answer: take that as "no".
    if (!Pagine.FrmAbilAutoAdat_Mostra)
        StatoAvvisoAdattativita = AvvisoRisposto;
    while (StatoAvvisoAdattativita == AvvisoInAttesa)
        AttesaUsec(AttesaAvvisoAdattativita_usec);

    if (StatoAvvisoAdattativita != AvvisoSospendi)
        return true;

    // Yes: clear both bits with one write of message 2. The edits are set,
    // and the suspension remembered, only when the request goes into the
    // slot (at once, or after the program's read that the answer came
    // during): a list left behind by a dropped request would be written by
    // some later, unrelated write of message 2.
    const int32_t bit = BitAdattativitaSospesa;
    const EsitoRichiestaUtente esito = RichiediOperazioneUtenteInCoda(
        RichiestaScriviMessaggio2, true,
        [bit] {
            sospensioneInCoda = false;
            ModificheMessaggio2 = {Modifica{0, 2, BitAdattamentoObd}, Modifica{0, 2, BitMappaDinamica}};
            RicordaSospensione(bit);
        },
        [] {
            sospensioneInCoda = false;
            SospensioneNonPresa();
        });
    if (esito == EsitoRichiestaUtente::InCoda)
        sospensioneInCoda = true;
    else if (esito == EsitoRichiestaUtente::Rifiutata)
        SospensioneNonPresa();
    return true;
}

bool AccodaRipristinoAdattamento(bool dallaChiusura)
{
    // Set only when the request goes into the slot: an edit left in the list
    // of a dropped request would make the user believe the adaptation is
    // back, and would go out with some later, unrelated write of message 2.
    const int32_t bit = BitAdattativitaSospesa;
    const EsitoRichiestaUtente esito = RichiediOperazioneUtenteInCoda(
        RichiestaScriviMessaggio2, true, [bit] { ModificheMessaggio2 = {Modifica{1, 2, bit}}; },
        [bit, dallaChiusura] {
            // The car was lost before the restore's turn came: it still holds
            // the suspension, so the reminder is up again; a close that
            // waited for the restore stays.
            if (dallaChiusura)
                AnnullaChiusuraAttesa();
            BitAdattativitaSospesa = bit;
            Chiama(Pagine.FrmAbilAutoAdat_MostraSospesa);
            MostraBox(Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 7), QMessageBox::Ok, QMessageBox::Warning,
                      TitoloPrincipale());
        });
    return esito != EsitoRichiestaUtente::Rifiutata;
}

namespace {

bool ChiusuraConfermataSospensioni()
{
    if (AdattamentoLasciatoSospeso.empty())
        return true;
    const QString titolo = TitoloPrincipale();
    const QString a = QStringLiteral("\r\n");
    // The car in line is "the ECU connected"; every other car is named.
    // The close waits for a request only while the cycle runs requests (not
    // during a calibration run or an update, which end the close their way).
    const bool richiesteInCorso = StatoComunicazione == 2 || StatoComunicazione == 3;
    const SospensioneLasciata* qui = EcuCollegata() && richiesteInCorso ? SospensioneDiQuestaEcu() : nullptr;
    QStringList altre;
    for (const SospensioneLasciata& s : AdattamentoLasciatoSospeso)
        if (&s != qui)
            altre << TestoAuto(s.ecu);
    QString testoAltre;
    if (!altre.isEmpty())
        testoAltre = Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 9) + a + a + altre.join(a);
    // Kept nowhere for a later start: after the close nothing reminds of it.
    if (!ErroreSospensioniLasciate.isEmpty())
        testoAltre += (testoAltre.isEmpty() ? QString() : a + a)
                      + Lingue.TestoSezione(MarcatoreTesti, VoceSospensioneNonAnnotata).arg(ErroreSospensioniLasciate);
    if (!qui) {
        // Nothing can reach those cars now: said, with the way back; Cancel
        // stays (Enter too, when nothing will remind of them).
        return MostraBox(testoAltre, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Warning, titolo,
                         ErroreSospensioniLasciate.isEmpty() ? QMessageBox::Ok : QMessageBox::Cancel)
               == QMessageBox::Ok;
    }
    // The box lets the cycle run, which may forget the entry meanwhile.
    const int32_t bitQui = qui->bit;
    QString testo = Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 8);
    if (!testoAltre.isEmpty())
        testo += a + a + testoAltre;
    // Enter restores: a careless Enter must not send the car away with its
    // adaptation off.
    switch (MostraBox(testo, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning, titolo,
                      QMessageBox::Yes)) {
    case QMessageBox::Yes:
        break;
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
    BitAdattativitaSospesa = bitQui;
    if (!AccodaRipristinoAdattamento(true)) {
        MostraBox(Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 7), QMessageBox::Ok, QMessageBox::Warning,
                  titolo);
        return false;
    }
    // The restore is on its way: the reminder goes, and the close waits for
    // the write (the car's bits read back on forget the suspension).
    Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
    StatoAvvisoAdattativita = AvvisoRisposto;
    return true;
}

} // namespace

bool ChiusuraConfermataAdattamento()
{
    if (!ChiusuraConfermataSospensioni())
        return false;
    // A Yes still waiting for the program's read is remembered only once it
    // goes: the close, which then asks nothing more, would leave the car
    // without its adaptation. The edit it was for will not be made now: it
    // is not sent, and nothing of it stays.
    if (sospensioneInCoda) {
        sospensioneInCoda = false;
        DimenticaRichiestaInCoda();
        Chiama(Pagine.FrmAbilAutoAdat_Chiudi);
        StatoAvvisoAdattativita = AvvisoRisposto;
    }
    return true;
}

void ReimpostaGlobaliGuardiaAdattamento()
{
    NonChiedereAdattativita = 0;
    BitAdattativitaSospesa = 0;
    sospensioneInCoda = false;
    StatoAvvisoAdattativita = AvvisoInAttesa;
    AdattamentoLasciatoSospeso.clear();
    ErroreSospensioniLasciate.clear();
}
