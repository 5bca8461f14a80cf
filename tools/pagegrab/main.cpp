// Pictures of the main window with each page in front, for looking at the
// layout after a change: the program starts as it does for the fitter (same
// start-up steps, the communication process with the simulated ECU of the
// demo settings), connects, polls for a few seconds so that the live values
// move, then brings every page to the front at each window size and grabs
// the main window into <out>/<W>x<H>/<page id>_<windows>.png.
//
//   pagegrab                         every page at 1024x768, 1280x800, 1366x768
//                                    and 1920x1080
//   pagegrab --page 10               only the miscellaneous page
//   pagegrab --size 1024x768 --page 0 --page 3
//   pagegrab --out /tmp/pages --poll-ms 5000
//   pagegrab --line --page 6         the simulated ECU in line mode (the
//                                    shipped line template), driven onto gas;
//                                    page 6 is grabbed also with a point
//                                    selected and with its frames disabled;
//                                    names end in _line
//
//   pagegrab --popup FrmCompensa --page 12
//                                    also the pop-up page over each page
//                                    (FrmInjSetPopUp, FrmLevelPopUp, FrmSeqInj,
//                                    FrmCompensa, FrmError, FrmService):
//                                    <id>_<page windows>+<pop-up>.png
//   pagegrab --firmware offered      the demo car with a firmware older than
//            (required, boot,        the carried image (same version, or an
//             unfinished)            older one), in boot mode, or met again
//                                    after an update of it that did not end;
//                                    page 13 only unless pages are named;
//                                    every picture name ends in _<state>
//   pagegrab --offline               the program gone offline after the
//                                    connection, as "Work offline" takes it;
//                                    every picture name ends in _offline
//   pagegrab --line-lost             the line unplugged after the connection:
//                                    the status bar and the pages while no
//                                    reply comes; names end in _lost
//   pagegrab --write-pending         each page while a write of message 2 is
//                                    pending (the simulated ECU holds its
//                                    reply); names end in _pending
//   pagegrab --firmware updatelost   page 13 after the line was lost during
//                                    the update of an ECU offered the update
//   pagegrab --no-obd-ecu            the demo car whose OBD unit never
//                                    answers; picture names end in _noobd
//   pagegrab --no-extras             only the plain page pictures
//   pagegrab --lang 1                the pages in language 1 of the
//                                    dictionary (0 English, 1 Italian)
//   pagegrab --no-fit                pictures only: findings of the fit
//                                    check do not fail the run
//   pagegrab --self-test             the fit check's own test, no pictures
//
// The fit check (Leggibilita.h) runs on every picture: each text a fitter
// reads fits its control at its font, no font is too small to read, and no
// control lies over a sibling or beyond its parent unless the layout puts
// it there (the list in Leggibilita.cpp). Its report goes beside the
// picture as <name>.fit.txt, each finding on stderr as "UNFIT ...". The
// design fonts resolve to DejaVu Sans (and Sans Mono) where installed, so
// that the measures are the same on every machine.
//
// Besides the plain picture of each page (unless --no-extras): page 19 with
// the small OBD map and with the threshold hint ("_FrmMappetta",
// "_FrmCalcoloVacuum"), the pages with a hidden panel with it opened by its
// key chord ("_hidden"; page 0: the expert window), page 17 with the
// emulation switched on ("_emulation"); in a run in no state, every page
// again with the windows of their own a fitter keeps open over any page (the
// small OBD map, the threshold hint, the raw-data window and the shrunk
// "Restore adaptation" window: "_windows"). Every window of its own is drawn
// into the main window's picture where it stands on the screen: where the
// program placed it, or, when the program does not place it, centred over
// the main window as a window system puts it; the fit check measures what
// each covers of the main window's texts.
//
//   pagegrab --time-limit 600        the test entry's limit in seconds:
//                                    every wait ends by 70 % of it, a wait
//                                    held past its time is named by 75 %,
//                                    the run ends by 80 %, and at 90 % it
//                                    ends whatever holds it; a pause cut
//                                    short is said, and the picture taken
//                                    after it fails the run
//
// With the full map page comes a picture of the axis editor opened over it
// (<W>x<H>/12_FrmChangeAxis.png, the editor alone at its own size). A run in
// no state (none of the state options) also pictures the language window of
// the first start, alone at its own size (<W>x<H>/FrmLingua_firststart.png).
//
// The logger page records while the values are polled: it is pictured
// recording, then ("_trace") with the saved trace opened.
//
// What the program writes (the recording, backups, logs, settings) goes to
// the run's own temporary folder: the base folder is only read, and a file
// of it changed by the run fails the run; runs go side by side. A scene
// (small windows, hidden panel, emulation, pop-up) puts back what it
// changed, or the run fails.
//
// Exit code 0 when every picture was written and reads back at its size,
// none was taken after a pause cut short, and the fit check found nothing.
#include "calibration/Taratura.h"
#include "core/Avvio.h"
#include "core/CanalePipe.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ConfigScale.h"
#include "core/Pagine.h"
#include "core/TraduzioniQt.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Mappa.h"
#include "core/Dialoghi.h"
#include "ecu/Modifiche.h"
#include "ui/lambda/CalcoliLambda.h"
#include "ui/maintenance/FrmError.h"
#include "ui/maintenance/FrmFirmware.h"
#include "ui/shell/FrmLingua.h"
#include "ui/maps/FrmChangeAxis.h"
#include "ui/maps/FrmRetta.h"
#include "files/Archivio.h"
#include "ui/logger/FrmLogger.h"
#include "logger/Registrazione.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/FrmSchermate.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

