#pragma once
// Shared test fixtures: a recorder for message boxes and a base fixture that
// resets the program-wide values.
#include "core/Dialoghi.h"
#include "core/Globali.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

// Records every message box and answers with a programmed button (Ok when
// nothing is queued).
class RegistroBox {
public:
    RegistroBox();
    ~RegistroBox();
    std::vector<RichiestaBox> mostrati;
    std::vector<QMessageBox::StandardButton> risposte;
    // The texts of the boxes shown so far.
    std::vector<QString> Testi() const;

private:
    GestoreBox precedente; // given back when this recorder goes
};

// Creates the QApplication once per test program (offscreen).
void AssicuraApplicazione();

// The start of a window test: the application, the C locale as default and
// every program-wide value reset (below).
void PreparaProvaFinestra();
// The end of a window test (its window gone already): a value dialog still
// open closed, the beep and the clock given back, every program-wide value
// reset and the C locale again.
void ChiudiProvaFinestra();
// Every program-wide value a page test can meet back to its start: the core,
// cycle, search, write, changeover, map, axis, line, adaptive-table, file,
// adaptivity-guard and firmware-image values, the type tables, the hidden
// panel and tab font flags and the window services (Pagine).
void ReimpostaGlobaliProgramma();

// Lingue afresh, loaded from that dictionary and current-language file.
void CaricaLingue(const QString& dizionario, const QString& linguaCorrente);
// The shipped dictionary with language 0 current (its "diz.con" written
// into the folder).
void CaricaDizionarioSpedito(const QString& cartella);
// Writes a dictionary file ("diz.diz", the whole text given) and the current
// language file ("diz.con") into the folder and loads them into Lingue.
void CaricaDizionarioProva(const QString& cartella, const QByteArray& dizionario, int lingua = 0);
// One language named `nome` of n entries reading "<prefisso> i", with the
// marker text at its index (none when posMarcatore is negative) and the
// `vociSezione` entries after it reading "<prefisso>:+k".
QByteArray LinguaProva(const QByteArray& nome, int n, const QByteArray& prefisso, int posMarcatore = -1,
                       const QByteArray& marcatore = {}, int vociSezione = 0);
// Two languages "E" and "I" of LinguaProva (entry n reads "E n" / "I n",
// the `vociSezione` after the marker "E:+k" / "I:+k"); without the marker
// its entry reads like any other.
QByteArray DueLingueProva(int n, int posMarcatore, const QByteArray& marcatore, bool conMarcatore, int vociSezione);
// The shipped message table (SetCom.ini) and type tables (ConfigScale.ini).
void CaricaTabelleSpedite();
// The shipped message table alone.
void CaricaSetComSpedito();
// The shipped scale file's lines alone (RigheConfigScale, the types not read).
void CaricaRigheScaleSpedite();

// The configuration templates shipped in the base folder's "lng".
inline const char* const TemplateSpediti[] = {"01_lpg_1bar_Rovodu34", "02_lpg_1bar_line", "03_cng_2bar"};
// Copies them (with the ".xar" extension) into the folder.
void CopiaTemplateSpediti(const QString& cartellaLng);
// A base folder of the test's own: the program's paths set to it, its
// "bin", "lng" and "Data" made and the shipped templates in "lng".
void PreparaCartellaBase(const QString& cartella);

class QComboBox;
// Picks item i of a list the way a user does: opens it and clicks the item.
void ScegliConClic(QComboBox* lista, int i);
