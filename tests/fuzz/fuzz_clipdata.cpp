// libFuzzer harness of the clipboard history file reader: any bytes give a
// history or nothing without reading past them or allocating beyond their
// size, and a history read whole survives writing and reading again.
#include "control/clipboard/ClipHistoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    bool ok = false;
    const QList<ClipData> history = ClipHistoryFile::decode(bytes, &ok);
    if (!ok && !history.isEmpty())
        std::abort();
    if (ok) {
        bool again = false;
        if (ClipHistoryFile::decode(ClipHistoryFile::encode(history), &again) != history || !again)
            std::abort();
    }
    return 0;
}
