// libFuzzer harness of the app list's "data" parser: any text, no crash, and
// every entry's package and icon hold no "|".
#include "control/panels/AppListData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    bool ok = false;
    for (const AppEntry& app : parseAppList(text, &ok))
        if (app.pkg.contains(QLatin1Char('|')) || app.icon.contains(QLatin1Char('|')))
            std::abort();
    return 0;
}
