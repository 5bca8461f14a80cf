// The main window built on the shipped base folder, loaded the way the
// program's start-up loads it: no window reports a configuration error.
#include "FixtureMdi.h"

#include "core/Avvio.h"

#include <QTemporaryDir>
#include <string>

namespace {

class MdiDatiSpediti : public FixtureMdi {};

TEST_F(MdiDatiSpediti, EveryWindowIsCreatedWithoutAFailureBoxInEitherLanguage)
{
    // The start-up's own steps on the shipped data, up to the main window
    // (no communication process, no language window).
    const PassiAvvio passi = PassiAvvioProgramma();
    CartellaBase = QStringLiteral(APP_DIR);
    passi.Percorsi();
    passi.CaricaFileScale();
    passi.TabellaMessaggi();
    passi.TabelleTipi();
    passi.FattoriK();
    ASSERT_FALSE(RigheConfigScale.isEmpty());
    ASSERT_GE(Messaggi.size(), 16u);
    QTemporaryDir lingua;
    ASSERT_TRUE(lingua.isValid());
    ASSERT_NO_FATAL_FAILURE(CaricaDizionarioSpedito(lingua.path()));
    ASSERT_GE(Lingue.UboundLingue(), 1);

    for (int16_t l : {0, 1}) {
        SCOPED_TRACE(l);
        Lingue.SetIdLingua(l);
        RegistroBox box;
        Carica();
        ASSERT_TRUE(Finestre.FrmConfLambda);
        ASSERT_TRUE(Finestre.FrmConfig);
        std::string testi;
        for (const QString& t : box.Testi())
            testi += t.toStdString() + "\n";
        EXPECT_TRUE(box.mostrati.empty()) << testi;
        mdi.reset();
    }
}

} // namespace
