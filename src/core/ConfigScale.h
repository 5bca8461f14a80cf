#pragma once
// The scale and list file: the catalogue of injector, level-sensor,
// lambda-probe and temperature-sensor types, the fixed offset of the live
// injection times, the smoothing constants and the item lists of the pages.
#include "core/FiltroLive.h" // KLambda, KPressure, KBarre, SommaTempoInj_usec, MessaggioLiveFiltrato

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class QComboBox;

struct TipoIniettore {
    QString Nome;       // "family,type"
    int32_t Codice = 0; // the three digits of the section name
    int32_t Par2 = 0;   // section line +2
    int32_t Par3 = 0;   // line +4 (crossed with Par4)
    int32_t Par4 = 0;   // line +3
    int32_t Par5 = 0;   // line +5
    int32_t Par6 = 0;   // line +7 (crossed with Par7)
    int32_t Par7 = 0;   // line +6
    int32_t Par8 = 0;   // line +8
};

struct TipoSensoreLivello {
    QString Nome;                   // line +1
    std::array<int32_t, 6> Par{};   // Par1 .. Par6: lines +3 .. +8
    int32_t Codice = 0;             // line +2 (the digits of the section name are not used)
    int32_t Opzioni = 0;            // line +9
};

struct TipoSondaLambda {
    QString Nome;       // line +1
    int32_t Codice = 0; // the two digits of the section name
    int32_t Par2 = 0, Par3 = 0, Par4 = 0, Par5 = 0, Par6 = 0, Par7 = 0; // lines +2 .. +7
};

struct TipoSensoreTemp {
    QString Nome;       // line +1
    int32_t Codice = 0; // the two digits of the section name
    int32_t Par2 = 0;   // line +2
};

struct TolleranzaCorrettore {
    std::array<int32_t, 3> Valori{};
};

// The file's lines, kept for the whole run (the pages read their list
// sections from here).
inline QStringList RigheConfigScale;
// Type tables, indexed in file order from 0 (list positions equal indices);
// a table without sections holds one empty entry.
inline std::vector<TipoIniettore> TipiIniettore{TipoIniettore{}};
inline std::vector<TipoSensoreLivello> TipiSensoreLivello{TipoSensoreLivello{}};
inline std::vector<TipoSondaLambda> TipiSondaLambda{TipoSondaLambda{}};
inline std::vector<TipoSensoreTemp> TipiSensoreTemp{TipoSensoreTemp{}};
inline std::vector<TolleranzaCorrettore> TolleranzeCorrettori;

// Fills righe with the file's lines (descrambled when scrambled); a missing
// file leaves righe as it was.
void CaricaFileScale(const QString& path, QStringList& righe);
// Builds the four type tables, TolleranzeCorrettori and SommaTempoInj_usec.
// Every failing step shows one "Config sensor error" box and reading goes on.
void LeggiTipo_Inj_SensLevel_Lambda(const QStringList& righe);
// Sets KLambda, KPressure and KBarre (1 to 10, default 10), then starts the
// smoothed live copy from message 1's layout.
void LeggiFattoriK(const QStringList& righe);
// Index of the first level-sensor (lambda-probe) type with that code, or -1.
int32_t CercaSensoreLivello(int16_t codice);
int32_t CercaSondaLambda(int16_t codice);
// The level-sensor names (as NomeCatalogo shows them) at list positions
// equal to their table indices; the filling stops at the first type without
// a name.
void RiempiComboSensoriLivello(QComboBox* lista);
// A name of the scale file (a type, or an item of a list of names) as the
// pages show it: in the current language (the file holds the reference
// language's name, the dictionary the translations) and with the locale's
// decimal separator in its numbers ("0.5-4.5 V" reads "0,5-4,5 V" under a
// decimal comma).
QString NomeCatalogo(const QString& nome);
// The decimal points of a text that stand between two digits, as the
// locale's separator.
QString SeparatoreNeiNumeri(const QString& testo, const QString& separatore);

// Back to the start-up state (tests use it between cases).
void ReimpostaConfigScale();
