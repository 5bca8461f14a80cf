#include "ui/maintenance/FrmFirmware.h"

#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "cycle/CicloComunicazione.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Finestre.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QString Accapo = QStringLiteral("\r\n");
// &H8080FF and &H80C0FF (red in the low byte).
const QColor SfondoEcu(0xFF, 0x80, 0x80);
const QColor SfondoImmagine(0xFF, 0xC0, 0x80);
// The bar's shape: back colour &H00FFFF, edge in the fill colour &H004000.
const QColor GialloBarra(0xFF, 0xFF, 0x00);
const QColor VerdeBarra(0x00, 0x40, 0x00);

QString T(int n) { return Lingue.TestoSezione(MarcatoreFirmware, n); }

// "The ECU is in boot mode: it holds no working firmware."
constexpr int VoceModoBoot = 33;

void Sfondo(QWidget* w, const QColor& colore)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colore);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// The progress shape: a filled rectangle.
class Forma : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), GialloBarra);
        p.setPen(VerdeBarra);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

std::map<QString, QRect> CalcolaLayoutFirmware(int larghezza, int altezza)
{
    const int u = larghezza / 1000, v = altezza / 1000;
    std::map<QString, QRect> l;
    const int sinistra = 10 * u, valori = sinistra + 400 * u + 10 * u, destra = sinistra + 250 * u + 10 * u;
    const int rigaEcu = 10 * v, rigaImm = rigaEcu + 60 * v + 10 * v;
    l["LblRelEcu"] = QRect(sinistra, rigaEcu, 400 * u, 60 * v);
    l["LblRelEcu_Val"] = QRect(valori, rigaEcu, 570 * u, 60 * v);
    l["LblRelFle"] = QRect(sinistra, rigaImm, 400 * u, 60 * v);
    l["LblRelFle_Val"] = QRect(valori, rigaImm, 570 * u, 60 * v);
    const int update = rigaImm + 60 * v + 10 * v, ok = update + 100 * v + 10 * v, cancel = ok + 100 * v + 10 * v;
    l["CmdUpdate"] = QRect(sinistra, update, 250 * u, 100 * v);
    l["CmdOk"] = QRect(sinistra, ok, 250 * u, 100 * v);
    l["CmdCancel"] = QRect(sinistra, cancel, 250 * u, 100 * v);
    l["LblMsg"] = QRect(destra, update, 720 * u, 700 * v);
    const QRect barra(destra, update + 700 * v + 10 * v, 720 * u, 110 * v);
    l["LblBackBar"] = barra;
    l["ShpBarUpDate"] = QRect(barra.x() + 45, barra.y() + 45, barra.width() - 75, barra.height() - 75);
    return l;
}

