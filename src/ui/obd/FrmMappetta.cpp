#include "ui/obd/FrmMappetta.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/CicloComunicazione.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "files/SalvaTutto.h"
#include "obd/ModelloAdattivo.h"
#include "obd/ModelloMappetta.h"
#include "obd/TestiObd.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/PostoFinestre.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace Mappetta;

namespace {

const QString MarcatoreTuning = QStringLiteral("[Frm_Tuning]");
const QString FiltroMappe = QStringLiteral("Map Files (*.tun *.car)");
constexpr int VoceDomandaAzzera = 14;   // "[Frm_Tuning]": clear the learnt data?
constexpr int VoceTRisultRifiutata = 43; // "[Frm_MapObd]": the file's learnt table is damaged

QPointer<FrmMappetta> Aperta;

int Campo(int messaggio, int campo) { return ValoreCampo(messaggio, campo).value_or(0); }

bool Marcato(const QPushButton* b) { return b->property("Tag").toString() == QLatin1String("1"); }
void Marca(QPushButton* b, bool v) { b->setProperty("Tag", v ? QStringLiteral("1") : QStringLiteral("0")); }

// The button pictures, drawn here: a folder, a disk, a circular arrow over a
// grid, a clipboard.
QIcon Figura(int tipo)
{
    constexpr int L = 32;
    QPixmap p(L, L);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 1.5));
    switch (tipo) {
    case 0: { // open: a folder
        QPainterPath cartella;
        cartella.moveTo(3, 9);
        cartella.lineTo(12, 9);
        cartella.lineTo(15, 12);
        cartella.lineTo(29, 12);
        cartella.lineTo(29, 27);
        cartella.lineTo(3, 27);
        cartella.closeSubpath();
        g.setBrush(QColor(240, 200, 80));
        g.drawPath(cartella);
        g.setBrush(QColor(255, 225, 120));
        g.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(31, 16), QPointF(28, 27), QPointF(3, 27)}));
        break;
    }
    case 1: // save: a disk
        g.setBrush(QColor(60, 90, 170));
        g.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(9, 4, 14, 9));
        g.setBrush(QColor(200, 200, 200));
        g.drawRect(QRectF(8, 17, 16, 11));
        break;
    case 2: { // reset: a small grid and a circular arrow
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4, 4, 16, 16));
        g.drawLine(QPointF(12, 4), QPointF(12, 20));
        g.drawLine(QPointF(4, 12), QPointF(20, 12));
        g.setPen(QPen(QColor(200, 30, 30), 3));
        g.setBrush(Qt::NoBrush);
        g.drawArc(QRectF(14, 14, 14, 14), 90 * 16, 270 * 16);
        g.setBrush(QColor(200, 30, 30));
        g.setPen(Qt::NoPen);
        g.drawPolygon(QPolygonF({QPointF(21, 10), QPointF(26, 14), QPointF(21, 18)}));
        break;
    }
    default: // clipboard
        g.setBrush(QColor(170, 120, 60));
        g.drawRoundedRect(QRectF(6, 5, 20, 25), 2, 2);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(9, 9, 14, 18));
        g.setBrush(QColor(120, 120, 120));
        g.drawRoundedRect(QRectF(11, 2, 10, 6), 1, 1);
        g.setPen(QPen(QColor(90, 90, 90), 1));
        for (int y = 13; y <= 23; y += 4)
            g.drawLine(QPointF(11, y), QPointF(21, y));
        break;
    }
    return QIcon(p);
}

QLabel* Casella(QWidget* padre, const char* nome, bool bordo)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    if (bordo) {
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::white);
        l->setPalette(p);
    }
    return l;
}

} // namespace

