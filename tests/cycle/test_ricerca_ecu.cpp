// The connection search and the firmware check against the simulated ECU
// behind the link core (BancoSim): the pipe trace tells which ports and
// families were tried and what was read; the model's memory tells whether
// what was installed is what the ECU holds.
#include "core/Avvio.h"
#include "core/Codec.h"
#include "core/ConfigScale.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Pipe.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "cycle/Richieste.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabellaRetta.h"
#include "files/Archivio.h"
#include "sim/Configurazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QByteArray Identificazione = QByteArray::fromHex("4102032161");
const QByteArray LetturaLive = QByteArray::fromHex("4102030C4C");

// One pipe request of the trace: its command and its text.
struct Passo {
    int comando;
    QByteArray testo;
};

std::vector<Passo> Passi(const BancoSim& banco)
{
    std::vector<Passo> v;
    for (const QByteArray& r : banco.Richieste())
        v.push_back({static_cast<uint8_t>(r[2]), r.mid(8)});
    return v;
}

// The (family, port) of every port opening, the family being the text of
// the command 10 before it.
std::vector<std::pair<QByteArray, int>> Tentativi(const BancoSim& banco)
{
    std::vector<std::pair<QByteArray, int>> v;
    QByteArray famiglia;
    for (const Passo& p : Passi(banco)) {
        if (p.comando == CmdPipeFamigliaFirmware)
            famiglia = p.testo;
        else if (p.comando == CmdPipeApriPorta)
            v.emplace_back(famiglia, static_cast<uint8_t>(p.testo[0]));
    }
    return v;
}

// ECU command bytes of the frames sent with pipe command 6, in order.
std::vector<int> ComandiEcu(const BancoSim& banco)
{
    std::vector<int> v;
    for (const Passo& p : Passi(banco))
        if (p.comando == CmdPipeTramaEcu && p.testo.size() > 3)
            v.push_back(static_cast<uint8_t>(p.testo[3]));
    return v;
}

// The record of the image with another version and date (BCD bytes).
QByteArray RecordCon(const char* primiSei)
{
    QByteArray r = sim::defaultIdRecord();
    r.replace(0, 6, QByteArray::fromHex(primiSei));
    return r;
}

sim::Scenario ScenarioId(const char* primiSei)
{
    sim::Scenario s;
    s.idOverride = QByteArray::fromHex(primiSei);
    return s;
}

// Every port of the link leads nowhere.
ImpostazioniLink SenzaEcu()
{
    ImpostazioniLink s;
    for (int p = 0; p <= 19; ++p)
        s.porte.insert(p, "none");
    return s;
}

class RicercaEcuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaGlobaliRicerca();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliAssi();
        ReimpostaImmagineFirmware();
        Pagine = ServiziPagine();
        ASSERT_TRUE(dir.isValid());
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
        PathFlash = QStringLiteral(SOURCE_DIR "/data/bin/Flash.ini");
        IdFirmwareImmagine = LeggiIdFirmwareImmagine(dir.filePath("nessun-firmware.dvh")); // the built-in image
        PathPortCom = dir.filePath("PortCom.ini");
        // A dictionary whose entry n reads "Voce n".
        QByteArray diz = "###\r\n#English\r\n";
        for (int i = 0; i < 100; ++i)
            diz += "Voce " + QByteArray::number(i) + "\r\n";
        CaricaDizionarioProva(dir.path(), diz);
        InstallaRicercaEcu();
        Registra();
    }
    void TearDown() override
    {
        Pagine = ServiziPagine();
        ReimpostaGlobaliCiclo();
    }

    // Recorders of the window services the search and the check use.
    void Registra()
    {
        Pagine.FrmRicercaPorta_LblTitolo = [this](const QString& t) {
            testiTitolo.push_back(t);
            ++titoli;
            if (stopAlTitolo > 0 && titoli >= stopAlTitolo)
                FlagOffline = 1; // what the STOP button does
        };
        Pagine.Frmtasti_OptBut = [this](int tasto, bool v) {
            if (v)
                tasti.push_back(tasto);
        };
        Pagine.FrmSchermate_TabCorrente = [this](int t) { tab = t; };
        Pagine.Frmtasti_FlagLampeggioUpdate = [this](bool v) { lampeggio = v; };
    }

    void ScriviPortCom(const QByteArray& testo)
    {
        QFile f(PathPortCom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
    }

    // One tick with the connection flag raised (what the main window's load does).
    void TickDiRicerca()
    {
        FlagRicercaEcu = 1;
        Timer1Tick();
    }

    QTemporaryDir dir;
    int titoli = 0;
    std::vector<QString> testiTitolo;
    int stopAlTitolo = 0;
    std::vector<int> tasti;
    std::optional<int> tab;
    std::optional<bool> lampeggio;
};

