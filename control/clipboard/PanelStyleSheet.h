#pragma once
// The style sheet of the clipboard windows and the app list panel.
#include <QString>

QString panelStyleSheet();
