#include "ui/live/FrmBarLayout.h"

#include "core/ModGlobFunct.h"
#include "ui/shell/DimensioneCheEntra.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
int Intero(double x) { return static_cast<int>(ArrotondaPari(x)); }
} // namespace

void ImpostaLarghezza(QRect& r, int larghezza)
{
    if (larghezza >= 0)
        r.setWidth(larghezza);
}

void ImpostaAltezza(QRect& r, int altezza)
{
    if (altezza >= 0)
        r.setHeight(altezza);
}

void PosizioniPreliminari(int W, int H, GeometriaFrmBar& g)
{
    const int gap = Intero(W / 100.0);

    g.cornice.moveLeft(15);
    g.cornice.moveTop(0);
    ImpostaLarghezza(g.cornice, W - 30);
    ImpostaAltezza(g.cornice, H);

    // Captions: one width, chained from the left with the gap.
    const int larghezzaDid = Intero(W * 99 / 1000.0);
    for (auto& d : g.didascalie)
        ImpostaLarghezza(d, larghezzaDid);
    g.didascalie[ElRpm].moveLeft(gap);
    for (int i = ElPre; i < NumCaselleSemplici; ++i)
        g.didascalie[i].moveLeft(g.didascalie[i - 1].left() + g.didascalie[i - 1].width() + gap);
    g.didascalie[DidShortTerm].moveLeft(g.didascalie[ElTGa].left() + g.didascalie[ElTGa].width() + gap);

    // Boxes: the width of the first caption, chained the same way.
    const int larghezzaCas = g.didascalie[ElRpm].width();
    for (int i = ElRpm; i <= ElPidBk2Val; ++i)
        ImpostaLarghezza(g.elementi[i], larghezzaCas);
    g.elementi[ElRpm].moveLeft(gap);
    for (int i = ElPre; i < NumCaselleSemplici; ++i)
        g.elementi[i].moveLeft(g.elementi[i - 1].left() + g.elementi[i - 1].width() + gap);
    g.elementi[ElPidVal].moveLeft(g.elementi[ElTGa].left() + g.elementi[ElTGa].width() + gap);
    g.elementi[ElPidBk2Val].moveLeft(g.elementi[ElPidVal].left());

    // Rows: captions from their design top, the boxes right under them.
    const int altezzaCas = Intero(H * 15 / 100.0);
    const int altezzaDid = Intero(H * 38 / 100.0);
    for (int i = ElRpm; i <= ElPidBk2Val; ++i)
        ImpostaAltezza(g.elementi[i], altezzaCas);
    for (auto& d : g.didascalie) {
        ImpostaAltezza(d, altezzaDid);
        d.moveTop(AltoDidascalie);
    }
    const int altoCaselle = g.didascalie[ElRpm].top() + g.didascalie[ElRpm].height();
    for (int i = ElRpm; i <= ElPidBk2Val; ++i)
        g.elementi[i].moveTop(altoCaselle);

    // The panel covers the caption row and the box row.
    QRect& pannello = g.elementi[ElFlag];
    pannello.moveTop(g.didascalie[ElRpm].top());
    ImpostaAltezza(pannello, g.elementi[ElRpm].top() + g.elementi[ElRpm].height() - g.didascalie[ElRpm].top());
}