// --- the port file, SoloUsb and the order of candidates ------------------------

struct CasoPorte {
    const char* nome;
    std::optional<QByteArray> fileporta; // nullopt: no file
    bool soloUsb;
    std::vector<int> porte;              // ports of the first attempts (one family)
};

class PorteTentate : public RicercaEcuTest, public ::testing::WithParamInterface<CasoPorte> {};

TEST_P(PorteTentate, NellOrdineGiusto)
{
    const CasoPorte& c = GetParam();
    BancoSim banco(sim::Scenario(), SenzaEcu());
    if (c.fileporta)
        ScriviPortCom(*c.fileporta);
    SoloUsb = c.soloUsb;
    stopAlTitolo = static_cast<int>(c.porte.size());

    RicercaEcu();

    std::vector<int> porte;
    for (const auto& [famiglia, porta] : Tentativi(banco))
        porte.push_back(porta);
    EXPECT_EQ(porte, c.porte);
    ASSERT_EQ(testiTitolo.size(), c.porte.size());
    for (size_t i = 0; i < porte.size(); ++i)
        EXPECT_EQ(testiTitolo[i], porte[i] == 0 ? QString("Voce 48Voce 46") : "Voce 48Voce 45" + QString::number(porte[i]));
    EXPECT_EQ(StatoComunicazione, 0);
    EXPECT_EQ(FlagOffline, 1);
    EXPECT_FALSE(RicercaHaIdentificato);
    // The search starts with command 2 and never sets the link mode itself.
    const auto passi = Passi(banco);
    ASSERT_FALSE(passi.empty());
    EXPECT_EQ(passi.front().comando, CmdPipeReset);
    for (const Passo& p : passi)
        EXPECT_NE(p.comando, CmdPipeModoLink);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, PorteTentate,
    ::testing::Values(CasoPorte{"Mancante", std::nullopt, false, {0, 1, 2, 3}},
                      CasoPorte{"Vuoto", QByteArray("\r\n3\r\n"), false, {0, 1, 2, 3}},
                      CasoPorte{"Testo", QByteArray("COM3\r\n"), false, {0, 1, 2, 3}},
                      CasoPorte{"Tre", QByteArray("3\r\n"), false, {3, 3, 3, 3}},
                      CasoPorte{"UsbFisso", QByteArray("0"), false, {0, 0, 0}},
                      CasoPorte{"SoloUsb", std::nullopt, true, {0, 0, 0, 0}},
                      CasoPorte{"SoloUsbConPortaFissa", QByteArray("5"), true, {5, 5}},
                      // A number the link cannot open fixes nothing.
                      CasoPorte{"OltreLUltima", QByteArray("25\r\n"), false, {0, 1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(RicercaEcuTest, OgniFamigliaSuUnaPortaPrimaDellaPortaSeguenteEPoiDaCapo)
{
    BancoSim banco(sim::Scenario(), SenzaEcu());
    ElencoFirmware = {QByteArray("\x01"), QByteArray("\x02"), QByteArray("\x03")};
    stopAlTitolo = 3 * 20 + 2; // every family on ports 0..19, then 0 again

    RicercaEcu();

    const auto t = Tentativi(banco);
    ASSERT_EQ(t.size(), 62u);
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].first, ElencoFirmware[i % 3]) << i;
        EXPECT_EQ(t[i].second, static_cast<int>(i / 3) % 20) << i;
    }
    // Command 10 goes before every port command.
    const auto passi = Passi(banco);
    for (size_t i = 1; i < passi.size(); ++i)
        if (passi[i].comando == CmdPipeApriPorta)
            EXPECT_EQ(passi[i - 1].comando, CmdPipeFamigliaFirmware);
}

TEST_F(RicercaEcuTest, TabellaSenzaFamiglieMandaUnaVoceVuotaEScorreLePorte)
{
    BancoSim banco(sim::Scenario(), SenzaEcu());
    ElencoFirmware = {QByteArray()};
    stopAlTitolo = 3;

    RicercaEcu();

    const auto t = Tentativi(banco);
    ASSERT_EQ(t.size(), 3u);
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_TRUE(t[i].first.isEmpty());
        EXPECT_EQ(t[i].second, static_cast<int>(i));
    }
}

