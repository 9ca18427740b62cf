#pragma once
// The service calls of a device's cloud stream: its connect information, and
// the screen-cast report. Blocking; called on pool threads (and on the GUI
// thread by the main window's stream restart). No state of their own.
#include <QByteArray>
#include <QString>

#include <mutex>

namespace Device {

// GETs the connect information of the stream with this server token (and
// userInfo's UUID) and builds the connect text "instanceCode,controlIp,
// controlPort,sessionId"; connectText is written only on success. answered
// (when given) is false when no HTTP reply came at all (no connection, a
// time-out): the service is away, which says nothing about the token.
bool getPhoneConnectInfo(const QString& serverToken, QString& connectText, bool* answered = nullptr);

// The connect text of a connect-information reply: a JSON object whose
// "data" (or the object itself) holds sessionId, instanceCode, controlIp and
// controlPort. False for anything else, for an address that is no host or a
// port outside 1..65535, and for values that would break the comma-joined text.
bool parseConnectInfo(const QByteArray& reply, QString& connectText);

// Reports the device's screen cast ("device_id", and "type" = "1" with
// withType) through the web-API call under mutex. True when the reply's
// "message" is empty; result then holds the first element of "data", else
// the message or the error text. answered (when given) is false when no JSON
// object came back: the service did not answer either way.
bool reportScreenCast(std::mutex* mutex, const QString& deviceId, QString& result, bool withType,
                      bool* answered = nullptr);

} // namespace Device
