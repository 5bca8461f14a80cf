#pragma once
// The logger's eight channels, their setup file "\lng\OsciSetUp.ini" and the
// signal list "\lng\OsciList.ini". No widgets: the logger page, the trace
// reader and the tests share these.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

inline constexpr int NumeroCanaliLogger = 8;

struct CanaleLogger {
    int32_t Id = 0;
    int32_t Campo = 0;       // field of the live block the channel shows
    bool Visibile = true;
    uint32_t Colore = 0;     // &H00BBGGRR (red in the low byte)
    int32_t Offset = 0;      // base line, per cent of the chart height from the top
    int32_t Zoom = 100;      // thousandths: a raw value v is Zoom * v / 1000 twips high
    float Scala = 0;         // raw value -> shown unit (1 / the list's divisor)
    QString Unita;
    QString NomeSegnale;
};

struct SegnaleLogger {
    QString Nomi;            // one name per language, separated by ","
    int32_t Campo = 0;
    float Scala = 1;
    QString Unita;
};

using TabellaCanali = std::array<CanaleLogger, NumeroCanaliLogger>;

// The channels the program ships ("\lng\OsciSetUp.ini" as installed): a
// fitter without a setup file still sees coloured, spread traces.
TabellaCanali CanaliPredefiniti();

// Result of reading the setup file.
struct LetturaSetup {
    bool trovato = false;    // the file exists and was read
    int sezioni = 0;         // "[Var]" sections found (only the first 8 are used)
};

// Reads the setup file into the table. A missing file leaves the table as it
// is; with fewer than eight sections the remaining channels take the shipped
// defaults; a value that is not a whole number reads as 0; a visibility other
// than "-1" reads as hidden.
LetturaSetup LeggiSetupCanali(const QString& path, TabellaCanali& canali);
// Same, from the file's bytes.
LetturaSetup LeggiSetupCanaliDaTesto(const QByteArray& testo, TabellaCanali& canali);
// The whole setup file as written (CR LF, one blank around each number).
QByteArray TestoSetupCanali(const TabellaCanali& canali);
// Writes the setup file whole; false when it cannot be written (the file on
// disk is then left as it was).
bool SalvaSetupCanali(const QString& path, const TabellaCanali& canali);

// Reads the signal list. A missing file gives an empty list. A record cut
// short by the end of the file is dropped; a field that is not a whole number
// reads as 0; a divisor of 0 or not a number gives scale 1 (the raw value);
// the divisor is read with "." or "," as decimal separator.
std::vector<SegnaleLogger> LeggiListaSegnali(const QString& path);
std::vector<SegnaleLogger> LeggiListaSegnaliDaTesto(const QByteArray& testo);

// The signal's name in a language (item `lingua` of Nomi, from 0); empty when
// Nomi holds fewer names or the language is negative.
QString EstraiNomeSegnale(const SegnaleLogger& segnale, int lingua);

// Every channel whose field a signal carries takes that signal's scale, unit
// and name in the language; with several such signals the last one wins;
// with none the channel keeps its own.
void ApplicaListaSegnali(TabellaCanali& canali, const std::vector<SegnaleLogger>& segnali, int lingua);

// A language change: every channel takes, in `lingua`, the name of the
// signal of its field whose name in `linguaPrima` it shows (of two such the
// last), or else the name of the last signal of its field; a channel whose
// field no signal carries keeps its name. Scale and unit stay.
void RinominaCanali(TabellaCanali& canali, const std::vector<SegnaleLogger>& segnali, int linguaPrima, int lingua);
