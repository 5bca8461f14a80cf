// The program itself, started as ./run.sh starts it: its own entry (the
// start-up, the splash, both timers, the communication process of the base
// folder) on a base folder of the case's own, the demo car behind port 0 set
// up by scripts/democar-run.sh, and a file left over by an earlier session.
// The fitter answers every box by pressing its button; each case says which
// boxes come, what the car holds and which files are left.
//
// The program finds its base folder and its communication process beside
// its own executable, so each start runs a link of this test program placed
// in the case's "bin" (E2E_AVVIO set): that process is the program and the
// fitter; this one lays out the folder and the car, starts it and reads its
// verdict. Cases run side by side, each its own ctest entry, folder and car.
//
// By hand: E2E_VERBOSO=1 prints what each start said, E2E_TIENI=1 keeps the
// case's folder (its base folder and its car) for a look with the program,
// E2E_PAZIENZA=<ms> shortens the bound of every wait.
#include "calibration/Taratura.h"
#include "core/Avvio.h"
#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/FileProtetti.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Messaggio.h"
#include "core/ModGlobFunct.h"
#include "core/Pipe.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Polling.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Mappa.h"
#include "maintenance/AggiornamentoFirmware.h"
#include "sim/Layout.h"
#include "sim/Scenario.h"
#include "sim/SimEcu.h"
#include "support/FileProva.h"
#include "support/IstantaneaEcu.h"
#include "support/LineaFinta.h"
#include "support/ProcessoReale.h"
#include "support/Supporto.h"
#include "ui/maps/FrmMatrix.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/FrmAbilAutoAdat.h"
#include "ui/shell/MDIFrm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Generous bounds for a sanitized program and its process on a loaded
// machine; every wait ends as soon as its event comes.
const int Pazienza = qEnvironmentVariableIntValue("E2E_PAZIENZA") > 0 ? qEnvironmentVariableIntValue("E2E_PAZIENZA") : 90000;

// --- the cars ---------------------------------------------------------------

// A demo car of the base folder, as the model starts it (no control socket).
std::unique_ptr<sim::SimEcu> AutoDi(const QString& scenario)
{
    sim::Scenario s;
    QString errore;
    EXPECT_TRUE(sim::readScenario(scenario, s, &errore)) << errore.toStdString();
    s.control.clear();
    return std::make_unique<sim::SimEcu>(s);
}

const QString DemoSim = QStringLiteral(APP_DIR "/bin/Demo.sim");
const QString AltraSim = QStringLiteral(APP_DIR "/bin/Demo-old-firmware.sim");

// The fields the calibration leaves changed when its restore is due (the OBD
// and pressure-compensation switches) and the first chunk of the map.
void ComeDopoLaTaratura(sim::Memory& m)
{
    sim::writeField(m.msg[2], 2, 2, sim::readField(m.msg[2], 2, 2) ^ 0x4);
    sim::writeField(m.msg[9], 9, 30, sim::readField(m.msg[9], 9, 30) ? 0 : 1);
    for (int i = 0; i < 110; ++i)
        m.map[i] = char(m.map[i] + 3);
}

QByteArray Sezione(const char* nome, const QByteArray& dati)
{
    return QByteArray("\r\n") + nome + "\r\n" + TramaRispostaEcu(0, dati).toHex().toUpper() + "\r\n";
}

// A message of the table decoded from the car's data bytes, as the program
// reads it.
Messaggio Letto(const sim::SimEcu& ecu, int n)
{
    Messaggio m = Messaggi[std::size_t(n)];
    EXPECT_GE(DecodificaCampi(TramaRispostaEcu(sim::layout(n).readCmd, ecu.messageData(n)), m), 0);
    return m;
}

// The restore a calibration of this car keeps: the copies of messages 2, 3,
// 9 and 15 and the map taken before its first write (the program's own
// table, decode and file writer).
RipristinoAuto RipristinoDi(const sim::SimEcu& ecu)
{
    RipristinoAuto r;
    const Messaggio produzione = Letto(ecu, MsgProduzione);
    for (int k = 0; k < 4; ++k)
        r.Identita[std::size_t(k)] = produzione.Valore[std::size_t(k)];
    r.Copia2 = Letto(ecu, MsgStato);
    r.Copia3 = Letto(ecu, MsgConfigurazione);
    r.Copia9 = Letto(ecu, MsgCompPressione);
    r.Copia15 = Letto(ecu, MsgStrategia);
    r.MappaToccata = true;
    ByteInMappa(ecu.ram().map, r.Mappa);
    std::copy(ecu.ram().mapBlock.begin(), ecu.ram().mapBlock.end(), reinterpret_cast<char*>(r.Blocco.data()));
    return r;
}

// The car's control channel (its socket in the case's folder): the fields
// and areas as the car holds them now.
class CanaleAuto {
public:
    explicit CanaleAuto(const QString& presa) { s.connectToServer(presa); }
    QByteArray Chiedi(const QByteArray& comando)
    {
        if (s.state() != QLocalSocket::ConnectedState && !s.waitForConnected(Pazienza))
            return "error not connected";
        s.write(comando + '\n');
        while (!s.canReadLine())
            if (!s.waitForReadyRead(Pazienza))
                return "error no reply";
        return s.readLine().trimmed();
    }
    IstantaneaEcu Istantanea()
    {
        return ::Istantanea(
            [this](int m, int f) -> std::optional<qint64> {
                bool ok = false;
                const qint64 v = Chiedi("get " + QByteArray::number(m) + ' ' + QByteArray::number(f)).toLongLong(&ok);
                return ok ? std::optional<qint64>(v) : std::nullopt;
            },
            QByteArray::fromHex(Chiedi("area map")), QByteArray::fromHex(Chiedi("area block")));
    }

private:
    QLocalSocket s;
};

// --- the case's base folder -------------------------------------------------

struct Cartella {
    QString base; // the program's base folder
    QString car;  // the car's settings and socket
    QString home; // the user's home the program meets (a scratch one of the case's)
    // The user's notes of restore blocks that may be out of date, and the
    // place beside the record they go to when the settings refuse them.
    QString Note() const { return home + QStringLiteral("/.config/servicetool/restore-out-of-date.txt"); }
    QString NoteAccanto() const { return Tune(QStringLiteral("RipTun-out-of-date.txt")); }
    // The adaptation suspensions the program left on cars, in the user's settings.
    QString Sospensioni() const { return home + QStringLiteral("/.config/servicetool/adaptation-suspended.txt"); }
    QString Bin(const QString& nome) const { return base + QStringLiteral("/bin/") + nome; }
    QString Tune(const QString& nome) const { return base + QStringLiteral("/Tune/") + nome; }
    QString Presa() const { return car + QStringLiteral("/car.sock"); }
    QStringList MessiDaParte() const
    {
        return QDir(base + QStringLiteral("/Tune")).entryList({QStringLiteral("RipTun-unreadable-*")}, QDir::Files, QDir::Name);
    }
    // The records the fitter kept (the calibration's state kept).
    QStringList Tenuti() const
    {
        return QDir(base + QStringLiteral("/Tune")).entryList({QStringLiteral("RipTun-kept-*")}, QDir::Files, QDir::Name);
    }
};

// --- the fitter: boxes answered through their buttons -------------------------

struct BoxAtteso {
    const char* cosa;                                   // for the failure text
    std::function<bool(const QMessageBox&)> riconosce; // this box is the one
    QMessageBox::StandardButton premi;
    std::function<void(const QMessageBox&)> prima;      // looked at before the press
    bool invio = false;                                 // answered with Enter (its button: premi)
};

// Every message box the program opens is caught as it is shown and answered
// from inside its own loop, in order; a box nobody expected fails the case
// and is closed with its most harmless button.
class Fitter : public QObject {
public:
    std::vector<BoxAtteso> attesi;
    std::vector<QString> visti;
    std::size_t risposti = 0;
    bool Finiti() const { return risposti == attesi.size(); }

    int lingueScelte = 0; // the language window, answered with the first language

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && o->inherits("FrmLingua")
            && !o->property("e2e").isValid()) {
            o->setProperty("e2e", true);
            QPointer<QWidget> p(static_cast<QWidget*>(o));
            QTimer::singleShot(0, p, [this, p] {
                auto* prima = p ? p->findChild<QAbstractButton*>(QStringLiteral("Option1_0")) : nullptr;
                ASSERT_TRUE(prima) << "the language window offers no language";
                ++lingueScelte;
                QTest::mouseClick(prima, Qt::LeftButton);
            });
        }
        auto* box = qobject_cast<QMessageBox*>(o);
        if (box && e->type() == QEvent::Show && !box->property("e2e").isValid()) {
            box->setProperty("e2e", true);
            QPointer<QMessageBox> p(box);
            QTimer::singleShot(0, box, [this, p] { Leggi(p); });
        }
        return false;
    }

