#pragma once
// How a hot-key field reads a key press: the chord of the pressed key and its
// modifiers, or an empty sequence for a lone modifier, Delete or Backspace,
// which clear the field. Shared by the settings dialog and the group editor.
#include <QKeySequence>

class QKeyEvent;

QKeySequence typedHotKey(const QKeyEvent& event);
