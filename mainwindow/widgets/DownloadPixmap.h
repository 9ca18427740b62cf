#pragma once
// The picture download of the contact strip. Blocking for the caller; on the
// GUI thread its events keep flowing meanwhile.
#include <QPixmap>
#include <QString>

// GET of an http or https address (redirects followed, but only to http or
// https), 10 s time-out; the body decoded as a picture of any supported
// format. Any other address, a failed transfer or an error status: the
// failure is logged and the picture is empty.
QPixmap downloadPixmap(QString url);
