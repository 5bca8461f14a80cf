#include "ui/maps/PuntoOperativo.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "core/ValoriLive.h"
#include "cycle/Richieste.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ui/shell/Contrasto.h"
#include "ui/shell/LayoutPrincipale.h"
#include "ui/shell/Twips.h"

#include <QCheckBox>
#include <QPainter>
#include <QTableWidget>
#include <algorithm>

// --- cursor ------------------------------------------------------------------------

QColor DelegatoCursore::Sfondo()
{
    // The plain red reads white numbers at 4.0:1 only: a red a shade darker,
    // behind which a small white digit still reads at 4.5:1.
    static const QColor rosso = StessaTintaConContrasto(Qt::red, Qt::white, ContrastoFondoCifraPiccola);
    return rosso;
}

void DelegatoCursore::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const
{
    if (i.row() != riga || i.column() != colonna) {
        QStyledItemDelegate::paint(p, o, i);
        return;
    }
    p->save();
    p->fillRect(o.rect, Sfondo());
    // The value stays readable on the red.
    p->setPen(Qt::white);
    p->setFont(o.font);
    p->drawText(o.rect, Qt::AlignCenter, i.data(Qt::DisplayRole).toString());
    p->restore();
}

CursoreMappa::CursoreMappa(QTableWidget* g, int32_t pr, int32_t pt)
    : griglia(g), delegato(new DelegatoCursore(g)), passoRpm(pr), passoTinj(pt)
{
    griglia->setItemDelegate(delegato);
}

bool CursoreMappa::Aggiorna(int32_t campo50, int32_t campo51)
{
    const int32_t maxC = std::max(griglia->columnCount() - 2, 0), maxR = std::max(griglia->rowCount() - 2, 0);
    const CellaOperativa nuova = CellaDaPuntoOperativo(campo50, campo51, passoRpm, passoTinj, maxC, maxR);
    operativa = nuova;
    if (operativa == marcata && delegato->riga == marcata.riga + 1 && delegato->colonna == marcata.colonna + 1)
        return false;
    const QModelIndex vecchio = griglia->model()->index(delegato->riga, delegato->colonna);
    marcata = operativa;
    delegato->riga = marcata.riga + 1;
    delegato->colonna = marcata.colonna + 1;
    // Only the two cells are repainted; current cell and selection stay.
    griglia->viewport()->update(griglia->visualRect(vecchio));
    griglia->viewport()->update(griglia->visualRect(griglia->model()->index(delegato->riga, delegato->colonna)));
    return true;
}

bool CursoreMappa::Nascondi()
{
    if (delegato->riga < 0)
        return false;
    const QModelIndex vecchio = griglia->model()->index(delegato->riga, delegato->colonna);
    delegato->riga = delegato->colonna = -1;
    // The next cell read marks afresh, even the one marked before.
    marcata = {-1, -1};
    griglia->viewport()->update(griglia->visualRect(vecchio));
    return true;
}

// --- bar -----------------------------------------------------------------------------

PannelloBarraCorrezione::PannelloBarraCorrezione(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PctCorr"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    QPalette pp = palette();
    pp.setColor(QPalette::Window, pp.color(QPalette::Dark));
    setPalette(pp);
}

void PannelloBarraCorrezione::ImpostaValore(int32_t v)
{
    if (v == valore)
        return;
    valore = v;
    update();
}

QRect PannelloBarraCorrezione::RettangoloBarra() const
{
    const LayoutBarraCorrezione s = ScalaBarra(Twips(height()));
    const BarraTwips b = GeometriaBarra(s.altezza, s.zero, valore);
    return QRect(0, Pixel(b.top), width(), Pixel(b.altezza));
}

void PannelloBarraCorrezione::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setClipRect(rect());
    const LayoutBarraCorrezione s = ScalaBarra(Twips(height()));
    p.fillRect(RettangoloBarra(), QColor(128, 128, 0));
    QFont f = font();
    if (DimFontSchede > 0)
        f.setPointSizeF(DimFontSchede);
    p.setFont(f);
    const QFontMetrics fm(f);
    p.setPen(palette().color(QPalette::WindowText));
    int destraEtichette = 0;
    for (int i = 1; i <= 3; ++i) {
        const int v = 5 * i - 10;
        const QString t = v > 0 ? QStringLiteral("+%1").arg(v) : QString::number(v);
        const int y = Pixel(s.yEtichette[std::size_t(i)]);
        p.drawText(QRect(2, y - fm.height() / 2, fm.horizontalAdvance(t) + 2, fm.height()), Qt::AlignLeft, t);
        destraEtichette = std::max(destraEtichette, 4 + fm.horizontalAdvance(t));
    }
    for (int i = 0; i < 7; ++i) {
        const int y = Pixel(s.yLinee[std::size_t(i)]);
        p.drawLine(destraEtichette, y, width(), y);
    }
}

void AggiornaBarraDaMessaggi(PannelloBarraCorrezione* barra)
{
    if (!barra)
        return;
    // Without a reading now the bar reads as with the key off: at zero.
    const bool chiave = ValoriLiveValidi() && (ValoreCampo(1, 37).value_or(0) & 1) != 0;
    const bool aGas = ValoreCampo(2, 1).value_or(0) != 0 || ValoreCampo(1, 7).value_or(0) > 0;
    const auto benzina = ValoreCampo(1, 15);
    if (chiave && !benzina)
        return; // no reading: the bar keeps its value
    barra->ImpostaValore(
        AggiornaBarraCorrezione(barra->stato, chiave, aGas, benzina.value_or(0), PassoCorrezione));
}

