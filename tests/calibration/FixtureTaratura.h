#pragma once
// A calibration run against the simulated ECU on the bench's virtual clock:
// the cycle ticks every 50 ms of virtual time inside the run's waits, a test
// may act at every tick (press Esc or Ok, close the program), and a watchdog
// on virtual time ends a run that would hang. The page is a recorder.
#include "calibration/Taratura.h"
#include "core/Globali.h"
#include "core/Pipe.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "ecu/Mappa.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/TracciaEcu.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <vector>

// The program's clock during a run: the bench's virtual time, moved in steps
// of at most 50 ms, with the test's tick at every 50 ms boundary.
class OrologioATick : public Orologio {
public:
    explicit OrologioATick(BancoSim& b) : banco(b), prossimoTick(b.orologio.t + 50'000) {}
    double Usec() override { return banco.orologio.t; }
    // A tick that wakes the wait (Esc, the close) ends it there, as the
    // real clock's event loop ends.
    void AttendiFino(double scadenza) override
    {
        svegliato = false;
        ++attese;
        while (banco.orologio.t < scadenza && !svegliato) {
            const double passo = std::min(scadenza, prossimoTick) - banco.orologio.t;
            banco.Avanza(passo / 1000.0);
            if (banco.orologio.t >= prossimoTick) {
                prossimoTick += 50'000;
                if (tick)
                    tick();
            }
        }
    }
    void Sveglia() override { svegliato = true; }
    BancoSim& banco;
    double prossimoTick;
    std::function<void()> tick;
    bool svegliato = false;
    int attese = 0; // calls of AttendiFino
};

// What the run wrote on the page.
struct PaginaRegistrata {
    std::map<QString, QString> testo;
    std::vector<QString> messaggi;            // every LblCalMsg text in order
    std::map<QString, bool> visibile, abilitato;
    std::vector<bool> visibilitaMsg;          // every LblCalMsg visibility in order
    std::vector<bool> lampada;                // every LampeggioInTaratura(spento)
    std::vector<bool> navigazione;
    std::vector<int> mappeMostrate, fattoriGriglie;

