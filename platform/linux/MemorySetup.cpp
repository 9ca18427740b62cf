#include "platform/MemorySetup.h"

#include <malloc.h>

namespace platform {

void returnLargeBlocksToSystem()
{
    // glibc raises this threshold after each large free, so a stream that
    // starts at the phone's full size and then shrinks to a tile's left its
    // start-size blocks in every decode thread's arena; a fixed threshold
    // keeps them mapped only while in use. 256 KiB sits above a tile's
    // picture (144 x 256 pixels).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

} // namespace platform
