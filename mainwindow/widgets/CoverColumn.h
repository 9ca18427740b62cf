#pragma once
// The form both covers share: inside the cover's "frame", the 651-high
// "frame_2" centred between two spacers; the cover lays its content on it.
#include <QFrame>
#include <QSpacerItem>
#include <QVBoxLayout>

inline QFrame* addCoverColumn(QFrame* frame)
{
    auto* column = new QVBoxLayout(frame);
    column->addItem(new QSpacerItem(20, 56, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* inner = new QFrame(frame);
    inner->setObjectName(QStringLiteral("frame_2"));
    inner->setFixedHeight(651);
    column->addWidget(inner);
    column->addItem(new QSpacerItem(20, 56, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return inner;
}
