// One language on every window: after the language is chosen on the
// miscellaneous page, connected to the simulated ECU as well as offline, no
// text of the other language stays anywhere the fitter can see it (the pages,
// the pop-ups and their titles, the small OBD map, the raw live data), and
// Qt's own texts (the box buttons, the file dialog) follow too. The texts of
// each language are taken from the shipped dictionary.
#include "maintenance/FixtureFirmwareMdi.h"

#include "core/Avvio.h"
#include "core/Dialoghi.h"
#include "core/TraduzioniQt.h"
#include "ui/live/FrmExpert.h"
#include "ui/obd/FrmMappetta.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/FrmMisc.h"
#include "ui/shell/FrmRicercaPorta.h"
#include "ui/shell/SelezioneScheda.h"
#include "ui/shell/TestiDisegnati.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

namespace {

constexpr int Inglese = 0, Italiano = 1;

const char* NomeLingua(int lingua) { return lingua == Italiano ? "Italian" : "English"; }

// A text as the fitter reads it: without the mnemonic marks of a caption.
QString Letto(QString t)
{
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return t.trimmed();
}

// The texts only `lingua` shows: its entries that differ from their own
// translation and are no entry of the other language at all. Markers,
// placeholders and texts without a letter say nothing of a language.
struct TestiDellaLingua {
    QSet<QString> interi;   // the whole text (or line) is the entry
    QStringList inizi;      // long entries (and the fixed part of those with %1) that a line may start with
    QString titolo;         // entry 0, the program's name in the window titles
};

TestiDellaLingua SoloDi(int lingua)
{
    const int altra = 1 - lingua;
    QSet<QString> altre;
    for (int n = 0; n <= Lingue.UboundVoci(); ++n)
        altre << Letto(Lingue.VoceDizionario(altra, n));
    TestiDellaLingua t;
    t.titolo = Lingue.VoceDizionario(lingua, 0);
    for (int n = 0; n <= Lingue.UboundVoci(); ++n) {
        const QString v = Letto(Lingue.VoceDizionario(lingua, n));
        const bool lettera = std::any_of(v.begin(), v.end(), [](QChar c) { return c.isLetter(); });
        if (v.size() < 2 || !lettera || v.startsWith(QLatin1Char('[')) || v == Letto(Lingue.VoceDizionario(altra, n))
            || altre.contains(v))
            continue;
        const qsizetype segnaposto = v.indexOf(QLatin1Char('%'));
        if (segnaposto < 0)
            t.interi << v;
        const QString fisso = segnaposto < 0 ? v : v.left(segnaposto).trimmed();
        if (fisso.size() >= 12 && !altre.contains(fisso))
            t.inizi << fisso;
    }
    return t;
}

struct Visto {
    QString dove;
    QString testo;
};

void Aggiungi(std::vector<Visto>& v, const QWidget* w, const char* cosa, const QString& testo)
{
    if (!testo.isEmpty())
        v.push_back({w->window()->objectName() + QLatin1Char('/') + w->objectName() + QLatin1Char(' ')
                         + QLatin1String(cosa),
                     testo});
}

// Every text on screen: the title of each window shown and the texts of its
// controls that are shown (captions, lists with their items, grids with their
// headers, tabs, fields, tooltips, texts a control paints itself).
std::vector<Visto> TestiVisibili()
{
    std::vector<Visto> v;
    for (QWidget* finestra : QApplication::topLevelWidgets()) {
        if (!finestra->isVisible())
            continue;
        Aggiungi(v, finestra, "title", finestra->windowTitle());
        QList<QWidget*> tutti{finestra};
        tutti += finestra->findChildren<QWidget*>();
        for (const QWidget* w : tutti) {
            if (!w->isVisible() || w->window() != finestra)
                continue;
            Aggiungi(v, w, "tooltip", w->toolTip());
            if (auto* l = qobject_cast<const QLabel*>(w))
                Aggiungi(v, w, "text", l->text());
            else if (auto* b = qobject_cast<const QAbstractButton*>(w))
                Aggiungi(v, w, "text", b->text());
            else if (auto* g = qobject_cast<const QGroupBox*>(w))
                Aggiungi(v, w, "title", g->title());
            else if (auto* c = qobject_cast<const QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i)
                    Aggiungi(v, w, "item", c->itemText(i));
            else if (auto* e = qobject_cast<const QLineEdit*>(w))
                Aggiungi(v, w, "text", e->text().isEmpty() ? e->placeholderText() : e->text());
            else if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
                Aggiungi(v, w, "text", p->toPlainText());
            else if (auto* x = qobject_cast<const QTextEdit*>(w))
                Aggiungi(v, w, "text", x->toPlainText());
            else if (auto* t = qobject_cast<const QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i)
                    Aggiungi(v, w, "tab", t->tabText(i));
            if (auto* lw = qobject_cast<const QListWidget*>(w))
                for (int i = 0; i < lw->count(); ++i)
                    Aggiungi(v, w, "item", lw->item(i)->text());
            if (auto* g = qobject_cast<const QTableWidget*>(w)) {
                for (int c = 0; c < g->columnCount(); ++c)
                    if (const QTableWidgetItem* i = g->horizontalHeaderItem(c); i && g->horizontalHeader()->isVisible())
                        Aggiungi(v, w, "header", i->text());
                for (int r = 0; r < g->rowCount(); ++r)
                    for (int c = 0; c < g->columnCount(); ++c)
                        if (const QTableWidgetItem* i = g->item(r, c))
                            Aggiungi(v, w, "cell", i->text());
            }
            if (auto* d = qobject_cast<const TestiDisegnati*>(w))
                for (const TestoDisegnato& t : d->Testi())
                    Aggiungi(v, w, "painted", t.testo);
        }
    }
    return v;
}

// The texts on screen that belong to the other language, with where they stand.
QStringList Estranei(const TestiDellaLingua& altra)
{
    QStringList trovati;
    for (const Visto& v : TestiVisibili()) {
        const QString tutto = Letto(v.testo);
        bool estraneo = altra.interi.contains(tutto)
                        || (v.dove.endsWith(QLatin1String(" title")) && !altra.titolo.isEmpty()
                            && tutto.startsWith(altra.titolo));
        for (const QString& riga : v.testo.split(QRegularExpression(QStringLiteral("[\r\n|]+")))) {
            const QString r = Letto(riga);
            if (altra.interi.contains(r))
                estraneo = true;
            for (const QString& inizio : altra.inizi)
                if (r.startsWith(inizio))
                    estraneo = true;
        }
        if (estraneo)
            trovati << v.dove + QStringLiteral(": \"") + v.testo + QLatin1Char('"');
    }
    return trovati;
}

// The pages the fitter can bring to the front, pop-ups included.
const int Schede[] = {SchedaGenerale,   SchedaLogger,   SchedaConfigurazione, SchedaIniettori,     SchedaLivello,
                      SchedaTaratura,   SchedaRetta,    SchedaCompensazioni,  SchedaErrori,        SchedaMatrice,
                      SchedaFirmware,   SchedaLambda,   SchedaMappeAdattive,  SchedaObd,           SchedaParametri,
                      SchedaService,    SchedaSequenza, SchedaMatriceSemplice, SchedaMisc};

struct Caso {
    const char* nome;
    bool connesso;
    int primaLingua; // the language the program starts in; the test changes to the other and back
};

const Caso Casi[] = {
    {"ConnectedFromEnglish", true, Inglese},
    {"ConnectedFromItalian", true, Italiano},
    {"OfflineFromEnglish", false, Inglese},
    {"OfflineFromItalian", false, Italiano},
};

class LinguaOvunque : public FixtureFirmwareMdi {
protected:
    void TearDown() override
    {
        // Qt's own texts back as they were for the tests that follow.
        if (Lingue.IdLingua() != Inglese)
            Lingue.SetIdLingua(Inglese);
        ApplicaTraduzioniQt();
        FixtureFirmwareMdi::TearDown();
    }

