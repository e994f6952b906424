// The system's own kinds of files, permissions and processes for the tests, on POSIX
// systems.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_system.h"

namespace mbc::test {

namespace fs = std::filesystem;

bool has_file_modes() {
  return true;
}

fs::perms new_file_permissions() {
  // The umask can only be read by setting it, so the old mask is put straight back. For example, a
  // mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

bool give_to_another_user(const fs::path& path) {
  // Only an effective user id of 0 may change the owner; any other user gets false without a chown
  // being tried.
  return ::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) == 0;
}

bool make_fifo(const fs::path& path) {
  // The 0600 mode is further reduced by the umask.
  return ::mkfifo(path.c_str(), 0600) == 0;
}

bool make_link(const fs::path& target, const fs::path& link) {
  // create_symlink throws std::filesystem_error on failure, so this returns true only after it
  // succeeds.
  fs::create_symlink(target, link);
  return true;
}

fs::path null_device() {
  return "/dev/null";
}

std::FILE* open_to_read(const fs::path& path) {
  return std::fopen(path.c_str(), "r");
}

// The write end of the pipe becomes the stream, and the read end goes to the caller, who closes it
// with close_reader.
std::FILE* open_unsyncable(int& reader) {
  int fds[2];
  if (::pipe(fds) != 0) return nullptr;
  reader = fds[0];
  return ::fdopen(fds[1], "wb");
}

void close_reader(int reader) {
  // A negative value is skipped.
  if (reader >= 0) ::close(reader);
}

std::size_t open_handles() {
  std::size_t n = 0;
  // Counts the entries of the process's descriptor folder.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

CreationWatch::CreationWatch(const fs::path& folder) {
  // Non-blocking, so created() reads until the queue is empty instead of waiting. If the watch
  // cannot be added, the handle is closed and watching() reports false.
  handle_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (handle_ >= 0 && ::inotify_add_watch(handle_, folder.c_str(), IN_CREATE) < 0) {
    ::close(handle_);
    handle_ = -1;
  }
}

CreationWatch::~CreationWatch() {
  if (handle_ >= 0) ::close(handle_);
}

std::vector<std::string> CreationWatch::created() {
  std::vector<std::string> names;
  alignas(inotify_event) char events[1 << 14];
  // A read of an empty queue returns -1, which ends the loop.
  for (ssize_t got; (got = ::read(handle_, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      // Events with a name length of 0 carry no name and are skipped.
      if (e->len > 0) names.emplace_back(e->name);
      // Each event is a fixed header followed by e->len bytes of padded name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return names;
}

std::optional<ChildEnd> run_in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  // A failed fork returns the default {-1, 0}, not nullopt.
  if (pid < 0) return ChildEnd{};
  // The child leaves through _exit with the body's result and never returns into the copied test.
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal reports status -1 with the signal number.
  if (WIFSIGNALED(status)) return ChildEnd{-1, WTERMSIG(status)};
  return ChildEnd{WEXITSTATUS(status), 0};
}

void limit_file_size(long soft, long hard) {
  // A negative value means no limit, for example (-1, -1) removes both limits.
  const rlimit lim{soft < 0 ? RLIM_INFINITY : static_cast<rlim_t>(soft),
                   hard < 0 ? RLIM_INFINITY : static_cast<rlim_t>(hard)};
  ::setrlimit(RLIMIT_FSIZE, &lim);
}

}  // namespace mbc::test
