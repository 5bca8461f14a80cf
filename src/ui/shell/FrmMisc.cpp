#include "ui/shell/FrmMisc.h"

#include "core/Codec.h"
#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/ImmagineFirmware.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/TraduzioniQt.h"
#include "core/PorteSeriali.h"
#include "core/ValoreCampo.h"
#include "core/Tempo.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/ScrittureMessaggi.h"
#include "files/Archivio.h"
#include "files/ApriTutto.h"
#include "files/FileConfigurazione.h"
#include "files/SalvaTutto.h"
#include "logger/Replay.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/FrmMiscCampi.h"
#include "ui/shell/FrmMiscExport.h"
#include "ui/shell/FrmMiscLayout.h"
#include "ui/shell/FrmSalvaAprifile.h"
#include "ui/shell/FrmSelezAlim.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <exception>

namespace {

// Offsets after "[FrmMisc]".
constexpr int VoceFrmLingua = 1;
constexpr int VoceFrmCom = 2;
constexpr int VoceFrmtasti = 3;
constexpr int VoceLblSalva = 4;
constexpr int VoceLblApri = 5;
constexpr int VoceLblRipristina = 6;
constexpr int VoceLblRicercaPorta = 7;
constexpr int VoceLblOffline = 8;
constexpr int VoceLblPlayBack = 9;
constexpr int VoceOperazioneInCorso = 11;
constexpr int VocePortaNonSalvata = 12;
constexpr int VoceFuoriIntervallo = 13;
constexpr int VoceSoloConnessa = 14;
constexpr int VoceTracciaNonValida = 16;
// Offsets after "[ABOUT]": the data loaded offline named as a file's.
constexpr int VoceDaFile = 13;
constexpr int VoceFirmwareFile = 14;

constexpr int ChordShift = ShiftMask | CtrlMask | AltMask;
constexpr int TastoX = 88;

// The production panel's fixed captions, values 0 to 7 of message 5.
const char* const DidascalieLotto[8] = {"S/N Lotto", "Lotto", "Week", "Year",
                                        "Client", "SL", "Num_Cilinder", "ConfigHw"};

const QString Accapo = QStringLiteral("\r\n");

// Each window's language change goes through its hook; these run in this
// order, then the page in front is selected again.
using HookCaptions = std::function<void()> ServiziPagine::*;
const HookCaptions CambioLingua[] = {
    &ServiziPagine::FrmMisc_CaricaLingua,
    &ServiziPagine::Frmtasti_CaricaLingua,
    &ServiziPagine::FrmError_CaricaLingua,
    &ServiziPagine::FrmService_CaricaLingua,
    &ServiziPagine::FrmService_RiempiCmbSwtch,
    &ServiziPagine::FrmGenerale_CaricaLingua_Gen,
    &ServiziPagine::FrmBar_CaricaLingua,
    &ServiziPagine::FrmConfig_CaricaLingua,
    &ServiziPagine::FrmConfig_RiempiCmbSwtch,
    &ServiziPagine::FrmConfLambda_CaricaLingua,
    &ServiziPagine::FrmConfLambda_RiempiCmbSwtch,
    &ServiziPagine::FrmFirmware_CaricaLingua,
    &ServiziPagine::FrmInjSetPopUp_CaricaLingua,
    &ServiziPagine::FrmObd_CaricaLingua,
    &ServiziPagine::FrmMapAdat_CaricaLingua,
    &ServiziPagine::FrmAutoTuning_CaricaLingua,
    &ServiziPagine::FrmLevelPopUp_CaricaLingua,
    &ServiziPagine::FrmLogger_CaricaLingua,
    &ServiziPagine::FrmTuning_CaricaLingua,
    &ServiziPagine::FrmRetta_CaricaLingua,
    &ServiziPagine::FrmMatrix_CaricaLingua,
    &ServiziPagine::FrmParam_CaricaLingua,
    &ServiziPagine::FrmSeqInj_CaricaLingua,
    &ServiziPagine::FrmMatSim_CaricaLingua,
    // The small windows read their captions once; they follow the change too.
    &ServiziPagine::FrmEnterValue_CaricaLingua,
    &ServiziPagine::FrmRicercaPorta_CaricaLingua,
    // The main window's title too.
    &ServiziPagine::MDIFrm_CaricaLingua,
};

QPushButton* PulsanteFigura(QWidget* genitore, const char* nome)
{
    auto* b = new QPushButton(genitore);
    b->setObjectName(QLatin1String(nome));
    b->setIcon(QIcon(QStringLiteral(":/FrmMisc/") + QLatin1String(nome) + QStringLiteral(".png")));
    return b;
}

QLabel* Etichetta(QWidget* genitore, const char* nome)
{
    auto* l = new QLabel(genitore);
    l->setObjectName(QLatin1String(nome));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setWordWrap(true);
    return l;
}

QGroupBox* Cornice(QWidget* genitore, const char* nome)
{
    auto* f = new QGroupBox(genitore);
    f->setObjectName(QLatin1String(nome));
    return f;
}

void Posiziona(QWidget* w, const QRect& twips)
{
    // A negative size would fail: the control stays where it was.
    if (w && twips.width() >= 0 && twips.height() >= 0)
        w->setGeometry(RettangoloPixel(twips));
}

void AdattaIcona(QPushButton* b)
{
    const int lato = std::max(0, std::min(b->width(), b->height()) - 8);
    b->setIconSize(QSize(lato, lato));
}

QString TestoValore(int messaggio, int campo)
{
    const auto v = ValoreCampo(messaggio, campo);
    return v ? QString::number(*v) : QString();
}

// A run-time error ends the handler there (the files it works on are
// written whole or not at all); it must not end the program.
template <typename F>
void Protetto(F&& gestore)
{
    try {
        gestore();
    } catch (const std::exception&) {
    }
}

void MostraAvviso(const QString& testo)
{
    MostraBox(testo, QMessageBox::Ok, QMessageBox::Warning, TitoloApplicazione);
}

} // namespace

