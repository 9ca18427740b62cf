// Handing the tile to a control window and back.
#include "phoneview/tile/Phone.h"

#include "control/render/ControlRender.h"
#include "phoneview/stream/SWPhone.h"

#include <QGraphicsSceneMouseEvent>
#include <QTimer>
#include <QtDebug>

void Phone::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    handOver();
}

void Phone::handOver()
{
    if (ctx->isOffline()) {
        qDebug() << "Phone::offline" << id << ctx->isOffline() << "\n";
        return;
    }
    // A lost stream is replaced first and the hand-over then goes on, so the stream check further
    // down sees the new one.
    if (ctx->isDisconnected()) {
        emit reportReconnectSig();
        restartSw();
    }
    if (controlRender) {
        controlRender->raiseControlWindow();
        return;
    }
    if (mainControlRender && mainControlRender->hasControlPhone()) {
        // If the window holds this tile but the tile is not in control, the code falls through and
        // hands it over again.
        if (mainControlRender->controlPhoneId() == id) {
            if (isInControl()) {
                mainControlRender->raiseControlWindow();
                return;
            }
        } else {
            mainControlRender->releaseControlPhone();
        }
    }
    // Without a window to take it the tile would be left under control with no way back.
    const std::shared_ptr<Phone> self = weak_from_this().lock();
    if (!stream || !mainControlRender || !self)
        return;
    ctx->setInControl(true);
    setViewShown(false);
    mainControlRender->setControlPhone(self);
    emit InControlChanged(true);
    // Being in control overrides the pause, so a paused screen cast resumes here.
    updateScreenCast();
}

void Phone::setControlRender(ControlRender* render)
{
    controlRender = render;
    if (render) {
        if (!stream)
            return;
        if (ctx->isDisconnected())
            restartSw();
        if (std::shared_ptr<Phone> self = weak_from_this().lock())
            render->setControlPhone(self);
        setViewShown(false);
        emit InControlChanged(true);
    } else {
        setViewShown(true);
        // Lets the next msg_updateMaxSize through, although the tile is no longer in control.
        justDetached = true;
        emit InControlChanged(false);
    }
}

void Phone::setInControl(bool inControl)
{
    // While this is set, setImage draws nothing in the tile, so frames arriving around the switch
    // are skipped for 100 ms.
    refreshPending = true;
    ctx->setInControl(inControl);
    setViewShown(!inControl);
    // applyStreamPreset returns early for a tile in control, so the flag has to be cleared before
    // this call.
    if (!inControl)
        applyStreamPreset(tileScale);
    update();
    emit InControlChanged(inControl);
    // On the GUI thread, so the tile is never touched from elsewhere.
    QTimer::singleShot(100, this, [this] {
        refreshPending = false;
        refreshScreen();
    });
}

void Phone::closeControl()
{
    if (!isInControl())
        return;
    if (controlRender)
        controlRender->closeControlSig();
    else if (mainControlRender)
        mainControlRender->closeControlSig();
}

void Phone::pSetSelected(bool value)
{
    // A tile in control reports itself as selected and keeps its stored selection unchanged.
    if (ctx->isInControl()) {
        emit selectedChanged(true);
        return;
    }
    if (value && !ctx->isOffline() && ctx->onOff())
        setVisible(true);
    selected = value;
    // Qt ignores setSelected(true) on an item that is not selectable, so the flag comes first.
    setFlag(ItemIsSelectable, true);
    setSelected(value);
    update();
    emit beSettedSelected();
}
