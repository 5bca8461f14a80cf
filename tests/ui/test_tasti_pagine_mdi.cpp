// Every page of the main window, in front, hears a key released wherever
// the focus was left: on the key column where the program parks it, or
// nowhere at all. The key comes from the window system to the main window,
// and is handed on once (never by the key column as well).
#include "ui/FixtureMdi.h"

#include <QApplication>
#include <QTest>

namespace {

class TastiPagineMdi : public FixtureMdi {};

} // namespace

TEST_F(TastiPagineMdi, EveryPageInFrontHearsItsKeyWhereverTheFocusWasLeft)
{
    Carica();
    mdi->show();
    mdi->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mdi.get())) << "the main window was not activated";
    const int pagine[] = {SchedaGenerale,      SchedaLogger,  SchedaConfigurazione, SchedaIniettori, SchedaLivello,
                          SchedaTaratura,      SchedaRetta,   SchedaCompensazioni,  SchedaMisc,      SchedaErrori,
                          SchedaMatrice,       SchedaFirmware, SchedaLambda,        SchedaMappeAdattive, SchedaObd,
                          SchedaParametri,     SchedaService, SchedaSequenza,       SchedaMatriceSemplice};
    const struct {
        const char* caso;
        std::function<void()> fuoco;
    } dove[] = {
        {"the key column", [] { Chiama(Pagine.Frmtasti_Focus); }},
        {"nowhere",
         [this] {
             if (QWidget* f = mdi->focusWidget())
                 f->clearFocus();
         }},
    };
    for (int id : pagine) {
        SelezioneScheda(id);
        QApplication::processEvents();
        for (const auto& d : dove) {
            SCOPED_TRACE(std::string("page ") + std::to_string(id) + ", focus on " + d.caso);
            d.fuoco();
            std::vector<int> sentiti;
            Pagine.GestioneTastoF2 = [&](int codice, int) { sentiti.push_back(codice); };
            // A key no page acts on by itself: only the pages' common handler sees it.
            QTest::keyClick(mdi->windowHandle(), Qt::Key_F11);
            EXPECT_EQ(sentiti, std::vector<int>{122});
            Pagine.GestioneTastoF2 = nullptr;
        }
    }
}
