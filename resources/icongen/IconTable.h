#pragma once
// The pictures of the resource bundle: path under ":/resource/", pixel size
// and how to draw it. The bundle's build lists which of them it packs.
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

struct IconEntry {
    QString path;
    QSize size;
    std::function<void(QPainter&, QSize)> draw;
};

const std::vector<IconEntry>& iconTable();
