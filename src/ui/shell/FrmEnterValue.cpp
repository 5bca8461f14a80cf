/*
 * Holds the dialog's number rules (reading the typed text, choosing the refusing dictionary entry,
 * filtering characters, applying an operation), the dialog itself and the caller's wait loop.
 * ChiediValore creates or reuses the one dialog kept in `finestra`, disables the main window,
 * shows the dialog and polls CloseMe. Enter calls Conferma, which checks the number against the
 * six limits and writes TipoOperazione and ValoreInserito before it sets CloseMe; Esc or the
 * user's close calls Annulla. The caller then enables the main window, hides the dialog after a
 * pause and returns TipoOperazione. The dialog is unloaded only by the program's close and deleted
 * with its owner.
 */
#include "ui/shell/FrmEnterValue.h"

#include "core/Dialoghi.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/Tempo.h"
#include "ui/shell/AnteprimaTasti.h"
#include "ui/shell/Aspetto.h"
#include "ui/shell/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

const QString MarcatoreEnterValue = QStringLiteral("[Frm_EnterValue]");

// Poll step of the caller and the pause before the dialog is hidden.
constexpr double PassoAttesa_usec = 100'000;
constexpr double AttesaChiusura_usec = 200'000;

// Design size (client area) and controls, in twips.
constexpr int LarghezzaFinestra = 3990;
constexpr int AltezzaFinestra = 2625;
const QRect RettTxtValue(120, 300, 3705, 360);
const std::array<QRect, 3> RettOpzioni{QRect(120, 1020, 3735, 375), QRect(120, 1560, 3735, 375),
                                       QRect(120, 2100, 3735, 375)};

// The one dialog, shared by every grid; the destructor clears it, so the next ChiediValore builds
// a new one.
FrmEnterValue* finestra = nullptr;
// Set by ImpostaBeep; while it is empty, Beep falls back to QApplication::beep.
FunzioneBeep beepCorrente;

} // namespace

// --- pure rules --------------------------------------------------------------

std::optional<double> LeggiNumeroInserito(const QString& testo, const QLocale& locale)
{
    // Surrounding spaces are dropped before the parse; a blank box gives nothing.
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    QLocale utente(locale);
    // With a comma locale, "1,5" is read here as 1.5, while "1.5" fails here (its "." is a group
    // separator, refused) and is then read by the C locale below.
    utente.setNumberOptions(utente.numberOptions() | QLocale::RejectGroupSeparator);
    double v = utente.toDouble(t, &ok);
    if (!ok) {
        // "." is always taken as the decimal point: a fitter with a comma
        // locale types either.
        QLocale punto = QLocale::c();
        punto.setNumberOptions(QLocale::RejectGroupSeparator);
        v = punto.toDouble(t, &ok);
    }
    // A non-finite result is refused as well as an unreadable one.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Add uses entries 3 and 4, per cent 5 and 6, and any other mode the absolute limits with 7 and 8;
// the first entry of each pair is "above", the second "below". Example with SoglieMappa in add
// mode: 150 gives 3, -150 gives 4, -100 gives 0 because the limits are inclusive.
int VoceFuoriSoglia(double v, int32_t tipo, const SoglieValore& s)
{
    int32_t massimo = s.MaxAbs, minimo = s.MinAbs;
    int voceSopra = 7;
    if (tipo == OperazioneSomma) {
        massimo = s.MaxAdd;
        minimo = s.MinAdd;
        voceSopra = 3;
    } else if (tipo == OperazionePercento) {
        massimo = s.MaxPerc;
        minimo = s.MinPerc;
        voceSopra = 5;
    }
    if (v > massimo)
        return voceSopra;
    if (v >= minimo)
        return 0;
    return voceSopra + 1;
}

bool CarattereInseribile(QChar c)
{
    // There is no "+" and no exponent letter, so "1e3" cannot be typed.
    return (c >= u'0' && c <= u'9') || c == u',' || c == u'.' || c == u'-';
}

QString FiltraTestoInseribile(const QString& testo)
{
    QString r;
    r.reserve(testo.size());
    // Example: "12a,5" becomes "12,5".
    for (QChar c : testo)
        if (CarattereInseribile(c))
            r += c;
    return r;
}

double ApplicaOperazione(int32_t tipo, double cella, double valore)
{
    switch (tipo) {
    case OperazioneSomma: return cella + valore;
    // Example: a cell of 80 with 25 gives 100; with -100 it gives 0.
    case OperazionePercento: return cella * (1.0 + valore / 100.0);
    case OperazioneAssoluto: return valore;
    default: return cella;
    }
}

// --- the dialog --------------------------------------------------------------

FrmEnterValue::FrmEnterValue(QWidget* parent)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FrmEnterValue"));
    setFont(CarattereProgetto(9.75, true));
    // The design size in twips, converted to pixels; the dialog cannot be resized.
    setFixedSize(Pixel(LarghezzaFinestra), Pixel(AltezzaFinestra));

    TxtValue = new QLineEdit(this);
    TxtValue->setObjectName(QStringLiteral("TxtValue"));
    TxtValue->setGeometry(RettangoloPixel(RettTxtValue));
    // The same filter is on the box, on each option and on the dialog, so Enter and Esc key-downs
    // are seen wherever the focus is.
    TxtValue->installEventFilter(this);
    // Pasted or dropped text goes through the same filter as typed keys.
    connect(TxtValue, &QLineEdit::textEdited, this, &FrmEnterValue::TestoModificato);
    for (int i = 0; i < 3; ++i) {
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("OptTipoOper_%1").arg(i));
        o->setGeometry(RettangoloPixel(RettOpzioni[static_cast<size_t>(i)]));
        o->installEventFilter(this);
        OptTipoOper[static_cast<size_t>(i)] = o;
    }
    installEventFilter(this);
    // The callback hands key codes to TastoSu, which acts on Enter and Esc only.
    InstallaAnteprimaTasti(this, [this](int codice, int shift) { TastoSu(codice, shift); });

    ImpostaProprietario(parent);
    // A language change reaches the captions only while the dialog is loaded; the destructor
    // clears the service so no call reaches a deleted dialog.
    Pagine.FrmEnterValue_CaricaLingua = [this] {
        if (caricata)
            CaricaLingua();
    };
}

