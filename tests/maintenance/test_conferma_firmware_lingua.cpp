// The question before the first frame of an update names the version and
// where it comes from in words of the chosen language: the source carries its
// own preposition, so Italian reads "dall'immagine", never "da l'immagine".
#include "FixtureFirmware.h"

namespace {

class ConfermaFirmware : public FixtureFirmware {};

TEST_F(ConfermaFirmware, TheQuestionReadsWholeInEachLanguage)
{
    struct Caso {
        int lingua;
        const char* atteso;
    };
    const Caso casi[] = {
        {0, "Write the firmware 04.68 - 15/02/2011 from the program's own firmware image into the ECU?"},
        {1, "Scrivere il firmware 04.68 - 15/02/2011 dall'immagine firmware del programma nella centralina?"},
    };
    Avvia();
    ASSERT_EQ(StatoComunicazione, 2);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.lingua);
        Lingue.SetIdLingua(static_cast<int16_t>(c.lingua));
        ASSERT_EQ(Lingue.IdLingua(), c.lingua);
        banco->box.mostrati.clear();
        // No to the question: nothing is written.
        const EsitoAggiornamento e = Aggiorna({QMessageBox::No});
        EXPECT_EQ(e.stato, StatoEcuDopo::NonIniziato);
        ASSERT_FALSE(banco->box.mostrati.empty());
        EXPECT_EQ(banco->box.mostrati.front().testo.toStdString(), c.atteso);
        EXPECT_EQ(banco->box.mostrati.front().pulsanti, QMessageBox::Yes | QMessageBox::No);
        Riconnetti();
        ASSERT_EQ(StatoComunicazione, 2);
    }
}

} // namespace
