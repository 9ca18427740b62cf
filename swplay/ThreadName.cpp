/*
 * Passes the name to pthreads for the calling thread, ignoring failure.
 */
#include "swplay/ThreadName.h"

#include <pthread.h>

namespace swplay {

void nameThisThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

} // namespace swplay