    void Parti(int lingua)
    {
        ASSERT_TRUE(ScriviFileProva(dir.path() + "/lng/diz.con", QByteArray::number(lingua) + "\r\n"));
        CaricaLingue(dir.path() + "/lng/diz.diz", dir.path() + "/lng/diz.con");
        ASSERT_EQ(Lingue.IdLingua(), lingua);
        ApplicaTraduzioniQt();
    }

    // The program on the bench: connected by its first tick, or offline (no
    // ECU behind the line and the search stopped).
    void Avvia(bool connesso)
    {
        banco = std::make_unique<BancoSim>(ScenarioDataPrecedente());
        ASSERT_NO_FATAL_FAILURE(CaricaFinestraPrincipale());
        ASSERT_EQ(StatoComunicazione, 2);
        if (connesso)
            return;
        // The line goes, and the fitter stops the search that follows with
        // its STOP: the program works offline.
        auto* ricerca = qobject_cast<FrmRicercaPorta*>(Finestre.FrmRicercaPorta.data());
        ASSERT_TRUE(ricerca);
        int viste = 0;
        bool fermata = false;
        QTimer guarda;
        guarda.setInterval(0);
        QObject::connect(&guarda, &QTimer::timeout, [&] {
            if (ricerca->isVisible() && ricerca->CmdStop->isVisible() && !fermata) {
                fermata = true;
                QTest::mouseClick(ricerca->CmdStop, Qt::LeftButton);
            }
            // A search that STOP did not end is ended here, so that the
            // test fails instead of waiting for ever.
            if (++viste == 2000)
                FlagOffline = 1;
        });
        guarda.start();
        ecu().unplug();
        FlagRicercaEcu = 1;
        Tick(2);
        guarda.stop();
        ASSERT_TRUE(fermata) << "the search window with its STOP came up";
        ASSERT_LT(viste, 2000) << "STOP ended the search";
        ASSERT_EQ(StatoComunicazione, 4);
    }

