#pragma once
// The firmware page (page 13): the ECU's firmware version beside the
// carried image's, the update offered or required, and the update run from
// its Ok button. The page draws and reacts; the update itself lives in
// maintenance/AggiornamentoFirmware.h.
#include "maintenance/AggiornamentoFirmware.h"

#include <QRect>
#include <QWidget>
#include <map>

class QLabel;
class QPushButton;

// Where the controls go, in twips, for a page of W × H twips.
std::map<QString, QRect> CalcolaLayoutFirmware(int larghezza, int altezza);

class FrmFirmware : public QWidget {
    Q_OBJECT
public:
    explicit FrmFirmware(QWidget* parent = nullptr);
    ~FrmFirmware() override;

    void CaricaLingua();
    void CaricaVersioneCentralina(const QByteArray& ecu, const QByteArray& immagine);
    void CmdUpdate_Click();
    void CmdOk_Click();
    void CmdCancel_Click();
    // A lock with no enabled way on (offline, the line lost, Update off)
    // is released: the fitter is never held on the page without a button.
    void ControllaUscita();
    bool NavigazioneLibera() const { return navigazioneLibera; }

    QLabel* LblRelEcu = nullptr;
    QLabel* LblRelEcu_Val = nullptr;
    QLabel* LblRelFle = nullptr;
    QLabel* LblRelFle_Val = nullptr;
    QPushButton* CmdUpdate = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCancel = nullptr;
    QLabel* LblMsg = nullptr;
    QLabel* LblBackBar = nullptr;
    QWidget* ShpBarUpDate = nullptr;

    // The last decision of the version check, and of the update.
    const DecisioneVersione& Decisione() const { return decisione; }
    const EsitoAggiornamento& UltimoEsito() const { return esito; }
    // ShpBarUpDate's width in twips (the progress).
    int LarghezzaBarraTwips() const { return larghezzaBarra; }

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;

private:
    void Disponi();
    void Navigazione(bool libera);
    void ImpostaBarra(int twips);

    DecisioneVersione decisione;
    EsitoAggiornamento esito;
    int larghezzaBarra = 45;
    bool navigazioneLibera = true;
};
