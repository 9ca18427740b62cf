/*
 * Each override appends its own name to one ordered log, and some also keep their arguments, so a
 * test can check both the order of a tile's calls and the state they left. Setting and releasing a
 * phone change what the two phone queries answer; the other calls leave that answer alone.
 */
#pragma once
// A control window's render side that only records what a tile asks of it,
// for tests of the tile. GUI thread only, like the real one.
#include "control/render/ControlRender.h"
#include "phoneview/tile/Phone.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class RecordingControlRender : public ControlRender {
public:
    ~RecordingControlRender() = default;

    // One entry per call, by operation name ("renderImage", "setControlPhone CP1001", ...).
    QStringList calls;
    // Shared ownership: a phone set here stays alive at least until it is released, replaced or
    // this object goes.
    std::shared_ptr<Phone> phone;
    QString phoneId;
    QImage lastImage;
    int lastClockwise = 0;
    int lastScreenRotation = 0;
    QStringList playInfo;

    // Matches a whole entry or one that goes on after a space: "setControlPhone" counts
    // "setControlPhone CP1001", but "clearControlPhone" does not count "clearControlPhoneList".
    int count(const QString& operation) const
    {
        int n = 0;
        for (const QString& call : calls)
            if (call == operation || call.startsWith(operation + QLatin1Char(' ')))
                ++n;
        return n;
    }

    bool hasControlPhone() override
    {
        calls << QStringLiteral("hasControlPhone");
        return phone != nullptr;
    }
    void releaseControlPhone() override
    {
        calls << QStringLiteral("releaseControlPhone");
        phone.reset();
        phoneId.clear();
    }
    void clearFrame() override { calls << QStringLiteral("clearFrame"); }
    void renderTexture(AVFrame*, int) override { calls << QStringLiteral("renderTexture"); }
    void renderImage(QImage img, int clockwise, int screenRotation) override
    {
        calls << QStringLiteral("renderImage");
        lastImage = img;
        lastClockwise = clockwise;
        lastScreenRotation = screenRotation;
    }
    void setControlPhone(std::shared_ptr<Phone> p) override;
    void appendControlPhone(std::shared_ptr<Phone>) override
    {
        calls << QStringLiteral("appendControlPhone");
    }
    void clearControlPhoneList() override { calls << QStringLiteral("clearControlPhoneList"); }
    QString controlPhoneId() override
    {
        calls << QStringLiteral("controlPhoneId");
        return phoneId;
    }
    void onPlayInfo(QString info) override
    {
        calls << QStringLiteral("onPlayInfo");
        playInfo << info;
    }
    void raiseControlWindow() override { calls << QStringLiteral("raiseControlWindow"); }
    void closeControlSig() override { calls << QStringLiteral("closeControlSig"); }
};

inline void RecordingControlRender::setControlPhone(std::shared_ptr<Phone> p)
{
    // The id must be read before the move below empties p. A null p gives an empty id and logs the
    // name with a trailing space, which count still finds.
    phoneId = p ? p->getId() : QString();
    calls << QStringLiteral("setControlPhone ") + phoneId;
    phone = std::move(p);
}
