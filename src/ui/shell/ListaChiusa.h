#pragma once
// Setting lists write on every change of their choice. A closed list must
// therefore change only through its open list: the wheel, the arrow and
// paging keys and typed letters would step it and write a setting at each
// step. Alt with an arrow, F4 and Space still open it.
class QComboBox;
class QEvent;
class QObject;

// True when `evento`, sent to a closed setting list (a QComboBox), would
// step its choice and must be swallowed. False for any other object.
bool EventoCheCambiaListaChiusa(QObject* oggetto, QEvent* evento);

// Makes `lista` swallow those events itself (for pages without a filter of
// their own).
void ProteggiListaChiusa(QComboBox* lista);
