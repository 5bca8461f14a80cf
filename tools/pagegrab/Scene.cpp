#include "Scene.h"

#include "Leggibilita.h"

#include "core/Globali.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Modifiche.h"
#include "files/FileConfigurazione.h"
#include "maintenance/AggiornamentoFirmware.h"
#include "ui/lambda/CalcoliLambda.h"
#include "ui/obd/FrmMapAdat.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/MDIFrm.h"
#include "ui/shell/SelezioneScheda.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

void Scrivi(const QString& riga)
{
    std::fprintf(stderr, "%s\n", riga.toLocal8Bit().constData());
}

TempiSorveglianza TempiPerLimite(qint64 limiteMs)
{
    TempiSorveglianza t;
    if (limiteMs <= 0)
        return t;
    // Fractions of the limit, so that they hold for every entry: the waits
    // end by 70 %, a held one is named by 75 %, the program has closed or the
    // run ends by 80 %, and by 90 % the run ends whatever holds it.
    t.fineAttese = limiteMs * 70 / 100;
    t.oltreTempo = std::min<qint64>(t.oltreTempo, limiteMs * 5 / 100);
    t.uscitaDopoChiusura = std::min<qint64>(t.uscitaDopoChiusura, limiteMs * 5 / 100);
    t.fineCorsa = limiteMs * 90 / 100;
    return t;
}

qint64 DurataConcessa(qint64 richiesta, qint64 ora, const TempiSorveglianza& t)
{
    const qint64 chiesta = std::max<qint64>(richiesta, 0);
    if (t.fineAttese < 0)
        return chiesta;
    return std::clamp<qint64>(t.fineAttese - ora, 0, chiesta);
}

namespace {

// The run's waits in progress, outermost first: what each waits for, and
// by when it is to end (on the run's clock). The guard of the run's end
// reads them from its own thread.
struct AttesaAperta {
    QString cosa;
    qint64 fine;
};
std::vector<AttesaAperta> atteseAperte;
std::mutex atteseMutex;
TempiSorveglianza tempi;
qint64 limiteCorsa = 0; // the test entry's limit (ms), 0 without one
int atteseTrattenute = 0;
// The pauses cut short since the last picture (what each was), and the
// pictures taken after one: a page pictured without the refreshes its pause
// was for may show the page before it, and then its name says what it is not.
QStringList pauseTagliate;
int figureSenzaPausa = 0;

// The run's clock, from the program's start (before main): the test
// entry's limit counts from there too, a slow start included.
const std::chrono::steady_clock::time_point InizioCorsa = std::chrono::steady_clock::now();

qint64 OraCorsa()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - InizioCorsa)
        .count();
}

QString AtteseDellaCorsa()
{
    const std::lock_guard<std::mutex> chiave(atteseMutex);
    QStringList c;
    for (const AttesaAperta& a : atteseAperte)
        c << a.cosa;
    return c.isEmpty() ? QStringLiteral("no wait of the run") : c.join(QStringLiteral(" > "));
}

struct AttesaRegistrata {
    AttesaRegistrata(const QString& cosa, qint64 ms)
    {
        const std::lock_guard<std::mutex> chiave(atteseMutex);
        atteseAperte.push_back({cosa, OraCorsa() + ms});
    }
    ~AttesaRegistrata()
    {
        const std::lock_guard<std::mutex> chiave(atteseMutex);
        atteseAperte.pop_back();
    }
    AttesaRegistrata(const AttesaRegistrata&) = delete;
    AttesaRegistrata& operator=(const AttesaRegistrata&) = delete;
};

// Runs the event loop until the deadline; `condizione`, when given, is
// looked at every 50 ms and ends the wait early.
void CicloFino(qint64 ms, const std::function<bool()>& condizione)
{
    QEventLoop loop;
    QTimer fine, controllo;
    fine.setSingleShot(true);
    QObject::connect(&fine, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (condizione) {
        QObject::connect(&controllo, &QTimer::timeout, [&] {
            if (condizione())
                loop.quit();
        });
        controllo.start(50);
    }
    fine.start(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
    loop.exec();
}

} // namespace

void SorvegliaAttese(qint64 limiteMs)
{
    static QTimer* sorvegliante = nullptr;
    if (sorvegliante)
        return;
    tempi = TempiPerLimite(limiteMs);
    limiteCorsa = limiteMs;
    sorvegliante = new QTimer(QCoreApplication::instance());
    static qint64 chiusuraChiesta = -1;
    QObject::connect(sorvegliante, &QTimer::timeout, [] {
        const qint64 ora = OraCorsa();
        if (chiusuraChiesta >= 0) {
            if (ora - chiusuraChiesta > tempi.uscitaDopoChiusura) {
                Scrivi(QStringLiteral("FAILED the program did not close within %1 s: the run ends here")
                           .arg(tempi.uscitaDopoChiusura / 1000));
                std::fflush(stderr);
                std::_Exit(1);
            }
            return;
        }
        std::vector<AttesaAperta> aperte;
        {
            const std::lock_guard<std::mutex> chiave(atteseMutex);
            aperte = atteseAperte;
        }
        for (size_t i = 0; i < aperte.size(); ++i) {
            const AttesaAperta& a = aperte[i];
            if (ora <= a.fine + tempi.oltreTempo)
                continue;
            const QString dentro = i + 1 < aperte.size()
                                       ? QStringLiteral("the wait for %1 runs inside it").arg(aperte.back().cosa)
                                       : QStringLiteral("a wait of the program runs inside it");
            Scrivi(QStringLiteral("FAILED the wait for %1 did not end %2 s after its time: %3; the program is "
                                  "asked to close")
                       .arg(a.cosa)
                       .arg(tempi.oltreTempo / 1000)
                       .arg(dentro));
            chiusuraChiesta = ora;
            ++atteseTrattenute;
            // The close ends the program's search and every request at
            // once; the waits then come back, each as failed.
            FlagChiusura = 1;
            OrologioCorrente().Sveglia();
            return;
        }
    });
    sorvegliante->start(1000);
    if (tempi.fineCorsa >= 0) {
        // The last resort, on a thread of its own so that it holds even when
        // the event loop does not turn: the run ends, saying what it waited
        // for, well before the test entry's limit ends it without a word.
        const qint64 fine = tempi.fineCorsa;
        std::thread([fine, limiteMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max<qint64>(fine - OraCorsa(), 0)));
            Scrivi(QStringLiteral("FAILED the run reached %1 s of its %2 s limit while in: %3; the run ends here")
                       .arg(fine / 1000)
                       .arg(limiteMs / 1000)
                       .arg(AtteseDellaCorsa()));
            std::fflush(stderr);
            std::_Exit(1);
        }).detach();
    }
}