// --- STOP and the communication process -------------------------------------------

TEST_F(RicercaEcuTest, StopPrimaCheUnaEcuRispondaVaOfflineNelloStessoTickSenzaPaginaFirmware)
{
    BancoSim banco(sim::Scenario(), SenzaEcu());
    stopAlTitolo = 2;

    TickDiRicerca();

    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_EQ(FlagOffline, 0); // taken by the offline switch of the same tick
    EXPECT_TRUE(tasti.empty() || tasti.back() != 3) << "the firmware page must not be forced";
    EXPECT_FALSE(tab.has_value());
    EXPECT_TRUE(banco.box.mostrati.empty());
}

// The firmware and miscellaneous pages stay in front after a search; any
// other page gives way to the general page. Another key goes first.
TEST_F(RicercaEcuTest, PaginaDopoLaRicerca)
{
    const struct {
        int selezionato;
        std::vector<int> tasti;
    } casi[] = {{3, {4, 3}}, {4, {3, 4}}, {0, {4, 0}}, {2, {4, 0}}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.selezionato);
        BancoSim banco(sim::Scenario(), SenzaEcu());
        tasti.clear();
        titoli = 0;
        stopAlTitolo = 1;
        Pagine.Frmtasti_OptButValore = [&](int t) { return t == c.selezionato; };
        std::vector<QString> ordine;
        auto registra = [&](const char* nome) {
            return [&ordine, nome](bool v) { ordine.push_back(QString(nome) + (v ? "+" : "-")); };
        };
        Pagine.FrmSchermate_Visibile = registra("Schermate");
        Pagine.FrmGenerale_Visibile = registra("Generale");
        Pagine.FrmRicercaPorta_Visibile = registra("RicercaPorta");
        Pagine.MDIFrm_AbilitaDisabilitaForm = registra("Abilita");

        RicercaEcu();

        EXPECT_EQ(tasti, c.tasti);
        EXPECT_EQ(ordine, (std::vector<QString>{"Schermate-", "Generale-", "Schermate-", "RicercaPorta+", "Generale+",
                                                "Schermate+", "RicercaPorta-", "Abilita+"}));
    }
}

TEST_F(RicercaEcuTest, ProcessoNonAvviatoVaOfflineSenzaMandareNulla)
{
    BancoSim banco;
    banco.canale().Termina();

    RicercaEcu();

    EXPECT_EQ(FlagOffline, 1);
    EXPECT_EQ(StatoComunicazione, 0);
    EXPECT_TRUE(banco.Richieste().empty());
    EXPECT_TRUE(banco.box.mostrati.empty()); // the start-up has said it once already
    EXPECT_FALSE(RicercaHaIdentificato);
}

TEST_F(RicercaEcuTest, ProcessoNonAvviatoIlTickPortaOfflineENonChiude)
{
    BancoSim banco;
    banco.canale().Termina();

    TickDiRicerca();
    Timer1Tick();

    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_EQ(FlagChiusura, 0);
    EXPECT_TRUE(banco.box.mostrati.empty());
    EXPECT_TRUE(banco.Richieste().empty());
}

// --- what the ECU reports -------------------------------------------------------------

TEST_F(RicercaEcuTest, EcuInModoBootMostraLaPaginaFirmwareEResta0)
{
    sim::Scenario s;
    s.boot = true;
    BancoSim banco(s);

    TickDiRicerca();

    EXPECT_EQ(StatoComunicazione, 0);
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, QByteArray::fromHex("420104210066"));
    EXPECT_EQ(Messaggi[MsgLive].Valore[37], 0);
    EXPECT_EQ(Messaggi[MsgLive].Valore[32], 0);
    EXPECT_TRUE(ComandiEcu(banco).empty()) << "no identification request in boot mode";
    ASSERT_FALSE(tasti.empty());
    EXPECT_EQ(tasti.back(), 3);
    EXPECT_EQ(tab, 9);
    EXPECT_EQ(FlagChiusura, 0);
}

struct CasoVersione {
    const char* nome;
    const char* primiSei;       // the ECU's version and date (BCD)
    int stato;                  // communication state after the tick
    bool paginaFirmware;
    bool chiude;                // entries 39 and 40, then the program closes
    std::optional<bool> lampeggio;
};

class VersioneEcu : public RicercaEcuTest, public ::testing::WithParamInterface<CasoVersione> {};

