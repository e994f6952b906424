#pragma once
// What the test programs ask of the system beyond the program's own platform layer:
// the process's environment, and the system's own kinds of files, permissions and
// processes that some tests arrange (one source per system: process_posix.cpp and
// system_posix.cpp, process_windows.cpp and system_windows.cpp, picked by
// tests/CMakeLists.txt). Where a system has no such thing, the function says so and the
// test skips with the reason.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mbc::test {

// Every variable of the process's environment, by name.
std::map<std::string, std::string> environment_now();
void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

// Whether files carry permission bits and an owner that the program keeps and checks
// (POSIX); Windows gives a new file its folder's inherited permissions instead.
bool has_file_modes();
// The permission bits a new file gets (0666 less the process's umask).
std::filesystem::perms new_file_permissions();
// Gives `path` to another user (nobody); false where this process cannot (not root)
// or the system has no such thing.
bool give_to_another_user(const std::filesystem::path& path);

// A FIFO at `path`; false where the system has none in its folders.
bool make_fifo(const std::filesystem::path& path);
// A symbolic link at `link` to `target`; false where an ordinary user cannot make one.
bool make_link(const std::filesystem::path& target, const std::filesystem::path& link);
// A name for a device that swallows what is written (/dev/null, NUL).
std::filesystem::path null_device();

// Whatever is at `path` opened for reading as the C library does (a folder too, where
// the system lets it); nullptr with errno set when it cannot.
std::FILE* open_to_read(const std::filesystem::path& path);

// A writable stream that cannot be synced (the write end of a pipe), its read end kept
// in `reader` for close_reader; nullptr where syncing such a stream would wait for a
// reader instead of failing (Windows).
std::FILE* open_unsyncable(int& reader);
void close_reader(int reader);

// How many files and other objects this process holds open now.
std::size_t open_handles();

// The names created directly in a folder from the watch's start until `created` is
// asked; `watching` false where the system cannot tell (the test then skips).
class CreationWatch {
 public:
  explicit CreationWatch(const std::filesystem::path& folder);
  ~CreationWatch();
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;
  bool watching() const { return handle_ >= 0; }
  std::vector<std::string> created();

 private:
  int handle_ = -1;
};

// `body` run in a child process (a copy of this one), its return value the child's
// exit status; a signal that ends it is `signal`. Nullopt where the system cannot copy
// a process (Windows).
struct ChildEnd {
  int status = -1;
  int signal = 0;
};
std::optional<ChildEnd> run_in_child(const std::function<int()>& body);
// The file-size limit of this process (-1: none), soft and hard.
void limit_file_size(long soft, long hard);

}  // namespace mbc::test
