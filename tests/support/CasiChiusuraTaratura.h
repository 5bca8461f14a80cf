#pragma once
// The program's close with a calibration's restore due: each case of where
// the restores stand (for the car connected, for another car; their record
// on disk or not), the box the close must give, and the entries of the
// calibration's texts it must hold and must never hold. One table for the
// test of the close's words and for the main window's test of the close
// answered with Enter; with the state that sets each case up.
#include "calibration/Taratura.h"
#include "core/Globali.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

// The car connected, and another car whose restore waits.
inline constexpr std::array<int32_t, 4> IdentitaChiusuraConnessa{3102, 12, 5, 2011};
inline constexpr std::array<int32_t, 4> IdentitaChiusuraAltra{2417, 31, 38, 2010};

struct CasoChiusuraTaratura {
    const char* nome;
    bool questa, altre, suDisco;
    QMessageBox::StandardButtons pulsanti;
    QMessageBox::StandardButton predefinito;
    std::vector<int> voci, maiVoci; // entries of the calibration's texts
};

// A restore that waits on disk only for another car is said (OK), never as
// the connected ECU's set-up; the question's default is No wherever a Yes
// leaves a car changed with nothing on disk.
inline const std::vector<CasoChiusuraTaratura>& CasiChiusuraTaratura()
{
    using B = QMessageBox;
    static const std::vector<CasoChiusuraTaratura> casi = {
        {"another car's, on disk", false, true, true, B::Ok, B::NoButton, {120, 121}, {58, 70, 83, 84, 122, 123}},
        {"another car's, not on disk", false, true, false, B::Yes | B::No, B::No, {120, 122, 123}, {58, 70, 83, 84, 121}},
        {"this car's, on disk", true, false, true, B::Yes | B::No, B::Yes, {58, 70}, {120, 121, 83, 84}},
        {"this car's, not on disk", true, false, false, B::Yes | B::No, B::No, {58, 83, 84}, {120, 70, 122, 123}},
        {"both, on disk", true, true, true, B::Yes | B::No, B::Yes, {58, 120, 121, 70}, {83, 84, 122, 123}},
        {"both, not on disk", true, true, false, B::Yes | B::No, B::No, {58, 120, 122, 123}, {70, 121, 83, 84}},
    };
    return casi;
}

// Whether Enter on the case's box lets the program close: it presses the
// default, OK where that is the only button.
inline bool ChiudeConInvio(const CasoChiusuraTaratura& c) { return c.predefinito != QMessageBox::No; }

// The calibration's state of the case: the connected car's identity, its
// restore and the other car's where the case has them, and a folder in the
// record's place where the record cannot be saved.
inline void PreparaChiusuraTaratura(const CasoChiusuraTaratura& c)
{
    ReimpostaTaratura();
    QDir(PathRipristinoTaratura()).removeRecursively();
    QFile::remove(PathRipristinoTaratura());
    for (std::size_t k = 0; k < 4; ++k)
        Messaggi[MsgProduzione].Valore[k] = IdentitaChiusuraConnessa[k];
    if (c.questa) {
        IdentitaEcuTaratura = IdentitaChiusuraConnessa;
        CopiaMessaggio2Taratura = Messaggi[MsgStato];
        CopiaMessaggio3Taratura = Messaggi[MsgConfigurazione];
        CopiaMessaggio9Taratura = Messaggi[MsgCompPressione];
    }
    if (c.altre) {
        RipristinoAuto r;
        r.Identita = IdentitaChiusuraAltra;
        r.Copia2 = Messaggi[MsgStato];
        r.Copia3 = Messaggi[MsgConfigurazione];
        r.Copia9 = Messaggi[MsgCompPressione];
        r.DaFile = true;
        RipristiniAltreAuto.push_back(r);
    }
    if (!c.suDisco) {
        ASSERT_TRUE(QDir().mkpath(PathRipristinoTaratura()));
    }
}
