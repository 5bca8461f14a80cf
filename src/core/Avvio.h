#pragma once
// The program's start-up sequence.

// Runs the start-up steps in order and loads the main window. Returns 0 when
// the main window is up, otherwise the exit code after a fatal message.
int Main();