int AtteseTrattenute()
{
    return atteseTrattenute;
}

bool FiguraDopoPauseTagliate(const QString& figura)
{
    if (pauseTagliate.isEmpty())
        return false;
    Scrivi(QStringLiteral("FAILED %1: pictured after %2 (%3): it may show the page before its refreshes")
               .arg(figura)
               .arg(pauseTagliate.size() == 1 ? QStringLiteral("a pause cut short")
                                              : QStringLiteral("%1 pauses cut short").arg(pauseTagliate.size()))
               .arg(pauseTagliate.join(QStringLiteral(", "))));
    pauseTagliate.clear();
    ++figureSenzaPausa;
    return true;
}

int FigureSenzaPausa()
{
    return figureSenzaPausa;
}

void Attendi(int ms)
{
    const qint64 concessa = DurataConcessa(ms, OraCorsa(), tempi);
    if (concessa < ms) {
        // Said at once, and held against the next picture.
        const QString cosa = QStringLiteral("a pause of %1 ms cut to %2 ms").arg(ms).arg(concessa);
        Scrivi(QStringLiteral("%1: the run is past its time for waits (%2 s of its %3 s limit)")
                   .arg(cosa)
                   .arg(tempi.fineAttese / 1000)
                   .arg(limiteCorsa / 1000));
        pauseTagliate << cosa;
    }
    const AttesaRegistrata registrata(QStringLiteral("a pause of %1 ms").arg(ms), concessa);
    CicloFino(concessa, nullptr);
}

bool AttendiFinche(const std::function<bool()>& condizione, int ms, const QString& cosa)
{
    if (condizione())
        return true;
    const qint64 concessa = DurataConcessa(ms, OraCorsa(), tempi);
    {
        const AttesaRegistrata registrata(cosa, concessa);
        CicloFino(concessa, condizione);
    }
    if (condizione())
        return true;
    if (concessa < ms)
        Scrivi(QStringLiteral("waited %1 ms (asked %2 ms, cut to the run's time for waits, %3 s) for %4: it did not come")
                   .arg(concessa)
                   .arg(ms)
                   .arg(tempi.fineAttese / 1000)
                   .arg(cosa));
    else
        Scrivi(QStringLiteral("waited %1 ms for %2: it did not come").arg(ms).arg(cosa));
    return false;
}