private:
    // A fitter takes a moment to read a box: the start-up window, shown
    // for a few seconds, fades out and goes meanwhile. The box is answered
    // once it has gone.
    void Leggi(const QPointer<QMessageBox>& p)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmPrima")) {
                connect(w, &QObject::destroyed, this,
                        [this, p] { QTimer::singleShot(0, this, [this, p] { Leggi(p); }); });
                return;
            }
        if (p)
            Rispondi(*p);
    }

    void Rispondi(QMessageBox& box)
    {
        visti.push_back(box.text());
        QMessageBox::StandardButton b = QMessageBox::NoButton;
        if (risposti < attesi.size() && attesi[risposti].riconosce(box)) {
            const BoxAtteso& a = attesi[risposti++];
            if (a.prima)
                a.prima(box);
            b = a.premi;
            if (a.invio) {
                EXPECT_EQ(box.defaultButton(), box.button(b)) << "Enter does not press " << int(b) << ":\n"
                                                              << box.text().toStdString();
                QTest::keyClick(&box, Qt::Key_Return);
                return;
            }
        } else {
            ADD_FAILURE() << "a box nobody expected"
                          << (risposti < attesi.size() ? std::string(" (waiting for: ") + attesi[risposti].cosa + ")"
                                                       : std::string())
                          << ":\n"
                          << box.text().toStdString();
            for (auto c : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
                if (box.standardButtons() & c) {
                    b = c;
                    break;
                }
        }
        QAbstractButton* pulsante = box.button(b);
        if (!pulsante) {
            ADD_FAILURE() << "the box has no button " << int(b) << ":\n" << box.text().toStdString();
            box.reject();
            return;
        }
        QTest::mouseClick(pulsante, Qt::LeftButton);
    }
};

BoxAtteso Box(const char* cosa, std::function<bool(const QMessageBox&)> riconosce, QMessageBox::StandardButton premi,
              std::function<void(const QMessageBox&)> prima = nullptr, bool invio = false)
{
    return BoxAtteso{cosa, std::move(riconosce), premi, std::move(prima), invio};
}

bool Contiene(const QMessageBox& b, const QString& t) { return !t.isEmpty() && b.text().contains(t); }

// --- the cases ----------------------------------------------------------------

// What happens to the installation's base folder before a start: renamed,
// moved into another folder, copied (the start is in the copy), or copied to
// another computer (the copy met by a user with a home of its own).
enum class Spostamento { Nessuno, Rinominata, Spostata, Copiata, AltroComputer };

// One start of the program in the case's folder.
struct Avvio {
    bool conAuto = true;
    // The boxes up to the checks (at start-up and at the connection), then
    // the checks, then the boxes of the fitter's close.
    std::function<std::vector<BoxAtteso>(const Cartella&)> boxes;
    std::function<void(const Cartella&, CanaleAuto&)> verifica;
    std::function<std::vector<BoxAtteso>(const Cartella&)> allaChiusura;
    int cartella = 0; // the case's base folder it starts in (0 or 1: another installation)
    Spostamento sposta = Spostamento::Nessuno; // done to that folder just before the start
    // The car behind port 0 for this start, when not the case's.
    std::function<QString(const Cartella&)> scenario;
};

struct Caso {
    const char* nome;
    // Files laid into the base folder before the first start, and the car
    // behind port 0 (its scenario file).
    std::function<void(const Cartella&)> prepara;
    std::function<QString(const Cartella&)> scenario;
    std::vector<Avvio> avvii;
    // After the last start: the files as they must be left.
    std::function<void(const Cartella&)> dopo;
};

// The state the case's files were laid in, for the byte-for-byte checks.
QByteArray Lasciato(const Cartella& c, const QString& path)
{
    return LeggiFileProva(c.base + QStringLiteral("/.lasciato/") + QFileInfo(path).fileName());
}
void Lascia(const Cartella& c, const QString& path, const QByteArray& dati)
{
    ASSERT_TRUE(QDir().mkpath(c.base + QStringLiteral("/.lasciato")));
    ASSERT_TRUE(ScriviFileProva(path, dati));
    ASSERT_TRUE(ScriviFileProva(c.base + QStringLiteral("/.lasciato/") + QFileInfo(path).fileName(), dati));
}

QString ScenarioDemo(const Cartella&) { return DemoSim; }

// The connected car has not changed: as the plain demo car starts.
void AutoIntatta(const Cartella&, CanaleAuto& car)
{
    const IstantaneaEcu atteso = Istantanea(*AutoDi(DemoSim));
    const IstantaneaEcu ora = car.Istantanea();
    EXPECT_TRUE(ora == atteso) << Descrivi(atteso, ora);
}

void FileIntatto(const Cartella& c, const QString& path)
{
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(LeggiFileProva(path), Lasciato(c, path)) << path.toStdString();
}

// The restore file of an earlier session: the demo car's own, for another
// car, or damaged in one of three ways.
enum class FileRipristino { QuestaAuto, AltraAuto, Tagliato, UnaCifra, FormatoVecchio };

QByteArray TestoRipristino(FileRipristino f)
{
    LeggiSetCom(QStringLiteral(APP_DIR "/bin/SetCom.ini"));
    const auto ecu = AutoDi(f == FileRipristino::AltraAuto ? AltraSim : DemoSim);
    const QByteArray testo = TestoFileRipristino({RipristinoDi(*ecu)});
    switch (f) {
    case FileRipristino::QuestaAuto:
    case FileRipristino::AltraAuto:
        return testo;
    case FileRipristino::Tagliato:
        return testo.left(testo.size() / 2);
    case FileRipristino::UnaCifra: {
        // A digit of the copy of message 3 changed, the check value kept.
        QByteArray t = testo;
        const qsizetype i = t.indexOf("[MSG3]\r\n") + 8;
        const qsizetype v = t.indexOf("\r\n", i) + 2; // the values' line
        t[v] = t[v] == '9' ? '8' : char(t[v] + 1);
        return t;
    }
    case FileRipristino::FormatoVecchio:
        // Written before the file had its end line and check value.
        return testo.left(testo.indexOf("[END]"));
    }
    return testo;
}

// A restore file damaged in some way: set aside byte for byte, said once at
// the connection naming both files, the car untouched.
std::vector<BoxAtteso> DettoScartato(const Cartella& c)
{
    return {Box(
        "the restore file set aside",
        [](const QMessageBox& b) { return Contiene(b, TestoTune(79)) && b.standardButtons() == QMessageBox::Ok; },
        QMessageBox::Ok, [c](const QMessageBox& b) {
            const QStringList via = c.MessiDaParte();
            ASSERT_EQ(via.size(), 1) << via.join(' ').toStdString();
            EXPECT_TRUE(b.text().contains(QDir::toNativeSeparators(c.Tune(QStringLiteral("RipTun.txt")))))
                << b.text().toStdString();
            EXPECT_TRUE(b.text().contains(QDir::toNativeSeparators(c.Tune(via[0])))) << b.text().toStdString();
        })};
}

void MessoDaParte(const Cartella& c)
{
    EXPECT_FALSE(QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt"))));
    const QStringList via = c.MessiDaParte();
    ASSERT_EQ(via.size(), 1) << via.join(' ').toStdString();
    EXPECT_EQ(LeggiFileProva(c.Tune(via[0])), Lasciato(c, c.Tune(QStringLiteral("RipTun.txt"))));
}

Caso CasoScartato(const char* nome, FileRipristino f)
{
    return Caso{nome,
                [f](const Cartella& c) { Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(f)); },
                ScenarioDemo,
                {Avvio{true, DettoScartato,
                       [](const Cartella& c, CanaleAuto& car) {
                           MessoDaParte(c);
                           AutoIntatta(c, car);
                       },
                       nullptr},
                 // Seen: not said again.
                 Avvio{true, nullptr, AutoIntatta, nullptr}},
                MessoDaParte};
}

// An unfinished firmware update: its marker and its backups in "bin".
void LasciaAggiornamento(const Cartella& c, const QByteArray& produzione)
{
    Lascia(c, c.Bin(QStringLiteral("up.xar")), LeggiFileProva(QStringLiteral(APP_DIR "/lng/01_lpg_1bar_Rovodu34.xar")));
    Lascia(c, c.Bin(QStringLiteral("up.prd")), produzione);
    Lascia(c, c.Bin(QStringLiteral("up.run")), c.Bin(QStringLiteral("up.xar")).toUtf8() + "\r\n");
}
QByteArray ProduzioneDi(const QString& scenario)
{
    return "[COLL]\r\n" + TramaRispostaEcu(0x30, AutoDi(scenario)->messageData(MsgProduzione)).toHex().toUpper() + "\r\n";
}
void AggiornamentoIntatto(const Cartella& c)
{
    for (const char* f : {"up.xar", "up.prd", "up.run"})
        FileIntatto(c, c.Bin(QLatin1String(f)));
}
bool PaginaFirmwareDavanti() { return Finestre.FrmFirmware && Finestre.FrmFirmware->isVisible(); }

