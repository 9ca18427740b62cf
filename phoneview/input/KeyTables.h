#pragma once
// Key tables of the client's input paths: pure functions, callable from any
// thread. The grid's direct key path sends cloud phones Linux input key codes;
// the control window's own tables go beside these so that where the two
// differ (Return, Enter, Print) it shows side by side.
#include <QtGlobal>

#include <Qt>

// The key code the grid's direct key path sends for a Qt key; 0 for a key
// without one (its text goes as typed text instead).
int gridKeyCode(int qtKey);

// The modifier bits sent with every key: Shift 0x0003, Ctrl 0x00C0,
// Alt 0x0300, Meta 0x0C00, and 0x1000 always set.
quint16 keyModifierBits(Qt::KeyboardModifiers modifiers);
