// A configuration written into an ECU running on gas that refuses one of
// the section frames: the write stops there, the engine is brought back to
// the fuel it started on, the link mode is given back and the fitter is told
// which section failed.
#include "FixtureConfigurazione.h"

#include "core/Pipe.h"
#include "cycle/Richieste.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"

#include <algorithm>

namespace {

// The ECU commands of the traced pipe requests, "m<n>" for a link mode.
std::vector<std::string> Comandi(const BancoSim& b)
{
    std::vector<std::string> v;
    for (const QByteArray& r : b.Richieste()) {
        const int pipe = static_cast<uint8_t>(r[2]);
        const QByteArray testo = r.mid(8);
        if (pipe == 6 && testo.size() >= 5)
            v.push_back(QByteArray(1, testo[3]).toHex().toUpper().toStdString());
        else if (pipe == 4)
            v.push_back("m" + std::to_string(testo.isEmpty() ? -1 : int(testo[0])));
    }
    return v;
}

class ConfigEcuGas : public FixtureConfigurazione {};

TEST_F(ConfigEcuGas, AFrameRefusedOnGasGivesTheFuelBackAndNamesTheSection)
{
    BancoSim b;
    ASSERT_NO_FATAL_FAILURE(AvviaSuGas(b));
    ASSERT_EQ(Messaggi[MsgStato].Valore[1], 3) << "on gas";
    const int modo = ModoLink;

    // The pressure compensation frame is refused.
    ASSERT_TRUE(b.ecu().addFault(QStringLiteral("cmd=0x3b status=0x04 once")));
    RichiestaPendente = RichiestaCaricaFileCompensazioni;
    EXPECT_FALSE(ScriviConfigurazioneInEcu(Lng(NomeDefault)));

    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_EQ(b.box.mostrati[0].testo, QStringLiteral("V362 [COM_PRESS]"));
    EXPECT_TRUE(ErroreConfigurazioneSegnalato);
    EXPECT_EQ(FlagRicercaEcu, 1);

    const auto seq = Comandi(b);
    const auto rifiutato = std::find(seq.begin(), seq.end(), "3B");
    ASSERT_NE(rifiutato, seq.end());
    EXPECT_EQ(std::count(rifiutato, seq.end(), "15"), 0) << "nothing stored";
    EXPECT_EQ(std::count(rifiutato + 1, seq.end(), "3B"), 0) << "no section after the failed one";
    EXPECT_EQ(std::count(rifiutato + 1, seq.end(), "5E"), 0) << "no section after the failed one";
    EXPECT_GE(std::count(seq.begin(), rifiutato, "10"), 1) << "changeover to petrol before the write";
    EXPECT_GE(std::count(rifiutato, seq.end(), "10"), 1) << "changeover back after the failure";
    EXPECT_EQ(seq.back(), "m" + std::to_string(modo)) << "the link mode given back";

    b.Avanza(1000);
    EXPECT_EQ(b.ecu().get(2, 1), std::optional<qint64>(3)) << "back on gas";
}

} // namespace
