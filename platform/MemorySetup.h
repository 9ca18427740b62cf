#pragma once
// Process-wide settings of the C library's allocator, made once at start
// (before the application object) by configureGraphicsBeforeApplication.
namespace platform {

// Large blocks (pictures, decoder pools, renderer buffers) go straight to
// the system and back to it when freed, instead of staying in the heap of
// the thread that freed them; threads share a few heaps instead of one
// per thread.
void returnLargeBlocksToSystem();

} // namespace platform
