/*
 * Helpers that put the program into a known state for tests. They provide a message-box recorder
 * that swaps the global box handler and restores it, a headless QApplication, a reset of every
 * module's globals, and loaders for dictionaries, communication settings and scale tables. The
 * loaders read shipped data files or files the test writes. Window tests call PreparaProvaFinestra
 * before and ChiudiProvaFinestra after, so locale, clock, beep and globals do not carry over into
 * the next test.
 */
#include "support/Supporto.h"

#include "core/ConfigScale.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/RicercaEcu.h"
#include "ecu/Assi.h"
#include "ecu/Commutazione.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "ui/shell/FrmEnterValue.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Tavolozza.h"
#include "support/FileProva.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTest>

// The previous handler is captured before the new one is installed and comes back in the
// destructor, so nested recorders unwind in reverse order.
RegistroBox::RegistroBox() : precedente(GestoreBoxCorrente())
{
    ImpostaGestoreBox([this](const RichiestaBox& r) {
        // Every box is recorded, including those answered by default.
        mostrati.push_back(r);
        // Queued answers are used front first, and once they run out every box gets Ok. For
        // example, with risposte {No, Yes}, the boxes get No, then Yes, then Ok.
        if (risposte.empty())
            return QMessageBox::Ok;
        auto b = risposte.front();
        risposte.erase(risposte.begin());
        return b;
    });
}

RegistroBox::~RegistroBox() { ImpostaGestoreBox(precedente); }

std::vector<QString> RegistroBox::Testi() const
{
    std::vector<QString> t;
    for (const RichiestaBox& b : mostrati)
        t.push_back(b.testo);
    return t;
}

void AssicuraApplicazione()
{
    // A real box would wait for a click that never comes: a box nobody
    // expected fails the test and is answered with Cancel (or OK).
    if (!GestoreBoxCorrente())
        ImpostaGestoreBox([](const RichiestaBox& r) {
            ADD_FAILURE() << "unexpected message box: " << r.testo.toStdString();
            return (r.pulsanti & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
        });
    // The box check above runs on every call, but the application is made only once per process.
    if (QApplication::instance())
        return;
    // Static, because QApplication requires argc and argv to stay valid for its whole life.
    static int argc = 1;
    static char nome[] = "test";
    static char* argv[] = {nome, nullptr};
    // Set before the application is constructed, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    // The windows under test wear the program's colours.
    ApplicaTavolozzaProgramma();
}

void PreparaProvaFinestra()
{
    AssicuraApplicazione();
    // The C locale keeps number formatting independent of the machine running the tests.
    QLocale::setDefault(QLocale::c());
    ReimpostaGlobaliProgramma();
}

void ChiudiProvaFinestra()
{
    // Deletes whatever FinestraEnterValue returns; deleting a null pointer does nothing.
    delete FinestraEnterValue();
    ImpostaBeep(nullptr);
    ImpostaOrologio(nullptr);
    ReimpostaGlobaliProgramma();
    QLocale::setDefault(QLocale::c());
}

void ReimpostaGlobaliProgramma()
{
    ReimpostaGlobaliCore();
    ReimpostaGlobaliCiclo();
    ReimpostaGlobaliRicerca();
    ReimpostaGlobaliScritture();
    ReimpostaGlobaliCommutazione();
    ReimpostaGlobaliMappa();
    ReimpostaGlobaliAssi();
    ReimpostaGlobaliRetta();
    ReimpostaGlobaliTabelleAdattive();
    ReimpostaGlobaliArchivio();
    ReimpostaGlobaliGuardiaAdattamento();
    ReimpostaImmagineFirmware();
    ReimpostaConfigScale();
    ErroreConfigurazioneSegnalato = false;
    PannelloNascostoAperto = 0;
    DimFontSchede = 0;
    // The page services go back to a default-constructed value after every module's reset.
    Pagine = ServiziPagine();
}

void CaricaDizionarioProva(const QString& cartella, const QByteArray& dizionario, int lingua)
{
    const QDir dir(cartella);
    ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), dizionario));
    // The language file holds only the chosen language's index; for example, lingua 1 writes
    // "1\r\n".
    ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), QByteArray::number(lingua) + "\r\n"));
    CaricaLingue(dir.filePath("diz.diz"), dir.filePath("diz.con"));
}

