// The language of the whole program: a language chosen on the miscellaneous
// page while the program runs reaches every window at once, so that each
// text reads as it would in a program started in that language; and the
// Italian pages show the scale file's names in Italian.
#include "FixtureMdi.h"
#include "core/ConfigScale.h"
#include "cycle/CicloComunicazione.h"
#include "ui/lambda/FrmConfLambda.h"
#include "ui/setup/FrmConfig.h"
#include "ui/shell/FrmMisc.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <map>

namespace {

// Every text that a window shows (captions, titles, tooltips, list items,
// grid cells), by the widget's place in the window tree.
using Testi = std::map<QString, QString>;

// Builds a key such as "/Pagina[0]/QLabel[1]" from w up to radice, which is left out. Each step is
// the object's name, or its class name when it has none. The index counts the earlier siblings
// with that same step name, so two unnamed labels under one parent get [0] and [1]. The root
// itself gives an empty key, which is why the window title is looked up later as " title".
QString Posto(const QWidget* w, const QWidget* radice)
{
    QString posto;
    // The walk stops at radice or at an object with no parent, whichever comes first.
    for (const QObject* o = w; o && o != radice; o = o->parent()) {
        const QString nome = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                        : o->objectName();
        int indice = 0;
        // Siblings are counted in the parent's children() order, so a key stays the same only
        // while that order does.
        if (const QObject* padre = o->parent()) {
            for (const QObject* fratello : padre->children()) {
                if (fratello == o)
                    break;
                const QString altro = fratello->objectName().isEmpty()
                                          ? QString::fromLatin1(fratello->metaObject()->className())
                                          : fratello->objectName();
                if (altro == nome)
                    ++indice;
            }
        }
        // The walk goes from the widget upward, so each step is put in front of the path built so
        // far.
        posto.prepend(QStringLiteral("/%1[%2]").arg(nome).arg(indice));
    }
    return posto;
}

// The whole list becomes a single text, with the items joined by '|', so a change in any item or
// in their order counts as one difference. An empty combo gives an empty text, which Aggiungi
// drops.
QString Voci(const QComboBox* c)
{
    QStringList v;
    for (int i = 0; i < c->count(); ++i)
        v << c->itemText(i);
    return v.join(QLatin1Char('|'));
}

// The key is the place, a space, and what kind of text it is, for example "/Frm[0]/QLabel[1]
// text". Empty texts are not stored, so a text that is empty on both sides never counts as a
// difference. A later call with the same key replaces the earlier text.
void Aggiungi(Testi& t, const QString& posto, const char* cosa, const QString& testo)
{
    if (!testo.isEmpty())
        t[posto + QLatin1Char(' ') + QLatin1String(cosa)] = testo;
}

// Takes the root and every descendant found by findChildren, visible or not, so hidden pages and
// child windows are compared too.
Testi TestiFinestre(const QWidget* radice)
{
    Testi t;
    QList<const QWidget*> tutti{radice};
    for (const QWidget* w : radice->findChildren<QWidget*>())
        tutti << w;
    for (const QWidget* w : tutti) {
        const QString posto = Posto(w, radice);
        // A title is recorded only for widgets that are windows.
        if (w->isWindow())
            Aggiungi(t, posto, "title", w->windowTitle());
        Aggiungi(t, posto, "tooltip", w->toolTip());
        // The first class that matches in this else-if chain decides which text is recorded. List
        // and table widgets are checked separately below, as extra steps.
        if (auto* l = qobject_cast<const QLabel*>(w))
            Aggiungi(t, posto, "text", l->text());
        else if (auto* b = qobject_cast<const QAbstractButton*>(w))
            Aggiungi(t, posto, "text", b->text());
        else if (auto* g = qobject_cast<const QGroupBox*>(w))
            Aggiungi(t, posto, "title", g->title());
        else if (auto* c = qobject_cast<const QComboBox*>(w))
            Aggiungi(t, posto, "items", Voci(c));
        else if (auto* e = qobject_cast<const QLineEdit*>(w))
            Aggiungi(t, posto, "text", e->text());
        else if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
            Aggiungi(t, posto, "text", p->toPlainText());
        else if (auto* x = qobject_cast<const QTextEdit*>(w))
            Aggiungi(t, posto, "text", x->toPlainText());
        else if (auto* b = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < b->count(); ++i)
                Aggiungi(t, posto, QStringLiteral("tab %1").arg(i).toLatin1().constData(), b->tabText(i));
        // The items of a list are joined with '|', as the items of a combo are.
        if (auto* lw = qobject_cast<const QListWidget*>(w)) {
            QStringList v;
            for (int i = 0; i < lw->count(); ++i)
                v << lw->item(i)->text();
            Aggiungi(t, posto, "items", v.join(QLatin1Char('|')));
        }
        // Each cell that holds an item is keyed by its row and column. Cells with no item, or with
        // an empty text, are left out.
        if (auto* g = qobject_cast<const QTableWidget*>(w)) {
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c)
                    if (const QTableWidgetItem* i = g->item(r, c))
                        Aggiungi(t, posto, QStringLiteral("cell %1,%2").arg(r).arg(c).toLatin1().constData(),
                                 i->text());
        }
    }
    return t;
}

