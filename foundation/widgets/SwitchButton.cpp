/*
 * Keeps the logical state (checked) apart from the knob's position (knobOffset) and moves one
 * after the other. A mouse press or a setValue call flips the state, emits statusChanged and lets
 * aimKnob work out the end; then the knob jumps there, or slideTimer runs updateValue until it
 * arrives. paintEvent draws from these fields alone, so whatever changes them must call update().
 */
#include "foundation/widgets/SwitchButton.h"

#include "foundation/SharedConstants.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

SwitchButton::SwitchButton(QWidget* parent)
    : QWidget(parent), bgColorOn(colorSuccess), bgColorOff(colorInfo), slideTimer(new QTimer(this))
{
    slideTimer->setInterval(10);
    connect(slideTimer, &QTimer::timeout, this, &SwitchButton::updateValue);
}

void SwitchButton::aimKnob()
{
    // At least one pixel a tick: below 10 px of width the tenth is 0 and the
    // knob would never arrive.
    slideStep = std::max(1, width() / 10);
    // At 60x20 the step is 6 and the far end 40: the knob goes 6, 12 and so on to 36, then 40, and
    // the eighth tick stops the timer.
    targetOffset = knobOn ? width() - height() : 0;
}

void SwitchButton::setValue(bool v)
{
    if (v == checked)
        return;
    checked = v;
    knobOn = v;
    // Emitted after both states are stored, so a slot may call setValue again: aimKnob reads
    // knobOn, not v, and thus aims for the latest state.
    emit statusChanged(v);
    aimKnob();
    if (animation) {
        slideTimer->start();
    } else {
        knobOffset = targetOffset;
        update();
    }
}

void SwitchButton::updateValue()
{
    // The last step stops at the end instead of overshooting it for a tick.
    if (checked && knobOffset < targetOffset) {
        knobOffset = std::min(knobOffset + slideStep, targetOffset);
    } else if (!checked && knobOffset > targetOffset) {
        knobOffset = std::max(knobOffset - slideStep, targetOffset);
    } else {
        // Also reached when setChecked or a resize has left the target on the other side of the
        // travel direction; the knob then goes straight to its end.
        knobOffset = targetOffset;
        slideTimer->stop();
    }
    update();
}

void SwitchButton::resizeEvent(QResizeEvent* event)
{
    // The ends move with the size: a knob at rest stays at its end, a sliding
    // one heads for the new end.
    aimKnob();
    if (!slideTimer->isActive())
        knobOffset = targetOffset;
    QWidget::resizeEvent(event);
}

void SwitchButton::mousePressEvent(QMouseEvent* event)
{
    // Any mouse button flips the switch, on press rather than on release.
    setValue(!checked);
    QWidget::mousePressEvent(event);
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int w = width();
    const int h = height();
    const int s = std::min(w, h);

    QColor track = checked ? bgColorOn : bgColorOff;
    if (isEnabled())
        track.setAlpha(150);
    QPainterPath trackPath;
    trackPath.setFillRule(Qt::WindingFill); // a union: the overlaps are no holes
    trackPath.addEllipse(0, 0, s, s);
    trackPath.addEllipse(w - s, 0, s, s);
    // Joins the middles of the two end circles: at 60x20 they span 0 to 20 and 40 to 60, and the
    // rectangle 10 to 50.
    trackPath.addRect(s / 2, 0, w - s, h);
    painter.setPen(Qt::NoPen);
    painter.fillPath(trackPath.simplified(), track);

    // Shifts the text away from the knob: with s 20 and space 2, k is 11, so the text is centred
    // in 0 to 49 when on and in 11 to 60 when off.
    const int k = s - 2 * space - 5;
    painter.setPen(textColor);
    if (checked)
        painter.drawText(QRect(0, 0, w - k, h), Qt::AlignCenter, textOn);
    else
        painter.drawText(QRect(k, 0, w - k, h), Qt::AlignCenter, textOff);

    painter.setPen(Qt::NoPen);
    painter.setBrush(checked ? sliderColorOn : sliderColorOff);
    // At 60x20 with offset 40 the knob spans 42 to 58, the same 2 px margin as at the other end.
    const int d = s - 2 * space;
    painter.drawEllipse(space + knobOffset, space, d, d);
}

void SwitchButton::setChecked(bool c)
{
    // A later setValue(c) finds the state already reached and returns without a signal.
    checked = c;
    update();
}

namespace {
// Tells whether the value changed, so that the setters repaint only then.
template <typename T> bool store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void SwitchButton::setSpace(int v)
{
    if (store(space, v))
        update();
}

void SwitchButton::setRadius(int v)
{
    if (store(radius, v))
        update();
}

void SwitchButton::setShowText(bool v)
{
    if (store(showText, v))
        update();
}

void SwitchButton::setShowCircle(bool v)
{
    if (store(showCircle, v))
        update();
}

// Read when setValue next moves the knob; a slide already running carries on.
void SwitchButton::setAnimation(bool v)
{
    if (store(animation, v))
        update();
}

void SwitchButton::setBgColorOn(QColor v)
{
    if (store(bgColorOn, v))
        update();
}

void SwitchButton::setBgColorOff(QColor v)
{
    if (store(bgColorOff, v))
        update();
}

void SwitchButton::setSliderColorOn(QColor v)
{
    if (store(sliderColorOn, v))
        update();
}

void SwitchButton::setSliderColorOff(QColor v)
{
    if (store(sliderColorOff, v))
        update();
}

void SwitchButton::setTextColor(QColor v)
{
    if (store(textColor, v))
        update();
}

void SwitchButton::setTextOn(QString v)
{
    if (store(textOn, v))
        update();
}

void SwitchButton::setTextOff(QString v)
{
    if (store(textOff, v))
        update();
}