void CaricaLingue(const QString& dizionario, const QString& linguaCorrente)
{
    // A fresh object, so nothing from an earlier dictionary survives the load.
    Lingue = ClsLingue();
    Lingue.SetPathDizionario(dizionario);
    Lingue.SetPathAttualeLingua(linguaCorrente);
    Lingue.LoadDizionario();
}

void CaricaDizionarioSpedito(const QString& cartella)
{
    const QString con = QDir(cartella).filePath("diz.con");
    // Selects language 0 of the shipped dictionary.
    ASSERT_TRUE(ScriviFileProva(con, "0\r\n"));
    CaricaLingue(QStringLiteral(APP_DIR "/lng/diz.diz"), con);
    ASSERT_TRUE(Lingue.DizionarioLetto());
}

QByteArray LinguaProva(const QByteArray& nome, int n, const QByteArray& prefisso, int posMarcatore,
                       const QByteArray& marcatore, int vociSezione)
{
    // For example, nome "E", n 4, prefisso "E", posMarcatore 1, marcatore "[X]" and vociSezione 2
    // give the lines ###, #E, E 0, [X], E:+1, E:+2. A negative posMarcatore leaves every entry as
    // "prefisso i".
    QByteArray testo = "###\r\n#" + nome + "\r\n";
    for (int i = 0; i < n; ++i) {
        QByteArray voce = prefisso + " " + QByteArray::number(i);
        if (i == posMarcatore)
            voce = marcatore;
        else if (posMarcatore >= 0 && i > posMarcatore && i <= posMarcatore + vociSezione)
            voce = prefisso + ":+" + QByteArray::number(i - posMarcatore);
        testo += voce + "\r\n";
    }
    return testo;
}

QByteArray DueLingueProva(int n, int posMarcatore, const QByteArray& marcatore, bool conMarcatore, int vociSezione)
{
    QByteArray testo;
    // Without the marker, its position holds the plain text "E 5" (for posMarcatore 5), but the
    // entries after it still read as section entries.
    for (const QByteArray l : {QByteArray("E"), QByteArray("I")})
        testo += LinguaProva(l, n, l, posMarcatore, conMarcatore ? marcatore : l + " " + QByteArray::number(posMarcatore),
                             vociSezione);
    return testo;
}

void CaricaSetComSpedito()
{
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    // At least 16 messages are required, because tests index the message table up to 15.
    ASSERT_GE(Messaggi.size(), 16u);
}

void CaricaRigheScaleSpedite()
{
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
    ASSERT_FALSE(RigheConfigScale.isEmpty());
}

void CaricaTabelleSpedite()
{
    ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
    // The scale rows must be loaded before LeggiTipo_Inj_SensLevel_Lambda reads them.
    LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
}

void PreparaCartellaBase(const QString& cartella)
{
    // The paths are set before the folders are made, and a failed folder stops the test with its
    // name.
    ImpostaPercorsi(cartella);
    for (const char* d : {"bin", "lng", "Data"})
        ASSERT_TRUE(QDir(cartella).mkpath(QLatin1String(d))) << d;
    CopiaTemplateSpediti(cartella + QStringLiteral("/lng"));
}

void CopiaTemplateSpediti(const QString& cartellaLng)
{
    for (const char* t : TemplateSpediti)
        ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/lng/%1.xar").arg(QLatin1String(t)),
                                QStringLiteral("%1/%2.xar").arg(cartellaLng, QLatin1String(t))))
            << t;
}

void ScegliConClic(QComboBox* lista, int i)
{
    // The item is chosen through the popup as a user would. scrollTo gives the row a visible
    // rectangle to click, and processEvents delivers the click's effects before returning.
    lista->showPopup();
    QAbstractItemView* v = lista->view();
    v->scrollTo(v->model()->index(i, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(i, 0)).center());
    QApplication::processEvents();
}
