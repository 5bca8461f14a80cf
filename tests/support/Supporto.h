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

private:
    GestoreBox precedente; // given back when this recorder goes
};

// Creates the QApplication once per test program (offscreen).
void AssicuraApplicazione();

// Writes a dictionary file ("diz.diz", the whole text given) and the current
// language file ("diz.con") into the folder and loads them into Lingue.
void CaricaDizionarioProva(const QString& cartella, const QByteArray& dizionario, int lingua = 0);
// One language named `nome` of n entries reading "<prefisso> i", with the
// marker text at its index (none when posMarcatore is negative).
QByteArray LinguaProva(const QByteArray& nome, int n, const QByteArray& prefisso, int posMarcatore = -1,
                       const QByteArray& marcatore = {});
// The shipped message table (SetCom.ini) and type tables (ConfigScale.ini).
void CaricaTabelleSpedite();

class QComboBox;
// Picks item i of a list the way a user does: opens it and clicks the item.
void ScegliConClic(QComboBox* lista, int i);