FrmMappetta* MostraMappetta(QWidget* proprietario)
{
    const bool nuova = !Aperta;
    if (nuova)
        Aperta = new FrmMappetta(proprietario);
    // Where it covers nothing the fitter works on, over the main window it
    // is tied to; an open one stays where it is.
    if (nuova && Aperta->Posto)
        Aperta->Posto->Colloca();
    Aperta->show();
    Aperta->raise();
    Aperta->activateWindow();
    return Aperta;
}

FrmMappetta::FrmMappetta(QWidget* proprietario)
    : QWidget(proprietario, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // A tool window of the main window: the window system keeps it over its
    // owner (a click on the main window does not bury it) and out of the
    // task bar.
    setObjectName(QStringLiteral("FrmMappetta"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The main window's icon; its caption comes with the texts.
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());

    GrdMappetta = NuovaGrigliaFissa(this, QStringLiteral("GrdMappetta"), 16, 9);
    GrdMappetta->setFrameShape(QFrame::NoFrame);
    const QPalette tavolozza = QApplication::palette();
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 9; ++c) {
            auto* i = new QTableWidgetItem;
            i->setTextAlignment(Qt::AlignCenter);
            if (r == 0 || c == 0) {
                // Header cells are never selected: a highlighted corner "0"
                // reads as the first column's engine speed.
                i->setBackground(tavolozza.color(QPalette::Button));
                i->setFlags(i->flags() & ~Qt::ItemIsSelectable);
            } else {
                i->setBackground(tavolozza.color(QPalette::Base));
            }
            GrdMappetta->setItem(r, c, i);
        }
    // The current cell starts on the first value cell, not on the corner
    // that a grid takes by default when it gets the focus.
    GrdMappetta->setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
    const QColor colori[3] = {QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 0)};
    for (int k = 0; k < 3; ++k) {
        auto* s = new QWidget(this);
        s->setObjectName(QStringLiteral("ShpRegione%1").arg(k));
        s->setAutoFillBackground(true);
        QPalette p = s->palette();
        p.setColor(QPalette::Window, colori[k]);
        s->setPalette(p);
        ShpRegione[size_t(k)] = s;
    }

    LblStatusB1 = Casella(this, "LblStatusB1", false);
    LblStatusB2 = Casella(this, "LblStatusB2", false);
    LblPidVal03_B1 = Casella(this, "LblPidVal03_B1", true);
    LblPidVal03_B2 = Casella(this, "LblPidVal03_B2", true);
    LblPidVal06 = Casella(this, "LblPidVal06", true);
    LblPidVal07 = Casella(this, "LblPidVal07", true);
    LblPidVal08 = Casella(this, "LblPidVal08", true);
    LblPidVal09 = Casella(this, "LblPidVal09", true);
    LblShortTerm = Casella(this, "LblShortTerm", false);
    LblLongTerm = Casella(this, "LblLongTerm", false);
    for (QLabel* l : {LblPidVal03_B1, LblPidVal03_B2, LblPidVal06, LblPidVal07, LblPidVal08, LblPidVal09})
        l->setText(TestoObdAssente);

    auto pulsante = [this](const char* nome, int figura) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setIcon(Figura(figura));
        Marca(b, false);
        return b;
    };
    CmdMappaOpen = pulsante("CmdMappaOpen", 0);
    CmdMappaSave = pulsante("CmdMappaSave", 1);
    CmdMappaReset = pulsante("CmdMappaReset", 2);
    CmdClipMatrix = pulsante("CmdClipMatrix", 3);
    for (QPushButton* b : {CmdMappaOpen, CmdMappaSave, CmdMappaReset})
        connect(b, &QPushButton::clicked, this, [b] { Marca(b, true); });
    connect(CmdClipMatrix, &QPushButton::clicked, this, &FrmMappetta::CopiaGriglia);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &FrmMappetta::Timer1Tick);

    CaricaLingua();
    PassoRigheMappa = (Campo(MsgConfigurazione, 33) & 0x40) ? 128 : 64;
    ColonnaMarcata = RigaMarcata = 1;
    MappettaAperta = 1;
    Pagine.FrmMappetta_AggiornaVariabiliMappettaSatellite = [this] { AggiornaVariabiliMappettaSatellite(); };
    Pagine.FrmMappetta_DisponiRegioniCarico = [this] { DisponiRegioniCarico(); };
    Pagine.FrmMappetta_AggiornaParametriObdMappettaSatellite = [this] { AggiornaParametriObdMappettaSatellite(); };
    resize(Pixel(9600), Pixel(8100));
    // It stays open from page to page: each page in front, it moves where
    // it covers none of its texts, where the page leaves room.
    if (proprietario)
        Posto = new SeguePagina(this, true);
    Timer1->start();
}

