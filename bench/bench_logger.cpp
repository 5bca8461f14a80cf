// The logger page with an hour-long trace.
//
// Part 1: a synthetic hour at 20 Hz (72 000 samples) shown on the page at
// 1280 x 800 and 1920 x 1080: the program-side redraw of the chart (model
// and drawing into the kept image) while the window moves across the hour,
// at each time zoom, and one cursor move (readout and the cursor's repaint
// request). Baseline: filling an image of the chart's size, same run.
//
// Part 2: a one-hour trace file (72 000 live samples and an OBD sample every
// 200 ms) written by the trace writer, opened (read, checks, decode, arrays),
// then scrolled across the hour at each time zoom. Baseline: reading the same
// file and splitting it into lines, without decoding.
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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Statistica {
    double media = 0, massimo = 0;
};

Statistica Statistiche(const std::vector<double>& v)
{
    Statistica s;
    for (double x : v) {
        s.media += x;
        s.massimo = std::max(s.massimo, x);
    }
    if (!v.empty())
        s.media /= double(v.size());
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

    std::printf("Part 1: a synthetic hour at 20 Hz (72000 samples)\n");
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

    std::printf("Part 2: a one-hour trace file (72000 live samples, an OBD sample every 200 ms)\n");
    const QString path = dir.filePath("ora.vfl");
    {
        QByteArray testo = IntestazioneTraccia(123456, QStringLiteral("14/12/2026 10:00:00"));
        testo.reserve(72000 * 230 + 18000 * 220);
        QByteArray dati(95, '\0'), obd(88, '\0');
        for (int k = 0; k < 72000; ++k) {
            for (int b = 0; b < dati.size(); ++b)
                dati[b] = char((k * (b + 3) / 20) & 0xFF);
            testo += BloccoTraccia(false, int64_t(k) * 50, TramaRisposta(0x0C, dati));
            if (k % 4 == 3) {
                for (int b = 0; b < obd.size(); ++b)
                    obd[b] = char((k + b) & 0xFF);
                testo += BloccoTraccia(true, int64_t(k) * 50 + 25, TramaRisposta(0x44, obd));
            }
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(testo) != testo.size())
            return 1;
        std::printf("  trace written: %.1f MB\n", double(testo.size()) / 1e6);
    }
    // Baseline: read and split into lines, no decoding.
    std::vector<double> base, apertura;
    size_t righe = 0, campioni = 0;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray testo = f.readAll();
        righe = size_t(testo.count('\n'));
        base.push_back(Ms(t));
        QElapsedTimer u;
        u.start();
        const CampioniTraccia c = CaricaFileLog(path, CanaliPredefiniti(), Messaggi[MsgLive], Messaggi[MsgObd]);
        apertura.push_back(Ms(u));
        campioni = c.live.size() / 9;
    }
    const Statistica sb = Statistiche(base), sa = Statistiche(apertura);
    std::printf("  baseline: read the file and count its %zu lines: mean %.1f ms, worst %.1f ms\n", righe, sb.media,
                sb.massimo);
    std::printf("  open (read, check, decode, arrays; %zu samples): mean %.1f ms, worst %.1f ms (goal under 500 ms), "
                "%.1f x the baseline\n",
                campioni, sa.media, sa.massimo, sa.media / std::max(0.001, sb.media));
    {
        FrmLogger p;
        p.resize(1280, 800);
        p.show();
        QApplication::processEvents();
        const CampioniTraccia c = CaricaFileLog(path, p.CanaliLogger, Messaggi[MsgLive], Messaggi[MsgObd]);
        p.MostraTraccia(c.live, c.obd);
        Scorri(p, posizioni, "opened trace, 1280x800");
    }
    misure::StampaCarico("at end");
    return 0;
}