FrmMisc::FrmMisc(QWidget* parent) : QWidget(parent)
{
    Q_INIT_RESOURCE(FrmMisc);
    setObjectName(QStringLiteral("FrmMisc"));
    Sonda = PortaPresente;
    ScegliFileExport = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(),
                                            QStringLiteral("Text Files  (*.txt);;All Files  (*.*)"));
    };
    MostraArchivio = [this] {
        FrmSalvaAprifile dialogo(window());
        dialogo.exec();
    };
    MostraSelezAlim = [this] {
        FrmSelezAlim dialogo(window());
        dialogo.exec();
    };
    CreaControlli();
    // Load: only the captions.
    CaricaLingua();
    // Every key released anywhere on the page reaches the page first.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { Form_KeyUp(codice, shift); });
    RegistraServizi();
}

FrmMisc::~FrmMisc()
{
    Pagine.FrmMisc_Visibile = nullptr;
    Pagine.FrmMisc_ElencaPorteDisponibili = nullptr;
    Pagine.FrmMisc_SettaPortaDiComunicazione = nullptr;
    Pagine.FrmMisc_VisualizzaDatiCentralina = nullptr;
    Pagine.FrmMisc_ElencaSelezionaLingue = nullptr;
    Pagine.FrmMisc_CaricaLingua = nullptr;
    Pagine.FrmMisc_AbilitaProduzione = nullptr;
    Pagine.FrmMisc_MostraArchivio = nullptr;
}

