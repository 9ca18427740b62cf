// Whom one action goes to: the controlled tile, then the registry's input targets.
#include "control/view/ControlWindowQOpenGL.h"

#include "device/registry/DeviceManager.h"
#include "phoneview/tile/Phone.h"

void ControlWindowQOpenGL::targetPhones(int kind, std::vector<std::shared_ptr<Phone>>& out)
{
    out.clear();
    if (!controlPhone)
        return;
    out.push_back(controlPhone);
    Device::DeviceManager* registry = Device::DeviceManager::instance();
    if (!registry)
        return;
    const Device::InputKind input =
        kind == MouseTargets ? Device::InputKind::Pointer : Device::InputKind::Keys;
    const std::vector<std::shared_ptr<Phone>> others =
        registry->tilesOf(registry->inputTargets(controlPhone->getId(), input, Device::Controlled::LeftOut));
    out.insert(out.end(), others.begin(), others.end());
}
