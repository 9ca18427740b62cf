/*
 * Loads a JSON file into memory and passes it on only when its top level is an object, so callers
 * can look up keys in it without checking first.
 */
#include "simcloud/Fixture.h"

#include <fstream>
#include <stdexcept>

namespace simcloud {

nlohmann::json loadFixture(const std::string& pathOrName)
{
    std::string path = pathOrName;
    // A bare name such as "basic" becomes the built-in folder's basic.json; a slash or ".json"
    // makes the text a path, used as given.
    if (path.find('/') == std::string::npos && path.find(".json") == std::string::npos)
        path = std::string(SIMCLOUD_FIXTURE_DIR) + "/" + pathOrName + ".json";
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open fixture " + path);
    // The false argument makes a syntax error come back as a discarded value instead of an
    // exception, so bad syntax and a wrong top level share the error below, which names the path.
    nlohmann::json fixture = nlohmann::json::parse(in, nullptr, false);
    if (fixture.is_discarded() || !fixture.is_object())
        throw std::runtime_error("fixture " + path + " is not a JSON object");
    return fixture;
}

} // namespace simcloud
