#pragma once
// Small look helpers the windows share: the design font and the fixed grids
// that only show values.
#include "ui/shell/Contrasto.h"

#include <QColor>
#include <QFont>
#include <QString>

class QTableWidget;
class QWidget;

// The design font: the system's sans-serif at a fractional point size.
QFont CarattereProgetto(double punti, bool grassetto = false);

// A grid of `righe` x `colonne` cells that the program fills and the user does
// not type into: no header sections (the grid draws its own header row and
// column), rows and columns as small as the layout makes them, no scroll
// bars, no editing, no word wrap.
QTableWidget* NuovaGrigliaFissa(QWidget* parent, const QString& nome, int righe = 0, int colonne = 0);
