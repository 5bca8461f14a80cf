// The setup page's engine-speed, injector and template settings end to end:
// the pick goes through the request slot, the dispatcher and the link to the
// simulated ECU, and the page shows what the ECU took. Also the shipped data
// the page relies on, and every shipped template loaded offline.
#include "core/ConfigScale.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/Transazione.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/setup/FixtureConfigSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"
#include "ui/setup/FrmConfig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

class ConfigSim : public FixtureConfigSim {};

TEST_F(ConfigSim, SeiCilindriAChiaveSpenta)
{
    Avvia();
    ASSERT_EQ(pagina->CmbNumCilindri->currentText(), "4");
    ASSERT_EQ(pagina->CmbSwtchRpm->currentText(), "1500");
    Scegli(pagina->CmbNumCilindri, "6");
    Esegui();
    EXPECT_EQ(Ecu(3, 1), 6);
    EXPECT_EQ(Ecu(3, 0), 6);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Ecu(3, 16 - i), i < 6 ? 1 : 0) << "injector " << i + 1;
        EXPECT_EQ(Ecu(3, 24 - i), 0) << "offset " << i + 1;
    }
    EXPECT_EQ(Ecu(3, 3), 10026);
    EXPECT_EQ(static_cast<uint8_t>(banco->ecu().ram().mapBlock[14]), 0);
    EXPECT_EQ(pagina->CmbNumCilindri->currentText(), "6");
    EXPECT_EQ(pagina->CmbSwtchRpm->currentText(), "1500");
    EXPECT_TRUE(Box().empty());
}

TEST_F(ConfigSim, TipoDiIniettoreScrittoInteroOPerNiente)
{
    Avvia();
    ASSERT_EQ(pagina->CmbTipoInj->currentText(), "Alpha,2 Ohm standard");
    const int64_t prima15 = Ecu(15, 0);
    // Message 3 not taken: nothing of the type is written, one box.
    ASSERT_TRUE(banco->ecu().addFault(QStringLiteral("cmd=0x11 silent")));
    Scegli(pagina->CmbTipoInj, "Gamma,CNG 2 Ohm");
    Esegui();
    EXPECT_EQ(Box(), std::vector<QString>{"E 9"});
    EXPECT_EQ(Ecu(3, 4), 101);
    EXPECT_EQ(Ecu(15, 0), prima15);
    const std::vector<int> c = ComandiEcu();
    EXPECT_EQ(std::find(c.begin(), c.end(), 0x6F), c.end());
    EXPECT_EQ(pagina->CmbTipoInj->currentText(), "Alpha,2 Ohm standard") << "the old type shown";

    banco->ecu().clearFaults();
    banco->box.mostrati.clear();
    FlagRicercaEcu = 0; // the unanswered frame asked for a new search: not this case's matter
    Scegli(pagina->CmbTipoInj, "Gamma,CNG 2 Ohm");
    Esegui();
    EXPECT_TRUE(Box().empty());
    EXPECT_EQ(Ecu(3, 4), 301);
    EXPECT_EQ(Ecu(3, 6), 1800);
    EXPECT_EQ(Ecu(3, 7), 65);
    EXPECT_EQ(Ecu(3, 8), 35);
    EXPECT_EQ(Ecu(3, 36), 2400);
    EXPECT_EQ(Ecu(15, 0), 1300);
    EXPECT_EQ(pagina->CmbTipoInj->currentText(), "Gamma,CNG 2 Ohm");
    EXPECT_EQ(pagina->CmbMinOn->currentText(), "2.4");
}