void FrmMisc::CreaControlli()
{
    FrmCom = Cornice(this, "FrmCom");
    gruppoCom = new QButtonGroup(this);
    for (int k = 0; k < int(OptCom.size()); ++k) {
        auto* o = new QRadioButton(FrmCom);
        o->setObjectName(QStringLiteral("OptCom_%1").arg(k));
        o->setProperty("Tag", k == 0 ? QStringLiteral("0") : QStringLiteral("-1"));
        // Until the first listing only USB is offered.
        o->setVisible(k == 0);
        o->installEventFilter(this);
        gruppoCom->addButton(o, k);
        OptCom[size_t(k)] = o;
    }
    OptCom[0]->setText(QStringLiteral("USB"));
    CmdSearchCom = PulsanteFigura(FrmCom, "CmdSearchCom");
    CmdRun = PulsanteFigura(FrmCom, "CmdRun");
    CmdReplay = PulsanteFigura(FrmCom, "CmdReplay");
    LblRicercaPorta = Etichetta(FrmCom, "LblRicercaPorta");
    LblOffline = Etichetta(FrmCom, "LblOffline");
    LblPlayBack = Etichetta(FrmCom, "LblPlayBack");
    connect(CmdSearchCom, &QPushButton::clicked, this, [this] { CmdSearchCom_Click(); });
    connect(CmdRun, &QPushButton::clicked, this, [this] { CmdRun_Click(); });
    connect(CmdReplay, &QPushButton::clicked, this, [this] { Protetto([this] { CmdReplay_Click(); }); });

    FrmLingua = Cornice(this, "FrmLingua");
    gruppoLng = new QButtonGroup(this);
    for (int k = 0; k < int(OptLng.size()); ++k) {
        auto* o = new QRadioButton(FrmLingua);
        o->setObjectName(QStringLiteral("OptLng_%1").arg(k));
        o->hide();
        gruppoLng->addButton(o, k);
        // A selection made by code also runs the change, unless the page set
        // it while listing (AggiornamentoInCorso).
        connect(o, &QRadioButton::toggled, this, [this, k](bool attivo) {
            if (attivo)
                OptLng_Click(k);
        });
        OptLng[size_t(k)] = o;
    }

    Frmtasti = Cornice(this, "Frmtasti");
    CmdApriTutto = PulsanteFigura(Frmtasti, "CmdApriTutto");
    CmdSave = PulsanteFigura(Frmtasti, "CmdSave");
    CmdRipristinaTutto = PulsanteFigura(Frmtasti, "CmdRipristinaTutto");
    LblApri = Etichetta(Frmtasti, "LblApri");
    LblSalva = Etichetta(Frmtasti, "LblSalva");
    LblRipristina = Etichetta(Frmtasti, "LblRipristina");
    connect(CmdSave, &QPushButton::clicked, this, [this] { Protetto([this] { CmdSave_Click(); }); });
    connect(CmdApriTutto, &QPushButton::clicked, this, [this] { Protetto([this] { CmdApriTutto_Click(); }); });
    connect(CmdRipristinaTutto, &QPushButton::clicked, this,
            [this] { Protetto([this] { CmdRipristinaTutto_Click(); }); });

    FrmInfo = Cornice(this, "FrmInfo");
    LblInfo = new QLabel(FrmInfo);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setTextFormat(Qt::PlainText);
    LblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblInfo->setFrameShape(QFrame::Box);
    LblInfo->setWordWrap(true); // a long line on a narrow page wraps instead of losing both ends
    LblInfo->setAutoFillBackground(true);
    {
        QPalette p = LblInfo->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Qt::black);
        LblInfo->setPalette(p);
    }

    FrmLotto = Cornice(FrmInfo, "FrmLotto");
    for (int k = 0; k < 8; ++k) {
        auto* l = Etichetta(FrmLotto, "Label1");
        l->setObjectName(QStringLiteral("Label1_%1").arg(k));
        l->setWordWrap(false);
        l->setText(QLatin1String(DidascalieLotto[k]));
        Label1[size_t(k)] = l;
        auto* t = new QLineEdit(FrmLotto);
        t->setObjectName(QStringLiteral("Text1_%1").arg(k));
        t->installEventFilter(this);
        connect(t, &QLineEdit::textChanged, this, [this, k] {
            if (!AggiornamentoInCorso)
                SfondoCampo(k, true);
        });
        Text1[size_t(k)] = t;
    }
    // The panel lies over the lower part of the information text on a low
    // page: it covers what is under it instead of letting its border show
    // through its rows.
    FrmLotto->setAutoFillBackground(true);
    FrmLotto->hide();

    CmdExport = new QPushButton(QStringLiteral("Export config"), this);
    CmdExport->setObjectName(QStringLiteral("CmdExport"));
    CmdExport->setStyleSheet(QStringLiteral("#CmdExport { background-color: #FF0000; color: black; "
                                            "border: 1px solid #800000; padding: 0px 6px; }"));
    CmdExport->hide();
    connect(CmdExport, &QPushButton::clicked, this, [this] { CmdExport_Click(); });
}