int ProvaSorveglianza()
{
    int errori = 0;
    auto verifica = [&](bool ok, const QString& cosa) {
        if (!ok) {
            ++errori;
            Scrivi(QStringLiteral("FAILED watchdog self-test: ") + cosa);
        }
    };
    for (const qint64 limite : {60'000LL, 300'000LL, 600'000LL}) {
        const TempiSorveglianza t = TempiPerLimite(limite);
        const QString di = QStringLiteral(" (limit %1 s)").arg(limite / 1000);
        // A wait asked at any time, however long, ends by the time for
        // waits; held past it, it is named, the program asked to close and
        // the run ended (the watchdog looks once a second), all before the
        // last resort, which itself comes well before the limit.
        for (const qint64 ora : {0LL, limite / 3, t.fineAttese - 1, t.fineAttese, limite})
            for (const qint64 chiesta : {0LL, 1'000LL, 420'000LL, 3'600'000LL}) {
                const qint64 d = DurataConcessa(chiesta, ora, t);
                verifica(d >= 0 && d <= chiesta && (d == 0 || ora + d <= t.fineAttese),
                         QStringLiteral("a wait of %1 ms asked at %2 ms ends by the time for waits").arg(chiesta).arg(ora) + di);
            }
        verifica(DurataConcessa(1'000, 0, t) == 1'000, QStringLiteral("a short wait early in the run is not cut") + di);
        const qint64 nominata = t.fineAttese + t.oltreTempo + 1'000;
        const qint64 finita = nominata + t.uscitaDopoChiusura + 1'000;
        verifica(t.oltreTempo > 0 && t.uscitaDopoChiusura > 0, QStringLiteral("the watchdog waits a little") + di);
        verifica(finita < t.fineCorsa, QStringLiteral("a held wait is named and the run ended before the last resort") + di);
        verifica(t.fineCorsa <= limite * 9 / 10, QStringLiteral("the last resort leaves a tenth of the limit") + di);
    }
    {
        // A pause cut short is held against the next picture, once; a pause
        // in time is not.
        const TempiSorveglianza prima = tempi;
        const int senzaPausaPrima = figureSenzaPausa;
        tempi = TempiPerLimite(0);
        Attendi(1);
        verifica(!FiguraDopoPauseTagliate(QStringLiteral("in-time.png")), QStringLiteral("a pause in time fails no picture"));
        tempi.fineAttese = 0; // the run past its time for waits
        Attendi(50);
        verifica(FiguraDopoPauseTagliate(QStringLiteral("after-cut.png")),
                 QStringLiteral("a picture taken after a pause cut short fails"));
        verifica(!FiguraDopoPauseTagliate(QStringLiteral("next.png")),
                 QStringLiteral("a cut pause fails only the picture after it"));
        verifica(figureSenzaPausa == senzaPausaPrima + 1, QStringLiteral("the picture after a cut pause is counted"));
        figureSenzaPausa = senzaPausaPrima;
        tempi = prima;
    }
    const TempiSorveglianza libero = TempiPerLimite(0);
    verifica(libero.fineAttese < 0 && libero.fineCorsa < 0 && DurataConcessa(420'000, 10'000'000, libero) == 420'000,
             QStringLiteral("without a limit a wait lasts as asked"));
    Scrivi(errori == 0 ? QStringLiteral("watchdog self-test passed")
                       : QStringLiteral("watchdog self-test: %1 failures").arg(errori));
    return errori;
}

namespace {

// The window of the table by name, when shown.
QWidget* FinestraTabella(const char* nome)
{
    for (const VoceFinestra& v : TabellaFinestre())
        if (qstrcmp(v.nome, nome) == 0) {
            QWidget* w = Finestre.*(v.handle);
            return w && w->isVisible() ? w : nullptr;
        }
    return nullptr;
}

// Shift+Ctrl+Alt+X let go inside `finestra`, delivered where the key
// preview takes it: the focus widget when it lies inside, else the window.
void AccordoX(QWidget* finestra)
{
    // Where a keyboard delivers it: the control with the focus in the main
    // window, or the window itself; the page in front hears it from there.
    QWidget* principale = finestra->window();
    QWidget* destinatario = principale->focusWidget() ? principale->focusWidget() : principale;
    QKeyEvent su(QEvent::KeyRelease, Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier,
                 QStringLiteral("x"));
    QApplication::sendEvent(destinatario, &su);
}

// The windows with a hidden panel, pop-ups first: the key reaches the window
// in front.
const char* const ConPannello[] = {"FrmInjSetPopUp", "FrmConfig", "FrmMisc", "FrmMapAdat", "FrmParam", "FrmGenerale"};

struct VocePopup {
    const char* nome;
    int id;
};
const VocePopup Popup[] = {{"FrmInjSetPopUp", SchedaIniettori}, {"FrmLevelPopUp", SchedaLivello},
                           {"FrmSeqInj", SchedaSequenza},       {"FrmCompensa", SchedaCompensazioni},
                           {"FrmError", SchedaErrori},          {"FrmService", SchedaService}};

} // namespace

bool ContestoScene::Salva(const QImage& figura, const QString& nome)
{
    const QString file = QDir(cartella).filePath(nome + QStringLiteral(".png"));
    const bool scritto = !figura.isNull() && figura.save(file, "PNG");
    const QImage riletta(file);
    const bool buono = scritto && riletta.size() == figura.size();
    Scrivi(buono ? file : QStringLiteral("FAILED ") + file);
    if (!buono)
        ++errori;
    else
        VerificaFigura(file);
    return buono;
}

QWidget* FinestraAperta(const QString& nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == nome)
            return w;
    return nullptr;
}

void PostoDelSistema(QWidget* finestra)
{
    if (!finestra || !finestra->isWindow() || finestra->testAttribute(Qt::WA_Moved))
        return;
    QWidget* proprietario = finestra->parentWidget() ? finestra->parentWidget()->window() : nullptr;
    QRect sopra;
    if (proprietario)
        sopra = proprietario->frameGeometry();
    else if (const QScreen* schermo = finestra->screen())
        sopra = schermo->availableGeometry();
    if (sopra.isEmpty())
        return;
    const QSize dimensione = finestra->frameGeometry().size();
    QPoint dove = sopra.center() - QPoint(dimensione.width() / 2, dimensione.height() / 2);
    dove.setX(std::clamp(dove.x(), sopra.left(), std::max(sopra.left(), sopra.right() + 1 - dimensione.width())));
    dove.setY(std::clamp(dove.y(), sopra.top(), std::max(sopra.top(), sopra.bottom() + 1 - dimensione.height())));
    finestra->move(dove);
}

namespace {

// Closes a window of its own as its close box does. One deleted on close
// goes at once: the run's steps lie outside any event loop, whose deferred
// deletions a nested wait does not carry out, and the next opening would
// show the closed window again, only for it to go under a later picture.
void ChiudiFinestra(QWidget* finestra)
{
    if (!finestra)
        return;
    finestra->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window of its own loaded but not shown: the port search, while it runs,
// sets aside (hides) such a window lying over it, until it ends.
QWidget* MessaDaParte(const QString& nome)
{
    const bool ricerca = Finestre.FrmRicercaPorta && Finestre.FrmRicercaPorta->isVisible();
    if (ricerca)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->isVisible() && w->objectName() == nome)
                return w;
    return nullptr;
}

// The top-level window `finestra` pictured over the main window as
// "<nome>_<finestra>" and closed; when it is not open, `assente` is said and
// counted as a failure, unless the port search set it aside (the picture
// then shows the search as the program leaves it, in sight).
void SalvaEChiudi(ContestoScene& c, const QString& finestra, const QString& nome, const char* assente)
{
    if (QWidget* w = FinestraAperta(finestra)) {
        c.Salva(FiguraPrincipale(c.mdi), nome + QLatin1Char('_') + finestra);
        ChiudiFinestra(w);
    } else if (QWidget* w = MessaDaParte(finestra)) {
        Scrivi(QStringLiteral("%1 set aside by the port search, which nothing covers").arg(finestra));
        c.Salva(FiguraPrincipale(c.mdi), nome + QLatin1Char('_') + finestra);
        ChiudiFinestra(w);
    } else {
        Scrivi(assente);
        ++c.errori;
    }
}

} // namespace

void ScenaFinestreObd(ContestoScene& c, const QString& nome)
{
    if (!Pagine.FrmMappetta_Mostra) {
        Scrivi("the small OBD map has no opener");
        ++c.errori;
        return;
    }
    Chiama(Pagine.FrmMappetta_Mostra);
    Attendi(600); // a few refreshes of its values
    SalvaEChiudi(c, QStringLiteral("FrmMappetta"), nome, "the small OBD map did not open");

    QWidget* colonna = FinestraTabella("FrmTuning");
    auto* info = colonna ? colonna->findChild<QAbstractButton*>(QStringLiteral("CmdInfoSogliaVac")) : nullptr;
    if (!info || !info->isVisible()) {
        Scrivi("the adaptive column's threshold info button is not shown");
        ++c.errori;
        return;
    }
    info->click();
    Attendi(300);
    SalvaEChiudi(c, QStringLiteral("FrmCalcoloVacuum"), nome, "the threshold hint did not open");
}

void ScenaPannelloNascosto(ContestoScene& c, const QString& nome)
{
    // A pop-up in front without a panel takes the key itself.
    for (const VoceFinestra& v : TabellaFinestre()) {
        const QWidget* w = Finestre.*(v.handle);
        if (v.popup && w && w->isVisible() && qstrcmp(v.nome, "FrmInjSetPopUp") != 0)
            return;
    }
    QWidget* finestra = nullptr;
    for (const char* n : ConPannello)
        if ((finestra = FinestraTabella(n)))
            break;
    if (!finestra)
        return;
    PannelloNascostoAperto = 0;
    AccordoX(finestra);
    Attendi(300);
    // The adaptive maps page's chord swaps the numbers and the sign box
    // together, and its layout turns the numbers on without the box: from
    // there the first chord hides the numbers, the second opens the box.
    QWidget* supporto = finestra->findChild<QWidget*>(QStringLiteral("FrmSupport"));
    if (supporto && !supporto->isVisible()) {
        AccordoX(finestra);
        Attendi(300);
    }
    // The general page's chord opens the expert window instead, drawn
    // where the program placed it.
    QWidget* esperto = FinestraAperta(QStringLiteral("FrmExpert"));
    c.Salva(FiguraPrincipale(c.mdi), nome + QStringLiteral("_hidden"));
    // Set aside by the port search, it is closed all the same.
    if (QWidget* daParte = esperto ? nullptr : MessaDaParte(QStringLiteral("FrmExpert")))
        esperto = daParte;
    if (esperto) {
        ChiudiFinestra(esperto);
        Attendi(100);
    } else {
        AccordoX(finestra); // the chord again closes the panel
        Attendi(100);
    }
    if (supporto) {
        // Back to the numbers the page shows after its layout: the chord
        // turns them on again (and redraws the grids) with the sign box,
        // which the layout leaves closed.
        AccordoX(finestra);
        Attendi(100);
        supporto->hide();
        Attendi(200);
    }
    PannelloNascostoAperto = 0;
}

QString StatoScene()
{
    QStringList s;
    s << QStringLiteral("hidden-panel flag %1").arg(PannelloNascostoAperto);
    if (FinestraPrincipale) {
        for (const char* nome : {"FrmLotto", "CmdExport", "frmFlag05", "Frame1", "FrmPilotaggioInj", "FrmSupport"})
            for (const QWidget* w : FinestraPrincipale->findChildren<QWidget*>(QLatin1String(nome)))
                if (!w->isHidden())
                    s << QStringLiteral("%1 open").arg(QLatin1String(nome));
        if (const auto* mappe = FinestraPrincipale->findChild<FrmMapAdat*>())
            s << QStringLiteral("adaptive-map numbers %1").arg(mappe->MostraValori ? "on" : "off");
    }
    if (FinestraAperta(QStringLiteral("FrmExpert")))
        s << QStringLiteral("FrmExpert open");
    s << QStringLiteral("OBD %1, emulation %2, OBD protocol %3")
             .arg(ValoreCampo(MsgStato, 2).value_or(0) & Lambda::BitObd ? 1 : 0)
             .arg(ValoreCampo(MsgStato, 2).value_or(0) & Lambda::BitEmulazione ? 1 : 0)
             .arg(ValoreCampo(MsgObd, 1).value_or(-1));
    return s.join(QStringLiteral("; "));
}

void EseguiScena(ContestoScene& c, const QString& nome, const std::function<void()>& scena)
{
    const QString prima = StatoScene();
    scena();
    const QString dopo = StatoScene();
    if (dopo != prima) {
        Scrivi(QStringLiteral("FAILED %1 left its state behind: before \"%2\", after \"%3\"").arg(nome, prima, dopo));
        ++c.errori;
    }
}

namespace {

// A field of message 2 or 12 written as the pages' own switches write it;
// true once the ECU reports the value.
bool ScriviCampo(int messaggio, int32_t campo, int32_t valore, int32_t maschera)
{
    auto fatto = [=] {
        const auto v = ValoreCampo(messaggio, campo);
        return v && (maschera != 0 ? ((*v & maschera) != 0) == (valore != 0) : *v == valore);
    };
    if (fatto())
        return true;
    // As the page's switch asks it: the program's own reads give way to it.
    if (!AttendiFinche(SlotLiberoPerUtente, 5000, QStringLiteral("the request slot to take a write of a field")))
        return false;
    const ListaModifiche lista{Modifica{valore, campo, maschera}};
    const bool presa = messaggio == MsgStato
                           ? RichiediOperazioneUtente(RichiestaScriviMessaggio2, true, [&] { ModificheMessaggio2 = lista; })
                           : RichiediOperazioneUtente(RichiestaScriviMessaggio12, true, [&] { ModificheMessaggio12 = lista; });
    if (!presa) {
        Scrivi(QStringLiteral("the write of message %1 field %2 was not taken").arg(messaggio).arg(campo));
        return false;
    }
    return AttendiFinche(fatto, 8000,
                         QStringLiteral("message %1 field %2 to read back as written").arg(messaggio).arg(campo));
}

// Replace on the shrunk warning, then the car's adaptation bits `prima`
// set back as they were.
void RipristinaAdattamento(ContestoScene& c, int32_t prima, const QString& nome)
{
    // Replace as the fitter presses it once the program would take it: with
    // the car's live values fresh (a page that reads its lists holds them
    // back for a while on a busy machine, and the program then says that no
    // ECU answers) and no read of the program's own being carried out.
    FrmAbilAutoAdat* avviso = FinestraAvvisoAdattativita();
    if (avviso && avviso->CmdReplace->isVisible()
        && AttendiFinche([] { return EcuInLinea() && SlotLiberoPerUtente(); }, 10000,
                         QStringLiteral("the ECU in line and the request slot free for Replace")))
        avviso->CmdReplace->click();
    AttendiFinche([] { return RichiestaPendente != RichiestaScriviMessaggio2 && StatoAvvisoAdattativita != AvvisoSospendi; },
                  10000, QStringLiteral("the adaptation warning to close after Replace"));
    // Replace sets again the one bit remembered: the other one too, as the
    // car had it, so that the later pictures show the car unchanged.
    for (int32_t bit : {BitAdattamentoObd, BitMappaDinamica})
        if ((prima & bit) != 0 && !ScriviCampo(MsgStato, 2, 1, bit)) {
            Scrivi(QStringLiteral("FAILED %1: the adaptation was not set back").arg(nome));
            ++c.errori;
        }
}

} // namespace

FinestreAperte ApriFinestreProprie(ContestoScene& c, const std::function<void(int)>& mostra)
{
    FinestreAperte aperte;
    auto manca = [&](const QString& cosa) {
        Scrivi(QStringLiteral("FAILED the windows over every page: %1").arg(cosa));
        ++c.errori;
    };
    // The small map and the hint from the OBD page, as its map button and
    // the adaptive column's info button open them.
    mostra(SchedaObd);
    Attendi(200);
    if (Pagine.FrmMappetta_Mostra)
        Chiama(Pagine.FrmMappetta_Mostra);
    if (!FinestraAperta(QStringLiteral("FrmMappetta")))
        manca(QStringLiteral("the small OBD map did not open"));
    QWidget* colonna = FinestraTabella("FrmTuning");
    auto* info = colonna ? colonna->findChild<QAbstractButton*>(QStringLiteral("CmdInfoSogliaVac")) : nullptr;
    if (info && info->isVisible())
        info->click();
    if (!FinestraAperta(QStringLiteral("FrmCalcoloVacuum")))
        manca(QStringLiteral("the threshold hint did not open"));
    // The raw-data window by the general page's chord.
    mostra(SchedaGenerale);
    Attendi(200);
    if (QWidget* generale = FinestraTabella("FrmGenerale"))
        AccordoX(generale);
    if (!FinestraAperta(QStringLiteral("FrmExpert")))
        manca(QStringLiteral("the raw-data window did not open"));
    // The adaptation suspended, where the car has it on and answers.
    const int32_t adattamento = ValoreCampo(MsgStato, 2).value_or(0) & (BitAdattamentoObd | BitMappaDinamica);
    if (StatoComunicazione == 2 && adattamento != 0 && StatoAvvisoAdattativita != AvvisoSospendi) {
        if (SospendiAdattamento())
            aperte.adattamento = adattamento;
        else
            manca(QStringLiteral("the adaptation could not be suspended"));
    }
    Attendi(300);
    return aperte;
}

void ChiudiFinestreProprie(ContestoScene& c, const FinestreAperte& aperte)
{
    for (const char* nome : {"FrmExpert", "FrmCalcoloVacuum", "FrmMappetta"})
        ChiudiFinestra(FinestraAperta(QLatin1String(nome)));
    Attendi(100);
    if (aperte.adattamento != 0)
        RipristinaAdattamento(c, aperte.adattamento, QStringLiteral("the windows over every page"));
}

void ScenaAvvisoRidotto(ContestoScene& c, const QString& nome)
{
    // Only with the car connected and the warning not already shrunk (the
    // line-lost run suspends it before the line goes).
    if (StatoComunicazione != 2 || StatoAvvisoAdattativita == AvvisoSospendi)
        return;
    const int32_t prima = ValoreCampo(MsgStato, 2).value_or(0) & (BitAdattamentoObd | BitMappaDinamica);
    if (prima == 0)
        return; // nothing to suspend on this car
    if (!SospendiAdattamento()) {
        Scrivi(QStringLiteral("FAILED %1: the adaptation could not be suspended").arg(nome));
        ++c.errori;
        return;
    }
    // The program places the shrunk window beside the bar for this size of
    // the main window; the fit check measures what it covers.
    Attendi(300);
    c.Salva(FiguraPrincipale(c.mdi), nome + QStringLiteral("_adaptation"));
    RipristinaAdattamento(c, prima, nome);
}

void ScenaEmulazioneLambda(ContestoScene& c, const QString& nome)
{
    if (StatoComunicazione != 2) {
        Scrivi(QStringLiteral("%1: not connected, no emulation picture").arg(nome));
        return;
    }
    QWidget* pagina = FinestraTabella("FrmConfLambda");
    auto* lista = pagina ? pagina->findChild<QComboBox*>(QStringLiteral("CmbAbilEmula")) : nullptr;
    const auto stato = ValoreCampo(MsgStato, 2);
    const auto protocollo = ValoreCampo(MsgObd, 1);
    if (!lista || !stato || !protocollo) {
        Scrivi("no lambda page or no ECU state: no emulation picture");
        ++c.errori;
        return;
    }
    // The emulation switch is there when OBD is off (else the page refuses
    // the switch) and where the outputs are free: OBD goes off and, on an
    // eight-cylinder car, the OBD protocol becomes the generic one, as the
    // fitter sets them on the OBD page; all is put back afterwards.
    const bool obd = (*stato & Lambda::BitObd) != 0;
    const bool emulazione = (*stato & Lambda::BitEmulazione) != 0;
    // The page reads its lists when it is selected.
    auto riseleziona = [&] {
        c.mdi->SelezioneScheda(SchedaLambda);
        Attendi(300);
    };
    bool pronto = ScriviCampo(MsgStato, 2, 0, Lambda::BitObd);
    riseleziona();
    if (pronto && !lista->isVisible()) {
        pronto = ScriviCampo(MsgObd, 1, Lambda::ProtocolloGenerico, 0);
        riseleziona();
    }
    if (pronto && lista->isVisible() && !emulazione) {
        // The list as the fitter uses it.
        AttendiFinche(SlotLiberoPerUtente, 5000, QStringLiteral("the request slot to take the emulation switch"));
        lista->setCurrentIndex(1);
        emit lista->activated(1);
        AttendiFinche([] { return (ValoreCampo(MsgStato, 2).value_or(0) & Lambda::BitEmulazione) != 0; }, 8000,
                      QStringLiteral("the ECU to report the lambda emulation on"));
    }
    if ((ValoreCampo(MsgStato, 2).value_or(0) & Lambda::BitEmulazione) == 0 || !lista->isVisible()) {
        Scrivi("the emulation did not switch on");
        ++c.errori;
    } else {
        Attendi(2500); // the outputs and the marker move
        c.Salva(FiguraPrincipale(c.mdi), nome + QStringLiteral("_emulation"));
    }
    ScriviCampo(MsgStato, 2, emulazione ? 1 : 0, Lambda::BitEmulazione);
    ScriviCampo(MsgObd, 1, *protocollo, 0);
    ScriviCampo(MsgStato, 2, obd ? 1 : 0, Lambda::BitObd);
    riseleziona();
}

int IdPopup(const QString& finestra)
{
    for (const VocePopup& p : Popup)
        if (finestra.compare(QLatin1String(p.nome), Qt::CaseInsensitive) == 0)
            return p.id;
    return -1;
}

QStringList NomiPopup()
{
    QStringList n;
    for (const VocePopup& p : Popup)
        n << QLatin1String(p.nome);
    return n;
}

void ScenaPopupSopra(ContestoScene& c, int idPagina, int idPopup, const std::function<QString()>& nome)
{
    // The windows of the page in front, kept under the pop-up.
    QList<QWidget*> sotto;
    for (const VoceFinestra& v : TabellaFinestre()) {
        QWidget* w = Finestre.*(v.handle);
        if (w && w->isVisible() && !v.popup)
            sotto << w;
    }
    c.mdi->SelezioneScheda(idPopup);
    QWidget* popup = nullptr;
    for (const VoceFinestra& v : TabellaFinestre()) {
        QWidget* w = Finestre.*(v.handle);
        if (!w)
            continue;
        if (v.popup) {
            if (w->isVisible())
                popup = w;
            continue;
        }
        w->setVisible(sotto.contains(w));
    }
    if (popup)
        popup->raise();
    Attendi(500);
    c.Salva(FiguraPrincipale(c.mdi), nome());
    c.mdi->SelezioneScheda(idPagina);
    Attendi(100);
}

QStringList StatiFirmware()
{
    return {QStringLiteral("offered"), QStringLiteral("required"), QStringLiteral("boot"), QStringLiteral("unfinished"),
            QStringLiteral("updatelost")};
}

bool PreparaAggiornamentoIncompiuto(const QString& cartella)
{
    // The backups of an update of the connected car that did not end, in
    // this run's folder (the shipped base folder is never written).
    PathBackupAggiornamento = QDir(cartella).filePath(QStringLiteral("up.xar"));
    if (!SalvaConfigurazioneDaMemoria(PathBackupAggiornamento)
        || !ScriviBackupProduzione(PathBackupProduzione(), Messaggi[MsgProduzione].Risposta))
        return false;
    QFile f(PathAggiornamentoIncompiuto());
    const QByteArray riga = QDir::toNativeSeparators(PathBackupAggiornamento).toUtf8() + "\r\n";
    return f.open(QIODevice::WriteOnly) && f.write(riga) == riga.size();
}

QByteArray ControlloProprio(const QString& cartella)
{
    return "[CONTROL]\n" + QDir(cartella).filePath(QStringLiteral("car.sock")).toUtf8() + "\n";
}

bool PreparaAutoFirmware(const QString& base, const QString& cartella, const QString& stato)
{
    QString aggiunta;
    if (stato == QLatin1String("offered") || stato == QLatin1String("updatelost"))
        aggiunta = QStringLiteral("[ID]\n04 68 01 02 2011\n"); // the carried version, built two weeks earlier
    else if (stato == QLatin1String("required"))
        aggiunta = QStringLiteral("[ID]\n04 67 01 02 2011\n"); // an older version
    else if (stato == QLatin1String("boot"))
        aggiunta = QStringLiteral("[BOOT]\n1\n");
    else if (stato == QLatin1String("noobd")) // a car whose OBD unit never answers
        aggiunta = QStringLiteral("[OBD CAR]\n6; 07E80000 BE000000 silent\n");
    else if (stato != QLatin1String("unfinished")) // the demo car as shipped, met again
        return false;
    // The demo car as shipped, its files named from its own folder.
    const QString cartellaDemo = QDir(base).filePath(QStringLiteral("bin"));
    QFile demo(QDir(cartellaDemo).filePath(QStringLiteral("Demo.sim")));
    if (!demo.open(QIODevice::ReadOnly))
        return false;
    QStringList righe = QString::fromUtf8(demo.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < righe.size(); ++i) {
        const QString chiave = righe[i].trimmed().toUpper();
        if (chiave == QLatin1String("[CONFIG]") || chiave == QLatin1String("[FIRMWARE]")
            || chiave == QLatin1String("[SECTORS]")) {
            const QString valore = righe[i + 1].trimmed();
            if (!valore.isEmpty() && QDir::isRelativePath(valore))
                righe[i + 1] = QDir(cartellaDemo).filePath(valore);
        }
    }
    const QString testo = righe.join(QLatin1Char('\n')) + QStringLiteral("\n") + aggiunta
                          + QString::fromUtf8(ControlloProprio(cartella));
    const QString sim = QDir(cartella).filePath(QStringLiteral("Firmware.sim"));
    const QString ini = QDir(cartella).filePath(QStringLiteral("LinkFirmware.ini"));
    QFile f(sim), g(ini);
    if (!f.open(QIODevice::WriteOnly) || f.write(testo.toUtf8()) < 0)
        return false;
    const QByteArray link = "Demo car with another firmware on port 0.\n[PORT 0]\nsim:" + sim.toUtf8()
                            + "\n[SETTLE MS]\n10\n" + AltrePorteSenzaDispositivo();
    if (!g.open(QIODevice::WriteOnly) || g.write(link) != link.size())
        return false;
    qputenv("LINK_INI", ini.toLocal8Bit());
    return true;
}

namespace {

// When each window was last shown or raised: a window system puts the
// window shown last in front, and the offscreen platform keeps no order.
class OrdineFinestre : public QObject {
public:
    using QObject::QObject;
    QHash<const QWidget*, quint64> quando;
    quint64 contatore = 0;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if ((evento->type() == QEvent::Show || evento->type() == QEvent::ZOrderChange) && oggetto->isWidgetType()
            && static_cast<QWidget*>(oggetto)->isWindow())
            quando.insert(static_cast<QWidget*>(oggetto), ++contatore);
        return false;
    }
};
OrdineFinestre* ordineFinestre = nullptr;

} // namespace

void SeguiOrdineFinestre()
{
    if (ordineFinestre || !QCoreApplication::instance())
        return;
    ordineFinestre = new OrdineFinestre(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(ordineFinestre);
}

QList<QWidget*> FinestreProprie(MDIFrm* mdi)
{
    QList<QWidget*> proprie;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType tipo = w->windowType();
        if (w == mdi || !w->isVisible() || tipo == Qt::Popup || tipo == Qt::ToolTip || tipo == Qt::SplashScreen)
            continue;
        if (w->parentWidget() && w->parentWidget()->window() == mdi)
            proprie << w;
    }
    // The one shown last in front; the object name settles the rest, so
    // that the pictures are the same at every run.
    std::sort(proprie.begin(), proprie.end(), [](const QWidget* a, const QWidget* b) {
        const quint64 qa = ordineFinestre ? ordineFinestre->quando.value(a) : 0;
        const quint64 qb = ordineFinestre ? ordineFinestre->quando.value(b) : 0;
        return qa != qb ? qa < qb : a->objectName() < b->objectName();
    });
    return proprie;
}

bool FigureConAutoInLinea = false;

QImage FiguraPrincipale(MDIFrm* mdi)
{
    // The connected car's values as a fitter sees them: on a busy machine
    // the car's live block can come later than the time it stands for the
    // car, and every page then reads " - - " for a moment; the picture waits
    // for a fresh block and a refresh of the display (every 100 ms) that
    // draws it.
    if (FigureConAutoInLinea && StatoComunicazione == 2 && !EcuInLinea()
        && AttendiFinche(EcuInLinea, 10000, QStringLiteral("the car's live values to be fresh for a picture")))
        Attendi(250);
    const QList<QWidget*> proprie = FinestreProprie(mdi);
    for (QWidget* w : proprie)
        PostoDelSistema(w);
    QImage figura = mdi->grab().toImage();
    FinestreSopraFigura.clear();
    QPainter pittore(&figura);
    const QPoint origine = mdi->mapToGlobal(QPoint(0, 0));
    for (QWidget* w : proprie) {
        // Where the program (or the window system) put it for this size of
        // the main window: the fit check measures what it covers.
        FinestreSopraFigura << w;
        const QPoint dove = w->mapToGlobal(QPoint(0, 0)) - origine;
        pittore.drawPixmap(dove, w->grab());
        // The frame a desktop would draw around a window of its own.
        pittore.setPen(QColor(0, 0, 0));
        pittore.drawRect(QRect(dove, w->size()).adjusted(-1, -1, 0, 0));
    }
    return figura;
}

namespace {

// One try: the guard's question answered Yes as soon as it is on the screen.
bool ProvaSospendere()
{
    // The car in line (the question is asked of a car that answers) and the
    // slot as the fitter finds it: a read of the program's own that is only
    // queued gives way to the answer; one being carried out does not.
    if (!AttendiFinche([] { return EcuInLinea() && SlotLiberoPerUtente(); }, 60000,
                       QStringLiteral("the ECU in line and the request slot free for the suspension")))
        return false;
    // Yes once the question is on the screen; a question that does not
    // come up within 60 s is left unanswered (the guard goes on as after
    // "No"), so that the run fails instead of waiting for ever.
    QTimer si;
    si.setInterval(20);
    QElapsedTimer da;
    da.start();
    QObject::connect(&si, &QTimer::timeout, [&] {
        FrmAbilAutoAdat* avviso = FinestraAvvisoAdattativita();
        if (avviso && avviso->isVisible() && avviso->CmdSi->isVisible() && SlotLiberoPerUtente()) {
            si.stop();
            avviso->CmdSi->click();
        } else if (da.elapsed() > 60000) {
            si.stop();
            StatoAvvisoAdattativita = AvvisoRisposto;
        }
    });
    si.start();
    NonChiedereAdattativita = 0;
    ControllaAutoAdattamento();
    si.stop();
    // Done when the write has left the slot and the car reads its bits off
    // (the program's next read may already hold the slot by then).
    const auto spenta = [] {
        return RichiestaPendente != RichiestaScriviMessaggio2
               && (ValoreCampo(MsgStato, 2).value_or(0) & (BitAdattamentoObd | BitMappaDinamica)) == 0;
    };
    const bool presa = StatoAvvisoAdattativita == AvvisoSospendi
                       && AttendiFinche(spenta, 60000, QStringLiteral("the write that suspends the adaptation"));
    const FrmAbilAutoAdat* avviso = FinestraAvvisoAdattativita();
    return presa && avviso && avviso->isVisible() && StatoAvvisoAdattativita == AvvisoSospendi;
}

} // namespace

bool SospendiAdattamento()
{
    // The fitter's Yes is refused while one of the program's own reads is
    // being carried out (a busy machine makes that likelier): the renderer,
    // like a fitter, tries again while the car still has it on.
    for (int prova = 0; prova < 5; ++prova) {
        if ((ValoreCampo(MsgStato, 2).value_or(0) & (BitAdattamentoObd | BitMappaDinamica)) == 0)
            return false;
        if (ProvaSospendere())
            return true;
        if ((ValoreCampo(MsgStato, 2).value_or(0) & (BitAdattamentoObd | BitMappaDinamica)) == 0) {
            // The car took it, yet the program does not show it suspended:
            // said, and the caller still sets the car back as it was.
            Scrivi(QStringLiteral("the car's adaptation went off without the program showing it suspended: the pictures name the windows open"));
            return true;
        }
        if (prova < 4)
            Scrivi(QStringLiteral("the adaptation was not suspended at try %1; trying again").arg(prova + 1));
        Attendi(500);
    }
    return false;
}

QByteArray AltrePorteSenzaDispositivo()
{
    QByteArray righe;
    for (int porta = 1; porta <= 19; ++porta)
        righe += "[PORT " + QByteArray::number(porta) + "]\nnone\n";
    return righe;
}

QMap<QString, QString> ContenutoCartella(const QString& cartella)
{
    // The programs count as much as the data: a run that rewrote the
    // communication process or a tool of the base folder changed it.
    QMap<QString, QString> file;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        file.insert(QDir(cartella).relativeFilePath(f.filePath()),
                    QStringLiteral("%1 %2 %3")
                        .arg(f.size())
                        .arg(static_cast<int>(f.permissions()), 0, 16)
                        .arg(f.lastModified().toMSecsSinceEpoch()));
    }
    return file;
}

