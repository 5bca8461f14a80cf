// The logger page with hour-long and day-long traces.
//
// Redrawing the chart: a synthetic hour at 20 Hz (72 000 samples) shown on
// the page at 1280 x 800 and 1920 x 1080: the program-side redraw of the
// chart (model and drawing into the kept image) while the window moves
// across the hour, at each time zoom, and one cursor move (readout and the
// cursor's repaint request). Baseline: filling an image of the chart's size,
// same run.
//
// Opening a trace file: a one-hour and an eight-hour trace (20 live samples a
// second, an OBD sample every 200 ms) written by the trace writer, read by
// the reader (read, checks, decode, arrays) and opened on the page (the
// reader, the progress bar, the first drawing), with the memory the open
// adds at its peak beside what the decoded samples need; then the opened hour
// scrolled at each time zoom. Beside the reader as the page runs it (on as
// many threads as the machine has), the same reader held to one thread.
// Two baselines: reading the same file once, in the reader's pieces, without
// looking at its bytes, from the page cache (warm) and from the disk after
// the file was dropped from the page cache (cold); the cold open is timed on
// the dropped file as well and set against the cold read.
//   bench_logger [positions]
#include "Misure.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "files/FileConfigurazione.h"
#include "logger/FileTraccia.h"
#include "ui/logger/FrmLogger.h"
#include "logger/GraficoLogger.h"
#include "ui/logger/PctGrafico.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Statistica {
    double media = 0, mediana = 0, massimo = 0;
};

Statistica Statistiche(std::vector<double> v)
{
    Statistica s;
    for (double x : v) {
        s.media += x;
        s.massimo = std::max(s.massimo, x);
    }
    if (!v.empty()) {
        s.media /= double(v.size());
        std::sort(v.begin(), v.end());
        s.mediana = v[v.size() / 2];
    }
    return s;
}

std::vector<int32_t> OraSintetica()
{
    const int n = 72000;
    std::vector<int32_t> c;
    c.reserve(size_t(n) * 9);
    // Values as a drive gives them on the default channels: injection times
    // and engine speed following the load, pressures with noise, the lambda
    // probe switching every half second, temperatures rising slowly.
    for (int k = 0; k < n; ++k) {
        const double carico = 0.5 + 0.5 * std::sin(k * 0.002) * std::sin(k * 0.0003);
        const int rumore = k * 7919 % 97;
        c.push_back(k * 50);
        c.push_back(int32_t(2500 + 6000 * carico) + rumore);           // petrol time (µs)
        c.push_back(int32_t(3000 + 7000 * carico) + rumore);           // gas time (µs)
        c.push_back(1000 + rumore - 48);                               // gas pressure
        c.push_back(int32_t(300 + 600 * carico) + rumore / 4);         // manifold pressure
        c.push_back((k / 10) % 2 ? 800 - rumore : 100 + rumore);       // lambda (mV)
        c.push_back(20 + std::min(60, k / 600));                       // reducer temperature
        c.push_back(20 + std::min(40, k / 900));                       // gas temperature
        c.push_back(int32_t(800 + 3500 * carico) + rumore);            // engine speed
    }
    return c;
}

double Ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Redraws while the window moves across the trace, at each time zoom.
void Scorri(FrmLogger& p, int posizioni, const char* cosa)
{
    const int32_t campioni = int32_t(CampioniLive.size() / 9);
    for (int zoom : {100, 50, 20, 10}) {
        p.Grafico.ZoomTempo = zoom;
        std::vector<double> tempi;
        for (int i = 0; i < posizioni; ++i) {
            const int32_t s = int32_t(int64_t(campioni - 1) * i / posizioni);
            p.Grafico.IndiceInizioGrafico = s * 9;
            p.Grafico.TempoInizioGrafico = CampioniLive[size_t(s) * 9];
            QElapsedTimer t;
            t.start();
            p.PlottaGrafico();
            tempi.push_back(Ms(t));
        }
        // The two halves apart at the middle of the hour: the model, the drawing.
        p.Grafico.IndiceInizioGrafico = (campioni / 2) * 9;
        p.Grafico.TempoInizioGrafico = CampioniLive[size_t(campioni / 2) * 9];
        QElapsedTimer t;
        t.start();
        const DisegnoGrafico d = CalcolaGrafico(CampioniLive, p.Grafico, p.CanaliLogger, p.LineeBase(),
                                                p.Pct->width() * 15, p.Pct->height() * 15, true);
        const double modello = Ms(t);
        t.restart();
        p.Pct->Ridisegna(d, p.CanaliLogger, p.LineeBase());
        const double disegno = Ms(t);
        const Statistica st = Statistiche(tempi);
        std::printf("  %s, time zoom %3d %%: redraw mean %.2f ms, worst %.2f ms (%d positions; middle: model %.2f ms, "
                    "drawing %.2f ms)\n",
                    cosa, zoom, st.media, st.massimo, posizioni, modello, disegno);
    }
}

void Base(FrmLogger& p)
{
    QImage img(p.Pct->size(), QImage::Format_RGB32);
    std::vector<double> tempi;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        img.fill(i & 1 ? Qt::black : Qt::white);
        tempi.push_back(Ms(t));
    }
    const Statistica st = Statistiche(tempi);
    std::printf("  baseline: filling an image of the chart's size (%dx%d): mean %.3f ms, worst %.3f ms\n",
                img.width(), img.height(), st.media, st.massimo);
}

void Cursore(FrmLogger& p)
{
    p.Grafico.ZoomTempo = 10;
    p.Grafico.IndiceInizioGrafico = 0;
    p.Grafico.TempoInizioGrafico = 0;
    p.PlottaGrafico();
    std::vector<double> tempi;
    const int larghezza = p.Pct->width() * 15;
    for (int i = 0; i < 2000; ++i) {
        const double x = 150 + (i * 37) % std::max(1, larghezza - 200);
        QElapsedTimer t;
        t.start();
        p.VisualizzaValoriCursore(x);
        tempi.push_back(Ms(t));
    }
    const Statistica st = Statistiche(tempi);
    std::printf("  cursor move (readout and repaint request): mean %.3f ms, worst %.3f ms\n", st.media, st.massimo);
}


// A trace of that many hours written by the trace writer, in pieces; its
// size in bytes, -1 when it could not be written.
qint64 ScriviTraccia(const QString& path, int ore)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    QByteArray testo = IntestazioneTraccia(123456, QStringLiteral("14/12/2026 10:00:00"));
    QByteArray dati(95, '\0'), obd(88, '\0');
    for (int k = 0; k < 72000 * ore; ++k) {
        for (int b = 0; b < dati.size(); ++b)
            dati[b] = char((k * (b + 3) / 20) & 0xFF);
        testo += BloccoTraccia(false, int64_t(k) * 50, TramaRisposta(0x0C, dati));
        if (k % 4 == 3) {
            for (int b = 0; b < obd.size(); ++b)
                obd[b] = char((k + b) & 0xFF);
            testo += BloccoTraccia(true, int64_t(k) * 50 + 25, TramaRisposta(0x44, obd));
        }
        if (testo.size() > (4 << 20)) {
            if (f.write(testo) != testo.size())
                return -1;
            testo.clear();
        }
    }
    if (f.write(testo) != testo.size())
        return -1;
    return f.size();
}

// The baseline: the file read once in the reader's pieces, its bytes not
// looked at.
double LeggiUnaVolta(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    QByteArray buffer(DimensioneLetturaTraccia, Qt::Uninitialized);
    while (f.read(buffer.data(), buffer.size()) > 0) {
    }
    return Ms(t);
}

// The file dropped from the page cache: the next read comes from the disk.
// False when the system would not.
bool Sfratta(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const int fd = f.handle();
    return fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
}

