#pragma once
// The whole car of the simulated ECU as its fields and bytes, what differs
// between two such, and a car a fitter has set up.
#include "sim/Layout.h"
#include "sim/SimEcu.h"

#include <QByteArray>
#include <map>
#include <string>

// Fields the ECU keeps or changes by itself: fuel in use and running-hour
// counters (message 2), OBD live fields (12), firing-order outcome (15).
inline bool CampoDellEcu(int m, int f)
{
    switch (m) {
    case 2: return f == 1 || f == 3 || f == 4 || f == 7 || f == 10 || f == 11;
    case 12: return f == 0 || f == 26 || f == 27 || (f >= 30 && f <= 45);
    case 15: return f >= 78 && f <= 86;
    default: return false;
    }
}

// Every configuration field the ECU holds, by name: the fields of the
// messages a configuration file carries, the map, its block, both axis
// vectors and the production data.
inline std::map<std::string, qint64> Configurazione(sim::SimEcu& e)
{
    std::map<std::string, qint64> c;
    for (int m : {2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15})
        for (int f = 0; f < sim::fieldCount(m); ++f)
            if (!CampoDellEcu(m, f))
                c["m" + std::to_string(m) + ".f" + std::to_string(f)] = e.field(m, f) & (m == 2 && f == 2 ? ~0x40 : ~0);
    auto bytes = [&](const char* nome, const QByteArray& b) {
        for (int i = 0; i < b.size(); ++i)
            c[std::string(nome) + "[" + std::to_string(i) + "]"] = static_cast<uint8_t>(b[i]);
    };
    bytes("map", e.ram().map);
    bytes("block", e.ram().mapBlock);
    bytes("rpm", e.ram().rpmVector);
    bytes("tinj", e.ram().tinjVector);
    return c;
}

// "name before -> after" for every field that differs.
inline std::string Differenze(const std::map<std::string, qint64>& prima, const std::map<std::string, qint64>& dopo)
{
    std::string d;
    for (const auto& [nome, v] : prima) {
        const auto it = dopo.find(nome);
        if (it == dopo.end() || it->second != v)
            d += nome + " " + std::to_string(v) + " -> " + (it == dopo.end() ? "?" : std::to_string(it->second)) + "\n";
    }
    return d;
}

// A car the fitter has set up: map, cylinders, coils, injector type,
// changeover, pressure table, dead time and delay table all changed.
inline void PersonalizzaAuto(sim::SimEcu& e)
{
    e.ram().map[17] = static_cast<char>(0x5A);
    e.ram().map[300] = 7;
    e.setField(3, 0, 3);  // coils
    e.setField(3, 1, 6);  // cylinders
    e.setField(3, 11, 1); // injectors 5 and 6 in use
    e.setField(3, 12, 1);
    e.setField(3, 4, 301); // injector type with its drive settings
    e.setField(3, 6, 1800);
    e.setField(3, 7, 65);
    e.setField(3, 8, 35);
    e.setField(3, 36, 2400);
    e.setField(3, 2, 40);  // changeover temperature
    e.setField(9, 1, 25);  // pressure table
    e.setField(9, 3, 18);
    e.setField(15, 0, 1300); // gas dead time
    e.setField(15, 19, 3);   // error flags of injectors 5 and 6
    e.setField(15, 20, 3);
    e.setField(6, 1, 1200); // changeover delays
    e.setField(6, 3, 500);
    e.ram().mapBlock[2] = 11;
    e.setField(2, 2, e.field(2, 2) | 0x04); // OBD on
    e.storeRamToNv(false);
}

