#pragma once
// Fitting a text into a fixed box: the whole text when it fits; otherwise the
// tail that tells items apart (the digits that end a name, the unit after a
// number) is kept and the rest is elided. GUI thread only.
#include <QFontMetrics>
#include <QString>

QString fitText(const QString& text, const QFontMetrics& metrics, int width);
