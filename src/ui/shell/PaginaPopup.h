#pragma once
// A pop-up page: a child window of the main window's client area with a fixed
// single border, a caption row and a close box, shown over the page below it.
// While it is shown the main pages are locked (AbilitaDisabilitaForm(false));
// its close handler gives them back. A close from the close box only hides
// the page (the instance lives until the program ends); the program's close
// (shut-down) lets it go.
//
// Pop-up pages derive from this class and put their controls into
// Contenuto(); a page with a close rule of its own overrides QueryUnload.
#include <QRect>
#include <QWidget>

class QLabel;

// Where a pop-up of the wanted place and size goes so that it stays inside
// the page area: no larger than the area, moved in by as little as needed.
// An empty area leaves the pop-up as wanted.
QRect DentroPagina(const QRect& voluto, const QRect& pagina);
class QToolButton;

class PaginaPopup : public QWidget {
    Q_OBJECT
public:
    explicit PaginaPopup(QWidget* parent = nullptr);

    // Where the page's controls go (below the caption row, inside the border).
    QWidget* Contenuto() const { return contenuto; }
    // The close box, as the user clicks it.
    QToolButton* CmdChiudi() const { return chiudi; }
    // Height of the caption row and width of the border, in pixels.
    static constexpr int AltezzaTitolo = 20;
    static constexpr int Bordo = 1;

    // The user's close (the close box): the page decides in QueryUnload.
    void ChiudiDallUtente();

protected:
    // Runs on every close. daUtente: the close box; otherwise the program
    // closes (shut-down). Returns true to keep the page open (cancel).
    // The default: the main pages are enabled again; the user's close hides
    // the page instead of closing it.
    virtual bool QueryUnload(bool daUtente);

    void showEvent(QShowEvent* evento) override;
    void moveEvent(QMoveEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    // The pop-up is kept inside the page area (the general page's rectangle,
    // which every page fills) at its own size, or smaller while the area is
    // smaller; it takes its own size back when the area grows again.
    void TieniNellaPagina();

    QLabel* titolo;
    QToolButton* chiudi;
    QWidget* contenuto;
    bool chiusuraUtente = false;
    QSize dimensioneVoluta;
    bool adattando = false;
};