void FrmMisc::RegistraServizi()
{
    Pagine.FrmMisc_Visibile = [this](bool v) { setVisible(v); };
    Pagine.FrmMisc_ElencaPorteDisponibili = [this](bool soloUsb) { ElencaPorteDisponibili(soloUsb); };
    Pagine.FrmMisc_SettaPortaDiComunicazione = [this](int porta) { SettaPortaDiComunicazione(porta); };
    Pagine.FrmMisc_VisualizzaDatiCentralina = [this](const QByteArray& fw, const QByteArray& fwFile) {
        VisualizzaDatiCentralina(fw, fwFile);
    };
    // The main window's load lists the languages once.
    Pagine.FrmMisc_ElencaSelezionaLingue = [this] { ElencaSelezionaLingue(); };
    Pagine.FrmMisc_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmMisc_AbilitaProduzione = [this] { AbilitaProduzione(); };
    Pagine.FrmMisc_MostraArchivio = [this] { Chiama(MostraArchivio); };
}

// --- captions ------------------------------------------------------------------

void FrmMisc::CaricaLingua()
{
    const int k = Lingue.CercaMarcatore(QStringLiteral("[FrmMisc]"));
    marcatoreTrovato = k <= Lingue.UboundVoci();
    if (marcatoreTrovato)
        OffsetLinguaMisc = k;
    FrmLingua->setTitle(TestoMisc(VoceFrmLingua));
    FrmCom->setTitle(TestoMisc(VoceFrmCom));
    Frmtasti->setTitle(TestoMisc(VoceFrmtasti));
    LblSalva->setText(TestoMisc(VoceLblSalva));
    LblApri->setText(TestoMisc(VoceLblApri));
    LblRipristina->setText(TestoMisc(VoceLblRipristina));
    LblRicercaPorta->setText(TestoMisc(VoceLblRicercaPorta));
    LblOffline->setText(TestoMisc(VoceLblOffline));
    LblPlayBack->setText(TestoMisc(VoceLblPlayBack));
}

QString FrmMisc::TestoMisc(int offset) const
{
    // Without the marker every text is empty rather than some other entry.
    if (!marcatoreTrovato)
        return QString();
    return Lingue.VoceDizionario(Lingue.IdLingua(), OffsetLinguaMisc + offset);
}

// --- ports -------------------------------------------------------------------------

void FrmMisc::ElencaPorteDisponibili(bool elencaSoloUsb)
{
    ElaboraEventiPendenti();
    const bool cursoreProprio = testAttribute(Qt::WA_SetCursor);
    const QCursor cursore = cursor();
    setCursor(Qt::WaitCursor);

    for (size_t k = 0; k < OptCom.size(); ++k)
        OptCom[k]->setProperty("Tag", k == 0 ? QStringLiteral("0") : QStringLiteral("-1"));
    const std::vector<int> porte = ElencaPorte(Sonda, StatoEcu, PortaInUso, elencaSoloUsb);
    OptCom[0]->setVisible(!elencaSoloUsb);
    for (size_t k = 1; k < OptCom.size(); ++k) {
        if (k <= porte.size()) {
            const int porta = porte[k - 1];
            OptCom[k]->setText(DidascaliaPorta(porta));
            OptCom[k]->setProperty("Tag", QString::number(porta));
            OptCom[k]->setVisible(true);
        } else {
            OptCom[k]->setVisible(false);
        }
    }

    if (cursoreProprio)
        setCursor(cursore);
    else
        unsetCursor();
}

void FrmMisc::CambiaSelezione(QButtonGroup* gruppo, const std::function<bool(int)>& selezionata)
{
    // The group would refuse to clear its checked button: loosen it meanwhile.
    gruppo->setExclusive(false);
    for (QAbstractButton* b : gruppo->buttons())
        b->setChecked(selezionata(gruppo->id(b)));
    gruppo->setExclusive(true);
}

void FrmMisc::SettaPortaDiComunicazione(int32_t qualeCom)
{
    AggiornamentoInCorso = true;
    if (qualeCom >= 0) {
        CambiaSelezione(gruppoCom, [&](int k) {
            bool ok = false;
            const int tag = OptCom[size_t(k)]->property("Tag").toString().toInt(&ok);
            return ok && tag >= 0 && tag == qualeCom;
        });
    }
    AggiornamentoInCorso = false;
}

bool FrmMisc::ScriviSceltaPorta(const QByteArray& riga)
{
    QString errore;
    if (ScriviFileIntero(PathPortCom, riga, &errore))
        return true;
    MostraAvviso(TestoMisc(VocePortaNonSalvata) + Accapo + Accapo + QDir::toNativeSeparators(PathPortCom) + Accapo
                 + errore);
    return false;
}