// --- boxes ---------------------------------------------------------------------------

namespace {
constexpr uint8_t BitSemplice = 8;
constexpr int32_t BitFine = 2;

bool StessaLista(const ListaModifiche& a, const ListaModifiche& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Modifica& x, const Modifica& y) {
        return x.Valore == y.Valore && x.Campo == y.Campo && x.Maschera == y.Maschera;
    });
}
} // namespace

CaselleModoMappa::CaselleModoMappa(QCheckBox* s, QCheckBox* f, int16_t* b) : sim(s), fine(f), blocca(b) {}

void CaselleModoMappa::Serve()
{
    // The simplified map and the fine step are written to the ECU alone
    // (offline their requests change nothing): offered only while an ECU
    // answers. A click that came before the greying, or just before the ECU
    // went, is dropped; the boxes follow the values held again below, and
    // the fitter is told why.
    for (QCheckBox* c : {sim, fine})
        AbilitaSeEcuRisponde(c);
    if (!EcuInLinea() && (marcaSim || marca64)) {
        marcaSim = marca64 = false;
        EcuRispondeOAvvisa();
    }
    ServeSim();
    Serve64();
}

void CaselleModoMappa::Segui(QCheckBox* c, bool valore)
{
    if (c->isChecked() == valore)
        return;
    *blocca = -1;
    c->setChecked(valore);
    *blocca = 0;
}

void CaselleModoMappa::ServeSim()
{
    if (!marcaSim) {
        Segui(sim, (MatSoglie[15] & BitSemplice) != 0);
        return;
    }
    if (RichiestaPendente != 0)
        return;
    MatSoglieNuova = MatSoglie;
    if (sim->isChecked())
        MatSoglieNuova[15] = uint8_t(MatSoglieNuova[15] | BitSemplice);
    else
        MatSoglieNuova[15] = uint8_t(MatSoglieNuova[15] & ~BitSemplice);
    RichiediOperazione(RichiestaScriviModoMappa, true);
    marcaSim = false;
}

void CaselleModoMappa::Serve64()
{
    const auto c49 = ValoreCampo(3, 49);
    const bool fineEcu = (c49.value_or(0) & BitFine) != 0;
    if (!marca64) {
        Segui(fine, fineEcu);
        // The step changed but its dependent settings were not written:
        // their list stays and goes out again whenever the slot is free, as
        // long as it is the list made for that step. A failed step change and
        // every connection empty it, and a list another page made since is
        // not this page's to send.
        if (attesa14 && !StessaLista(ModificheMessaggio14, lista14))
            attesa14 = false;
        else if (attesa14 && RichiestaPendente == 0 && fineEcu == ultimoFine)
            RichiediOperazione(RichiestaScriviMessaggio14, true);
        return;
    }
    if (RichiestaPendente != 0)
        return;
    marca64 = false;
    const bool voluto = fine->isChecked();
    // A click and a click back: nothing to change (a write would halve or
    // double the settings with the step unchanged).
    if (voluto == fineEcu || !c49)
        return;
    ImpostazioniPasso attuali;
    attuali.campo48 = ValoreCampo(3, 48).value_or(0);
    for (int i = 0; i < 15; ++i)
        attuali.campi14[std::size_t(i)] = ValoreCampo(14, 30 + i).value_or(0);
    const auto esito = RiscalaImpostazioni(attuali, voluto);
    if (const int* campo = std::get_if<int>(&esito)) {
        const int lingua = Lingue.IdLingua();
        const int k = Lingue.CercaMarcatore(QStringLiteral("[Frm_Matrix]"), lingua);
        QString t = Lingue.VoceDizionario(lingua, k + 10);
        QString nome = *campo == 48 ? Lingue.VoceDizionario(lingua, k + 11) : Lingue.VoceDizionario(lingua, k + 12);
        if (*campo != 48)
            nome = nome.contains(QStringLiteral("%1")) ? nome.arg(*campo - 30) : nome + QStringLiteral(" %1").arg(*campo - 30);
        if (nome.trimmed().isEmpty())
            nome = QString::number(*campo);
        t = t.contains(QStringLiteral("%1")) ? t.arg(nome) : (t + QStringLiteral(" (") + nome + QLatin1Char(')')).trimmed();
        MostraBox(t, QMessageBox::Ok, QMessageBox::Warning);
        Segui(fine, fineEcu);
        return;
    }
    const ImpostazioniPasso& n = std::get<ImpostazioniPasso>(esito);
    ModificheMessaggio3 = {{voluto ? 1 : 0, 49, BitFine}, {n.campo48, 48, 0}};
    ModificheMessaggio14.clear();
    for (int i = 0; i < 15; ++i)
        ModificheMessaggio14.push_back({n.campi14[std::size_t(i)], 30 + i, 0});
    if (RichiediOperazione(RichiestaScriviRisoluzione, true)) {
        attesa14 = true;
        lista14 = ModificheMessaggio14;
        ultimoFine = voluto;
    }
}
