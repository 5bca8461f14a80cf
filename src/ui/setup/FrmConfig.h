#pragma once
// The vehicle configuration page (page 2): every installation setting as a
// captioned drop-down list in two columns, the buttons to the injector,
// level and sequence pop-ups, the changeover-delay table and the hidden
// panel of raw flag bits.
//
// Every setting is written as soon as the user picks it: the control builds
// the edits of its message and posts one request (ScriviScelta below). The
// page never shows a value it made up: AggiornaSelezioni sets every control
// from the decoded messages, in one fixed order of steps.
#include "core/Messaggio.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

// The index of the first item whose text, read as a number in the user's
// locale, is at or above `valore`; an item that is no number is taken when
// the scan reaches it; -1 when the scan passes the last item (or there is
// none).
int IndicePrimoAlmeno(const QStringList& voci, double valore);
// The items of a list.
QStringList VociLista(const QComboBox* lista);

class FrmConfig : public QWidget {
    Q_OBJECT
public:
    explicit FrmConfig(QWidget* parent = nullptr);
    ~FrmConfig() override;

    // Load of the page: captions, lists, delay presentation, the delay
    // grid's row titles (these only here: a language change leaves them).
    // No selection until the first refresh.
    Q_INVOKABLE void Carica();
    // Captions in the current language.
    void CaricaLingua();
    // Fills every list (selects nothing but the delay table's reference pair).
    void RiempiCmbSwtch(const QStringList& righe);
    // Sets every control from the message values, with the click handlers
    // turned away (AggiornamentoInCorso).
    void AggiornaSelezioni();
    // Delay presentation: the single list or the table button.
    void AbilitaTabellaRitardi();
    // The key-up of the page: F2 to the shared handler, the hidden panel chord.
    void TastoSu(int codice, int shift);

    // The steps of the refresh, in the order the page sets its controls.
    // Each setting puts its own step in its slot; an empty slot is passed.
    enum PassoAggiornamento : int {
        PassoNumCilindri,
        PassoSwtchRpm,
        PassoSwtchTemp,
        PassoSwtchForce,
        PassoSwitchSovrap,
        PassoTempoSeqInj,
        PassoRitardi,          // delay grid and single delay list
        PassoswitchDir,
        PassoSwtchIsteresi,
        PassoNumBobineFiloRpm, // with the visibility of the coil and factor rows
        PassoServiziEmergenza,
        PassoFattorex1x2,
        PassoTempoAutoCalda,
        PassoTipoLev,
        PassoTipoInj,
        PassoMinOn,
        PassoTurbo,
        PassoFineGas,
        PassoSwtchBarDelayPress,
        PassoTipoSensTempMap,
        PassoPannello,         // the 24 flag boxes
        PassoMonoFuel,
        PassoSogliaTensRpm,
        PassoConfSistema,      // template lists
        PassoMinTempGas,       // with its delta
        PassoStatoAnticipo,
        NumeroPassi
    };
    std::array<std::function<void()>, NumeroPassi> PassiAggiornamento;

    // One user's choice of a setting: the edits of one message and the write
    // request that carries them.
    struct Scrittura {
        int messaggio = 0;      // 2, 3 or 15; -1: the request carries no edit list
        int32_t codice = 0;     // the request
        ListaModifiche modifiche;
        // A second message written by the same request (the injector type
        // writes 3 and 15); -1: none.
        int secondoMessaggio = -1;
        ListaModifiche secondeModifiche;
        // Further data of the request (a prepared message, a file path),
        // stored only when the slot takes the request.
        std::function<void()> dati;
        // A request the slot does not take refreshes the page instead of
        // only putting the list back (the user has been asked meanwhile).
        bool aggiornaSeNonPresa = false;
    };
    static Scrittura NuovaScrittura(int messaggio, int32_t codice, ListaModifiche modifiche)
    {
        Scrittura s;
        s.messaggio = messaggio;
        s.codice = codice;
        s.modifiche = std::move(modifiche);
        return s;
    }
    // Builds the write of a list's chosen item; no value: the handler refused
    // (it has said why, or it had nothing to write).
    using GestoreScelta = std::function<std::optional<Scrittura>(int indice)>;
    // Makes `lista` a setting list: the user's pick (activated) runs the
    // write-on-click protocol with the handler's edits; `didascalia` is the
    // setting's caption shown when a value is refused. A list has one
    // handler: a second call replaces the first.
    void CollegaLista(QComboBox* lista, QLabel* didascalia, GestoreScelta gestore);
    // The write-on-click protocol: refused while a refresh runs or a request
    // is pending; refused when an edit does not fit its field (the box says
    // which); otherwise the edit list is re-created and the request posted
    // with the busy indicator. True when the request was taken; on false the
    // caller puts its control back.
    bool ScriviScelta(const Scrittura& s, const QString& voce, const QString& impostazione);

    // Full path of the template the list shows; empty without a selection.
    QString PercorsoConfSistema() const;
    // The advanced-sequence box: "ON" on opaque green, or "OFF" on no
    // background, the text centred on the box.
    void MostraStatoAnticipo(bool anticipato);

