#pragma once
// The communication process without its process: pipe framing, the
// commands, link modes, its own polling with the polling cache, the ECU
// exchange on a serial line, the traffic log and the link-level faults.
// The host (link/main.cpp, or an in-process channel in tests) feeds it the
// bytes read from the request pipe and writes the pieces it gives back.
#include "link/ImpostazioniLink.h"
#include "link/LineaSeriale.h"
#include "link/OrologioLink.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Makes the line behind a port: `dispositivo` is what the settings map the
// port to (a device path, "sim", "sim:<scenario>"). Null: it cannot be made.
using FabbricaLinea = std::function<std::unique_ptr<LineaSeriale>(int porta, const QString& dispositivo)>;

// One piece of output for the reply pipe: write `byte` `ritardoUsec` after
// the request was handled (0: at once). Normally one piece per reply.
struct PezzoUscita {
    QByteArray byte;
    double ritardoUsec = 0;
};

class Link {
public:
    Link(ImpostazioniLink impostazioni, OrologioLink& orologio, FabbricaLinea fabbrica);
    ~Link();

    // Bytes read from the request pipe. Bytes of an incomplete request older
    // than the pipe's inter-byte pause are dropped first.
    void RiceviPipe(const QByteArray& dati);
    // True when a whole request (or an unframeable length) waits.
    bool RichiestaPronta() const;
    // Handles the request that waits and returns the pieces to write.
    // Empty when the link must end without replying (a fault).
    std::vector<PezzoUscita> Elabora();
    // The link is to end: after the reply to command 1, or by a fault.
    bool Finito() const { return finito; }
    // The exit code the host ends with: 0 after command 1, 1 after a fault.
    int CodiceUscita() const { return codiceUscita; }

    // Own polling: runs one exchange of a listed message when one is due.
    // The host calls it only when no request waits. True when it exchanged.
    bool LavoroDiFondo();
    // Clock time of the next due polling exchange (negative: none).
    double ProssimoLavoroUsec() const;
    // The line in use (null when no port is open).
    LineaSeriale* Linea() { return linea.get(); }

    // Closes the port (the host ends, or the line goes away under it).
    void ChiudiPorta();

    // The traffic log, for hosts that want to add lines of their own.
    void Registra(const char* direzione, const QByteArray& byte, const QString& nota = QString());

    struct EsitoScambio {
        QByteArray risposta; // bytes forwarded (empty when nothing came)
        bool risposto = false;
        int diagnosi = 0;
    };

private:
    QByteArray Risposta(int tipo, const QByteArray& payload, int s3, int s4);
    QByteArray Rifiuto();
    QByteArray Comando(int comando, const QByteArray& testo);
    EsitoScambio Scambio(const QByteArray& richiesta, int attesaMs, bool proprio);
    void ApriPorta(int porta);
    void SegnaMorta();
    bool RiapriSeServe();
    int BaudFamiglia() const;
    int VistaEcu() const;
    void NotaScambio(const QByteArray& richiesta, const EsitoScambio& e);
    std::vector<PezzoUscita> ApplicaGuasti(const QByteArray& risposta, int comando, const QByteArray& testo);

    ImpostazioniLink cfg;
    OrologioLink& orologio;
    FabbricaLinea fabbrica;
    QByteArray ingresso;
    double ultimoIngresso = 0; // clock time of the last pipe bytes
    bool finito = false;
    int codiceUscita = 0;

    std::unique_ptr<LineaSeriale> linea;
    QString dispositivo;     // of the open (or dead) port
    bool morta = false;      // the port failed; reopen attempts by [REOPEN MS]
    double ultimaRiapertura = -1e18;
    int porta = 0;           // last command 3
    int modo = 0;
    int attesaEcuMs;
    QByteArray famiglia;
    bool ultimoRisposto = false;

    struct Sondato {
        QByteArray richiesta;
        double ultimoScambio = -1e18;
        QByteArray cache;
        double tempoCache = -1e18;
    };
    std::map<int, Sondato> sondati; // the polling list

    // Faults of the link itself.
    int richiesteViste = 0;
    std::map<int, int> vistiPerComandoEcu;
    bool byteVagante = false;

    std::unique_ptr<QFile> log;
    double inizio;
};

// The lines of the communication process: "sim" and "sim:<scenario>" give
// the built-in simulated ECU on that clock, anything else a termios device.
FabbricaLinea FabbricaPredefinita(OrologioLink& orologio);