    void Seleziona(int scheda)
    {
        mdi->SelezioneScheda(scheda);
        Tick();
        QApplication::processEvents();
    }

    // A click on the language's option of the miscellaneous page.
    void Scegli(int lingua)
    {
        ASSERT_NO_FATAL_FAILURE(Seleziona(SchedaMisc));
        auto* misc = qobject_cast<FrmMisc*>(Finestre.FrmMisc.data());
        ASSERT_TRUE(misc);
        QRadioButton* o = misc->OptLng[static_cast<size_t>(lingua)];
        ASSERT_TRUE(o->isVisible());
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
        ASSERT_EQ(Lingue.IdLingua(), lingua);
    }

    // Every page in turn, with the two windows of their own open beside
    // them: nothing of `altra` on screen.
    void NienteDellAltra(int lingua, const char* quando)
    {
        const TestiDellaLingua altra = SoloDi(1 - lingua);
        ASSERT_GT(altra.interi.size(), 300) << "the dictionary's texts of " << NomeLingua(1 - lingua);
        for (int scheda : Schede) {
            ASSERT_NO_FATAL_FAILURE(Seleziona(scheda));
            const QStringList estranei = Estranei(altra);
            EXPECT_TRUE(estranei.isEmpty()) << quando << ", page " << scheda << ", in " << NomeLingua(lingua)
                                            << ", texts of " << NomeLingua(1 - lingua) << ":\n  "
                                            << estranei.join(QStringLiteral("\n  ")).toStdString();
        }
    }
};

class LinguaOvunqueCasi : public LinguaOvunque, public ::testing::WithParamInterface<Caso> {};

TEST_P(LinguaOvunqueCasi, NoWindowShowsTheOtherLanguage)
{
    const Caso& c = GetParam();
    const int prima = c.primaLingua, seconda = 1 - prima;
    ASSERT_NO_FATAL_FAILURE(Parti(prima));
    ASSERT_NO_FATAL_FAILURE(Avvia(c.connesso));
    // The windows of their own, opened as the fitter opens them: the small
    // OBD map and a threshold hint from the OBD page, the raw data from the
    // general page.
    ASSERT_NO_FATAL_FAILURE(Seleziona(SchedaObd));
    auto* info = mdi->findChild<QPushButton*>(QStringLiteral("CmdInfoSogliaVac"));
    ASSERT_TRUE(info && info->isVisible());
    QTest::mouseClick(info, Qt::LeftButton);
    QPointer<QWidget> suggerimento = mdi->findChild<QWidget*>(QStringLiteral("FrmCalcoloVacuum"));
    ASSERT_TRUE(suggerimento && suggerimento->isVisible()) << "the threshold hint window";
    QPointer<FrmMappetta> mappetta = MostraMappetta(mdi.get());
    ASSERT_NO_FATAL_FAILURE(Seleziona(SchedaGenerale));
    FinestraExpertAperta = -1;
    QPointer<FrmExpert> dati = ApriFrmExpert(mdi.get());
    ASSERT_TRUE(mappetta && dati);
    ASSERT_NO_FATAL_FAILURE(NienteDellAltra(prima, "as started"));

    ASSERT_NO_FATAL_FAILURE(Scegli(seconda));
    ASSERT_TRUE(mappetta && mappetta->isVisible() && dati && dati->isVisible() && suggerimento
                && suggerimento->isVisible());
    // Right after the change, before any page is chosen again.
    const QStringList subito = Estranei(SoloDi(prima));
    EXPECT_TRUE(subito.isEmpty()) << "at the change to " << NomeLingua(seconda) << ":\n  "
                                  << subito.join(QStringLiteral("\n  ")).toStdString();
    ASSERT_NO_FATAL_FAILURE(NienteDellAltra(seconda, "after the change"));

    ASSERT_NO_FATAL_FAILURE(Scegli(prima));
    ASSERT_NO_FATAL_FAILURE(NienteDellAltra(prima, "after the change back"));
}

INSTANTIATE_TEST_SUITE_P(Lingue, LinguaOvunqueCasi, ::testing::ValuesIn(Casi),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

// The open windows' own texts follow the change at once, each named: the
// small OBD map's title and captions, the raw data's title and STOP, the
// sequence window's line heads.
TEST_F(LinguaOvunque, WindowsOfTheirOwnFollowAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Parti(Inglese));
    ASSERT_NO_FATAL_FAILURE(Avvia(true));
    QPointer<FrmMappetta> mappetta = MostraMappetta(mdi.get());
    FinestraExpertAperta = -1;
    QPointer<FrmExpert> dati = ApriFrmExpert(mdi.get());
    // The adaptivity warning, as the hand-edit guard opens it.
    Chiama(Pagine.FrmAbilAutoAdat_Mostra);
    FrmAbilAutoAdat* avviso = FinestraAvvisoAdattativita();
    ASSERT_TRUE(avviso && avviso->isVisible());
    EXPECT_EQ(avviso->CmdSi->text().toStdString(), "Yes, suspend");
    ASSERT_NO_FATAL_FAILURE(Seleziona(SchedaSequenza));
    auto* sequenza = Finestre.FrmSeqInj->findChild<QLabel*>(QStringLiteral("LblSequenza"));
    ASSERT_TRUE(sequenza);
    EXPECT_TRUE(sequenza->text().contains(QStringLiteral("\r\n IN: -"))) << sequenza->text().toStdString();
    EXPECT_EQ(mappetta->LblShortTerm->text().toStdString(), "Short term (%)");
    EXPECT_EQ(dati->Check1->text().toStdString(), "STOP");
    EXPECT_EQ(dati->windowTitle().toStdString(), "Data");

    ASSERT_NO_FATAL_FAILURE(Scegli(Italiano));
    EXPECT_EQ(mappetta->LblShortTerm->text().toStdString(), "Breve termine (%)");
    EXPECT_EQ(mappetta->LblStatusB1->text().toStdString(), "Banco 1");
    EXPECT_TRUE(mappetta->windowTitle().startsWith(QStringLiteral("Assistenza centralina gas")))
        << mappetta->windowTitle().toStdString();
    EXPECT_EQ(dati->Check1->text().toStdString(), "BLOCCA");
    EXPECT_EQ(dati->windowTitle().toStdString(), "Dati");
    EXPECT_EQ(avviso->CmdSi->text().toStdString(), "Sì, sospendi");
    EXPECT_TRUE(avviso->TxtMsg->toPlainText().startsWith(QStringLiteral("L'adattamento automatico è attivo")))
        << avviso->TxtMsg->toPlainText().toStdString();
    EXPECT_TRUE(avviso->windowTitle().startsWith(QStringLiteral("Assistenza centralina gas")))
        << avviso->windowTitle().toStdString();
    ASSERT_NO_FATAL_FAILURE(Seleziona(SchedaSequenza));
    EXPECT_TRUE(Finestre.FrmSeqInj->windowTitle().startsWith(QStringLiteral("Assistenza centralina gas")));
    // The two heads end in the same column.
    const QStringList righe = sequenza->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(righe.size(), 3) << sequenza->text().toStdString();
    EXPECT_TRUE(righe[1].startsWith(QStringLiteral("Ingresso: -"))) << righe[1].toStdString();
    EXPECT_TRUE(righe[2].startsWith(QStringLiteral("  Uscita: -"))) << righe[2].toStdString();
}

// --- Qt's own texts ------------------------------------------------------------

// Qt's translation of its own texts into Italian, or a failure that names
// what is missing (the test never goes on without it).
#define RICHIEDI_TRADUZIONI_QT()                                                                                  \
    do {                                                                                                          \
        const QString file = FileTraduzioniQt(QStringLiteral("it"));                                              \
        ASSERT_TRUE(QFileInfo::exists(file))                                                                      \
            << "Qt's own Italian texts are missing: " << file.toStdString() << " does not exist; install the package " \
            << PacchettoTraduzioniQt.toStdString() << " (scripts/install-deps.sh does)";                          \
    } while (false)

// What a real box shows: its buttons' texts, read while it waits for the
// fitter, then answered with `risposta`. A box that never came up, or that
// nothing closes, fails the test instead of holding it.
struct BoxVisto {
    QStringList pulsanti;
    QMessageBox::StandardButton esito = QMessageBox::NoButton;
    bool visto = false;
};

BoxVisto MostraBoxVero(const QString& testo, QMessageBox::StandardButtons pulsanti,
                       QMessageBox::StandardButton risposta)
{
    BoxVisto v;
    const GestoreBox prima = GestoreBoxCorrente();
    ImpostaGestoreBox(nullptr);
    QTimer guarda;
    guarda.setInterval(10);
    int giri = 0;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && !v.visto) {
            v.visto = true;
            for (QAbstractButton* b : box->buttons())
                v.pulsanti << Letto(b->text());
            QTest::mouseClick(box->button(risposta), Qt::LeftButton);
        } else if (++giri > 500 && box) {
            ADD_FAILURE() << "the box \"" << testo.toStdString() << "\" was still open after 5 s";
            box->reject();
        }
    });
    guarda.start();
    v.esito = MostraBox(testo, pulsanti, QMessageBox::Question, TitoloApplicazione);
    guarda.stop();
    ImpostaGestoreBox(prima);
    return v;
}

