/*
 * Creates one YUVScaler and deletes it on destruction unless its pointer is null.
 */
#include "phoneview/PhoneCtxState.h"

#include "phoneview/YUVScaler.h"

PhoneCtxState::PhoneCtxState() : scaler(new YUVScaler(nullptr)) {}

PhoneCtxState::~PhoneCtxState()
{
    if (scaler)
        delete scaler.data();
}
