#pragma once
// The hand-edit guard against automatic adaptation, for the guard's own
// tests and for its warning window's: every program-wide value reset, the
// shipped message table, a fake clock, message boxes recorded and a
// dictionary with the warning's section.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "core/Tempo.h"
#include "ecu/GuardiaAdattamento.h"
#include "ecu/Modifiche.h"
#include "support/Supporto.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Two edit lists hold the same edits in the same order.
inline bool UgualiModifiche(const ListaModifiche& a, const ListaModifiche& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Valore != b[i].Valore || a[i].Campo != b[i].Campo || a[i].Maschera != b[i].Maschera)
            return false;
    return true;
}

class FixtureGuardia : public ::testing::Test {
protected:
    // `vociAvviso`: the dictionary entries after the warning's section
    // marker (entry 1; entry 0 reads "Title").
    void Prepara(const QByteArray& vociAvviso)
    {
        AssicuraApplicazione();
        ReimpostaGlobaliProgramma();
        // The car in line: only then does the guard ask.
        FonteValoriLive = FonteLive::Ecu;
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        ImpostaOrologio(&orologio);
        ASSERT_TRUE(dir.isValid());
        CaricaDizionarioProva(dir.path(), "###\r\n#English\r\nTitle\r\n[Frm_AbilAutoAdat]\r\n" + vociAvviso);
    }
    void TearDown() override
    {
        Pagine = ServiziPagine();
        ImpostaOrologio(nullptr);
        ReimpostaGlobaliProgramma();
    }

    static void Flags(int32_t v) { Messaggi[MsgStato].Valore[2] = v; }

    OrologioFinto orologio;
    QTemporaryDir dir;
    RegistroBox box;
};