// The demo car as a calibration cut short left it: its own settings with the
// set-up's sections laid over them.
QString ScenarioLasciatoDallaTaratura(const Cartella& c)
{
    const auto ecu = AutoDi(DemoSim);
    sim::Memory m = ecu->ram();
    ComeDopoLaTaratura(m);
    QByteArray car = LeggiFileProva(QStringLiteral(APP_DIR "/bin/Demo.car")) + Sezione("[BLK_2]", m.msg[2])
                     + Sezione("[COM_PRESS]", m.msg[9]) + Sezione("[MAP_0]", m.map.left(110));
    EXPECT_TRUE(ScriviFileProva(c.car + QStringLiteral("/Tarata.car"), car));
    const QString s = c.car + QStringLiteral("/Tarata.sim");
    EXPECT_TRUE(ScriviFileProva(s, "The demo car left by a calibration cut short.\n[BASE]\n" + DemoSim.toUtf8()
                                       + "\n[CONFIG]\n" + c.car.toUtf8() + "/Tarata.car\n"));
    return s;
}

// The car still holds the calibration's set-up.
void AutoAncoraCambiata(const Cartella&, CanaleAuto& car)
{
    const IstantaneaEcu prima = Istantanea(*AutoDi(DemoSim));
    const IstantaneaEcu ora = car.Istantanea();
    EXPECT_FALSE(ora == prima) << "the car does not hold the calibration's set-up";
}

// The restore of this car offered at the connection, answered No.
BoxAtteso OffertoNo()
{
    return Box(
        "the restore offered",
        [](const QMessageBox& b) {
            return b.text().startsWith(TestoTune(73)) && b.standardButtons() == (QMessageBox::Yes | QMessageBox::No);
        },
        QMessageBox::No);
}

// The record as a start marks its block out of date, in its own place: the
// first line "[OLD]", the check value made anew, nothing else changed.
QByteArray Segnato(const QByteArray& record)
{
    QByteArray t = record.left(record.indexOf("[END]\r\n") + 7);
    t.replace(0, 5, "[OLD]");
    return t + QCryptographicHash::hash(t, QCryptographicHash::Sha256).toHex().toUpper() + "\r\n";
}

// The record as it was laid, or (segnato) marked out of date.
void RecordLasciato(const Cartella& c, bool segnato)
{
    const QString path = c.Tune(QStringLiteral("RipTun.txt"));
    if (!segnato)
        return FileIntatto(c, path);
    EXPECT_EQ(LeggiFileProva(path), Segnato(Lasciato(c, path))) << "the block marked out of date in its own place";
}

// After the No: the record's place named, and the calibration's state
// offered to keep (Enter keeps the restore waiting).
BoxAtteso DopoIlNo(const Cartella& c, QMessageBox::StandardButton premi, bool segnato = false)
{
    return Box(
        "the record kept, the calibration's state offered",
        [](const QMessageBox& b) {
            return b.text().endsWith(TestoTune(87)) && b.standardButtons() == (QMessageBox::Yes | QMessageBox::No);
        },
        premi, [c, segnato](const QMessageBox& b) {
            EXPECT_TRUE(b.text().contains(TestoTune(86) + QStringLiteral("\r\n")
                                          + QDir::toNativeSeparators(c.Tune(QStringLiteral("RipTun.txt")))))
                << b.text().toStdString();
            EXPECT_EQ(b.defaultButton(), b.button(QMessageBox::No));
            RecordLasciato(c, segnato);
        });
}


// --- the notes of restore blocks that may be out of date ------------------------

// The note of the demo car's block in the record of this base folder, as a
// session that could not drop the block left it: the block's check value,
// its car and the record it is about.
QByteArray NotaDellaDemo(const Cartella& c)
{
    const QByteArray record = TestoRipristino(FileRipristino::QuestaAuto);
    const QByteArray blocco = record.left(record.indexOf("[END]\r\n"));
    QByteArray auto_;
    for (int32_t v : RipristinoDi(*AutoDi(DemoSim)).Identita)
        auto_ += (auto_.isEmpty() ? "" : ",") + QByteArray::number(v);
    return QCryptographicHash::hash(blocco, QCryptographicHash::Sha256).toHex().toUpper() + ' ' + auto_ + ' '
           + (QFileInfo(c.Tune(QString())).canonicalFilePath() + QStringLiteral("/RipTun.txt")).toUtf8() + "\r\n";
}

// The note of a block of another record (another installation's).
const QByteArray NotaDiUnAltroRecord = QByteArray(64, 'B') + " 1,2,3,4 /elsewhere/Tune/RipTun.txt\r\n";

// The demo car's block offered with Enter on No: as one that may be out of
// date (noted: `dubbio` empty) or whose freshness cannot be known, with the
// reason (`dubbio`: what the reason names). Answered with Enter, or Yes.
BoxAtteso OffertoConDubbio(const Cartella& c, QString dubbio, bool si = false)
{
    return Box(
        "the restore offered with No on Enter",
        [dubbio](const QMessageBox& b) {
            return b.text().startsWith(dubbio.isEmpty() ? TestoTune(135) : TestoTune(143))
                   && b.standardButtons() == (QMessageBox::Yes | QMessageBox::No);
        },
        si ? QMessageBox::Yes : QMessageBox::No,
        [c, dubbio](const QMessageBox& b) {
            EXPECT_EQ(b.defaultButton(), b.button(QMessageBox::No)) << b.text().toStdString();
            EXPECT_EQ(b.icon(), QMessageBox::Warning);
            if (!dubbio.isEmpty()) {
                EXPECT_TRUE(b.text().contains(dubbio)) << b.text().toStdString();
                EXPECT_TRUE(b.text().contains(TestoTune(144))) << b.text().toStdString();
            }
            // Known to be out of date: the record carries it from now on.
            RecordLasciato(c, dubbio.isEmpty());
        },
        !si);
}

// The close while the restore waits: asked, answered Yes.
BoxAtteso ChiusuraInAttesa()
{
    return Box(
        "the close asked, the restore waiting",
        [](const QMessageBox& b) {
            return b.standardButtons() == (QMessageBox::Yes | QMessageBox::No) && Contiene(b, QStringLiteral("- ") + TestoTune(66));
        },
        QMessageBox::Yes);
}

// The ways the user's notes can be found: each lays them out in the case's
// home (and beside the record, as a session leaves them when the settings
// refuse the note), and says what the question names as the reason.
enum class Note { CartellaAlNome, ImpostazioniEFile, Collegamento, CartellaSolaLettura, FileSolaLettura };

void LasciaNote(const Cartella& c, Note n)
{
    const QString cartella = QFileInfo(c.Note()).absolutePath();
    switch (n) {
    case Note::CartellaAlNome:
        ASSERT_TRUE(QDir().mkpath(c.Note()));
        break;
    case Note::ImpostazioniEFile:
        ASSERT_TRUE(QDir().mkpath(QFileInfo(cartella).absolutePath()));
        ASSERT_TRUE(ScriviFileProva(cartella, "not a folder"));
        break;
    case Note::Collegamento:
        // A link to notes that hold this very note: never followed.
        ASSERT_TRUE(QDir().mkpath(cartella));
        ASSERT_TRUE(ScriviFileProva(c.home + QStringLiteral("/notes.txt"), NotaDellaDemo(c)));
        ASSERT_TRUE(QFile::link(c.home + QStringLiteral("/notes.txt"), c.Note()));
        break;
    case Note::CartellaSolaLettura:
    case Note::FileSolaLettura:
        // The settings refused the note when it was due: it went beside the
        // record.
        ASSERT_TRUE(QDir().mkpath(cartella));
        ASSERT_TRUE(ScriviFileProva(c.NoteAccanto(), NotaDellaDemo(c)));
        if (n == Note::FileSolaLettura) {
            ASSERT_TRUE(ScriviFileProva(c.Note(), NotaDiUnAltroRecord));
            ASSERT_EQ(::chmod(QFile::encodeName(c.Note()).constData(), 0444), 0);
        } else {
            ASSERT_EQ(::chmod(QFile::encodeName(cartella).constData(), 0555), 0);
        }
        break;
    }
}

QString DubbioDi(const Cartella& c, Note n)
{
    const QString note = QDir::toNativeSeparators(c.Note()) + QStringLiteral(": ");
    switch (n) {
    case Note::CartellaAlNome: return note + DescriviNonFile(CosaAlNome::Cartella);
    case Note::ImpostazioniEFile: return QDir::toNativeSeparators(QFileInfo(c.Note()).absolutePath()) + QStringLiteral(": ");
    case Note::Collegamento: return note + DescriviNonFile(CosaAlNome::Collegamento);
    default: return QString(); // noted beside the record: known to be out of date
    }
}

