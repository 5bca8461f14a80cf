// The run itself (EseguiTaratura, RipristinaDopoTaratura) against the
// simulated engine: every way a run is stopped leaves the ECU's messages and
// map as they were once the write-back or the restore has run; a map write
// that stops part-way is said and undone; a restore survives the program's
// close and is written only into its own car; extreme parameter values are
// refused at Start or end, and Esc ends any run within seconds.
#include "calibration/BancoTaratura.h"
#include "support/CasiChiusuraTaratura.h"
#include "cycle/CicloComunicazione.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

class RipristinoTaratura : public BancoTaratura {
protected:
    void SetUp() override
    {
        BancoTaratura::SetUp();
        InstallaTaratura(); // the main window registers the run and its restore
    }
    // The next case of a table starts from the shipped fast parameter file
    // and without a restore kept by the case before.
    void Ricomincia()
    {
        QFile::remove(dir.filePath(QStringLiteral("lng/ParaTun.txt")));
        QFile::remove(dir.filePath(QStringLiteral("Tune/RipTun.txt")));
        Azzera();
        SetUp();
    }
    void TearDown() override
    {
        ReimpostaGlobaliCiclo();
        BancoTaratura::TearDown();
    }

    // The bench with the engine warm, connected as the search connects: the
    // production data read too (the run keeps them as its car's identity).
    void AvviaBanco()
    {
        Avvia(ScenarioTarato());
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgProduzione));
    }

    // The run as the tick calls it: Ok pressed whenever it is shown, Esc
    // whenever the page asks for it (after a result text), `azione` at
    // every caption the run writes.
    void EseguiRun(std::function<void(const QString&, const QString&)> azione = nullptr)
    {
        ChiudiLogTaratura();
        PremiOk();
        suTesto = azione;
        EscSuRichiesta();
        AnnullaTaratura = false;
        StatoComunicazione = 7;
        EseguiTaratura();
        suTesto = nullptr;
        EXPECT_EQ(StatoComunicazione, 2);
    }

    // A run whose ECU goes away as phase 5 starts: a restore is due.
    void RunSenzaEcuInFase5()
    {
        bool fatto = false;
        EseguiRun([&](const QString& c, const QString&) {
            if (!fatto && FaseTaratura == 5 && c == QLatin1String("LblCalStep")) {
                fatto = true;
                ecu().unplug();
            }
        });
        ASSERT_TRUE(fatto);
        ASSERT_TRUE(RipristinoTaraturaDovuto());
    }

    // The connection found again (the ECU answers, its production data read
    // as the search reads them) and the restore the cycle runs after it.
    void Riconnetti()
    {
        ecu().clearFaults();
        if (ecu().unplugged())
            ecu().replug();
        ecu().keyOn();
        banco->Avanza(1000);
        ASSERT_TRUE(banco->Connetti());
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgProduzione));
    }

    // The tick that runs a search: the search connects, then the cycle runs
    // the restore when one is due.
    void TickDiRicerca()
    {
        Ciclo.RicercaEcu = [this] {
            Riconnetti();
            StatoComunicazione = 2;
        };
        FlagRicercaEcu = 1;
        Timer1Tick();
    }

    // The tick of a search that finds the car ecu_ names and reads it whole,
    // as the search reads it; then the restore, when one is due.
    void TickDiRicercaCompleta()
    {
        Ciclo.RicercaEcu = [this] {
            Riconnetti();
            Rileggi();
            StatoComunicazione = 2;
        };
        FlagRicercaEcu = 1;
        Timer1Tick();
    }

    // The program started again: nothing in memory, the file read at the
    // main window's load.
    void Riavvia()
    {
        ReimpostaTaratura();
        RegistraPagina();
        InstallaTaratura();
    }

    // A second car beside the first: the same installation, the serial
    // given, warm, behind the line from now on (ecu_).
    std::shared_ptr<sim::SimEcu> AltraAuto(qint64 matricola)
    {
        sim::Scenario s = ScenarioTarato();
        s.warmupS = 30;
        auto altra = std::make_shared<sim::SimEcu>(s);
        altra->setField(MsgProduzione, 0, matricola);
        altra->keyOn();
        EXPECT_TRUE(altra->start());
        ecu_ = altra;
        banco->Avanza(300'000);
        return altra;
    }

    // The record file's bytes (empty when there is none).
    QByteArray Record() const { return LeggiFileProva(PathRipristinoTaratura()); }

    // What lies in the folder under a pattern: files, folders, links (to
    // nothing too) and pipes.
    QStringList VociTune(const QString& modello) const
    {
        return QDir(dir.filePath(QStringLiteral("Tune")))
            .entryList({modello}, QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QStringList FileMessiDaParte() const
    {
        return QDir(dir.filePath(QStringLiteral("Tune")))
            .entryList({QStringLiteral("RipTun-unreadable-*")}, QDir::Files, QDir::Name);
    }

    // Esc pressed while the lamp blinks under a result text that asks for it.
    void EscSuRichiesta()
    {
        PaginaTaratura.LampeggioInTaratura = [this](bool spento) {
            lampade.push_back(spento);
            if (!spento && testi[QStringLiteral("LblCalMsg")].contains(Voce(17)))
                AnnullaTaratura = true;
        };
    }

    // The text the page showed last before it went back to idle.
    QString TestoEsito() const
    {
        for (auto it = messaggi.rbegin(); it != messaggi.rend(); ++it)
            if (it->contains(Voce(17)))
                return *it;
        return QString();
    }
};

// Phase by phase, every way a run is stopped: after the run's own write-back
// or, when the ECU was gone, the restore at the next connection, the ECU holds
// what it held before.
TEST_F(RipristinoTaratura, EveryStopOfEveryPhaseLeavesTheEcuAsItWasAfterTheRun)
{
    enum Stop { LineaPersa, ChiaveSpenta, Esc, Chiusura };
    const char* nomi[] = {"line lost", "key off", "Esc", "program close"};
    for (int fase = 1; fase <= 6; ++fase)
        for (Stop stop : {LineaPersa, ChiaveSpenta, Esc, Chiusura}) {
            SCOPED_TRACE("phase " + std::to_string(fase) + ", " + nomi[stop]);
            Ricomincia();
            CambiaParametro(QStringLiteral("Rpm Massimo"), QStringLiteral("600"));
            AvviaBanco();
            const IstantaneaEcu prima = Istantanea(ecu());
            bool fatto = false;
            EseguiRun([&](const QString& c, const QString& t) {
                if (fatto || FaseTaratura != fase)
                    return;
                const bool momento = fase == 1 ? (c == QLatin1String("LblCalMsg") && t == Voce(9))
                                               : c == QLatin1String("LblCalStep");
                if (!momento)
                    return;
                fatto = true;
                switch (stop) {
                case LineaPersa: ecu().unplug(); break;
                case ChiaveSpenta: ecu().keyOff(); break;
                case Esc: AnnullaTaratura = true; break;
                case Chiusura: FlagChiusura = 1; break;
                }
            });
            EXPECT_TRUE(fatto);
            EXPECT_FALSE(MappaTaraturaScritta);
            EXPECT_EQ(FlagChiusura, stop == Chiusura ? 1 : 0);
            FlagChiusura = 0;
            if (RipristinoTaraturaDovuto()) {
                EXPECT_TRUE(QFileInfo::exists(PathRipristinoTaratura()));
                TickDiRicerca();
            }
            EXPECT_FALSE(RipristinoTaraturaDovuto());
            EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
            const IstantaneaEcu dopo = Istantanea(ecu());
            EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
            banco.reset();
            TearDown();
        }
}

// A fault at each of the five map chunks of phase 6, with the line gone, the
// frame lost or the chunk refused: the page says the map may be partly new,
// and once the write-back or the restore has run the map is the old one.
TEST_F(RipristinoTaratura, AFaultAtEachMapChunkIsSaidAndTheOldMapComesBack)
{
    const char* guasti[] = {"unplug", "silent once", "status=0x03 once"};
    for (int blocco = 1; blocco <= 5; ++blocco)
        for (const char* guasto : guasti) {
            SCOPED_TRACE("chunk " + std::to_string(blocco) + ", " + guasto);
            Ricomincia();
            AvviaBanco();
            const IstantaneaEcu prima = Istantanea(ecu());
            ASSERT_TRUE(ecu().addFault(QStringLiteral("cmd=0x13 nth=%1 %2").arg(blocco).arg(guasto)));
            EseguiRun();
            EXPECT_FALSE(MappaTaraturaScritta);
            const QString testo = TestoEsito();
            EXPECT_TRUE(testo.startsWith(Voce(12))) << testo.toStdString();
            EXPECT_TRUE(testo.contains(Voce(67))) << testo.toStdString();
            if (RipristinoTaraturaDovuto()) {
                // Not put back yet: the list names the map with the messages.
                EXPECT_TRUE(testo.contains(QStringLiteral("- ") + Voce(66))) << testo.toStdString();
                EXPECT_NE(std::string(guasto), "status=0x03 once");
                TickDiRicerca();
            } else {
                EXPECT_TRUE(testo.contains(Voce(68))) << testo.toStdString();
            }
            EXPECT_FALSE(RipristinoTaraturaDovuto());
            const IstantaneaEcu dopo = Istantanea(ecu());
            EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
            EXPECT_EQ(MappaInByte(MappaCorrezione), prima.mappa);
            banco.reset();
            TearDown();
        }
}

// A run that lost its ECU; the program closed (it asked) and started again:
// at the next connection of the same ECU the restore is offered and puts it
// back; another ECU found instead is not touched and told to wait.
TEST_F(RipristinoTaratura, APendingRestoreSurvivesTheCloseAndWaitsForItsOwnCar)
{
    AvviaBanco();
    const IstantaneaEcu prima = Istantanea(ecu());
    ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
    EXPECT_TRUE(TestoEsito().contains(Voce(69))) << TestoEsito().toStdString();
    const IstantaneaEcu cambiata = Istantanea(ecu());
    ASSERT_FALSE(cambiata == prima);

    // The close asks first, naming what the ECU still holds; No keeps it open.
    banco->box.mostrati.clear();
    banco->box.risposte = {QMessageBox::No, QMessageBox::Yes};
    EXPECT_FALSE(ChiusuraConfermataTaratura());
    EXPECT_TRUE(ChiusuraConfermataTaratura());
    ASSERT_EQ(banco->box.mostrati.size(), 2u);
    const RichiestaBox domanda = banco->box.mostrati[0];
    EXPECT_EQ(domanda.pulsanti, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(domanda.testo.startsWith(Voce(58))) << domanda.testo.toStdString();
    EXPECT_TRUE(domanda.testo.contains(Voce(70)));
    EXPECT_TRUE(domanda.testo.contains(QStringLiteral("- ")));
    ASSERT_TRUE(QFileInfo::exists(PathRipristinoTaratura()));

    // Started again: nothing of the run is left in memory but the file.
    const std::array<int32_t, 4> identita = IdentitaEcuTaratura;
    ReimpostaTaratura();
    RegistraPagina();
    ASSERT_FALSE(RipristinoTaraturaDovuto());
    InstallaTaratura();
    ASSERT_TRUE(RipristinoTaraturaDovuto());
    EXPECT_EQ(IdentitaEcuTaratura, identita);

    // Another car answers at the connection: untouched, the restore waits.
    const qint64 matricola = *ecu().get(MsgProduzione, 0);
    ecu().setField(MsgProduzione, 0, matricola + 1);
    banco->box.mostrati.clear();
    TickDiRicerca();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(71))) << banco->box.mostrati[0].testo.toStdString();
    EXPECT_TRUE(banco->box.mostrati[0].testo.contains(QString::number(matricola)));
    EXPECT_FALSE(banco->box.mostrati[0].testo.contains(Voce(58))) << "not the close's words";
    const IstantaneaEcu altra = Istantanea(ecu());
    EXPECT_TRUE(altra == cambiata) << Descrivi(cambiata, altra);
    EXPECT_TRUE(RipristinoTaraturaDovuto());
    EXPECT_TRUE(QFileInfo::exists(PathRipristinoTaratura()));

    // Its own car again: offered, accepted, put back.
    ecu().setField(MsgProduzione, 0, matricola);
    banco->box.mostrati.clear();
    banco->box.risposte = {QMessageBox::Yes};
    TickDiRicerca();
    ASSERT_EQ(banco->box.mostrati.size(), 2u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73)));
    EXPECT_EQ(banco->box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
    // Then said: put back, and on petrol with the way back to gas.
    EXPECT_EQ(banco->box.mostrati[1].testo, Voce(125) + QStringLiteral("\r\n\r\n") + Voce(126));
    EXPECT_EQ(banco->box.mostrati[1].pulsanti, QMessageBox::Ok);
    EXPECT_EQ(*ecu().get(MsgStato, 1), 0) << "the car is on petrol, as the box says";
    const IstantaneaEcu dopo = Istantanea(ecu());
    EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
    EXPECT_FALSE(RipristinoTaraturaDovuto());
    EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
    EXPECT_TRUE(ChiusuraConfermataTaratura()) << "nothing due: no question";
}