FrmEnterValue::~FrmEnterValue()
{
    Pagine.FrmEnterValue_CaricaLingua = nullptr;
    if (finestra == this)
        finestra = nullptr;
}

void FrmEnterValue::ImpostaProprietario(QWidget* p)
{
    // Setting the same owner again must not add a second destroyed connection.
    if (proprietario == p)
        return;
    if (proprietario)
        disconnect(proprietario, nullptr, this, nullptr);
    proprietario = p;
    // The owner takes the dialog with it (the main window's unload).
    if (p)
        connect(p, &QObject::destroyed, this, [this] { delete this; });
}

void FrmEnterValue::SistemaSoglie(int32_t Max_Add, int32_t Min_Add, int32_t Max_Perc, int32_t Min_Perc,
                                  int32_t Max_Abs, int32_t Min_Abs)
{
    MaxAdd = Max_Add;
    MinAdd = Min_Add;
    MaxPerc = Max_Perc;
    MinPerc = Min_Perc;
    MaxAbs = Max_Abs;
    MinAbs = Min_Abs;
}

void FrmEnterValue::CaricaLingua()
{
    // A missing section leaves the captions empty.
    const bool trovato = Lingue.CercaMarcatore(MarcatoreEnterValue) <= Lingue.UboundVoci();
    for (int i = 0; i < 3; ++i)
        OptTipoOper[static_cast<size_t>(i)]->setText(trovato ? Lingue.TestoSezione(MarcatoreEnterValue, i + 1)
                                                             : QString());
}

void FrmEnterValue::Carica()
{
    if (Pagine.MDIFrm_Icona)
        setWindowIcon(Pagine.MDIFrm_Icona());
    setWindowTitle(Lingue.Voce(0) + VersioneProgramma);
    CaricaLingua();
    // Each load starts from "0" in absolute mode, with a result of 0.
    ValoreInserito = 0;
    TxtValue->setText(Tag);
    TipoOperazione = OperazioneAssoluto;
    OptTipoOper[2]->setChecked(true);
    TxtValue->setFocus();

    // Centred on the owner (on the screen without one).
    QRect sopra;
    if (proprietario && proprietario->isVisible())
        sopra = proprietario->frameGeometry();
    else if (const QScreen* schermo = QGuiApplication::primaryScreen())
        sopra = schermo->availableGeometry();
    if (sopra.isValid())
        move(sopra.center() - QPoint(width() / 2, height() / 2));
    caricata = true;
}

