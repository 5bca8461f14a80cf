#include "ui/shell/MDIFrm.h"

#include "calibration/Taratura.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "maintenance/AggiornamentoFirmware.h"
#include "ui/shell/Aggiornamento.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/FrmPrima.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/SelezioneScheda.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QSessionManager>

MDIFrm::MDIFrm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIFrm"));
    ImpostaFinestraDialoghi(this);
    areaClient = new QWidget(this);
    areaClient->setObjectName(QStringLiteral("AreaClient"));
    setCentralWidget(areaClient);
    resize(Pixel(11850), Pixel(8460)); // design size, before the window is maximised

    Timer1.setInterval(50);
    Timer2.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [] { Timer1Tick(); });
    connect(&Timer2, &QTimer::timeout, this, [] { Timer2Tick(); });

    Pagine.MDIFrm_Chiudi = [this] { ChiudiDalProgramma(); };
    Pagine.MDIFrm_Titolo = [this] { return windowTitle(); };
    Pagine.MDIFrm_Icona = [this] { return windowIcon(); };
    Pagine.MDIFrm_SelezioneScheda = [this](int id) { SelezioneScheda(id); };
    Pagine.MDIFrm_AbilitaDisabilitaForm = [this](bool stato) { AbilitaDisabilitaForm(stato); };
    Pagine.MDIFrm_Clessidra = [this](bool attiva) { Clessidra(attiva); };
    Pagine.MDIFrm_MDIForm_Resize = [this] { MDIForm_Resize(); };

    // A system shut-down or log-off is the program's close, announced like
    // the cycle's own: FlagChiusura first, so no pop-up going away touches
    // a main page that has gone before it.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { FineSessione(); });
        connect(app, &QCoreApplication::aboutToQuit, this, &MDIFrm::FineSessione);
    }
}

MDIFrm::~MDIFrm()
{
    Clessidra(false);
    // The hooks point into this window.
    Pagine.MDIFrm_ImpostaTitolo = nullptr;
    Pagine.MDIFrm_CaricaLingua = nullptr;
    Pagine.MDIFrm_Timer2Abilitato = nullptr;
    Pagine.MDIFrm_Chiudi = nullptr;
    Pagine.MDIFrm_Titolo = nullptr;
    Pagine.MDIFrm_Icona = nullptr;
    Pagine.MDIFrm_SelezioneScheda = nullptr;
    Pagine.MDIFrm_AbilitaDisabilitaForm = nullptr;
    Pagine.MDIFrm_Clessidra = nullptr;
    Pagine.MDIFrm_MDIForm_Resize = nullptr;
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
    Pagine.MDIFrm_CaricaLingua = [this] {
        // The title says the program's name, and offline the offline word,
        // in the new language at once; the boxes take their title from it.
        TitoloApplicazione = Titolo();
        setWindowTitle(TitoloCiclo(StatoComunicazione == 4));
    };
    Pagine.MDIFrm_Timer2Abilitato = [this](bool attivo) {
        if (attivo) {
            Timer2.start();
        } else {
            // Its last drawing shows what holds while it is off.
            Timer2.stop();
            AggiornaVisteLive();
        }
    };
    InstallaRicercaEcu();
    InstallaAggiornamentoFirmware();
    InstallaFileConfigurazione();
    InstallaTaratura();
    CreaFrmAbilAutoAdat(this);
    if (!Pagine.FrmPrima_Mostra)
        Pagine.FrmPrima_Mostra = [p = QPointer<MDIFrm>(this)] { MostraSplash(p); };
    if (!Pagine.FrmAbilAutoAdat_Lampeggio)
        Pagine.FrmAbilAutoAdat_Lampeggio = [] { LampeggiaAvvisoAdattativita(); };
    showMaximized();

    if (EsisteFile(CartellaBase + QStringLiteral("/img/logo.jpg")))
        Chiama(Pagine.FrmPrima_Mostra);
    ElaboraEventiPendenti();

    CreaFinestre(areaClient);
    RegistraServiziFinestre();
    CaricaFinestre();
    MostraFinestreIniziali();
    MDIForm_Resize(); // the window was maximised before its windows existed

    ValoriInizialiCopieLocali(); // 8 cylinders, 8 coils, rpm factor: offline work before any contact
    FlagRicercaEcu = 1;
    SuffissoTitolo.clear();
    PassoRigheMappa = 64;
    MappettaAperta = 0;

    SelezioneScheda(SchedaGenerale);
    Chiama(Pagine.FrmMisc_ElencaSelezionaLingue);
    Timer1.start();
    Timer2.start();
}

void MDIFrm::SelezioneScheda(int32_t id) { ::SelezioneScheda(id); }

void MDIFrm::AbilitaDisabilitaForm(bool stato) { ::AbilitaDisabilitaForm(stato); }

void MDIFrm::MDIForm_Resize() { LayoutFinestrePrincipali(this); }

void MDIFrm::resizeEvent(QResizeEvent* evento)
{
    QMainWindow::resizeEvent(evento);
    MDIForm_Resize();
}

void MDIFrm::ChiudiDalProgramma()
{
    chiusuraDaCodice = true;
    close();
    chiusuraDaCodice = false;
}

void MDIFrm::FineSessione()
{
    if (!scaricata)
        ChiudiDalProgramma();
}

void MDIFrm::closeEvent(QCloseEvent* evento)
{
    // Nothing closes while an update is ready or runs. Its failure, left on
    // the firmware page until Cancel, is closed like the page after Cancel:
    // asked below when the car is left without what it needs.
    if (StatoComunicazione == 6 && (chiusuraDaCodice || !FallimentoAggiornamentoInVista())) {
        evento->ignore();
        return;
    }
    // A calibration's restore still due: the fitter confirms before the car
    // connected is left changed, or any car with nothing on disk to put it
    // back; a restore kept on disk for another car is only said (during a
    // run the run itself puts the ECU back first).
    if (!chiusuraDaCodice && StatoComunicazione != 7 && !ChiusuraConfermataTaratura()) {
        evento->ignore();
        return;
    }
    if (!chiusuraDaCodice && !ChiusuraConfermataFirmware()) {
        evento->ignore();
        return;
    }
    // A car left with its automatic adaptation suspended by this program:
    // restored first, left so, or the program stays.
    if (!chiusuraDaCodice && !ChiusuraConfermataAdattamento()) {
        evento->ignore();
        return;
    }
    if (!chiusuraDaCodice) {
        // The user's close: the next tick closes, between two ECU operations;
        // a request that is writing into the ECU is let finish first.
        ChiusuraUtente();
        Timer2.stop();
        evento->ignore();
        return;
    }
    Scarica();
    evento->accept();
}

void MDIFrm::Scarica()
{
    FlagChiusura = 1;
    Timer1.stop();
    Timer2.stop();
    TerminaProcessoCom();
    ScaricaFinestre(this);
    Clessidra(false);
    scaricata = true;
}

void MDIFrm::Clessidra(bool attiva)
{
    if (attiva == clessidra)
        return;
    clessidra = attiva;
    if (attiva)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QPoint PuntoSchermo(int sinistraTwips, int altoTwips)
{
    const QPoint punto(Pixel(sinistraTwips), Pixel(altoTwips));
    return FinestraPrincipale ? FinestraPrincipale->frameGeometry().topLeft() + punto : punto;
}