void StiraBarra(int W, const std::array<bool, NumElementiBarra>& visibili, GeometriaFrmBar& g)
{
    int n = 0;
    for (bool v : visibili)
        n += v ? 1 : 0;
    if (n == 0)
        return;
    const int s = SpazioStretch;
    const int w = Intero(static_cast<double>(W - (n + 1) * s) / n);

    auto piazza = [&](int i, int sinistra) {
        g.elementi[i].moveLeft(sinistra);
        ImpostaLarghezza(g.elementi[i], w);
        if (i < NumCaselleSemplici) {
            g.didascalie[i].moveLeft(sinistra);
            ImpostaLarghezza(g.didascalie[i], w);
        }
        if (i == ElIpt || i == ElIGa) {
            const QRect& cas = g.elementi[i];
            const QRect& did = g.didascalie[i];
            QRect& c = i == ElIpt ? g.contornoIpt : g.contornoIGa;
            ImpostaLarghezza(c, cas.width() + 2 * MargineContorno);
            ImpostaAltezza(c, cas.top() + cas.height() - did.top() + 2 * MargineContorno);
            c.moveTop(did.top() - MargineContorno);
            c.moveLeft(did.left() - MargineContorno);
        }
        if (i == ElPidVal)
            g.didascalie[DidShortTerm].moveLeft(sinistra);
    };

    // The speed box is placed whether it shows or not.
    piazza(ElRpm, s);
    int sinistra = s + w + s;
    for (int i = ElPre; i < NumElementiBarra; ++i) {
        if (!visibili[i])
            continue;
        piazza(i, sinistra);
        sinistra += w + s;
    }

    // The OBD caption over the OBD boxes that show: a hidden bank 2 box keeps
    // an old place that describes no span. Half a gap on either side stays
    // clear of the neighbours and of the frame's edge.
    if (!visibili[ElPidVal])
        return;
    const QRect& bk1 = g.elementi[ElPidVal];
    const QRect& ultimo = visibili[ElPidBk2Val] ? g.elementi[ElPidBk2Val] : bk1;
    const int campata = ultimo.left() + ultimo.width() - bk1.left();
    if (campata > 0) {
        g.didascalie[DidShortTerm].moveLeft(bk1.left() - s / 2);
        g.didascalie[DidShortTerm].setWidth(campata + 2 * (s / 2));
    }
}

DidascaliaObdAdattata AdattaDidascaliaObd(const QRect& posto, const std::vector<QRect>& caselle, int dimFontSchede,
                                          const QString& testo,
                                          const std::function<QSize(double, const QString&, int)>& misura)
{
    DidascaliaObdAdattata a{posto, static_cast<double>(dimFontSchede), {}};
    if (dimFontSchede < DimMinimaDidascaliaObd || caselle.empty())
        return a; // no font chosen yet, or no box to stand on
    QString righe = testo;
    righe.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString titolo = IncollaSegni(righe.section(QLatin1Char('\n'), 0, 0));
    const QString secondaRiga = righe.section(QLatin1Char('\n'), 1);
    // The bank names, one per box that shows; a line that is not one name
    // per box stays whole over the whole caption.
    QStringList nomi = secondaRiga.split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
    for (QString& n : nomi)
        n = n.trimmed();
    std::vector<QRect> stanze;
    if (nomi.size() >= static_cast<int>(caselle.size())) {
        nomi = nomi.mid(0, static_cast<int>(caselle.size()));
        for (const QRect& c : caselle)
            stanze.push_back(QRect(c.left() - SpazioStretch / 2 - posto.left(), 0, c.width() + SpazioStretch, 0));
    } else {
        nomi = QStringList{secondaRiga.trimmed()};
        stanze.push_back(QRect(0, 0, posto.width(), 0));
    }

    const int fondo = posto.top() + posto.height();
    const int altezzaMassima = std::max(posto.height(), fondo - MargineAltoDidascaliaObd);
    auto disponi = [&](double d, bool anche) {
        const QSize t = titolo.isEmpty() ? QSize() : misura(d, titolo, posto.width());
        int altoNomi = 0;
        bool entra = t.width() <= posto.width();
        for (int i = 0; i < nomi.size(); ++i) {
            if (nomi[i].isEmpty())
                continue;
            const QSize n = misura(d, nomi[i], 0);
            altoNomi = std::max(altoNomi, n.height());
            entra = entra && n.width() <= stanze[static_cast<size_t>(i)].width();
        }
        const int totale = t.height() + altoNomi;
        entra = entra && totale <= altezzaMassima;
        if (!entra && !anche)
            return false;
        a.dimensione = d;
        a.rettangolo = posto;
        // Within its row it keeps the row's top, as every caption; taller, it
        // rises just as far as its lines need.
        const int alto = std::min(std::max(posto.height(), totale), altezzaMassima);
        a.rettangolo.setTop(fondo - alto);
        a.rettangolo.setHeight(alto);
        a.pezzi.clear();
        if (!titolo.isEmpty())
            a.pezzi.push_back({QRect(0, 0, posto.width(), t.height()), titolo, true});
        for (int i = 0; i < nomi.size(); ++i) {
            QRect r = stanze[static_cast<size_t>(i)];
            r.setTop(t.height());
            r.setHeight(altoNomi);
            if (!nomi[i].isEmpty())
                a.pezzi.push_back({r, nomi[i], false});
        }
        return true;
    };
    for (int d = dimFontSchede; d >= DimMinimaDidascaliaObd; --d)
        if (disponi(d, false))
            return a;
    // Nothing fits: the smallest size in all the room there is.
    disponi(DimMinimaDidascaliaObd, true);
    a.rettangolo.setTop(fondo - altezzaMassima);
    a.rettangolo.setHeight(altezzaMassima);
    return a;
}