FrmFirmware::FrmFirmware(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmFirmware"));
    auto etichetta = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto pulsante = [this](const char* nome) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    LblRelEcu = etichetta("LblRelEcu");
    LblRelEcu_Val = etichetta("LblRelEcu_Val");
    LblRelFle = etichetta("LblRelFle");
    LblRelFle_Val = etichetta("LblRelFle_Val");
    for (QLabel* l : {LblRelEcu, LblRelFle})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel* l : {LblRelEcu_Val, LblRelFle_Val}) {
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
    }
    Sfondo(LblRelEcu_Val, SfondoEcu);
    Sfondo(LblRelFle_Val, SfondoImmagine);
    CmdUpdate = pulsante("CmdUpdate");
    CmdOk = pulsante("CmdOk");
    CmdCancel = pulsante("CmdCancel");
    CmdOk->setEnabled(false);
    CmdCancel->setEnabled(false);
    LblMsg = etichetta("LblMsg");
    LblMsg->setAlignment(Qt::AlignCenter);
    LblMsg->setFrameShape(QFrame::Box);
    LblMsg->setWordWrap(true);
    LblMsg->setTextFormat(Qt::PlainText);
    Sfondo(LblMsg, Qt::white);
    LblMsg->setFont(CarattereProgetto(12, true));
    // The shape lies under the bar's caption, which stays readable over it.
    ShpBarUpDate = new Forma(this);
    ShpBarUpDate->setObjectName(QStringLiteral("ShpBarUpDate"));
    ShpBarUpDate->hide();
    LblBackBar = etichetta("LblBackBar");
    LblBackBar->setAlignment(Qt::AlignCenter);
    LblBackBar->setFrameShape(QFrame::Box);
    LblBackBar->setTextFormat(Qt::PlainText);
    ShpBarUpDate->stackUnder(LblBackBar);

    connect(CmdUpdate, &QPushButton::clicked, this, [this] { CmdUpdate_Click(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdCancel, &QPushButton::clicked, this, [this] { CmdCancel_Click(); });
    // F2 moves to another page: not while the page holds the fitter here.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) {
        if (navigazioneLibera)
            Chiama(Pagine.GestioneTastoF2, codice, shift);
    });

    Pagine.FrmFirmware_LblMsg = [this](const QString& testo) { LblMsg->setText(testo); };
    Pagine.FrmFirmware_AggiornamentoInCorso = [this](bool inCorso) {
        CmdCancel->setEnabled(inCorso);
        CmdOk->setEnabled(inCorso);
        CmdUpdate->setEnabled(!inCorso);
        // Ready in state 6: Ok or Cancel, nothing else, ends it; no earlier
        // failure is on the page any more.
        if (inCorso) {
            DimenticaEsitoAggiornamento();
            Navigazione(false);
        }
    };
    Pagine.FrmFirmware_CaricaVersioneCentralina = [this](const QByteArray& ecu, const QByteArray& immagine) {
        CaricaVersioneCentralina(ecu, immagine);
    };
    Pagine.FrmFirmware_CaricaLingua = [this] { CaricaLingua(); };
    Pagine.FrmFirmware_MotoreFermoOra = [this] {
        return MotoreFermoOra([this](const QString& testo) { LblMsg->setText(testo); });
    };
    Pagine.FrmFirmware_ControllaUscita = [this] { ControllaUscita(); };

    CaricaLingua();
    LblMsg->setText(T(14) + QStringLiteral(" ") + CmdUpdate->text());
}

FrmFirmware::~FrmFirmware()
{
    Pagine.FrmFirmware_LblMsg = nullptr;
    Pagine.FrmFirmware_AggiornamentoInCorso = nullptr;
    Pagine.FrmFirmware_CaricaVersioneCentralina = nullptr;
    Pagine.FrmFirmware_CaricaLingua = nullptr;
    Pagine.FrmFirmware_MotoreFermoOra = nullptr;
    Pagine.FrmFirmware_ControllaUscita = nullptr;
}

void FrmFirmware::CaricaLingua()
{
    CmdUpdate->setText(T(1));
    CmdOk->setText(T(2));
    CmdCancel->setText(T(3));
    LblRelEcu->setText(T(4));
    LblRelFle->setText(T(5));
    // The prompt or the last update's outcome speaks the new language too.
    const int lingua = Lingue.IdLingua();
    const QVariant prima = property("linguaMessaggio");
    if (prima.isValid() && prima.toInt() != lingua)
        LblMsg->setText(Lingue.Ritraduci(LblMsg->text(), prima.toInt(), lingua));
    setProperty("linguaMessaggio", lingua);
}

void FrmFirmware::Navigazione(bool libera)
{
    navigazioneLibera = libera;
    for (QWidget* w : {Finestre.FrmSchermate.data(), Finestre.Frmtasti.data(), Finestre.FrmCommutatore.data()})
        if (w)
            w->setEnabled(libera);
}

void FrmFirmware::ImpostaBarra(int twips)
{
    larghezzaBarra = twips;
    const QRect r = CalcolaLayoutFirmware(Twips(width()), Twips(height())).at("ShpBarUpDate");
    ShpBarUpDate->setGeometry(RettangoloPixel(QRect(r.x(), r.y(), std::max(0, twips), r.height())));
}