// The demo car's record left by a calibration cut short, its block noted
// (or not) as the notes `n` allow; the block is offered with No on Enter
// and the reason. Enter writes nothing (the car keeps the calibration's
// set-up, the record waits); Yes puts the car back whole.
Caso CasoNote(const char* nome, Note n, bool si)
{
    Avvio avvio{true,
                [n, si](const Cartella& c) {
                    const bool segnato = DubbioDi(c, n).isEmpty();
                    std::vector<BoxAtteso> boxes{OffertoConDubbio(c, DubbioDi(c, n), si)};
                    if (si)
                        boxes.push_back(Box(
                            "the restore said done",
                            [](const QMessageBox& b) {
                                return b.text().startsWith(TestoTune(125)) && b.standardButtons() == QMessageBox::Ok;
                            },
                            QMessageBox::Ok));
                    else
                        boxes.push_back(DopoIlNo(c, QMessageBox::No, segnato));
                    return boxes;
                },
                [n, si](const Cartella& c, CanaleAuto& car) {
                    if (si) {
                        ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt"))); },
                                                    Pazienza))
                            << "waited for the record to go once the car was put back";
                        AutoIntatta(c, car);
                    } else {
                        RecordLasciato(c, DubbioDi(c, n).isEmpty());
                        AutoAncoraCambiata(c, car);
                    }
                },
                nullptr};
    if (!si)
        avvio.allaChiusura = [](const Cartella&) { return std::vector<BoxAtteso>{ChiusuraInAttesa()}; };
    return Caso{nome,
                [n](const Cartella& c) {
                    Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(FileRipristino::QuestaAuto));
                    ASSERT_NO_FATAL_FAILURE(LasciaNote(c, n));
                },
                ScenarioLasciatoDallaTaratura,
                {avvio},
                [n](const Cartella& c) {
                    // Notes that could not be read are never written over.
                    if (n == Note::Collegamento) {
                        EXPECT_EQ(GuardaNome(c.Note()), CosaAlNome::Collegamento);
                        EXPECT_EQ(LeggiFileProva(c.home + QStringLiteral("/notes.txt")), NotaDellaDemo(c));
                    }
                    if (n == Note::FileSolaLettura)
                        EXPECT_EQ(LeggiFileProva(c.Note()), NotaDiUnAltroRecord);
                }};
}

// --- the adaptation suspended by hand ------------------------------------------

// The car's adaptation bits (message 2 field 2).
int BitAdattamentoAuto(CanaleAuto& car)
{
    return car.Chiedi("get 2 2").toInt() & (BitAdattamentoObd | BitMappaDinamica);
}

bool PromemoriaInVista()
{
    const FrmAbilAutoAdat* w = FinestraAvvisoAdattativita();
    return w && w->isVisible() && w->CmdReplace->isVisible() && StatoAvvisoAdattativita == AvvisoSospendi;
}

// The fitter edits the full map by hand: the up arrow, the adaptation
// question answered Yes, the car's adaptation off, the shrunk reminder.
void SospendeDallaMappa(const Cartella&, CanaleAuto& car)
{
    ASSERT_NE(BitAdattamentoAuto(car), 0) << "the demo car learns on its own";
    FinestraPrincipale->SelezioneScheda(12);
    auto* pagina = qobject_cast<FrmMatrix*>(Finestre.FrmMatrix.data());
    ASSERT_TRUE(pagina && pagina->isVisible()) << "the full map page";
    pagina->GrdInj->setCurrentCell(2, 2);
    bool domanda = false;
    {
        QObject durata;
        QTimer::singleShot(0, &durata, [&] {
            FrmAbilAutoAdat* w = FinestraAvvisoAdattativita();
            if (!w || !w->isVisible() || !w->CmdSi->isVisible())
                return;
            domanda = true;
            QTest::mouseClick(w->CmdSi, Qt::LeftButton);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return pagina->CmdUp->isEnabled(); }, Pazienza)) << "the up arrow";
        QTest::mouseClick(pagina->CmdUp, Qt::LeftButton);
    }
    ASSERT_TRUE(domanda) << "the adaptation question";
    ASSERT_TRUE(QTest::qWaitFor([&] { return BitAdattamentoAuto(car) == 0; }, Pazienza))
        << "waited for the car's adaptation to be suspended";
    EXPECT_TRUE(PromemoriaInVista());
}

// The demo car as the program left it with its adaptation suspended (the
// simulated car starts from its settings each time: these are the ones it
// was left with).
QString ScenarioAdattamentoSospeso(const Cartella& c)
{
    const auto ecu = AutoDi(DemoSim);
    sim::Memory m = ecu->ram();
    const int bit = sim::readField(m.msg[2], 2, 2);
    EXPECT_NE(bit & (BitAdattamentoObd | BitMappaDinamica), 0) << "the demo car learns on its own";
    sim::writeField(m.msg[2], 2, 2, bit & ~(BitAdattamentoObd | BitMappaDinamica));
    const QByteArray car = LeggiFileProva(QStringLiteral(APP_DIR "/bin/Demo.car")) + Sezione("[BLK_2]", m.msg[2]);
    EXPECT_TRUE(ScriviFileProva(c.car + QStringLiteral("/Sospesa.car"), car));
    const QString s = c.car + QStringLiteral("/Sospesa.sim");
    EXPECT_TRUE(ScriviFileProva(s, "The demo car with its adaptation suspended.\n[BASE]\n" + DemoSim.toUtf8()
                                       + "\n[CONFIG]\n" + c.car.toUtf8() + "/Sospesa.car\n"));
    return s;
}

