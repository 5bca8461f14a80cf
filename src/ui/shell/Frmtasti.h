#pragma once
// The function-key column: six buttons of one group, each selecting a page,
// two of which light up (errors present, firmware update available), and the
// yellow offline marker. The main window gives it no width, so it takes no
// room on screen; it works all the same: F2, the firmware check and the
// display refresh drive its buttons.
#include "ui/shell/LayoutPrincipale.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QToolButton;

constexpr int NumeroTasti = 6;

// The column's layout for a window w x h twips: the frame, the six buttons
// (inside the frame) and the offline marker.
struct LayoutColonnaTasti {
    RettTwips FrmLeft;
    std::array<RettTwips, NumeroTasti> OptBut;
    RettTwips TxtOffLine;
};
LayoutColonnaTasti LayoutTasti(int w, int h);

// The page each button selects, and its icon's base name under the base folder.
int PaginaDelTasto(int k);
QString IconaDelTasto(int k); // e.g. "/img/Ns"

// The light red of a lit button (&H8080FF).
inline const QColor ColoreEvidenza(0xFF, 0x80, 0x80);

class Frmtasti : public QWidget {
    Q_OBJECT
public:
    explicit Frmtasti(QWidget* parent = nullptr);
    ~Frmtasti() override;

    QLineEdit* TxtOffLine;
    QGroupBox* FrmLeft;
    std::array<QToolButton*, NumeroTasti> OptBut{};
    QButtonGroup* Gruppo;

    // -1 while the ECU runs an older firmware than the program's image.
    int16_t FlagLampeggioUpdate = 0;

    // The click of button k (the user's, or a selection by code): the tab
    // strip goes to tab 0 without selecting its page, then k's page.
    void OptBut_Click(int k);
    // Selects button k as a click does; a button already selected stays so
    // and its click does not run (as setting an option's value).
    void Seleziona(int k);
    // The selected button, -1 when none.
    int Selezionato() const;

    // Error highlight of button 5 (bit 0x10 of live field 37) and update
    // highlight of button 3 (FlagLampeggioUpdate). The colour is written
    // only when it changes.
    void VisulizzaErrori();
    void VisualizzaPdate();
    // Button captions after "[FrmTasti]" and the offline word (entry 47).
    void CaricaLingua();

    // How many times a highlight colour was written (an unchanged button is
    // never repainted).
    int ScrittureColore = 0;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Evidenzia(int k, bool acceso);
    // Loads the six icons, the large set (_32) or the small one (_16); the
    // first that cannot be read ends the loading.
    void CaricaIconeTasti(bool grandi);
    void RegistraServizi();
};
