#pragma once
// Shared test fixtures: a recorder for message boxes and a base fixture that
// resets the program-wide values.
#include "core/Dialoghi.h"
#include "core/Globali.h"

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
