// End to end: the axis editor's OK goes through the real dispatcher and link
// to the simulated ECU; both map pages show the axes the ECU read back.
#include "cycle/CicloComunicazione.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "ui/maps/CampioniMappa.h"
#include "ui/maps/CelleMappa.h"
#include "ui/maps/FixtureChangeAxis.h"
#include "ui/maps/FrmMatSim.h"
#include "ui/maps/FrmMatrix.h"

namespace {

// The staircase of a breakpoint set, built independently of the program.
template <std::size_t N>
QByteArray Scala(const std::array<uint8_t, N>& punti, int lunghezza)
{
    QByteArray v(lunghezza, 0);
    for (int i = 0; i < lunghezza; ++i) {
        int r = 0;
        for (std::size_t k = 0; k < N; ++k)
            if (punti[k] <= i)
                r = static_cast<int>(k);
        v[i] = static_cast<char>(r);
    }
    return v;
}

class FrmChangeAxisBanco : public FixtureChangeAxis {
protected:
    // Connects and reads the ECU's axes as the connection does; both map
    // pages exist and show them.
    void Prepara(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        LeggiAssiEcu();
        matrice = std::make_unique<FrmMatrix>();
        semplice = std::make_unique<FrmMatSim>();
        Chiama(Pagine.FrmMatrix_CaricaAssiInMatrice);
        Chiama(Pagine.FrmMatSim_CaricaAssiInMatrice);
        b.PulisciTraccia();
    }
    static void LeggiAssiEcu()
    {
        ReimpostaGlobaliAssi();
        ASSERT_EQ(LeggiScriviAssi(VettoreAsseRpm, VettoreAsseTinj, false), 0);
        ASSERT_TRUE(ConvertiAssi(VettoreAsseRpm, VettoreAsseTinj, AsseRpm, AsseTinj, -1));
    }
    // A list whose neighbours leave room, and a position there other than its own.
    static std::pair<int, int> SceltaLibera(const std::vector<QComboBox*>& liste)
    {
        for (int i = 1; i + 1 < static_cast<int>(liste.size()); ++i) {
            const int prima = liste[std::size_t(i - 1)]->currentIndex();
            const int dopo = liste[std::size_t(i + 1)]->currentIndex();
            const int ora = liste[std::size_t(i)]->currentIndex();
            for (int p = prima + 1; p < dopo; ++p)
                if (p != ora && prima >= 0)
                    return {i, p};
        }
        return {-1, -1};
    }
    // Two key breakpoints changed through their lists, then OK.
    void CambiaDueChiaviEOk()
    {
        Apri();
        const auto [ir, pr] = SceltaLibera({frm->CmbRPM.begin(), frm->CmbRPM.end()});
        const auto [it, pt] = SceltaLibera({frm->CmbTINJ.begin(), frm->CmbTINJ.end()});
        ASSERT_GE(ir, 0);
        ASSERT_GE(it, 0);
        Scegli(frm->CmbRPM[std::size_t(ir)], pr);
        Scegli(frm->CmbTINJ[std::size_t(it)], pt);
        nuoviRpm = frm->Modello().Rpm();
        nuoviTinj = frm->Modello().Tinj();
        ASSERT_EQ(nuoviRpm[std::size_t(PuntatoriRpm[std::size_t(ir)])] * 64, ValoreVoceRpm(pr));
        ASSERT_NE(nuoviRpm, AsseRpm);
        ASSERT_NE(nuoviTinj, AsseTinj);
        Clic(frm->CmdOk);
        ASSERT_EQ(RichiestaPendente, RichiestaScriviAssi);
    }
    // The headers of both pages show these breakpoints.
    void IntestazioniMostrano(const TipoAsseRpm& rpm, const TipoAsseTinj& tinj) const
    {
        for (int j = 1; j <= PuntiAsseRpm; ++j)
            EXPECT_EQ(matrice->GrdInj->item(0, j)->text(), TestoIntestazioneRpm(rpm[std::size_t(j - 1)])) << j;
        for (int i = 1; i <= PuntiAsseTinj; ++i)
            EXPECT_EQ(matrice->GrdInj->item(i, 0)->text(), TestoIntestazioneTinj(tinj[std::size_t(i - 1)])) << i;
        for (int a = 1; a <= ColonneCampioni; ++a)
            EXPECT_EQ(semplice->GrdSmall->item(0, a)->text(),
                      TestoIntestazioneRpmSemplice(rpm[std::size_t(BreakpointIntestazioneRpm(a))]))
                << a;
        for (int i = 1; i <= RigheCampioni; ++i)
            EXPECT_EQ(semplice->GrdSmall->item(i, 0)->text(),
                      TestoIntestazioneTinjSemplice(tinj[std::size_t(BreakpointIntestazioneTinj(i))]))
                << i;
    }
    void TearDown() override
    {
        frm.reset();
        matrice.reset();
        semplice.reset();
        FixtureChangeAxis::TearDown();
    }