bool FrmMisc::OptCom_MouseDown(int indice)
{
    const QByteArray riga = indice == 0 ? RigaPortaUsb()
                                        : OptCom[size_t(indice)]->property("Tag").toString().toLatin1() + "\r\n";
    if (!ScriviSceltaPorta(riga))
        return true; // the press is spent: the option is not selected
    OptCom[size_t(indice)]->setChecked(true);
    // The next tick of the main timer searches again, on the chosen port.
    FlagRicercaEcu = 1;
    return false;
}

void FrmMisc::CmdSearchCom_Click()
{
    if (ScriviSceltaPorta(RigaRicercaTutte()))
        FlagRicercaEcu = 1;
}

// --- languages ---------------------------------------------------------------------

void FrmMisc::ElencaSelezionaLingue()
{
    for (QRadioButton* o : OptLng)
        o->hide();
    const int corrente = Lingue.IdLingua();
    const int ultima = std::min<int>(Lingue.UboundLingue(), int(OptLng.size()) - 1);
    AggiornamentoInCorso = true;
    for (int id = 0; id <= ultima; ++id) {
        OptLng[size_t(id)]->show();
        OptLng[size_t(id)]->setText(Lingue.NomeLingua(int16_t(id)));
    }
    CambiaSelezione(gruppoLng, [&](int id) { return id == corrente && id <= ultima; });
    AggiornamentoInCorso = false;
}

void FrmMisc::OptLng_Click(int indice)
{
    if (AggiornamentoInCorso)
        return;
    setCursor(Qt::WaitCursor);
    Lingue.SetIdLingua(int16_t(indice));
    // Qt's own texts first (box buttons, file dialog), so that nothing shown
    // from here on mixes two languages. A missing translation leaves them
    // English and changes nothing else.
    ApplicaTraduzioniQt();
    for (HookCaptions hook : CambioLingua)
        Chiama(Pagine.*hook);
    // The windows opened on demand beside the pages (the small OBD map, the
    // raw live data, the adaptivity warning) follow Qt's own event, sent
    // here at once whether or not a Qt translation was installed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QEvent cambio(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &cambio);
    }
    // The language options lie on this page: the selection rebuilds its
    // information text in the new language.
    Chiama(Pagine.MDIFrm_SelezioneScheda, SchedaCorrente);
    unsetCursor();
}

// --- ECU information ----------------------------------------------------------------

void FrmMisc::VisualizzaDatiCentralina(const QByteArray& firmware, const QByteArray& firmwareFile)
{
    AggiornamentoInCorso = true;
    const int lingua = Lingue.IdLingua();
    const int k = Lingue.CercaMarcatore(QStringLiteral("[ABOUT]"), lingua);
    const bool trovato = k <= Lingue.UboundVoci();
    auto voce = [&](int j) { return trovato ? Lingue.VoceDizionario(lingua, k + j) : QString(); };

    // The ECU's lines tell an ECU read in this connection or a file loaded
    // offline; data left from an earlier connection, or no identification
    // record at all, read " - - " rather than another car's or made-up values.
    const QString nonValido = QStringLiteral(" - - ");
    auto produzione = [&](int j) { return DatiEcuAttuali ? TestoValore(MsgProduzione, j) : nonValido; };
    auto versione = [&](const QByteArray& record) {
        return VersioneFirmware(record) == VersioneFirmware(QByteArray()) ? nonValido : VersioneFirmware(record);
    };
    // Data loaded offline from a file are the file's: the frame says so, the
    // first line names the file and the firmware line is the one the file
    // carries, so that nothing reads as an ECU that was never read.
    const bool daFile = DatiEcuAttuali && !FileDatiEcu.isEmpty();
    FrmInfo->setTitle(voce(daFile ? VoceDaFile : 1));
    const QString origine = daFile ? QFileInfo(FileDatiEcu).fileName() : QString();
    const QString rigaFirmware =
        daFile ? voce(VoceFirmwareFile) + versione(IdFirmwareFileDatiEcu) : voce(11) + versione(firmware);
    // Message 2's running hours are left as the ECU sent them: this is only a view.
    const QString testo = origine + Accapo
        + voce(3) + produzione(0) + QStringLiteral(", ") + produzione(1) + Accapo
        + voce(4) + produzione(2) + QStringLiteral("/") + produzione(3) + Accapo
        + voce(6) + produzione(4) + QStringLiteral(", ") + voce(7) + produzione(5)
        + Accapo
        + voce(8) + produzione(6) + Accapo
        + voce(9) + produzione(7) + Accapo
        + QStringLiteral("___________________") + Accapo
        + voce(10) + VersioneProgramma + Accapo
        + rigaFirmware + Accapo
        + voce(12) + VersioneFirmware(firmwareFile) + Accapo;
    LblInfo->setText(testo);

    for (int j = 0; j < 8; ++j) {
        Text1[size_t(j)]->setText(TestoValore(MsgProduzione, j));
        // What was typed and not sent is gone: the field shows the ECU's value.
        SfondoCampo(j, false);
        // A field being edited starts again from that value.
        if (Text1[size_t(j)]->hasFocus())
            TestoIniziale = TestoValido = Text1[size_t(j)]->text();
    }
    AggiornamentoInCorso = false;
}