TEST_P(VersioneEcu, DecideLaVerificaFirmware)
{
    const CasoVersione& c = GetParam();
    BancoSim banco(ScenarioId(c.primiSei));

    TickDiRicerca();

    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordCon(c.primiSei));
    EXPECT_EQ(StatoComunicazione, c.chiude ? 5 : c.stato);
    EXPECT_EQ(!tasti.empty() && tasti.back() == 3 && tab == 9, c.paginaFirmware);
    EXPECT_EQ(FlagChiusura, c.chiude ? 1 : 0);
    if (c.chiude) {
        ASSERT_EQ(banco.box.mostrati.size(), 1u);
        EXPECT_EQ(banco.box.mostrati[0].icona, QMessageBox::Critical);
        EXPECT_EQ(banco.box.mostrati[0].testo, "Voce 39\r\nVoce 40");
        EXPECT_EQ(banco.box.mostrati[0].titolo, "Voce 0");
    } else {
        EXPECT_TRUE(banco.box.mostrati.empty());
    }
    EXPECT_EQ(lampeggio, c.lampeggio);
    if (c.stato != 2) // another version: only the identification and the live block are read
        EXPECT_EQ(ComandiEcu(banco), (std::vector<int>{0x21, 0x0C}));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, VersioneEcu,
    ::testing::Values(CasoVersione{"MinoreVecchio", "046715022011", 0, true, false, std::nullopt},
                      CasoVersione{"MaggioreVecchio", "036915022011", 0, true, false, std::nullopt},
                      CasoVersione{"MaggioreNuovo", "050015022011", 0, false, true, std::nullopt},
                      CasoVersione{"MinoreNuovo", "046915022011", 0, false, true, std::nullopt},
                      CasoVersione{"DataPrecedente", "046801022011", 2, false, false, true},
                      CasoVersione{"AnnoPrecedente", "046831122010", 2, false, false, true},
                      CasoVersione{"StessaData", "046815022011", 2, false, false, false},
                      CasoVersione{"DataSuccessiva", "046801032011", 2, false, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(VerificaFirmware, RecordCortiValgonoZeroEIlSegnapostoSuperaOgniEcu)
{
    ReimpostaGlobaliCore();
    Pagine = ServiziPagine();
    std::vector<int> tasti;
    Pagine.Frmtasti_OptBut = [&](int t, bool) { tasti.push_back(t); };
    RegistroBox box;
    // A missing record in the ECU: every field 0, older than any image.
    VerificaFirmware(sim::defaultIdRecord(), QByteArray());
    EXPECT_EQ(tasti, std::vector<int>{3});
    // The image's placeholder ("0" characters: 0x30) is newer than the ECU's 04.68.
    VerificaFirmware(IdFirmwareMancante(), sim::defaultIdRecord());
    EXPECT_EQ(tasti, (std::vector<int>{3, 3}));
    EXPECT_TRUE(box.mostrati.empty());
    Pagine = ServiziPagine();
}

// --- the full connection ------------------------------------------------------------

TEST_F(RicercaEcuTest, LetturaCompletaInstallaCioCheLEcuTieneEPoiIlPollingParte)
{
    BancoSim banco;
    SchedaCorrente = 12;
    int assiMatrice = 0;
    Pagine.FrmMatrix_CaricaAssiInMatrice = [&] { ++assiMatrice; };
    Pagine.FrmMatSim_CaricaAssiInMatrice = [&] { ++assiMatrice; };
    PrimoAvvio = 1;
    FattoreRpm = 0;

    RicercaEcu();
    VerificaFirmwareDopoRicerca(IdFirmwareImmagine, Messaggi[MsgIdFirmware].Risposta);

    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(PrimoAvvio, 0);
    EXPECT_TRUE(banco.box.mostrati.empty());
    EXPECT_EQ(lampeggio, false); // same version and date as the image
    EXPECT_EQ(Tentativi(banco).size(), 1u);
    EXPECT_EQ(testiTitolo, (std::vector<QString>{"Voce 48Voce 46", "Voce 49", "Voce 56", "Voce 48"}));

    // What was read, in order: identification, live block, messages, map
    // (five chunks and the block), messages, both vectors in two halves.
    EXPECT_EQ(ComandiEcu(banco), (std::vector<int>{0x21, 0x0C, 0x0D, 0x0E, 0x30, 0x3C, 0x36, 0x37, 0x38, 0x5D, 0x12,
                                                   0x12, 0x12, 0x12, 0x12, 0x31, 0x41, 0x44, 0x62, 0x6E, 0x4B, 0x4B,
                                                   0x4E, 0x4E}));

    sim::SimEcu& ecu = banco.ecu();
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, ecu.idRecord());
    for (int n : {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
        SCOPED_TRACE(n);
        const QByteArray& r = Messaggi[static_cast<size_t>(n)].Risposta;
        ASSERT_GE(r.size(), 6);
        EXPECT_EQ(r.mid(5, r.size() - 6), ecu.messageData(n));
    }
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[1], ecu.get(3, 1).value());
    EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[0], ecu.get(3, 0).value());
    EXPECT_FLOAT_EQ(static_cast<float>(FattoreRpm),
                    CalcolaFattoreRpm(Messaggi[MsgConfigurazione].Valore[1], Messaggi[MsgConfigurazione].Valore[0]));
    EXPECT_NE(FattoreRpm, 0);
    EXPECT_EQ(PassoCorrezione, (Messaggi[MsgConfigurazione].Valore[49] & 0x2) ? 64 : 128);

    EXPECT_EQ(MappaInByte(MappaCorrezione), QByteArray::fromHex(ecu.area("map")));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(MatSoglie.data()), ByteMatSoglie),
              QByteArray::fromHex(ecu.area("block")));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(VettoreAsseRpm.data()), LunghezzaVettoreRpm),
              QByteArray::fromHex(ecu.area("rpmvector")));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(VettoreAsseTinj.data()), LunghezzaVettoreTinj),
              QByteArray::fromHex(ecu.area("tinjvector")));
    TipoAsseRpm rpm{};
    TipoAsseTinj tinj{};
    TipoVettoreRpm vr = VettoreAsseRpm;
    TipoVettoreTinj vt = VettoreAsseTinj;
    ASSERT_TRUE(ConvertiAssi(vr, vt, rpm, tinj, -1));
    EXPECT_EQ(AsseRpm, rpm);
    EXPECT_EQ(AsseTinj, tinj);
    TipoTabellaCorrezioni tabella{};
    EstraiTabellaDaMappa(MappaCorrezione, tabella);
    EXPECT_EQ(TabellaCorrezioni, tabella);
    EXPECT_EQ(assiMatrice, 2);

    // The next tick polls the live block.
    banco.PulisciTraccia();
    Timer1Tick();
    ASSERT_FALSE(Passi(banco).empty());
    EXPECT_EQ(Passi(banco).front().comando, CmdPipeTramaEcu);
    EXPECT_EQ(Passi(banco).front().testo, LetturaLive);
    EXPECT_EQ(StatoComunicazione, 2);
}

