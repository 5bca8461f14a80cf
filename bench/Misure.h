#pragma once
// What the benchmarks measure about processes: CPU time, wake-ups (context
// switches, voluntary and not, over all threads) and the machine's load.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>

namespace misure {

// The 1, 5 and 15 minute load averages as the kernel gives them.
inline QString CaricoMedio()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> v = f.readAll().split(' ');
    return v.size() >= 3 ? QString::fromLatin1(v[0] + " " + v[1] + " " + v[2]) : QStringLiteral("?");
}

inline void StampaCarico(const char* quando)
{
    std::printf("load average %s: %s (%ld cores)\n", quando, qPrintable(CaricoMedio()), sysconf(_SC_NPROCESSORS_ONLN));
}

// CPU seconds of a process, to the nanosecond: the scheduler's run time of
// every thread (/proc/<pid>/task/*/schedstat); the tick-counted user and
// system time when that is not offered. -1 when the process is gone.
inline double CpuS(pid_t pid)
{
    const QDir task(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList fili = task.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    double ns = 0;
    bool letto = false;
    for (const QString& t : fili) {
        QFile f(task.filePath(t + "/schedstat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        ns += f.readAll().split(' ').value(0).toDouble();
        letto = true;
    }
    if (letto)
        return ns / 1e9;

    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const int chiusa = stat.lastIndexOf(')');
    if (chiusa < 0)
        return -1;
    const QList<QByteArray> campi = stat.mid(chiusa + 2).split(' ');
    if (campi.size() < 13)
        return -1;
    return (campi[11].toLongLong() + campi[12].toLongLong()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Context switches of every thread of a process: each is a wake-up (or a
// preemption) of the process.
inline long long Risvegli(pid_t pid)
{
    long long n = 0;
    const QDir task(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& t : task.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(task.filePath(t + "/status"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& riga : f.readAll().split('\n'))
            if (riga.startsWith("voluntary_ctxt_switches:") || riga.startsWith("nonvoluntary_ctxt_switches:"))
                n += riga.mid(riga.indexOf(':') + 1).trimmed().toLongLong();
    }
    return n;
}

// The pid of our child process with that name, 0 when none.
inline pid_t Figlio(const char* nome)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& voce : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const pid_t pid = static_cast<pid_t>(voce.toInt(&numero));
        if (!numero)
            continue;
        QFile f(proc.filePath(voce + "/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const int chiusa = stat.lastIndexOf(')');
        const int aperta = stat.indexOf('(');
        if (chiusa < 0 || aperta < 0 || stat.mid(aperta + 1, chiusa - aperta - 1) != nome)
            continue;
        const QList<QByteArray> campi = stat.mid(chiusa + 2).split(' ');
        if (campi.size() > 1 && campi[1].toLongLong() == getpid())
            return pid;
    }
    return 0;
}

// CPU and wake-ups of a process over a stretch of wall time.
struct Campione {
    double cpu = 0;
    long long risvegli = 0;
};
inline Campione Leggi(pid_t pid) { return {CpuS(pid), Risvegli(pid)}; }

inline void StampaRiga(const char* nome, Campione a, Campione b, double secondi)
{
    std::printf("  %-34s CPU %6.2f %% of one core, %7.1f wake-ups a second\n", nome, 100.0 * (b.cpu - a.cpu) / secondi,
                (b.risvegli - a.risvegli) / secondi);
}

} // namespace misure
