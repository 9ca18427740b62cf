#pragma once
// Key tables of the control window's view: pure functions over constant maps
// built once, callable from any thread. Cloud phones get Linux input key
// codes, other phones SDL keycodes; the native scan code is read as an X11
// key code. A key missing from a table gives 0. The modifier bits are the
// grid's (keyModifierBits in KeyTables.h).
#include <QtGlobal>

#include <Qt>

int qtKeyToLinuxKeyCode(int qtKey);
int qtKeyToSdlKeyCode(int qtKey);
int scanCodeToSdlScanCode(quint32 nativeScanCode);

// Entries of the three tables, for their tests.
int linuxKeyTableSize();
int sdlKeyTableSize();
int scanCodeTableSize();