// A restore left in the file for another car: each car connected is told
// once a start that the restore waits for its own car (in words of its own,
// not the close's), and not again at its reconnections, the one that ends a
// firmware update included; another car is told once too, and the next start
// tells again. Nothing is written into the cars connected.
TEST_F(RipristinoTaratura, AnotherCarsRestoreIsSaidOnceAStartToEachCarConnected)
{
    AvviaBanco();
    const qint64 matricola = *ecu().get(MsgProduzione, 0);
    RipristinoAuto a;
    a.Identita = IdentitaEcuCorrente(); // this car's batch and date, a serial of its own
    a.Identita[0] = int32_t(matricola + 1);
    a.Copia2 = Messaggi[MsgStato];
    a.Copia3 = Messaggi[MsgConfigurazione];
    a.Copia9 = Messaggi[MsgCompPressione];
    const QByteArray file = TestoFileRipristino({a});
    ASSERT_TRUE(ScriviFileProva(PathRipristinoTaratura(), file));
    Riavvia();
    ASSERT_TRUE(RipristinoTaraturaInAttesa()) << MotivoRipristinoScartato.toStdString();
    const IstantaneaEcu prima = Istantanea(ecu());

    auto detto = [&](const char* quando, std::size_t volte) {
        SCOPED_TRACE(quando);
        ASSERT_EQ(banco->box.mostrati.size(), volte);
        for (const RichiestaBox& b : banco->box.mostrati) {
            EXPECT_EQ(b.testo, Voce(71) + QStringLiteral("\r\n") + ElencoPerAuto({a}) + QStringLiteral("\r\n\r\n")
                                   + Voce(124));
            EXPECT_EQ(b.pulsanti, QMessageBox::Ok);
        }
        banco->box.mostrati.clear();
    };
    banco->box.mostrati.clear();
    TickDiRicerca();
    detto("the first connection", 1);
    TickDiRicerca();
    detto("a reconnection", 0);
    // The search that ends a firmware update.
    FlagAggiornamentoFirmware = 2;
    Timer1Tick();
    ASSERT_EQ(FlagRicercaEcu, 1);
    Timer1Tick();
    detto("the reconnection after a firmware update", 0);
    // Another car connected in the same start is told too, once.
    ecu().setField(MsgProduzione, 0, matricola + 2);
    TickDiRicerca();
    detto("another car connected", 1);
    TickDiRicerca();
    detto("that car again", 0);
    // The next start tells again.
    ecu().setField(MsgProduzione, 0, matricola);
    Riavvia();
    TickDiRicerca();
    detto("the next start", 1);
    EXPECT_TRUE(Istantanea(ecu()) == prima) << Descrivi(prima, Istantanea(ecu()));
    EXPECT_EQ(LeggiFileProva(PathRipristinoTaratura()), file);
}

// The file's place taken by a folder (below).
void CartellaAlPostoDelFile();

// The close's words are those of the car of the last connection: a restore
// that waits on disk for another car is said (OK), never as the connected
// ECU's set-up; the question's default is No wherever a Yes leaves a car
// changed with nothing on disk.
TEST_F(RipristinoTaratura, TheCloseNamesTheCarsAsTheyAreAndNoIsTheDefaultWithNothingOnDisk)
{
    using B = QMessageBox;
    const std::array<int32_t, 4> connessa = IdentitaChiusuraConnessa, altra = IdentitaChiusuraAltra;
    for (const CasoChiusuraTaratura& c : CasiChiusuraTaratura()) {
        SCOPED_TRACE(c.nome);
        ASSERT_NO_FATAL_FAILURE(PreparaChiusuraTaratura(c));
        RegistroBox box;
        box.risposte = {B::No};
        const bool chiude = ChiusuraConfermataTaratura();
        ASSERT_EQ(box.mostrati.size(), 1u);
        const RichiestaBox& b = box.mostrati[0];
        EXPECT_EQ(b.pulsanti, c.pulsanti);
        EXPECT_EQ(b.predefinito, c.predefinito);
        EXPECT_EQ(chiude, c.pulsanti == B::Ok) << "an OK box lets the program close";
        for (int v : c.voci)
            EXPECT_TRUE(b.testo.contains(Voce(v))) << v << ": " << b.testo.toStdString();
        for (int v : c.maiVoci)
            EXPECT_FALSE(b.testo.contains(Voce(v))) << v << ": " << b.testo.toStdString();
        EXPECT_EQ(b.testo.contains(TestoIdentita(connessa)), c.questa) << b.testo.toStdString();
        EXPECT_EQ(b.testo.contains(TestoIdentita(altra)), c.altre) << b.testo.toStdString();
        if (c.questa && c.altre) { // each car under its own words
            EXPECT_LT(b.testo.indexOf(TestoIdentita(connessa)), b.testo.indexOf(Voce(120)));
        }
    }
    QDir(PathRipristinoTaratura()).removeRecursively();
}

// Car A loses its line in phase 5: its restore is due. Car B is connected
// (told that A's restore waits, nothing written into it) and calibrated to
// its end. Car A again, in the same session or after a restart: its restore
// is offered and puts the whole car back; B keeps its calibration.
TEST_F(RipristinoTaratura, ARestoreDueForOneCarIsKeptThroughTheCalibrationOfAnother)
{
    for (const bool riavvio : {false, true}) {
        SCOPED_TRACE(riavvio ? "program restarted before car A comes back" : "same session");
        Ricomincia();
        AvviaBanco();
        const std::shared_ptr<sim::SimEcu> autoA = ecu_;
        const IstantaneaEcu primaA = Istantanea(*autoA);
        ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
        const IstantaneaEcu cambiataA = Istantanea(*autoA);
        ASSERT_FALSE(cambiataA == primaA);
        const qint64 matricolaA = *autoA->get(MsgProduzione, 0);

        // Car B: the same installation, its own production data, warm.
        sim::Scenario scenarioB = ScenarioTarato();
        scenarioB.warmupS = 30;
        auto autoB = std::make_shared<sim::SimEcu>(scenarioB);
        autoB->setField(MsgProduzione, 0, matricolaA + 1);
        autoB->keyOn();
        ASSERT_TRUE(autoB->start());
        ecu_ = autoB;
        banco->Avanza(300'000);
        const IstantaneaEcu primaB = Istantanea(*autoB);
        banco->box.mostrati.clear();
        TickDiRicercaCompleta();
        ASSERT_EQ(banco->box.mostrati.size(), 1u);
        const QString attesa = banco->box.mostrati[0].testo;
        EXPECT_TRUE(attesa.startsWith(Voce(71))) << attesa.toStdString();
        EXPECT_TRUE(attesa.contains(Voce(124))) << attesa.toStdString();
        EXPECT_FALSE(attesa.contains(Voce(58))) << attesa.toStdString();
        EXPECT_TRUE(attesa.contains(QString::number(matricolaA))) << attesa.toStdString();
        EXPECT_TRUE(Istantanea(*autoB) == primaB) << Descrivi(primaB, Istantanea(*autoB));

        // B calibrated to its end: A's restore is still due, in memory and on disk.
        messaggi.clear();
        EseguiRun();
        EXPECT_TRUE(MappaTaraturaScritta);
        EXPECT_TRUE(PassiChiusuraMancantiTaratura.isEmpty());
        EXPECT_TRUE(TestoEsito().isEmpty()) << TestoEsito().toStdString();
        const IstantaneaEcu calibrataB = Istantanea(*autoB);
        EXPECT_FALSE(calibrataB == primaB);
        EXPECT_TRUE(RipristinoTaraturaInAttesa());
        ASSERT_TRUE(QFileInfo::exists(PathRipristinoTaratura()));
        {
            QFile f(PathRipristinoTaratura());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().contains("[ECU]\r\n" + QByteArray::number(matricolaA) + ","));
        }
        EXPECT_TRUE(Istantanea(*autoA) == cambiataA);

        if (riavvio)
            Riavvia();
        EXPECT_TRUE(RipristinoTaraturaInAttesa());

        // Car A again: offered, accepted, put back whole; B as its calibration left it.
        ecu_ = autoA;
        banco->box.mostrati.clear();
        banco->box.risposte = {QMessageBox::Yes};
        TickDiRicercaCompleta();
        ASSERT_EQ(banco->box.mostrati.size(), 2u);
        EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73))) << banco->box.mostrati[0].testo.toStdString();
        EXPECT_EQ(banco->box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(banco->box.mostrati[1].testo.startsWith(Voce(125))) << banco->box.mostrati[1].testo.toStdString();
        const IstantaneaEcu dopoA = Istantanea(*autoA);
        EXPECT_TRUE(dopoA == primaA) << Descrivi(primaA, dopoA);
        EXPECT_TRUE(Istantanea(*autoB) == calibrataB);
        EXPECT_FALSE(RipristinoTaraturaInAttesa());
        EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
        banco.reset();
        TearDown();
    }
}

// A run started on a car whose own restore is still due puts the car back
// first: the copies it takes are of the car before the first calibration,
// so a second cut still brings back the car as it was.
TEST_F(RipristinoTaratura, ARunOnACarWithItsRestoreDuePutsItBackBeforeTakingItsCopies)
{
    AvviaBanco();
    const IstantaneaEcu prima = Istantanea(ecu());
    ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
    Riconnetti(); // found again, but no search has run the restore
    ASSERT_TRUE(RipristinoTaraturaDovuto());
    Rileggi();
    banco->box.mostrati.clear();
    ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
    // Before the run the car was put back without a box: the run goes on with it.
    EXPECT_TRUE(banco->box.mostrati.empty()) << banco->box.mostrati[0].testo.toStdString();
    // The line back in this session: put back unasked, and said.
    TickDiRicerca();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(125))) << banco->box.mostrati[0].testo.toStdString();
    EXPECT_EQ(banco->box.mostrati[0].testo.contains(Voce(126)), *ecu().get(MsgStato, 1) != 3);
    EXPECT_FALSE(RipristinoTaraturaInAttesa());
    const IstantaneaEcu dopo = Istantanea(ecu());
    EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
}