void FrmEnterValue::Mostra()
{
    if (!caricata)
        Carica();
    if (proprietario) {
        // winId creates the native window so that windowHandle is not null; the transient parent
        // keeps the dialog over the main window.
        winId();
        if (QWindow* w = windowHandle())
            w->setTransientParent(proprietario->window()->windowHandle());
    }
    // Presses seen before this show are forgotten, so their key-ups do nothing here.
    invioPremuto = escPremuto = false;
    show();
    raise();
    activateWindow();
    SelezionaTesto();
}

void FrmEnterValue::Chiudi()
{
    if (!caricata)
        return;
    chiusuraDalProgramma = true;
    close();
    chiusuraDalProgramma = false;
}

void FrmEnterValue::SelezionaTesto()
{
    // Typing replaces the whole number.
    TxtValue->selectAll();
}

bool FrmEnterValue::event(QEvent* evento)
{
    // Each activation selects the text again, so after a message box the next key replaces the
    // whole number.
    if (evento->type() == QEvent::WindowActivate)
        SelezionaTesto();
    return QWidget::event(evento);
}

bool FrmEnterValue::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* tasto = static_cast<QKeyEvent*>(evento);
        const bool invio = tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter;
        // A held key's repeats do not count as a new press.
        if (!tasto->isAutoRepeat()) {
            if (invio)
                invioPremuto = true;
            else if (tasto->key() == Qt::Key_Escape)
                escPremuto = true;
        }
        if (oggetto == TxtValue) {
            if (invio) {
                invioPremuto = false; // this press confirms; its key-up does nothing more
                Conferma();
                return true;
            }
            // Printable characters other than the number's own are dropped;
            // editing keys and shortcuts (paste) go through.
            const QString t = tasto->text();
            // Ctrl or Meta combinations skip the filter so paste works; TestoModificato cleans
            // what is pasted.
            const bool scorciatoia = tasto->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
            if (!scorciatoia && !t.isEmpty())
                for (QChar c : t)
                    if (c.unicode() >= 32 && c.unicode() != 127 && !CarattereInseribile(c))
                        return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}

void FrmEnterValue::TestoModificato(const QString& testo)
{
    const QString pulito = FiltraTestoInseribile(testo);
    // Unchanged text is left alone, so the cursor is not moved.
    if (pulito == testo)
        return;
    const int cursore = TxtValue->cursorPosition();
    // Example: "12x3" with the cursor after the "x": the left part "12x" loses one character, so
    // the cursor goes to 2 in "123".
    const int tolti = static_cast<int>(cursore - FiltraTestoInseribile(testo.left(cursore)).size());
    TxtValue->setText(pulito);
    TxtValue->setCursorPosition(cursore - tolti);
}

void FrmEnterValue::TastoSu(int codice, int /*shift*/)
{
    if (codice == TastoEsc) {
        // Esc cancels only when its key-down reached this dialog.
        if (escPremuto) {
            escPremuto = false;
            Annulla();
        }
        return;
    }
    if (codice == TastoInvio) {
        // Enter in the box already confirmed on its key-down; on an option the key-up confirms.
        const bool suOpzione = std::find(OptTipoOper.begin(), OptTipoOper.end(), QApplication::focusWidget()) !=
                               OptTipoOper.end();
        if (invioPremuto && suOpzione)
            Conferma();
        invioPremuto = false;
    }
}

bool FrmEnterValue::ControllaValoreInserito(double& valore)
{
    // Entry 2 refuses text that does not read as a number.
    int voce = 2;
    if (const auto v = LeggiNumeroInserito(TxtValue->text(), QLocale())) {
        int32_t tipo = OperazioneAssoluto;
        // The last checked option gives the mode, in the order of OperazioneValore.
        for (int i = 0; i < 3; ++i)
            if (OptTipoOper[static_cast<size_t>(i)]->isChecked())
                tipo = i + 1;
        voce = VoceFuoriSoglia(*v, tipo, SoglieValore{MaxAdd, MinAdd, MaxPerc, MinPerc, MaxAbs, MinAbs});
        valore = *v;
    }
    if (voce == 0)
        return true;
    // The message box runs while the dialog may be deleted (its owner destroyed); vivo tells
    // whether it still exists.
    QPointer<FrmEnterValue> vivo(this);
    MostraBox(Lingue.Voce(voce), QMessageBox::Ok, QMessageBox::NoIcon, TitoloApplicazione);
    if (vivo)
        TxtValue->setText(Tag);
    return false;
}