CaratteriBarra CaratteriDaDimensione(int dimFontSchede, double rpmRiportata, bool bk2Visibile, double massimoCaselle)
{
    CaratteriBarra c;
    c.didascalie = dimFontSchede;
    c.rpm = std::min<double>(dimFontSchede + 4, massimoCaselle);
    c.caselle = std::min(rpmRiportata, massimoCaselle);
    c.bk2 = bk2Visibile;
    if (bk2Visibile) {
        c.pidVal = std::min<double>(dimFontSchede, massimoCaselle);
        c.pidBk2Val = c.pidVal;
    } else {
        c.pidVal = std::min(rpmRiportata, massimoCaselle) - 1;
    }
    return c;
}

double DimCifreNellaCasella(double richiesta, int altezzaCasella, const std::function<int(double)>& altezzaCifre)
{
    const int spazio = altezzaCasella - 2 * (BordoCasella + MargineCifre);
    // The least size tried; where none fits, that one.
    const double minimo = richiesta - std::max(0.0, std::floor((richiesta - DimMinimaDidascaliaObd) / 0.5)) * 0.5;
    if (minimo == richiesta)
        return richiesta;
    return DimensioneMassimaCheEntra(richiesta, minimo, 0.5, spazio, [&](double d) { return altezzaCifre(d); })
        .value_or(minimo);
}

QString IncollaSegni(const QString& testo)
{
    const QStringList parole = testo.split(QLatin1Char(' '));
    const auto soloSegni = [&](qsizetype i) {
        const QString& p = parole[i];
        return !p.isEmpty() && std::none_of(p.begin(), p.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    // A piece of signs glued to the word before it; one that joins two words
    // ("ST ; LT") holds the word after it too, so the pair reads as one.
    const auto incollatoPrima = [&](qsizetype i) { return i > 0 && soloSegni(i) && !parole[i - 1].isEmpty(); };
    QString r;
    for (qsizetype i = 0; i < parole.size(); ++i) {
        if (i > 0) {
            const bool incolla = incollatoPrima(i) || (incollatoPrima(i - 1) && !parole[i].isEmpty());
            r += incolla ? QChar(0x00A0) : QLatin1Char(' ');
        }
        r += parole[i];
    }
    return r;
}

DidascaliaIndicatoreAdattata AdattaDidascaliaIndicatore(int pannello, const std::function<int(double)>& misura)
{
    DidascaliaIndicatoreAdattata a;
    a.larghezza = std::max(0, pannello - SinistraDidascaliaIndicatore);
    const double dimensioni[] = {DimDidascaliaIndicatore, 9, 8, 7};
    static_assert(DimMinimaDidascaliaObd == 7);
    for (double d : dimensioni) {
        a.dimensione = d;
        if (misura(d) <= a.larghezza)
            return a;
    }
    a.elisa = true;
    return a;
}

double DimensioneDidascaliaBarra(int dimFontSchede, const QSize& posto, const std::function<QSize(double)>& misura)
{
    if (dimFontSchede <= DimMinimaDidascaliaObd)
        return dimFontSchede;
    // Width and height against the room as one measure: at most 1 fits.
    const auto quota = [&](double d) {
        const QSize t = misura(d);
        const double l = posto.width() > 0 ? double(t.width()) / posto.width() : 1e9;
        const double a = posto.height() > 0 ? double(t.height()) / posto.height() : 1e9;
        return std::max(l, a);
    };
    return DimensioneMassimaCheEntra(dimFontSchede, DimMinimaDidascaliaObd, 1, 1.0, quota)
        .value_or(DimMinimaDidascaliaObd);
}