TEST_F(ConfigSim, TemplateCaricatoODannatoRifiutato)
{
    Avvia();
    // A damaged copy: one reply line with a wrong checksum.
    QFile sano(dir.filePath("lng/03_cng_2bar.xar"));
    ASSERT_TRUE(sano.open(QIODevice::ReadOnly));
    QList<QByteArray> righe = sano.readAll().split('\n');
    sano.close();
    bool guastato = false;
    for (QByteArray& r : righe) {
        if (!guastato && r.startsWith("4201") && r.trimmed().size() > 12) {
            const int k = r.trimmed().size() - 1;
            r[k] = r[k] == '0' ? '1' : '0';
            guastato = true;
        }
    }
    ASSERT_TRUE(guastato);
    ASSERT_TRUE(ScriviFileProva(dir.filePath("lng/04_guasto.xar"), righe.join('\n')));
    pagina->RiempiCmbSwtch(RigheConfigScale);
    pagina->AggiornaSelezioni();

    Scegli(pagina->CmbConfSistema, "04_guasto");
    Esegui();
    ASSERT_EQ(Box().size(), 2u) << "the question, then the refusal";
    EXPECT_EQ(Box()[0], "E 61");
    EXPECT_TRUE(Box()[1].startsWith("E 361")) << Box()[1].toStdString();
    EXPECT_TRUE(ComandiEcu().empty()) << "nothing sent";
    EXPECT_EQ(FlagRicercaEcu, 0);

    banco->box.mostrati.clear();
    Scegli(pagina->CmbConfSistema, "03_cng_2bar");
    EXPECT_EQ(FileDaCaricare, dir.filePath("lng/03_cng_2bar.xar"));
    Esegui();
    EXPECT_EQ(Box(), std::vector<QString>{"E 61"});
    EXPECT_EQ(Ecu(15, 47), 3);
    EXPECT_EQ(FlagRicercaEcu, 1) << "a new connection reads everything back";
    EXPECT_EQ(FileDaCaricare, QString());
    // What the new connection reads, and the page shown again.
    FlagRicercaEcu = 0;
    ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStrategia));
    pagina->AggiornaSelezioni();
    EXPECT_EQ(pagina->CmbConfSistema->currentText(), "03_cng_2bar");
}

// Every shipped template loaded offline: every list of these settings shows
// an item, and the template list its own name.
TEST_F(ConfigSim, OgniTemplateSpeditoCaricatoOffline)
{
    ApriOffline();
    for (const char* t : TemplateSpediti) {
        SCOPED_TRACE(t);
        ASSERT_NO_FATAL_FAILURE(CaricaTemplate(t));
        EXPECT_EQ(pagina->CmbConfSistema->currentText(), QString::fromLatin1(t));
        const bool senzaFilo = (Messaggi[MsgConfigurazione].Valore[33] & 1) != 0;
        for (QComboBox* l : {pagina->CmbNumCilindri, pagina->CmbSwtchRpm, pagina->CmbswitchDir,
                             pagina->CmbSwtchIsteresi, senzaFilo ? pagina->CmbFattorex1x2 : pagina->CmbNumBobine,
                             pagina->CmbFiloRpm, pagina->CmbServizi, pagina->CmbEmergenza, pagina->CmbTipoLev,
                             pagina->CmbTipoInj, pagina->CmbMinOn, pagina->CmbTurbo, pagina->CmbTipoSensTemp,
                             pagina->CmbTipoSensMap, pagina->CmbMonoFuel, pagina->CmbSogliaTensRpm,
                             pagina->CmbConfSistemaId, pagina->CmbMinTempGas, pagina->CmbDeltaMinTempGas})
            EXPECT_GE(l->currentIndex(), 0) << l->objectName().toStdString();
    }
}

// The line unplugged: the link has asked for a search. A setting the fitter
// picks now (or while the search runs) was made from the values of the car
// that went silent: when the search has connected a car, the setting is not
// written into it; the fitter is told why and the page shows the car's value.
// A read the cycle posted for itself is simply dropped.
struct CasoLineaStaccata {
    const char* nome;
    bool nellaRicerca; // posted while the search runs, otherwise before it
    bool lettura;      // the injector pop-up's re-read (2), otherwise the fitter's pick (7)
};

class ConfigSimLineaStaccata : public FixtureConfigSim, public ::testing::WithParamInterface<CasoLineaStaccata> {};

