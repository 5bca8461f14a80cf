#pragma once
// Page selection: one page at a time is in front. A page is a number; the
// selection records it in SchedaCorrente, rebuilds the tab captions, shows
// the windows of the page with the calls that fill them, hides the windows
// of every other page and hides the busy indicator. It is the only way to
// change the page in front.
#include <QStringList>
#include <cstdint>

enum IdSchede : int32_t {
    SchedaGenerale = 0,
    SchedaLogger = 1,
    SchedaConfigurazione = 2,
    SchedaIniettori = 3,
    SchedaLivello = 4,
    SchedaTaratura = 5,
    SchedaRetta = 6,
    SchedaCompensazioni = 8,
    SchedaMisc = 10,
    SchedaErrori = 11,
    SchedaMatrice = 12,
    SchedaFirmware = 13,
    SchedaLambda = 17,
    SchedaMappeAdattive = 18,
    SchedaObd = 19,
    SchedaParametri = 20,
    SchedaService = 21,
    SchedaSequenza = 22,
    SchedaMatriceSemplice = 23,
};

// The tab strip's section marker in the dictionary.
inline const QString MarcatoreSchermate = QStringLiteral("[FrmSchermate]");
// Caption of the spare last tab (hidden).
inline const QString DidascaliaSchedaLibera = QStringLiteral("*** Free");
// Dictionary offset of the captions of tabs 0..10 after the marker.
inline constexpr int OffsetDidascalieSchede[11] = {0, 1, 2, 19, 6, 7, 8, 11, 12, 13, 16};
inline constexpr int NumeroSchede = 12;
inline constexpr int SchedePerRiga = 6;

// The 12 tab captions: tabs 0..10 from the dictionary in the current
// language at the marker's entry + offset (language and marker read afresh
// for each tab), tab 11 "*** Free". A missing marker gives empty captions.
QStringList DidascalieSchede();

// Selects the page (see above). Ids outside the table show only the status bar.
void SelezioneScheda(int32_t id);
