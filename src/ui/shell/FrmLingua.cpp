/*
 * Shows a modal window with one radio option per dictionary language, laid out in two columns, and
 * makes the fitter pick one before it ends. A mouse release inside an option stores that language
 * index and accepts the window. Esc and the close box are refused while chiusuraConsentita is
 * false; a choice or a non-spontaneous close sets it. ChiediLinguaSeNonScelta opens the window
 * only when no language is stored.
 */
#include "ui/shell/FrmLingua.h"
#include "ui/shell/Aspetto.h"

#include "core/Dialoghi.h"
#include "core/Lingue.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>

namespace {

// Twips to pixels (15 to a pixel).
constexpr int Px(int twips) { return twips / 15; }

// At 15 twips a pixel these are 16, 24, 201, 28, 8 and 50 pixels.
constexpr int SinistraOpzione = Px(240);
constexpr int AltoOpzione = Px(360);
constexpr int LarghezzaOpzione = Px(3015);
constexpr int AltezzaOpzione = Px(420);
constexpr int Spazio = Px(120);
constexpr int MargineBasso = Px(750);

} // namespace

FrmLingua::FrmLingua(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setModal(true);
    setFont(CarattereProgetto(12, true));
    setWindowTitle(Lingue.VoceDizionario(0, 0) + VersioneProgramma);

    const int ultima = Lingue.UboundLingue();
    for (int i = 0; i <= ultima; ++i) {
        auto* opzione = new QRadioButton(Lingue.NomeLingua(static_cast<int16_t>(i)), this);
        opzione->setObjectName(QStringLiteral("Option1_%1").arg(i));
        // The circle's outline, drawn from the button's very edge, would
        // lose its leftmost pixels: it starts a little in.
        opzione->setStyleSheet(QStringLiteral("QRadioButton { padding-left: 2px; }"));
        // The options do not uncheck one another; the choice comes from the event filter, not from
        // the checked state.
        opzione->setAutoExclusive(false);
        opzione->setChecked(false);
        opzione->installEventFilter(this);
        int sinistra = SinistraOpzione;
        int alto = AltoOpzione;
        // Option 1 tops the right column at x 16+201+8 = 225.
        if (i == 1) {
            sinistra = SinistraOpzione + LarghezzaOpzione + Spazio;
        } else if (i >= 2 && i % 2 == 0) {
            // Even options go under the one two places back; for option 2 that is 24+28-1+1+8 =
            // 60.
            const QRect sopra = option1[i - 2]->geometry();
            alto = sopra.bottom() + 1 + Spazio;
        } else if (i >= 3) {
            sinistra = option1[1]->x();
            alto = option1[i - 1]->y();
        }
        opzione->setGeometry(sinistra, alto, LarghezzaOpzione, AltezzaOpzione);
        opzione->setVisible(true);
        option1.push_back(opzione);
    }

    // 182 pixels when the dictionary lists no language.
    int altezza = Px(2730);
    if (!option1.empty())
        altezza = option1.back()->y() + AltezzaOpzione + MargineBasso;
    setFixedSize(Px(6645), altezza);

    if (const QScreen* schermo = QGuiApplication::primaryScreen()) {
        const QRect area = schermo->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    raise();
    activateWindow();
}

bool FrmLingua::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonRelease) {
        for (size_t i = 0; i < option1.size(); ++i) {
            if (oggetto != option1[i])
                continue;
            const auto* mouse = static_cast<QMouseEvent*>(evento);
            // A release dragged off the option chooses nothing.
            if (!option1[i]->rect().contains(mouse->position().toPoint()))
                break;
            Lingue.SetIdLingua(static_cast<int16_t>(i));
            // Lets the close that follows through reject and closeEvent.
            chiusuraConsentita = true;
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void FrmLingua::reject()
{
    if (chiusuraConsentita)
        QDialog::reject();
}

void FrmLingua::closeEvent(QCloseEvent* evento)
{
    // The close box and the system menu arrive as spontaneous events: refused.
    // A close asked by the program or the session (shutdown) is allowed and
    // leaves the language unchosen.
    if (evento->spontaneous() && !chiusuraConsentita) {
        evento->ignore();
        return;
    }
    chiusuraConsentita = true;
    QDialog::closeEvent(evento);
}

bool ChiediLinguaSeNonScelta()
{
    // A language already chosen skips the window entirely.
    if (Lingue.IdLingua() != -1)
        return false;
    FrmLingua finestra;
    finestra.exec();
    return true;
}