#include "Leggibilita.h"
#include "Scene.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// The files the program writes (the recording, the update's backups, the
// data folder, the calibration logs, the port and logger settings) moved to
// this run's folder, those it also reads copied there first.
void DirottaScritture(const QString& lavoro)
{
    auto sposta = [&](QString& percorso, const QString& nome) {
        const QString nuovo = QDir(lavoro).filePath(nome);
        QDir().mkpath(QFileInfo(nuovo).absolutePath());
        if (QFile::exists(percorso))
            QFile::copy(percorso, nuovo);
        percorso = nuovo;
    };
    sposta(PathLoggerTmp, QStringLiteral("bin/Logger.tmp"));
    sposta(PathBackupAggiornamento, QStringLiteral("bin/up.xar"));
    sposta(PathPortCom, QStringLiteral("bin/PortCom.ini"));
    sposta(PathOsciSetUp, QStringLiteral("lng/OsciSetUp.ini"));
    sposta(PathCostruttori, QStringLiteral("Data/Costruttori.txt"));
    sposta(PathSatoTun, QStringLiteral("Tune/SatoTun.txt"));
    sposta(PathSatoTun1, QStringLiteral("Tune/SatoTun1.txt"));
    sposta(PathSatoTun2, QStringLiteral("Tune/SatoTun2.txt"));
    sposta(PathSatoTun3, QStringLiteral("Tune/SatoTun3.txt"));
    sposta(PathSatoTun4, QStringLiteral("Tune/SatoTun4.txt"));
    CartellaDati = QDir(lavoro).filePath(QStringLiteral("Data")) + QLatin1Char('/');
}

const int IdPagine[] = {SchedaGenerale, SchedaLogger, SchedaConfigurazione, SchedaIniettori, SchedaLivello,
                        SchedaTaratura, SchedaRetta, SchedaCompensazioni, SchedaMisc, SchedaErrori,
                        SchedaMatrice, SchedaFirmware, SchedaLambda, SchedaMappeAdattive, SchedaObd,
                        SchedaParametri, SchedaService, SchedaSequenza, SchedaMatriceSemplice};

// The control channel of this run's car (its socket), empty without one.
QString PresaAuto;