void FrmEnterValue::Conferma()
{
    double v = 0;
    QPointer<FrmEnterValue> vivo(this);
    if (!ControllaValoreInserito(v)) {
        // An invalid entry leaves CloseMe false: the dialog stays open for another try, and the
        // result reads as none meanwhile.
        TipoOperazione = NessunaOperazione;
        ValoreInserito = 0;
        if (vivo)
            SelezionaTesto();
        return;
    }
    TipoOperazione = OperazioneAssoluto;
    for (int i = 0; i < 3; ++i)
        if (OptTipoOper[static_cast<size_t>(i)]->isChecked())
            TipoOperazione = i + 1;
    ValoreInserito = static_cast<float>(v);
    // Ends the caller's polling.
    CloseMe = true;
}

void FrmEnterValue::Annulla()
{
    TipoOperazione = NessunaOperazione;
    ValoreInserito = 0;
    CloseMe = true;
}

void FrmEnterValue::closeEvent(QCloseEvent* evento)
{
    // A spontaneous close, unless the program marked it, is refused and cancels.
    if (evento->spontaneous() && !chiusuraDalProgramma) {
        // The user's close (close box, system menu) cancels, as Esc; the
        // dialog stays loaded and the caller hides it. The program's close
        // (the main window's unload) goes through.
        Annulla();
        evento->ignore();
        return;
    }
    // The next Mostra loads the dialog again.
    caricata = false;
    evento->accept();
}

// --- the caller's protocol ---------------------------------------------------

FrmEnterValue* FinestraEnterValue() { return finestra; }

int32_t ChiediValore(QWidget* griglia, const SoglieValore& s, VarianteChiamante variante)
{
    // The dialog serves one grid at a time.
    if (finestra && finestra->Caricata() && !finestra->CloseMe && finestra->isVisible())
        return NessunaOperazione;

    QPointer<QWidget> grigliaViva(griglia);
    QPointer<QWidget> principale(griglia ? griglia->window() : nullptr);
    if (!finestra)
        finestra = new FrmEnterValue(principale);
    else
        finestra->ImpostaProprietario(principale);
    QPointer<FrmEnterValue> dialogo(finestra);

    dialogo->CloseMe = false;
    dialogo->SistemaSoglie(s.MaxAdd, s.MinAdd, s.MaxPerc, s.MinPerc, s.MaxAbs, s.MinAbs);
    // The dialog has no Qt parent, so it stays enabled while the main window is not.
    if (principale)
        principale->setEnabled(false);
    dialogo->Mostra();
    do
        AttesaUsec(PassoAttesa_usec);
    while (dialogo && !dialogo->CloseMe);
    if (!dialogo) {
        // Unloaded meanwhile (the program is closing): nothing was entered.
        TipoOperazione = NessunaOperazione;
        ValoreInserito = 0;
    }

    // The lambda grid waits before it enables the main window; the others enable it first.
    if (variante == VarianteChiamante::Lambda) {
        AttesaUsec(AttesaChiusura_usec);
        if (principale)
            principale->setEnabled(true);
    } else {
        if (principale)
            principale->setEnabled(true);
        AttesaUsec(AttesaChiusura_usec);
    }
    if (dialogo)
        dialogo->hide();

    // An invalid entry never ends the loop, so 0 here means a cancel or a dialog that was deleted.
    const int32_t tipo = TipoOperazione;
    if (variante != VarianteChiamante::Standard) {
        // 600 Hz for 100 ms.
        if (tipo == NessunaOperazione)
            Beep(600, 100);
        // The grid may have been deleted during the wait.
        if (grigliaViva)
            grigliaViva->setFocus();
    }
    return tipo;
}

void ImpostaBeep(FunzioneBeep beep) { beepCorrente = std::move(beep); }

void Beep(int hz, int ms)
{
    if (beepCorrente)
        beepCorrente(hz, ms);
    else
        QApplication::beep();
}