    void Installa()
    {
        SuperficieTaratura s;
        s.Testo = [this](const QString& c, const QString& t) {
            testo[c] = t;
            if (c == QLatin1String("LblCalMsg"))
                messaggi.push_back(t);
        };
        s.LeggiTesto = [this](const QString& c) { return testo[c]; };
        s.Visibile = [this](const QString& c, bool v) {
            visibile[c] = v;
            if (c == QLatin1String("LblCalMsg"))
                visibilitaMsg.push_back(v);
        };
        s.Abilitato = [this](const QString& c, bool v) { abilitato[c] = v; };
        s.LampeggioInTaratura = [this](bool spento) { lampada.push_back(spento); };
        s.TitoloFinestra = [] { return QStringLiteral("Title"); };
        s.MostraMappa = [this](int p) { mappeMostrate.push_back(p); };
        s.CaricaMappaNelleGriglie = [this](int f) { fattoriGriglie.push_back(f); };
        s.Navigazione = [this](bool a) { navigazione.push_back(a); };
        PaginaTaratura = s;
    }
};

// The ECU's stored state a calibration may change: messages 2, 3, 9 and 15
// less the fields the ECU keeps for itself, the map and its block.
struct FotoEcu {
    std::map<std::pair<int, int>, qint64> campi;
    QByteArray mappa, blocco;
    bool operator==(const FotoEcu&) const = default;
};

inline FotoEcu Fotografa(const sim::SimEcu& ecu)
{
    FotoEcu f;
    for (int m : {2, 3, 9, 15}) {
        const int n = Messaggi[static_cast<size_t>(m)].NumeroCampi();
        for (int k = 0; k < n; ++k) {
            if (m == 2 && (k == 1 || k == 3 || k == 4 || k == 7 || k == 9 || k == 10 || k == 11))
                continue;
            if (m == 15 && k >= 78 && k <= 86)
                continue;
            f.campi[{m, k}] = ecu.get(m, k).value_or(-1);
        }
    }
    f.mappa = ecu.area(QStringLiteral("map"));
    f.blocco = ecu.area(QStringLiteral("block"));
    return f;
}

class FixtureTaratura : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCiclo();
        ReimpostaTaratura();
        ReimpostaGlobaliMappa();
        ReimpostaStatoPipe();
        Pagine = ServiziPagine{};
        ASSERT_TRUE(dir.isValid());
        ImpostaPercorsi(dir.path());
        QDir().mkpath(dir.path() + "/Tune");
        CaricaDizionarioNumerato(dir); // entry n reads "Vn"; the section starts at 0
        OffsetLinguaTune = 0;
        LeggiSetCom(QString(SOURCE_DIR) + "/data/bin/SetCom.ini");
        ASSERT_GE(Messaggi.size(), 16u);
        PrimaDellaConnessione();
        ImpostaOrologio(&orologio);
        orologio.tick = [this] { Tick(); };
        ASSERT_TRUE(banco.Connetti());
        for (int m : {1, 2, 3, 9, 15})
            ASSERT_TRUE(TransazioneTaraturaRiuscita(LeggiMessaggioTaratura(m))) << m;
        pagina.Installa();
        InstallaTaratura();
        Ciclo.RicercaEcu = [this] { banco.Connetti(); };
        inizio = banco.orologio.t;
    }
    void TearDown() override
    {
        ImpostaOrologio(&banco.orologio);
        ChiudiLogTaratura();
        ReimpostaTaratura();
        ReimpostaGlobaliCiclo();
        ReimpostaStatoPipe();
        Pagine = ServiziPagine{};
    }

    // Settings a derived fixture needs before the bench connects.
    virtual void PrimaDellaConnessione() {}

    // Faults of the bench's communication process (read when the bench is
    // made: a derived fixture sets them in its SetUpTestSuite).
    static inline QStringList guastiLink;
    static ImpostazioniLink ImpostazioniConGuasti()
    {
        ImpostazioniLink s = BancoSim::ImpostazioniBanco();
        s.guasti = guastiLink;
        return s;
    }

    // One tick of the program's cycle and of the test's hand; the watchdog.
    void Tick()
    {
        // The timer fires inside the run's tick (it must return at once);
        // the test's own transactions outside a tick are not interleaved
        // with polling.
        if (GuardiaTimer1)
            Timer1Tick();
        if (mano)
            mano();
        if (StatoComunicazione == 7 && banco.orologio.t - inizio > limiteUsec) {
            if (!scaduto)
                ADD_FAILURE() << "the run did not end within its virtual time";
            scaduto = true;
            FermaTaratura();
        }
    }

    // Presses Esc as soon as the page asks for it.
    void EscSuRichiesta()
    {
        mano = [this] {
            if (pagina.testo[QStringLiteral("LblCalMsg")].contains(QStringLiteral("V17")))
                FermaTaratura();
        };
    }

    // The run, started as the page starts it: the next tick runs it to its end.
    void Avvia()
    {
        FlagAvvioTaratura = 1;
        inizio = banco.orologio.t;
        banco.PulisciTraccia();
        Timer1Tick();
    }

    // A phase 2 of the test's own: the copies, then the changes a real one
    // makes to messages 3, 15, 2 and 9.
    static EsitoTaratura PredisponiProva()
    {
        if (CopiaMessaggiTaratura() != TaraturaRiuscita)
            return TaraturaErroreLink;
        Messaggio& m3 = Messaggi[3];
        for (int k = 17; k <= 24; ++k)
            m3.Valore[static_cast<size_t>(k)] = 0;
        m3.Valore[0] = m3.Valore[1];
        if (!TransazioneTaraturaRiuscita(ScriviMessaggioTaratura(m3, 0x11)))
            return TaraturaErroreLink;
        Messaggio& m15 = Messaggi[15];
        m15.Valore[0] = m15.Valore[0] + 100;
        if (!TransazioneTaraturaRiuscita(ScriviMessaggioTaratura(m15, 0x6F)))
            return TaraturaErroreLink;
        Messaggio& m2 = Messaggi[2];
        m2.Valore[2] = (m2.Valore[2] & ~0x1C) | 0x1;
        m2.Valore[6] = 0;
        if (!TransazioneTaraturaRiuscita(ScriviMessaggioTaratura(m2, 0x10)))
            return TaraturaErroreLink;
        Messaggio& m9 = Messaggi[9];
        m9.Valore[m9.Valore.size() - 2] = 0;
        return TransazioneTaraturaRiuscita(ScriviMessaggioTaratura(m9, 0x3B)) ? TaraturaRiuscita
                                                                               : TaraturaErroreLink;
    }

    // A phase 6 of the test's own: the present map taken as the result map
    // it "wrote" (with `bytePiu` added to its first cell), and the mark set.
    static EsitoTaratura TaraProva(int bytePiu = 0)
    {
        TipoMappa mappa;
        TipoMatSoglie blocco{};
        if (LeggiMappa(mappa, blocco) != 0)
            return TaraturaErroreLink;
        mappa.Byte[0] = static_cast<uint8_t>(mappa.Byte[0] + bytePiu);
        MappaScrittaTaratura = mappa;
        BloccoScrittoTaratura = blocco;
        MappaTaraturaScritta = true;
        return TaraturaRiuscita;
    }

    // Phases 1..6 as given (empty: success).
    void Fasi(std::array<std::function<EsitoTaratura()>, 6> fasi)
    {
        for (size_t i = 0; i < 6; ++i)
            FasiTaratura[i] = fasi[i] ? fasi[i] : [] { return TaraturaRiuscita; };
    }

    QTemporaryDir dir;
    BancoSim banco{sim::Scenario(), ImpostazioniConGuasti()};
    OrologioATick orologio{banco};
    PaginaRegistrata pagina;
    std::function<void()> mano;
    double inizio = 0;
    double limiteUsec = 600e6;
    bool scaduto = false;
};
