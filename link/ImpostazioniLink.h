#pragma once
// Settings of the communication process ("Link.ini" beside it, or the file
// named by LINK_INI): a key line, its value on the next line, unknown lines
// skipped. A missing file means all defaults.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

struct ImpostazioniLink {
    QMap<int, QString> porte;       // "[PORT n]": device path, "sim", "sim:<scenario>", "none"
    int baud = 57600;               // "[BAUD]"
    int attesaEcuMs = 100;          // "[ECU WAIT MS]"
    int probeMs = 300;              // "[PROBE MS]"
    int settleMs = 50;              // "[SETTLE MS]"
    int interbyteMs = 20;           // "[INTERBYTE MS]"
    // The program's own reply time-out: an ECU wait (command 8) longer than
    // it would make the program give up on every slow exchange.
    int attesaPipeMs = 3000;        // "[PIPE TIMEOUT MS]"
    // A request cut short on the pipe is dropped after this pause, so that
    // it cannot swallow the requests that follow.
    int interbytePipeMs = 500;      // "[PIPE INTERBYTE MS]"
    bool eco = false;               // "[ECHO]"
    int pollPeriodMs = 250;         // "[POLL PERIOD MS]"
    int pollFreshMs = 150;          // "[POLL FRESH MS]"
    QMap<int, QByteArray> poll;     // "[POLL n]" request frames (message 12 built in)
    int reopenMs = 1000;            // "[REOPEN MS]"
    QString log;                    // "[LOG]" traffic log file (empty: none)
    QStringList guasti;             // "[FAULT]" lines and LINK_FAULT

    ImpostazioniLink();
    // Reads the file; relative paths of "[PORT n]" scenarios and "[LOG]" are
    // taken from the file's folder.
    static ImpostazioniLink Leggi(const QString& file);
    // The settings file in force: LINK_INI, else "Link.ini" in that folder.
    static QString FileInUso(const QString& cartellaEseguibile);

    // What stands behind a port number: the "[PORT n]" entry, else the
    // default device mapping (empty: no device).
    QString DispositivoPorta(int porta) const;
};
