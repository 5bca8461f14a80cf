// No test reaches a serial device of the machine: the link's guard refuses
// and notes every such device while LINK_PORT_GUARD is set (the test run sets
// it for every test), and the settings the tests and the demo run with put
// the simulated line or nothing behind every port. Holds on a machine with
// /dev/ttyS* as on one without: the guard judges the path, never what is
// plugged in, and the names handed to it here exist nowhere.
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/PorteSeriali.h"
#include "link/GuardiaPorte.h"
#include "link/ImpostazioniLink.h"
#include "link/LineaTermios.h"
#include "link/OrologioLink.h"
#include "support/FileProva.h"
#include "support/ProcessoReale.h"
#include "support/Supporto.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

namespace {

// The guard pointed at a file of the test's own while it lives; the test
// run's own setting comes back afterwards.
class GuardiaPropria {
public:
    explicit GuardiaPropria(const QString& file)
        : prima(qgetenv(VariabileGuardiaPorte)), cera(qEnvironmentVariableIsSet(VariabileGuardiaPorte))
    {
        qputenv(VariabileGuardiaPorte, file.toLocal8Bit());
    }
    ~GuardiaPropria()
    {
        if (cera)
            qputenv(VariabileGuardiaPorte, prima);
        else
            qunsetenv(VariabileGuardiaPorte);
    }

private:
    QByteArray prima;
    bool cera;
};

QStringList Righe(const QString& file)
{
    QStringList r;
    for (const QByteArray& riga : LeggiFileProva(file).split('\n'))
        if (!riga.isEmpty())
            r << QString::fromLocal8Bit(riga);
    return r;
}

} // namespace

// The names the guard is handed here exist nowhere (/dev/null is no folder):
// were the guard broken, what the test makes of them still opens nothing of
// the machine. They follow the same rule as the real devices' names.
constexpr const char* NessunDispositivo = "/dev/null/";

TEST(GuardiaPorte, DevicesOfTheMachineAreTheDevFolderButPseudoTerminals)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dev = QString::fromLatin1(NessunDispositivo);
    // A link of the test's own that leads to a device counts as the device,
    // also when nothing is there now (an interface plugged in later).
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.filePath("verso-dev")));
    ASSERT_TRUE(QFile::link(dev + "ttyUSB3", dir.filePath("verso-dev-assente")));
    int master = -1, slave = -1;
    char nome[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, nome, nullptr, nullptr), 0);
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(nome), dir.filePath("ecu")));
    const struct {
        QString percorso;
        bool macchina;
    } casi[] = {
        {dev + "ttyS0", true},
        {dev + "ttyS18", true},
        {dev + "ttyUSB0", true},
        {dev + "ttyACM7", true},
        {dev + "serial/by-id/usb-interface-if00-port0", true},
        {QStringLiteral("/dev/../") + dev.mid(1) + "ttyS3", true},
        {dir.filePath("verso-dev"), true},
        {dir.filePath("verso-dev-assente"), true},
        {QString::fromLocal8Bit(nome), false},   // the test's own pseudo-terminal
        {dir.filePath("ecu"), false},            // and a link to it, as the ECU runner makes
        {dir.filePath("missing"), false},
        {QStringLiteral("/devices/null/ttyS0"), false},
    };
    for (const auto& c : casi)
        EXPECT_EQ(DispositivoDellaMacchina(c.percorso), c.macchina) << c.percorso.toStdString();
    ::close(slave);
    ::close(master);
}

// Every COM port of the default mapping is a device of the machine, judged
// by its name alone (nothing is opened).
TEST(GuardiaPorte, TheDefaultMappingOfEveryComPortIsADeviceOfTheMachine)
{
    for (int porta = 1; porta <= 19; ++porta) {
        const QString d = DispositivoPredefinitoPorta(porta);
        EXPECT_FALSE(d.isEmpty()) << "port " << porta;
        EXPECT_TRUE(DispositivoDellaMacchina(d)) << "port " << porta << ": " << d.toStdString();
    }
}

TEST(GuardiaPorte, TheLineRefusesADeviceOfTheMachineAndNotesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString registro = dir.filePath("porte.txt");
    GuardiaPropria guardia(registro);
    OrologioLinkReale orologio;
    const QString dev = QString::fromLatin1(NessunDispositivo);
    for (const QString& d : {dev + "ttyS0", dev + "ttyUSB0"}) {
        LineaTermios linea(d, orologio);
        EXPECT_FALSE(linea.Apri(57600)) << d.toStdString();
        EXPECT_FALSE(linea.Aperta()) << d.toStdString();
        EXPECT_TRUE(linea.UltimoErrore().contains(QLatin1String("LINK_PORT_GUARD")))
            << linea.UltimoErrore().toStdString();
    }
    const QStringList righe = Righe(registro);
    ASSERT_EQ(righe.size(), 2);
    EXPECT_TRUE(righe[0].startsWith(dev + "ttyS0\t")) << righe[0].toStdString();
    EXPECT_TRUE(righe[1].startsWith(dev + "ttyUSB0\t")) << righe[1].toStdString();

    // The test's own pseudo-terminal opens, and is not noted.
    int master = -1, slave = -1;
    char nome[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, nome, nullptr, nullptr), 0);
    {
        LineaTermios pty(QString::fromLocal8Bit(nome), orologio);
        EXPECT_TRUE(pty.Apri(57600)) << pty.UltimoErrore().toStdString();
    }
    ::close(slave);
    ::close(master);
    EXPECT_EQ(Righe(registro).size(), 2);
}