FrmMappetta::~FrmMappetta()
{
    MappettaAperta = 0;
    Pagine.FrmMappetta_AggiornaVariabiliMappettaSatellite = nullptr;
    Pagine.FrmMappetta_DisponiRegioniCarico = nullptr;
    Pagine.FrmMappetta_AggiornaParametriObdMappettaSatellite = nullptr;
    // The reservation is never left behind.
    FineTick(RichiestaPendente);
}

void FrmMappetta::CaricaLingua()
{
    // The main window's caption as it is now.
    setWindowTitle(Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione);
    const int k = Lingue.CercaMarcatore(MarcatoreObd);
    offsetObd = k + 1;
    LblShortTerm->setText(Lingue.TestoSezione(MarcatoreObd, 17));
    LblLongTerm->setText(Lingue.TestoSezione(MarcatoreObd, 18));
    LblStatusB1->setText(Lingue.TestoSezione(MarcatoreObd, 30));
    LblStatusB2->setText(Lingue.TestoSezione(MarcatoreObd, 31));
}

void FrmMappetta::changeEvent(QEvent* evento)
{
    QWidget::changeEvent(evento);
    // A language chosen while the window is open: its texts at once.
    if (evento->type() == QEvent::LanguageChange)
        CaricaLingua();
    // Each activation redraws the grid at the next refresh.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow())
        copiaRisult = QByteArrayLiteral(" ");
}

void FrmMappetta::AggiornaVariabiliMappettaSatellite()
{
    // 1. The re-read every 2 s; page 18 has the column's own.
    const double adesso = TempoUsec();
    if (adesso > ProssimaLettura && SchedaCorrente != 18 && RichiestaPendente == 0) {
        RichiediOperazione(RichiestaLeggiTabelleAdattive, false);
        ProssimaLettura = adesso + 2'000'000.0;
    }
    // Clearing the learnt table and loading one into it are the ECU's to do:
    // offered only while an ECU answers (saving works from the copy).
    for (QPushButton* b : {CmdMappaOpen, CmdMappaReset})
        AbilitaSeEcuRisponde(b);
    // 2. The grid when the table changed.
    if (TRisult != copiaRisult) {
        copiaRisult = TRisult;
        AggiornaGrigliaMappetta(copiaRisult);
    }
    // 3. The operating cell and the OBD values.
    AggiornaParametriObdMappettaSatellite();
}

void FrmMappetta::MarcaCellaOperativa()
{
    // The mark in yellow on the operating cell; none without a reading now.
    const bool vivi = ValoriLiveValidi();
    const int colonna = vivi ? ColonnaMappaAdattiva() : -2, riga = vivi ? RigaMappaAdattiva() : -2;
    if (RigaMarcata != riga + 1 || ColonnaMarcata != colonna + 1) {
        if (QTableWidgetItem* i = GrdMappetta->item(RigaMarcata, ColonnaMarcata))
            i->setBackground(QApplication::palette().color(QPalette::Base));
        RigaMarcata = riga + 1;
        ColonnaMarcata = colonna + 1;
    }
    if (QTableWidgetItem* i = GrdMappetta->item(RigaMarcata, ColonnaMarcata))
        if (i->background().color() != QColor(255, 255, 0))
            i->setBackground(QColor(255, 255, 0));
}

