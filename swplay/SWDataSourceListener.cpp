/*
 * Default callbacks that do nothing, so a listener overrides just what it needs; the two-argument
 * disconnect forwards to the one-argument form, so overriding either one works.
 */
#include "swplay/SWDataSourceListener.h"

SWDataSourceListener::~SWDataSourceListener() = default;
void SWDataSourceListener::onReconnecting(int) {}
void SWDataSourceListener::onConnected() {}
void SWDataSourceListener::onDisconnected(int) {}
void SWDataSourceListener::onDisconnected(int errcode, const char*)
{
    onDisconnected(errcode);
}
void SWDataSourceListener::onPlayInfo(const char*) {}
void SWDataSourceListener::onCopyFromRemote(const char*, int) {}
void SWDataSourceListener::onScreenRotation(int) {}
void SWDataSourceListener::onVideoSizeChanged(int, int) {}
