#pragma once
// The general page: on the left one row per injector with its petrol and gas
// times and a double bar, on the right the fourteen-row state list of the ECU
// and the errors and service buttons. It only reads the message table; the
// main window's display timer refreshes it, its buttons and keys reach the
// rest of the program through the hook table (core/Pagine.h).
#include "ui/live/BarreIniettori.h"
#include "ui/live/LayoutGenerale.h"

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The system button-face colour, as a back colour value.
inline constexpr uint32_t ColoreFacciaPulsante = 0x8000000F;
inline constexpr uint32_t ColoreRossoBGR = 0xFF;
inline constexpr uint32_t ColoreVerdeBGR = 0xC000;

// Index of each state row in the list, top to bottom.
enum RigaStato : int {
    RigaCom, RigaKey, RigaEv1, RigaEv2, RigaAlim, RigaEcu, RigaEmuLambda, RigaStatoObd,
    RigaAdatta, RigaComp, RigaMaxPwr, RigaMinPwr, RigaContrib, RigaTempDown,
};

// Entries of the "[Testi]" section that name a row of the car's state
// without a state, while no reading of the ECU is fresh.
inline constexpr int VoceQuadroSenzaLettura = 47;
inline constexpr int VoceSerbatoioSenzaLettura = 48;
inline constexpr int VoceRiduttoreSenzaLettura = 49;
inline constexpr int VoceAlimentazioneSenzaLettura = 50;
inline constexpr int VoceCommutazioneSenzaLettura = 51;
inline constexpr int VoceObdSenzaLettura = 65;
// The first row while an ECU is connected but no reading of it is fresh (a
// box or a long operation holds the cycle): "ECU not connected" would not be
// true then.
inline constexpr int VoceCentralinaSenzaLettura = 64;

class FrmGenerale : public QWidget {
    Q_OBJECT
public:
    explicit FrmGenerale(QWidget* parent = nullptr);
    ~FrmGenerale() override;

    // Refreshes the state list and the two buttons' colours from the current
    // message values (the display timer, while page 0, 11 or 21 is in front).
    void AggiornaStatoEcu();
    // Fixed captions and the bar-type list, in the current language.
    void CaricaLingua_Gen();
    // Rewrites and redraws every injector row in use (the display timer).
    void VisualizzazioneBarreTempoInj();
    // Draws the double bar of one row into a bar picture.
    void DisegnaBarra_2(PctBarra* pct, int lBenz, const ColoriMezzaBarra& cBenz, int mBenz, int lGas,
                        const ColoriMezzaBarra& cGas, int mGas);
    // The page's key-up: the developer chord, then F2.
    void TastoSu(int codice, int shift);
    // Lays the page out from its size (the resize event runs it).
    void Form_Resize();

    // Text N of the page's dictionary section, current language.
    QString Testo(int n) const;
    // The back colour of a button as the refresh sees it (&HBBGGRR or
    // ColoreFacciaPulsante); setting it repaints the button.
    uint32_t ColoreSfondo(const QPushButton* pulsante) const;
    void ImpostaColoreSfondo(QPushButton* pulsante, uint32_t colore);

    // Bar area.
    QGroupBox* FrmInjBar = nullptr;
    std::array<QLabel*, RigheIniettori + 1> LblInjNum{};
    std::array<QLabel*, RigheIniettori + 1> LblInjTime{};
    std::array<QLabel*, RigheIniettori> LblInjTimeG{};
    std::array<PctBarra*, RigheIniettori> PctInjLoad{};
    std::array<QLineEdit*, RigheIniettori> LblInjLoad{};
    QComboBox* CmbSelzTipoBarre = nullptr;

    // State list.
    QGroupBox* FrmStatus = nullptr;
    std::array<QLabel*, RigheStato> Img{};
    std::array<QLabel*, RigheStato> Lbl{};
    QPushButton* CmdErrori = nullptr;
    QLabel* LblErrori = nullptr;
    QPushButton* CmdTimer = nullptr;
    QLabel* LblTimer = nullptr;
    QLabel* ImgOn = nullptr;
    QLabel* ImgOff = nullptr;
    QLabel* ImgPred = nullptr;

    // Per row: length and smoothed marker of each half bar, twips.
    std::array<int32_t, RigheIniettori> LungBarraBenz{}, MarcaBenz{}, LungBarraGas{}, MarcaGas{};
    GeometriaBarra Barra;
    // Pictures assigned to the state icons by the refresh so far.
    int AssegnazioniImmagini = 0;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void CreaControlli();
    void RegistraServizi();
    void Carica();
    void CmbSelzTipoBarre_Click();
    void SelezionaTipoBarre(int indice);
    // Shows the picture on the icon unless the icon already shows that very picture.
    void ImpostaImmagine(int riga, const QPixmap& immagine);
    void ImpostaVisibile(int riga, bool visibile, bool soloSeDiversa);
    QString VoceListaObd(int voce) const;
    QString Testo(int n, int lingua) const;
    void AllineaTestiAlleIcone();
    // The layout; with soloRigheIniettori only the injector rows and the bar
    // geometry, fonts untouched.
    void Disponi(bool soloRigheIniettori);

    int baseDizionario = 0;
    std::optional<int32_t> cilindriDisposti; // the cylinder count of the last layout
    std::array<uint32_t, 2> coloriPulsanti{ColoreFacciaPulsante, ColoreVerdeBGR};
};
