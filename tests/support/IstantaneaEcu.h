#pragma once
// What the calibration may change in the ECU, field by field (the fields the
// ECU owns left out), with the map and its block: the snapshot that tells
// whether a car was left as it was, or put back whole.
#include "core/Globali.h"
#include "sim/SimEcu.h"

#include <QByteArray>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct IstantaneaEcu {
    std::map<int, std::vector<qint64>> messaggi;
    QByteArray mappa, blocco;
    bool operator==(const IstantaneaEcu&) const = default;
};

// From any reader of the ECU's fields: the model itself, or the control
// channel of a car that runs in the communication process. A field the
// reader cannot give reads -1.
inline IstantaneaEcu Istantanea(const std::function<std::optional<qint64>(int, int)>& campo,
                                const QByteArray& mappa, const QByteArray& blocco)
{
    IstantaneaEcu s;
    for (int m : {2, 3, 9, 15}) {
        std::vector<qint64> v;
        for (int f = 0; f < Messaggi[std::size_t(m)].NumeroCampi(); ++f) {
            const bool propria = (m == 2 && (f == 1 || f == 3 || f == 4 || f == 7 || f == 10 || f == 11))
                                 || (m == 15 && f >= 78 && f <= 86);
            v.push_back(propria ? 0 : campo(m, f).value_or(-1));
        }
        s.messaggi[m] = v;
    }
    s.mappa = mappa;
    s.blocco = blocco;
    return s;
}

inline IstantaneaEcu Istantanea(const sim::SimEcu& ecu)
{
    return Istantanea([&ecu](int m, int f) { return ecu.get(m, f); }, ecu.ram().map, ecu.ram().mapBlock);
}

inline std::string Descrivi(const IstantaneaEcu& a, const IstantaneaEcu& b)
{
    std::string r;
    for (const auto& [m, v] : a.messaggi) {
        const auto& w = b.messaggi.at(m);
        for (std::size_t f = 0; f < v.size() && f < w.size(); ++f)
            if (v[f] != w[f])
                r += "m" + std::to_string(m) + " f" + std::to_string(f) + ": " + std::to_string(v[f]) + " -> "
                     + std::to_string(w[f]) + "\n";
    }
    if (a.mappa != b.mappa)
        r += "map differs\n";
    if (a.blocco != b.blocco)
        r += "block differs\n";
    return r;
}
