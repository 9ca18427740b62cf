#pragma once
// Form widgets shared by the clipboard windows' forms. GUI thread.
#include <QString>
#include <QStringList>

class QFrame;
class QTableWidget;
class QWidget;
class TitleBar;

namespace ClipPanelParts {

// The window's `frame`, filling it through a layout without margins.
QFrame* makeFrame(QWidget* window);
// A close-only title bar at (1, 1) of the frame, (window width - 2) x 39.
TitleBar* makeTitle(QWidget* window, QFrame* frame, const QString& text);
// A read-only table of whole rows without a vertical header.
QTableWidget* makeTable(QFrame* frame, const QStringList& headers, const QList<int>& widths);

} // namespace ClipPanelParts
