#pragma once
// The calibration phases against the simulated engine on the bench's virtual
// clock: the shipped message table and scale file, a numbered dictionary
// (entry n reads "Vn"; the calibration's section marker at 50), a base folder
// of the test's own with the fast parameter file as "\lng\ParaTun.txt", a
// page recorder in place of the calibration page, and an ECU snapshot that
// compares everything the calibration may change.
#include "calibration/FasiTaratura.h"
#include "calibration/Taratura.h"
#include "core/Codec.h"
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/PostElaborazione.h"
#include "core/SetCom.h"
#include "ecu/Commutazione.h"
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "ecu/Transazione.h"
#include "link/SimLine.h"
#include "sim/Layout.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/IstantaneaEcu.h"
#include "support/LineaFinta.h"
#include "support/TracciaEcu.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

inline constexpr int MarcatoreProva = 50; // "[Frm_AutoTuning]" in the numbered dictionary

// Entry +k of the numbered dictionary.
inline QString Voce(int k) { return QStringLiteral("V%1").arg(MarcatoreProva + k); }

// The simulated ECU behind a line that can rewrite the live-value replies
// (message 1) before the link sees them: exact petrol times and speeds for
// the tests that check arithmetic, everything else from the model.
class LineaCopione : public LineaSeriale {
public:
    LineaCopione(std::shared_ptr<sim::SimEcu> e, OrologioLink& o, std::function<void(QByteArray&)>* c)
        : ecu(e), orologio(o), linea(std::make_unique<SimLine>(e, o, 0.0)), copione(c)
    {
    }
    bool Apri(int baud) override { return linea->Apri(baud); }
    void Chiudi() override { linea->Chiudi(); }
    bool Aperta() const override { return linea->Aperta(); }
    bool Scrivi(const QByteArray& d) override
    {
        if (d.size() >= 5 && static_cast<uint8_t>(d[3]) == 0x0C && *copione && !ecu->unplugged()) {
            ecu->advanceTo(orologio.Usec());
            QByteArray dati = ecu->messageData(1);
            (*copione)(dati);
            propria = TramaRispostaEcu(0x0C, dati);
            return true;
        }
        return linea->Scrivi(d);
    }
    void Svuota() override { linea->Svuota(); }
    QByteArray Leggi(double scadenza, bool& errore) override
    {
        if (!propria.isEmpty()) {
            errore = false;
            QByteArray r = propria;
            propria.clear();
            return r;
        }
        return linea->Leggi(scadenza, errore);
    }
    void Inattivo() override { linea->Inattivo(); }

private:
    std::shared_ptr<sim::SimEcu> ecu;
    OrologioLink& orologio;
    std::unique_ptr<SimLine> linea;
    std::function<void(QByteArray&)>* copione;
    QByteArray propria;
};

// Writes a field value into the data bytes of a message-1 reply.
inline void ScriviCampoLive(QByteArray& dati, int campo, int32_t valore)
{
    const Messaggio& m = Messaggi[MsgLive];
    const int pos = m.PosCampo[std::size_t(campo)] - 6;
    const QString& tipo = m.TipoCampo[std::size_t(campo)];
    const int larghezza = tipo == QLatin1String("SL") ? 4 : (tipo.endsWith(QLatin1Char('W')) ? 2 : 1);
    for (int b = 0; b < larghezza; ++b)
        dati[pos + b] = static_cast<char>((valore >> (8 * b)) & 0xFF);
}

// The bench's clock seen through a watchdog: a phase still waiting when the
// virtual clock passes the limit is stopped (Esc) and the test fails, so a
// loop that never ends shows as a failure, not a hang.
class OrologioSorvegliato : public Orologio {
public:
    OrologioSorvegliato(OrologioFinto& o, double& limite) : orologio(o), limiteUsec(limite) {}
    double Usec() override { return orologio.Usec(); }
    void AttendiFino(double scadenza) override
    {
        orologio.AttendiFino(scadenza);
        if (orologio.Usec() > limiteUsec && !scattato) {
            scattato = true;
            ADD_FAILURE() << "a phase did not end within the virtual time allowed";
            AnnullaTaratura = true;
        }
    }

private:
    OrologioFinto& orologio;
    double& limiteUsec;
    bool scattato = false;
};

// The fast parameter file with one line replaced (key=value=value).
inline void CambiaParametro(const QString& chiave, const QString& valore)
{
    QFile f(PathParaTun);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList righe = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    f.close();
    for (QString& r : righe)
        if (r.startsWith(chiave + QLatin1Char('=')))
            r = chiave + QLatin1Char('=') + valore + QLatin1Char('=') + valore;
    ScriviFileProva(PathParaTun, righe.join(QStringLiteral("\r\n")).toUtf8());
}

