// Calibration phases 1 to 4 on the simulated engine: preparation, ECU
// set-up and the petrol sampling, with what they leave in the ECU, on the
// page and in the log.
#include "calibration/BancoTaratura.h"

#include <QRegularExpression>

namespace {

class FasiBenzina : public BancoTaratura {};

QStringList RigheLog(const QByteArray& log) { return QString::fromUtf8(log).split(QStringLiteral("\r\n")); }

TEST_F(FasiBenzina, PhasesOneToFourFindTheCoilsAndLeaveTheEcuSetUp)
{
    sim::Scenario s;
    s.coils = 2; // the engine's true rpm signal: 2 coils on 4 cylinders
    Avvia(s);
    const IstantaneaEcu prima = Istantanea(ecu());
    const std::vector<qint64> m9Prima = prima.messaggi.at(9);

    ASSERT_EQ(Fasi(1, 4), TaraturaRiuscita);

    // The injector type of the ECU's code, installed.
    const TipoIniettore* tipo = IniettoreTaratura();
    ASSERT_NE(tipo, nullptr);
    EXPECT_EQ(tipo->Codice, prima.messaggi.at(3)[4]);
    for (int f = 17; f <= 24; ++f)
        EXPECT_EQ(ecu().get(3, f), 0) << f;
    EXPECT_EQ(ecu().get(3, 4), tipo->Codice);
    EXPECT_EQ(ecu().get(3, 6), tipo->Par2);
    EXPECT_EQ(ecu().get(3, 7), tipo->Par3);
    EXPECT_EQ(ecu().get(3, 8), tipo->Par4);
    EXPECT_EQ(ecu().get(3, 36), tipo->Par7);
    EXPECT_EQ(ecu().get(3, 42), 1);
    EXPECT_EQ(ecu().get(15, 0), tipo->Par8);
    EXPECT_EQ(ecu().get(2, 6), 0);
    EXPECT_TRUE(*ecu().get(2, 2) & 0x1);
    // Only the enable of the pressure table changed.
    const std::vector<qint64> m9 = Istantanea(ecu()).messaggi.at(9);
    for (std::size_t k = 0; k < m9.size(); ++k)
        EXPECT_EQ(m9[k], k + 2 == m9.size() ? 0 : m9Prima[k]) << k;

    // Phase 3 found the true signal: 2 coils, and the speed shown is idle.
    EXPECT_EQ(ecu().get(3, 0), 2);
    EXPECT_FLOAT_EQ(FattoreRpm, 7'500'000.0f);
    ASSERT_TRUE(LeggiTaratura(MsgLive));
    EXPECT_NEAR(RpmTaratura(), 800, 25);

    // Phase 4 with "Rpm Massimo" 0 took the idle value over.
    EXPECT_GT(TempoBenzinaMinimo, 2000);
    EXPECT_EQ(TempoBenzinaMassimo, TempoBenzinaMinimo);

    const QStringList righe = RigheLog(Log());
    ASSERT_GE(righe.size(), 9);
    EXPECT_EQ(righe[0], QStringLiteral("Campiona minimo"));
    EXPECT_EQ(righe[1], QStringLiteral("TimerApi_uSecAuxSampleAuxTBenzTBenzMinTBenzMaxTGasCilAuxRpmCorr"));
    const QRegularExpression dati(QStringLiteral("^(#-?\\d+){8}$"));
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(dati.match(righe[2 + k]).hasMatch()) << righe[2 + k].toStdString();
        EXPECT_TRUE(righe[2 + k].split('#')[2] == QString::number(k + 1));
    }
    EXPECT_EQ(righe[8], QStringLiteral("Campiona massimo =  Campiona minimo"));
    EXPECT_EQ(righe[9], QString());
}

TEST_F(FasiBenzina, PhaseTwoSendsItsFramesInOrder)
{
    Avvia();
    ASSERT_EQ(Fasi(1, 1), TaraturaRiuscita);
    banco->PulisciTraccia();
    FaseTaratura = 2;
    ASSERT_EQ(PredisponiEcuTaratura(), TaraturaRiuscita);
    std::vector<int> ecuCmd;
    for (const PassoPipe& p : Passi(*banco))
        ecuCmd.push_back(p.pipe == 6 ? p.ecu : -p.pipe);
    // -4 link mode, -8 ECU wait; reads 0x0D (2), 0x0E (3), 0x38 (9), 0x6E (15).
    const std::vector<int> atteso = {-4,   0x0D, 0x0E, 0x38, 0x6E, 0x11, 0x0E, 0x6F, -4, -8,  0x5C,
                                     -8,   0x6E, -4,   0x6E, 0x0D, 0x10, 0x0D, 0x3B, 0x38};
    EXPECT_EQ(ecuCmd, atteso);
}

} // namespace