// --- keys and the hidden panel ------------------------------------------------------

void FrmMisc::Form_KeyUp(int codice, int shift)
{
    if (shift == ChordShift) {
        if (codice == TastoX && PannelloNascostoAperto == 0) {
            PannelloNascostoAperto = 1;
            FrmLotto->show();
            CmdExport->show();
            CmdExport->raise();
        } else {
            PannelloNascostoAperto = 0;
            FrmLotto->hide();
            CmdExport->hide();
        }
    }
    Chiama(Pagine.GestioneTastoF2, codice, shift);
}

// --- production fields --------------------------------------------------------------

void FrmMisc::SfondoCampo(int indice, bool modificato)
{
    QLineEdit* t = Text1[size_t(indice)];
    if (!modificato) {
        t->setPalette(QPalette()); // the window's own colours again
        return;
    }
    QPalette p = t->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0));
    t->setPalette(p);
}

bool FrmMisc::eventFilter(QObject* oggetto, QEvent* evento)
{
    for (size_t k = 0; k < OptCom.size(); ++k)
        if (oggetto == OptCom[k]) {
            if (evento->type() == QEvent::MouseButtonPress)
                return OptCom_MouseDown(int(k));
            return false;
        }
    for (size_t k = 0; k < Text1.size(); ++k)
        if (oggetto == Text1[k])
            return Text1_Evento(int(k), evento);
    return QWidget::eventFilter(oggetto, evento);
}

bool FrmMisc::Text1_Evento(int indice, QEvent* evento)
{
    QLineEdit* t = Text1[size_t(indice)];
    switch (evento->type()) {
    case QEvent::FocusIn: {
        // A message box or another window taking the focus for a while is
        // not the user entering the field.
        const auto r = static_cast<QFocusEvent*>(evento)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason)
            TestoIniziale = TestoValido = t->text();
        break;
    }
    case QEvent::FocusOut: {
        const auto r = static_cast<QFocusEvent*>(evento)->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            break;
        // Typed and not confirmed with Enter: dropped.
        if (TestoIniziale != TestoValido) {
            t->setText(TestoIniziale);
            SfondoCampo(indice, false);
        }
        break;
    }
    case QEvent::KeyPress:
        TestoValido = t->text();
        break;
    case QEvent::KeyRelease: {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        if (tasto->isAutoRepeat())
            break;
        if (CodiceTasto(*tasto) == TastoInvio) {
            Text1_Invio(indice);
            break;
        }
        // A key that leaves the field empty or not a number is undone.
        if (!t->text().isEmpty() && LeggiNumeroCampo(t->text(), nullptr))
            TestoValido = t->text();
        if (t->text() != TestoValido)
            t->setText(TestoValido);
        break;
    }
    default:
        break;
    }
    return false;
}