// The close with the suspension on the car connected: the question, No.
BoxAtteso LasciaSospeso()
{
    return Box(
        "the close asks about the suspended adaptation",
        [](const QMessageBox& b) {
            return b.text().startsWith(Lingue.TestoSezione(MarcatoreAvvisoAdattativita, 8))
                   && b.standardButtons() == (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        },
        QMessageBox::No, [](const QMessageBox& b) {
            EXPECT_EQ(b.defaultButton(), b.button(QMessageBox::Yes)) << "Enter restores";
        });
}

std::vector<Caso> Casi()
{
    std::vector<Caso> casi;
    casi.push_back(Caso{"NothingLeftOver", nullptr, ScenarioDemo,
                        {Avvio{true, nullptr,
                               [](const Cartella& c, CanaleAuto& car) {
                                   AutoIntatta(c, car);
                                   EXPECT_FALSE(PaginaFirmwareDavanti());
                               },
                               nullptr}},
                        [](const Cartella& c) {
                            EXPECT_EQ(QDir(c.base + QStringLiteral("/Tune")).entryList(QDir::Files), QStringList());
                        }});

    // A calibration of this car cut off: the car still holds its set-up.
    casi.push_back(Caso{
        "RestoreOfThisCar",
        [](const Cartella& c) { Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(FileRipristino::QuestaAuto)); },
        ScenarioLasciatoDallaTaratura,
        {Avvio{true,
               [](const Cartella& c) {
                   return std::vector<BoxAtteso>{Box(
                       "the restore offered",
                       [](const QMessageBox& b) {
                           return b.text().startsWith(TestoTune(73)) && b.standardButtons() == (QMessageBox::Yes | QMessageBox::No);
                       },
                       QMessageBox::Yes, [c](const QMessageBox&) {
                           // Offered before anything is written: the car
                           // holds the set-up, the file is there.
                           FileIntatto(c, c.Tune(QStringLiteral("RipTun.txt")));
                           CanaleAuto car(c.Presa());
                           const IstantaneaEcu prima = Istantanea(*AutoDi(DemoSim));
                           const IstantaneaEcu ora = car.Istantanea();
                           EXPECT_FALSE(ora == prima) << "the car does not hold the calibration's set-up";
                       }),
                   // Then said: put back, and on petrol (with the way back
                   // to gas) when the car is.
                   Box(
                       "the restore said done",
                       [](const QMessageBox& b) {
                           return b.text().startsWith(TestoTune(125)) && b.standardButtons() == QMessageBox::Ok;
                       },
                       QMessageBox::Ok, [c](const QMessageBox& b) {
                           CanaleAuto car(c.Presa());
                           const bool benzina = car.Chiedi("get 2 1") != "3";
                           EXPECT_EQ(b.text().contains(TestoTune(126)), benzina) << b.text().toStdString();
                       })};
               },
               [](const Cartella& c, CanaleAuto& car) {
                   // Put back whole, and the file removed once it was.
                   ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt"))); },
                                               Pazienza));
                   AutoIntatta(c, car);
               },
               nullptr}},
        [](const Cartella& c) {
            EXPECT_FALSE(QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt"))));
            EXPECT_EQ(c.MessiDaParte(), QStringList());
        }});

    // The restore of this car answered No: the record stays on disk, the
    // close says the restore waits, and the next start asks again; then the
    // calibration's state is kept: the record moves, byte for byte, to a file
    // of its own that the box names, and nothing is asked any more.
    casi.push_back(Caso{
        "RestoreOfThisCarAnsweredNo",
        [](const Cartella& c) { Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(FileRipristino::QuestaAuto)); },
        ScenarioLasciatoDallaTaratura,
        {Avvio{true,
               [](const Cartella& c) { return std::vector<BoxAtteso>{OffertoNo(), DopoIlNo(c, QMessageBox::No)}; },
               [](const Cartella& c, CanaleAuto& car) {
                   FileIntatto(c, c.Tune(QStringLiteral("RipTun.txt")));
                   AutoAncoraCambiata(c, car);
               },
               [](const Cartella&) {
                   return std::vector<BoxAtteso>{Box(
                       "the close asked, the restore waiting",
                       [](const QMessageBox& b) {
                           return b.standardButtons() == (QMessageBox::Yes | QMessageBox::No)
                                  && Contiene(b, QStringLiteral("- ") + TestoTune(66));
                       },
                       QMessageBox::Yes)};
               }},
         Avvio{true,
               [](const Cartella& c) {
                   return std::vector<BoxAtteso>{
                       OffertoNo(), DopoIlNo(c, QMessageBox::Yes),
                       Box(
                           "the calibration's state kept, its record named",
                           [](const QMessageBox& b) {
                               return b.text().startsWith(TestoTune(88)) && b.standardButtons() == QMessageBox::Ok;
                           },
                           QMessageBox::Ok, [c](const QMessageBox& b) {
                               const QStringList tenuti = c.Tenuti();
                               ASSERT_EQ(tenuti.size(), 1) << tenuti.join(' ').toStdString();
                               EXPECT_TRUE(b.text().contains(QDir::toNativeSeparators(c.Tune(tenuti[0]))))
                                   << b.text().toStdString();
                           })};
               },
               [](const Cartella& c, CanaleAuto& car) {
                   EXPECT_FALSE(QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt"))));
                   AutoAncoraCambiata(c, car);
               },
               nullptr}},
        [](const Cartella& c) {
            EXPECT_FALSE(QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt"))));
            const QStringList tenuti = c.Tenuti();
            ASSERT_EQ(tenuti.size(), 1);
            EXPECT_EQ(LeggiFileProva(c.Tune(tenuti[0])), Lasciato(c, c.Tune(QStringLiteral("RipTun.txt"))));
            EXPECT_EQ(c.MessiDaParte(), QStringList());
        }});

    // Another car's restore: said once a start in words of its own, kept for
    // that car, this car untouched; the close says that it waits for that
    // car (kept on disk, nothing is lost: said, not asked), never that the
    // ECU connected is in the calibration's set-up.
    {
        // Each car's production data as the boxes name them (read inside the
        // program, with its own message table).
        const auto altraAuto = [] { return TestoIdentita(RipristinoDi(*AutoDi(AltraSim)).Identita); };
        const auto questaAuto = [] { return TestoIdentita(RipristinoDi(*AutoDi(DemoSim)).Identita); };
        const Avvio avvio{
            true,
            [altraAuto](const Cartella&) {
                return std::vector<BoxAtteso>{Box(
                    "another car's restore said",
                    [altraAuto](const QMessageBox& b) {
                        return Contiene(b, TestoTune(71)) && Contiene(b, TestoTune(124)) && Contiene(b, altraAuto())
                               && !Contiene(b, TestoTune(58)) && b.standardButtons() == QMessageBox::Ok;
                    },
                    QMessageBox::Ok)};
            },
            [](const Cartella& c, CanaleAuto& car) {
                AutoIntatta(c, car);
                FileIntatto(c, c.Tune(QStringLiteral("RipTun.txt")));
            },
            [altraAuto, questaAuto](const Cartella&) {
                return std::vector<BoxAtteso>{Box(
                    "the close says the restore waits for its car",
                    [altraAuto, questaAuto](const QMessageBox& b) {
                        return Contiene(b, TestoTune(120)) && Contiene(b, TestoTune(121)) && Contiene(b, altraAuto())
                               && !Contiene(b, questaAuto()) && !Contiene(b, TestoTune(58))
                               && b.standardButtons() == QMessageBox::Ok;
                    },
                    QMessageBox::Ok)};
            }};
        // The next start says it again, once.
        casi.push_back(Caso{"RestoreOfAnotherCar",
                            [](const Cartella& c) {
                                Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(FileRipristino::AltraAuto));
                            },
                            ScenarioDemo,
                            {avvio, avvio},
                            [](const Cartella& c) {
                                FileIntatto(c, c.Tune(QStringLiteral("RipTun.txt")));
                                EXPECT_EQ(c.MessiDaParte(), QStringList());
                            }});
    }

    casi.push_back(CasoScartato("RestoreFileCut", FileRipristino::Tagliato));
    casi.push_back(CasoScartato("RestoreFileOneDigitChanged", FileRipristino::UnaCifra));
    casi.push_back(CasoScartato("RestoreFileOfTheEarlierFormat", FileRipristino::FormatoVecchio));

    // A folder in the restore file's place: moved aside as it is and said
    // for what it is (no values, no car, nothing to set back), once.
    casi.push_back(Caso{
        "AFolderInTheRestoreFilesPlace",
        [](const Cartella& c) { ASSERT_TRUE(QDir().mkpath(c.Tune(QStringLiteral("RipTun.txt")))); },
        ScenarioDemo,
        {Avvio{true,
               [](const Cartella&) {
                   return std::vector<BoxAtteso>{Box(
                       "the folder set aside, said as a folder",
                       [](const QMessageBox& b) {
                           return Contiene(b, TestoTune(128)) && b.standardButtons() == QMessageBox::Ok;
                       },
                       QMessageBox::Ok, [](const QMessageBox& b) {
                           EXPECT_TRUE(b.text().contains(QStringLiteral(" (") + TestoTune(129) + QLatin1Char(')')))
                               << b.text().toStdString();
                           EXPECT_FALSE(b.text().contains(TestoTune(79)) || b.text().contains(TestoTune(80)))
                               << b.text().toStdString();
                       })};
               },
               AutoIntatta, nullptr},
         Avvio{true, nullptr, AutoIntatta, nullptr}},
        [](const Cartella& c) {
            EXPECT_FALSE(QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt"))));
            const QStringList via = QDir(c.Tune(QString()))
                                        .entryList({QStringLiteral("RipTun-unreadable-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
            EXPECT_EQ(via.size(), 1) << via.join(' ').toStdString();
        }});

    // The notice of a file set aside is said at the next start when the
    // program closed before a connection said it.
    casi.push_back(Caso{
        "RestoreFileCutSaidAtTheNextStart",
        [](const Cartella& c) { Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(FileRipristino::Tagliato)); },
        ScenarioDemo,
        {Avvio{false, nullptr, [](const Cartella& c, CanaleAuto&) { MessoDaParte(c); }, nullptr},
         Avvio{true, DettoScartato, AutoIntatta, nullptr}, Avvio{true, nullptr, AutoIntatta, nullptr}},
        MessoDaParte});

    // An update of this car cut off: back on the firmware page, nothing
    // written, its backups kept; the close asks.
    casi.push_back(Caso{"UnfinishedUpdateOfThisCar",
                        [](const Cartella& c) { LasciaAggiornamento(c, ProduzioneDi(DemoSim)); }, ScenarioDemo,
                        {Avvio{true, nullptr,
                               [](const Cartella& c, CanaleAuto& car) {
                                   EXPECT_TRUE(QTest::qWaitFor(PaginaFirmwareDavanti, Pazienza));
                                   AutoIntatta(c, car);
                                   AggiornamentoIntatto(c);
                               },
                               [](const Cartella&) {
                                   return std::vector<BoxAtteso>{Box(
                                       "the close without firmware asked",
                                       [](const QMessageBox& b) {
                                           return b.standardButtons() == (QMessageBox::Yes | QMessageBox::No);
                                       },
                                       QMessageBox::Yes)};
                               }}},
                        AggiornamentoIntatto});

    // Another car's unfinished update: this car connects as usual, and is
    // told whose the backups are.
    casi.push_back(Caso{"UnfinishedUpdateOfAnotherCar",
                        [](const Cartella& c) { LasciaAggiornamento(c, ProduzioneDi(AltraSim)); }, ScenarioDemo,
                        {Avvio{true,
                               [](const Cartella&) {
                                   return std::vector<BoxAtteso>{Box(
                                       "another car's backups said",
                                       [](const QMessageBox& b) {
                                           return b.text().startsWith(Lingue.Voce(384))
                                                  && Contiene(b, Lingue.TestoSezione(MarcatoreFirmware2, 6))
                                                  && b.standardButtons() == QMessageBox::Ok;
                                       },
                                       QMessageBox::Ok)};
                               },
                               [](const Cartella& c, CanaleAuto& car) {
                                   EXPECT_FALSE(PaginaFirmwareDavanti());
                                   AutoIntatta(c, car);
                                   AggiornamentoIntatto(c);
                               },
                               nullptr}},
                        AggiornamentoIntatto});

    // The production backup damaged: nobody can tell whose the update was;
    // the car connects as usual and nothing is removed. The demo car runs
    // the image's firmware: the connection says what the backups would mean
    // if they were its own, and the close asks.
    casi.push_back(Caso{"UnfinishedUpdateWithItsProductionDataDamaged",
                        [](const Cartella& c) {
                            QByteArray p = ProduzioneDi(DemoSim);
                            p[12] = p[12] == '0' ? '1' : '0';
                            LasciaAggiornamento(c, p);
                        },
                        ScenarioDemo,
                        {Avvio{true,
                               [](const Cartella&) {
                                   return std::vector<BoxAtteso>{Box(
                                       "backups of an owner that cannot be read said",
                                       [](const QMessageBox& b) {
                                           return b.text().startsWith(Lingue.Voce(393))
                                                  && Contiene(b, Lingue.TestoSezione(MarcatoreFirmware2, 7))
                                                  && b.standardButtons() == QMessageBox::Ok;
                                       },
                                       QMessageBox::Ok)};
                               },
                               [](const Cartella& c, CanaleAuto& car) {
                                   EXPECT_FALSE(PaginaFirmwareDavanti());
                                   AutoIntatta(c, car);
                                   AggiornamentoIntatto(c);
                               },
                               [](const Cartella&) {
                                   return std::vector<BoxAtteso>{Box(
                                       "the close asked",
                                       [](const QMessageBox& b) {
                                           return b.text() == Lingue.TestoSezione(MarcatoreFirmware2, 10);
                                       },
                                       QMessageBox::Yes)};
                               }}},
                        AggiornamentoIntatto});

    // An update cut after it kept a car's settings aside and before it
    // said so: the first start names them, once; nothing is removed.
    auto tenutiIntatti = [](const Cartella& c) {
        for (const char* f : {"up-1.xar", "up-1.prd"})
            FileIntatto(c, c.Bin(QLatin1String(f)));
    };
    casi.push_back(Caso{"UpdateCutBeforeItNamedTheSettingsItKeptAside",
                        [](const Cartella& c) {
                            Lascia(c, c.Bin(QStringLiteral("up-1.xar")), LeggiFileProva(QStringLiteral(APP_DIR "/bin/Demo.car")));
                            Lascia(c, c.Bin(QStringLiteral("up-1.prd")), ProduzioneDi(DemoSim));
                            Lascia(c, c.Bin(QStringLiteral("up.avv")), c.Bin(QStringLiteral("up-1.xar")).toUtf8() + "\r\n");
                        },
                        ScenarioDemo,
                        {Avvio{true,
                               [](const Cartella& c) {
                                   const QString xar = QDir::toNativeSeparators(c.Bin(QStringLiteral("up-1.xar")));
                                   return std::vector<BoxAtteso>{Box(
                                       "the settings kept aside named",
                                       [xar](const QMessageBox& b) {
                                           return b.text().startsWith(Lingue.TestoSezione(MarcatoreFirmware2, 28))
                                                  && b.text().endsWith(Lingue.TestoSezione(MarcatoreFirmware2, 30)
                                                                       + "\r\n" + xar)
                                                  && b.standardButtons() == QMessageBox::Ok;
                                       },
                                       QMessageBox::Ok)};
                               },
                               [tenutiIntatti](const Cartella& c, CanaleAuto& car) {
                                   AutoIntatta(c, car);
                                   tenutiIntatti(c);
                                   EXPECT_FALSE(QFileInfo::exists(c.Bin(QStringLiteral("up.avv"))));
                               },
                               nullptr},
                         // Told once: not said again.
                         Avvio{true, nullptr, AutoIntatta, nullptr}},
                        tenutiIntatti});

    // A folder where the marker of an update belongs, beside this car's
    // backups: said at the connection as unreadable production data are,
    // naming the settings to load by hand; the close asks; nothing moves.
    casi.push_back(Caso{"UpdateMarkerThatIsNotAFile",
                        [](const Cartella& c) {
                            Lascia(c, c.Bin(QStringLiteral("up.xar")), LeggiFileProva(QStringLiteral(APP_DIR "/bin/Demo.car")));
                            Lascia(c, c.Bin(QStringLiteral("up.prd")), ProduzioneDi(DemoSim));
                            ASSERT_TRUE(QDir().mkpath(c.Bin(QStringLiteral("up.run"))));
                        },
                        ScenarioDemo,
                        {Avvio{true,
                               [](const Cartella& c) {
                                   const QString xar = QDir::toNativeSeparators(c.Bin(QStringLiteral("up.xar")));
                                   return std::vector<BoxAtteso>{Box(
                                       "the marker that is not a file said",
                                       [xar](const QMessageBox& b) {
                                           return b.text().startsWith(Lingue.TestoSezione(MarcatoreFirmware2, 31))
                                                  && b.text().endsWith(Lingue.TestoSezione(MarcatoreFirmware2, 7)
                                                                       + "\r\n" + xar)
                                                  && b.standardButtons() == QMessageBox::Ok;
                                       },
                                       QMessageBox::Ok)};
                               },
                               [](const Cartella& c, CanaleAuto& car) {
                                   EXPECT_FALSE(PaginaFirmwareDavanti());
                                   AutoIntatta(c, car);
                               },
                               [](const Cartella&) {
                                   return std::vector<BoxAtteso>{Box(
                                       "the close asked",
                                       [](const QMessageBox& b) {
                                           return b.text().startsWith(Lingue.TestoSezione(MarcatoreFirmware2, 32));
                                       },
                                       QMessageBox::Yes)};
                               }}},
                        [](const Cartella& c) {
                            FileIntatto(c, c.Bin(QStringLiteral("up.xar")));
                            FileIntatto(c, c.Bin(QStringLiteral("up.prd")));
                            EXPECT_TRUE(QFileInfo(c.Bin(QStringLiteral("up.run"))).isDir());
                        }});

    // A recording cut short: its trace stays as it was.
    casi.push_back(Caso{"TraceOfARecordingCutShort",
                        [](const Cartella& c) {
                            Lascia(c, c.Bin(QStringLiteral("Logger.tmp")),
                                   "0 TimerApi_uSec 1234 Now 15/12/2026 09:00:00\r\nCMD_READ_MEM1\r\n0 T 4102032161\r\n0 R 42013"
                                   "A0C00");
                        },
                        ScenarioDemo, {Avvio{true, nullptr, AutoIntatta, nullptr}},
                        [](const Cartella& c) { FileIntatto(c, c.Bin(QStringLiteral("Logger.tmp"))); }});

    // Two installations of one user: the notes are the user's, the records
    // the base folders'. A start of the other installation (no record of
    // its own) leaves the first one's note; the first one's start then
    // offers its block as out of date, and Enter writes nothing.
    casi.push_back(Caso{
        "AnotherInstallationLeavesTheNotesOfThisRecord",
        [](const Cartella& c) {
            Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(FileRipristino::QuestaAuto));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(c.Note()).absolutePath()));
            Lascia(c, c.Note(), NotaDellaDemo(c) + NotaDiUnAltroRecord);
        },
        ScenarioLasciatoDallaTaratura,
        {Avvio{true, nullptr,
               [](const Cartella& c, CanaleAuto& car) {
                   EXPECT_FALSE(QFileInfo::exists(c.Tune(QStringLiteral("RipTun.txt")))) << "the other base folder";
                   // Its notes as the first base folder's preparation laid them.
                   EXPECT_EQ(LeggiFileProva(c.Note()),
                             LeggiFileProva(QFileInfo(c.base).absolutePath()
                                            + QStringLiteral("/base/.lasciato/restore-out-of-date.txt")));
                   AutoAncoraCambiata(c, car);
               },
               nullptr, 1},
         Avvio{true, [](const Cartella& c) { return std::vector<BoxAtteso>{OffertoConDubbio(c, QString()), DopoIlNo(c, QMessageBox::No, true)}; },
               [](const Cartella& c, CanaleAuto& car) {
                   FileIntatto(c, c.Note());
                   AutoAncoraCambiata(c, car);
               },
               [](const Cartella&) { return std::vector<BoxAtteso>{ChiusuraInAttesa()}; }, 0}},
        [](const Cartella& c) {
            FileIntatto(c, c.Note());
            RecordLasciato(c, true);
        }});
    // The installation's base folder renamed, moved into another folder or
    // copied after a session noted its block as out of date: the note names
    // the record's old path, yet the block is known wherever the record is
    // (offered with No on Enter) and the record carries the mark from then
    // on, so that a copy of it on another computer, where the user's notes
    // are not, is offered so too. The note stays for the old path's record.
    for (const auto& [nome, come] : {std::pair{"TheInstallationRenamedKeepsItsBlockOutOfDate", Spostamento::Rinominata},
                                     std::pair{"TheInstallationMovedKeepsItsBlockOutOfDate", Spostamento::Spostata},
                                     std::pair{"TheInstallationCopiedKeepsItsBlockOutOfDate", Spostamento::Copiata}}) {
        const Spostamento sposta = come;
        auto offerto = [](const Cartella& c) {
            return std::vector<BoxAtteso>{OffertoConDubbio(c, QString()), DopoIlNo(c, QMessageBox::No, true)};
        };
        auto lasciato = [](const Cartella& c, CanaleAuto& car) {
            RecordLasciato(c, true);
            AutoAncoraCambiata(c, car);
        };
        auto chiusura = [](const Cartella&) { return std::vector<BoxAtteso>{ChiusuraInAttesa()}; };
        casi.push_back(Caso{
            nome,
            [](const Cartella& c) {
                Lascia(c, c.Tune(QStringLiteral("RipTun.txt")), TestoRipristino(FileRipristino::QuestaAuto));
                ASSERT_TRUE(QDir().mkpath(QFileInfo(c.Note()).absolutePath()));
                Lascia(c, c.Note(), NotaDellaDemo(c));
            },
            ScenarioLasciatoDallaTaratura,
            {Avvio{true, offerto,
                   [lasciato](const Cartella& c, CanaleAuto& car) {
                       lasciato(c, car);
                       // The note of the old path stays: that start may drop it.
                       FileIntatto(c, c.Note());
                   },
                   chiusura, 0, sposta},
             Avvio{true, offerto,
                   [lasciato](const Cartella& c, CanaleAuto& car) {
                       lasciato(c, car);
                       EXPECT_FALSE(QFileInfo::exists(c.Note())) << "no notes on the other computer";
                   },
                   chiusura, 0, Spostamento::AltroComputer}},
            [sposta](const Cartella& c) {
                if (sposta == Spostamento::Copiata) {
                    // The original installation as it was laid.
                    Cartella originale = c;
                    originale.base = QDir::cleanPath(QFileInfo(c.base).absolutePath() + QStringLiteral("/../base"));
                    FileIntatto(originale, originale.Tune(QStringLiteral("RipTun.txt")));
                }
            }});
    }
    // The adaptation suspended by hand and left so at the close: the next
    // start brings the reminder back at the car's connection; Restore puts
    // it back on, and nothing is left in the settings.
    casi.push_back(Caso{
        "AdaptationLeftSuspendedComesBackAtTheNextStart", nullptr, ScenarioDemo,
        {Avvio{true, nullptr, SospendeDallaMappa,
               [](const Cartella&) { return std::vector<BoxAtteso>{LasciaSospeso()}; }},
         Avvio{true, nullptr,
               [](const Cartella& c, CanaleAuto& car) {
                   EXPECT_TRUE(QFileInfo::exists(c.Sospensioni())) << "kept in the settings";
                   ASSERT_TRUE(QTest::qWaitFor(PromemoriaInVista, Pazienza)) << "waited for the reminder";
                   EXPECT_EQ(BitAdattamentoAuto(car), 0) << "the car still holds the suspension";
                   QTest::mouseClick(FinestraAvvisoAdattativita()->CmdReplace, Qt::LeftButton);
                   ASSERT_TRUE(QTest::qWaitFor([&] { return BitAdattamentoAuto(car) != 0; }, Pazienza))
                       << "waited for the car's adaptation to be on again";
                   ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(c.Sospensioni()); }, Pazienza))
                       << "waited for the settings to forget it";
               },
               nullptr, 0, Spostamento::Nessuno, ScenarioAdattamentoSospeso}},
        [](const Cartella& c) { EXPECT_FALSE(QFileInfo::exists(c.Sospensioni())); }});
    // The notes found each way: the block is offered with No on Enter and why.
    casi.push_back(CasoNote("NotesAFolderInTheirPlace", Note::CartellaAlNome, false));
    casi.push_back(CasoNote("NotesTheSettingsFolderAFile", Note::ImpostazioniEFile, false));
    casi.push_back(CasoNote("NotesALinkAnsweredYes", Note::Collegamento, true));
    casi.push_back(CasoNote("NotesTheSettingsFolderReadOnly", Note::CartellaSolaLettura, false));
    casi.push_back(CasoNote("NotesTheirFileReadOnly", Note::FileSolaLettura, false));
    return casi;
}

