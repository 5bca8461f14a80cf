#pragma once
// Requests: the one pending-request slot (RichiestaPendente, core/Globali.h),
// the codes the pages post into it and the dispatcher that carries a request
// out inside one tick of the 50 ms timer.
//
// A page prepares the data of an operation (an edit list, a prepared frame,
// the map block, a file path) and posts the code. Only one request exists at
// a time: a post into a taken slot is dropped, not queued (only the
// fitter's answer to the adaptation question and its restore wait for a
// read being carried out, RichiediOperazioneUtenteInCoda).
#include <cstdint>
#include <functional>

// The request codes. The gaps are codes that nothing posts.
enum CodiciRichiesta : int32_t {
    NessunaRichiesta = 0,
    RichiestaLeggiMessaggio3 = 2,
    RichiestaCancellaErrori = 4,
    RichiestaScriviMessaggio3 = 7,
    RichiestaSalvaFile = 8,
    RichiestaScriviMappa = 11,
    RichiestaCommutazione = 12,
    RichiestaImpostaIniettori = 13,
    RichiestaScriviRitardi = 14,
    RichiestaScriviCompensazioni = 15,
    RichiestaScriviTempCommutazione = 16,
    RichiestaCaricaFile = 18,
    RichiestaScriviMessaggio5 = 19,
    RichiestaInizializzaObd = 20,
    RichiestaScriviMessaggio12 = 21,
    RichiestaLeggiErrori = 22,
    RichiestaScriviAssi = 23,
    RichiestaScriviRetta = 24,
    RichiestaScriviMessaggio3EMatSoglie = 25,
    RichiestaScriviMessaggio2 = 27,
    RichiestaScriviMatSoglie = 28,
    RichiestaAzzeraTBenz = 31,
    RichiestaAzzeraTGas = 32,
    RichiestaLeggiTabelleAdattive = 33,
    RichiestaScriviModoAdattivo = 36,
    RichiestaCaricaTRisultDaFile = 38,
    RichiestaScriviGruppoIniettori = 39,
    RichiestaScriviEmulazioneLambda = 40,
    RichiestaScriviSondaLambda = 41,
    RichiestaRiservata = 48,
    RichiestaScriviMessaggio14 = 49,
    RichiestaScriviMappaEParametri = 50,
    RichiestaScriviRettaEParametri = 51,
    RichiestaCaricaFileCompensazioni = 53,
    RichiestaScriviMessaggio15 = 54,
    RichiestaScriviRisoluzione = 55,
    RichiestaAcquisisciSequenza = 56,
    RichiestaScriviTipoIniettori = 57,
    RichiestaScriviModoMappa = 58,
};

// Posts a request. When the slot is taken nothing at all happens and the
// result is false: the request was not taken. Otherwise `datiRichiesta`
// (when given) runs first, so that the data of the request is stored only
// when the request is taken, then the code goes into the slot and, with
// `indicatore`, the blinking busy indicator starts. True: taken.
// Pages pass the indicator as a rule; the periodic re-reads (2, 22, 33) and
// the OBD start-up (20) post without it.
bool RichiediOperazione(int32_t codice, bool indicatore = true,
                        const std::function<void()>& datiRichiesta = {});

// The reads the program posts for itself on a timer (2: message 3 again,
// 22: the error block, 33: the adaptive tables): nobody waits for one, and
// the next comes by itself.
bool RichiestaPeriodica(int32_t codice);
// The slot can take a request of the fitter's own hand now: it is empty, or
// it holds a periodic read that has not started (the dispatcher is not
// carrying it out), which gives way.
bool SlotLiberoPerUtente();
// A request of the fitter's own hand (a map edit, the answer to the
// adaptation question, its restore) posted as RichiediOperazione does,
// except that a periodic read still waiting in the slot gives way to it: the
// fitter's edit is never lost to a read the program would make again two
// seconds later. False (nothing stored) when SlotLiberoPerUtente is false.
bool RichiediOperazioneUtente(int32_t codice, bool indicatore = true,
                              const std::function<void()>& datiRichiesta = {});

// What became of a request of the fitter's that may wait its turn.
enum class EsitoRichiestaUtente {
    Presa,     // in the slot now
    InCoda,    // waits for the read the dispatcher is carrying out
    Rifiutata, // nothing stored: another request of the fitter's holds the slot
};
// A request of the fitter's that must not be lost to the program's own
// reads (the answer to the adaptation question, its restore). Taken as
// RichiediOperazioneUtente takes it; while the dispatcher is carrying out a
// periodic read it waits instead, one at a time: when the read ends it is
// the very next request in the slot, before any further periodic read can
// be posted. `datiRichiesta` runs only when the request is put in the slot
// (at once or then), so that nothing of a request that does not go is left
// behind. When the car is no longer in line at the read's end (the line
// lost, a search due, offline or the close asked for), the request is
// dropped instead and `persa` runs, to tell the fitter.
EsitoRichiestaUtente RichiediOperazioneUtenteInCoda(int32_t codice, bool indicatore,
                                                    std::function<void()> datiRichiesta,
                                                    std::function<void()> persa);
// A request of the fitter's waits for the read being carried out.
bool RichiestaUtenteInCoda();
// The dispatcher, at the end of each request with the slot emptied: the
// request waiting for it goes into the slot, or is dropped (see above).
// Called by EseguiRichiesta.
void InoltraRichiestaInCoda();
// The request waiting its turn forgotten without a word and without its
// data (the state after start-up; tests use it between cases).
void DimenticaRichiestaInCoda();

// Carries out the pending request against the ECU (state 3, called by the
// tick only). Each failed step shows the failure box and the request goes on
// with its next step; the pages that show the changed data are refreshed
// whatever the steps gave. Returns with the slot emptied, except after a
// successful sequence measurement (56), which leaves the sequence write (54)
// for the next tick. A run-time error (an exception) ends the request
// silently with the slot emptied.
void EseguiRichiesta();

// The failure box of a request step: dictionary entry 29, or entry 9 for the
// axis, resolution and injector-type requests (23, 55, 57); OK, no title.
void MostraFallimentoRichiesta(int32_t codice);
