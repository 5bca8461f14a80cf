#include "ui/shell/MDIFrm.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "files/FileConfigurazione.h"
#include "ui/shell/FrmRicercaPorta.h"

#include <QCloseEvent>

MDIFrm::MDIFrm(QWidget* parent) : QMainWindow(parent)
{
    Timer1.setInterval(50);
    Timer2.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [] { Timer1Tick(); });
    // Display refresh only: it never talks to the ECU.
    connect(&Timer2, &QTimer::timeout, this, [] { LampeggiaAvvisoAdattativita(); });
    Pagine.MDIFrm_Chiudi = [this] { close(); };
    Pagine.MDIFrm_Titolo = [this] { return windowTitle(); };
    Pagine.MDIFrm_Icona = [this] { return windowIcon(); };
}

MDIFrm::~MDIFrm()
{
    // The hooks point into this window.
    Pagine.MDIFrm_ImpostaTitolo = nullptr;
    Pagine.MDIFrm_Timer2Abilitato = nullptr;
    Pagine.MDIFrm_Chiudi = nullptr;
    Pagine.MDIFrm_Titolo = nullptr;
    Pagine.MDIFrm_Icona = nullptr;
    if (FinestraPrincipale == this)
        FinestraPrincipale = nullptr;
}

QString MDIFrm::Titolo(const QString& suffisso)
{
    return Lingue.Voce(0) + VersioneProgramma + suffisso;
}

void MDIFrm::Carica()
{
    TitoloApplicazione = Titolo();
    setWindowTitle(TitoloApplicazione);
    Pagine.MDIFrm_ImpostaTitolo = [this](const QString& t) { setWindowTitle(t); };
    Pagine.MDIFrm_Timer2Abilitato = [this](bool attivo) {
        if (attivo)
            Timer2.start();
        else
            Timer2.stop();
    };
    InstallaRicercaEcu();
    InstallaFileConfigurazione();
    new FrmRicercaPorta(this); // hidden until a connection search shows it
    CreaFrmAbilAutoAdat(this);
    ValoriInizialiCopieLocali();
    FlagRicercaEcu = 1;
    SuffissoTitolo.clear();
    PassoRigheMappa = 64;
    showMaximized();
    Timer1.start();
    Timer2.start();
}

void MDIFrm::closeEvent(QCloseEvent* evento)
{
    if (StatoComunicazione == 6) {
        evento->ignore();
        return;
    }
    if (StatoComunicazione != 5) {
        // The user's close: the next tick closes, between two ECU operations.
        FlagChiusura = 1;
        Timer2.stop();
        evento->ignore();
        return;
    }
    TerminaProcessoCom();
    Timer1.stop();
    Timer2.stop();
    evento->accept();
}
