#include "platform/MemorySetup.h"

#include <malloc.h>

namespace platform {

void returnLargeBlocksToSystem()
{
    // glibc raises this threshold after each large free, so a stream that
    // starts at the phone's full size and then shrinks to a tile's left its
    // start-size blocks (a 720 x 1280 picture's chroma planes are about
    // 250 KiB) in every decode thread's arena; a fixed threshold keeps them
    // mapped only while in use. 144 KiB: a tile's display buffers (144 x 256
    // x 4 bytes) are mapped too, while the block Mesa's software renderer
    // takes and frees for every drawn tile (a little smaller) stays in the
    // heap and is reused, instead of being mapped and unmapped each time.
    mallopt(M_MMAP_THRESHOLD, 144 * 1024);
    // Four threads per tile would otherwise get up to eight arenas per core,
    // each holding its own free blocks; a few shared ones are enough for
    // threads that mostly wait.
    mallopt(M_ARENA_MAX, 8);
}

} // namespace platform