// --- one start, inside the program's process -----------------------------------

// Drives the program from its own event loop: a short tick that looks at the
// program's state and takes the next step when its event has come (the
// boxes are answered by the fitter as they appear).
class Corsa : public QObject {
public:
    Corsa(const Avvio& avvio, const Cartella& c) : avvio(avvio), c(c)
    {
        if (avvio.boxes)
            fitter.attesi = avvio.boxes(c);
        qApp->installEventFilter(&fitter);
        connect(&passo, &QTimer::timeout, this, &Corsa::Passo);
        passo.start(20);
        scadenza.start();
    }
    ~Corsa() override { qApp->removeEventFilter(&fitter); }
    Fitter fitter;
    bool finita = false;

private:
    enum Fase { Connessione, Verifica, Chiusura, Fine };

    void Passo()
    {
        if (finita) {
            // The program ends with its last window; were it to stay, the
            // case ends here.
            if (fine.isValid() && fine.elapsed() > Pazienza) {
                fine.invalidate();
                ADD_FAILURE() << "the program did not end once its main window had closed";
                QCoreApplication::exit(4);
            }
            return;
        }
        if (dentro)
            return;
        dentro = true;
        if (scadenza.elapsed() > 3 * Pazienza) {
            std::string aperte;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    aperte += std::string(" ") + w->metaObject()->className() + "(" + w->objectName().toStdString()
                              + ")";
            ADD_FAILURE() << "the case did not end in time, at step " << fase << "; the boxes seen: "
                          << fitter.visti.size() << "; state " << int(StatoComunicazione) << "; windows shown:"
                          << aperte;
            finita = true;
            QCoreApplication::exit(3);
        } else {
            Avanza();
        }
        dentro = false;
    }