// The pending-restore file damaged in every way a disk, a cut or a hand can
// damage it: refused whole at start-up, kept aside byte for byte under a name
// of its own, said at the next connection (naming the file), and nothing of
// it written into the car. The intact file puts the car back.
TEST_F(RipristinoTaratura, ADamagedRestoreFileIsSaidKeptAsideAndWritesNothing)
{
    // A line's values, changed by `cambia`.
    auto valori = [](QList<QByteArray>& righe, const QByteArray& sezione,
                     const std::function<void(QList<QByteArray>&)>& cambia) {
        const qsizetype i = righe.indexOf(sezione);
        ASSERT_GE(i, 0) << sezione.toStdString();
        QList<QByteArray> v = righe[i + 2].split(',');
        cambia(v);
        righe[i + 2] = v.join(',');
    };
    // The file's lines without their end line and check value, and back.
    auto corpo = [](const QByteArray& file) {
        QList<QByteArray> righe = file.split('\n');
        for (QByteArray& r : righe)
            r = r.trimmed();
        while (!righe.isEmpty() && righe.last().isEmpty())
            righe.removeLast();
        righe.resize(righe.size() - 2); // [END] and the check value
        return righe;
    };
    auto rifirmato = [](const QList<QByteArray>& righe) {
        QByteArray testo = righe.join("\r\n") + "\r\n[END]\r\n";
        return testo + QCryptographicHash::hash(testo, QCryptographicHash::Sha256).toHex().toUpper() + "\r\n";
    };
    // A UB field of message 3: 300 does not fit it.
    int campoByte = -1;
    for (int k = 0; k < Messaggi[MsgConfigurazione].NumeroCampi() && campoByte < 0; ++k)
        if (Messaggi[MsgConfigurazione].TipoCampo[std::size_t(k)] == QLatin1String("UB"))
            campoByte = k;
    ASSERT_GE(campoByte, 0);

    // The lines changed by `cambia`, with the old end line and check value
    // or (rifirma) with a check value made anew for the changed lines.
    using Danno = std::function<QByteArray(const QByteArray&)>;
    auto cambiato = [&](std::function<void(QList<QByteArray>&)> cambia, bool rifirma) -> Danno {
        return [=](const QByteArray& f) {
            QList<QByteArray> r = corpo(f);
            cambia(r);
            return rifirma ? rifirmato(r) : r.join("\r\n") + "\r\n" + f.mid(f.indexOf("[END]"));
        };
    };
    auto senza9 = [&](bool rifirma) {
        return cambiato([](QList<QByteArray>& r) { r.removeAt(r.indexOf("[MSG9]") + 2); }, rifirma);
    };
    auto senzaIdentita = [&](bool rifirma) {
        return cambiato([](QList<QByteArray>& r) { r[1] = r[1].left(r[1].lastIndexOf(',')); }, rifirma);
    };
    auto senzaWritten = [&](bool rifirma) {
        return cambiato(
            [](QList<QByteArray>& r) {
                const qsizetype i = r.indexOf("[WRITTEN]");
                if (i >= 0)
                    r.remove(i, 2);
            },
            rifirma);
    };
    struct Caso {
        const char* nome;
        Danno danno;
    };
    const std::vector<Caso> casi = {
        {"cut in half", [](const QByteArray& f) { return f.left(f.size() / 2); }},
        {"last byte lost", [](const QByteArray& f) { return f.chopped(1); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        {"written by the earlier version (no end line, no check value)",
         [&](const QByteArray& f) { return corpo(f).join("\r\n") + "\r\n"; }},
        {"one digit of message 3 field 35 changed",
         cambiato(
             [&](QList<QByteArray>& r) {
                 valori(r, "[MSG3]", [](QList<QByteArray>& v) { v[35] = QByteArray::number(v[35].toInt() ^ 1); });
             },
             false)},
        {"a value outside its field (check value made anew)",
         cambiato([&](QList<QByteArray>& r) { valori(r, "[MSG3]", [&](QList<QByteArray>& v) { v[campoByte] = "300"; }); },
                  true)},
        {"the values of message 9 removed", senza9(false)},
        {"the values of message 9 removed (check value made anew)", senza9(true)},
        {"an identity value removed", senzaIdentita(false)},
        {"an identity value removed (check value made anew)", senzaIdentita(true)},
        {"[WRITTEN] removed", senzaWritten(false)},
        {"[WRITTEN] removed (check value made anew)", senzaWritten(true)},
        {"the block marked out of date without its check value made anew",
         cambiato([](QList<QByteArray>& r) { r[0] = "[OLD]"; }, false)},
        {"a mark out of date in a section's place (check value made anew)",
         cambiato([](QList<QByteArray>& r) { r.insert(2, "[OLD]"); }, true)},
    };

    // Two files a fitter may be left with: a run whose ECU went away in
    // phase 5 (the copies to put back) and a run whose last closing step was
    // refused after the map was written ([WRITTEN], the steps left).
    for (const bool scritta : {false, true}) {
        SCOPED_TRACE(scritta ? "map written, a closing step left" : "ECU lost in phase 5");
        Ricomincia();
        AvviaBanco();
        const IstantaneaEcu prima = Istantanea(ecu());
        if (scritta) {
            ASSERT_TRUE(ecu().addFault(QStringLiteral("cmd=0x3B nth=2 status=0x03 once")));
            EseguiRun();
            ASSERT_TRUE(MappaTaraturaScritta);
        } else {
            ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
        }
        QFile f(PathRipristinoTaratura());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray intatto = f.readAll();
        f.close();
        ASSERT_EQ(intatto.contains("[WRITTEN]"), scritta);
        const IstantaneaEcu lasciata = Istantanea(ecu());

        for (const Caso& c : casi) {
            if (!scritta && QByteArray(c.nome).contains("[WRITTEN]"))
                continue; // nothing to remove
            SCOPED_TRACE(c.nome);
            const QByteArray danneggiato = c.danno(intatto);
            ASSERT_NE(danneggiato, intatto);
            ScriviFileProva(PathRipristinoTaratura(), danneggiato);
            const QStringList primaDaParte = FileMessiDaParte();
            Riavvia();
            EXPECT_FALSE(RipristinoTaraturaInAttesa()) << MotivoRipristinoScartato.toStdString();
            EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
            QStringList nuovi = FileMessiDaParte();
            for (const QString& n : primaDaParte)
                nuovi.removeAll(n);
            ASSERT_EQ(nuovi.size(), 1);
            QFile daParte(dir.filePath(QStringLiteral("Tune/") + nuovi[0]));
            ASSERT_TRUE(daParte.open(QIODevice::ReadOnly));
            EXPECT_EQ(daParte.readAll(), danneggiato) << "kept aside as it was";

            // Said at the next connection, naming the file; nothing written.
            banco->box.mostrati.clear();
            banco->box.risposte = {QMessageBox::Yes, QMessageBox::Yes};
            TickDiRicerca();
            ASSERT_EQ(banco->box.mostrati.size(), 1u);
            const QString detto = banco->box.mostrati[0].testo;
            EXPECT_TRUE(detto.startsWith(Voce(79))) << detto.toStdString();
            EXPECT_TRUE(detto.contains(QDir::toNativeSeparators(PathRipristinoTaratura()))) << detto.toStdString();
            EXPECT_TRUE(detto.contains(nuovi[0])) << detto.toStdString();
            EXPECT_TRUE(detto.contains(QStringLiteral("- "))) << detto.toStdString();
            const IstantaneaEcu dopo = Istantanea(ecu());
            EXPECT_TRUE(dopo == lasciata) << Descrivi(lasciata, dopo);
            // Said once.
            banco->box.mostrati.clear();
            TickDiRicerca();
            EXPECT_TRUE(banco->box.mostrati.empty());
        }

        // The intact file: offered at the connection and carried out.
        ScriviFileProva(PathRipristinoTaratura(), intatto);
        Riavvia();
        ASSERT_TRUE(RipristinoTaraturaInAttesa());
        banco->box.mostrati.clear();
        banco->box.risposte = {QMessageBox::Yes};
        TickDiRicerca();
        ASSERT_EQ(banco->box.mostrati.size(), 2u);
        EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73))) << banco->box.mostrati[0].testo.toStdString();
        // Then said: the closing steps done, or the car put back.
        EXPECT_TRUE(banco->box.mostrati[1].testo.startsWith(Voce(scritta ? 127 : 125)))
            << banco->box.mostrati[1].testo.toStdString();
        EXPECT_FALSE(RipristinoTaraturaInAttesa());
        EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
        const IstantaneaEcu fine = Istantanea(ecu());
        if (scritta) {
            EXPECT_EQ(ecu().get(9, Messaggi[MsgCompPressione].NumeroCampi() - 2), 1); // the step done
            EXPECT_EQ(fine.mappa, lasciata.mappa);                                  // the new map stands
        } else {
            EXPECT_TRUE(fine == prima) << Descrivi(prima, fine);
        }
        banco.reset();
        TearDown();
    }
}

// A restore the ECU does not take while it answers is offered again until it
// succeeds; given up, a box names what is left and offers to keep the
// calibration's state: kept, the record moves to a file of its own, named,
// and nothing is due any more.
TEST_F(RipristinoTaratura, ARefusedRestoreIsOfferedAgainUntilItWorksOrTheFitterGivesUp)
{
    for (const bool arrende : {false, true}) {
        SCOPED_TRACE(arrende ? "given up" : "tried again");
        Ricomincia();
        AvviaBanco();
        const IstantaneaEcu prima = Istantanea(ecu());
        ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
        Riconnetti();
        // The ECU answers the first two read-backs of message 3 with a
        // refusal instead of its values: not confirmed, though it answers.
        ASSERT_TRUE(ecu().addFault(QStringLiteral("cmd=0x0E status=0x03 times 2")));
        banco->box.mostrati.clear();
        banco->box.risposte = arrende ? std::vector{QMessageBox::No, QMessageBox::Yes}
                                      : std::vector{QMessageBox::Yes, QMessageBox::Yes};
        const QByteArray record = Record();
        RipristinaDopoTaratura();
        if (arrende) {
            ASSERT_EQ(banco->box.mostrati.size(), 3u);
            EXPECT_TRUE(banco->box.mostrati[0].testo.contains(Voce(74)));
            EXPECT_TRUE(banco->box.mostrati[1].testo.startsWith(Voce(56)));
            EXPECT_TRUE(banco->box.mostrati[1].testo.contains(Voce(87)));
            // Part of the car was written back already: the box says what
            // it holds (back as before but for the items named), not that
            // the calibration's state is kept.
            const QString tenutoDetto = banco->box.mostrati[2].testo;
            EXPECT_TRUE(tenutoDetto.startsWith(Voce(138) + QStringLiteral("\r\n- "))) << tenutoDetto.toStdString();
            EXPECT_FALSE(tenutoDetto.contains(Voce(88))) << tenutoDetto.toStdString();
            EXPECT_TRUE(tenutoDetto.contains(Voce(139))) << tenutoDetto.toStdString();
            const QString lasciato = banco->box.mostrati[1].testo.section(QStringLiteral("\r\n\r\n"), 0, 0);
            const QString elenco = lasciato.mid(Voce(56).size() + 2);
            EXPECT_TRUE(elenco.startsWith(QStringLiteral("- "))) << lasciato.toStdString();
            EXPECT_TRUE(tenutoDetto.contains(Voce(138) + QStringLiteral("\r\n") + elenco + QStringLiteral("\r\n\r\n")))
                << "the same items named: " << tenutoDetto.toStdString();
            EXPECT_FALSE(RipristinoTaraturaDovuto());
            EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
            EXPECT_TRUE(banco->box.mostrati[1].testo.contains(QStringLiteral("- "))); // what is left, named
            const QStringList tenuti = VociTune(QStringLiteral("RipTun-kept-*"));
            ASSERT_EQ(tenuti.size(), 1);
            EXPECT_TRUE(banco->box.mostrati[2].testo.contains(
                QDir::toNativeSeparators(dir.filePath(QStringLiteral("Tune/") + tenuti[0]))));
            EXPECT_EQ(LeggiFileProva(dir.filePath(QStringLiteral("Tune/") + tenuti[0])), record);
        } else {
            ASSERT_EQ(banco->box.mostrati.size(), 3u);
            for (std::size_t i = 0; i < 2; ++i) {
                EXPECT_TRUE(banco->box.mostrati[i].testo.startsWith(Voce(56)));
                EXPECT_TRUE(banco->box.mostrati[i].testo.contains(Voce(74)));
            }
            EXPECT_TRUE(banco->box.mostrati[2].testo.startsWith(Voce(125)));
            EXPECT_FALSE(RipristinoTaraturaDovuto());
            const IstantaneaEcu dopo = Istantanea(ecu());
            EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
        }
        banco.reset();
        TearDown();
    }
}

// A closing step the ECU refuses while it answers: the run names it and asks
// for the search at once, whose restore finishes the step.
TEST_F(RipristinoTaratura, AClosingStepRefusedWhileTheEcuAnswersIsFinishedByTheSearchThatFollows)
{
    AvviaBanco();
    // The re-centred pressure table (the second message-9 write, after
    // phase 2's) is refused once.
    ASSERT_TRUE(ecu().addFault(QStringLiteral("cmd=0x3B nth=2 status=0x03 once")));
    EseguiRun();
    EXPECT_TRUE(MappaTaraturaScritta);
    EXPECT_EQ(PassiChiusuraMancantiTaratura, QStringList{PassoChiusuraPressione});
    EXPECT_TRUE(TestoEsito().startsWith(Voce(60))) << TestoEsito().toStdString();
    EXPECT_EQ(FlagRicercaEcu, 1);
    ASSERT_TRUE(RipristinoTaraturaDovuto());
    const QByteArray mappa = ecu().ram().map;
    banco->box.mostrati.clear();
    TickDiRicerca();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_EQ(banco->box.mostrati[0].testo, Voce(127));
    EXPECT_FALSE(RipristinoTaraturaDovuto());
    EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
    EXPECT_EQ(ecu().get(9, Messaggi[MsgCompPressione].NumeroCampi() - 2), 1);
    EXPECT_EQ(ecu().ram().map, mappa); // the new map stands
}