void FrmMisc::Text1_Invio(int indice)
{
    if (MsgProduzione >= int(Messaggi.size()))
        return;
    const Messaggio& m5 = Messaggi[size_t(MsgProduzione)];
    if (indice >= m5.NumeroCampi())
        return;
    // The production data lives in the ECU: without one that answers the
    // write would be dropped unseen. The field goes back to the value held,
    // and the fitter is told why.
    if (!EcuRispondeOAvvisa(TitoloApplicazione)) {
        RimettiCampo(indice);
        return;
    }
    // An ECU that answers while the cycle is busy with a run or an update.
    if (StatoComunicazione != 2 && StatoComunicazione != 3) {
        MostraAvviso(TestoMisc(VoceSoloConnessa));
        return;
    }
    const QString tipo = size_t(indice) < m5.TipoCampo.size() ? m5.TipoCampo[size_t(indice)] : QString();
    const int32_t scala = size_t(indice) < m5.ScalaCampo.size() ? m5.ScalaCampo[size_t(indice)] : 0;
    QString intervallo;
    const std::optional<int32_t> valore =
        ValoreDaScrivereCampo(Text1[size_t(indice)]->text(), tipo, scala, &intervallo);
    if (!valore) {
        MostraAvviso(TestoMisc(VoceFuoriIntervallo) + Accapo + Accapo + intervallo);
        return;
    }

    // The frame is built on a copy: message 5 changes only when the ECU is
    // read back after the write.
    Messaggio copia = m5;
    copia.Valore[size_t(indice)] = *valore;
    QByteArray payload;
    CodificaMessaggio(payload, copia);
    const QByteArray trama = CreaTrama(0x41, 0x02, 0x2C, payload);
    if (trama.isEmpty())
        return;
    const bool presa = RichiediOperazione(RichiestaScriviMessaggio5, true, [&] { TramaColl = trama; });
    if (!presa) {
        MostraAvviso(TestoMisc(VoceOperazioneInCorso));
        return; // still yellow: nothing was sent
    }
    SfondoCampo(indice, false);
    TestoIniziale = TestoValido;
}

void FrmMisc::RimettiCampo(int indice)
{
    QLineEdit* t = Text1[size_t(indice)];
    AggiornamentoInCorso = true;
    t->setText(TestoValore(MsgProduzione, indice));
    SfondoCampo(indice, false);
    AggiornamentoInCorso = false;
    TestoIniziale = TestoValido = t->text();
}

void FrmMisc::AbilitaProduzione()
{
    // A field greyed while focused drops what was typed and not confirmed.
    for (QLineEdit* t : Text1)
        AbilitaSeEcuRisponde(t);
}

// --- export ------------------------------------------------------------------------

void FrmMisc::CmdExport_Click()
{
    const QString path = ScegliFileExport ? ScegliFileExport() : QString();
    if (path.isEmpty())
        return;
    QString errore;
    if (!ScriviFileIntero(path, TestoExport(Messaggi, MatSoglie), &errore))
        MostraAvviso(QDir::toNativeSeparators(path) + Accapo + Accapo + errore);
}

// --- configuration files, offline work and play-back ---------------------------------

namespace {

// The hourglass over the whole program while a trace is read; it goes on
// every way out of the handler.
class Clessidra {
public:
    Clessidra() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Clessidra() { Ripristina(); }
    void Ripristina()
    {
        if (attiva)
            QApplication::restoreOverrideCursor();
        attiva = false;
    }

private:
    bool attiva = true;
};

} // namespace

bool FrmMisc::SlotOccupato()
{
    // Online a request still pending would run while the dialog is open and
    // read the file names the dialog is about to change: the fitter is told
    // at once instead of after filling the dialog. Offline the slot is
    // emptied at every tick.
    return RichiestaPendente != 0 && StatoComunicazione != 4;
}

void FrmMisc::CmdSave_Click()
{
    ElaboraEventiPendenti();
    if (SlotOccupato()) {
        AvvisoAltraOperazioneInCorso();
        return;
    }
    SalvaTutto(MostraArchivio);
}

void FrmMisc::CmdApriTutto_Click() { ApriTutto(MostraArchivio); }

void FrmMisc::CmdRipristinaTutto_Click()
{
    if (SlotOccupato()) {
        AvvisoAltraOperazioneInCorso();
        return;
    }
    Chiama(MostraSelezAlim);
    if (FileDaCaricare.isEmpty())
        return;
    if (!RichiediOperazione(RichiestaCaricaFile, true)) {
        AvvisoAltraOperazioneInCorso();
        return;
    }
    // A template is no archive file: the title names none.
    SuffissoTitolo.clear();
}

void FrmMisc::CmdRun_Click()
{
    FlagOffline = 1;
}

