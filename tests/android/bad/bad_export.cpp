// Exported with default visibility and taking std::string, so the
// instantiations it uses are exported with it.
#include <cstring>
#include <string>

extern "C" int bad_extra(void);

std::string BadGreeting(const std::string& name) {
  // strchrnul: glibc has it, bionic not at API 21.
  const char* end = strchrnul(name.c_str(), ',');
  if (bad_extra() == 0) return {};
  return "hello " + name.substr(0, static_cast<size_t>(end - name.c_str()));
}
