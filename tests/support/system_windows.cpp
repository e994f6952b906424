// The system's own kinds of files, permissions and processes for the tests, on
// Windows: most of what the POSIX tests arrange has no counterpart, and says so.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "support/test_system.h"

namespace mbc::test {

namespace fs = std::filesystem;

bool has_file_modes() {
  return false;
}

fs::perms new_file_permissions() {
  return fs::perms::all;
}

bool give_to_another_user(const fs::path&) {
  return false;
}

bool make_fifo(const fs::path&) {
  return false;
}

// Symbolic links need a privilege (or the developer mode) on Windows.
bool make_link(const fs::path&, const fs::path&) {
  return false;
}

fs::path null_device() {
  return "NUL";
}

std::FILE* open_to_read(const fs::path& path) {
  return ::_wfopen(path.c_str(), L"rb");
}

// Flushing a pipe waits until its reader has read everything.
std::FILE* open_unsyncable(int&) {
  return nullptr;
}

void close_reader(int) {}

std::size_t open_handles() {
  DWORD n = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &n);
  return n;
}

CreationWatch::CreationWatch(const fs::path&) {}

CreationWatch::~CreationWatch() = default;

std::vector<std::string> CreationWatch::created() {
  return {};
}

std::optional<ChildEnd> run_in_child(const std::function<int()>&) {
  return std::nullopt;
}

void limit_file_size(long, long) {}

}  // namespace mbc::test