// The reader held to one thread (what it was before it took several).
double LettoreUnFilo(const QString& path, FrmLogger& p)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return -1;
    const CampioniTraccia c = CaricaFileLog(f, p.CanaliLogger, Messaggi[MsgLive], Messaggi[MsgObd]);
    return c.live.size() > 9 ? Ms(t) : -1;
}

// References beside the baseline: the whole file read into memory (the first
// step of a reader that does not stream), and arrays of the decoded samples'
// size filled with zeros (memory any reader must fill).
double LeggiTutto(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray testo = f.readAll();
    return testo.isEmpty() ? -1 : Ms(t);
}

double RiempiArray(size_t elementi)
{
    QElapsedTimer t;
    t.start();
    std::vector<int32_t> l(elementi, 0), o(elementi, 0);
    return l.size() + o.size() == 2 * elementi ? Ms(t) : -1;
}

// No arrays of a trace left: the next open starts from the same state.
void SvuotaCampioni()
{
    std::vector<int32_t>(9, 0).swap(CampioniLive);
    std::vector<int32_t>(9, 0).swap(CampioniObd);
}

// A process's resident memory from /proc/self/status ("VmRSS", "VmHWM"), bytes.
double Memoria(const char* voce)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith(voce))
            return riga.mid(riga.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// Resident memory now, after the freed memory has gone back to the system
// and the peak has been reset to it.
double MemoriaPrima()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5"); // resets VmHWM to the present VmRSS
    return Memoria("VmRSS:");
}

void Riga(const char* cosa, const std::vector<double>& tempi, double base, const char* quale = "warm")
{
    const Statistica s = Statistiche(tempi);
    std::printf("  %-52s median %7.1f ms, worst %7.1f ms, %.2f x the %s baseline\n", cosa, s.mediana, s.massimo,
                s.mediana / std::max(0.001, base), quale);
}

