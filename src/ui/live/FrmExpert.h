#pragma once
// The raw live-data window for developers: every field of the live message by
// its name and its decoded value, one line a field, rewritten by the display
// timer while the window is open. STOP freezes the text so that it can be
// scrolled, selected and copied. It is opened by a key chord on the general
// page, stands where it covers none of the main window's controls
// (PostoDatiLive, ui/shell/PostoFinestre.h) and is unloaded by any close.
#include "core/Pagine.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QPlainTextEdit;
class QPushButton;

// FinestraExpertAperta (core/Pagine.h): -1 while the window is open, 0
// otherwise; the display timer refreshes the window only while it is -1.

// The window's text for the values of the live message: one line per field
// in the window's order ("RIS_INJ_N0: " with field 7 first, "TAB_Y: " with
// field 51 last), joined by CR LF without one after the last line. A field
// that the message lacks leaves its line out. Values that are not valid now
// read " - - " after their name.
QString TestoDatiLive(const std::vector<int32_t>& valori, bool validi = true);

class FrmExpert : public QWidget {
    Q_OBJECT
public:
    // Loads the window: a tool window over its owner, placed by Colloca.
    // Deleted when closed.
    explicit FrmExpert(QWidget* proprietario = nullptr);
    ~FrmExpert() override;

    // Rewrites the text from the live message unless STOP is down.
    void AggiornaValori();

    QPushButton* Check1 = nullptr; // STOP, push-button style; down = frozen
    QPlainTextEdit* Text1 = nullptr;

    // The title and STOP's caption in the current language (the field names
    // are the firmware's own and stay as they are).
    void CaricaLingua();

    // Places the window for the main window `proprietario` (PostoDatiLive):
    // beside it where the screen has room, else at the right edge of its
    // page area, from the page's top to its foot.
    void Colloca(QWidget* proprietario);

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void moveEvent(QMoveEvent* evento) override;

private:
    void Carica(QWidget* proprietario);

    QPointer<QWidget> posatoPer; // the main window it was placed for
    bool corniceNota = true;     // placed with its own frame, not a guess
};

// The window while it is loaded, nullptr otherwise.
FrmExpert* FinestraDatiLive();
// Opens the window: loads it when it is not loaded, then shows it modeless
// (an open window keeps its place and its STOP state).
FrmExpert* ApriFrmExpert(QWidget* proprietario);