void FrmFirmware::CaricaVersioneCentralina(const QByteArray& ecu, const QByteArray& immagine)
{
    decisione = ::CaricaVersioneCentralina(ecu, immagine, AggiornamentoIncompiutoQui(), CmdUpdate->text());
    // An ECU in boot mode has no firmware to name, and without a record there
    // is no version: a made-up "00.00" would read as one.
    if (ecu == RecordModoBoot())
        LblRelEcu_Val->setText(T(VoceModoBoot));
    else if (ecu.isEmpty())
        LblRelEcu_Val->setText(QStringLiteral("---"));
    else
        LblRelEcu_Val->setText(decisione.versioneEcu);
    LblRelFle_Val->setText(decisione.versioneImmagine);
    // Ready or failed in state 6: only Ok or Cancel may move on from here.
    if (StatoComunicazione == 6)
        return;
    if (decisione.stato == StatoVersione::EcuNuovaVersione)
        return;
    LblMsg->setText(decisione.messaggio);
    // Offline (a file or a trace) there is no ECU to update.
    CmdUpdate->setEnabled(decisione.cmdUpdate && StatoComunicazione != 4);
    CmdOk->setEnabled(false);
    CmdCancel->setEnabled(false);
    // The page holds the fitter only while Update leads on from here, and
    // lets go only of a hold of its own.
    if (decisione.bloccaNavigazione && CmdUpdate->isEnabled())
        Navigazione(false);
    else if (!navigazioneLibera)
        Navigazione(true);
}

void FrmFirmware::ControllaUscita()
{
    if (navigazioneLibera || StatoComunicazione == 6)
        return;
    if (StatoComunicazione == 4)
        CmdUpdate->setEnabled(false);
    if (!CmdUpdate->isEnabled() && !CmdOk->isEnabled() && !CmdCancel->isEnabled())
        Navigazione(true);
}

void FrmFirmware::hideEvent(QHideEvent* evento)
{
    QWidget::hideEvent(evento);
    // A page put out of sight (not merely its window minimised) holds
    // nobody; selecting it again decides anew.
    if (isHidden() && !navigazioneLibera && StatoComunicazione != 6)
        Navigazione(true);
}

void FrmFirmware::CmdUpdate_Click()
{
    // An update armed while the connection is searched would be prepared
    // for whatever ECU answers next: refused, and the fitter told why.
    if (RicercaDovuta()) {
        AvvisoRicercaDovuta();
        return;
    }
    FlagAggiornamentoFirmware = 1;
}

void FrmFirmware::CmdOk_Click()
{
    CmdOk->setEnabled(false);
    CmdUpdate->setEnabled(false);
    CmdCancel->setEnabled(false);
    Navigazione(false);
    // "Press Ok" no longer applies; keeping the ignition off still does.
    LblMsg->setText(Accapo + T(27));
    VistaAggiornamento vista;
    vista.Passo = [this](const QString& testo) { LblBackBar->setText(testo); };
    vista.LarghezzaBarraTwips = [this] { return Twips(LblBackBar->width()); };
    vista.LarghezzaTwips = [this](int twips) { ImpostaBarra(twips); };
    vista.LarghezzaAttualeTwips = [this] { return larghezzaBarra; };
    vista.Visibile = [this](bool si) { ShpBarUpDate->setVisible(si); };
    vista.VisibileOra = [this] { return ShpBarUpDate->isVisible(); };
    esito = AggiornamentoFirmware(vista);
    ShpBarUpDate->hide();
    LblBackBar->clear();
    if (!esito.messaggio.isEmpty())
        LblMsg->setText(esito.messaggio);
    switch (esito.stato) {
    case StatoEcuDopo::Aggiornata:
        Navigazione(true);
        FlagAggiornamentoFirmware = 2;
        break;
    case StatoEcuDopo::NonIniziato:
        LblMsg->setText(T(27) + Accapo + Accapo + T(28));
        [[fallthrough]];
    case StatoEcuDopo::MotoreAcceso:
        // Nothing was sent: still ready, Ok again or Cancel.
        CmdOk->setEnabled(true);
        CmdCancel->setEnabled(true);
        break;
    default:
        CmdCancel->setEnabled(true);
        break;
    }
}

void FrmFirmware::CmdCancel_Click()
{
    DimenticaEsitoAggiornamento();
    Navigazione(true);
    ShpBarUpDate->hide();
    LblBackBar->clear();
    CmdOk->setEnabled(false);
    CmdCancel->setEnabled(false);
    FlagAggiornamentoFirmware = 2;
}

void FrmFirmware::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmFirmware::Disponi()
{
    if (DimFontSchede > 0) {
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            w->setFont(CarattereProgetto(DimFontSchede, w == LblMsg));
    }
    const auto l = CalcolaLayoutFirmware(Twips(width()), Twips(height()));
    for (const auto& [nome, rett] : l)
        if (QWidget* w = findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly))
            w->setGeometry(RettangoloPixel(rett));
    ImpostaBarra(larghezzaBarra);
}
