// A write request whose read-back fails, as the fitter meets it: the failure
// box once, the page keeping what the ECU took, and the next polling step
// reading the message again.
#include "cycle/FixtureCiclo.h"

#include "core/ImmagineFirmware.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Transazione.h"

namespace {

class RiletturaNelCiclo : public FixtureCiclo {};

TEST_F(RiletturaNelCiclo, FailureBoxThenTheNextPollingReadsTheMessageAgain)
{
    Connetti();
    // The cylinder count the setup page is given at each of its refreshes.
    std::vector<int32_t> cilindriMostrati;
    Pagine.FrmConfig_AggiornaSelezioni = [&] { cilindriMostrati.push_back(Messaggi[3].Valore[1]); };
    SchedaCorrente = 2;
    // Message 3 read: the writer's first read answers, its read-back is refused.
    ASSERT_TRUE(banco->ecu().addFault("cmd=0x0E nth=2 status=0x04 once"));
    ModificheMessaggio3 = {{6, 1, 0}};
    RichiestaPendente = RichiestaScriviMessaggio3;

    Timer1Tick();

    EXPECT_EQ(TestiBox(), std::vector<QString>{"Voce 29"});
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(banco->ecu().get(3, 1), 6);
    EXPECT_EQ(Messaggi[3].Valore[1], 6) << "the page shows what the ECU holds";
    for (int32_t c : cilindriMostrati)
        EXPECT_EQ(c, 6);
    const size_t refreshDopoIlFallimento = cilindriMostrati.size();
    EXPECT_EQ(FlagRicercaEcu, 0);

    // The next tick polls: the live block, then message 3 again.
    banco->PulisciTraccia();
    Timer1Tick();
    const std::vector<int> atteso{0x0C, 0x0E};
    EXPECT_EQ(ComandiEcu(), atteso);
    const QByteArray dati = banco->ecu().messageData(3);
    EXPECT_EQ(Messaggi[3].Risposta.mid(5, dati.size()), dati);
    EXPECT_EQ(Messaggi[3].Valore[1], 6);
    EXPECT_FALSE(Transazione::DaRileggere(3));
    EXPECT_EQ(cilindriMostrati.size(), refreshDopoIlFallimento) << "same values: the page is left alone";

    // And only once.
    banco->PulisciTraccia();
    Timer1Tick();
    EXPECT_EQ(ComandiEcu(), std::vector<int>{0x0C});
    EXPECT_EQ(TestiBox().size(), 1u);
}

TEST_F(RiletturaNelCiclo, AConnectionReadsEverythingSoNothingIsLeftToReadAgain)
{
    ReimpostaGlobaliRicerca();
    ReimpostaImmagineFirmware();
    PathFlash = QStringLiteral(SOURCE_DIR "/data/bin/Flash.ini");
    IdFirmwareImmagine = LeggiIdFirmwareImmagine(dir.filePath("nessun-firmware.dvh")); // the built-in image
    PathPortCom = dir.filePath("PortCom.ini");
    InstallaRicercaEcu();
    Transazione::SegnaDaRileggere(3);
    Transazione::SegnaDaRileggere(14);
    banco->ecu().setField(3, 1, 5);

    RicercaEcu();

    ASSERT_EQ(StatoComunicazione, 2);
    EXPECT_EQ(Messaggi[3].Valore[1], 5);
    EXPECT_EQ(Transazione::PrimoDaRileggere(), -1);
    banco->PulisciTraccia();
    Timer1Tick();
    EXPECT_EQ(ComandiEcu(), std::vector<int>{0x0C}) << "polling reads only the live block";
}

} // namespace
