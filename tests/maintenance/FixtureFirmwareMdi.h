#pragma once
// The firmware page in the real main window: the firmware fixture's base
// folder and bench, the shipped scale file the pages fill their lists from,
// and a loaded main window whose timers the test drives.
#include "maintenance/FixtureFirmware.h"

#include "core/ConfigScale.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"

// The main window on the bench in place, loaded at 1280x800 and shown, its
// timers stopped so that the test drives them; the first tick is the test's.
inline std::unique_ptr<MDIFrm> CaricaMdiDiProva()
{
    InstallaRicercaEcu();
    auto mdi = std::make_unique<MDIFrm>();
    FinestraPrincipale = mdi.get();
    mdi->resize(1280, 800);
    mdi->Carica();
    mdi->Timer1.stop();
    mdi->Timer2.stop();
    mdi->show();
    return mdi;
}

class FixtureFirmwareMdi : public FixtureFirmware {
protected:
    void SetUp() override
    {
        FixtureFirmware::SetUp();
        FabbricaFinestreProva = nullptr;
        Timer2InCorso = 0;
        ReimpostaConfigScale();
        CaricaFileScale(QStringLiteral(APP_DIR "/lng/ConfigScale.ini"), RigheConfigScale);
    }
    void TearDown() override
    {
        mdi.reset();
        FinestraPrincipale = nullptr;
        FixtureFirmware::TearDown();
    }
    // The main window on the bench in place, then the first tick (the
    // connection search).
    void CaricaFinestraPrincipale()
    {
        mdi = CaricaMdiDiProva();
        Tick(); // the first tick connects
        pagina = qobject_cast<FrmFirmware*>(Finestre.FrmFirmware.data());
        ASSERT_TRUE(pagina);
    }

    std::unique_ptr<MDIFrm> mdi;
};
