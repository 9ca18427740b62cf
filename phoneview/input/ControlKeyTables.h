#pragma once
// Key tables of the control window's view: pure functions over constant maps
// built once, callable from any thread. Cloud phones get Linux input key
// codes, other phones SDL keycodes; the native scan code is read as an X11
// key code. A key missing from a table gives 0.
#include <QtGlobal>

#include <Qt>

int qtKeyToLinuxKeyCode(int qtKey);
int qtKeyToSdlKeyCode(int qtKey);
int scanCodeToSdlScanCode(quint32 nativeScanCode);

// SDL modifier bits: Shift 0x0003, Control 0x00C0, Alt 0x0300, Meta 0x0C00,
// and 0x1000 always set; keypad and other modifiers are not mapped.
quint16 controlModifierBits(Qt::KeyboardModifiers modifiers);

// Entries of the three tables, for their tests.
int linuxKeyTableSize();
int sdlKeyTableSize();
int scanCodeTableSize();