    // Page state.
    bool AggiornamentoInCorso = false;
    QString VoceSogliaTensRpm0, VoceSogliaTensRpm1;
    int32_t IdConfigurazioneLetto = -1;
    // True while a plus or minus key held in the delay grid keeps stepping.
    bool TastoPremuto = false;

    // --- controls -----------------------------------------------------------
    // Setting lists.
    QComboBox *CmbNumCilindri, *CmbSwtchRpm, *CmbSwtchTemp, *CmbSwtchForce, *CmbSwitchSovrap,
        *CmbTempoSeqInj, *CmbSwtchRitardo, *CmbswitchDir, *CmbSwtchIsteresi, *CmbNumBobine, *CmbFiloRpm,
        *CmbServizi, *CmbEmergenza, *CmbFattorex1x2, *CmbTempoAutoCalda, *CmbTipoLev, *CmbTipoInj,
        *CmbMinOn, *CmbTurbo, *CmbFineGas, *CmbSwtchBar, *CmbSwtchDelayPress, *CmbTipoSensTemp,
        *CmbTipoSensMap, *CmbMonoFuel, *CmbSogliaTensRpm, *CmbConfSistema, *CmbMinTempGas,
        *CmbDeltaMinTempGas;
    // Never shown: the delay table's reference pair; two lists of the design.
    QComboBox *CmbTempZero, *CmbSens, *CmbTipoAlim;
    // Captions and headings.
    QLabel *LblServizi, *LblFiloRpm, *LblNumBobine, *LblFattorex1x2, *LblEmergenza, *LblSwtchRpm,
        *LblSwtchRitardo, *LblSwtchTemp, *LblSwtchForce, *LblSwitchSovra, *LblTempoSeqInj, *LblDirSwtich,
        *LblIsteresi, *LblTempoAutoCalda, *LblCommutazione, *LblNumCilindri, *LblIniettore, *LblTipoInj,
        *LblSens, *LblTipoAlim, *LblMinOn, *LblTurbo, *LblManagGas, *LblFineGas, *LblSwtchBar,
        *LblSwtchDelayPress, *LblExpert, *LblTipoSensMap, *LblTipoSensTemp, *LblLivello, *LblTipoLev,
        *LblSogliaTensRpm, *LblAnticipo, *LblMonoFuel, *LblConfSistema, *LblMinTempGas,
        *LblDeltaMinTempGas;
    // Advanced-sequence status: the box and its ON/OFF text.
    QLabel *LblStatoAnticipoB, *LblStatoAnticipoVal;
    // Buttons.
    QPushButton *CmdTipoInj, *CmdTipoLev, *CmdSeqInj, *CmdSwtchRitardo;
    // Delay table.
    QFrame* FrmRitardoCommutazione;
    QTableWidget* GrdTemp;
    // Hidden flag panel.
    QFrame* Frame1;
    std::array<QCheckBox*, 8> Check3{}; // message 2 field 2
    std::array<QCheckBox*, 8> Check2{}; // message 3 field 33
    std::array<QCheckBox*, 8> Check4{}; // message 3 field 49
    QLabel* Label1;
    QComboBox* CmbConfSistemaId;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void ClickCasella(int gruppo, int indice);
    void AggiornaPannello();
    void AggiornaConfSistema();
    void RiempiConfigurazioni();
    void Disponi();
    // The hidden flag panel where it hides no text of the page.
    void SpostaFrame1();
    void RicordaIndici();
    void RimettiLista(QComboBox* lista);

    // The settings of the engine-speed signal, the injector, the sensors,
    // fuel and services, and the template (their writes and refresh steps).
    void CollegaImpostazioni();
    // The changeover and gas-end settings (their writes and refresh steps).
    void CollegaCommutazione();
    // The delay table: refresh from message 6, the write of the whole table
    // (request 14, only when the slot is free; otherwise the table shows
    // message 6 again), the single list, the held plus and minus keys, Enter.
    // `ogniRitardo`: every pair takes its delay cell, as the single list asks.
    void AggiornaRitardi();
    bool ScriviTabellaRitardi(bool ogniRitardo = false);
    void SceltaRitardoUnico(int indice);
    bool FiltroGrigliaRitardi(QEvent* evento);
    void VariaCella(bool piu, bool dieci);
    void InserisciRitardo();
    void EvidenziaCella();
    void RipristinaCella();
    std::optional<Scrittura> SceltaNumCilindri(int indice);
    std::optional<Scrittura> SceltaFiloRpm(int indice);
    std::optional<Scrittura> SceltaTipoInj(int indice);
    std::optional<Scrittura> SceltaConfSistema(int indice);
    // The speed of the threshold list for the coil (ridotta) and factor
    // writes; no value: refused (the box has said why).
    std::optional<int32_t> VelocitaSoglia(bool ridotta);
    // The rpm-wire choice and the four rows it shows, as the refresh sets them.
    void MostraFiloRpm(bool senzaFilo);
    void AggiornaStatoAnticipo();
    void AggiornaMinTempGas();
    void AggiornaTipiSensori();

    QStringList percorsiConfigurazioni; // full path of each template item
    std::map<QComboBox*, QMetaObject::Connection> collegamenti; // the handler of each setting list

    std::vector<QComboBox*> listeImpostazioni; // every list the user can pick from
    std::vector<int> indiciMostrati;            // their index as the page last set it
};