    void Avanza()
    {
        switch (fase) {
        case Connessione:
            if (!FinestraPrincipale || !FinestraPrincipale->isVisible())
                return;
            if (avvio.conAuto) {
                // Connected and polling, every box of the connection answered.
                if (StatoComunicazione != 2) {
                    letture = 0;
                    return;
                }
                if (ContatorePolling != ultimoContatore) {
                    ultimoContatore = ContatorePolling;
                    ++letture;
                }
                if (letture < 3)
                    return;
                // A box due at the connection comes in its tick: polled a
                // few times since, with no box open, it is not coming.
                if (!fitter.Finiti()) {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (qobject_cast<QMessageBox*>(w) && w->isVisible())
                            return;
                    ADD_FAILURE() << "never said: " << fitter.attesi[fitter.risposti].cosa;
                }
            } else if (!fitter.Finiti()) {
                return;
            }
            // The checks may wait for the cycle (a write, a reconnection): they
            // start from a step outside its ticks, since a step run inside a
            // tick's wait holds that tick until it returns.
            if (GuardiaTimer1)
                return;
            fase = Verifica;
            [[fallthrough]];
        case Verifica: {
            if (avvio.verifica) {
                CanaleAuto car(c.Presa());
                avvio.verifica(c, car);
            }
            EXPECT_TRUE(fitter.Finiti()) << fitter.risposti << " of " << fitter.attesi.size() << " boxes";
            fitter.attesi.resize(fitter.risposti);
            if (avvio.allaChiusura)
                for (BoxAtteso& b : avvio.allaChiusura(c))
                    fitter.attesi.push_back(std::move(b));
            fase = Chiusura;
            // The fitter's close box.
            FinestraPrincipale->close();
            return;
        }
        case Chiusura:
            if (FinestraPrincipale && FinestraPrincipale->isVisible())
                return;
            Chiusa();
            return;
        case Fine:
            return;
        }
    }

    void Chiusa()
    {
        EXPECT_TRUE(fitter.Finiti()) << "the close asked " << fitter.risposti << " of " << fitter.attesi.size();
        EXPECT_TRUE(QTest::qWaitFor([] { return !ProcessoComAttivo(); }, Pazienza)) << "the process outlived the close";
        fase = Fine;
        finita = true; // the program ends by itself, with its last window
        fine.start();
    }

public:
    // The program's run has ended: it was closed by the fitter's close.
    void Finita()
    {
        passo.stop();
        if (fase == Chiusura)
            Chiusa();
        EXPECT_EQ(fase, Fine) << "the program ended before the fitter closed it";
    }

private:

    const Avvio& avvio;
    const Cartella& c;
    QTimer passo;
    QElapsedTimer scadenza, fine;
    Fase fase = Connessione;
    bool dentro = false;
    uint8_t ultimoContatore = 0;
    int letture = 0;
};

class ProgrammaIntero : public ::testing::TestWithParam<Caso> {
protected:
    // This process is the program: one start of it in the case's folder.
    void Programma(int n)
    {
        static int argc = 1;
        static char nome[] = "servicetool";
        static char* argv[] = {nome, nullptr};
        new QApplication(argc, argv);
        ImpostaGestoreBox(nullptr); // real boxes, answered by the fitter
        Cartella c{CartellaPadre(QCoreApplication::applicationDirPath()), qEnvironmentVariable("E2E_AUTO"),
                   qEnvironmentVariable("HOME")};
        const Avvio& avvio = GetParam().avvii[std::size_t(n)];
        bool prima = true;
        for (int k = 0; k < n; ++k)
            prima = prima && GetParam().avvii[std::size_t(k)].cartella != avvio.cartella;
        Corsa corsa(avvio, c);
        const int esito = EseguiProgramma();
        EXPECT_EQ(esito, 0);
        // As a new user meets it: the language asked at the first start in
        // the base folder only.
        EXPECT_EQ(corsa.fitter.lingueScelte, prima ? 1 : 0);
        corsa.Finita();
        for (const QString& t : corsa.fitter.visti)
            std::cout << "box: " << t.toStdString() << "\n---\n";
    }

