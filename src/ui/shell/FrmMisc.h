#pragma once
// The miscellaneous page: the port the program reaches the ECU through (one
// port, USB or a search of all ports), the language of the whole program,
// the configuration-file and offline buttons, and what ECU the program talks
// to (production data, program and firmware versions). A hidden developer
// panel, opened with Ctrl+Shift+Alt+X, rewrites the ECU's production data
// field by field and exports the message table.
//
// The page never talks to the link: it writes the port choice into the port
// file and raises the connection flag, and it posts the production-data write
// as a request. The connection search and the dispatcher reach the page
// through its hooks in core/Pagine.h.
#include "ui/shell/FrmMiscPorte.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FrmMisc : public QWidget {
    Q_OBJECT
public:
    explicit FrmMisc(QWidget* parent = nullptr);
    ~FrmMisc() override;

    // Port frame.
    QGroupBox* FrmCom;
    std::array<QRadioButton*, 7> OptCom;  // 0 USB, 1..6 serial ports; property "Tag" = port number, "-1" none
    QPushButton* CmdSearchCom;
    QPushButton* CmdRun;
    QPushButton* CmdReplay;
    QLabel* LblRicercaPorta;
    QLabel* LblOffline;
    QLabel* LblPlayBack;
    // Language frame.
    QGroupBox* FrmLingua;
    std::array<QRadioButton*, 9> OptLng;
    // Configuration-file frame.
    QGroupBox* Frmtasti;
    QPushButton* CmdApriTutto;
    QPushButton* CmdSave;
    QPushButton* CmdRipristinaTutto;
    QLabel* LblApri;
    QLabel* LblSalva;
    QLabel* LblRipristina;
    // Information frame and the hidden production-data panel.
    QGroupBox* FrmInfo;
    QLabel* LblInfo;
    QGroupBox* FrmLotto;
    std::array<QLabel*, 8> Label1;
    std::array<QLineEdit*, 8> Text1;
    QPushButton* CmdExport;

    // Index of "[FrmMisc]" among the entries of language 0 (0 until found).
    int OffsetLinguaMisc = 0;
    // Set while the page itself checks options or fills the production
    // fields: those changes are not the user's.
    bool AggiornamentoInCorso = false;
    // A production field's text when it got the focus, and its last text
    // that read as a number.
    QString TestoIniziale;
    QString TestoValido;

    // Says whether a port exists; replaceable (tests).
    SondaPorta Sonda;
    // Asks for the export file; an empty path cancels. Replaceable (tests).
    std::function<QString()> ScegliFileExport;
    // The vehicle archive dialog (mode from ModoArchivio) and the template
    // choice, both modal; their results are the globals of files/Archivio.h.
    // Replaceable (tests).
    std::function<void()> MostraArchivio;
    std::function<void()> MostraSelezAlim;

    // Captions of the page in the current language.
    void CaricaLingua();
    // Rebuilds the port options (at the start of every connection search).
    void ElencaPorteDisponibili(bool elencaSoloUsb);
    // Checks the option of the port in use; a negative number changes nothing.
    void SettaPortaDiComunicazione(int32_t qualeCom);
    // One option per dictionary language (the first nine), the current one checked.
    void ElencaSelezionaLingue();
    // The information text and the production fields from the message table.
    void VisualizzaDatiCentralina(const QByteArray& firmware, const QByteArray& firmwareFile);
    // The page's key-up: the developer chord, then the shared F2 handler.
    void Form_KeyUp(int codice, int shift);

    // Text at `offset` after "[FrmMisc]" in the current language; empty when
    // the dictionary lacks the marker.
    QString TestoMisc(int offset) const;

protected:
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void CreaControlli();
    void RegistraServizi();
    void Form_Resize();
    void ApplicaCarattere();
    bool OptCom_MouseDown(int indice);
    void CmdSearchCom_Click();
    void OptLng_Click(int indice);
    void CmdExport_Click();
    void CmdSave_Click();
    void CmdApriTutto_Click();
    void CmdRipristinaTutto_Click();
    void CmdRun_Click();
    void CmdReplay_Click();
    bool SlotOccupato();
    bool Text1_Evento(int indice, QEvent* evento);
    void Text1_Invio(int indice);
    void SfondoCampo(int indice, bool modificato);
    // The field shows the value of the ECU's data the program holds again.
    void RimettiCampo(int indice);
    // The production fields offered only while an ECU answers.
    void AbilitaProduzione();
    bool ScriviSceltaPorta(const QByteArray& riga);
    void CambiaSelezione(QButtonGroup* gruppo, const std::function<bool(int)>& selezionata);

    QButtonGroup* gruppoCom;
    QButtonGroup* gruppoLng;
    bool marcatoreTrovato = false;
};
