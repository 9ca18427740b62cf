#pragma once
// What the main window's small frameless dialogs share: their two style-sheet
// variants (foundation/widgets/DialogStyleSheet.h), the title-bar set-up and the
// placement at the mouse cursor.
// GUI thread only.
#include "foundation/widgets/DialogStyleSheet.h"

#include <QString>

class QWidget;
class TitleBar;

namespace dialogstyle {

// A title bar over the dialog with the shared icons; closeOnly hides the
// minimise and maximise buttons.
TitleBar* makeTitleBar(QWidget* dialog, const QString& text, bool closeOnly);

// Moves the dialog to the cursor, and up or left by its own size where it
// would pass the primary screen's height or width.
void placeAtCursor(QWidget* dialog);

} // namespace dialogstyle
