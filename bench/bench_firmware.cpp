// The firmware update against the simulated ECU, on the program's virtual
// clock behind the link core: the block phase and the whole update, for the
// shipped image (129 blocks) and for an image that fills the whole flash
// (2016 blocks). Each is set against its floor: the bytes on the line times
// the line's byte time plus the ECU's own execution times, the update's
// fixed waits (bar steps, blinking, restart pause) apart. Prints the load
// average and, as the baseline measured in the same run, the CPU time of the
// block phase with the ECU model alone (no program, no link).
//   bench_firmware
#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "link/CanaleInterno.h"
#include "link/Link.h"
#include "link/SimLine.h"
#include "maintenance/AggiornamentoFirmware.h"
#include "sim/Comandi.h"
#include "sim/SimEcu.h"

#include "Misure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

struct Banco {
    OrologioFinto orologio;
    std::unique_ptr<OrologioLinkCondiviso> orologioLink;
    std::shared_ptr<sim::SimEcu> ecu;
    std::unique_ptr<Link> link;
    std::unique_ptr<CanaleInterno> canale;
    double usecByte = 0;

    explicit Banco(const sim::Scenario& s)
    {
        ImpostaOrologio(&orologio);
        orologioLink = std::make_unique<OrologioLinkCondiviso>(orologio);
        ecu = std::make_shared<sim::SimEcu>(s);
        ImpostazioniLink imp;
        imp.porte.insert(0, "sim");
        auto e = ecu;
        const double o = orologio.Usec();
        OrologioLink* ol = orologioLink.get();
        link = std::make_unique<Link>(imp, *ol, [e, o, ol](int, const QString&) -> std::unique_ptr<LineaSeriale> {
            return std::make_unique<SimLine>(e, *ol, o);
        });
        canale = std::make_unique<CanaleInterno>(*link, *orologioLink);
        ImpostaCanale(canale.get());
        canale->Avvia(QString());
        QByteArray r;
        InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, r);
        InviaComando(CmdPipeApriPorta, QByteArray(1, '\0'), AttesaPipe_usec, r);
        // 10 bits a byte at the link's line speed.
        usecByte = 10.0 * 1e6 / imp.baud;
        StatoComunicazione = 2;
    }
    ~Banco()
    {
        ImpostaCanale(nullptr);
        ImpostaOrologio(nullptr);
    }

    // The floor of the ECU frames sent since `da` in the pipe trace: request
    // and reply bytes on the line, and the ECU's execution time of each.
    double Pavimento(size_t da) const
    {
        double us = 0;
        const auto& t = canale->traccia;
        for (size_t i = da; i < t.size(); ++i) {
            if (!t[i].richiesta || t[i].byte.size() < 12 || static_cast<uint8_t>(t[i].byte[2]) != 6)
                continue;
            const QByteArray trama = t[i].byte.mid(8);
            us += trama.size() * usecByte;
            if (const sim::CommandEntry* e = sim::commands().find(static_cast<uint8_t>(trama[3])))
                us += e->timeMs * 1000.0;
            if (i + 1 < t.size() && !t[i + 1].richiesta && t[i + 1].byte.size() > 8)
                us += (t[i + 1].byte.size() - 8) * usecByte;
        }
        return us;
    }
};

// An S-record source that fills every byte of the shipped flash, its
// identification record in the last block.
QStringList ImmaginePiena()
{
    QStringList righe{"[AdrFrmwarEcu]", "00FFEF80", "S00D00004741534543552D4150502C"};
    uint32_t x = 468;
    auto riga = [](uint32_t a, const QByteArray& dati) {
        QByteArray r;
        r.append(static_cast<char>(dati.size() + 4));
        r.append(static_cast<char>(a >> 16)).append(static_cast<char>(a >> 8)).append(static_cast<char>(a));
        r += dati;
        int s = 0;
        for (char c : r)
            s += static_cast<uint8_t>(c);
        r.append(static_cast<char>(~s & 0xFF));
        return "S2" + QString::fromLatin1(r.toHex().toUpper());
    };
    for (uint32_t a = 0xFC0000; a < 0xFFEF80; a += 32) {
        QByteArray d;
        for (int k = 0; k < 32; ++k) {
            x = (1103515245u * x + 12345u) & 0x7FFFFFFFu;
            d.append(static_cast<char>((x >> 16) & 0x7F));
        }
        righe << riga(a, d);
    }
    QByteArray id = QByteArray::fromHex("046815022011");
    id.append(QByteArray(32, ' '));
    righe << riga(0xFFEF80, id.left(32)) << riga(0xFFEFA0, id.mid(32));
    righe << "S804FC0000FF";
    return righe;
}

