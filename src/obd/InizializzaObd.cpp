/*
 * Runs the OBD start-up as a fixed chain of steps on one Esecuzione object: open the window, wait
 * for the key, switch a running OBD link off, prepare, scan protocols, choose a control unit, then
 * write the configuration. A step that fails calls Fallisci, which records an outcome code and
 * throws Fine; any other exception is caught in Esegui, and Chiusura then runs for every path to
 * restore the ECU wait and link mode and show the result. The free functions below build the
 * attempt and query payloads and parse the replies into the working copy of message 12.
 */
#include "obd/InizializzaObd.h"

#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/Tempo.h"
#include "ecu/ScrittureMessaggi.h"
#include "ecu/Transazione.h"
#include "obd/TestiObd.h"

#include <exception>

namespace {

// An index outside the reply reads as 0, so a short reply parses as zeros instead of reading past
// its end.
uint8_t Byte(const QByteArray& r, int i) { return i >= 0 && i < r.size() ? static_cast<uint8_t>(r[i]) : 0; }

// A field the message does not have is left alone without error.
void Imposta(Messaggio& m, int campo, int32_t valore)
{
    if (campo >= 0 && campo < m.NumeroCampi())
        m.Valore[static_cast<size_t>(campo)] = valore;
}

// A missing message or field reads as 0.
int32_t Campo(int messaggio, int campo)
{
    if (messaggio < 0 || messaggio >= static_cast<int>(Messaggi.size()))
        return 0;
    const Messaggio& m = Messaggi[static_cast<size_t>(messaggio)];
    return campo >= 0 && campo < m.NumeroCampi() ? m.Valore[static_cast<size_t>(campo)] : 0;
}

// Kinds of configured protocol.
enum class Tipo { KLine, Can, Generico };

// The run ends here, from any step, with the outcome it holds.
struct Fine {};

// Holds the state of one run; each call of InizializzaObd builds a new one, so only the globals
// carry over between runs.
class Esecuzione {
public:
    // With no progress window given, vista binds to the member nulla, whose methods do nothing, so
    // the steps call vista without checks.
    explicit Esecuzione(const AmbienteInitObd& a) : amb(a), vista(a.avanzamento ? *a.avanzamento : nulla) {}
    bool Esegui();

private:
    void Apertura();
    void AttesaChiave();
    void SpegnimentoObd();
    void Preparazione();
    void Ricerca();
    void SceltaCentralina();
    void Configurazione();
    void Chiusura();

    // A link call that must succeed: outcome 1 otherwise.
    void Richiedi(int32_t comando, const QByteArray& dati, QByteArray& risposta)
    {
        // Any result but PipeOk ends the run with outcome 1.
        if (amb.Link(comando, dati, risposta) != PipeOk)
            Fallisci(InitObdGuastoLink);
    }
    // One ECU frame; its reply frame into `r`.
    void Trama(uint8_t comando, const QByteArray& payload, QByteArray& r)
    {
        Richiedi(CmdPipeTramaEcu, CreaTrama(0x41, 0x02, comando, payload), r);
    }
    // A protocol attempt: a reply of fewer than 9 bytes is a failure.
    RispostaProtocolloObd Tentativo(const QByteArray& payload)
    {
        // The reply is kept in the member R, and the parsed form is returned for Ricerca to store
        // in risposta.
        Trama(0x0B, payload, R);
        if (R.size() < 9)
            Fallisci(InitObdGuastoLink);
        return LeggiRispostaProtocolloObd(R);
    }
    void LeggiMessaggio(int n);
    void ScriviMessaggio(const Messaggio& m, uint8_t comando);
    [[noreturn]] void Fallisci(uint8_t e)
    {
        esito = e;
        throw Fine{};
    }
    // AnnullaInitObd is set to -1 from outside the run, by Cancel while it waits and by Close at
    // the end.
    bool Annullato() const { return AnnullaInitObd == -1; }

    const AmbienteInitObd& amb;
    AvanzamentoInitObd nulla;
    AvanzamentoInitObd& vista;

