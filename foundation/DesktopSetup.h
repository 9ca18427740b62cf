#pragma once
// What the desktop needs once the application object exists: the UI faces
// that the forms name ("微软雅黑", "楷体", "Arial", ...) mapped to installed
// faces of nearly the same widths, the application's default face, and Qt's
// own texts (file dialog, standard buttons, edit menus) in Chinese. Called by
// main and by the tests that measure or show texts; GUI thread only.
#include <QString>
#include <QStringList>

// The installed faces each form name resolves to, first choice first.
QStringList fontSubstitutesFor(const QString& family);

void installFontSubstitutes();

// Loads Qt's Chinese translation from Qt's translations folder; false (and a
// log line) when the translations package is missing.
bool installQtTranslation();

void configureDesktop();