    static QString Nome()
    {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        return QString::fromLatin1(t->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(t->name());
    }

    // The case's program waits for the communication process's replies as
    // long as the other tests of the real process do: a machine busy with
    // other builds may take seconds to run it, and these cases look at what
    // the program says of the files it finds, not at how soon the link
    // answers.
    static void AttesaPipeDaProva(const QString& setCom)
    {
        QFile f(setCom);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << setCom.toStdString();
        QList<QByteArray> righe = f.readAll().split('\n');
        f.close();
        bool trovata = false;
        for (qsizetype i = 0; i + 1 < righe.size(); ++i) {
            if (righe[i].trimmed() == "[AttesaPipe_usec]") {
                righe[i + 1] = QByteArray::number(AttesaPipeProcessoReale_usec);
                trovata = true;
                break;
            }
        }
        ASSERT_TRUE(trovata) << "no [AttesaPipe_usec] in " << setCom.toStdString();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << setCom.toStdString();
        ASSERT_EQ(f.write(righe.join('\n')), qint64(righe.join('\n').size()));
    }

    // The base folder as the build lays it out, with the program beside the
    // communication process: this test program's own link in its "bin".
    void PreparaCartella(Cartella& c)
    {
        QDir app(QStringLiteral(APP_DIR));
        QDirIterator it(app.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        const QStringList esclusi{QStringLiteral("servicetool"), QStringLiteral("Trelvo"), QStringLiteral("Logger.tmp")};
        while (it.hasNext()) {
            const QString f = it.next();
            const QString nome = it.fileName();
            const QString rel = app.relativeFilePath(f);
            // Leftovers of a run of the shared base folder are not the build's.
            if (esclusi.contains(nome) || nome.startsWith(QLatin1String("up")) || nome.startsWith(QLatin1String("RipTun")))
                continue;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(c.base + QLatin1Char('/') + rel).absolutePath()));
            ASSERT_TRUE(QFile::copy(f, c.base + QLatin1Char('/') + rel)) << rel.toStdString();
        }
        for (const char* d : {"Tune", "Data"})
            ASSERT_TRUE(QDir(c.base).mkpath(QLatin1String(d)));
        ASSERT_NO_FATAL_FAILURE(AttesaPipeDaProva(c.Bin(QStringLiteral("SetCom.ini"))));
        ASSERT_TRUE(QFile::link(QStringLiteral(APP_DIR "/bin/Trelvo"), c.Bin(QStringLiteral("Trelvo"))));
        const QByteArray sorgente = QCoreApplication::applicationFilePath().toLocal8Bit();
        const QByteArray destinazione = c.Bin(QStringLiteral("servicetool")).toLocal8Bit();
        // A hard link where the file system allows it, else a copy.
        if (::link(sorgente.constData(), destinazione.constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(sorgente), QString::fromLocal8Bit(destinazione)));
        }
        ASSERT_TRUE(QDir().mkpath(c.car));
    }

    // The car's settings as run.sh makes them (scripts/democar-run.sh).
    QString ImpostazioniAuto(const Cartella& c, const QString& scenario, bool conAuto)
    {
        if (!conAuto) {
            const QString ini = c.car + QStringLiteral("/SenzaAuto.ini");
            EXPECT_TRUE(ScriviFileProva(ini, PorteSenzaDispositivo(0) + "[SETTLE MS]\n10\n"));
            return ini;
        }
        QProcess script;
        script.start(QStringLiteral("bash"), {QStringLiteral(SOURCE_DIR "/scripts/democar-run.sh"), scenario,
                                              QStringLiteral(APP_DIR "/bin/LinkDemo.ini"), c.car});
        EXPECT_TRUE(script.waitForFinished(Pazienza));
        EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(script.readAllStandardOutput()).trimmed(), c.Presa());
        return c.car + QStringLiteral("/LinkDemo.ini");
    }

    // The base folder renamed, moved or copied as the start wants it; `c`
    // follows it (the copy's, when copied; a home of its own on another
    // computer).
    static void Sposta(Cartella& c, Spostamento s, const QString& radice, int n)
    {
        if (s == Spostamento::Nessuno)
            return;
        const QString suffisso = QStringLiteral("-") + QString::number(n);
        QString nuova;
        switch (s) {
        case Spostamento::Rinominata: nuova = c.base + QStringLiteral("-renamed") + suffisso; break;
        case Spostamento::Spostata: nuova = radice + QStringLiteral("/moved") + suffisso + QStringLiteral("/base"); break;
        default: nuova = radice + QStringLiteral("/copy") + suffisso + QStringLiteral("/base"); break;
        }
        ASSERT_TRUE(QDir().mkpath(QFileInfo(nuova).absolutePath()));
        if (s == Spostamento::Rinominata || s == Spostamento::Spostata) {
            ASSERT_EQ(std::rename(QFile::encodeName(c.base).constData(), QFile::encodeName(nuova).constData()), 0)
                << std::strerror(errno);
        } else {
            QProcess cp;
            cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), c.base, nuova});
            ASSERT_TRUE(cp.waitForFinished(Pazienza)) << "waited for the copy of the base folder";
            ASSERT_EQ(cp.exitCode(), 0) << cp.readAllStandardError().toStdString();
        }
        c.base = nuova;
        if (s == Spostamento::AltroComputer) {
            c.home = radice + QStringLiteral("/home-elsewhere") + suffisso;
            ASSERT_TRUE(QDir().mkpath(c.home));
        }
    }

    void Avvia(const Cartella& c, int n, const QString& linkIni)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("E2E_AVVIO"), QString::number(n));
        env.insert(QStringLiteral("E2E_AUTO"), c.car);
        env.insert(QStringLiteral("LINK_INI"), linkIni);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The case's own home, never the tester's: the program keeps notes in
        // the user's settings (the started program keeps this home as it is).
        env.insert(QStringLiteral("HOME"), c.home);
        env.insert(QStringLiteral("CASA_DI_PROVA"), c.home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), c.home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), c.home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), c.home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), c.home + QStringLiteral("/.local/state"));
        if (!env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(c.Bin(QStringLiteral("servicetool")), {QStringLiteral("--gtest_filter=") + Nome()});
        ASSERT_TRUE(p.waitForStarted(Pazienza));
        const bool finito = p.waitForFinished(4 * Pazienza);
        if (!finito) {
            p.kill();
            p.waitForFinished(Pazienza);
        }
        const QByteArray uscita = p.readAll();
        if (qEnvironmentVariableIsSet("E2E_VERBOSO"))
            std::cout << uscita.constData();
        EXPECT_TRUE(finito) << "start " << n << " did not end:\n" << uscita.constData();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "start " << n << ":\n" << uscita.constData();
        EXPECT_EQ(p.exitCode(), 0) << "start " << n << ":\n" << uscita.constData();
        EXPECT_TRUE(uscita.contains("[  PASSED  ] 1 test")) << "start " << n << ":\n" << uscita.constData();
    }
};

TEST_P(ProgrammaIntero, LivesThroughWhatAnEarlierSessionLeft)
{
    if (qEnvironmentVariableIsSet("E2E_AVVIO")) {
        Programma(qEnvironmentVariableIntValue("E2E_AVVIO"));
        return;
    }
    AssicuraApplicazione();
    const Caso& caso = GetParam();
    // Beside this program: the program's link must share its file system.
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/e2e-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // E2E_TIENI keeps the folder, for a look at the program by hand.
    dir.setAutoRemove(!qEnvironmentVariableIsSet("E2E_TIENI"));
    Cartella c{dir.filePath(QStringLiteral("base")), dir.filePath(QStringLiteral("car")),
               dir.filePath(QStringLiteral("home"))};
    ASSERT_TRUE(QDir().mkpath(c.home));
    ASSERT_NO_FATAL_FAILURE(PreparaCartella(c));
    // Another installation of the same user (its own base folder), when a
    // start of the case is in it.
    Cartella altra = c;
    altra.base = dir.filePath(QStringLiteral("other-base"));
    if (std::any_of(caso.avvii.begin(), caso.avvii.end(), [](const Avvio& a) { return a.cartella == 1; })) {
        ASSERT_NO_FATAL_FAILURE(PreparaCartella(altra));
    }
    if (caso.prepara) {
        ASSERT_NO_FATAL_FAILURE(caso.prepara(c));
    }
    const QString scenario = caso.scenario(c);
    for (std::size_t n = 0; n < caso.avvii.size(); ++n) {
        SCOPED_TRACE("start " + std::to_string(n));
        Cartella& dove = caso.avvii[n].cartella == 1 ? altra : c;
        ASSERT_NO_FATAL_FAILURE(Sposta(dove, caso.avvii[n].sposta, dir.path(), int(n)));
        const QString ini = ImpostazioniAuto(
            dove, caso.avvii[n].scenario ? caso.avvii[n].scenario(c) : scenario, caso.avvii[n].conAuto);
        ASSERT_NO_FATAL_FAILURE(Avvia(dove, int(n), ini));
    }
    if (caso.dopo)
        caso.dopo(c);
}

INSTANTIATE_TEST_SUITE_P(Casi, ProgrammaIntero, ::testing::ValuesIn(Casi()),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

} // namespace
