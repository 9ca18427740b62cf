#pragma once
// The seed of simcloud's state: accounts, devices, groups and software
// records, read from a JSON file under simcloud/fixtures/.
#include <nlohmann/json.hpp>

#include <string>

namespace simcloud {

// Loads the fixture from a path, or by name from the built-in fixture folder.
// Throws std::runtime_error with a readable text when it cannot.
nlohmann::json loadFixture(const std::string& pathOrName);

} // namespace simcloud
