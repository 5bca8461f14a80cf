#pragma once
// The lambda page (page 17): the probe preset, the kind of each probe, the
// emulation switch with its activation delay and filter, the four output
// levels and the 4 x 12 emulation table with its rpm and load axes.
//
// Every pick is written at once: the list builds the edits of its message
// and posts one request; the page shows nothing it made up. AggiornaSelezioni
// sets every control from the messages after each read, write and page
// change, with the list handlers turned away (BloccaEventi).
#include "core/Messaggio.h"
#include "ui/lambda/CalcoliLambda.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimer;

class FrmConfLambda : public QWidget {
    Q_OBJECT
public:
    explicit FrmConfLambda(QWidget* parent = nullptr);
    ~FrmConfLambda() override;

    // Load of the page: captions, lists, grids. No selection until the
    // first refresh.
    Q_INVOKABLE void Carica();
    // Captions in the current language.
    void CaricaLingua();
    // Fills the six lists from the scale-file lines and the dictionary;
    // every list is left without a selection.
    void RiempiCmbSwtch(const QStringList& righe);
    // Sets every settings control from the message values.
    void AggiornaSelezioni();
    // Sizes and places the four grids inside the table frame.
    void DimensionaGriglie();

    // The live part of the display tick: the two emulated outputs while the
    // emulation runs, and the marker over the cell the engine is in.
    void AggiornaVisualizzazioniLambda();

    // One step of the key held on a data grid; the pace timer ("TimerPassi",
    // 250 ms on the axes, 150 ms on the table) calls it after the first.
    void PassoTastoPremuto();

    // The table's display mode: "1" offsets around 127, "0" volts.
    QString TagGrdEmul() const;
    void ImpostaTagGrdEmul(const QString& tag);

    // True while the page writes its own controls: the handlers do nothing.
    bool BloccaEventi = false;
    int NumRighe = 4;
    int NumColonne = 12;
    // True while a plus or minus key held on a data grid steps its cells.
    bool TastoPremuto = false;
    bool BloccaEvidenziazione = false;
    // The level a box showed when it got the focus, or the last committed.
    double LivelloPrecedente = 0;

    // --- controls -----------------------------------------------------------
    QComboBox *CmbSondaSel, *CmbAbilEmula, *CmbSonda1, *CmbSonda2, *CmbRitardo, *CmbFiltro;
    QLabel *LblTipoSonda, *LblAbilEmula, *LblSonda1, *LblSonda2, *LblRitardo, *LblFiltro, *LblAnte, *LblPost,
        *LblEmulLevAlto, *LblEmulLevBasso, *LblTabSoglie, *LblAdatAttiva, *LblLambdaOut1, *LblLambdaOut2;
    QLineEdit *TxtEmulLevAltoAnte, *TxtEmulLevBassoAnte, *TxtEmulLevAltoPost, *TxtEmulLevBassoPost, *TxtLambdaOut1,
        *TxtLambdaOut2;
    QTableWidget *GrdEmul, *GrdRpm, *GrdBar, *GrdTitolo;
    QLabel* PctGrdLambda; // the operating-cell marker, over the table's cells

protected:
    void resizeEvent(QResizeEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void ClickAbilEmula(int indice);
    void ClickRitardo(int indice);
    void ClickFiltro(int indice);
    void ClickSonda1(int indice);
    void ClickSonda2(int indice);
    void ClickSondaSel(int indice);
    // Posts the edits of one message with its request when the values fit
    // their fields (the box says which did not). True: taken.
    bool Scrivi(int messaggio, const ListaModifiche& modifiche, int32_t richiesta, QComboBox* lista,
                QLabel* didascalia, int indice);
    // A pick of one of the two lists that share field 70 (second probe and
    // filter): the list's bits merged into the field as the ECU holds it.
    void ScriviCampo70(int32_t (*unisci)(int32_t campo70, int indice), QComboBox* lista, QLabel* didascalia,
                       int indice);
    // True while a pick must do nothing: the page is filling or refreshing
    // its controls, or a request is pending.
    bool Bloccato() const;
    void Disponi();

    // Grids: highlight, held keys, the value window.
    void EvidenziaCella(QTableWidget* g);
    void RipristinaColoriGriglia(QTableWidget* g);
    bool TastoGriglia(QTableWidget* g, QKeyEvent* e, bool premuto);
    void FinePassi();
    void ChiediValoreTabella();
    QStringList CelleTabella() const;
    // Level boxes.
    bool TastoLivello(QLineEdit* b, QKeyEvent* e);
    void NormalizzaSeparatoreBox(QLineEdit* b);
    bool ControllaLivello(QLineEdit* b);
    void ConfermaLivello(QLineEdit* b);
    void ColoraLivelloInModifica(QLineEdit* b);
    void ColoraLivelloNormale(QLineEdit* b);
    // The four level boxes: high and low front, high and low rear.
    std::array<QLineEdit*, 4> Livelli() const
    {
        return {TxtEmulLevAltoAnte, TxtEmulLevBassoAnte, TxtEmulLevAltoPost, TxtEmulLevBassoPost};
    }

    QTimer* timerPassi;
    QTableWidget* grigliaPassi = nullptr; // the grid a held key steps
    bool passoSu = true, passoGrande = false;
    int passiFatti = 0;
    LimitiAsse limitiPassi; // axis limits, read once per hold

    bool avvisoFiltroDato = false; // the over-long filter list was reported once
};