void FrmMappetta::AggiornaGrigliaMappetta(const QByteArray& tabella)
{
    // No table (not read, cleared, cut): empty cells, not learnt zeros.
    const bool vuota = tabella.size() < Adattivo::LunghezzaTrama;
    const auto celle = Adattivo::CelleTabella(tabella);
    for (int r = 0; r < Adattivo::Righe; ++r)
        for (int c = 0; c < Adattivo::Colonne; ++c)
            GrdMappetta->item(r + 1, c + 1)->setText(vuota ? QString() : TestoCella(celle[size_t(8 * r + c)]));
}

void FrmMappetta::AggiornaParametriObdMappettaSatellite()
{
    QLabel* const valori[6] = {LblPidVal03_B1, LblPidVal03_B2, LblPidVal06, LblPidVal07, LblPidVal08, LblPidVal09};
    auto testo = [](QLabel* l, const QString& t, const QString& suggerimento) {
        if (l->text() != t)
            l->setText(t);
        if (l->toolTip() != suggerimento)
            l->setToolTip(suggerimento);
    };
    MarcaCellaOperativa();
    // Without a source of live values: as with no OBD unit found.
    const int unita = ValoriLiveValidi() ? Campo(MsgObd, 0) : 0;
    if (unita < 1) {
        for (QLabel* l : valori)
            if (l->text() != TestoObdAssente)
                l->setText(TestoObdAssente);
        return;
    }
    const bool attivo = (Campo(MsgStato, 2) & 0x04) && unita > 0;
    // A car without a second bank (its unit reports no bank-2 trim) reads
    // nothing of bank 2: its status byte and trims are no reading of it.
    const bool banco2 = (Campo(MsgObd, 84) & 0x01) != 0;
    // Status of both banks, gated by PID 03 being polled.
    const bool pid03 = Campo(MsgObd, 18) >= 1 && attivo;
    const int campiStato[2] = {26, 27};
    for (int b = 0; b < 2; ++b) {
        if (!pid03 || (b == 1 && !banco2)) {
            testo(valori[b], TestoObdAssente, QString());
            continue;
        }
        const QString t = TestoStatoObd(Campo(MsgObd, campiStato[b]));
        testo(valori[b], t, t);
    }
    // The four trims, each gated by its PID being polled.
    const int porte[4] = {19, 20, 21, 22};
    const int dati[4] = {30, 34, 38, 42};
    for (int k = 0; k < 4; ++k) {
        if (Campo(MsgObd, porte[k]) < 1 || !attivo || (k >= 2 && !banco2))
            testo(valori[2 + k], TestoObdAssente, QString());
        else
            testo(valori[2 + k], TestoCorrezioneObd(Campo(MsgObd, dati[k])), valori[2 + k]->toolTip());
    }
}

void FrmMappetta::DisponiRegioniCarico()
{
    const QRect g = RettangoloTwips(GrdMappetta->geometry());
    const int larghezza = std::max(1, Pixel(int(std::trunc(Twips(height()) * 20 / 1000.0))));
    const int altezzaIntestazione = Twips(GrdMappetta->rowHeight(0));
    const int altezzaRiga = Twips(GrdMappetta->rowHeight(1));
    const Bande b = CalcolaBande(MatSoglie[2], MatSoglie[3], g.top(), altezzaIntestazione, altezzaRiga,
                                 g.top() + g.height());
    for (int k = 0; k < 3; ++k) {
        QWidget* s = ShpRegione[size_t(k)];
        s->setGeometry(GrdMappetta->geometry().right() + 1, Pixel(b.alto[size_t(k)]), larghezza,
                       Pixel(b.altezza[size_t(k)]));
        s->setVisible(b.altezza[size_t(k)] > 0);
    }
}

