#pragma once
// The program's start-up sequence.
#include <QString>
#include <functional>
#include <stdexcept>

// The start-up steps, in the order they run. Each runs to its end before the
// next begins; a step that cannot go on throws ErroreAvvio (or any
// std::exception) and start-up ends there.
struct PassiAvvio {
    std::function<void()> Tavolozza;           // the colours of every window, before the first one
    std::function<void()> Locale;              // decimal separator of the user's locale
    std::function<void()> VersioneSistema;     // operating-system name
    std::function<void()> CartellaBase;        // parent of the program's folder
    std::function<void()> Percorsi;            // every data path on the base folder
    std::function<void()> CaricaFileScale;     // lines of the scale file
    std::function<void()> CartellaDati;        // "Data" created when missing
    std::function<void()> IdFirmware;          // identification record of the firmware image
    std::function<void()> ProcessoCom;         // the communication process
    std::function<void()> Dizionario;          // the language dictionary
    std::function<void()> SceltaLingua;        // language window when no language is chosen yet
    std::function<void()> TabellaMessaggi;     // message table and link settings
    std::function<void()> TabelleTipi;         // injector, sensor and scale tables
    std::function<void()> FattoriK;            // smoothing constants
    std::function<void()> PrimoAvvio;          // first-start flag
    std::function<void()> FinestraPrincipale;  // loads the main window
};

// A failure that no step handles; the text names what failed and why.
class ErroreAvvio : public std::runtime_error {
public:
    explicit ErroreAvvio(const QString& testo) : std::runtime_error(testo.toStdString()) {}
    QString Testo() const { return QString::fromStdString(what()); }
};

// The real steps of the program.
PassiAvvio PassiAvvioProgramma();

// Runs the steps in order. Returns 0 when every step ran; otherwise shows the
// failure in a box (the path and the system's error) and returns 1.
int EseguiAvvio(const PassiAvvio& passi);

// Runs the real steps and loads the main window. Returns 0 when the main
// window is up, otherwise the exit code after a fatal message.
int Main();

// The program's whole run on the application main() has made: the start-up,
// the event loop until the last window closes, then every window deleted
// with the main window, where no handler runs any more. Returns the exit
// code.
int EseguiProgramma();

// Creates "Data" under the base folder when it is missing (an existing one is
// left alone); throws ErroreAvvio naming the path and the system's error when
// it cannot be created.
void CreaCartellaDati();