TEST_P(ConfigSimLineaStaccata, NothingPostedForTheLostCarRunsOnTheCarTheSearchFinds)
{
    const CasoLineaStaccata& c = GetParam();
    Avvia();
    QComboBox* lista = pagina->CmbswitchDir;
    const int indiceAuto = lista->currentIndex();
    ASSERT_GE(indiceAuto, 0);
    const int64_t campoAuto = Ecu(3, 33);
    FlagRicercaEcu = 1; // the line went silent
    const auto posta = [&] {
        if (c.lettura) {
            ASSERT_TRUE(RichiediOperazione(RichiestaLeggiMessaggio3, false));
        } else {
            Scegli(lista, lista->itemText(1 - indiceAuto));
            ASSERT_EQ(RichiestaPendente, RichiestaScriviMessaggio3) << "the pick was not posted";
            ASSERT_FALSE(ModificheVuote(ModificheMessaggio3));
        }
    };
    int ricerche = 0;
    // The search connects the car on the line again and reads it.
    Ciclo.VerificaFirmware = {};
    Ciclo.RicercaEcu = [&] {
        ++ricerche;
        if (c.nellaRicerca)
            posta();
        ASSERT_TRUE(banco->Connetti(0));
        FlagRicercaEcu = 0;
        for (int m : {MsgLive, MsgStato, MsgConfigurazione, MsgStrategia})
            ASSERT_TRUE(Transazione::LeggiMessaggio(m));
        DatiEcuAttuali = true;
        StatoComunicazione = 2;
        banco->PulisciTraccia();
    };
    if (!c.nellaRicerca)
        posta();
    Timer1Tick();
    ASSERT_EQ(ricerche, 1);
    EXPECT_EQ(RichiestaPendente, 0) << "the request is still in the slot";
    Timer1Tick(); // the next tick only polls
    EXPECT_EQ(RichiestaPendente, 0);
    const std::vector<int> comandi = ComandiEcu();
    EXPECT_EQ(std::count(comandi.begin(), comandi.end(), 0x11), 0) << "message 3 was written into the car found";
    EXPECT_EQ(Ecu(3, 33), campoAuto);
    EXPECT_TRUE(ModificheVuote(ModificheMessaggio3)) << "the edit is left for a later write of message 3";
    EXPECT_EQ(lista->currentIndex(), indiceAuto) << "the page does not show the car's value";
    const std::vector<QString> detto = c.lettura ? std::vector<QString>{} : std::vector<QString>{TestoRichiestaPersa()};
    EXPECT_EQ(Box(), detto) << "the fitter is told once why, and only the fitter's change";
}

const CasoLineaStaccata casiLineaStaccata[] = {
    {"SettingPickedWhileUnplugged", false, false},
    {"SettingPickedWhileTheSearchRuns", true, false},
    {"ReadPostedByTheCycle", false, true},
};

INSTANTIATE_TEST_SUITE_P(ConfigSim, ConfigSimLineaStaccata, ::testing::ValuesIn(casiLineaStaccata),
                         [](const auto& info) { return std::string(info.param.nome); });

// The shipped data the settings rely on.
TEST_F(ConfigSim, DatiSpediti)
{
    // Dictionary entries of the settings' boxes.
    QFile f(QStringLiteral(SOURCE_DIR "/data/src/dictionary.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QSet<QByteArray> voci;
    for (const QByteArray& r : f.readAll().split('\n'))
        voci.insert(r.split('\t').first());
    for (const char* v : {"#9", "#16", "#17", "#25", "#61", "#361"})
        EXPECT_TRUE(voci.contains(v)) << v;

    // Injector types: unique names, every minimum opening an item of its list.
    QSet<QString> nomi;
    QStringList minimi;
    const int s = RigheConfigScale.indexOf("[Piedistallo Tempo Inj minimo us]");
    ASSERT_GE(s, 0);
    minimi = RigheConfigScale[s + 1].split('|');
    ASSERT_GT(TipiIniettore.size(), 1u);
    for (const TipoIniettore& t : TipiIniettore) {
        if (t.Nome.isEmpty())
            continue;
        EXPECT_FALSE(nomi.contains(t.Nome)) << t.Nome.toStdString();
        nomi.insert(t.Nome);
        EXPECT_TRUE(minimi.contains(QString::number(t.Par7))) << t.Nome.toStdString() << " " << t.Par7;
    }
    // Level types named (the list stops at the first without a name).
    for (size_t k = 0; k + 1 < TipiSensoreLivello.size(); ++k)
        EXPECT_FALSE(TipiSensoreLivello[k].Nome.isEmpty()) << k;
    // Temperature types: the code is the list position.
    for (size_t k = 0; k < TipiSensoreTemp.size(); ++k)
        if (!TipiSensoreTemp[k].Nome.isEmpty())
            EXPECT_EQ(TipiSensoreTemp[k].Codice, static_cast<int32_t>(k)) << k;
}

} // namespace