void FrmMisc::CmdReplay_Click()
{
    RichiestaDialogoFile richiesta;
    richiesta.salva = false;
    richiesta.cartella = CartellaDati;
    richiesta.filtri = QStringLiteral("View Files  (*.vfl);;Text Files  (*.txt)");
    const QString percorso = MostraDialogoFile(window(), richiesta);
    if (percorso.isEmpty())
        return;
    Clessidra clessidra;
    // Read into temporaries: a refused file leaves the trace being played
    // (and its window) as they are.
    std::optional<TracciaReplay> traccia = CaricaTracciaReplay(percorso);
    if (!traccia) {
        clessidra.Ripristina();
        MostraAvviso(TestoMisc(VoceTracciaNonValida) + Accapo + Accapo + QDir::toNativeSeparators(percorso));
        return;
    }
    ImpostaTracciaReplay(std::move(*traccia));
    FlagOffline = 1;
    Chiama(Pagine.FrmReplay_Mostra);
}

// --- layout --------------------------------------------------------------------------

void FrmMisc::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Form_Resize();
}

void FrmMisc::Form_Resize()
{
    const LayoutFrmMisc l = CalcolaLayoutFrmMisc(Twips(width()), Twips(height()));
    Posiziona(FrmCom, l.FrmCom);
    for (size_t k = 0; k < OptCom.size(); ++k)
        Posiziona(OptCom[k], l.OptCom[k]);
    Posiziona(CmdSearchCom, l.CmdSearchCom);
    Posiziona(CmdRun, l.CmdRun);
    Posiziona(CmdReplay, l.CmdReplay);
    Posiziona(LblRicercaPorta, l.LblRicercaPorta);
    Posiziona(LblOffline, l.LblOffline);
    Posiziona(LblPlayBack, l.LblPlayBack);
    Posiziona(FrmLingua, l.FrmLingua);
    for (size_t k = 0; k < OptLng.size(); ++k)
        Posiziona(OptLng[k], l.OptLng[k]);
    Posiziona(Frmtasti, l.Frmtasti);
    Posiziona(CmdApriTutto, l.CmdApriTutto);
    Posiziona(CmdSave, l.CmdSave);
    Posiziona(CmdRipristinaTutto, l.CmdRipristinaTutto);
    Posiziona(LblApri, l.LblApri);
    Posiziona(LblSalva, l.LblSalva);
    Posiziona(LblRipristina, l.LblRipristina);
    Posiziona(FrmInfo, l.FrmInfo);
    Posiziona(LblInfo, l.LblInfo);
    Posiziona(FrmLotto, l.FrmLotto);
    Posiziona(CmdExport, l.CmdExport);
    for (size_t k = 0; k < 8; ++k) {
        Posiziona(Label1[k], l.Label1[k]);
        Posiziona(Text1[k], l.Text1[k]);
    }
    for (QPushButton* b : {CmdSearchCom, CmdRun, CmdReplay, CmdApriTutto, CmdSave, CmdRipristinaTutto})
        AdattaIcona(b);
    FrmLotto->raise();
    CmdExport->raise();
    ApplicaCarattere();
    // At the larger fonts its text needs more than the designed width, so it
    // grows to the left, away from the panel, rather than cut the text. The
    // style's own margins count too: the bare text width cuts the last letter.
    const int testo = std::max(CmdExport->sizeHint().width(),
                               QFontMetrics(CmdExport->font()).horizontalAdvance(CmdExport->text()) + 16);
    const int larghezza = std::max(CmdExport->width(), testo);
    CmdExport->setGeometry(CmdExport->geometry().right() + 1 - larghezza, CmdExport->y(), larghezza,
                           CmdExport->height());
}

void FrmMisc::ApplicaCarattere()
{
    // The main window's layout chooses the size from its width; before its
    // first layout (0) the controls keep the font they have.
    if (DimFontSchede <= 0)
        return;
    QFont carattere = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    carattere.setPointSizeF(DimFontSchede);
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(carattere);
    // The panel's captions keep their designed width: a caption that would
    // be cut at the larger sizes is written smaller instead.
    for (QLabel* l : Label1) {
        QFont f = carattere;
        while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(l->text()) > l->width())
            f.setPointSizeF(f.pointSizeF() - 0.5);
        l->setFont(f);
    }
}
