#pragma once
// The OBD page (left half of page 19): the OBD settings (kind, protocol,
// management mode, second bank, warning-lamp switch-off), Connect and Stop,
// and the live values of the car's petrol ECU read through the gas ECU
// (answering units, protocol, address, fuel-system status of both banks,
// the four fuel trims) with the OBD average on its bar against the target
// band.
//
// A user action only marks its control; the 100 ms refresh serves the first
// marked control of a fixed order as one request while the request slot is
// free. Setting the controls from the ECU's values never marks them
// (BloccoClickObd).
#include "ui/obd/FrmObdLayout.h"
#include "ui/obd/ImmagineConnettoreObd.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <map>

class BarraMediaObd;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class FrmObd : public QWidget {
    Q_OBJECT
public:
    explicit FrmObd(QWidget* parent = nullptr);
    ~FrmObd() override;

    // Load: captions and lists, the protocol list from the scale file.
    Q_INVOKABLE void Carica();
    void CaricaLingua();
    // The 100 ms refresh: serves at most one mark, then the live values.
    void AggiornaVisualizzazione();
    // Every settings control from the messages.
    void AggiornaSelezioniObd();
    // The live half from the messages.
    void AggiornaParametriObd();

    // Marks: changed by the user, waiting to become a request.
    struct Marche {
        bool ChkSpegnispia = false, CmdRunObd = false, CmdStopObd = false, CmbAbilObd = false, CmbGestObd = false,
             ChkBankB2 = false, CmbTipoObd = false;
    } marche;
    // The message-12 fields the marked controls ask for (field -> value);
    // built into one edit list when request 21 is served.
    std::map<int, int32_t> campi12;
    // The management mode the list asks for (message 14 field 0).
    int32_t gestioneScelta = 0;
    bool BloccoClickObd = false;

    // --- controls -----------------------------------------------------------
    QGroupBox *FrmInfo, *FrmPid;
    QLabel *LblTipoObd, *LblAbilObd, *LblGestObd, *LblNumEcuObd;
    QComboBox *CmbTipoObd, *CmbAbilObd, *CmbGestObd;
    QPushButton *CmdRunObd, *CmdStopObd, *CmdMappetta;
    QCheckBox *ChkSpegnispia, *ChkBankB2;
    std::array<ImmagineConnettoreObd*, 2> ImgObd;
    QLabel *LblStatusB1, *LblStatusB2, *LblPidVal03_B1, *LblPidVal03_B2, *LblPidVal06, *LblPidVal07, *LblPidVal08,
        *LblPidVal09, *LblShortTerm, *LblLongTerm, *LblMediaObd, *LblmediaTitolo;
    std::array<QLabel*, 5> LblObdValMedio;
    BarraMediaObd* ShpBack;
    // The text shown before " - - " when no unit answers.
    QString TestoNessunaCentralina;

    // State of the drawn scale and marker.
    int TagTarget = -1;        // target byte of the drawn scale
    int TagSemiampiezza = -1;  // band half width of the drawn scale
    QString TagMarcatore;      // the average text the marker was placed for
    bool marcatoreScaduto = true;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void ClickSpegnispia();
    void ClickBankB2();
    void ClickTipoObd(int indice);
    void ClickGestObd(int indice);
    void ClickAbilObd(int indice);
    void RichiediAbilitazioneObd();
    // The kind list shows the kind the program holds.
    void MostraTipoObd();
    void VerificaProtocolloObd();
    void ServiMessaggio12();
    void Disponi();
    void DisponiStatoObd();
    void AdattaDidascalieBanco();
    void DisegnaScalaMediaObd(bool forza = false);
    void DisegnaPuntoMediaObd();

    LayoutDatiObd datiLayout;
    int sinistraCmdMappetta = 0;
    bool protocolloForzatoVisto = false;    // the forced-protocol condition was seen
    bool protocolloForzatoInviato = false;  // its write is on its way
    bool azzeramento25Visto = false;        // the switch-off clear was asked for this condition
};