// Every key at 0, very large and negative: refused at Start (naming the file,
// the line and the key), or the run goes to its end; Esc ends a run within
// seconds of virtual time whatever it is doing.
TEST_F(RipristinoTaratura, ExtremeParametersAreRefusedOrTheRunEndsAndEscAlwaysEndsIt)
{
    const QString valori[] = {QStringLiteral("0"), QStringLiteral("99999999999"), QStringLiteral("-1")};
    int rifiutati = 0, eseguiti = 0, fermatiConEsc = 0;
    for (const QString& chiave : ChiaviParametriTaratura())
        for (const QString& valore : valori) {
            SCOPED_TRACE((chiave + QLatin1Char('=') + valore).toStdString());
            Ricomincia();
            CambiaParametro(chiave, valore);
            QString errore;
            if (!CaricaParametriTaratura(PathParaTun, errore)) {
                ++rifiutati;
                EXPECT_TRUE(errore.contains(PathParaTun)) << errore.toStdString();
                EXPECT_TRUE(errore.contains(QLatin1Char('"') + chiave + QLatin1Char('"'))) << errore.toStdString();
                EXPECT_TRUE(errore.contains(Voce(49) + QLatin1Char(' '))) << errore.toStdString();
                TearDown();
                continue;
            }
            ++eseguiti;
            AvviaBanco();
            ASSERT_TRUE(CaricaParametriTaratura(PathParaTun, errore)); // as the page's Start
            // Every other run gets Esc at some moment of its first half
            // minute; the others after five minutes, which no run that can
            // end by itself needs. After Esc a run has ten seconds (its
            // write-back and the blinking included).
            const double dopo = (eseguiti % 2) ? (5 + eseguiti % 25) * 1e6 : 300e6;
            const double esc = banco->orologio.Usec() + dopo;
            double premuto = -1;
            limiteUsec = esc + 10e6;
            // Esc pressed by the clock: whatever the run waits for then.
            class OrologioEsc : public Orologio {
            public:
                OrologioEsc(Orologio& o, double e, double& p) : dentro(o), esc(e), premuto(p) {}
                double Usec() override { return dentro.Usec(); }
                // Esc comes at its time, inside whatever wait runs then:
                // the wait ends there, as the real one is woken.
                void AttendiFino(double s) override
                {
                    dentro.AttendiFino(premuto < 0 && s > esc ? std::min(s, esc + 1) : s);
                    if (premuto < 0 && dentro.Usec() > esc) {
                        premuto = dentro.Usec();
                        AnnullaTaratura = true;
                    }
                }
                Orologio& dentro;
                double esc;
                double& premuto;
            } orologioEsc(*sorvegliato, esc, premuto);
            ImpostaOrologio(&orologioEsc);
            ChiudiLogTaratura();
            PremiOk();
            EscSuRichiesta();
            AnnullaTaratura = false;
            StatoComunicazione = 7;
            EseguiTaratura();
            EXPECT_EQ(StatoComunicazione, 2);
            if (premuto >= 0) {
                ++fermatiConEsc;
                EXPECT_LT(banco->orologio.Usec() - premuto, 10e6);
            }
            ImpostaOrologio(sorvegliato.get());
            suTesto = nullptr;
            suVisibile = nullptr;
            banco.reset();
            TearDown();
        }
    EXPECT_GT(rifiutati, 0);
    EXPECT_GT(eseguiti, 0);
    EXPECT_GT(fermatiConEsc, 0);
    std::printf("[ extremes ] %d refused, %d run, %d ended with Esc\n", rifiutati, eseguiti, fermatiConEsc);
}

// The ECU commands of the trace from step `da` on (pipe command 6 only).
std::vector<int> ComandiEcuDa(const BancoSim& banco, std::size_t da)
{
    std::vector<int> v;
    const std::vector<PassoPipe> passi = Passi(banco);
    for (std::size_t i = da; i < passi.size(); ++i)
        if (passi[i].pipe == 6)
            v.push_back(passi[i].ecu);
    return v;
}

// The file's place taken by a folder: a save is refused even to root, as a
// full disk or a file held by another program refuses it.
void CartellaAlPostoDelFile()
{
    QFile::remove(PathRipristinoTaratura());
    ASSERT_TRUE(QDir().mkpath(PathRipristinoTaratura()));
}

// At each save point of the run the record cannot be saved: the run writes
// nothing more into the ECU, puts back what it wrote (the whole car is as
// before) and says why in one box, naming the file and the reason.
TEST_F(RipristinoTaratura, ARecordThatCannotBeSavedStopsTheRunAndPutsBackWhatItWrote)
{
    using P = PuntoSalvataggioTaratura;
    struct Caso {
        const char* nome;
        P punto;
        int fase;
    };
    const Caso casi[] = {
        {"phase 2, before its first write", P::Copie, 2},
        {"after phase 2", P::DopoFase, 2},
        {"after phase 3", P::DopoFase, 3},
        {"after phase 4", P::DopoFase, 4},
        {"after phase 5", P::DopoFase, 5},
        {"phase 6, before the map", P::PrimaDellaMappa, 6},
        {"phase 6, the map written, before the closing steps", P::PrimaDellaChiusura, 6},
    };
    const QString motivo = QString::fromLocal8Bit(std::strerror(EISDIR));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Ricomincia();
        AvviaBanco();
        const IstantaneaEcu prima = Istantanea(ecu());
        const std::array<QByteArray, 4> adattivePrima = ecu().ram().adaptive;
        const sim::Memory nvPrima = ecu().nv(); // what the ECU keeps over a restart
        std::size_t passoDelGuasto = 0;
        bool fatto = false;
        PrimaDelSalvataggioTaratura = [&](P punto) {
            if (fatto || punto != c.punto || FaseTaratura != c.fase)
                return;
            fatto = true;
            passoDelGuasto = Passi(*banco).size();
            CartellaAlPostoDelFile();
        };
        banco->box.mostrati.clear();
        EseguiRun();
        PrimaDelSalvataggioTaratura = nullptr;
        ASSERT_TRUE(fatto);

        // Said once, in a box: the file, the reason, what became of the car.
        ASSERT_EQ(banco->box.mostrati.size(), 1u);
        const QString detto = banco->box.mostrati[0].testo;
        EXPECT_TRUE(detto.startsWith(Voce(81))) << detto.toStdString();
        EXPECT_TRUE(detto.contains(QDir::toNativeSeparators(PathRipristinoTaratura()))) << detto.toStdString();
        EXPECT_TRUE(detto.contains(motivo)) << detto.toStdString();
        EXPECT_TRUE(detto.contains(c.punto == P::Copie ? Voce(82) : Voce(68))) << detto.toStdString();
        EXPECT_FALSE(detto.contains(Voce(67))) << "the map was never cut";
        EXPECT_TRUE(Log().contains("Pending-restore file not saved"));

        // The run's next write never came.
        const std::vector<int> dopoIlGuasto = ComandiEcuDa(*banco, passoDelGuasto);
        auto inviato = [&](int comando) {
            return std::find(dopoIlGuasto.begin(), dopoIlGuasto.end(), comando) != dopoIlGuasto.end();
        };
        if (c.punto == P::Copie) {
            for (int scrittura : {0x10, 0x11, 0x3B, 0x6F, 0x13})
                EXPECT_FALSE(inviato(scrittura)) << "command " << scrittura;
        } else if (c.punto == P::DopoFase) {
            EXPECT_EQ(FaseTaratura, c.fase) << "the next phase did not start";
        } else if (c.punto == P::PrimaDellaMappa) {
            EXPECT_FALSE(inviato(0x13)) << "no map chunk";
        } else {
            EXPECT_FALSE(inviato(0x14)) << "no closing step";
        }

        // The whole car as before, nothing due, the folder left where it was.
        const IstantaneaEcu dopo = Istantanea(ecu());
        EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
        EXPECT_EQ(ecu().ram().adaptive, adattivePrima);
        EXPECT_EQ(ecu().nv().msg, nvPrima.msg);
        EXPECT_EQ(ecu().nv().map, nvPrima.map);
        EXPECT_EQ(ecu().nv().mapBlock, nvPrima.mapBlock);
        EXPECT_EQ(ecu().nv().adaptive, nvPrima.adaptive);
        EXPECT_EQ(MappaInByte(MappaCorrezione), prima.mappa);
        EXPECT_FALSE(RipristinoTaraturaInAttesa());
        EXPECT_EQ(FlagRicercaEcu, 0);
        EXPECT_TRUE(QFileInfo(PathRipristinoTaratura()).isDir());
        EXPECT_TRUE(ChiusuraConfermataTaratura()) << "nothing due: no question";
        banco.reset();
        TearDown();
    }
}

// The ECU lost in phase 5 while the record cannot be saved: the run says so
// in a box, the close question promises no restore (it says the car is not
// put back and why), and at the next start the folder in the file's place is
// said and set aside; the next run saves its record again.
TEST_F(RipristinoTaratura, WithTheRecordNotOnDiskTheCloseDoesNotPromiseARestore)
{
    AvviaBanco();
    bool fatto = false;
    banco->box.mostrati.clear();
    EseguiRun([&](const QString& c, const QString&) {
        if (!fatto && FaseTaratura == 5 && c == QLatin1String("LblCalStep")) {
            fatto = true;
            CartellaAlPostoDelFile();
            ecu().unplug();
        }
    });
    ASSERT_TRUE(fatto);
    ASSERT_TRUE(RipristinoTaraturaDovuto());
    const QString motivo = QString::fromLocal8Bit(std::strerror(EISDIR));
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    const QString detto = banco->box.mostrati[0].testo;
    EXPECT_TRUE(detto.contains(Voce(69))) << detto.toStdString();
    EXPECT_TRUE(detto.contains(Voce(83))) << detto.toStdString();
    EXPECT_TRUE(detto.contains(motivo)) << detto.toStdString();
    EXPECT_TRUE(detto.contains(Voce(85))) << detto.toStdString();

    banco->box.mostrati.clear();
    banco->box.risposte = {QMessageBox::Yes};
    EXPECT_TRUE(ChiusuraConfermataTaratura());
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    const QString domanda = banco->box.mostrati[0].testo;
    EXPECT_TRUE(domanda.startsWith(Voce(58))) << domanda.toStdString();
    EXPECT_FALSE(domanda.contains(Voce(70))) << "no restore promised";
    EXPECT_TRUE(domanda.contains(Voce(83)) && domanda.contains(Voce(84))) << domanda.toStdString();
    EXPECT_TRUE(domanda.contains(QDir::toNativeSeparators(PathRipristinoTaratura()))) << domanda.toStdString();
    EXPECT_TRUE(domanda.contains(motivo)) << domanda.toStdString();

    // Started again: the folder is said at the connection and set aside.
    const IstantaneaEcu cambiata = Istantanea(ecu());
    Riavvia();
    EXPECT_FALSE(RipristinoTaraturaInAttesa());
    EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
    ASSERT_EQ(FileRipristinoDaAvvisare().size(), 1);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Tune/") + FileRipristinoDaAvvisare()[0])).isDir());
    banco->box.mostrati.clear();
    TickDiRicerca();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    // A folder holds no values and names no car: said for what it is.
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(128))) << banco->box.mostrati[0].testo.toStdString();
    EXPECT_TRUE(banco->box.mostrati[0].testo.contains(QStringLiteral(" (") + Voce(129) + QLatin1Char(')')));
    EXPECT_FALSE(banco->box.mostrati[0].testo.contains(Voce(80))) << "nothing to set back by hand";
    EXPECT_TRUE(Istantanea(ecu()) == cambiata) << "nothing written";

    // The next run keeps its record again and puts the car back itself.
    Rileggi();
    bool esc = false;
    EseguiRun([&](const QString& c, const QString&) {
        if (!esc && FaseTaratura == 3 && c == QLatin1String("LblCalStep")) {
            esc = true;
            EXPECT_TRUE(QFileInfo(PathRipristinoTaratura()).isFile());
            AnnullaTaratura = true;
        }
    });
    EXPECT_TRUE(esc);
    EXPECT_FALSE(RipristinoTaraturaInAttesa());
}

