#pragma once
// The link to the communication process: one request frame and one reply
// frame at a time over the process's standard input and output.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// Results of InviaComando.
enum EsitoPipe : int32_t {
    PipeOk = 0,             // good reply (the ECU may still not have answered: see StatoEcu)
    PipeLunghezzaErrata = 1,
    PipeTipoErrato = 2,
    PipeDatiCorti = 3,
    PipeNessunaRisposta = 4, // send failure, time-out, process gone, user cancelled
    PipeEcuMuta = 5,         // well-formed reply, but the ECU did not answer (status byte 3), or
                             // (command 6) its frame does not answer the request: DatiRisposta empty
};

// Pipe commands.
enum ComandoPipe : int32_t {
    CmdPipeFine = 1,
    CmdPipeReset = 2,
    CmdPipeApriPorta = 3,
    CmdPipeModoLink = 4,
    CmdPipeTramaEcu = 6,
    CmdPipeAttesaEcu = 8,
    CmdPipeFamigliaFirmware = 10,
    CmdPipePolling = 11,
};

// Starts the communication process "Trelvo" from the program's own folder
// through the channel in use (core/CanalePipe.h).
void AvviaProcessoCom();
int32_t ScriviPipe(int32_t comando, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, int32_t p5,
                   const QByteArray& dati);
// One request and its reply: bytes waiting before the request are dropped;
// the reply is read until its length is complete (within the time-out, with
// the Retry/Cancel box); command 6 takes the ECU frame only when it echoes
// the request's command and its XOR is 0. While the program closes
// (FlagChiusura), or with the process gone, it fails at once without
// sending; a process that ended is said once and the program closes.
int32_t InviaComando(int32_t comando, const QByteArray& dati, int32_t attesaUsec, QByteArray& risposta);
int32_t AnalizzaRispostaPipe(const QByteArray& risposta, int32_t& tipo, int32_t& s3, int32_t& s4,
                             int32_t& s5, int32_t& s6, int32_t& s7, QByteArray& dati);
// True while the child process that was started runs.
bool ProcessoComAttivo();
// False after a request the process left unanswered until its next reply:
// the close does not send it command 1 (and wait once more) then.
bool ProcessoComRisponde();
// The link's own state back to the start (tests).
void ReimpostaStatoPipe();
// Names of all running processes, followed by one empty element.
QStringList ElencoProcessi();