QStringList Cambiati(const QMap<QString, QString>& prima, const QMap<QString, QString>& dopo)
{
    QStringList c;
    for (auto it = dopo.begin(); it != dopo.end(); ++it)
        if (prima.value(it.key()) != it.value())
            c << it.key();
    for (auto it = prima.begin(); it != prima.end(); ++it)
        if (!dopo.contains(it.key()))
            c << it.key();
    return c;
}

int ProvaCartellaBase()
{
    int errori = 0;
    auto verifica = [&](bool ok, const QString& cosa) {
        if (!ok) {
            ++errori;
            Scrivi(QStringLiteral("FAILED base-folder self-test: ") + cosa);
        }
    };
    QTemporaryDir base;
    if (!base.isValid()) {
        Scrivi(QStringLiteral("FAILED base-folder self-test: no temporary folder"));
        return 1;
    }
    auto scrivi = [&](const QString& nome, const QByteArray& testo, bool programma) {
        const QString f = base.filePath(nome);
        QDir().mkpath(QFileInfo(f).absolutePath());
        QFile file(f);
        const bool ok = file.open(QIODevice::WriteOnly) && file.write(testo) == testo.size();
        file.close();
        if (programma)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        verifica(ok, QStringLiteral("cannot write ") + f);
        return f;
    };
    auto indietro = [](const QString& f) {
        // A time of change of its own, well before now, so that a rewrite
        // within the same second still shows.
        QFile file(f);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    };
    const QString dati = scrivi(QStringLiteral("lng/diz.diz"), "dictionary", false);
    const QString programma = scrivi(QStringLiteral("bin/Trelvo"), "#!/bin/sh\nexit 0\n", true);
    indietro(dati);
    indietro(programma);
    const QMap<QString, QString> prima = ContenutoCartella(base.path());
    verifica(prima.size() == 2, QStringLiteral("both files are looked at, the program too"));
    verifica(Cambiati(prima, ContenutoCartella(base.path())).isEmpty(), QStringLiteral("a folder left alone is unchanged"));
    auto caso = [&](const QString& cosa, const std::function<void()>& cambia, const QString& atteso) {
        const QMap<QString, QString> p = ContenutoCartella(base.path());
        cambia();
        verifica(Cambiati(p, ContenutoCartella(base.path())) == QStringList{atteso}, cosa);
    };
    caso(QStringLiteral("a program rewritten with the same size is found"),
         [&] { scrivi(QStringLiteral("bin/Trelvo"), "#!/bin/sh\nexit 1\n", true); }, QStringLiteral("bin/Trelvo"));
    caso(QStringLiteral("a program made not executable is found"),
         [&] {
             QFile f(programma);
             f.setPermissions(f.permissions() & ~(QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
                                                  | QFileDevice::ExeOther));
         },
         QStringLiteral("bin/Trelvo"));
    caso(QStringLiteral("a program added is found"), [&] { scrivi(QStringLiteral("bin/ecu-sim"), "x", true); },
         QStringLiteral("bin/ecu-sim"));
    caso(QStringLiteral("a program removed is found"), [&] { QFile::remove(base.filePath(QStringLiteral("bin/ecu-sim"))); },
         QStringLiteral("bin/ecu-sim"));
    caso(QStringLiteral("a data file changed is found"), [&] { scrivi(QStringLiteral("lng/diz.diz"), "dictionary!", false); },
         QStringLiteral("lng/diz.diz"));
    Scrivi(errori == 0 ? QStringLiteral("base-folder self-test passed")
                       : QStringLiteral("base-folder self-test: %1 failures").arg(errori));
    return errori;
}