// The case: a folder in place of the file when the program starts,
// the line lost at the second map chunk. The folder is said and set aside
// at once, so the run keeps its record: the close promises the restore
// truthfully, and at the next start it is offered and puts the whole car back.
TEST_F(RipristinoTaratura, AFolderInTheFilesPlaceAtTheStartIsSetAsideAndTheRestoreIsKept)
{
    CartellaAlPostoDelFile();
    Riavvia();
    ASSERT_EQ(FileRipristinoDaAvvisare().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
    AvviaBanco();
    const IstantaneaEcu prima = Istantanea(ecu());
    banco->box.mostrati.clear();
    TickDiRicercaCompleta();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(128)));

    ASSERT_TRUE(ecu().addFault(QStringLiteral("cmd=0x13 nth=2 unplug")));
    banco->box.mostrati.clear();
    EseguiRun();
    EXPECT_TRUE(banco->box.mostrati.empty());
    ASSERT_TRUE(RipristinoTaraturaDovuto());
    EXPECT_TRUE(QFileInfo(PathRipristinoTaratura()).isFile());
    banco->box.risposte = {QMessageBox::Yes};
    EXPECT_TRUE(ChiusuraConfermataTaratura());
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.contains(Voce(70)));

    Riavvia();
    ASSERT_TRUE(RipristinoTaraturaInAttesa());
    banco->box.mostrati.clear();
    banco->box.risposte = {QMessageBox::Yes};
    TickDiRicercaCompleta();
    ASSERT_EQ(banco->box.mostrati.size(), 2u) << "the folder was said already";
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73)));
    EXPECT_TRUE(banco->box.mostrati[1].testo.startsWith(Voce(125)));
    const IstantaneaEcu dopo = Istantanea(ecu());
    EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
    EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
}

// A refused file is said at every start until its box is answered: a
// program that ends before the connection, or whose box is taken away
// unanswered, says it again; once answered, never again. The box says what
// the file holds and what to put back by hand.
TEST_F(RipristinoTaratura, ARefusedFileIsSaidAgainAtEachStartUntilTheFitterHasSeenIt)
{
    AvviaBanco();
    ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
    QFile f(PathRipristinoTaratura());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray intatto = f.readAll();
    f.close();
    const QByteArray tagliato = intatto.left(intatto.size() / 2);
    ScriviFileProva(PathRipristinoTaratura(), tagliato);
    const IstantaneaEcu lasciata = Istantanea(ecu());

    Riavvia(); // the program ends before any connection
    ASSERT_EQ(FileRipristinoDaAvvisare().size(), 1);
    const QString daParte = FileRipristinoDaAvvisare()[0];
    Riavvia();
    EXPECT_EQ(FileRipristinoDaAvvisare(), QStringList{daParte}) << "not said yet";

    // Said, but the box went unanswered (the program ended under it).
    banco->box.mostrati.clear();
    banco->box.risposte = {QMessageBox::NoButton};
    TickDiRicerca();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    Riavvia();
    banco->box.mostrati.clear();
    TickDiRicerca();
    ASSERT_EQ(banco->box.mostrati.size(), 1u) << "said again";
    const QString detto = banco->box.mostrati[0].testo;
    EXPECT_TRUE(detto.startsWith(Voce(79))) << detto.toStdString();
    EXPECT_TRUE(detto.contains(QDir::toNativeSeparators(PathRipristinoTaratura()) + QStringLiteral(" -> ")))
        << detto.toStdString();
    EXPECT_TRUE(detto.contains(daParte)) << detto.toStdString();
    EXPECT_TRUE(detto.contains(Voce(80) + QStringLiteral("\r\n- "))) << detto.toStdString();

    // Answered: not said again, in this session or the next.
    banco->box.mostrati.clear();
    TickDiRicerca();
    EXPECT_TRUE(banco->box.mostrati.empty());
    Riavvia();
    TickDiRicerca();
    EXPECT_TRUE(banco->box.mostrati.empty());
    EXPECT_TRUE(FileRipristinoDaAvvisare().isEmpty());
    QFile kept(dir.filePath(QStringLiteral("Tune/") + daParte));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), tagliato) << "kept aside byte for byte";
    EXPECT_TRUE(Istantanea(ecu()) == lasciata) << "nothing written";
}

// The line lost during the map write; the program started again. A No to
// the restore offered drops nothing: the record stays byte for byte (the
// box names it), the close says the restore waits, and it is asked again at
// the next connection. Kept instead (the calibration's state), the car's
// block leaves the record for a file of its own, named, in the record's own
// form: renamed back, it is offered again and puts the whole car back.
TEST_F(RipristinoTaratura, ANoToTheRestoreNeverDropsItsRecord)
{
    for (const bool altraInAttesa : {false, true}) {
        SCOPED_TRACE(altraInAttesa ? "another car's restore waits in the record too" : "this car's restore alone");
        Ricomincia();
        AvviaBanco();
        const IstantaneaEcu prima = Istantanea(ecu());
        const qint64 matricola = *ecu().get(MsgProduzione, 0);
        ASSERT_TRUE(ecu().addFault(QStringLiteral("cmd=0x13 nth=2 unplug")));
        EseguiRun();
        ASSERT_TRUE(RipristinoTaraturaDovuto());
        std::vector<RipristinoAuto> blocchi;
        QString motivo;
        ASSERT_TRUE(LeggiFileRipristino(Record(), blocchi, motivo)) << motivo.toStdString();
        ASSERT_EQ(blocchi.size(), 1u);
        const QByteArray soloQuesta = TestoFileRipristino(blocchi);
        if (altraInAttesa) {
            RipristinoAuto altra = blocchi.front();
            altra.Identita[0] += 1;
            blocchi.push_back(altra);
            ASSERT_TRUE(ScriviFileProva(PathRipristinoTaratura(), TestoFileRipristino(blocchi)));
        }
        const QByteArray record = Record();
        ASSERT_TRUE(record.contains("[MAP]"));
        const IstantaneaEcu cambiata = Istantanea(ecu());
        ASSERT_FALSE(cambiata == prima);
        Riavvia();
        ASSERT_TRUE(RipristinoTaraturaDovuto());

        // Offered: No. The record stays; the box names it and asks whether
        // to keep the calibration's state instead (Enter: No).
        banco->box.mostrati.clear();
        banco->box.risposte = {QMessageBox::No, QMessageBox::No};
        TickDiRicerca();
        ASSERT_EQ(banco->box.mostrati.size(), 2u);
        EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73)));
        const RichiestaBox dopoNo = banco->box.mostrati[1];
        EXPECT_TRUE(dopoNo.testo.startsWith(Voce(56))) << dopoNo.testo.toStdString();
        EXPECT_TRUE(dopoNo.testo.contains(QStringLiteral("- ") + Voce(66))) << "the map, named";
        EXPECT_TRUE(dopoNo.testo.contains(Voce(86) + QStringLiteral("\r\n")
                                          + QDir::toNativeSeparators(PathRipristinoTaratura())))
            << dopoNo.testo.toStdString();
        EXPECT_TRUE(dopoNo.testo.endsWith(Voce(87))) << dopoNo.testo.toStdString();
        EXPECT_EQ(dopoNo.pulsanti, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(dopoNo.predefinito, QMessageBox::No);
        EXPECT_EQ(Record(), record) << "the record byte for byte";
        EXPECT_TRUE(RipristinoTaraturaDovuto());
        EXPECT_TRUE(Istantanea(ecu()) == cambiata) << "nothing written";

        // The close says the restore waits.
        banco->box.mostrati.clear();
        banco->box.risposte = {QMessageBox::No};
        EXPECT_FALSE(ChiusuraConfermataTaratura());
        ASSERT_EQ(banco->box.mostrati.size(), 1u);
        EXPECT_TRUE(banco->box.mostrati[0].testo.contains(Voce(70))) << banco->box.mostrati[0].testo.toStdString();

        // The next connection, in this session: asked again; No, then kept.
        banco->box.mostrati.clear();
        banco->box.risposte = {QMessageBox::No, QMessageBox::Yes};
        TickDiRicerca();
        ASSERT_EQ(banco->box.mostrati.size(), 3u);
        EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73)));
        EXPECT_TRUE(banco->box.mostrati[1].testo.endsWith(Voce(87)));
        const QString detto = banco->box.mostrati[2].testo;
        EXPECT_TRUE(detto.startsWith(Voce(88))) << detto.toStdString();
        const QStringList tenuti = VociTune(QStringLiteral("RipTun-kept-*"));
        ASSERT_EQ(tenuti.size(), 1);
        EXPECT_TRUE(tenuti[0].startsWith(QStringLiteral("RipTun-kept-") + QString::number(matricola) + QLatin1Char('-')))
            << tenuti[0].toStdString();
        const QString tenuto = dir.filePath(QStringLiteral("Tune/") + tenuti[0]);
        EXPECT_TRUE(detto.endsWith(QDir::toNativeSeparators(tenuto))) << detto.toStdString();
        EXPECT_EQ(LeggiFileProva(tenuto), soloQuesta) << "this car's block, whole, in the record's form";
        EXPECT_FALSE(RipristinoTaraturaDovuto());
        EXPECT_TRUE(Istantanea(ecu()) == cambiata) << "nothing written";
        EXPECT_TRUE(FileRipristinoDaAvvisare().isEmpty()) << "kept by the fitter, not refused";
        if (altraInAttesa) {
            std::vector<RipristinoAuto> resto;
            ASSERT_TRUE(LeggiFileRipristino(Record(), resto, motivo)) << motivo.toStdString();
            ASSERT_EQ(resto.size(), 1u);
            EXPECT_EQ(resto[0].Identita[0], matricola + 1);
        } else {
            EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
        }

        // Not offered again, in this session or the next.
        Riavvia();
        banco->box.mostrati.clear();
        TickDiRicerca();
        for (const RichiestaBox& b : banco->box.mostrati)
            EXPECT_FALSE(b.testo.startsWith(Voce(73))) << b.testo.toStdString();
        EXPECT_EQ(banco->box.mostrati.size(), altraInAttesa ? 1u : 0u) << "only the other car's restore is said";
        EXPECT_EQ(RipristinoTaraturaInAttesa(), altraInAttesa);

        if (!altraInAttesa) {
            // The kept file is a record: renamed back, it is offered again.
            ASSERT_TRUE(QFile::rename(tenuto, PathRipristinoTaratura()));
            Riavvia();
            banco->box.mostrati.clear();
            banco->box.risposte = {QMessageBox::Yes};
            TickDiRicerca();
            // The question, then the box that says the car was put back.
            ASSERT_EQ(banco->box.mostrati.size(), 2u);
            EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73)));
            const IstantaneaEcu dopo = Istantanea(ecu());
            EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);
            EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
        }
        for (const QString& t : VociTune(QStringLiteral("RipTun-kept-*")))
            QFile::remove(dir.filePath(QStringLiteral("Tune/") + t));
        banco.reset();
        TearDown();
    }
}

