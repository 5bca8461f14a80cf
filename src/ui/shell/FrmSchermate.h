#pragma once
// The tab strip along the top of the main window: twelve tabs in two rows of
// six; choosing a tab brings its page to the front. The tab control is drawn
// here because the stock tab bar has a single row; a change of the current
// tab made by code raises the same Click as the user's choice, on which the
// key column and F2 rely.
#include "ui/shell/TestiDisegnati.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

// -1 while a key-column button moves the tab strip to tab 0: the tab strip's
// Click then does nothing. 0 at all other times.
inline int16_t BloccaClickTab = 0;

// The page a tab selects; byte15 is byte 15 of the map parameter block (tab
// 6: line, simplified or full map). -1 for a tab without a page.
int PaginaDellaScheda(int tab, uint8_t byte15);
// The widest a tab may be on a tab strip w twips wide: a sixth of w - 600,
// down to a whole multiple of 15 twips.
int LarghezzaMassimaScheda(int w);

// A tab control with several rows of tabs. Sizes in pixels, except the
// maximum tab width (twips, as it is set).
class StrisciaSchede : public QWidget, public TestiDisegnati {
    Q_OBJECT
    Q_INTERFACES(TestiDisegnati)
public:
    explicit StrisciaSchede(QWidget* parent = nullptr);

    int Schede() const { return static_cast<int>(schede_.size()); }
    void ImpostaSchede(int numero);
    int SchedePerRiga() const { return perRiga_; }
    void ImpostaSchedePerRiga(int numero);
    QString Didascalia(int k) const;
    void ImpostaDidascalia(int k, const QString& testo);
    bool SchedaVisibile(int k) const;
    void ImpostaSchedaVisibile(int k, bool visibile);
    int LarghezzaMassimaTwips() const { return larghezzaMassima_; }
    void ImpostaLarghezzaMassimaTwips(int twips);

    // The current tab; setting another one raises Click.
    int Tab() const { return tab_; }
    void ImpostaTab(int k);

    // Where tab k is drawn (pixels, in this widget); empty for a hidden tab.
    QRect RettangoloScheda(int k) const;
    // The rows as drawn, top row first: the tabs of each row in order. The
    // row that holds the current tab is the one next to the page.
    std::vector<std::vector<int>> Righe() const;

    QSize sizeHint() const override;

    // Each shown tab's caption as it is drawn: at its font, cut short with
    // "..." where even the smallest font leaves it too wide.
    QList<TestoDisegnato> Testi() const override;

signals:
    // The current tab was chosen: by the user or changed by code.
    void Click();
    // The user clicked the tab that was already current.
    void ClickSuCorrente();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    struct Scheda {
        QString didascalia;
        bool visibile = true;
    };
    // Tab k's caption: what is drawn, where and at which font.
    TestoDisegnato TestoScheda(int k) const;
    // The next visible tab from k in direction passo, -1 when none.
    int Vicina(int k, int passo) const;

    std::vector<Scheda> schede_;
    int perRiga_ = 6;
    int larghezzaMassima_ = 0;
    int tab_ = 0;
};

class FrmSchermate : public QWidget {
    Q_OBJECT
public:
    explicit FrmSchermate(QWidget* parent = nullptr);
    ~FrmSchermate() override;

    StrisciaSchede* SSTab1;

    // Index of the first dictionary entry after "[FrmSchermate]" (language 0);
    // beyond the dictionary when the marker is missing.
    int32_t PosLingua = 0;

    // Sets PosLingua; run once, when the window is created.
    void CaricaLingua();
    // The tabs as every page selection leaves them: 12 tabs, 6 to a row,
    // these captions (tab 0 first), tab 11 hidden. The current tab is not
    // changed.
    void ImpostaSchede(const QStringList& didascalie);
    // The Click of SSTab1: selects the current tab's page unless a key-column
    // button is moving the strip (BloccaClickTab).
    void SSTab1_Click();
    // The user's click on the tab already current: the tab's page is selected
    // only when another page is in front (a key-column button leaves the strip
    // at tab 0 whatever the page). Selecting the page in front again would
    // refresh away what the fitter typed there and has not sent yet.
    void SSTab1_ClickSuCorrente();

    // True once the window has received its first key-up (which it ignores).
    bool PrimoTastoRicevuto() const { return primoTastoSu_; }

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void RegistraServizi();
    bool primoTastoSu_ = false;
};