// What a real file dialog shows in its captions, then cancelled.
QStringList DialogoFileVero(const QString& cartella)
{
    QStringList testi;
    const GestoreDialogoFile prima = DialogoFile;
    DialogoFile = nullptr;
    QTimer guarda;
    guarda.setInterval(10);
    int giri = 0;
    bool visto = false;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d && d->isVisible() && !visto) {
            visto = true;
            for (const QLabel* l : d->findChildren<QLabel*>())
                if (l->isVisible())
                    testi << Letto(l->text());
            for (const QAbstractButton* b : d->findChildren<QAbstractButton*>())
                if (b->isVisible() && !b->text().isEmpty())
                    testi << Letto(b->text());
            d->reject();
        } else if (++giri > 500 && d) {
            ADD_FAILURE() << "the file dialog was still open after 5 s";
            d->reject();
        }
    });
    guarda.start();
    MostraDialogoFile(nullptr, RichiestaDialogoFile{false, cartella, QStringLiteral("Map Files (*.tun *.car)")});
    guarda.stop();
    DialogoFile = prima;
    EXPECT_TRUE(visto) << "the file dialog came up";
    return testi;
}

// Every Italian text that tells the fitter to press Yes says "Sì": the box's
// button then reads "Sì", beside "No"; Cancel and Retry are Italian too.
// Back in English the same boxes read Yes, No, Cancel, Retry.
TEST_F(LinguaOvunque, BoxButtonsSpeakTheChosenLanguage)
{
    RICHIEDI_TRADUZIONI_QT();
    ASSERT_NO_FATAL_FAILURE(Parti(Inglese));
    ASSERT_NO_FATAL_FAILURE(Avvia(false));
    ImpostaFinestraDialoghi(mdi.get());

    // The dictionary's Italian texts that name the Yes button.
    QStringList nominaSi;
    for (int n = 0; n <= Lingue.UboundVoci(); ++n)
        if (Lingue.VoceDizionario(Italiano, n)
                .contains(QRegularExpression(QStringLiteral("(^|\\W)Sì(\\W|$)"),
                                             QRegularExpression::UseUnicodePropertiesOption)))
            nominaSi << Lingue.VoceDizionario(Italiano, n);
    ASSERT_GE(nominaSi.size(), 3) << "the restore's, the advice's and the firmware's texts that say Sì";

    ASSERT_NO_FATAL_FAILURE(Scegli(Italiano));
    for (const QString& testo : nominaSi) {
        const BoxVisto v = MostraBoxVero(testo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        ASSERT_TRUE(v.visto) << testo.toStdString();
        EXPECT_EQ(v.esito, QMessageBox::Yes);
        EXPECT_TRUE(v.pulsanti.contains(QStringLiteral("Sì"))) << v.pulsanti.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(v.pulsanti.contains(QStringLiteral("No"))) << v.pulsanti.join(QLatin1Char(',')).toStdString();
    }
    BoxVisto v = MostraBoxVero(QStringLiteral("?"), QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Cancel);
    EXPECT_EQ(v.esito, QMessageBox::Cancel);
    EXPECT_EQ(QSet<QString>(v.pulsanti.begin(), v.pulsanti.end()),
              (QSet<QString>{QStringLiteral("Riprova"), QStringLiteral("Annulla")}));

    ASSERT_NO_FATAL_FAILURE(Scegli(Inglese));
    v = MostraBoxVero(QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Retry,
                      QMessageBox::No);
    EXPECT_EQ(v.esito, QMessageBox::No);
    EXPECT_EQ(QSet<QString>(v.pulsanti.begin(), v.pulsanti.end()),
              (QSet<QString>{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel"),
                             QStringLiteral("Retry")}));
    ImpostaFinestraDialoghi(nullptr);
}

// The file dialog's captions in the chosen language, and back.
TEST_F(LinguaOvunque, FileDialogSpeaksTheChosenLanguage)
{
    RICHIEDI_TRADUZIONI_QT();
    ASSERT_NO_FATAL_FAILURE(Parti(Inglese));
    ASSERT_NO_FATAL_FAILURE(Avvia(false));
    const QStringList inglese = {QStringLiteral("Look in:"), QStringLiteral("File name:"),
                                 QStringLiteral("Files of type:"), QStringLiteral("Open"), QStringLiteral("Cancel")};

    ASSERT_NO_FATAL_FAILURE(Scegli(Italiano));
    QStringList visti = DialogoFileVero(dir.path());
    for (const QString& t : inglese)
        EXPECT_FALSE(visti.contains(t)) << "\"" << t.toStdString() << "\" in " << visti.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(visti.contains(QStringLiteral("Cerca in:"))) << visti.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(visti.contains(QStringLiteral("Annulla"))) << visti.join(QLatin1Char('|')).toStdString();

    ASSERT_NO_FATAL_FAILURE(Scegli(Inglese));
    visti = DialogoFileVero(dir.path());
    for (const QString& t : {QStringLiteral("Look in:"), QStringLiteral("Cancel")})
        EXPECT_TRUE(visti.contains(t)) << visti.join(QLatin1Char('|')).toStdString();
}

// A program started in Italian has Qt's own texts in Italian from its start
// step on, before any change.
TEST_F(LinguaOvunque, TheStartLoadsQtsOwnTextsInTheChosenLanguage)
{
    RICHIEDI_TRADUZIONI_QT();
    const QString si = QStringLiteral("&Yes");
    ASSERT_NO_FATAL_FAILURE(Parti(Inglese));
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), si);
    ASSERT_TRUE(ScriviFileProva(dir.path() + "/lng/diz.con", "1\r\n"));
    CaricaLingue(dir.path() + "/lng/diz.diz", dir.path() + "/lng/diz.con");
    PassiAvvioProgramma().SceltaLingua();
    EXPECT_EQ(Letto(QCoreApplication::translate("QPlatformTheme", "&Yes")), QStringLiteral("Sì"));
    EXPECT_TRUE(TraduzioniQtMancanti().isEmpty());
}