void FrmMappetta::CopiaGriglia()
{
    QApplication::clipboard()->clear();
    GrdMappetta->clearSelection();
    GrdMappetta->setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
    GrdMappetta->setRangeSelected(QTableWidgetSelectionRange(1, 1, 15, 8), true);
    QApplication::clipboard()->setText(CopiaSelezioneGriglia(GrdMappetta));
}

void FrmMappetta::Posta(int32_t codice, const QString& file)
{
    auto dati = [codice, &file] {
        if (codice == RichiestaCaricaTRisultDaFile)
            FileDaCaricare = file;
        else if (codice == RichiestaSalvaFile)
            FileDaSalvare = file;
    };
    if (ScriviSlot(RichiestaPendente, codice)) {
        dati();
        Chiama(Pagine.FrmUpdate_AvviaLampeggio);
        codiceInAttesa = 0;
        fileInAttesa.clear();
    } else {
        // Another page's request took the slot while the dialog was open: it
        // stays as it is, and this one goes at a later tick.
        codiceInAttesa = codice;
        fileInAttesa = file;
    }
}

void FrmMappetta::Timer1Tick()
{
    // A file dialog runs the event loop: the timer's own ticks meanwhile do
    // nothing, so no second dialog opens over the first.
    if (inTick || RichiestaPendente != 0)
        return;
    inTick = true;
    // The dialogs and boxes below run the event loop, where the program's
    // close closes every window: this one is then hidden but not deleted
    // under its own handler, and goes once the handler is done.
    setAttribute(Qt::WA_DeleteOnClose, false);
    RichiestaPendente = CodiceRiservato;
    if (codiceInAttesa != 0)
        Posta(codiceInAttesa, fileInAttesa);
    else if (Marcato(CmdMappaOpen))
        Apri();
    else if (Marcato(CmdMappaReset))
        Azzera();
    else if (Marcato(CmdMappaSave))
        Salva();
    FineTick(RichiestaPendente);
    inTick = false;
    setAttribute(Qt::WA_DeleteOnClose);
    // Closed meanwhile; a window only set aside (while the port search
    // runs over it) stays.
    if (chiusaNelTick)
        deleteLater();
}

void FrmMappetta::closeEvent(QCloseEvent* evento)
{
    QWidget::closeEvent(evento);
    if (evento->isAccepted() && inTick)
        chiusaNelTick = true;
}

void FrmMappetta::Apri()
{
    Marca(CmdMappaOpen, false);
    // Offline the table would go nowhere: only an ECU takes it.
    if (!EcuRispondeOAvvisa(windowTitle()))
        return;
    const QString nome = MostraDialogoFile(this, RichiestaDialogoFile{false, CartellaDati, FiltroMappe});
    if (nome.isEmpty() || !EsisteFile(nome))
        return;
    // The dialog let the cycle run: the ECU may have gone meanwhile.
    if (!EcuRispondeOAvvisa(windowTitle()))
        return;
    // A damaged learnt table is refused here, with the file's name, before
    // anything goes to the ECU.
    if (LeggiTRisultDaFile(nome) == EsitoTRisultFile::NonValida) {
        MostraBox(Lingue.TestoSezione(MarcatoreObd, VoceTRisultRifiutata) + QStringLiteral("\n") + nome,
                  QMessageBox::Ok, QMessageBox::Warning, windowTitle());
        return;
    }
    Posta(RichiestaCaricaTRisultDaFile, nome);
}

void FrmMappetta::Azzera()
{
    Marca(CmdMappaReset, false);
    const QString titolo = Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloApplicazione;
    // The learnt table is the ECU's own: offline the request would clear nothing.
    if (!EcuRispondeOAvvisa(titolo))
        return;
    if (MostraBox(Lingue.TestoSezione(MarcatoreTuning, VoceDomandaAzzera), QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Question, titolo)
        != QMessageBox::Yes)
        return;
    // The question let the cycle run: the ECU may have gone meanwhile.
    if (!EcuRispondeOAvvisa(titolo))
        return;
    Posta(RichiestaAzzeraTGas, QString());
}

