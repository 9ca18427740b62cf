#pragma once
// What the main window's small frameless dialogs share: their two style-sheet
// variants, the title-bar set-up and the placement at the mouse cursor.
// GUI thread only.
#include <QString>

class QWidget;
class TitleBar;

namespace dialogstyle {

// Variant A: the border rule on "QWidget#<objectName>", the main-window rule
// and rounded buttons.
QString variantA(const QString& objectName);
// Variant B: variant A without the main-window rule and the button radius,
// plus menus and checked boxes; selector is the whole border selector.
QString variantB(const QString& selector, const QString& buttonFont = QStringLiteral("bold 12px"));

// A title bar over the dialog with the shared icons; closeOnly hides the
// minimise and maximise buttons.
TitleBar* makeTitleBar(QWidget* dialog, const QString& text, bool closeOnly);

// Moves the dialog to the cursor, and up or left by its own size where it
// would pass the primary screen's height or width.
void placeAtCursor(QWidget* dialog);

} // namespace dialogstyle