TEST_F(RicercaEcuTest, LetturaDellaMappaFallitaRiprovaLaStessaPortaEFamiglia)
{
    sim::Scenario s;
    s.faults << "cmd=0x12 nth=3 silent once";
    BancoSim banco(s);
    ElencoFirmware = {QByteArray("\x01"), QByteArray("\x02")};
    TipoMappa prima;
    prima(0, 0) = 0x55;
    MappaCorrezione = prima;

    RicercaEcu();

    EXPECT_EQ(StatoComunicazione, 2);
    const auto t = Tentativi(banco);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], t[1]);
    EXPECT_EQ(t[0].second, 0);
    // The second attempt read everything again from the identification on.
    const auto c = ComandiEcu(banco);
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x21), 2);
    EXPECT_EQ(MappaInByte(MappaCorrezione), QByteArray::fromHex(banco.ecu().area("map")));
}

TEST_F(RicercaEcuTest, IdentificazioneFallitaEUnTentativoFallitoAncheConUnRecordVecchioInMemoria)
{
    // A record of the program's version is left from an earlier connection;
    // the ECU now runs a newer firmware and its first identification is lost.
    sim::Scenario s = ScenarioId("050015022011");
    s.faults << "cmd=0x21 nth=2 silent once"; // the first 0x21 is the link's probe
    BancoSim banco(s);
    Messaggi[MsgIdFirmware].Risposta = sim::defaultIdRecord();

    TickDiRicerca();

    const auto c = ComandiEcu(banco);
    // The failed identification reads nothing else; the next attempt reads
    // the record and stops at the version gate.
    EXPECT_EQ(c, (std::vector<int>{0x21, 0x21, 0x0C}));
    EXPECT_EQ(Tentativi(banco).size(), 2u);
    EXPECT_EQ(Messaggi[MsgIdFirmware].Risposta, RecordCon("050015022011"));
    EXPECT_EQ(FlagChiusura, 1);
}