void FrmMappetta::Salva()
{
    Marca(CmdMappaSave, false);
    const QString nome = MostraDialogoFile(this, RichiestaDialogoFile{true, CartellaDati, FiltroMappe});
    if (nome.isEmpty())
        return;
    const bool offline = StatoComunicazione == 4;
    Chiama(Pagine.MDIFrm_ImpostaTitolo, TitoloCiclo(offline));
    if (offline) {
        // Offline the configuration in memory is written at once.
        if (!SalvaCopieLocali(nome))
            MostraBox(Lingue.Voce(29) + QStringLiteral("\n") + nome, QMessageBox::Ok, QMessageBox::Warning,
                      windowTitle());
        return;
    }
    Posta(RichiestaSalvaFile, nome);
}

void FrmMappetta::resizeEvent(QResizeEvent* evento)
{
    QWidget::resizeEvent(evento);
    Disponi();
}

void FrmMappetta::Disponi()
{
    if (inLayout)
        return;
    const QSize esterno = DimensioniEsterneTwips(this);
    const auto l = CalcolaLayoutMappetta(esterno.width(), esterno.height());
    if (!l)
        return;
    inLayout = true;
    for (QWidget* w : findChildren<QWidget*>()) {
        QFont f = w->font();
        if (f.pointSizeF() != l->dimFont) {
            f.setPointSizeF(l->dimFont);
            w->setFont(f);
        }
    }
    GrdMappetta->setGeometry(RettangoloPixel(l->griglia));
    for (int c = 0; c < 9; ++c)
        GrdMappetta->setColumnWidth(c, Pixel(l->larghezzaColonna));
    for (int r = 0; r < 16; ++r)
        GrdMappetta->setRowHeight(r, Pixel(l->altezzaRiga));
    GrdMappetta->resize(9 * Pixel(l->larghezzaColonna), 16 * Pixel(l->altezzaRiga));
    // The headers, written only here.
    for (int c = 0; c < 9; ++c)
        GrdMappetta->item(0, c)->setText(IntestazioneColonna(c));
    const bool conValori = Messaggi.size() > size_t(MsgObd2) && Messaggi[MsgObd2].NumeroCampi() > 44;
    for (int r = 1; r < 16; ++r)
        GrdMappetta->item(r, 0)->setText(
            IntestazioneRiga(r, PassoRigheMappa, conValori ? ValoreCampo(MsgObd2, r + 29) : std::nullopt));
    const std::array<QPushButton*, 4> pulsanti{CmdMappaOpen, CmdMappaSave, CmdMappaReset, CmdClipMatrix};
    for (int k = 0; k < 4; ++k) {
        pulsanti[size_t(k)]->setGeometry(RettangoloPixel(l->pulsanti[size_t(k)]));
        const int lato = std::max(8, std::min(pulsanti[size_t(k)]->width(), pulsanti[size_t(k)]->height()) - 8);
        pulsanti[size_t(k)]->setIconSize(QSize(lato, lato));
    }
    LblShortTerm->setGeometry(RettangoloPixel(l->breveTermine));
    LblLongTerm->setGeometry(RettangoloPixel(l->lungoTermine));
    const std::array<QLabel*, 4> banco1{LblStatusB1, LblPidVal03_B1, LblPidVal06, LblPidVal07};
    const std::array<QLabel*, 4> banco2{LblStatusB2, LblPidVal03_B2, LblPidVal08, LblPidVal09};
    for (int k = 0; k < 4; ++k) {
        banco1[size_t(k)]->setGeometry(RettangoloPixel(l->banco1[size_t(k)]));
        banco2[size_t(k)]->setGeometry(RettangoloPixel(l->banco2[size_t(k)]));
    }
    DisponiRegioniCarico();
    inLayout = false;
}