QString ComandoAuto(const QString& presa, const QString& comando)
{
    // Blocking calls, no event loop: the program's timers do not run inside
    // this exchange, so nothing the program starts meanwhile (its search for
    // a lost ECU lasts until an ECU answers) can hold it.
    constexpr int AttesaMs = 5000;
    QLocalSocket canale;
    canale.connectToServer(presa);
    if (!canale.waitForConnected(AttesaMs)) {
        Scrivi(QStringLiteral("waited %1 ms for the car's control channel %2 to take \"%3\": %4")
                   .arg(AttesaMs)
                   .arg(presa, comando, canale.errorString()));
        return {};
    }
    canale.write(comando.toUtf8() + '\n');
    QElapsedTimer t;
    t.start();
    while (canale.bytesToWrite() > 0 && t.elapsed() < AttesaMs)
        canale.waitForBytesWritten(static_cast<int>(AttesaMs - t.elapsed()));
    while (!canale.canReadLine()) {
        const qint64 resto = AttesaMs - t.elapsed();
        if (resto <= 0 || !canale.waitForReadyRead(static_cast<int>(resto))) {
            Scrivi(QStringLiteral("waited %1 ms for the car's answer to \"%2\": none came").arg(AttesaMs).arg(comando));
            return {};
        }
    }
    return QString::fromUtf8(canale.readLine()).trimmed();
}