// The ECU that the program's link finds reports the record of the image
// the program carries: otherwise the program would never connect.
TEST_F(RicercaEcuTest, IlRecordDellEcuSimulataEQuelloDellImmagineIncorporata)
{
    EXPECT_EQ(IdFirmwareImmagine, sim::defaultIdRecord());
    BancoSim banco;
    EXPECT_EQ(banco.ecu().idRecord(), IdFirmwareImmagine);
}

// --- a bench without an ECU, a hung link, a link that goes away ---------------------

// No device behind any port: the attempts are paced, not run as fast as
// the two processes can go.
TEST_F(RicercaEcuTest, SenzaDispositivoAlPiu4TentativiAlSecondo)
{
    BancoSim banco(sim::Scenario(), SenzaEcu());
    stopAlTitolo = 21;
    const double t0 = banco.orologio.t;

    RicercaEcu();

    const size_t tentativi = Tentativi(banco).size();
    const double secondi = (banco.orologio.t - t0) / 1e6;
    ASSERT_EQ(tentativi, 21u);
    EXPECT_LE((tentativi - 1) / secondi, 4.0) << tentativi << " attempts in " << secondi << " s";
    EXPECT_TRUE(banco.box.mostrati.empty());
}

TEST_F(RicercaEcuTest, PortaOltreLUltimaNonPortaErroriELascialFileComE)
{
    BancoSim banco(sim::Scenario(), SenzaEcu());
    ScriviPortCom("25\r\n");
    stopAlTitolo = 25;

    RicercaEcu();

    EXPECT_TRUE(banco.box.mostrati.empty()) << qPrintable(banco.box.mostrati.front().testo);
    EXPECT_EQ(FlagOffline, 1); // STOP was reached
    QFile f(PathPortCom);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("25\r\n"));
}

// A link that hangs (every reply 4 s late on a 3 s time-out): Cancel on
// the time-out box ends the search there; nothing more is sent, no other
// box comes, and the close does not wait on the hung process again.
TEST_F(RicercaEcuTest, CancelDuranteLaRicercaUnSoloBoxEPoiChiude)
{
    ImpostazioniLink s = BancoSim::ImpostazioniBanco();
    s.guasti << "delay-reply=4000";
    BancoSim banco(sim::Scenario(), s);
    // Retry for the reset, the family and the port (the ECU answers it),
    // then Cancel on the identification's time-out.
    banco.box.risposte = {QMessageBox::Retry, QMessageBox::Retry, QMessageBox::Retry, QMessageBox::Cancel};
    bool chiusa = false;
    Pagine.MDIFrm_Chiudi = [&] { chiusa = true; };

    TickDiRicerca();

    ASSERT_EQ(banco.box.mostrati.size(), 4u);
    for (const RichiestaBox& b : banco.box.mostrati)
        EXPECT_EQ(b.testo, "Error 007 - Time Out");
    const auto passi = Passi(banco);
    ASSERT_EQ(passi.size(), 4u); // reset, family, port, identification; no command 1
    EXPECT_EQ(passi.back().comando, CmdPipeTramaEcu);
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_TRUE(chiusa);
    EXPECT_NE(StatoComunicazione, 2);
}

// The link process ends in the middle of the reading: one box says so,
// with its exit status, and the program closes at the same tick.
TEST_F(RicercaEcuTest, ProcessoFinitoDuranteLaRicercaLoDiceUnaVoltaEChiude)
{
    ImpostazioniLink s = BancoSim::ImpostazioniBanco();
    s.guasti << "exit-on=0x0C:1"; // at the first live-block read
    BancoSim banco(sim::Scenario(), s);
    bool chiusa = false;
    Pagine.MDIFrm_Chiudi = [&] { chiusa = true; };

    TickDiRicerca();

    ASSERT_EQ(banco.box.mostrati.size(), 1u);
    EXPECT_EQ(banco.box.mostrati[0].testo,
              "The communication process has ended (exit code 1). The program closes.");
    EXPECT_EQ(banco.box.mostrati[0].titolo, TitoloProgramma());
    EXPECT_EQ(FlagChiusura, 1);
    EXPECT_TRUE(chiusa);
    EXPECT_EQ(ComandiEcu(banco), (std::vector<int>{0x21, 0x0C})); // nothing after the end
}