    std::unique_ptr<FrmMatrix> matrice;
    std::unique_ptr<FrmMatSim> semplice;
    TipoAsseRpm nuoviRpm{};
    TipoAsseTinj nuoviTinj{};
};

TEST_F(FrmChangeAxisBanco, OkWritesBothVectorsAndBothPagesShowTheAxesReadBack)
{
    BancoSim b;
    Prepara(b);
    CambiaDueChiaviEOk();
    EseguiRichiesta();

    EXPECT_TRUE(b.box.mostrati.empty());
    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_EQ(b.ecu().ram().rpmVector, Scala(nuoviRpm, LunghezzaVettoreRpm));
    EXPECT_EQ(b.ecu().ram().tinjVector, Scala(nuoviTinj, LunghezzaVettoreTinj));
    EXPECT_EQ(AsseRpm, nuoviRpm);
    EXPECT_EQ(AsseTinj, nuoviTinj);
    IntestazioniMostrano(nuoviRpm, nuoviTinj);

    // A second connection reads the same axes.
    ASSERT_TRUE(b.Connetti());
    LeggiAssiEcu();
    EXPECT_EQ(AsseRpm, nuoviRpm);
    EXPECT_EQ(AsseTinj, nuoviTinj);
}

TEST_F(FrmChangeAxisBanco, AFailedWriteLeavesTheAxesTheEcuHolds)
{
    sim::Scenario s;
    s.faults << "cmd=0x4F silent"; // the injection-time vector is not taken
    BancoSim b(s);
    Prepara(b);
    const TipoAsseTinj vecchiTinj = AsseTinj;
    const QByteArray vettoreTinjEcu = b.ecu().ram().tinjVector;
    CambiaDueChiaviEOk();
    EseguiRichiesta();

    ASSERT_EQ(b.box.mostrati.size(), 1u);
    EXPECT_EQ(b.box.mostrati[0].testo, "Voce 9");
    EXPECT_EQ(b.ecu().ram().tinjVector, vettoreTinjEcu);
    // The rpm vector went in before the failure: the program now holds what
    // the ECU holds, new rpm and old injection-time breakpoints.
    EXPECT_EQ(b.ecu().ram().rpmVector, Scala(nuoviRpm, LunghezzaVettoreRpm));
    EXPECT_EQ(AsseRpm, nuoviRpm);
    EXPECT_EQ(AsseTinj, vecchiTinj);
    IntestazioniMostrano(nuoviRpm, vecchiTinj);
    EXPECT_EQ(RichiestaPendente, 0);
}

TEST_F(FrmChangeAxisBanco, OfflineOnlyTheHeadersChange)
{
    BancoSim b;
    Prepara(b);
    const QByteArray rpmEcu = b.ecu().ram().rpmVector;
    const QByteArray tinjEcu = b.ecu().ram().tinjVector;
    StatoComunicazione = 4;
    CambiaDueChiaviEOk();
    EseguiRichiestaOffline();

    EXPECT_EQ(RichiestaPendente, 0);
    EXPECT_TRUE(b.Richieste().empty());
    EXPECT_EQ(b.ecu().ram().rpmVector, rpmEcu);
    EXPECT_EQ(b.ecu().ram().tinjVector, tinjEcu);
    EXPECT_EQ(AsseRpm, nuoviRpm);
    IntestazioniMostrano(nuoviRpm, nuoviTinj);
}

} // namespace