class CambioLingua : public FixtureMdi {
protected:
    void SetUp() override
    {
        FixtureMdi::SetUp();
        // The program's own files: the scale tables, the signal list and the
        // logger's channels, in a base folder of the test.
        LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
        // Points the program's folders at the test's temporary folder, which needs a "lng"
        // subfolder before the two logger files can be copied into it.
        ImpostaPercorsi(dir.path());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lng")));
        for (const char* f : {"OsciList.ini", "OsciSetUp.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(APP_DIR "/lng/") + QLatin1String(f),
                                    dir.filePath(QStringLiteral("lng/")) + QLatin1String(f)));
    }

    // The program started in a language: offline, with the miscellaneous page in front.
    void Avvia(int lingua)
    {
        // Destroys the previous main window first, so each start builds every window anew in the
        // chosen language.
        mdi.reset();
        // Writes the language id followed by CRLF as the language file, then loads the shipped
        // dictionary with it. The assertion below stops the test if the dictionary could not be
        // read.
        ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), QByteArray::number(lingua) + "\r\n"));
        CaricaLingue(QStringLiteral(APP_DIR "/lng/diz.diz"), dir.filePath("diz.con"));
        ASSERT_TRUE(Lingue.DizionarioLetto());
        Carica();
        StatoComunicazione = 4;
        Chiama(Pagine.MDIFrm_ImpostaTitolo, TitoloCiclo(true));
        Chiama(Pagine.MDIFrm_SelezioneScheda, 10);
        QApplication::processEvents();
    }

    // A click on the language's option of the miscellaneous page.
    void Scegli(int lingua)
    {
        auto* misc = qobject_cast<FrmMisc*>(Finestre.FrmMisc.data());
        ASSERT_TRUE(misc);
        // The options are indexed by language id.
        QRadioButton* o = misc->OptLng[static_cast<size_t>(lingua)];
        ASSERT_TRUE(o->isVisible());
        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(8, o->height() / 2));
        QApplication::processEvents();
        // The click must have switched the program's language.
        ASSERT_EQ(Lingue.IdLingua(), lingua);
    }

    // Every text of the running program against the program started in that language.
    static void Uguali(const Testi& avviato, const Testi& cambiato, const char* come)
    {
        int diversi = 0;
        for (const auto& [posto, testo] : avviato) {
            const auto it = cambiato.find(posto);
            const QString visto = it == cambiato.end() ? QStringLiteral("<none>") : it->second;
            if (visto != testo && ++diversi <= 40)
                ADD_FAILURE() << come << ": " << posto.toStdString() << "\n  started in the language: "
                              << testo.toStdString() << "\n  after the change:         " << visto.toStdString();
        }
        for (const auto& [posto, testo] : cambiato)
            if (!avviato.count(posto) && ++diversi <= 40)
                ADD_FAILURE() << come << ": " << posto.toStdString() << " shows " << testo.toStdString()
                              << " only after the change";
        EXPECT_EQ(diversi, 0) << come;
    }
};

// Takes an Italian snapshot and an English snapshot from two fresh starts. It then switches the
// running English program to Italian and back, and each time it must match the snapshot taken at
// start.
TEST_F(CambioLingua, EveryWindowSpeaksTheNewLanguageAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Avvia(1));
    const Testi italiano = TestiFinestre(mdi.get());
    ASSERT_NO_FATAL_FAILURE(Avvia(0));
    const Testi inglese = TestiFinestre(mdi.get());

    // The two languages differ on most of the program's texts.
    int tradotti = 0;
    // Counts the places present in both languages whose texts differ.
    for (const auto& [posto, testo] : inglese)
        if (italiano.count(posto) && italiano.at(posto) != testo)
            ++tradotti;
    EXPECT_GT(tradotti, 200);
    // Among them the ones that stayed behind before: the window title, the
    // calibration prompt, the logger's channels.
    EXPECT_NE(italiano.at(QStringLiteral(" title")), inglese.at(QStringLiteral(" title")));

    // The running program started in English, so this first switch goes from English to Italian.
    ASSERT_NO_FATAL_FAILURE(Scegli(1));
    Uguali(italiano, TestiFinestre(mdi.get()), "English to Italian");
    ASSERT_NO_FATAL_FAILURE(Scegli(0));
    Uguali(inglese, TestiFinestre(mdi.get()), "Italian back to English");
}