    // Stays 255 when the run ends in Apertura, which throws Fine without setting an outcome.
    uint8_t esito = InitObdNessunEsito;
    bool riuscito = false;
    bool protocolloTrovato = false;
    bool pid03Assente = false;
    int32_t modoSalvato = 0;
    Tipo tipo = Tipo::Generico;
    uint8_t p = 0;               // configured protocol
    // 255 is outside every case of ProssimoProtocolloObd, so the first scan step from it goes to
    // CAN protocol 4.
    uint8_t inProva = 255;       // protocol under test
    Messaggio copia;             // working copy of message 12
    QByteArray R;                // reply of the protocol that answered
    RispostaProtocolloObd risposta;
};

void Esecuzione::LeggiMessaggio(int n)
{
    if (n < 0 || n >= static_cast<int>(Messaggi.size()))
        Fallisci(InitObdGuastoLink);
    Messaggio& m = Messaggi[static_cast<size_t>(n)];
    QByteArray r;
    Richiedi(CmdPipeTramaEcu, HexInStringa(m.Richiesta), r);
    // A reply that leaves fields behind would mix two replies.
    if (!Transazione::CopreMessaggio(r, n))
        Fallisci(InitObdGuastoLink);
    // The raw reply is stored first, then decoded into the message's fields.
    m.Risposta = r;
    DecodificaRisposta(r, m);
}

void Esecuzione::ScriviMessaggio(const Messaggio& m, uint8_t comando)
{
    QByteArray payload;
    CodificaMessaggio(payload, m);
    QByteArray r;
    Trama(comando, payload, r);
    // The ECU's status byte: anything but 0 means the write was refused.
    if (Byte(r, 4) != 0)
        Fallisci(InitObdGuastoLink);
}

void Esecuzione::Apertura()
{
    // Clears a -1 left by the previous run's close, which would otherwise cancel this run at its
    // first check.
    AnnullaInitObd = 0;
    vista.Colori(false);
    vista.Titolo(Lingue.Voce(VoceInitChiave));
    vista.Pulsante(Lingue.Voce(VoceInitAnnulla));
    vista.Apri();
    // Saved so Chiusura can put the link back in this mode.
    modoSalvato = ModoLink;
    QByteArray r;
    if (amb.Link(CmdPipeModoLink, QByteArray(1, '\x02'), r) != PipeOk)
        throw Fine{}; // outcome 255
}

void Esecuzione::AttesaChiave()
{
    // Key-on samples must outnumber the others by 11; no bound either way.
    int64_t n = 0;
    while (true) {
        if (Annullato())
            Fallisci(InitObdAnnullato);
        LeggiMessaggio(MsgLive);
        LeggiMessaggio(MsgStato);
        // A set bit 0 of field 37 moves n down; at least 11 samples of 250 ms are needed before
        // the loop can end.
        n += (Campo(MsgLive, 37) & 1) ? -1 : 1;
        // While n stays above 10 the key prompt keeps blinking; the count is not reset, so n can
        // rise without bound and must come down the whole way.
        if (n > 10) {
            vista.Titolo(Lingue.Voce(VoceInitChiave));
            vista.InvertiStato();
        } else if (n < -10) {
            break;
        }
        amb.Attendi(250'000);
    }
}

void Esecuzione::SpegnimentoObd()
{
    vista.StatoVisibile(true);
    // Bit 0x4 of field 2 is the OBD bit that Configurazione sets again; when it is already clear
    // there is nothing to switch off.
    if ((Campo(MsgStato, 2) & 0x4) == 0)
        return;
    Messaggio& m2 = Messaggi[MsgStato];
    // XOR clears the bit, since it is known to be set here.
    Imposta(m2, 2, Campo(MsgStato, 2) ^ 0x4);
    ScriviMessaggio(m2, 0x10);
    vista.Titolo(Lingue.Voce(VoceInitSpegnimento));
    // For 5 s from now, both messages are polled every 100 ms while the shape blinks, and the step
    // ends when the time is up.
    const double scadenza = amb.Tempo() + 5'000'000;
    while (true) {
        if (Annullato())
            Fallisci(InitObdAnnullato);
        LeggiMessaggio(MsgLive);
        LeggiMessaggio(MsgStato);
        amb.Attendi(100'000);
        vista.InvertiStato();
        if (amb.Tempo() > scadenza)
            return;
    }
}

void Esecuzione::Preparazione()
{
    vista.StatoVisibile(true);
    QByteArray r;
    // A long ECU wait covers the slow protocol attempts; Chiusura sets the normal wait again.
    Richiedi(CmdPipeAttesaEcu, TestoAttesaEcu(AttesaLungaMs()), r);
    if (MsgObd >= static_cast<int>(Messaggi.size()))
        Fallisci(InitObdGuastoLink);
    // The copy of message 12 is edited during the scan and written only in Configurazione, so a
    // failed run leaves the ECU's message 12 unchanged.
    copia = Messaggi[MsgObd];
    p = static_cast<uint8_t>(Campo(MsgObd, 1));
    // Configured protocols 9 and 10 end the run at once with "no protocol".
    if (p == 9 || p == 10)
        Fallisci(InitObdNessunProtocollo);
    // 0..3 K-line, 4..8 CAN, 11 and above the generic scan.
    tipo = p < 4 ? Tipo::KLine : p <= 8 ? Tipo::Can : Tipo::Generico;
}

void Esecuzione::Ricerca()
{
    // The configured protocol is tried once with attempt byte 0x02 before any scan.
    if (tipo != Tipo::Generico) {
        inProva = p;
        vista.Titolo(NomeProtocolloObd(p));
        risposta = Tentativo(TentativoProtocolloObd(tipo == Tipo::KLine ? GruppoKLine : GruppoCan, p, 0x02));
        if (!risposta.nessuno) {
            protocolloTrovato = true;
            return;
        }
        // The start points make the scan begin in the configured group: from 3 the next is 4, so
        // CAN tries 4, 5, 6, 7, 8; from 8 the next is 1, so K-line tries 1 then 3.
        inProva = tipo == Tipo::Can ? 3 : 8;
    } else {
        // The generic scan, from 255, tries 4, 5, 6, 7, 8, 1, 3 and stops after 3.
        inProva = 255;
    }
    while (true) {
        const QByteArray passo = ProssimoProtocolloObd(inProva);
        vista.Titolo(NomeProtocolloObd(inProva));
        // Until a protocol answers, a run-time error ends with "no protocol".
        esito = InitObdNessunProtocollo;
        // A leading zero byte plus group, protocol and 0x01 gives the same 4-byte form as
        // TentativoProtocolloObd.
        risposta = Tentativo(QByteArray(1, '\0') + passo);
        if (!risposta.nessuno) {
            protocolloTrovato = true;
            return;
        }
        const bool ultimo = (inProva == 3 && tipo != Tipo::Can) || (inProva == 8 && tipo == Tipo::Can);
        if (ultimo)
            Fallisci(InitObdNessunProtocollo);
    }
}

void Esecuzione::SceltaCentralina()
{
    vista.Titolo(Lingue.Voce(VoceInitRicerca));
    // Up to three unit entries of the protocol reply are asked in turn; the first usable one that
    // reports PID 06 is chosen.
    for (int k = 0; k < 3; ++k) {
        QByteArray q;
        Trama(0x0B, InterrogazioneCentralinaObd(risposta.indirizzi[static_cast<size_t>(k)]), q);
        const RispostaCentralinaObd Q = LeggiRispostaCentralinaObd(q);
        if (Q.Usabile()) {
            // Every usable answer resets fields 18..25, so the PID 03 flag kept is that of the
            // last usable unit asked.
            PreparaCopiaObd(copia, Q);
            pid03Assente = !Q.Pid03();
            if (Q.Pid06()) {
                CompilaCopiaObd(copia, risposta, k, Q);
                return;
            }
        }
        // voci is the last entry index, so voci 0 asks only entry 0 and voci 1 asks entries 0 and
        // 1.
        if (k + 1 > risposta.voci || k == 2)
            Fallisci(InitObdNessunaCentralina);
    }
}

void Esecuzione::Configurazione()
{
    // Command 0x45 writes the copy; reading message 12 and message 2 back makes the following edit
    // start from what the ECU now holds.
    ScriviMessaggio(copia, 0x45);
    LeggiMessaggio(MsgObd);
    LeggiMessaggio(MsgStato);
    // Sets OBD (0x4) and adaptive learning (0x8) without touching the other bits of field 2.
    Imposta(Messaggi[MsgStato], 2, Campo(MsgStato, 2) | 0x4 | 0x8);
    ScriviMessaggio(Messaggi[MsgStato], 0x10);
    LeggiMessaggio(MsgStato);
    // Set only after the last read, so any failure above leaves the run unsuccessful.
    riuscito = true;
}

void Esecuzione::Chiusura()
{
    QByteArray r;
    try {
        // Called directly, not through Richiedi, so a failing command does not throw and the
        // second one is always sent.
        amb.Link(CmdPipeAttesaEcu, TestoAttesaEcu(AttesaNormaleMs()), r);
        amb.Link(CmdPipeModoLink, QByteArray(1, static_cast<char>(modoSalvato)), r);
    } catch (...) {
        // Their results are not looked at.
    }
    if (riuscito) {
        vista.Colori(false);
        vista.Titolo(Lingue.Voce(VoceInitRiuscito));
        if (pid03Assente)
            vista.Avviso(Lingue.Voce(VoceInitPid03));
        // With the flag already -1, the wait loop below ends after one pass and the window closes;
        // on failure it stays until Close sets -1 or the program is closing.
        AnnullaInitObd = -1;
    } else {
        vista.Colori(true);
        // Outcomes 0 and 255 both show the cancelled text.
        int voce = VoceInitAnnullato;
        if (esito == InitObdGuastoLink)
            voce = VoceInitGuasto;
        else if (esito == InitObdNessunProtocollo)
            voce = VoceInitNessunProtocollo;
        else if (esito == InitObdNessunaCentralina)
            voce = VoceInitNessunaCentralina;
        vista.Titolo(Lingue.Voce(voce));
        AnnullaInitObd = 0;
    }
    vista.StatoVisibile(true);
    vista.Pulsante(Lingue.Voce(VoceInitChiudi));
    // The window stays until it is closed; a program that is closing does
    // not wait for that press.
    while (true) {
        amb.Attendi(250'000);
        vista.InvertiStato();
        if (AnnullaInitObd == -1 || FlagChiusura != 0)
            break;
    }
    vista.Chiudi();
}

bool Esecuzione::Esegui()
{
    try {
        Apertura();
        AttesaChiave();
        SpegnimentoObd();
        Preparazione();
        Ricerca();
        SceltaCentralina();
        Configurazione();
    } catch (const Fine&) {
    } catch (...) {
        // A run-time error: once a protocol answered, the link is what failed,
        // never a cancel.
        if (protocolloTrovato)
            esito = InitObdGuastoLink;
    }
    // After a success the recorded outcome reads 255.
    if (riuscito)
        esito = InitObdNessunEsito;
    try {
        Chiusura();
    } catch (...) {
        // If anything in Chiusura throws, the window is still closed.
        vista.Chiudi();
    }
    EsitoUltimoInitObd = esito;
    return riuscito;
}

} // namespace

// Only 1, 2 and 8 lead to a K-line protocol; 0, 3, 9 and above go to CAN 4.
QByteArray ProssimoProtocolloObd(uint8_t& protocollo)
{
    uint8_t gruppo = GruppoCan;
    switch (protocollo) {
    case 1:
    case 2:
        protocollo = 3;
        gruppo = GruppoKLine;
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        protocollo = static_cast<uint8_t>(protocollo + 1);
        break;
    case 8:
        protocollo = 1;
        gruppo = GruppoKLine;
        break;
    default:
        protocollo = 4;
        break;
    }
    QByteArray b;
    b.append(static_cast<char>(gruppo));
    b.append(static_cast<char>(protocollo));
    // The scan's attempt byte, unlike 0x02 used for the configured protocol.
    b.append('\x01');
    return b;
}

QByteArray TentativoProtocolloObd(uint8_t gruppo, uint8_t protocollo, uint8_t tentativo)
{
    QByteArray b(1, '\0');
    b.append(static_cast<char>(gruppo));
    b.append(static_cast<char>(protocollo));
    b.append(static_cast<char>(tentativo));
    return b;
}

QByteArray InterrogazioneCentralinaObd(const std::array<uint8_t, 4>& indirizzo)
{
    QByteArray b;
    b.append('\x01');
    b.append('\0');
    for (uint8_t x : indirizzo)
        b.append(static_cast<char>(x));
    return b;
}

RispostaProtocolloObd LeggiRispostaProtocolloObd(const QByteArray& r)
{
    RispostaProtocolloObd x;
    // The protocol byte is read even when nobody answered; callers look at nessuno first.
    x.nessuno = Byte(r, 6) == 0xFF && Byte(r, 7) == 0xFF;
    x.protocollo = Byte(r, 7);
    x.voci = Byte(r, 8);
    // Entry k takes bytes 9 + 4k to 12 + 4k, so entry 2 reads bytes 17..20.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            x.indirizzi[static_cast<size_t>(k)][static_cast<size_t>(i)] = Byte(r, 9 + 4 * k + i);
    return x;
}

RispostaCentralinaObd LeggiRispostaCentralinaObd(const QByteArray& r)
{
    RispostaCentralinaObd q;
    q.servizio = Byte(r, 5);
    q.pid = Byte(r, 6);
    for (int i = 0; i < 4; ++i)
        q.mappa[static_cast<size_t>(i)] = Byte(r, 7 + i);
    // The same two-byte test as a protocol reply, over the bytes that also hold the PID and bitmap
    // byte A.
    q.nessuno = Byte(r, 6) == 0xFF && Byte(r, 7) == 0xFF;
    return q;
}

void PreparaCopiaObd(Messaggio& copia, const RispostaCentralinaObd& q)
{
    // Cleared on every usable answer, so nothing from an earlier unit remains.
    for (int f = 18; f <= 25; ++f)
        Imposta(copia, f, 0);
    if (q.Pid03())
        Imposta(copia, 18, 3);
}

void CompilaCopiaObd(Messaggio& copia, const RispostaProtocolloObd& r, int k, const RispostaCentralinaObd& q)
{
    const auto& a = q.mappa;
    // Always 6, since only a unit that reports PID 06 is ever chosen.
    Imposta(copia, 19, 6);
    Imposta(copia, 20, (a[0] & 0x02) ? 7 : 0);
    Imposta(copia, 21, (a[0] & 0x01) ? 8 : 0);
    Imposta(copia, 22, (a[1] & 0x80) ? 9 : 0);
    Imposta(copia, 1, r.protocollo);
    // An entry index outside 0..2 leaves the address fields as they are.
    if (k >= 0 && k < 3)
        for (int i = 0; i < 4; ++i)
            Imposta(copia, 14 + i, r.indirizzi[static_cast<size_t>(k)][static_cast<size_t>(i)]);
    for (int i = 0; i < 4; ++i)
        Imposta(copia, 84 + i, a[static_cast<size_t>(i)]);
}

// Ties the run to the program's pipe command, microsecond clock and event-processing wait;
// avanzamento may be null.
AmbienteInitObd AmbienteInitObd::Programma(AvanzamentoInitObd* avanzamento)
{
    AmbienteInitObd a;
    a.Link = [](int32_t comando, const QByteArray& dati, QByteArray& risposta) {
        QByteArray r;
        const int32_t esito = InviaComando(comando, dati, AttesaPipe_usec, r);
        // The reply payload is taken from the program's DatiRisposta after the command.
        risposta = DatiRisposta;
        return esito;
    };
    a.Tempo = [] { return TempoUsec(); };
    a.Attendi = [](double usec) { AttesaUsec(usec); };
    a.avanzamento = avanzamento;
    return a;
}

bool InizializzaObd(const AmbienteInitObd& ambiente)
{
    return Esecuzione(ambiente).Esegui();
}