// Without a usable message table the search sends nothing and the
// program works offline (the start-up has said why).
TEST_F(RicercaEcuTest, SenzaTabellaMessaggiNessunaRicerca)
{
    BancoSim banco;
    ErroreTabellaMessaggi = "unusable";

    TickDiRicerca();

    // Only the offline switch's link mode: no reset, no port attempt.
    const auto passi = Passi(banco);
    ASSERT_EQ(passi.size(), 1u);
    EXPECT_EQ(passi[0].comando, CmdPipeModoLink);
    EXPECT_EQ(StatoComunicazione, 4);
    EXPECT_TRUE(banco.box.mostrati.empty());
    ErroreTabellaMessaggi.clear();
}

// A damaged external firmware file beside the good built-in image: the
// start-up says once which file and line were refused, and the program
// connects with the built-in image's record.
TEST_F(RicercaEcuTest, FirmwareEsternoDanneggiatoSiConnetteConLImmagineIncorporata)
{
    BancoSim banco;
    PathFirmware = dir.filePath("VeskOBDInj468.dvh");
    ASSERT_TRUE(ScriviFileProva(PathFirmware, "[AdrFrmwarEcu]\r\n00FFE000\r\nS208FFE00001020304FF\r\n"));
    PassiAvvioProgramma().IdFirmware();
    ASSERT_EQ(banco.box.mostrati.size(), 1u);
    EXPECT_TRUE(banco.box.mostrati[0].testo.contains("line 3")) << qPrintable(banco.box.mostrati[0].testo);
    EXPECT_FALSE(banco.box.mostrati[0].titolo.isEmpty());

    TickDiRicerca();

    EXPECT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(banco.box.mostrati.size(), 1u);
    EXPECT_TRUE(tasti.empty() || tasti.back() != 3) << "the firmware page is not forced";
}

// A reply too short for its message (the table places a field of message 2
// beyond what the ECU sends) is a failed reading, as in the writers: nothing
// of that attempt is installed.
TEST_F(RicercaEcuTest, UnaRispostaCortaPerIlMessaggioEUnaLetturaFallita)
{
    BancoSim banco;
    Messaggio& m2 = Messaggi[MsgStato];
    m2.PosCampo.back() = 250;
    m2.Risposta = "kept";
    stopAlTitolo = 4; // port, reading, port again, reading again

    RicercaEcu();

    EXPECT_NE(StatoComunicazione, 2);
    EXPECT_EQ(m2.Risposta, QByteArray("kept"));
    // Each attempt stops at message 2: identification, live block, message 2.
    EXPECT_EQ(ComandiEcu(banco), (std::vector<int>{0x21, 0x0C, 0x0D, 0x21, 0x0C, 0x0D}));
}

} // namespace

namespace {

// --- changes made offline and not saved -----------------------------------------------

// A connection whose ECU would replace copies holding offline changes that
// no file holds asks first: Yes saves them (the archive dialog), No lets the
// ECU's values in, Cancel stays offline. The archive dialog names, in turn,
// the files of `archivi` ("" = cancelled).
struct CasoModificheOffline {
    const char* nome;
    bool modifiche;
    std::vector<QMessageBox::StandardButton> risposte;
    std::vector<QString> archivi;
    std::vector<QString> box;   // texts of the boxes, in order
    bool connessa;              // the ECU was read and its values replace the copies
    const char* salvato;        // file that holds the copies afterwards ("" none)
};

// Entry 80 is "[FrmMisc]": +15 "Voce 95" (a file not written), +19 "Voce 99"
// (the question).
const std::vector<CasoModificheOffline> CasiModificheOffline = {
    {"NoChangesNoQuestion", false, {}, {}, {}, true, ""},
    {"NoLetsTheEcuIn", true, {QMessageBox::No}, {}, {"Voce 99"}, true, ""},
    {"CancelStaysOffline", true, {QMessageBox::Cancel}, {}, {"Voce 99"}, false, ""},
    {"YesSavesThenConnects", true, {QMessageBox::Yes}, {"saved.car"}, {"Voce 99"}, true, "saved.car"},
    {"ACancelledDialogAsksAgain", true, {QMessageBox::Yes, QMessageBox::No}, {""}, {"Voce 99", "Voce 99"}, true, ""},
    {"AFileNotWrittenIsSaidAndAskedAgain",
     true,
     {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes},
     {"missing/x.car", "second.car"},
     {"Voce 99", "Voce 95\r\n\r\n%1/missing/x.car", "Voce 99"},
     true,
     "second.car"},
};

class ModificheOfflineAllaConnessione : public RicercaEcuTest,
                                        public ::testing::WithParamInterface<CasoModificheOffline> {};

} // namespace

