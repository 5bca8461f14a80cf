// The range check of the edits before a page posts them: each value edit
// against its field's type and scale in the shipped message table.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/SetCom.h"
#include "ecu/ControlloModifiche.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ControlloModificheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ReimpostaGlobaliCore();
        LeggiSetCom(QString(SOURCE_DIR) + "/data/bin/SetCom.ini");
        ASSERT_GE(Messaggi.size(), 16u);
    }
};

struct Caso {
    int messaggio;
    Modifica modifica;
    bool ammessa;
};

TEST_F(ControlloModificheTest, OgniModificaControllataSulSuoCampo)
{
    // The fixture's own assumptions about the shipped table.
    ASSERT_EQ(Messaggi[3].TipoCampo[43], "UB");
    ASSERT_EQ(Messaggi[3].TipoCampo[37], "UW");
    ASSERT_EQ(Messaggi[3].ScalaCampo[37], 25);
    ASSERT_EQ(Messaggi[15].TipoCampo[3], "SW");
    ASSERT_EQ(Messaggi[3].TipoCampo[33], "UB");

    const Caso casi[] = {
        {3, {300, 43, 0}, false},        // above a byte
        {3, {255, 43, 0}, true},
        {3, {-1, 43, 0}, false},         // an unsigned byte takes no negative
        {3, {1638375, 37, 0}, true},     // 65535 x 25
        {3, {1638380, 37, 0}, false},    // not a whole multiple of 25 (and beyond)
        {3, {30, 37, 0}, false},         // 1.2 steps of 25
        {3, {1638400, 37, 0}, false},    // 65536 x 25
        {15, {-20, 3, 0}, true},
        {15, {-32769, 3, 0}, false},
        {3, {1, 33, 128}, true},         // bit 7 of a byte
        {3, {1, 33, 256}, false},        // bit 8 lies outside a byte
        {3, {0, -1, 0}, true},           // empty entry
        {3, {0, 5000, 0}, false},        // field beyond the layout
        {99, {0, 0, 0}, false},          // message beyond the table
    };
    for (const Caso& c : casi)
        EXPECT_EQ(ModificaAmmessa(c.messaggio, c.modifica), c.ammessa)
            << "message " << c.messaggio << " field " << c.modifica.Campo << " value " << c.modifica.Valore
            << " mask " << c.modifica.Maschera;
}

TEST_F(ControlloModificheTest, UnaModificaRifiutataMostraVoceEImpostazione)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray diz = "###\r\n#English\r\n";
    for (int i = 0; i <= 400; ++i)
        diz += (i == VoceValoreFuoriCampo ? QByteArray("Refused:") : "Voce " + QByteArray::number(i)) + "\r\n";
    CaricaDizionarioProva(dir.path(), diz);

    RegistroBox box;
    // The first bad entry stops the list; a good list shows nothing.
    EXPECT_FALSE(ControllaModifiche(3, {{1, 33, 1}, {300, 43, 0}, {400, 43, 0}}, "300", "Turbo"));
    ASSERT_EQ(box.mostrati.size(), 1u);
    EXPECT_EQ(box.mostrati[0].testo, "Refused: 300 (Turbo)");
    EXPECT_TRUE(ControllaModifiche(3, {{1, 33, 1}, {200, 43, 0}}, "200", "Turbo"));
    EXPECT_EQ(box.mostrati.size(), 1u);
}

} // namespace
