#include "platform/MemorySetup.h"

#include <malloc.h>

namespace platform {

void returnLargeBlocksToSystem()
{
    // glibc raises this threshold after each large free, so a stream that
    // starts at the phone's full size and then shrinks to a tile's left its
    // start-size blocks (a 720 x 1280 picture's chroma planes are about
    // 250 KiB) in every decode thread's arena; a fixed threshold keeps them
    // mapped only while in use. 128 KiB sits above a tile's RGB picture
    // (144 x 256 x 3 bytes), which is allocated for every frame.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Four threads per tile would otherwise get up to eight arenas per core,
    // each holding its own free blocks; a few shared ones are enough for
    // threads that mostly wait.
    mallopt(M_ARENA_MAX, 8);
}

} // namespace platform