void Misura(const char* nome, const QString& firmware)
{
    ReimpostaImmagineFirmware();
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(firmware);
    const size_t blocchi = BlocchiDaScrivere(ImmagineProgramma()).size();
    sim::Scenario s;
    s.idOverride = QByteArray::fromHex("046801022011");
    if (QFile::exists(firmware))
        s.firmwareFile = firmware;

    // Block phase: prepare, erase, then every block.
    {
        Banco b(s);
        QByteArray r;
        // As the update does: the long ECU wait for prepare and erase, then the normal one.
        InviaComando(CmdPipeAttesaEcu, QByteArray::fromHex("D0070000"), AttesaPipe_usec, r);
        InviaComando(CmdPipeTramaEcu, CreaTrama(0x41, 0x02, 0x06, QByteArray()), AttesaPipe_usec, r);
        if (!EraseAllFlash())
            std::printf("%s: the erase failed\n", nome);
        InviaComando(CmdPipeAttesaEcu, QByteArray::fromHex("64000000"), AttesaPipe_usec, r);
        const size_t da = b.canale->traccia.size();
        const double t0 = TempoUsec();
        QElapsedTimer cpu;
        cpu.start();
        size_t ok = 0;
        for (int64_t off = 0; off <= DimensioneFirmware; off += 128)
            ok += WriteMemoryToTab(SettoriFlash[0].Inizio + static_cast<int32_t>(off)) == QLatin1String("%OK");
        const double reale = cpu.nsecsElapsed() / 1e6;
        const double tempo = TempoUsec() - t0;
        const double pavimento = b.Pavimento(da);
        const bool uguale = b.ecu->flash().image() == ImmagineFirmware;
        std::printf("%s: block phase %zu blocks, %.3f s on the line (floor %.3f s, %.3fx)%s; %.0f ms of CPU\n", nome,
                    blocchi, tempo / 1e6, pavimento / 1e6, tempo / pavimento, uguale ? "" : " FLASH DIFFERS",
                    reale);
        (void)ok;
    }
    // Baseline: the ECU model alone takes the same blocks.
    {
        sim::SimEcu ecu(s);
        double t = 0;
        ecu.receive(CreaTrama(0x41, 0x02, 0x06, QByteArray()), t += 1000);
        ecu.receive(CreaTrama(0x41, 0x02, 0x07, QByteArray()), t += 100000);
        t += 2e6;
        QElapsedTimer cpu;
        cpu.start();
        for (int32_t a : BlocchiDaScrivere(ImmagineProgramma())) {
            QByteArray p;
            p.append('\0').append(static_cast<char>(a >> 16)).append(static_cast<char>(a >> 8)).append(static_cast<char>(a));
            p += ImmagineFirmware.mid(a - SettoriFlash[0].Inizio, 128);
            ecu.receive(CreaTrama(0x41, 0x02, 0x08, p), t += 20000);
        }
        std::printf("%s: baseline, the ECU model alone: %.0f ms of CPU\n", nome, cpu.nsecsElapsed() / 1e6);
    }
    // The whole update, its fixed waits apart.
    {
        Banco b(s);
        Messaggi[MsgIdFirmware].Risposta = b.ecu->idRecord();
        const double t0 = TempoUsec();
        const EsitoAggiornamento e = AggiornamentoFirmware(VistaAggiornamento{});
        const double tempo = TempoUsec() - t0;
        const double pavimento = b.Pavimento(0);
        // Bar steps 12 x 20 ms, blinking 10 + 130 x 100 ms.
        const double fisse = 12 * 20000.0 + 140 * 100000.0;
        std::printf("%s: whole update %s, %.3f s; %.3f s without the fixed waits (floor %.3f s, %.3fx)\n", nome,
                    e.stato == StatoEcuDopo::Aggiornata ? "done" : "FAILED", tempo / 1e6, (tempo - fisse) / 1e6,
                    pavimento / 1e6, (tempo - fisse) / pavimento);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    misure::StampaCarico("at the start");
    ImpostaGestoreBox([](const RichiestaBox&) { return QMessageBox::Yes; });
    QTemporaryDir dir;
    ImpostaPercorsi(dir.path());
    for (const char* d : {"bin", "lng", "Data"})
        QDir(dir.path()).mkpath(QLatin1String(d));
    for (const char* n : {"01_lpg_1bar_Rovodu34.xar", "diz.diz"})
        QFile::copy(QStringLiteral(APP_DIR "/lng/") + n, dir.path() + "/lng/" + n);
    QFile::copy(QStringLiteral(APP_DIR "/bin/Flash.ini"), PathFlash);
    {
        QFile f(dir.path() + "/lng/diz.con");
        if (f.open(QIODevice::WriteOnly))
            f.write("0\r\n");
    }
    Lingue.SetPathDizionario(dir.path() + "/lng/diz.diz");
    Lingue.SetPathAttualeLingua(dir.path() + "/lng/diz.con");
    Lingue.LoadDizionario();
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    if (Messaggi.size() < 16) {
        std::printf("message table not read\n");
        return 1;
    }
    AttesaPipe_usec = 3'000'000;
    AttesaGlobale_usec = 100'000;
    MolAttesaGlobale = 20;

    Misura("shipped image", PathFirmware); // no file there: the built-in image
    const QString piena = dir.filePath("piena.dvh");
    {
        QFile f(piena);
        if (!f.open(QIODevice::WriteOnly) || f.write(ImmaginePiena().join("\r\n").toLatin1() + "\r\n") <= 0)
            return 1;
    }
    Misura("full image", piena);
    misure::StampaCarico("at the end");
    return 0;
}