TEST_P(ModificheOfflineAllaConnessione, TheQuestionComesBeforeTheEcuReplacesTheCopies)
{
    const CasoModificheOffline& c = GetParam();
    QByteArray diz = "###\r\n#English\r\n";
    for (int i = 0; i < 100; ++i)
        diz += (i == 80 ? QByteArray("[FrmMisc]") : "Voce " + QByteArray::number(i)) + "\r\n";
    CaricaDizionarioProva(dir.path(), diz);
    BancoSim banco;
    const int campo = 20;
    const auto valoreEcu = static_cast<int32_t>(banco.ecu().get(3, campo).value());
    const int32_t offline = valoreEcu == 1 ? 2 : 1;

    // Offline work of an earlier connection: a setting changed on the copies.
    PrimoAvvio = 0;
    StatoComunicazione = 4;
    if (c.modifiche) {
        ModificheMessaggio3 = ListaModifiche{Modifica{offline, campo, 0}};
        ASSERT_TRUE(RichiediOperazione(RichiestaScriviMessaggio3));
        Timer1Tick();
        ASSERT_TRUE(ModificheOfflineNonSalvate);
    }
    ASSERT_EQ(Messaggi[MsgConfigurazione].Valore[campo], c.modifiche ? offline : 0);
    SuffissoTitolo = QStringLiteral(" - [before.car] ");
    size_t archivio = 0;
    Pagine.FrmMisc_MostraArchivio = [&] {
        ASSERT_EQ(ModoArchivio, 1);
        ASSERT_LT(archivio, c.archivi.size()) << "an archive dialog too many";
        const QString nome = c.archivi[archivio++];
        if (!nome.isEmpty()) {
            FileDaSalvare = dir.filePath(nome);
            SuffissoTitolo = " - [" + nome + "] ";
        }
    };
    banco.box.risposte = c.risposte;
    banco.PulisciTraccia();

    TickDiRicerca(); // the fitter's "Search all ports"

    std::vector<QString> attesi;
    for (const QString& t : c.box)
        attesi.push_back(t.contains("%1") ? QDir::toNativeSeparators(t.arg(dir.path())) : t);
    EXPECT_EQ(banco.TestiBox(), attesi);
    for (const RichiestaBox& b : banco.box.mostrati)
        if (b.testo == "Voce 99") {
            EXPECT_EQ(b.pulsanti, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            EXPECT_EQ(b.predefinito, QMessageBox::Yes) << "Enter saves: nothing is lost by a hasty key";
        }
    EXPECT_EQ(archivio, c.archivi.size());
    EXPECT_EQ(SuffissoTitolo, " - [before.car] ") << "the title names no file the copies were saved to";
    const std::vector<int> letti = ComandiEcu(banco);
    if (c.connessa) {
        EXPECT_EQ(StatoComunicazione, 2);
        EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[campo], valoreEcu);
        EXPECT_FALSE(ModificheOfflineNonSalvate);
    } else {
        // Back to the offline work in the same tick, the copies as they were.
        EXPECT_EQ(StatoComunicazione, 4);
        EXPECT_TRUE(std::find(letti.begin(), letti.end(), 0x21) == letti.end()) << "the ECU was not even identified";
        EXPECT_EQ(Messaggi[MsgConfigurazione].Valore[campo], offline);
        EXPECT_TRUE(ModificheOfflineNonSalvate);
    }
    if (*c.salvato) {
        // The file holds the setting made offline.
        const QList<QByteArray> righe = LeggiFileProva(dir.filePath(c.salvato)).split('\n');
        const qsizetype h = righe.indexOf("[BLK_3]\r");
        ASSERT_GE(h, 0);
        ASSERT_LT(h + 1, righe.size());
        Messaggio m3 = Messaggi[MsgConfigurazione];
        DecodificaRisposta(QByteArray::fromHex(righe[h + 1].trimmed()), m3);
        EXPECT_EQ(m3.Valore[campo], offline);
    }
    for (const QString& nome : c.archivi)
        if (!nome.isEmpty() && nome != c.salvato)
            EXPECT_FALSE(QFile::exists(dir.filePath(nome))) << nome.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Casi, ModificheOfflineAllaConnessione, ::testing::ValuesIn(CasiModificheOffline),
                         [](const auto& info) { return std::string(info.param.nome); });
