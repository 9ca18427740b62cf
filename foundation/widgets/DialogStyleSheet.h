#pragma once
// The two style sheets of the client's small frameless dialogs and panels.
// Plain functions; safe from any thread.
#include <QString>

namespace dialogstyle {

// Variant A: the border rule on "QWidget#<objectName>", the main-window rule
// and rounded buttons.
QString variantA(const QString& objectName);
// Variant B: variant A without the main-window rule and the button radius,
// plus menus and checked boxes; selector is the whole border selector.
QString variantB(const QString& selector, const QString& buttonFont = QStringLiteral("bold 12px"));

} // namespace dialogstyle