// The trace read by the reader and opened on the page, five times each,
// runs interleaved with the baseline; the median of the page's open.
double Apri(const QString& path, qint64 byte)
{
    FrmLogger p;
    p.resize(1280, 800);
    p.show();
    QApplication::processEvents();
    p.PathTraccia = path;
    // The memory the page's open adds at its peak: the arrays of the trace
    // shown before are gone first.
    SvuotaCampioni();
    const double prima = MemoriaPrima();
    p.ApriFileLogger();
    const double picco = Memoria("VmHWM:");
    const size_t elementi = CampioniLive.size();
    const double campioni = double(CampioniLive.size() + CampioniObd.size()) * sizeof(int32_t);

    std::vector<double> base, tutto, riempi, unFilo, lettore, pagina;
    for (int r = 0; r < 5; ++r) {
        SvuotaCampioni();
        base.push_back(LeggiUnaVolta(path));
        tutto.push_back(LeggiTutto(path));
        riempi.push_back(RiempiArray(elementi));
        unFilo.push_back(LettoreUnFilo(path, p));
        QElapsedTimer t;
        t.start();
        {
            const CampioniTraccia c = CaricaFileLog(path, p.CanaliLogger, Messaggi[MsgLive], Messaggi[MsgObd]);
            lettore.push_back(Ms(t));
        }
        t.restart();
        p.ApriFileLogger();
        pagina.push_back(Ms(t));
    }
    // From the disk: the file dropped from the page cache before each read;
    // a second read straight after shows whether the drop took.
    std::vector<double> freddo, dopo, unFiloFreddo, paginaFredda;
    bool sfrattato = true;
    for (int r = 0; r < 5 && sfrattato; ++r) {
        SvuotaCampioni();
        sfrattato = Sfratta(path);
        freddo.push_back(LeggiUnaVolta(path));
        dopo.push_back(LeggiUnaVolta(path));
        sfrattato = sfrattato && Sfratta(path);
        unFiloFreddo.push_back(LettoreUnFilo(path, p));
        sfrattato = sfrattato && Sfratta(path);
        SvuotaCampioni();
        QElapsedTimer t;
        t.start();
        p.ApriFileLogger();
        paginaFredda.push_back(Ms(t));
    }
    const Statistica sb = Statistiche(base);
    std::printf("  %-52s median %7.1f ms, worst %7.1f ms\n", "baseline (warm): read the file once", sb.mediana,
                sb.massimo);
    Riga("reference: read the whole file into memory", tutto, sb.mediana);
    Riga("reference: fill arrays of the samples' size", riempi, sb.mediana);
    Riga("reader on one thread", unFilo, sb.mediana);
    Riga("reader (read, checks, decode, arrays)", lettore, sb.mediana);
    Riga("page open (reader, progress bar, first drawing)", pagina, sb.mediana);
    if (!sfrattato) {
        std::printf("  (the file could not be dropped from the page cache: no cold figures)\n");
    } else {
        const Statistica sf = Statistiche(freddo);
        std::printf("  %-52s median %7.1f ms, worst %7.1f ms, %.2f x the warm baseline\n",
                    "baseline (cold): read the file once from the disk", sf.mediana, sf.massimo,
                    sf.mediana / std::max(0.001, sb.mediana));
        Riga("the same read again straight after (warm again)", dopo, sf.mediana, "cold");
        Riga("cold: reader on one thread", unFiloFreddo, sf.mediana, "cold");
        Riga("cold: page open", paginaFredda, sf.mediana, "cold");
    }
    std::printf("  memory added during the page's open: %.1f MB at the peak; the decoded samples (%zu) need %.1f MB; "
                "the file is %.1f MB\n",
                (picco - prima) / 1e6, elementi / 9, campioni / 1e6, double(byte) / 1e6);
    return Statistiche(pagina).mediana;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int posizioni = argc > 1 ? std::max(10, atoi(argv[1])) : 200;
    QTemporaryDir dir;
    PathOsciSetUp = dir.filePath("OsciSetUp.ini");
    PathOsciList = QStringLiteral(APP_DIR "/lng/OsciList.ini");
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    misure::StampaCarico("at start");

    std::printf("Redrawing the chart: a synthetic hour at 20 Hz (72000 samples)\n");
    for (QSize d : {QSize(1280, 800), QSize(1920, 1080)}) {
        FrmLogger p;
        p.resize(d);
        p.show();
        QApplication::processEvents();
        p.MostraTraccia(OraSintetica(), std::vector<int32_t>(72000 * 9, 0));
        std::printf(" page %dx%d, chart %dx%d\n", d.width(), d.height(), p.Pct->width(), p.Pct->height());
        Base(p);
        Scorri(p, posizioni, "synthetic hour");
        Cursore(p);
    }

    std::printf("Opening a trace file (20 live samples a second, an OBD sample every 200 ms)\n");
    const QString ora = dir.filePath("ora.vfl");
    std::vector<double> tempiApertura;
    for (int ore : {1, 8}) {
        const QString path = ore == 1 ? ora : dir.filePath("giornata.vfl");
        const qint64 byte = ScriviTraccia(path, ore);
        if (byte < 0)
            return 1;
        std::printf(" %d hour%s: %d live and %d OBD samples, %.1f MB\n", ore, ore == 1 ? "" : "s", 72000 * ore,
                    18000 * ore, double(byte) / 1e6);
        tempiApertura.push_back(Apri(path, byte));
    }
    std::printf(" page open, 8 hours against 1 hour: %.1f x the time for 8 x the trace\n",
                tempiApertura[1] / std::max(0.001, tempiApertura[0]));
    {
        FrmLogger p;
        p.resize(1280, 800);
        p.show();
        QApplication::processEvents();
        const CampioniTraccia c = CaricaFileLog(ora, p.CanaliLogger, Messaggi[MsgLive], Messaggi[MsgObd]);
        p.MostraTraccia(c.live, c.obd);
        Scorri(p, posizioni, "opened hour, 1280x800");
    }
    misure::StampaCarico("at end");
    return 0;
}