// The run as the cycle's tick starts it (log closed, not cancelled, state 7);
// returns the pages it brought forward at its end.
inline std::vector<int> EseguiTaraturaDalTick()
{
    ChiudiLogTaratura();
    auto pagine = std::make_shared<std::vector<int>>();
    PaginaTaratura.MostraMappa = [pagine](int p) { pagine->push_back(p); };
    AnnullaTaratura = false;
    StatoComunicazione = 7;
    EseguiTaratura();
    return *pagine;
}

class BancoTaratura : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        Azzera();
        ASSERT_TRUE(dir.isValid());
        LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
        ASSERT_GE(Messaggi.size(), 16u);
        CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
        LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
        ImpostaPercorsi(dir.path());
        // The user's own notes stay in the case's folder.
        CartellaImpostazioni = dir.filePath(QStringLiteral("user-settings"));
        QDir(dir.path()).mkpath(QStringLiteral("lng"));
        QDir(dir.path()).mkpath(QStringLiteral("Tune"));
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/paratun/fast.txt"), PathParaTun);
        // The shipped system configurations (the pressure table and the line
        // of the ECU's configuration come from them).
        for (const QString& f : QDir(QStringLiteral(APP_DIR "/lng")).entryList({QStringLiteral("*.xar")}))
            QFile::copy(QStringLiteral(APP_DIR "/lng/") + f, dir.filePath(QStringLiteral("lng/") + f));
        // Entry n reads "Vn"; room for the section's entries up to +59.
        QByteArray diz = "###\r\n#English\r\n";
        for (int n = 0; n < 200; ++n)
            diz += "V" + QByteArray::number(n) + "\r\n";
        ScriviFileProva(dir.filePath("diz.diz"), diz);
        ScriviFileProva(dir.filePath("diz.con"), "0\r\n");
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(dir.filePath("diz.diz"));
        Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
        Lingue.LoadDizionario();
        OffsetLinguaTune = MarcatoreProva;
        RegistraPagina();
    }
    void TearDown() override
    {
        banco.reset(); // gives the real clock back
        sorvegliato.reset();
        Azzera();
    }
    static void Azzera()
    {
        ReimpostaTaratura();
        ReimpostaGlobaliCore();
        ReimpostaGlobaliCommutazione();
        ReimpostaGlobaliMappa();
        ReimpostaGlobaliRetta();
        ReimpostaGlobaliTabelleAdattive();
        ReimpostaConfigScale();
        Transazione::DimenticaRiletture();
    }

    // The page recorder: every caption set, and a hook the test drives the
    // engine or the buttons from.
    void RegistraPagina()
    {
        PaginaTaratura.Testo = [this](const QString& c, const QString& t) {
            testi[c] = t;
            if (c == QLatin1String("LblCalMsg"))
                messaggi.push_back(t);
            if (suTesto)
                suTesto(c, t);
        };
        PaginaTaratura.LeggiTesto = [this](const QString& c) { return testi[c]; };
        PaginaTaratura.LeggiTag = [](const QString& c) {
            return c == QLatin1String("LblTaraAdjust") ? QStringLiteral("Corr") : QString();
        };
        PaginaTaratura.Visibile = [this](const QString& c, bool v) {
            visibili[c] = v;
            if (suVisibile)
                suVisibile(c, v);
        };
        PaginaTaratura.Abilitato = [this](const QString& c, bool v) { abilitati[c] = v; };
        PaginaTaratura.LampeggioInTaratura = [this](bool spento) { lampade.push_back(spento); };
        PaginaTaratura.VisualizzaTempiCampionamentoBenzina = [this](int32_t t, bool a) {
            barreBenzina.push_back({t, a});
        };
        PaginaTaratura.VisualizzaTempiCampionamentoGas = [this](int32_t t, bool a) { barreGas.push_back({t, a}); };
        PaginaTaratura.CaricaIniettoriDellaFamiglia = [this](const QString& f) { famiglie.push_back(f); };
    }

    // A bench on the simulated engine: key on, engine running for `caldoS`
    // seconds of virtual time, then connected and the messages read as the
    // connection reads them.
    void Avvia(sim::Scenario s = sim::Scenario(), double caldoS = 300, bool copione = false)
    {
        if (s.warmupS == 300)
            s.warmupS = 30;
        auto ecu = std::make_shared<sim::SimEcu>(s);
        ecu_ = ecu;
        if (copione) {
            banco = std::make_unique<BancoSim>(
                [this, ecu](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
                    if (d != QLatin1String("sim"))
                        return nullptr;
                    return std::make_unique<LineaCopione>(ecu, banco->OrologioDelLink(), &scriptLive);
                },
                BancoSim::ImpostazioniBanco());
        } else {
            // The ECU behind the line is the one ecu_ names when the port is
            // opened: a test connects another car by changing it.
            banco = std::make_unique<BancoSim>(
                [this](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
                    if (d != QLatin1String("sim"))
                        return nullptr;
                    return std::make_unique<SimLine>(ecu_, banco->OrologioDelLink(), 0.0);
                },
                BancoSim::ImpostazioniBanco());
        }
        ASSERT_TRUE(banco->Connetti());
        ecu->keyOn();
        ASSERT_TRUE(ecu->start());
        banco->Avanza(caldoS * 1000.0);
        Rileggi();
        ASSERT_TRUE(ApriLogTaratura(PathSatoTun));
        banco->PulisciTraccia();
        limiteUsec = banco->orologio.Usec() + 600e6;
        sorvegliato = std::make_unique<OrologioSorvegliato>(banco->orologio, limiteUsec);
        ImpostaOrologio(sorvegliato.get());
    }

    // The messages read again (as after a connection) and the rpm constant
    // recomputed.
    void Rileggi()
    {
        for (int m : {3, 15, 2, 9, 1})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m)) << "message " << m;
        FattoreRpm = CalcolaFattoreRpm(Messaggi[3].Valore[1], Messaggi[3].Valore[0]);
        Transazione::LeggiMessaggio(1);
        AggiornaPassoCorrezione();
        ASSERT_EQ(LeggiMappa(MappaCorrezione, MatSoglie), 0);
        MappaCorrezioneUndo = MappaCorrezione;
        MatSogliePrecedente = MatSoglie;
    }

    sim::SimEcu& ecu() { return *ecu_; }

    // The scenario whose true gas dead time is that of the injector type the
    // calibration will choose (the ECU's code), so that only the hidden map
    // is left to find.
    static sim::Scenario ScenarioTarato(sim::Scenario s = sim::Scenario())
    {
        sim::SimEcu prova(s);
        const qint64 codice = prova.get(3, 4).value_or(-1);
        for (const TipoIniettore& t : TipiIniettore)
            if (t.Codice == codice) {
                s.deadTimeUs = t.Par8;
                break;
            }
        return s;
    }

    // Presses Ok whenever the page shows it.
    void PremiOk()
    {
        suVisibile = [](const QString& c, bool v) {
            if (c == QLatin1String("CmdCalOk") && v)
                ConfermaTaratura = true;
        };
    }

    // Phases from..to in order, as the run calls them; the first non-zero
    // result ends the sequence.
    EsitoTaratura Fasi(int da, int a)
    {
        for (int k = da; k <= a; ++k) {
            FaseTaratura = k;
            const EsitoTaratura e = FasiTaratura[std::size_t(k - 1)]();
            if (e != TaraturaRiuscita)
                return e;
        }
        return TaraturaRiuscita;
    }

    // The write-back the run does after a failure (copies of 3, 2, 9 and 15,
    // the engine first set to petrol when it runs on gas); false when not
    // all copies were taken.
    bool RiscriviCopie()
    {
        if (!CopieTaraturaPrese() || CopiaMessaggio15Taratura.Richiesta.isEmpty())
            return false;
        AttesaUsec(750'000);
        if (LeggiTaratura(MsgStato) && CampoTaratura(MsgStato, 1) == 3) {
            ImpostaCampoTaratura(MsgStato, 0, 0);
            ScriviTaratura(MsgStato, 0x10);
            AttesaUsec(20'000);
            LeggiTaratura(MsgStato);
        }
        ScriviMessaggioTaratura(CopiaMessaggio3Taratura, 0x11);
        ScriviMessaggioTaratura(CopiaMessaggio2Taratura, 0x10);
        ScriviMessaggioTaratura(CopiaMessaggio9Taratura, 0x3B);
        ScriviMessaggioTaratura(CopiaMessaggio15Taratura, 0x6F);
        for (int m : {2, 3, 9, 15})
            LeggiTaratura(m);
        FattoreRpm = CalcolaFattoreRpm(CampoTaratura(MsgConfigurazione, 1), CampoTaratura(MsgConfigurazione, 0));
        return true;
    }

    // The log as written so far.
    QByteArray Log()
    {
        SvuotaLogTaratura();
        QFile f(PathSatoTun);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::unique_ptr<BancoSim> banco;
    std::unique_ptr<OrologioSorvegliato> sorvegliato;
    std::shared_ptr<sim::SimEcu> ecu_;
    std::function<void(QByteArray&)> scriptLive; // rewrites message-1 replies (copione benches)

    std::map<QString, QString> testi;
    std::vector<QString> messaggi;
    std::map<QString, bool> visibili, abilitati;
    std::vector<bool> lampade;
    std::vector<std::pair<int32_t, bool>> barreBenzina, barreGas;
    std::vector<QString> famiglie;
    std::function<void(const QString&, const QString&)> suTesto;
    std::function<void(const QString&, bool)> suVisibile;
    double limiteUsec = 3600e6; // virtual clock at which the watchdog stops a phase
};
