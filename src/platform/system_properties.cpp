#include <sys/system_properties.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Trailing carriage returns come from files edited on other systems.
void TrimLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

// The value of `name` in the property file, or "" when there is none.
std::string LookUp(const char* name) {
  const char* path = std::getenv("VANDREL_BUILD_PROP");
  if (path == nullptr || *path == '\0' || name == nullptr) return {};
  std::ifstream file(path);
  std::string line;
  const size_t name_length = std::strlen(name);
  while (std::getline(file, line)) {
    TrimLineEnd(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.size() > name_length && line.compare(0, name_length, name) == 0 &&
        line[name_length] == '=') {
      return line.substr(name_length + 1);
    }
  }
  return {};
}

}  // namespace

extern "C" int __system_property_get(const char* name, char* value) {
  if (value == nullptr) return 0;
  std::string found = LookUp(name);
  if (found.size() > PROP_VALUE_MAX - 1) found.resize(PROP_VALUE_MAX - 1);
  std::memcpy(value, found.c_str(), found.size() + 1);
  return static_cast<int>(found.size());
}