// Reads the tab-separated dictionary source. Rows whose first column starts with "[Testi]+" map
// their second column, the English text, to their third, the Italian one. Rows with fewer than
// three columns are skipped, and a repeated English text keeps its last Italian text.
TEST_F(CambioLingua, ItalianPagesListTheScaleFileNamesInItalian)
{
    // The English names of the scale file and their Italian texts, as the
    // dictionary's source gives them.
    std::map<QString, QString> italiani;
    QFile f(QStringLiteral(SOURCE_DIR "/data/src/dictionary.tsv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& riga : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList c = riga.split(QLatin1Char('\t'));
        if (c.size() >= 3 && c[0].startsWith(QStringLiteral("[Testi]+")))
            italiani[c[1]] = c[2];
    }

    ASSERT_NO_FATAL_FAILURE(Avvia(1));
    auto* config = qobject_cast<FrmConfig*>(Finestre.FrmConfig.data());
    auto* lambda = qobject_cast<FrmConfLambda*>(Finestre.FrmConfLambda.data());
    ASSERT_TRUE(config && lambda);
    struct Lista {
        const char* nome;
        QComboBox* lista;
        QStringList inglesi;
    };
    // The English names come from the program's own preset tables, in the order those tables hold
    // them.
    QStringList sonde, livelli, iniettori;
    for (const TipoSondaLambda& t : TipiSondaLambda)
        sonde << t.Nome;
    for (const TipoSensoreLivello& t : TipiSensoreLivello)
        livelli << t.Nome;
    for (const TipoIniettore& t : TipiIniettore)
        iniettori << t.Nome;
    // The pressure sensor names are the line right after this section heading, split on '|'.
    // indexOf gives -1 when the heading is missing, so the assertion guards the access to sezione
    // + 1.
    const int sezione = RigheConfigScale.indexOf(QStringLiteral("[Tipo sensore pressione]"));
    ASSERT_GE(sezione, 0);
    const Lista liste[] = {
        {"lambda probe presets", lambda->CmbSondaSel, sonde},
        {"level sensors", config->CmbTipoLev, livelli},
        {"pressure sensors", config->CmbTipoSensMap, RigheConfigScale[sezione + 1].split(QLatin1Char('|'))},
        {"injector types", config->CmbTipoInj, iniettori},
    };
    // Each list must have exactly one item per English name, in the same order, and each item must
    // be that name's Italian text.
    for (const Lista& l : liste) {
        ASSERT_EQ(l.lista->count(), l.inglesi.size()) << l.nome;
        for (int i = 0; i < l.inglesi.size(); ++i) {
            ASSERT_TRUE(italiani.count(l.inglesi[i])) << l.nome << ": no Italian text for " << l.inglesi[i].toStdString();
            EXPECT_EQ(l.lista->itemText(i), italiani[l.inglesi[i]]) << l.nome << " item " << i;
        }
    }
    // The names the fitter reported, and the probe kind beside them.
    EXPECT_EQ(lambda->CmbSondaSel->itemText(1), QStringLiteral("Banda stretta 0-1 V"));
    EXPECT_EQ(lambda->CmbSonda1->itemText(1), QStringLiteral("Banda stretta"));
    EXPECT_EQ(config->CmbTipoLev->itemText(0), QStringLiteral("Resistivo 0-90 Ohm"));
    EXPECT_EQ(config->CmbTipoSensMap->itemText(0), QStringLiteral("Sensore A 2.5 bar ass."));
}

TEST_F(CambioLingua, NamesTakeTheLocalesDecimalSeparator)
{
    // The separator is a global, so it is set before the start and put back to "." at the end, for
    // the tests that follow.
    SeparatoreDecimale = QStringLiteral(",");
    ASSERT_NO_FATAL_FAILURE(Avvia(0));
    auto* config = qobject_cast<FrmConfig*>(Finestre.FrmConfig.data());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->CmbTipoLev->itemText(4), QStringLiteral("Capacitive 0,5-4,5 V"));
    EXPECT_EQ(config->CmbTipoSensMap->itemText(1), QStringLiteral("Sensor B 3,5 bar abs"));
    EXPECT_EQ(config->CmbTipoSensTemp->itemText(0), QStringLiteral("NTC 4,7 kOhm"));
    EXPECT_EQ(config->CmbTipoInj->itemText(0), QStringLiteral("Alpha,2 Ohm standard")) << "a comma between words stays";
    SeparatoreDecimale = QStringLiteral(".");
}

} // namespace