// Car A's restore waits in the record; car B is calibrated while from one
// save point on no new record file can be made (its temporary name taken, as
// a full disk refuses one). B's run stops and puts B back (or ends, after its
// last save), and the block B had on disk is dropped from the record in the
// record's own place. B, changed by hand since, is never offered nor
// written, in this session or after a restart; A's restore is. When the
// record cannot be rewritten in its place either, a box names B, the file
// and the reason, and B is not offered while the program runs.
TEST_F(RipristinoTaratura, ACarDoneWithIsNeverOfferedAgainWhenItsBlockCannotBeDroppedAsUsual)
{
    using P = PuntoSalvataggioTaratura;
    struct Caso {
        const char* nome;
        P punto;
        int fase;
        bool sulPosto; // the record can be rewritten in its own place
    };
    const Caso casi[] = {
        {"phase 2, before its first write", P::Copie, 2, true},
        {"after phase 2", P::DopoFase, 2, true},
        {"after phase 3", P::DopoFase, 3, true},
        {"after phase 4", P::DopoFase, 4, true},
        {"after phase 5", P::DopoFase, 5, true},
        {"phase 6, before the map", P::PrimaDellaMappa, 6, true},
        {"phase 6, the map written, before the closing steps", P::PrimaDellaChiusura, 6, true},
        {"after phase 6", P::DopoFase, 6, true},
        {"phase 6, before the closing steps, not in its place either", P::PrimaDellaChiusura, 6, false},
        {"after phase 6, not in its place either", P::DopoFase, 6, false},
    };
    const QString temporaneo = PathRipristinoTaratura() + QStringLiteral(".new");
    const QString sulPostoNo = QString::fromLocal8Bit(std::strerror(EROFS));
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Ricomincia();
        AvviaBanco();
        const std::shared_ptr<sim::SimEcu> autoA = ecu_;
        const IstantaneaEcu primaA = Istantanea(*autoA);
        ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
        const QByteArray soloA = Record();
        const qint64 matricolaA = *autoA->get(MsgProduzione, 0);

        auto autoB = AltraAuto(matricolaA + 1);
        banco->box.mostrati.clear();
        TickDiRicercaCompleta();
        ASSERT_EQ(banco->box.mostrati.size(), 1u);
        EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(71)));
        const IstantaneaEcu primaB = Istantanea(*autoB);
        const std::array<int32_t, 4> identitaB = IdentitaEcuCorrente();

        bool fatto = false;
        PrimaDelSalvataggioTaratura = [&](P punto) {
            if (fatto || punto != c.punto || FaseTaratura != c.fase)
                return;
            fatto = true;
            ASSERT_TRUE(QDir().mkpath(temporaneo));
        };
        if (!c.sulPosto)
            RiscritturaSulPostoTaratura = [&](const QString&, const QByteArray&, QString* errore) {
                if (errore)
                    *errore = sulPostoNo;
                return false;
            };
        banco->box.mostrati.clear();
        EseguiRun();
        PrimaDelSalvataggioTaratura = nullptr;
        ASSERT_TRUE(fatto);
        ASSERT_TRUE(QFileInfo(temporaneo).isDir()) << "still no new file can be made";

        // B back as it was, or calibrated to its end; only A's restore is due.
        if (c.punto == P::DopoFase && c.fase == 6) {
            EXPECT_TRUE(MappaTaraturaScritta);
        } else {
            const IstantaneaEcu dopoB = Istantanea(*autoB);
            EXPECT_TRUE(dopoB == primaB) << Descrivi(primaB, dopoB);
        }
        const std::vector<RipristinoAuto> dovuti = RipristiniDovuti();
        ASSERT_EQ(dovuti.size(), 1u);
        EXPECT_EQ(dovuti[0].Identita[0], matricolaA);
        bool nominato = false;
        for (const RichiestaBox& b : banco->box.mostrati)
            if (b.testo.contains(Voce(90))) {
                nominato = true;
                EXPECT_TRUE(b.testo.contains(TestoIdentita(identitaB))) << b.testo.toStdString();
                EXPECT_TRUE(b.testo.contains(QDir::toNativeSeparators(PathRipristinoTaratura()))) << b.testo.toStdString();
                EXPECT_TRUE(b.testo.contains(QString::fromLocal8Bit(std::strerror(EISDIR)))) << b.testo.toStdString();
                EXPECT_TRUE(b.testo.contains(sulPostoNo)) << b.testo.toStdString();
                EXPECT_TRUE(b.testo.contains(Voce(91))) << b.testo.toStdString();
            }
        if (c.sulPosto) {
            EXPECT_EQ(Record(), soloA) << "B's block dropped in the record's own place";
            EXPECT_FALSE(nominato);
        } else {
            EXPECT_TRUE(nominato) << "B's block left in the record, said";
        }

        // B changed by hand since (message 9 field 8).
        autoB->setField(MsgCompPressione, 8, *autoB->get(MsgCompPressione, 8) == 1000 ? 1001 : 1000);
        const IstantaneaEcu aMano = Istantanea(*autoB);
        for (const bool riavvio : {false, true}) {
            if (riavvio && !c.sulPosto)
                break; // the record still holds B's block: said above
            SCOPED_TRACE(riavvio ? "after a restart" : "in this session");
            if (riavvio)
                Riavvia();
            banco->box.mostrati.clear();
            TickDiRicercaCompleta();
            // A's restore waiting is told to B once a start: B heard it at its
            // first connection of this session.
            ASSERT_EQ(banco->box.mostrati.size(), riavvio ? 1u : 0u);
            if (riavvio)
                EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(71))) << banco->box.mostrati[0].testo.toStdString();
            const IstantaneaEcu oraB = Istantanea(*autoB);
            EXPECT_TRUE(oraB == aMano) << Descrivi(aMano, oraB);
        }

        // A again: offered and put back whole.
        RiscritturaSulPostoTaratura = nullptr;
        ecu_ = autoA;
        banco->box.mostrati.clear();
        banco->box.risposte = {QMessageBox::Yes};
        TickDiRicercaCompleta();
        ASSERT_GE(banco->box.mostrati.size(), 1u);
        EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(73))) << banco->box.mostrati[0].testo.toStdString();
        const IstantaneaEcu dopoA = Istantanea(*autoA);
        EXPECT_TRUE(dopoA == primaA) << Descrivi(primaA, dopoA);
        EXPECT_FALSE(RipristinoTaraturaInAttesa());
        EXPECT_FALSE(QFileInfo::exists(PathRipristinoTaratura()));
        QDir(temporaneo).removeRecursively();
        banco.reset();
        TearDown();
    }
}

// Not a file in the record's place at the start: a named pipe (whose open
// would wait for a writer), a link to nothing, a link to an intact record.
// Refused before it is opened, moved aside as it is, said at the connection
// (once answered, never again), and nothing written into the car.
TEST_F(RipristinoTaratura, AnythingButAFileInTheRecordsPlaceIsRefusedKeptAsideAndSaid)
{
    enum Cosa { Pipe, LinkANulla, LinkAUnRecord, CartellaVuota };
    const char* nomi[] = {"a named pipe", "a link to nothing", "a link to an intact record", "an empty folder"};
    const int genere[] = {131, 130, 130, 129};
    for (const Cosa cosa : {Pipe, LinkANulla, LinkAUnRecord, CartellaVuota}) {
        SCOPED_TRACE(nomi[cosa]);
        Ricomincia();
        AvviaBanco();
        const IstantaneaEcu prima = Istantanea(ecu());
        const QByteArray percorso = QFile::encodeName(PathRipristinoTaratura());
        const QString altrove = dir.filePath(QStringLiteral("record.txt"));
        RipristinoAuto r;
        r.Identita = IdentitaEcuCorrente();
        r.Copia2 = Messaggi[MsgStato];
        r.Copia3 = Messaggi[MsgConfigurazione];
        r.Copia9 = Messaggi[MsgCompPressione];
        const QByteArray record = TestoFileRipristino({r});
        switch (cosa) {
        case Pipe: ASSERT_EQ(::mkfifo(percorso.constData(), 0600), 0) << std::strerror(errno); break;
        case LinkANulla: ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing/here.txt")), PathRipristinoTaratura())); break;
        case LinkAUnRecord:
            ASSERT_TRUE(ScriviFileProva(altrove, record));
            ASSERT_TRUE(QFile::link(altrove, PathRipristinoTaratura()));
            break;
        case CartellaVuota: ASSERT_TRUE(QDir().mkpath(PathRipristinoTaratura())); break;
        }
        Riavvia(); // returns: nothing waits for a writer
        EXPECT_FALSE(RipristinoTaraturaInAttesa());
        struct stat st;
        EXPECT_NE(::lstat(percorso.constData(), &st), 0) << "moved out of the record's place";
        const QStringList via = FileRipristinoDaAvvisare();
        ASSERT_EQ(via.size(), 1);
        const QByteArray messo = QFile::encodeName(dir.filePath(QStringLiteral("Tune/") + via[0]));
        ASSERT_EQ(::lstat(messo.constData(), &st), 0);
        EXPECT_TRUE(cosa == Pipe ? S_ISFIFO(st.st_mode) : cosa == CartellaVuota ? S_ISDIR(st.st_mode) : S_ISLNK(st.st_mode))
            << "kept aside as it is";

        // The list of notices seen is written atomically too: a pipe at its
        // temporary name neither holds the notice up nor keeps it from
        // being noted.
        const QByteArray vistiNuovo =
            QFile::encodeName(dir.filePath(QStringLiteral("Tune/RipTun-seen.txt.new")));
        ::unlink(vistiNuovo.constData());
        ASSERT_EQ(::mkfifo(vistiNuovo.constData(), 0600), 0) << std::strerror(errno);
        banco->box.mostrati.clear();
        TickDiRicerca();
        ASSERT_EQ(banco->box.mostrati.size(), 1u);
        const QString detto = banco->box.mostrati[0].testo;
        // Said for what it is: no values, no car, nothing to set back.
        EXPECT_TRUE(detto.startsWith(Voce(128))) << detto.toStdString();
        EXPECT_FALSE(detto.contains(Voce(79))) << detto.toStdString();
        EXPECT_FALSE(detto.contains(Voce(80))) << detto.toStdString();
        EXPECT_TRUE(detto.contains(QDir::toNativeSeparators(PathRipristinoTaratura()) + QStringLiteral(" -> ")
                                   + QDir::toNativeSeparators(dir.filePath(QStringLiteral("Tune/") + via[0]))
                                   + QStringLiteral(" (") + Voce(genere[cosa]) + QLatin1Char(')')))
            << detto.toStdString();
        const IstantaneaEcu dopo = Istantanea(ecu());
        EXPECT_TRUE(dopo == prima) << Descrivi(prima, dopo);

        // Answered: not said again at the next start.
        Riavvia();
        EXPECT_TRUE(FileRipristinoDaAvvisare().isEmpty());
        banco->box.mostrati.clear();
        TickDiRicerca();
        EXPECT_TRUE(banco->box.mostrati.empty());
        if (cosa == LinkAUnRecord)
            EXPECT_EQ(LeggiFileProva(altrove), record) << "what the link named is untouched";
        banco.reset();
        TearDown();
    }
}