// The boxes the program shows in a state whose picture is taken without a
// fitter (the line lost, an update cut off): said on stderr and answered
// as a fitter who lets things be answers them.
QMessageBox::StandardButton RispondiBox(const RichiestaBox& b)
{
    Scrivi(QStringLiteral("box: %1").arg(QString(b.testo).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    for (QMessageBox::StandardButton p : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::No})
        if (b.pulsanti & p)
            return p;
    return QMessageBox::NoButton;
}

// Windows that stand around every page: not part of a picture's name.
const QSet<QString> Cornice = {"Frmtasti", "FrmSchermate", "FrmCommutatore", "FrmBar", "FrmUpdate",
                               "OmbraPagina", "CornicePagina", "FrmRicercaPorta"};

void FinestreVisibili(QStringList& pagine, QStringList& popup);

// The windows of the page in front, pages before pop-ups: "FrmConfig+FrmInjSetPopUp".
QString NomeFinestre()
{
    QStringList pagine, popup;
    FinestreVisibili(pagine, popup);
    const QStringList tutte = pagine + popup;
    return tutte.isEmpty() ? QStringLiteral("none") : tutte.join(QLatin1Char('+'));
}

// The calibration page as a run shows it: the status frame with both bars,
// the scale with its zones and the needle, filled through the page's own
// procedures; afterwards the page is idle again.
void MostraStatoTaratura(bool mostra)
{
    static int32_t t0 = 0, indice = -1;
    const SuperficieTaratura& p = PaginaTaratura;
    if (!mostra) {
        SuTaratura(p.Visibile, QStringLiteral("FrmStatoTara"), false);
        SuTaratura(p.Testo, QStringLiteral("LblCalStep"), QString());
        SuTaratura(p.Testo, QStringLiteral("LblCalMsg"), TestoTune(4));
        SuTaratura(p.Testo, QStringLiteral("LblTaraAdjust"), SuTaratura(p.LeggiTag, QStringLiteral("LblTaraAdjust")));
        SuTaratura(p.LampeggioInTaratura, true);
        TempoBenzinaMinimo = t0;
        IndiceIniettoreTaratura = indice;
        return;
    }
    t0 = TempoBenzinaMinimo;
    indice = IndiceIniettoreTaratura;
    TempoBenzinaMinimo = 2800;
    IndiceIniettoreTaratura = 0;
    for (int i = 0; i < static_cast<int>(TipiIniettore.size()); ++i)
        if (TipiIniettore[static_cast<size_t>(i)].Nome.contains(QLatin1Char(','))) {
            IndiceIniettoreTaratura = i;
            break;
        }
    SuTaratura(p.Testo, QStringLiteral("LblCalStep"), QStringLiteral("\r\n") + Lingue.Voce(44) + QStringLiteral(" 5"));
    SuTaratura(p.Testo, QStringLiteral("LblCalMsg"), TestoTune(26));
    SuTaratura(p.Testo, QStringLiteral("LblTaraAdjust"),
               SuTaratura(p.LeggiTag, QStringLiteral("LblTaraAdjust")) + QStringLiteral(" 0"));
    SuTaratura(p.Visibile, QStringLiteral("FrmStatoTara"), true);
    SuTaratura(p.LampeggioInTaratura, false);
    SuTaratura(p.VisualizzaTempiCampionamentoBenzina, 2850, true);
    SuTaratura(p.VisualizzaTempiCampionamentoGas, 3200, true);
}

bool LeggiDimensione(const QString& testo, QSize& dimensione)
{
    const QStringList p = testo.toLower().split(QLatin1Char('x'));
    bool a = false, b = false;
    if (p.size() == 2)
        dimensione = QSize(p[0].toInt(&a), p[1].toInt(&b));
    return a && b && dimensione.width() >= 320 && dimensione.height() >= 240 && dimensione.width() <= 8192
           && dimensione.height() <= 8192;
}

// The page in front as the fitter brings it: through its tab when it has
// one (so the strip shows it selected), otherwise (pop-ups, the map pages of
// the other modes) by the selection itself over the tab in front.
int TabDellaPagina(int id)
{
    for (int tab = 0; tab < NumeroSchede - 1; ++tab)
        if (PaginaDellaScheda(tab, MatSoglie[15]) == id)
            return tab;
    return -1;
}

// The windows shown, pages and pop-ups apart.
void FinestreVisibili(QStringList& pagine, QStringList& popup)
{
    pagine.clear();
    popup.clear();
    for (const VoceFinestra& v : TabellaFinestre()) {
        const QWidget* w = Finestre.*(v.handle);
        if (w && w->isVisible() && !Cornice.contains(QLatin1String(v.nome)))
            (v.popup ? popup : pagine) << QLatin1String(v.nome);
    }
}

void MostraPagina(MDIFrm* mdi, int id)
{
    const int tab = TabDellaPagina(id);
    if (tab >= 0) {
        Chiama(Pagine.FrmSchermate_TabCorrente, tab);
        if (SchedaCorrente != id)
            mdi->SelezioneScheda(id);
        return;
    }
    // A pop-up page (or a map page of another mode): the tab in front is the
    // one whose page shows the same page window underneath; without one the
    // pop-up stays over the page that was in front.
    const int prima = SchedaCorrente;
    mdi->SelezioneScheda(id);
    QStringList sotto, popup;
    FinestreVisibili(sotto, popup);
    for (int k = 0; k < NumeroSchede - 1 && !sotto.isEmpty(); ++k) {
        const int pagina = PaginaDellaScheda(k, MatSoglie[15]);
        if (pagina < 0)
            continue;
        mdi->SelezioneScheda(pagina);
        QStringList p, q;
        FinestreVisibili(p, q);
        if (p == sotto) {
            Chiama(Pagine.FrmSchermate_TabCorrente, k);
            mdi->SelezioneScheda(id);
            return;
        }
    }
    mdi->SelezioneScheda(prima);
    mdi->SelezioneScheda(id);
}

// The axis editor as the map page's axis button opens it, shown without its
// modal loop so that it can be grabbed, then closed as Cancel closes it.
bool GrabEditorAssi(MDIFrm* mdi, const QString& cartella, const QString& suffisso)
{
    auto* editor = new FrmChangeAxis(mdi);
    editor->show();
    Attendi(300);
    const QString file = QDir(cartella).filePath(
        QStringLiteral("%1_FrmChangeAxis%2.png").arg(SchedaMatrice, 2, 10, QLatin1Char('0')).arg(suffisso));
    const QPixmap figura = editor->grab();
    const bool scritto = figura.save(file, "PNG");
    const QImage riletta(file);
    const bool buono = scritto && !figura.isNull() && riletta.size() == figura.size();
    Scrivi(buono ? file : QStringLiteral("FAILED ") + file);
    VerificaFigura(file);
    editor->reject();
    delete editor;
    return buono;
}

// The language window of the very first start (no language chosen yet),
// shown as the start shows it but without its modal loop, grabbed alone at
// its own size and put away.
bool GrabLinguaPrimoAvvio(const QString& cartella)
{
    auto* finestra = new FrmLingua();
    finestra->show();
    Attendi(300);
    const QString file = QDir(cartella).filePath(QStringLiteral("FrmLingua_firststart.png"));
    const QPixmap figura = finestra->grab();
    const bool buono = figura.save(file, "PNG") && QImage(file).size() == figura.size();
    Scrivi(buono ? file : QStringLiteral("FAILED ") + file);
    if (buono)
        VerificaFigura(file);
    finestra->hide();
    delete finestra; // its close box is refused: it goes without closing
    return buono;
}

// A write of message 2 that changes nothing (the OBD switch set to what
// the ECU holds), its reply held by the simulated ECU: `scatta` runs while
// the write waits for the reply, inside the wait, with the busy indicator
// shown. False when it did not.
bool DuranteScrittura(const std::function<void()>& scatta)
{
    if (!AttendiFinche(SlotLiberoPerUtente, 10000, QStringLiteral("the request slot to take a write that is held")))
        return false;
    // Held within the ECU wait of an ordinary write, so that the write goes
    // through once the picture is taken.
    if (ComandoAuto(PresaAuto, QStringLiteral("fault cmd=0x10 delay=60 once")) != QLatin1String("ok")) {
        Scrivi("the simulated ECU took no delay for the write");
        return false;
    }
    bool fatto = false;
    const int livello = QThread::currentThread()->loopLevel();
    QTimer controllo;
    controllo.setInterval(5);
    // The write waits for its reply in an event loop of its own, inside the
    // one that asked for it: the picture is taken from there.
    QObject::connect(&controllo, &QTimer::timeout, [&] {
        // Under way: the cycle took the request (the write sets the link's
        // mode 2 for its exchanges) and waits for a reply, in a loop inside
        // the wait of this function's own.
        if (fatto || RichiestaPendente != RichiestaScriviMessaggio2 || ModoLink != 2
            || QThread::currentThread()->loopLevel() <= livello + 1 || !Finestre.FrmUpdate
            || !Finestre.FrmUpdate->isVisible())
            return;
        fatto = true;
        controllo.stop();
        scatta();
    });
    const int32_t obd = ValoreCampo(MsgStato, 2).value_or(0) & Lambda::BitObd ? 1 : 0;
    controllo.start();
    if (!RichiediOperazioneUtente(RichiestaScriviMessaggio2, true,
                                  [&] { ModificheMessaggio2 = ListaModifiche{Modifica{obd, 2, Lambda::BitObd}}; }))
        return false;
    // Ended when the write has left the slot (the program's next read may
    // already hold it).
    AttendiFinche([&] { return fatto && RichiestaPendente != RichiestaScriviMessaggio2; }, 10000,
                  QStringLiteral("the held write to be pictured and to end"));
    controllo.stop();
    return fatto;
}

int Uso()
{
    Scrivi("usage: pagegrab [--out DIR] [--page ID]... [--size WxH]... [--poll-ms N] [--line]\n"
           "                [--popup NAME]... [--firmware offered|required|boot|unfinished|updatelost] [--no-extras]\n"
           "                [--offline] [--no-obd-ecu] [--line-lost] [--write-pending]\n"
           "                [--lang N] [--no-fit] [--time-limit S] [--self-test]\n"
           "pop-ups: " + NomiPopup().join(QStringLiteral(", ")));
    return 2;
}

// A car for the line page: the simulated ECU loaded with the line template,
// warm within seconds, changed over to gas on a deceleration, then driven a
// little so that the trail climbs the line. Written into `cartella` with the
// link settings that put it on port 0; false when a file cannot be written.
bool PreparaAutoRetta(const QString& base, const QString& cartella)
{
    const QString scenario = QStringLiteral(
        "Line-mode car for the page pictures.\n"
        "[SEED]\n1\n[CONFIG]\n%1\n[WARMUP S]\n3\n"
        "[TIME]\n200 key on\n[TIME]\n600 start\n"
        "[TIME]\n3500 rpm 2600\n[TIME]\n5500 rpm 0\n"
        "[TIME]\n8500 rpm 1800\n[TIME]\n8500 throttle 12\n")
                                 .arg(QDir(base).filePath("lng/02_lpg_1bar_line.xar"));
    const QString sim = QDir(cartella).filePath("Line.sim");
    const QString ini = QDir(cartella).filePath("LinkLine.ini");
    QFile f(sim), g(ini);
    if (!f.open(QIODevice::WriteOnly) || f.write(scenario.toUtf8()) < 0)
        return false;
    const QByteArray link = "Line-mode car on port 0.\n[PORT 0]\nsim:" + sim.toUtf8() + "\n[SETTLE MS]\n10\n"
                            + AltrePorteSenzaDispositivo();
    if (!g.open(QIODevice::WriteOnly) || g.write(link) != link.size())
        return false;
    qputenv("LINK_INI", ini.toLocal8Bit());
    return true;
}

// The shipped demo car with its control socket in `cartella`, and the link
// settings that put it on port 0; false when a file cannot be written.
bool PreparaAutoDemo(const QString& base, const QString& cartella)
{
    const QString sim = QDir(cartella).filePath("Demo.sim");
    const QString ini = QDir(cartella).filePath("LinkDemo.ini");
    const QByteArray scenario = "The demo car of the page pictures.\n[BASE]\n"
                                + QDir(base).filePath("bin/Demo.sim").toUtf8() + "\n" + ControlloProprio(cartella);
    const QByteArray link = "Demo car on port 0.\n[PORT 0]\nsim:" + sim.toUtf8() + "\n[SETTLE MS]\n10\n"
                            + AltrePorteSenzaDispositivo();
    QFile f(sim), g(ini);
    if (!f.open(QIODevice::WriteOnly) || f.write(scenario) != scenario.size() || !g.open(QIODevice::WriteOnly)
        || g.write(link) != link.size())
        return false;
    qputenv("LINK_INI", ini.toLocal8Bit());
    return true;
}

// The extra pictures of the page in front (tools/pagegrab/Scene.h): its
// small windows, its hidden panel, the emulation, the pop-ups asked for.
void ScenePagina(MDIFrm* mdi, const QString& cartella, int id, const QString& nome, bool extra,
                 const QList<int>& popupSopra, const QString& suffisso, int& errori)
{
    ContestoScene c{mdi, cartella};
    if (extra) {
        if (id == SchedaObd)
            EseguiScena(c, nome + QStringLiteral(" (small windows)"), [&] { ScenaFinestreObd(c, nome); });
        EseguiScena(c, nome + QStringLiteral(" (hidden panel)"), [&] { ScenaPannelloNascosto(c, nome); });
        if (id == SchedaLambda)
            EseguiScena(c, nome + QStringLiteral(" (emulation)"), [&] { ScenaEmulazioneLambda(c, nome); });
        if (id == SchedaGenerale)
            EseguiScena(c, nome + QStringLiteral(" (adaptation suspended)"), [&] { ScenaAvvisoRidotto(c, nome); });
    }
    // Over the pages only: a pop-up page has its own picture.
    const bool suPopup = IdPopup(NomeFinestre().section(QLatin1Char('+'), -1)) >= 0;
    for (int popup : popupSopra) {
        if (popup == id || suPopup)
            continue;
        MostraPagina(mdi, id);
        Attendi(200);
        EseguiScena(c, nome + QStringLiteral(" (pop-up)"), [&] { ScenaPopupSopra(c, id, popup, [&] {
            return QStringLiteral("%1_%2").arg(id, 2, 10, QLatin1Char('0')).arg(NomeFinestre()) + suffisso;
        }); });
    }
    errori += c.errori;
}

// The windows of their own a fitter may keep open while he goes from page
// to page (ApriFinestreProprie), over every page: each page pictured with
// them where they stand ("<id>_<windows>_windows"), so that the fit check
// measures what each covers of the page in front, the status bar, the
// switch and the function keys. Closed afterwards.
void FinestreSuOgniPagina(MDIFrm* mdi, const QString& cartella, const QList<int>& pagine, int& errori)
{
    ContestoScene c{mdi, cartella};
    EseguiScena(c, QStringLiteral("the windows over every page"), [&] {
        const FinestreAperte aperte = ApriFinestreProprie(c, [mdi](int id) { MostraPagina(mdi, id); });
        for (int id : pagine) {
            MostraPagina(mdi, id);
            Attendi(200); // a refresh or two of the page in front
            c.Salva(FiguraPrincipale(mdi),
                    QStringLiteral("%1_%2_windows").arg(id, 2, 10, QLatin1Char('0')).arg(NomeFinestre()));
        }
        ChiudiFinestreProprie(c, aperte);
    });
    errori += c.errori;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The run's link refuses every serial device of the machine, and the
    // run fails when it tried one (a test run sets the guard for all its
    // tests and checks it at its end).
    QTemporaryDir cartellaGuardia;
    QString guardiaPropria;
    if (qEnvironmentVariableIsEmpty("LINK_PORT_GUARD") && cartellaGuardia.isValid()) {
        guardiaPropria = cartellaGuardia.filePath(QStringLiteral("porte-macchina.txt"));
        qputenv("LINK_PORT_GUARD", guardiaPropria.toLocal8Bit());
    }
    const QString base = QStringLiteral(APP_DIR);
    bool retta = false;
    for (int i = 1; i < argc; ++i)
        retta = retta || QByteArray(argv[i]) == "--line";
    QTemporaryDir autoRetta;
    if (retta && (!autoRetta.isValid() || !PreparaAutoRetta(base, autoRetta.path()))) {
        Scrivi("cannot write the line-mode car");
        return 1;
    }
    QString statoFirmware;
    bool senzaObd = false, offline = false, lineaPersa = false, scritturaPendente = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--firmware" && i + 1 < argc)
            statoFirmware = QString::fromLocal8Bit(argv[i + 1]);
        senzaObd = senzaObd || QByteArray(argv[i]) == "--no-obd-ecu";
        offline = offline || QByteArray(argv[i]) == "--offline";
        lineaPersa = lineaPersa || QByteArray(argv[i]) == "--line-lost";
        scritturaPendente = scritturaPendente || QByteArray(argv[i]) == "--write-pending";
    }
    if (retta && (lineaPersa || scritturaPendente)) {
        Scrivi("the line-mode car has no control channel (--line goes without --line-lost, --write-pending)");
        return 1;
    }
    QTemporaryDir autoFirmware;
    if (!statoFirmware.isEmpty() && !StatiFirmware().contains(statoFirmware))
        return Uso();
    if ((!statoFirmware.isEmpty() || senzaObd)
        && (retta || (senzaObd && !statoFirmware.isEmpty()) || !autoFirmware.isValid()
            || !PreparaAutoFirmware(base, autoFirmware.path(), senzaObd ? QStringLiteral("noobd") : statoFirmware))) {
        Scrivi("cannot write the car (--firmware, --no-obd-ecu and --line go one at a time)");
        return 1;
    }
    // The demo car with a control socket of this run's own: a demo run
    // (./run.sh) or the tests beside it keep theirs.
    QTemporaryDir autoDemo;
    if (qEnvironmentVariableIsEmpty("LINK_INI")
        && (!autoDemo.isValid() || !PreparaAutoDemo(base, autoDemo.path()))) {
        Scrivi("cannot write the demo car");
        return 1;
    }
    if (!statoFirmware.isEmpty() || senzaObd)
        PresaAuto = QDir(autoFirmware.path()).filePath(QStringLiteral("car.sock"));
    else if (!retta && autoDemo.isValid())
        PresaAuto = QDir(autoDemo.path()).filePath(QStringLiteral("car.sock"));
    // The state every picture name ends in: the line car, the firmware
    // state, the car without an OBD ECU, the program offline, the line lost,
    // a write pending.
    QString suffisso = statoFirmware.isEmpty() ? QString() : QLatin1Char('_') + statoFirmware;
    if (retta)
        suffisso += QStringLiteral("_line");
    if (senzaObd)
        suffisso += QStringLiteral("_noobd");
    if (offline)
        suffisso += QStringLiteral("_offline");
    if (lineaPersa)
        suffisso += QStringLiteral("_lost");
    if (scritturaPendente)
        suffisso += QStringLiteral("_pending");
    const bool senzaStato = suffisso.isEmpty();
    // The test entry's limit (s): every wait of the run, and the watchdog
    // that names a wait held past its time, end well inside it.
    qint64 limiteMs = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--time-limit")
            limiteMs = QByteArray(argv[i + 1]).toLongLong() * 1000;
    QApplication app(argc, argv);
    SorvegliaAttese(limiteMs);
    SeguiOrdineFinestre();
    Scrivi(FissaCaratteri());
    if (app.arguments().contains(QStringLiteral("--self-test")))
        return ProvaLeggibilita() + ProvaCartellaBase() + ProvaSorveglianza() == 0 ? 0 : 1;

    QString uscita = QStringLiteral(PICTURES_DIR);
    QList<int> pagine;
    QList<QSize> dimensioni;
    int pollingMs = retta ? 14000 : 3000;
    QList<int> popupSopra;
    bool extra = true;
    bool leggibilita = true;
    int lingua = 0;
    const QStringList argomenti = app.arguments().mid(1);
    for (int i = 0; i < argomenti.size(); ++i) {
        const QString& a = argomenti[i];
        const bool valore = i + 1 < argomenti.size();
        if (a == QLatin1String("--out") && valore) {
            uscita = argomenti[++i];
        } else if (a == QLatin1String("--page") && valore) {
            bool ok = false;
            const int id = argomenti[++i].toInt(&ok);
            if (!ok)
                return Uso();
            pagine << id;
        } else if (a == QLatin1String("--size") && valore) {
            QSize d;
            if (!LeggiDimensione(argomenti[++i], d))
                return Uso();
            dimensioni << d;
        } else if (a == QLatin1String("--popup") && valore) {
            const int id = IdPopup(argomenti[++i]);
            if (id < 0)
                return Uso();
            popupSopra << id;
        } else if (a == QLatin1String("--no-extras")) {
            extra = false;
        } else if (a == QLatin1String("--no-fit")) {
            leggibilita = false;
        } else if (a == QLatin1String("--lang") && valore) {
            bool ok = false;
            lingua = argomenti[++i].toInt(&ok);
            if (!ok || lingua < 0 || lingua > 99)
                return Uso();
        } else if (a == QLatin1String("--time-limit") && valore) {
            bool ok = false;
            if (argomenti[++i].toLongLong(&ok) <= 0 || !ok)
                return Uso();
        } else if (a == QLatin1String("--firmware") && valore) {
            ++i; // handled before the application started
        } else if (a == QLatin1String("--line") || a == QLatin1String("--no-obd-ecu")
                   || a == QLatin1String("--offline") || a == QLatin1String("--line-lost")
                   || a == QLatin1String("--write-pending")) {
            // handled before the application started
        } else if (a == QLatin1String("--poll-ms") && valore) {
            bool ok = false;
            pollingMs = argomenti[++i].toInt(&ok);
            if (!ok || pollingMs < 0)
                return Uso();
        } else {
            return Uso();
        }
    }
    if (pagine.isEmpty() && !statoFirmware.isEmpty())
        pagine = {SchedaFirmware};
    if (pagine.isEmpty())
        pagine = QList<int>(std::begin(IdPagine), std::end(IdPagine));
    if (dimensioni.isEmpty())
        dimensioni = {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)};

    // The shipped base folder, read as the program reads it; the language
    // choice goes to a file of this run, so the base folder is not written.
    QTemporaryDir lavoro;
    if (!lavoro.isValid())
        return 1;
    QFile con(lavoro.filePath("diz.con"));
    const QByteArray scelta = QByteArray::number(lingua) + "\r\n";
    if (!con.open(QIODevice::WriteOnly) || con.write(scelta) != scelta.size())
        return 1;
    con.close();
    // What the program writes goes to this run's folder: the shipped base
    // folder is only read, and runs side by side do not share a file.
    const QMap<QString, QString> primaDellaCorsa = ContenutoCartella(base);
    PassiAvvio passi = PassiAvvioProgramma();
    passi.CartellaBase = [&] { CartellaBase = base; };
    const auto percorsi = passi.Percorsi;
    passi.Percorsi = [&, percorsi] {
        percorsi();
        DirottaScritture(lavoro.path());
    };
    passi.CartellaDati = [] { CreaCartellaDati(); };
    passi.ProcessoCom = [&] {
        const QString trelvo = QDir(base).filePath("bin/Trelvo");
        if (!CanaleCorrente().Avvia(trelvo))
            Scrivi("cannot start " + trelvo);
    };
    passi.Dizionario = [&] {
        Lingue = ClsLingue();
        Lingue.SetPathDizionario(CartellaBase + "/lng/diz.diz");
        Lingue.SetPathAttualeLingua(lavoro.filePath("diz.con"));
        Lingue.LoadDizionario();
    };
    // The language is this run's; Qt's own texts follow it as in the program.
    passi.SceltaLingua = [] { ApplicaTraduzioniQt(); };
    if (EseguiAvvio(passi) != 0 || !FinestraPrincipale)
        return 1;
    MDIFrm* mdi = FinestraPrincipale;

    // An ECU that needs the update stops the search once identified (boot
    // mode, an older version) and brings the firmware page.
    auto connesso = [&] {
        return StatoComunicazione == 2
               || (!statoFirmware.isEmpty() && RicercaHaIdentificato && SchedaCorrente == SchedaFirmware
                   && !(Finestre.FrmRicercaPorta && Finestre.FrmRicercaPorta->isVisible()));
    };
    if (!AttendiFinche(connesso, 60000, QStringLiteral("the simulated ECU to connect"))) {
        Scrivi("the simulated ECU did not connect within 60 s");
        mdi->ChiudiDalProgramma();
        delete mdi;
        return 1;
    }
    // A box the program shows where no picture expects one (a request
    // refused, a warning) would wait for a fitter who is not there: it is
    // said and answered; in a run of the connected car it also fails the
    // run, since the pictures after it no longer show what they claim. The
    // states that expect boxes set their own answer below.
    FigureConAutoInLinea = senzaStato;
    int boxInattesi = 0;
    ImpostaGestoreBox([&](const RichiestaBox& b) {
        if (senzaStato) {
            Scrivi(QStringLiteral("FAILED a box came up where no picture expects one"));
            ++boxInattesi;
        }
        return RispondiBox(b);
    });
    if (statoFirmware == QLatin1String("unfinished")) {
        // The backups of an update of this car that did not end, then the
        // car met again: the search brings page 13 with its navigation held.
        if (!PreparaAggiornamentoIncompiuto(autoFirmware.path())) {
            Scrivi("cannot write the backups of the unfinished update");
            mdi->ChiudiDalProgramma();
            delete mdi;
            return 1;
        }
        FlagRicercaEcu = 1;
        if (!AttendiFinche(
                [] {
                    return FlagRicercaEcu == 0 && StatoComunicazione == 2 && SchedaCorrente == SchedaFirmware
                           && !(Finestre.FrmRicercaPorta && Finestre.FrmRicercaPorta->isVisible());
                },
                60000, QStringLiteral("the unfinished update to bring the firmware page"))) {
            Scrivi("the unfinished update did not bring the firmware page within 60 s");
            mdi->ChiudiDalProgramma();
            delete mdi;
            return 1;
        }
    }
    if (offline) {
        // As the misc page's "Work offline": the cycle leaves the ECU.
        FlagOffline = 1;
        if (!AttendiFinche([] { return StatoComunicazione == 4; }, 20000, QStringLiteral("the program to go offline"))) {
            Scrivi("the program did not go offline within 20 s");
            mdi->ChiudiDalProgramma();
            delete mdi;
            return 1;
        }
    }
    if ((lineaPersa || scritturaPendente || statoFirmware == QLatin1String("updatelost")) && PresaAuto.isEmpty()) {
        Scrivi("the car of this run has no control channel");
        mdi->ChiudiDalProgramma();
        delete mdi;
        return 1;
    }
    if (retta) {
        // The fitter asks for gas with the changeover switch once the key is
        // on; the car's rev and deceleration then change over.
        AttendiFinche([] { return (ValoreCampo(MsgLive, 37).value_or(0) & 1) != 0 && SlotLiberoPerUtente(); }, 10000,
                      QStringLiteral("the key on and the request slot free for the changeover"));
        RichiediOperazioneUtente(RichiestaCommutazione, true);
    }
    // The logger records while the values are polled, so that its page is
    // pictured recording and then with the saved trace opened.
    FrmLogger* logger = mdi->findChild<FrmLogger*>();
    if (logger && pagine.contains(SchedaLogger)) {
        MostraPagina(mdi, SchedaLogger);
        logger->OptRun_Click(0);
    }
    Attendi(pollingMs);
    if (lineaPersa) {
        // The line unplugged: the program looks for the ECU again, and the
        // pages and the status bar are pictured while no reply comes. The
        // fitter had suspended the adaptation before: its shrunk window
        // stands where the program put it through the search.
        ImpostaGestoreBox(RispondiBox);
        if (!SospendiAdattamento()) {
            Scrivi("the adaptation could not be suspended before the line was unplugged");
            mdi->ChiudiDalProgramma();
            delete mdi;
            return 1;
        }
        if (ComandoAuto(PresaAuto, QStringLiteral("unplug")) != QLatin1String("ok")) {
            Scrivi("the simulated ECU's line could not be unplugged");
            mdi->ChiudiDalProgramma();
            delete mdi;
            return 1;
        }
    }
    if (statoFirmware == QLatin1String("updatelost")) {
        // The update of page 13 as the fitter runs it (Update, then Ok and
        // Yes), the line unplugged at the third block written; the page then
        // shows what it shows after the loss.
        ImpostaGestoreBox(RispondiBox);
        auto* pagina = qobject_cast<FrmFirmware*>(Finestre.FrmFirmware.data());
        MostraPagina(mdi, SchedaFirmware);
        Attendi(300);
        // The update starts only with the engine stopped as the program
        // last read it: the key off is awaited in its live values.
        const bool pronto =
            pagina && pagina->CmdUpdate->isEnabled()
            && ComandoAuto(PresaAuto, QStringLiteral("key off")) == QLatin1String("ok")
            && AttendiFinche(
                [] {
                    return (ValoreCampo(MsgLive, 37).value_or(1) & 1) == 0 && ValoreCampo(MsgLive, 32).value_or(1) <= 0;
                },
                10000, QStringLiteral("the program to read the key off"))
            && ComandoAuto(PresaAuto, QStringLiteral("fault cmd=0x08 nth=3 unplug")) == QLatin1String("ok");
        if (pronto) {
            pagina->CmdUpdate->click();
            AttendiFinche([&] { return StatoComunicazione == 6 && pagina->CmdOk->isEnabled(); }, 10000,
                          QStringLiteral("the firmware update to start on page 13"));
        }
        if (!pronto || !pagina->CmdOk->isEnabled()) {
            Scrivi("the update could not be started on page 13");
            mdi->ChiudiDalProgramma();
            delete mdi;
            return 1;
        }
        pagina->CmdOk->click(); // runs the update until the line is lost
    }
    const bool dentroAttesa = lineaPersa || statoFirmware == QLatin1String("updatelost");

    int errori = 0;
    auto foto = [&] {
        for (const QSize& d : dimensioni) {
            const QString cartella = QDir(uscita).filePath(QStringLiteral("%1x%2").arg(d.width()).arg(d.height()));
            if (!QDir().mkpath(cartella)) {
                Scrivi("cannot create " + cartella);
                ++errori;
                return;
            }
            mdi->setWindowState(Qt::WindowNoState);
            mdi->resize(d);
            Attendi(200);
            // Once for a size: the entries of a size that share its folder
            // picture it where the general page is pictured.
            if (senzaStato && pagine.contains(SchedaGenerale) && !GrabLinguaPrimoAvvio(cartella))
                ++errori;
            for (int id : pagine) {
                MostraPagina(mdi, id);
                // A few refreshes of the page in front with the values polled meanwhile.
                Attendi(400);
                // The error pop-up pictures the states it read: its first read
                // may still be on its way (none comes while no ECU answers).
                if (auto* e = qobject_cast<FrmError*>(Finestre.FrmError.data());
                    e && e->isVisible() && StatoComunicazione == 2)
                    AttendiFinche([e] { return e->Ridisegni > 0; }, 10000,
                                  QStringLiteral("the error pop-up to draw the states it read"));
                const QString nome = QStringLiteral("%1_%2").arg(id, 2, 10, QLatin1Char('0')).arg(NomeFinestre()) + suffisso;
                auto salva = [&](const QString& suffisso) {
                    const QString file = QDir(cartella).filePath(nome + suffisso + QStringLiteral(".png"));
                    const QImage figura = FiguraPrincipale(mdi);
                    const bool scritto = figura.save(file, "PNG");
                    const QImage riletta(file);
                    if (!scritto || riletta.size() != d) {
                        Scrivi(QStringLiteral("FAILED %1: written %2, read back %3x%4")
                                   .arg(file)
                                   .arg(scritto)
                                   .arg(riletta.width())
                                   .arg(riletta.height()));
                        ++errori;
                    } else {
                        Scrivi(file);
                        VerificaFigura(file);
                    }
                };
                if (!scritturaPendente) {
                    salva(QString());
                } else {
                    // Only the page itself: the other pictures of a page would
                    // carry the state without the write pending.
                    if (!DuranteScrittura([&] { salva(QString()); })) {
                        Scrivi(QStringLiteral("FAILED %1: no write pending when it was pictured").arg(nome));
                        ++errori;
                    }
                    continue;
                }
                // The line page also with a point selected, then with its two
                // frames disabled as while a line write is pending.
                auto* frmRetta = qobject_cast<FrmRetta*>(Finestre.FrmRetta.data());
                if (retta && id == SchedaRetta && frmRetta && frmRetta->isVisible()) {
                    frmRetta->DeselezionaPuntiMod();
                    frmRetta->SelezionaPuntoMod(3);
                    Attendi(150);
                    salva(QStringLiteral("_selected"));
                    frmRetta->FrmModLine->setEnabled(false);
                    frmRetta->FrmModPnt->setEnabled(false);
                    Attendi(150);
                    salva(QStringLiteral("_disabled"));
                    frmRetta->Ridisponi_TabMod();
                    frmRetta->DeselezionaPuntiMod();
                }
                if (id == SchedaMatrice && !GrabEditorAssi(mdi, cartella, suffisso))
                    ++errori;
                if (id == SchedaLogger && logger && StatoLogger == 1) {
                    logger->OptRun_Click(1);
                    const QString traccia = lavoro.filePath("pagegrab.vfl");
                    DialogoFile = [traccia](QWidget*, const RichiestaDialogoFile&) { return traccia; };
                    logger->CmdSaveLogOsc_Click();
                    DialogoFile = nullptr;
                    Attendi(400);
                    const QString conTraccia = QDir(cartella).filePath(
                        QStringLiteral("%1_%2%3_trace.png").arg(id, 2, 10, QLatin1Char('0')).arg(NomeFinestre(), suffisso));
                    if (FiguraPrincipale(mdi).save(conTraccia, "PNG")) {
                        Scrivi(conTraccia);
                        VerificaFigura(conTraccia);
                    } else
                        ++errori;
                }
                if (id == SchedaTaratura) {
                    MostraStatoTaratura(true);
                    Attendi(100);
                    const QString corsa = QDir(cartella).filePath(
                        QStringLiteral("%1_%2%3_run.png").arg(id, 2, 10, QLatin1Char('0')).arg(NomeFinestre(), suffisso));
                    if (!FiguraPrincipale(mdi).save(corsa, "PNG")) {
                        Scrivi(QStringLiteral("FAILED %1").arg(corsa));
                        ++errori;
                    } else {
                        Scrivi(corsa);
                        VerificaFigura(corsa);
                    }
                    MostraStatoTaratura(false);
                    // The end of a run that lost its line while it wrote the
                    // map: the page's longest text, the whole list of what
                    // the ECU still holds.
                    const SuperficieTaratura& p = PaginaTaratura;
                    SuTaratura(p.Testo, QStringLiteral("LblCalMsg"), TestoTaraturaLineaPersaInScritturaMappa());
                    Attendi(100);
                    const QString fine = QDir(cartella).filePath(
                        QStringLiteral("%1_%2%3_runlost.png").arg(id, 2, 10, QLatin1Char('0')).arg(NomeFinestre(), suffisso));
                    if (!FiguraPrincipale(mdi).save(fine, "PNG")) {
                        Scrivi(QStringLiteral("FAILED %1").arg(fine));
                        ++errori;
                    } else {
                        Scrivi(fine);
                        VerificaFigura(fine);
                    }
                    SuTaratura(p.Testo, QStringLiteral("LblCalMsg"), TestoTune(4));
                }
                ScenePagina(mdi, cartella, id, nome, extra, popupSopra, suffisso, errori);
            }
            if (extra && senzaStato)
                FinestreSuOgniPagina(mdi, cartella, pagine, errori);
        }
    };
    if (!dentroAttesa) {
        foto();
    } else {
        // The program now waits in an event loop of its own (it looks for
        // the ECU again) and returns from it only when it finds one: the
        // pictures are taken from inside that wait, by a timer, once the
        // program has seen the loss; then the line is plugged back in, so
        // that the wait ends.
        bool iniziato = false, finito = false;
        QElapsedTimer perso;
        perso.start();
        QTimer dentro;
        dentro.setInterval(50);
        QObject::connect(&dentro, &QTimer::timeout, [&] {
            if (iniziato || StatoComunicazione == 2 || perso.elapsed() < 1500)
                return;
            iniziato = true;
            dentro.stop();
            foto();
            if (ComandoAuto(PresaAuto, QStringLiteral("replug")) != QLatin1String("ok"))
                Scrivi("the line could not be plugged back in");
            finito = true;
        });
        dentro.start();
        // As long as the pictures take at most; with a time limit, cut to
        // end with the run's other waits, so that the watch on them
        // (SorvegliaAttese) says what held it well before the limit.
        if (!AttendiFinche([&] { return finito; }, 10 * 60 * 1000,
                           QStringLiteral("the pictures taken while the program looks for the lost ECU"))
            || !iniziato) {
            Scrivi("the program did not see the line lost");
            ++errori;
        }
        dentro.stop();
    }
    errori += boxInattesi;
    mdi->SelezioneScheda(SchedaGenerale);
    mdi->ChiudiDalProgramma();
    delete mdi;
    FinestraPrincipale = nullptr;
    // A wait held past its time (said on stderr by the watchdog) fails the
    // run, whatever came of it.
    errori += AtteseTrattenute();
    // So does a picture taken after a pause was cut short (said with it).
    errori += FigureSenzaPausa();
    Scrivi(errori == 0 ? QStringLiteral("every picture written") : QStringLiteral("%1 pictures missing").arg(errori));
    if (!guardiaPropria.isEmpty()) {
        QFile tentati(guardiaPropria);
        if (tentati.open(QIODevice::ReadOnly | QIODevice::Text))
            for (const QByteArray& riga : tentati.readAll().split('\n'))
                if (!riga.isEmpty()) {
                    Scrivi(QStringLiteral("FAILED the link tried a serial device of this machine: ")
                           + QString::fromLocal8Bit(riga));
                    ++errori;
                }
    }
    const QStringList scritti = Cambiati(primaDellaCorsa, ContenutoCartella(base));
    for (const QString& f : scritti)
        Scrivi(QStringLiteral("FAILED the run changed %1 in the base folder").arg(f));
    errori += static_cast<int>(scritti.size());
    Scrivi(QStringLiteral("fit check: %1 findings%2").arg(RepertiLeggibilita).arg(leggibilita ? QString() : QStringLiteral(" (not failing: --no-fit)")));
    return errori == 0 && (!leggibilita || RepertiLeggibilita == 0) ? 0 : 1;
}
