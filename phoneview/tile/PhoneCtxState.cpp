/*
 * Creates the scaler with the record and deletes it with the record, unless the QPointer shows
 * that it is already gone.
 */
#include "phoneview/tile/PhoneCtxState.h"

#include "phoneview/render/YUVScaler.h"

PhoneCtxState::PhoneCtxState() : scaler(new YUVScaler(nullptr)) {}

PhoneCtxState::~PhoneCtxState()
{
    if (scaler)
        delete scaler.data();
}
