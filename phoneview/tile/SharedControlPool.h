#pragma once
// The thread pool that runs the tiles' text, position, stream-quality and
// heartbeat calls, separate from the global pool. Made on first use and never
// deleted; the tile grid limits it to 5 threads. Any thread may call it.
class QThreadPool;

QThreadPool* sharedControlPool();
