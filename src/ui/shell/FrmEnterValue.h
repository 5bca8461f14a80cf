#pragma once
// The value-entry dialog of the grids: the user types a number for the
// selected cells, picks add, per cent or absolute, and confirms with Enter
// or cancels with Esc. The dialog changes nothing itself: it checks the
// number against the six limits of the calling grid and leaves the choice in
// TipoOperazione and ValoreInserito, which the grid then applies to its
// cells before it posts its own write request.
//
// The dialog is modeless: ChiediValore disables the main window, shows the
// dialog and polls CloseMe while window events (the dialog's own handlers,
// the timers of the main window) keep running. Grids call ChiediValore and
// nothing else, so the protocol lives in one place.
//
// The dialog has no Qt parent: Qt disables a window's child windows with it,
// and the main window is disabled while the dialog is open. Its owner (the
// main window) is used for placement only; the dialog goes with it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;
class QLocale;
class QRadioButton;

// TipoOperazione values.
enum OperazioneValore : int32_t {
    NessunaOperazione = 0,  // cancelled, or the last Enter found the value invalid
    OperazioneSomma = 1,    // cell + value
    OperazionePercento = 2, // cell * (1 + value / 100)
    OperazioneAssoluto = 3, // value
};

// The dialog's result, read by the caller after the dialog has closed. The
// first load sets them to absolute and 0.
inline int32_t TipoOperazione = OperazioneAssoluto;
inline float ValoreInserito = 0;

// The six limits of a grid (inclusive), in the order SistemaSoglie takes them.
struct SoglieValore {
    int32_t MaxAdd, MinAdd, MaxPerc, MinPerc, MaxAbs, MinAbs;
};
// The limits of the grids that use the dialog.
inline constexpr SoglieValore SoglieRitardi{255, -255, 100, -100, 127, -127};          // changeover delays
inline constexpr SoglieValore SoglieCompensazioni{127, -127, 100, -100, 127, -127};    // compensation tables
inline constexpr SoglieValore SoglieEmulazioneLambda{255, -255, 100, -100, 127, -127}; // lambda emulation
inline constexpr SoglieValore SoglieMappa{100, -100, 50, -50, 127, -127};              // full and simplified map

// How a grid waits for the dialog.
enum class VarianteChiamante {
    Standard, // enable the main window, then wait 200 ms; no beep
    Mappa,    // as Standard; beep on cancel, focus back to the grid
    Lambda,   // wait 200 ms, then enable the main window; beep on cancel, focus back to the grid
};

// The number typed: read with `locale` (group separators refused), else
// with "." as the decimal point. Empty, "-", "1-2" and the like: nothing.
std::optional<double> LeggiNumeroInserito(const QString& testo, const QLocale& locale);
// The dictionary entry that refuses v in mode `tipo` (1..3), or 0 when v is
// within the mode's limits. The maximum is tested first.
int VoceFuoriSoglia(double v, int32_t tipo, const SoglieValore& soglie);
// The characters the number box takes: digits, ",", "." and "-".
bool CarattereInseribile(QChar c);
// `testo` without the characters the box does not take (pasted text).
QString FiltraTestoInseribile(const QString& testo);
// One cell after the operation: add, per cent or absolute (any other
// operation leaves the cell as it is). The caller scales, rounds and clamps.
double ApplicaOperazione(int32_t tipo, double cella, double valore);

class FrmEnterValue : public QWidget {
    Q_OBJECT
public:
    // `parent` is the owner (the main window): it places the dialog and
    // takes it with it, but is not the dialog's Qt parent.
    explicit FrmEnterValue(QWidget* parent = nullptr);
    ~FrmEnterValue() override;

    void SistemaSoglie(int32_t Max_Add, int32_t Min_Add, int32_t Max_Perc, int32_t Min_Perc, int32_t Max_Abs,
                       int32_t Min_Abs);
    // The three mode captions in the current language (the first load, and
    // every language change through Pagine.FrmEnterValue_CaricaLingua).
    void CaricaLingua();
    // Shows the dialog modeless over its owner; the first show loads it.
    void Mostra();
    // Unloads the dialog as the program does it (the user's close is refused).
    void Chiudi();
    bool Caricata() const { return caricata; }
    QWidget* Proprietario() const { return proprietario; }
    void ImpostaProprietario(QWidget* p);

    bool CloseMe = true;
    int32_t MaxAdd = 0, MinAdd = 0, MaxPerc = 0, MinPerc = 0, MaxAbs = 0, MinAbs = 0;

    QLineEdit* TxtValue = nullptr;
    std::array<QRadioButton*, 3> OptTipoOper{}; // add, per cent, absolute
    // The text restored after an invalid entry.
    const QString Tag = QStringLiteral("0");

protected:
    bool event(QEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void Carica();
    void SelezionaTesto();
    bool ControllaValoreInserito(double& valore);
    void Conferma();
    void Annulla();
    void TastoSu(int codice, int shift);
    void TestoModificato(const QString& testo);

    QPointer<QWidget> proprietario;
    bool caricata = false;
    bool chiusuraDalProgramma = false;
    // Enter and Esc act on their key-up only when their key-down came to
    // this dialog: the key that closes a message box must not confirm or
    // cancel the dialog behind it.
    bool invioPremuto = false;
    bool escPremuto = false;
};

// The dialog, when created (nullptr otherwise).
FrmEnterValue* FinestraEnterValue();

// The whole protocol of a grid that asks for a value: the limits, the main
// window (the grid's window) disabled, the dialog shown, CloseMe polled every
// 100 ms, the main window enabled again and the dialog hidden 200 ms later
// (for the lambda grid the wait comes before the enable), the beep on cancel
// and the focus back to the grid for the map and lambda grids. Creates the
// dialog at its first use. Returns TipoOperazione (0: leave the grid as it
// is; otherwise apply ValoreInserito). A call while the dialog is already
// open returns 0 at once.
int32_t ChiediValore(QWidget* griglia, const SoglieValore& soglie,
                     VarianteChiamante variante = VarianteChiamante::Standard);

// The beep of a cancelled entry; tests replace it (nullptr: the default, the
// system's beep).
using FunzioneBeep = std::function<void(int hz, int ms)>;
void ImpostaBeep(FunzioneBeep beep);
void Beep(int hz, int ms);