// Enter pressed on every box: the button the box gives Enter (its own first
// Yes or OK when it names none).
QMessageBox::StandardButton Invio(const RichiestaBox& b)
{
    if (b.predefinito != QMessageBox::NoButton)
        return b.predefinito;
    return (b.pulsanti & QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
}

// A named pipe, a link to another file, a link to nothing or a stale file at
// the record's temporary name ("RipTun.txt.new") when a save point comes:
// the save neither waits (the run goes on and ends) nor writes through the
// link (the other file keeps its bytes); the record is saved, a regular file.
TEST_F(RipristinoTaratura, WhateverLiesAtTheTemporaryNameASaveNeitherWaitsNorWritesThroughIt)
{
    using P = PuntoSalvataggioTaratura;
    enum Cosa { Pipe, LinkAUnFile, LinkANulla, FileRimasto };
    const char* nomi[] = {"a named pipe", "a link to another file", "a link to nothing", "a stale file"};
    struct Caso {
        P punto;
        int fase;
    };
    const Caso punti[] = {{P::Copie, 2}, {P::PrimaDellaMappa, 6}};
    for (const Caso& c : punti)
        for (const Cosa cosa : {Pipe, LinkAUnFile, LinkANulla, FileRimasto}) {
            SCOPED_TRACE(std::string(nomi[cosa]) + ", phase " + std::to_string(c.fase));
            Ricomincia();
            AvviaBanco();
            const QString nuovo = PathRipristinoTaratura() + QStringLiteral(".new");
            ::unlink(QFile::encodeName(nuovo).constData()); // whatever a case before left there
            const QString altro = dir.filePath(QStringLiteral("someone-elses.txt"));
            ASSERT_TRUE(ScriviFileProva(altro, "not the record's"));
            bool messo = false, salvato = false;
            PrimaDelSalvataggioTaratura = [&](P punto) {
                if (messo) {
                    // The save after it: the record was saved as a file.
                    if (!salvato) {
                        std::vector<RipristinoAuto> blocchi;
                        QString motivo;
                        salvato = QFileInfo(PathRipristinoTaratura()).isFile() && !QFileInfo(PathRipristinoTaratura()).isSymLink()
                                  && LeggiFileRipristino(Record(), blocchi, motivo) && blocchi.size() == 1;
                    }
                    return;
                }
                if (punto != c.punto || FaseTaratura != c.fase)
                    return;
                messo = true;
                const QByteArray n = QFile::encodeName(nuovo);
                switch (cosa) {
                case Pipe: ASSERT_EQ(::mkfifo(n.constData(), 0600), 0) << std::strerror(errno); break;
                case LinkAUnFile: ASSERT_TRUE(QFile::link(altro, nuovo)); break;
                case LinkANulla: ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nothing/here")), nuovo)); break;
                case FileRimasto: ASSERT_TRUE(ScriviFileProva(nuovo, QByteArray(9000, 'x'))); break;
                }
            };
            // Esc in phase 6 once the map is written: a save came after.
            banco->box.mostrati.clear();
            EseguiRun();
            PrimaDelSalvataggioTaratura = nullptr;
            ASSERT_TRUE(messo);
            EXPECT_TRUE(salvato) << "the record was saved past what lay at its temporary name";
            EXPECT_EQ(LeggiFileProva(altro), QByteArray("not the record's")) << "nothing written through the link";
            for (const RichiestaBox& b : banco->box.mostrati)
                EXPECT_FALSE(b.testo.contains(Voce(81)) || b.testo.contains(Voce(83))) << b.testo.toStdString();
            struct stat st;
            EXPECT_NE(::lstat(QFile::encodeName(nuovo).constData(), &st), 0) << "nothing left at the temporary name";
            EXPECT_FALSE(RipristinoTaraturaInAttesa()) << "the run ended as it does";
            banco.reset();
            TearDown();
        }
}

// Car A's restore waits in the record; car B is calibrated to its end while
// no new record can be made (a folder at the temporary name) nor the record
// rewritten in its place (left as it was): A's block is on disk and B's
// stale block beside it. The close says that A waits on disk, names B's
// block, and promises nothing false. At the next start, B's block is offered
// with the warning that its values may be out of date, and Enter answers No
// (nothing is written over B's later changes); A's is offered as usual.
// When the user's notes cannot be written, the note goes beside the record
// (B's is offered with the warning all the same); when it cannot go there
// either, the run's notice says so. Either way the next start finds notes
// it cannot use, so it cannot know whether a block is out of date: A's too
// is offered with the reason, and Enter answers No.
TEST_F(RipristinoTaratura, AStaleBlockIsNamedAtTheCloseAndOfferedLaterWithNoAsEntersAnswer)
{
    enum Note { NelleImpostazioni, AccantoAlRecord, DaNessunaParte };
    const char* nomi[] = {"noted in the user's settings", "the settings blocked: noted beside the record",
                          "the settings and the place beside the record blocked"};
    for (const Note note : {NelleImpostazioni, AccantoAlRecord, DaNessunaParte}) {
        SCOPED_TRACE(nomi[note]);
        const bool annotabile = note != DaNessunaParte;
        Ricomincia();
        if (note != NelleImpostazioni) {
            // A file where the settings folder should be: nothing can be made in it.
            ASSERT_TRUE(ScriviFileProva(dir.filePath(QStringLiteral("blocked")), "x"));
            CartellaImpostazioni = dir.filePath(QStringLiteral("blocked/settings"));
        }
        const QString accanto = QFileInfo(PathRipristinoTaratura()).absolutePath() + QStringLiteral("/RipTun-out-of-date.txt");
        if (note == DaNessunaParte)
            ASSERT_TRUE(QDir().mkpath(accanto));
        AvviaBanco();
        const std::shared_ptr<sim::SimEcu> autoA = ecu_;
        const IstantaneaEcu primaA = Istantanea(*autoA);
        ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
        const qint64 matricolaA = *autoA->get(MsgProduzione, 0);
        const std::array<int32_t, 4> identitaA = IdentitaEcuTaratura;
        auto autoB = AltraAuto(matricolaA + 1);
        banco->box.mostrati.clear();
        TickDiRicercaCompleta();
        const std::array<int32_t, 4> identitaB = IdentitaEcuCorrente();

        // B's run: its block reaches the record before the closing steps;
        // after them B needs nothing any more, but no new record can be made
        // and the rewrite in place fails, leaving the file as it was.
        const QString temporaneo = PathRipristinoTaratura() + QStringLiteral(".new");
        bool fatto = false;
        PrimaDelSalvataggioTaratura = [&](PuntoSalvataggioTaratura punto) {
            if (!fatto && punto == PuntoSalvataggioTaratura::DopoFase && FaseTaratura == 6) {
                fatto = true;
                ASSERT_TRUE(QDir().mkpath(temporaneo));
            }
        };
        RiscritturaSulPostoTaratura = [&](const QString&, const QByteArray&, QString* errore) {
            if (errore)
                *errore = QString::fromLocal8Bit(std::strerror(EROFS));
            return false;
        };
        banco->box.mostrati.clear();
        EseguiRun();
        PrimaDelSalvataggioTaratura = nullptr;
        ASSERT_TRUE(fatto);
        ASSERT_TRUE(MappaTaraturaScritta) << "B calibrated to its end";
        const std::vector<RipristinoAuto> dovuti = RipristiniDovuti();
        ASSERT_EQ(dovuti.size(), 1u);
        EXPECT_EQ(dovuti[0].Identita, identitaA);
        std::vector<RipristinoAuto> suDisco;
        QString motivo;
        ASSERT_TRUE(LeggiFileRipristino(Record(), suDisco, motivo)) << motivo.toStdString();
        ASSERT_EQ(suDisco.size(), 2u) << "B's block could not be dropped";
        // The run's notice names B and says what a later start does.
        bool nominato = false;
        for (const RichiestaBox& b : banco->box.mostrati)
            if (b.testo.contains(Voce(90))) {
                nominato = true;
                EXPECT_TRUE(b.testo.contains(TestoIdentita(identitaB))) << b.testo.toStdString();
                EXPECT_TRUE(b.testo.contains(Voce(91))) << b.testo.toStdString();
                EXPECT_EQ(b.testo.contains(Voce(134)), !annotabile) << b.testo.toStdString();
            }
        EXPECT_TRUE(nominato);

        // The close: A waits on disk (nothing lost, nothing asked), B named.
        // When B's being out of date could be kept nowhere, the close asks,
        // and Enter keeps the program open (the fact may be kept yet).
        banco->box.mostrati.clear();
        if (!annotabile)
            banco->box.risposte = {QMessageBox::Yes};
        EXPECT_TRUE(ChiusuraConfermataTaratura());
        ASSERT_EQ(banco->box.mostrati.size(), 1u);
        const RichiestaBox chiusura = banco->box.mostrati[0];
        EXPECT_EQ(chiusura.pulsanti, annotabile ? QMessageBox::Ok : QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(chiusura.testo.contains(Voce(145)), !annotabile) << chiusura.testo.toStdString();
        if (!annotabile) {
            EXPECT_EQ(chiusura.predefinito, QMessageBox::No);
        }
        EXPECT_TRUE(chiusura.testo.contains(Voce(120) + QStringLiteral("\r\n") + TestoIdentita(identitaA)))
            << chiusura.testo.toStdString();
        EXPECT_TRUE(chiusura.testo.contains(Voce(121))) << chiusura.testo.toStdString();
        EXPECT_TRUE(chiusura.testo.contains(Voce(133) + QStringLiteral("\r\n") + TestoIdentita(identitaB)))
            << chiusura.testo.toStdString();
        for (int falso : {84, 122, 123})
            EXPECT_FALSE(chiusura.testo.contains(Voce(falso))) << falso << ": " << chiusura.testo.toStdString();
        EXPECT_FALSE(chiusura.testo.contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
            << "no reason shown for a loss that did not happen";

        // B changed by hand since; the next start.
        autoB->setField(MsgCompPressione, 8, *autoB->get(MsgCompPressione, 8) == 1000 ? 1001 : 1000);
        const IstantaneaEcu aMano = Istantanea(*autoB);
        Riavvia();
        ASSERT_TRUE(RipristinoTaraturaInAttesa());
        const GestoreBox registro = GestoreBoxCorrente();
        std::vector<RichiestaBox> visti;
        ImpostaGestoreBox([&](const RichiestaBox& b) {
            visti.push_back(b);
            return Invio(b);
        });
        TickDiRicercaCompleta();
        ImpostaGestoreBox(registro);
        ASSERT_GE(visti.size(), 1u);
        const RichiestaBox domanda = visti[0];
        EXPECT_EQ(QFileInfo(accanto).isFile(), note == AccantoAlRecord);
        if (annotabile) {
            EXPECT_TRUE(domanda.testo.startsWith(Voce(135))) << domanda.testo.toStdString();
        } else {
            // Not noted anywhere: whether it is out of date cannot be known,
            // and the question says why.
            EXPECT_TRUE(domanda.testo.startsWith(Voce(143))) << domanda.testo.toStdString();
            EXPECT_TRUE(domanda.testo.contains(QDir::toNativeSeparators(accanto) + QStringLiteral(": ")))
                << domanda.testo.toStdString();
            EXPECT_TRUE(domanda.testo.contains(Voce(144))) << domanda.testo.toStdString();
        }
        EXPECT_EQ(domanda.predefinito, QMessageBox::No);
        EXPECT_EQ(domanda.icona, QMessageBox::Warning);
        const IstantaneaEcu oraB = Istantanea(*autoB);
        EXPECT_TRUE(oraB == aMano) << "Enter wrote nothing: " << Descrivi(aMano, oraB);
        EXPECT_TRUE(RipristinoTaraturaDovuto()) << "the block stays, offered again";

        // A again: its own question, not the warning; put back whole.
        RiscritturaSulPostoTaratura = nullptr;
        QDir(temporaneo).removeRecursively();
        ecu_ = autoA;
        visti.clear();
        ImpostaGestoreBox([&](const RichiestaBox& b) {
            visti.push_back(b);
            return QMessageBox::Yes;
        });
        TickDiRicercaCompleta();
        ImpostaGestoreBox(registro);
        ASSERT_GE(visti.size(), 1u);
        // Unless the notes that would tell cannot be read or written: then
        // whether A's is out of date cannot be known either.
        EXPECT_TRUE(visti[0].testo.startsWith(Voce(note == NelleImpostazioni ? 73 : 143))) << visti[0].testo.toStdString();
        const IstantaneaEcu dopoA = Istantanea(*autoA);
        EXPECT_TRUE(dopoA == primaA) << Descrivi(primaA, dopoA);
        CartellaImpostazioni = dir.filePath(QStringLiteral("user-settings"));
        banco.reset();
        TearDown();
    }
}

// A rewrite in the record's own place that stops part way (a power cut, a
// full copy-on-write disk): read back, the record is found damaged and said
// at the run's end with the cars whose restores it held; the close promises
// no restore; the next start refuses the file, keeps it aside and says so.
TEST_F(RipristinoTaratura, ARewriteInPlaceCutPartWayIsFoundAndSaid)
{
    AvviaBanco();
    const std::shared_ptr<sim::SimEcu> autoA = ecu_;
    ASSERT_NO_FATAL_FAILURE(RunSenzaEcuInFase5());
    const std::array<int32_t, 4> identitaA = IdentitaEcuTaratura;
    auto autoB = AltraAuto(*autoA->get(MsgProduzione, 0) + 1);
    banco->box.mostrati.clear();
    TickDiRicercaCompleta();
    const std::array<int32_t, 4> identitaB = IdentitaEcuCorrente();

    const QString temporaneo = PathRipristinoTaratura() + QStringLiteral(".new");
    bool fatto = false;
    PrimaDelSalvataggioTaratura = [&](PuntoSalvataggioTaratura punto) {
        if (!fatto && punto == PuntoSalvataggioTaratura::DopoFase && FaseTaratura == 6) {
            fatto = true;
            ASSERT_TRUE(QDir().mkpath(temporaneo));
        }
    };
    // The first half of the new text lands, then the disk fails.
    RiscritturaSulPostoTaratura = [&](const QString& percorso, const QByteArray& dati, QString* errore) {
        QFile f(percorso);
        if (f.open(QIODevice::ReadWrite))
            f.write(dati.left(dati.size() / 2));
        if (errore)
            *errore = QString::fromLocal8Bit(std::strerror(EIO));
        return false;
    };
    banco->box.mostrati.clear();
    EseguiRun();
    PrimaDelSalvataggioTaratura = nullptr;
    RiscritturaSulPostoTaratura = nullptr;
    ASSERT_TRUE(fatto);
    ASSERT_TRUE(RipristinoTaraturaInAttesa()) << "A's restore, in memory";
    bool detto = false;
    for (const RichiestaBox& b : banco->box.mostrati)
        if (b.testo.contains(Voce(141))) {
            detto = true;
            EXPECT_TRUE(b.testo.contains(TestoIdentita(identitaA))) << b.testo.toStdString();
            EXPECT_TRUE(b.testo.contains(TestoIdentita(identitaB))) << b.testo.toStdString();
            EXPECT_TRUE(b.testo.contains(QDir::toNativeSeparators(PathRipristinoTaratura()))) << b.testo.toStdString();
            EXPECT_TRUE(b.testo.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << b.testo.toStdString();
            EXPECT_TRUE(b.testo.contains(Voce(142))) << b.testo.toStdString();
        }
    EXPECT_TRUE(detto) << "the damaged record is said at the run's end";
    std::vector<RipristinoAuto> blocchi;
    QString motivo;
    EXPECT_FALSE(LeggiFileRipristino(Record(), blocchi, motivo)) << "the record is damaged indeed";

    // The close promises no restore: the record on disk is damaged.
    banco->box.mostrati.clear();
    banco->box.risposte = {QMessageBox::Yes};
    EXPECT_TRUE(ChiusuraConfermataTaratura());
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.contains(Voce(123))) << banco->box.mostrati[0].testo.toStdString();
    EXPECT_EQ(banco->box.mostrati[0].predefinito, QMessageBox::No);

    // Started again: refused, kept aside as a file, said; nothing written.
    QDir(temporaneo).removeRecursively();
    Riavvia();
    EXPECT_FALSE(RipristinoTaraturaInAttesa());
    ASSERT_EQ(FileMessiDaParte().size(), 1);
    const IstantaneaEcu primaDiB = Istantanea(*autoB);
    banco->box.mostrati.clear();
    TickDiRicercaCompleta();
    ASSERT_EQ(banco->box.mostrati.size(), 1u);
    EXPECT_TRUE(banco->box.mostrati[0].testo.startsWith(Voce(79))) << banco->box.mostrati[0].testo.toStdString();
    EXPECT_TRUE(Istantanea(*autoB) == primaDiB) << "nothing written";
}

// With its record not saved anew, what a close would leave of the restore
// offered is said as the file on disk holds it: this very block (offered
// again), an earlier block of this car (offered with the warning, noted for
// the next start), or nothing (put back only while the program runs).
TEST_F(RipristinoTaratura, AnUnsavedRecordIsSaidAsTheFileOnDiskHoldsIt)
{
    AvviaBanco();
    RipristinoAuto r;
    r.Identita = IdentitaEcuCorrente();
    r.Copia2 = Messaggi[MsgStato];
    r.Copia3 = Messaggi[MsgConfigurazione];
    r.Copia9 = Messaggi[MsgCompPressione];
    RipristinoAuto prima = r;
    prima.Copia9.Valore[8] = prima.Copia9.Valore[8] == 1000 ? 1001 : 1000;
    enum Disco { Stesso, Precedente, Nessuno };
    const char* nomi[] = {"this block on disk", "an earlier block of this car on disk", "no record on disk"};
    for (const Disco d : {Stesso, Precedente, Nessuno}) {
        SCOPED_TRACE(nomi[d]);
        ASSERT_TRUE(ScriviFileProva(PathRipristinoTaratura(), TestoFileRipristino({r})));
        Riavvia();
        ASSERT_TRUE(RipristinoTaraturaDovuto());
        EXPECT_FALSE(RipristinoForseSuperatoTaratura());
        if (d == Precedente) {
            ASSERT_TRUE(ScriviFileProva(PathRipristinoTaratura(), TestoFileRipristino({prima})));
        }
        if (d == Nessuno) {
            ASSERT_TRUE(QFile::remove(PathRipristinoTaratura()));
        }
        const QString detto = TestoRipristinoNonSalvato();
        EXPECT_EQ(detto, Voce(d == Stesso ? 136 : d == Precedente ? 137 : 85)) << detto.toStdString();
        if (d == Precedente) {
            // The next start offers the earlier block with the warning.
            Riavvia();
            ASSERT_TRUE(RipristinoTaraturaDovuto());
            EXPECT_TRUE(RipristinoForseSuperatoTaratura());
        }
    }
}

// An earlier block of this car is on disk while the record cannot be saved
// anew; the notes that would say it is out of date cannot be written (the
// settings folder's name taken by a file, a folder where the notes beside the
// record would go). The record itself takes the fact, in its own place and
// at its own size: once the blockers are gone, a later start knows it. When
// the record cannot take it either, the close says so and Enter keeps the
// program open; closed again once the cause has gone, the fact is kept, and
// the later start knows it all the same.
TEST_F(RipristinoTaratura, AStaleBlockNothingCouldNoteIsKnownOnceTheCauseHasGone)
{
    AvviaBanco();
    RipristinoAuto r;
    r.Identita = IdentitaEcuCorrente();
    r.Copia2 = Messaggi[MsgStato];
    r.Copia3 = Messaggi[MsgConfigurazione];
    r.Copia9 = Messaggi[MsgCompPressione];
    RipristinoAuto prima = r;
    prima.Copia9.Valore[8] = prima.Copia9.Valore[8] == 1000 ? 1001 : 1000;
    const QString impostazioni = dir.filePath(QStringLiteral("user-settings"));
    const QString accanto = QFileInfo(PathRipristinoTaratura()).absolutePath() + QStringLiteral("/RipTun-out-of-date.txt");
    const QString temporaneo = PathRipristinoTaratura() + QStringLiteral(".new");
    for (const bool recordBloccato : {false, true}) {
        SCOPED_TRACE(recordBloccato ? "the record refuses the mark too" : "the record takes the mark");
        CartellaImpostazioni = impostazioni;
        ASSERT_TRUE(ScriviFileProva(PathRipristinoTaratura(), TestoFileRipristino({r})));
        Riavvia();
        ASSERT_TRUE(RipristinoTaraturaDovuto());
        ASSERT_FALSE(RipristinoForseSuperatoTaratura());
        // On disk, an earlier block of this car; nothing can be saved anew.
        const QByteArray precedente = TestoFileRipristino({prima});
        ASSERT_TRUE(ScriviFileProva(PathRipristinoTaratura(), precedente));
        ASSERT_TRUE(QDir().mkpath(temporaneo));
        ASSERT_TRUE(ScriviFileProva(dir.filePath(QStringLiteral("blocked")), "x"));
        CartellaImpostazioni = dir.filePath(QStringLiteral("blocked/settings"));
        ASSERT_TRUE(QDir().mkpath(accanto));
        if (recordBloccato)
            RiscritturaSulPostoTaratura = [](const QString&, const QByteArray&, QString* errore) {
                if (errore)
                    *errore = QString::fromLocal8Bit(std::strerror(EROFS));
                return false;
            };
        ASSERT_FALSE(SalvaRipristinoTaratura());
        const QString detto = TestoRipristinoNonSalvato();
        EXPECT_TRUE(detto.startsWith(Voce(137))) << detto.toStdString();
        EXPECT_EQ(detto.contains(Voce(134)), recordBloccato) << detto.toStdString();
        const QByteArray suDisco = Record();
        EXPECT_EQ(suDisco.size(), precedente.size()) << "marked in its own place, at its own size";
        EXPECT_EQ(suDisco.startsWith("[OLD]\r\n"), !recordBloccato) << suDisco.left(40).toStdString();

        if (recordBloccato) {
            // The close: the car's block waits in memory, the fact is kept
            // nowhere. Enter keeps the program open.
            banco->box.mostrati.clear();
            banco->box.risposte = {QMessageBox::No};
            EXPECT_FALSE(ChiusuraConfermataTaratura());
            ASSERT_EQ(banco->box.mostrati.size(), 1u);
            EXPECT_TRUE(banco->box.mostrati[0].testo.contains(Voce(145))) << banco->box.mostrati[0].testo.toStdString();
            EXPECT_EQ(banco->box.mostrati[0].predefinito, QMessageBox::No);
            EXPECT_EQ(banco->box.mostrati[0].pulsanti, QMessageBox::Yes | QMessageBox::No);
        }
        // The cause goes: the disk, the settings and the place beside the
        // record are usable again.
        RiscritturaSulPostoTaratura = nullptr;
        QFile::remove(dir.filePath(QStringLiteral("blocked")));
        CartellaImpostazioni = impostazioni;
        QDir(accanto).removeRecursively();
        if (recordBloccato) {
            // Closed again, with the record still not to be made anew: the
            // fact is kept now, and the close says nothing of it.
            banco->box.mostrati.clear();
            banco->box.risposte = {QMessageBox::Yes};
            EXPECT_TRUE(ChiusuraConfermataTaratura());
            for (const RichiestaBox& b : banco->box.mostrati)
                EXPECT_FALSE(b.testo.contains(Voce(145))) << b.testo.toStdString();
        }
        QDir(temporaneo).removeRecursively();
        // The next start: the earlier block offered as out of date.
        Riavvia();
        ASSERT_TRUE(RipristinoTaraturaDovuto());
        EXPECT_TRUE(RipristinoForseSuperatoTaratura()) << Record().left(40).toStdString();
        EXPECT_TRUE(Record().startsWith("[OLD]\r\n"));
        std::vector<RipristinoAuto> letti;
        QString motivo;
        ASSERT_TRUE(LeggiFileRipristino(Record(), letti, motivo)) << motivo.toStdString();
        ASSERT_EQ(letti.size(), 1u);
        EXPECT_TRUE(letti[0].Superato);
        EXPECT_EQ(letti[0].Copia9.Valore, prima.Copia9.Valore);
        QFile::remove(PathRipristinoTaratura());
        QFile::remove(impostazioni + QStringLiteral("/restore-out-of-date.txt"));
    }
}

// A note names the record it was made for; the same block in this record
// (a copy of that installation's folder) is known by its check value and car
// all the same. When this record cannot take the mark, the start notes the
// block for this record too: the other installation's start, which drops
// its own note once its record no longer holds the block, leaves this one.
TEST_F(RipristinoTaratura, ABlockNotedForAnotherRecordIsNotedForThisOneWhenItCannotBeMarked)
{
    AvviaBanco();
    RipristinoAuto r;
    r.Identita = IdentitaEcuCorrente();
    r.Copia2 = Messaggi[MsgStato];
    r.Copia3 = Messaggi[MsgConfigurazione];
    r.Copia9 = Messaggi[MsgCompPressione];
    const QByteArray record = TestoFileRipristino({r});
    QByteArray auto_;
    for (int32_t v : r.Identita)
        auto_ += (auto_.isEmpty() ? "" : ",") + QByteArray::number(v);
    const QByteArray blocco =
        QCryptographicHash::hash(record.left(record.indexOf("[END]\r\n")), QCryptographicHash::Sha256).toHex().toUpper()
        + ' ' + auto_;
    const QByteArray altrove = blocco + " /elsewhere/Tune/RipTun.txt";
    const QByteArray qui =
        blocco + ' ' + (QFileInfo(QFileInfo(PathRipristinoTaratura()).absolutePath()).canonicalFilePath()
                        + QStringLiteral("/RipTun.txt")).toUtf8();
    CartellaImpostazioni = dir.filePath(QStringLiteral("user-settings"));
    const QString note = CartellaImpostazioni + QStringLiteral("/restore-out-of-date.txt");
    ASSERT_TRUE(ScriviFileProva(PathRipristinoTaratura(), record));
    ASSERT_TRUE(QDir().mkpath(CartellaImpostazioni));
    ASSERT_TRUE(ScriviFileProva(note, altrove + "\r\n"));
    // Started again with a record that cannot be rewritten in its place.
    auto riavviaSolaLettura = [&] {
        ReimpostaTaratura();
        RiscritturaSulPostoTaratura = [](const QString&, const QByteArray&, QString* errore) {
            if (errore)
                *errore = QString::fromLocal8Bit(std::strerror(EROFS));
            return false;
        };
        RegistraPagina();
        InstallaTaratura();
    };
    riavviaSolaLettura();
    ASSERT_TRUE(RipristinoTaraturaDovuto());
    EXPECT_TRUE(RipristinoForseSuperatoTaratura());
    EXPECT_EQ(Record(), record) << "the record could not take the mark";
    EXPECT_EQ(LeggiFileProva(note), altrove + "\r\n" + qui + "\r\n");
    // The other installation's start drops its own note.
    ASSERT_TRUE(ScriviFileProva(note, qui + "\r\n"));
    riavviaSolaLettura();
    EXPECT_TRUE(RipristinoForseSuperatoTaratura());
    // The record takes the mark now: the fact goes with it.
    RiscritturaSulPostoTaratura = nullptr;
    Riavvia();
    EXPECT_TRUE(RipristinoForseSuperatoTaratura());
    EXPECT_TRUE(Record().startsWith("[OLD]\r\n"));
    EXPECT_EQ(Record().size(), record.size());
}

} // namespace
