// The changeover request as the dispatcher carries it out: an ECU that keeps
// its fuel is reported as such, a lost frame as a communication failure.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/SetCom.h"
#include "cycle/Richieste.h"
#include "ecu/Commutazione.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RichiestaCommutazioneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals are reset before and after each test, so the slot, flags and page hooks set by
        // one test never reach the next.
        ReimpostaGlobaliProgramma();
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        ASSERT_TRUE(dir.isValid());
        QByteArray diz = "###\r\n#English\r\n";
        // Four hundred entries, each n reading back as "V" plus n, so a box's text names the
        // dictionary entry that made it; for example "V29" is entry 29.
        for (int n = 0; n < 400; ++n)
            diz += "V" + QByteArray::number(n) + "\r\n";
        CaricaDizionarioProva(dir.path(), diz);
    }
    void TearDown() override
    {
        ReimpostaGlobaliProgramma();
        // The test dictionary sits in the global language table, so it is replaced with an empty
        // one here.
        Lingue = ClsLingue();
    }

    QTemporaryDir dir;
};

TEST_F(RichiestaCommutazioneTest, TheFitterLearnsWhyTheFuelDidNotChange)
{
    // Three outcomes: no fault gives no box and a clear fuel flag; a refused changeover sets the
    // flag and shows entry 363; a status fault on command 0x0e leaves the flag clear and shows
    // entry 29.
    const struct {
        const char* guasto;
        QString testo;
        bool nonCambiato;
    } casi[] = {
        {nullptr, QString(), false},
        {"always changeover-refused", QStringLiteral("V363"), true},
        {"cmd=0x0e status=0x04 always", QStringLiteral("V29"), false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.guasto ? c.guasto : "none");
        // Cleared for each case, so a CarburanteNonCambiato set by the refused case cannot show up
        // in the next one.
        ReimpostaGlobaliCommutazione();
        BancoSim b;
        ASSERT_TRUE(b.Connetti());
        b.ecu().keyOn();
        ASSERT_TRUE(b.ecu().start());
        b.Avanza(2000);
        // The configuration is read before any fault is added, so the fault affects only the
        // changeover.
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
        if (c.guasto) {
            ASSERT_TRUE(b.ecu().addFault(QString::fromLatin1(c.guasto)));
        }
        // Boxes from connecting and reading are dropped, so only the dispatcher's boxes count.
        b.box.mostrati.clear();

        // The slot is filled directly rather than through RichiediOperazione, so no indicator or
        // data callback takes part.
        RichiestaPendente = RichiestaCommutazione;
        EseguiRichiesta();

        EXPECT_EQ(RichiestaPendente, 0);
        EXPECT_EQ(CarburanteNonCambiato, c.nonCambiato);
        if (c.testo.isEmpty()) {
            EXPECT_TRUE(b.box.mostrati.empty());
        } else {
            ASSERT_FALSE(b.box.mostrati.empty());
            EXPECT_EQ(b.box.mostrati.back().testo, c.testo);
        }
    }
}

} // namespace