namespace {

// The settings a test run and the demo use, and what the guard must note
// when the communication process opens each of their ports that is not the
// simulated line (as a search after a lost line does).
struct Configurazione {
    const char* nome;
    QByteArray testo;      // empty: the shipped demo settings
    int notate;            // refusals the guard notes
};

class GuardiaPorteProcesso : public ::testing::TestWithParam<Configurazione> {};

// COM n behind a device name of the machine's kind that exists nowhere.
QByteArray PorteDellaMacchinaInesistenti()
{
    QByteArray t;
    for (int porta = 1; porta <= 19; ++porta)
        t += "[PORT " + QByteArray::number(porta) + "]\n" + NessunDispositivo + "ttyS" + QByteArray::number(porta - 1)
             + "\n";
    return t;
}

} // namespace

TEST_P(GuardiaPorteProcesso, EveryPortButTheSimulatedLineIsNoneOrNoted)
{
    const Configurazione& c = GetParam();
    AssicuraApplicazione();
    ReimpostaGlobaliCore();
    AttesaPipe_usec = AttesaPipeProcessoReale_usec;
    const QString trelvo = QStringLiteral(APP_DIR "/bin/Trelvo");
    ASSERT_TRUE(QFileInfo::exists(trelvo)) << "build the Trelvo target";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString ini = QStringLiteral(APP_DIR "/bin/LinkDemo.ini");
    if (!c.testo.isEmpty()) {
        ini = dir.filePath("Link.ini");
        ASSERT_TRUE(ScriviFileProva(ini, c.testo));
    }
    const ImpostazioniLink impostazioni = ImpostazioniLink::Leggi(ini);
    const QString registro = dir.filePath("porte.txt");
    GuardiaPropria guardia(registro);
    qputenv("LINK_INI", ini.toLocal8Bit());
    auto canale = CreaCanaleProcesso();
    ImpostaCanale(canale.get());
    ASSERT_TRUE(canale->Avvia(trelvo));
    QByteArray r;
    InviaComando(CmdPipeReset, QByteArray(1, '\0'), AttesaPipe_usec, r);
    int aperte = 0;
    for (int porta = 0; porta <= 19; ++porta) {
        const QString d = impostazioni.DispositivoPorta(porta);
        if (d.compare(QLatin1String("sim"), Qt::CaseInsensitive) == 0
            || d.startsWith(QLatin1String("sim:"), Qt::CaseInsensitive))
            continue;
        InviaComando(CmdPipeApriPorta, QByteArray(1, char(porta)), AttesaPipe_usec, r);
        EXPECT_EQ(StatoEcu, 0) << "port " << porta;
        ++aperte;
    }
    InviaComando(CmdPipeFine, QByteArray(), AttesaPipe_usec, r);
    ImpostaCanale(nullptr);
    qunsetenv("LINK_INI");
    EXPECT_GE(aperte, 19);
    const QStringList righe = Righe(registro);
    EXPECT_EQ(righe.size(), c.notate) << righe.join('\n').toStdString();
    for (const QString& riga : righe)
        EXPECT_TRUE(riga.startsWith(QLatin1String("/dev/"))) << riga.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Impostazioni, GuardiaPorteProcesso,
    ::testing::Values(
        // The demo (run.sh, the top layer's car, the end-to-end tests).
        Configurazione{"demo", QByteArray(), 0},
        // The top layer's start without a car; the tests' own car.
        Configurazione{"no_car", PorteSenzaDispositivo(0) + "[SETTLE MS]\n10\n", 0},
        Configurazione{"own_car", "[PORT 0]\nsim\n[SETTLE MS]\n10\n" + PorteSenzaDispositivo(), 0},
        // Every COM port behind a device of the machine (as the default
        // mapping puts them, named here where none can exist): each is
        // noted and refused, whatever the machine has plugged in.
        Configurazione{"machine_devices", "[PORT 0]\nnone\n[SETTLE MS]\n10\n" + PorteDellaMacchinaInesistenti(), 19}),
    [](const ::testing::TestParamInfo<Configurazione>& i) { return std::string(i.param.nome); });
