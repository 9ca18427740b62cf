#pragma once
// One datagram of the screen hand-over with the sibling program: what a
// received one asks for, and the "SHOW" text this client sends. Plain value
// code, any thread.
#include <QByteArray>
#include <QRect>

struct HandOverDatagram {
    enum Kind { Ignored, Show, Hide, Close, Raise };
    Kind kind = Ignored;
    // For Show: the sender's window place and size, and whether it is maximised.
    QRect geometry;
    bool maximised = false;

    // Comma-separated UTF-8 fields, the first the command word (case-sensitive);
    // "SHOW" needs exactly five more, decimal integers (an unreadable one is
    // 0); a place or size outside +-100000, or a number past an int, refuses
    // the datagram with a log line.
    static HandOverDatagram parse(const QByteArray& bytes);
    // "SHOW,x,y,width,height,maximised" with maximised "1" or "0".
    static QByteArray showText(const QRect& geometry, bool maximised);
};
