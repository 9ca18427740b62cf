#pragma once
// The style sheets that the control window's small panels share with the
// main window's dialogs: dialog variant B (frame, blue buttons, combo boxes,
// menus and checked boxes) for a form's object selector. The app list's
// panel sheet is the clipboard windows' (control/clipboard/PanelStyleSheet.h).
// Plain functions; safe from any thread.
#include <QString>

// Variant B; selector is e.g. "QWidget#GroupEdit" and gets the 1 px frame.
QString dialogStyleSheetB(const QString& selector);