// A language whose Qt file cannot be found leaves Qt's texts English, says
// which file it missed, and changes nothing else.
TEST_F(LinguaOvunque, AMissingQtTranslationIsSaidAndLeavesEnglish)
{
    ASSERT_NO_FATAL_FAILURE(Parti(Inglese));
    EXPECT_TRUE(FileTraduzioniQt(QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(FileTraduzioniQt(QString()).isEmpty());
    EXPECT_TRUE(FileTraduzioniQt(QStringLiteral("it")).endsWith(QStringLiteral("/qtbase_it.qm")));
    // A dictionary whose Italian names a code Qt has no file for.
    QByteArray diz;
    {
        QFile f(dir.path() + "/lng/diz.diz");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        diz = f.readAll();
    }
    const int voce = Lingue.CercaMarcatore(MarcatoreTesti) + TestiCodiceQt;
    ASSERT_EQ(Lingue.VoceDizionario(Italiano, voce), QStringLiteral("it"));
    const QByteArrayList righe = diz.split('\n');
    // Language 1 starts after the second "###" line and its name line.
    int inizio = -1, trovati = 0;
    for (int i = 0; i < righe.size(); ++i)
        if (righe[i].trimmed() == "###" && ++trovati == 2)
            inizio = i + 2;
    ASSERT_GT(inizio, 0);
    QByteArrayList nuove = righe;
    int n = 0;
    for (int i = inizio; i < nuove.size(); ++i) {
        if (nuove[i].trimmed().isEmpty())
            continue;
        if (n++ == voce) {
            ASSERT_EQ(nuove[i].trimmed(), "it");
            nuove[i] = "zz\r";
            break;
        }
    }
    ASSERT_TRUE(ScriviFileProva(dir.path() + "/lng/diz.diz", nuove.join('\n')));
    ASSERT_TRUE(ScriviFileProva(dir.path() + "/lng/diz.con", "1\r\n"));
    CaricaLingue(dir.path() + "/lng/diz.diz", dir.path() + "/lng/diz.con");
    EXPECT_FALSE(ApplicaTraduzioniQt());
    EXPECT_TRUE(TraduzioniQtMancanti().endsWith(QStringLiteral("qtbase_zz.qm"))) << TraduzioniQtMancanti().toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
}

} // namespace
