#include "support/Supporto.h"

#include "core/ConfigScale.h"
#include "core/Lingue.h"
#include "core/SetCom.h"
#include "support/FileProva.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

RegistroBox::RegistroBox() : precedente(GestoreBoxCorrente())
{
    ImpostaGestoreBox([this](const RichiestaBox& r) {
        mostrati.push_back(r);
        if (risposte.empty())
            return QMessageBox::Ok;
        auto b = risposte.front();
        risposte.erase(risposte.begin());
        return b;
    });
}

RegistroBox::~RegistroBox() { ImpostaGestoreBox(precedente); }

void AssicuraApplicazione()
{
    // A real box would wait for a click that never comes: a box nobody
    // expected fails the test and is answered with Cancel (or OK).
    if (!GestoreBoxCorrente())
        ImpostaGestoreBox([](const RichiestaBox& r) {
            ADD_FAILURE() << "unexpected message box: " << r.testo.toStdString();
            return (r.pulsanti & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
        });
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "test";
    static char* argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

void CaricaDizionarioProva(const QString& cartella, const QByteArray& dizionario, int lingua)
{
    const QDir dir(cartella);
    ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.diz"), dizionario));
    ASSERT_TRUE(ScriviFileProva(dir.filePath("diz.con"), QByteArray::number(lingua) + "\r\n"));
    Lingue = ClsLingue();
    Lingue.SetPathDizionario(dir.filePath("diz.diz"));
    Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
    Lingue.LoadDizionario();
}

QByteArray LinguaProva(const QByteArray& nome, int n, const QByteArray& prefisso, int posMarcatore,
                       const QByteArray& marcatore)
{
    QByteArray testo = "###\r\n#" + nome + "\r\n";
    for (int i = 0; i < n; ++i)
        testo += (i == posMarcatore ? marcatore : prefisso + " " + QByteArray::number(i)) + "\r\n";
    return testo;
}

void CaricaTabelleSpedite()
{
    LeggiSetCom(QStringLiteral(SOURCE_DIR "/data/bin/SetCom.ini"));
    ASSERT_GE(Messaggi.size(), 16u);
    CaricaFileScale(QStringLiteral(SOURCE_DIR "/data/lng/ConfigScale.ini"), RigheConfigScale);
    LeggiTipo_Inj_SensLevel_Lambda(RigheConfigScale);
}

void ScegliConClic(QComboBox* lista, int i)
{
    lista->showPopup();
    QAbstractItemView* v = lista->view();
    v->scrollTo(v->model()->index(i, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(i, 0)).center());
    QApplication::processEvents();
}
