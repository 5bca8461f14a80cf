// Every writable message of the shipped message table survives a write and a
// read: its values encoded as a write payload, framed as the ECU's reply and
// decoded give the same values back.
#include "core/Codec.h"
#include "core/FiltroLive.h"
#include "core/Globali.h"
#include "core/SetCom.h"
#include "logger/Registrazione.h"

#include <QFile>
#include <gtest/gtest.h>

#include <random>

namespace {

QString TabellaSpedita()
{
    for (const char* p : {APP_DIR "/bin/SetCom.ini", SOURCE_DIR "/data/bin/SetCom.ini"})
        if (QFile::exists(QString::fromUtf8(p)))
            return QString::fromUtf8(p);
    return {};
}

struct Intervallo {
    int32_t minimo, massimo;
};

Intervallo IntervalloGrezzo(const QString& tipo)
{
    if (tipo == "UB")
        return {0, 255};
    if (tipo == "SB")
        return {-128, 127};
    if (tipo == "UW")
        return {0, 65535};
    if (tipo == "SW")
        return {-32768, 32767};
    return {0, 0};
}

// Messages the program writes (write command in brackets in the table design).
constexpr int Scrivibili[] = {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};

class GiroSetCom : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReimpostaGlobaliCore();
        ReimpostaFiltroLive();
        ReimpostaRegistrazioneLogger();
        const QString path = TabellaSpedita();
        if (path.isEmpty())
            FAIL() << "the shipped SetCom.ini is missing";
        LeggiSetCom(path);
        ASSERT_GE(Messaggi.size(), 16u);
    }

    // Encodes, frames as the reply of the message's read command, decodes
    // into a copy filled with other values, and compares.
    static void VerificaGiro(int n, const std::vector<int32_t>& valori)
    {
        Messaggio m = Messaggi[n];
        m.Valore = valori;
        QByteArray payload;
        CodificaMessaggio(payload, m);
        const QByteArray richiesta = QByteArray::fromHex(m.Richiesta.toLatin1());
        ASSERT_EQ(richiesta.size(), 5) << "message " << n;
        const QByteArray risposta = CreaTrama(0x42, 0x01, static_cast<uint8_t>(richiesta[3]), QByteArray(1, '\0') + payload);
        ASSERT_FALSE(risposta.isEmpty()) << "message " << n;
        Messaggio letto = Messaggi[n];
        letto.Valore.assign(valori.size(), 0x5A5A5A5A);
        EXPECT_TRUE(DecodificaRisposta(risposta, letto)) << "message " << n << " reply too short";
        for (size_t k = 0; k < valori.size(); ++k)
            EXPECT_EQ(letto.Valore[k], valori[k]) << "message " << n << " field " << k << " " << m.TipoCampo[k].toStdString();
    }
};

} // namespace

TEST_F(GiroSetCom, ValoriCasualiEdEstremiTornanoUguali)
{
    std::mt19937 gen(2011);
    for (int n : Scrivibili) {
        const Messaggio& m = Messaggi[n];
        ASSERT_GT(m.NumeroCampi(), 0) << "message " << n;
        for (int giro = 0; giro < 52; ++giro) {
            std::vector<int32_t> v(m.Valore.size());
            for (size_t k = 0; k < v.size(); ++k) {
                const Intervallo r = IntervalloGrezzo(m.TipoCampo[k]);
                ASSERT_LT(r.minimo, r.massimo) << "message " << n << " field " << k << " has type " << m.TipoCampo[k].toStdString();
                int32_t grezzo;
                if (giro == 0)
                    grezzo = r.minimo;
                else if (giro == 1)
                    grezzo = r.massimo;
                else
                    grezzo = std::uniform_int_distribution<int32_t>(r.minimo, r.massimo)(gen);
                v[k] = grezzo * m.ScalaCampo[k];
            }
            if (n == MsgProduzione) // the decoder keeps the cylinder count to 4, 6 or 8
                v[6] = 4 + 2 * (giro % 3);
            VerificaGiro(n, v);
            if (HasFatalFailure() || HasFailure())
                return;
        }
    }
}
