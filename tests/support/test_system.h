#pragma once
// What the test programs ask of the system beyond the program's own platform layer:
// the process's environment (one source per system: process_posix.cpp,
// process_windows.cpp, picked by tests/CMakeLists.txt).

#include <map>
#include <string>

namespace mbc::test {

// Every variable of the process's environment, by name.
std::map<std::string, std::string> environment_now();
void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

}  // namespace mbc::test
