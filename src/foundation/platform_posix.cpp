/*
 * Gives the POSIX forms of the file, memory, signal and stream calls declared in platform.h, each
 * a thin layer over the system calls that reports failures as errno values. Files are opened with
 * open() and flags that keep the open from waiting or following a final link, the opened
 * descriptor is checked with fstat, and only then wrapped in a stdio stream with fdopen.
 * Process-wide state is the test read hook, read by every positioned read, and the interrupt
 * watch: a target the signal handler reaches only through atomics, plus the earlier signal actions
 * and a flag saying whether ours are installed. Custom streams need glibc, and large pages,
 * fallocate and sync_file_range need Linux; elsewhere those functions report that they are not
 * offered. StderrCapture points descriptor 2 at a temporary file from construction until finish.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "foundation/interrupt_target.h"
#include "foundation/platform.h"

namespace mbc::platform {
namespace {

namespace fs = std::filesystem;

// The acquire load in read_at pairs with the release store in set_read_fault, so a hook stored
// before reads start is seen by them; null means no hook.
std::atomic<ReadFault> g_read_fault{nullptr};

// On POSIX a NativeHandle only ever holds an int descriptor (or kNoHandle), so narrowing it back
// loses nothing.
int fd_of(NativeHandle h) {
  return static_cast<int>(h);
}

// Given an lstat result it can say kLink; given an fstat result it cannot, since fstat follows
// links. FIFOs, devices and sockets all come out as kOther.
FileKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISLNK(mode)) return FileKind::kLink;
  return FileKind::kOther;
}

// The errno a refused kind of file is reported with.
int refusal_error(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder:
      return EISDIR;
    case FileKind::kLink:
      return ELOOP;
    default:
      return ENXIO;
  }
}

}  // namespace

NativeHandle handle_of(std::FILE* f) {
  return f == nullptr ? kNoHandle : ::fileno(f);
}

// Negative handles, kNoHandle included, are ignored, so the result of a failed open can be passed
// in without a test.
void close_handle(NativeHandle h) {
  if (h >= 0) ::close(fd_of(h));
}

NativeHandle duplicate_handle(std::FILE* f) {
  if (f == nullptr) return kNoHandle;
  // The new descriptor shares the open file and its offset with the original but closes on its
  // own; read_at uses pread, so the shared offset does not matter there.
  const int fd = ::fcntl(::fileno(f), F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? kNoHandle : fd;
}

FileKind kind_of(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return kind_of_mode(st.st_mode);
  // ENOTDIR means an earlier component is not a folder, so the name cannot exist; other failures,
  // such as EACCES, leave the kind unknown.
  return errno == ENOENT || errno == ENOTDIR ? FileKind::kMissing : FileKind::kUnknown;
}

std::FILE* open_regular(const fs::path& path, bool writable, bool follow_links, int& error,
                        FileKind& found) {
  // Both outputs are reset first, so every return leaves them set; found stays kUnknown for
  // failures that are not classified below.
  error = 0;
  found = FileKind::kUnknown;
  // Without blocking: opening a FIFO for reading would wait for a writer, a device
  // for whatever the device waits for. The kind is checked on what was opened.
  const int flags = (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                    (follow_links ? 0 : O_NOFOLLOW);
  int fd = ::open(path.c_str(), flags);
  // A folder opened read-only succeeds and is caught by the fstat below; only O_RDWR fails here
  // with EISDIR.
  if (fd < 0 && errno == EISDIR) {
    // A folder opened for writing: say it is one.
    found = FileKind::kFolder;
    error = EISDIR;
    return nullptr;
  }
  if (fd < 0) {
    error = errno;
    // ELOOP also comes from a loop among the earlier components; lstat tells that apart from a
    // final link, and in that case found stays kUnknown.
    if (error == ELOOP && !follow_links && kind_of(path) == FileKind::kLink) {
      found = FileKind::kLink;
    } else if (error == ENOENT) {
      found = FileKind::kMissing;
    } else if (error == ENXIO) {
      found = FileKind::kOther;  // a FIFO with no reader, opened for writing
    }
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
    ::close(fd);
    return nullptr;
  }
  found = kind_of_mode(st.st_mode);
  // The kind is tested on the descriptor actually opened, so a name swapped after an earlier check
  // cannot slip through.
  if (found != FileKind::kRegular) {
    error = refusal_error(found);
    ::close(fd);
    return nullptr;
  }
  // O_NONBLOCK was needed only for the open; it is cleared so the stream works on an ordinary
  // blocking descriptor. If F_GETFL fails, the flag is left as it is.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  // On success the stream owns fd and fclose will close it; on failure fd is closed here.
  std::FILE* f = ::fdopen(fd, writable ? "r+b" : "rb");
  if (f == nullptr) {
    error = errno;
    ::close(fd);
  }
  return f;
}

std::FILE* open_to_write(const fs::path& path) {
  return std::fopen(path.c_str(), "wb");
}

std::string utf8_name(const fs::path& path) {
  return path.native();
}

std::FILE* create_new(const fs::path& path, unsigned mode) {
  // With O_CREAT|O_EXCL, anything already at the name, even a dangling link, makes the open fail
  // with EEXIST, so only a newly made file is returned.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) {
    // The file just created is unlinked so no empty leftover remains, and errno is restored so the
    // caller sees fdopen's error rather than close's or unlink's.
    const int saved = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = saved;
  }
  return f;
}

std::size_t read_at(NativeHandle h, char* data, std::size_t size, long long offset, int& error) {
  error = 0;
  if (const ReadFault fault = g_read_fault.load(std::memory_order_acquire); fault != nullptr) {
    // The hook runs before any byte is read; a nonzero result fails the whole read with 0 bytes.
    error = fault(h, offset, size);
    if (error != 0) return 0;
  }
  std::size_t got = 0;
  // Short reads resume where they stopped: asked for 100, a first pread of 60 is followed by one
  // for 40 at offset + 60. A return of 0 is end of file and ends the loop with error 0, while
  // EINTR is retried.
  while (got < size) {
    const ssize_t n = ::pread(fd_of(h), data + got, size - got,
                              static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0) error = errno;
      break;
    }
  }
  return got;
}

std::size_t read_at(std::FILE* f, char* data, std::size_t size, long long offset, int& error) {
  // pread neither moves the stream's position nor sees bytes still held in the stream's write
  // buffer.
  return read_at(handle_of(f), data, size, offset, error);
}

void set_read_fault(ReadFault fault) {
  g_read_fault.store(fault, std::memory_order_release);
}

long long size_of(std::FILE* f) {
  struct stat st {};
  if (f == nullptr || ::fstat(::fileno(f), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

long long size_of(NativeHandle h) {
  struct stat st {};
  if (h < 0 || ::fstat(fd_of(h), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

NativeHandle duplicate_handle(NativeHandle h) {
  if (h < 0) return kNoHandle;
  const int fd = ::fcntl(fd_of(h), F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? kNoHandle : fd;
}

#if defined(__GLIBC__)
namespace {

// glibc passes a single cookie, so the caller's cookie and functions travel together; the stream
// owns this wrapper and close_custom frees it.
struct CustomStream {
  void* cookie;
  StreamFunctions functions;
};

ssize_t read_custom(void* c, char* out, std::size_t size) {
  auto* s = static_cast<CustomStream*>(c);
  return static_cast<ssize_t>(s->functions.read(s->cookie, out, size));
}

int seek_custom(void* c, off64_t* offset, int whence) {
  auto* s = static_cast<CustomStream*>(c);
  long long at = *offset;
  // The position reported by the caller is copied back whether or not the seek succeeded.
  const int r = s->functions.seek(s->cookie, &at, whence);
  *offset = static_cast<off64_t>(at);
  return r;
}

int close_custom(void* c) {
  auto* s = static_cast<CustomStream*>(c);
  // The caller's close runs first, while the wrapper is still valid; the wrapper is freed
  // afterward.
  const int r = s->functions.close(s->cookie);
  delete s;
  return r;
}

}  // namespace

std::FILE* open_custom_stream(void* cookie, const StreamFunctions& functions) {
  auto* s = new CustomStream{cookie, functions};
  // No write function is given: the stream is opened "rb" and only reads and seeks go through the
  // caller's functions.
  const cookie_io_functions_t io{read_custom, nullptr, seek_custom, close_custom};
  std::FILE* stream = ::fopencookie(s, "rb", io);
  // When no stream is made, only the wrapper is freed; close is never called, so the caller still
  // owns its cookie.
  if (stream == nullptr) delete s;
  return stream;
}
#else
std::FILE* open_custom_stream(void*, const StreamFunctions&) {
  return nullptr;
}
#endif

#if defined(__linux__)
namespace {

// 2 << 20 bytes, which is 2 MiB.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t mapped_size(std::size_t bytes) {
  // Rounds up to whole huge pages: a request of 3 MiB maps 4 MiB.
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

bool large_pages_offered() {
  return true;
}

void* map_large_pages(std::size_t bytes) {
  const std::size_t size = mapped_size(bytes);
  // One huge page more than needed, so that the start can be moved to a boundary;
  // what lies outside is given back at once.
  void* raw =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  // Example: with a size of 4 MiB and the map starting 1 MiB past a boundary, aligned is the next
  // boundary, 1 MiB is cut from the head and 1 MiB from the tail, leaving exactly 4 MiB.
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + size + kHugePage;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* p = reinterpret_cast<void*>(aligned);
  // Advice only: without large pages the mapping works as any other.
  ::madvise(p, size, MADV_HUGEPAGE);
  return p;
}

void unmap_large_pages(void* p, std::size_t bytes) {
  ::munmap(p, mapped_size(bytes));
}
#else
bool large_pages_offered() {
  return false;
}

void* map_large_pages(std::size_t) {
  return nullptr;
}

void unmap_large_pages(void*, std::size_t) {}
#endif

// Writes through the descriptor, so anything the stream still buffers is not written first. The
// stream's position is not moved; the descriptor's offset is.
bool write_two(std::FILE* f, std::string_view bytes, std::string_view ending) {
  // From where the bytes lie: the stream's buffer would only copy them once more.
  iovec parts[2] = {{const_cast<char*>(bytes.data()), bytes.size()},
                    {const_cast<char*>(ending.data()), ending.size()}};
  std::size_t first = 0;
  while (first < 2) {
    const ssize_t n = ::writev(::fileno(f), parts + first, static_cast<int>(2 - first));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes with bytes still to go would loop forever, so it is reported as EIO.
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    auto left = static_cast<std::size_t>(n);
    while (first < 2 && left >= parts[first].iov_len) left -= parts[first++].iov_len;
    if (first < 2) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
      parts[first].iov_len -= left;
    }
  }
  return true;
}

bool truncate(std::FILE* f, long long size) {
  return ::ftruncate(::fileno(f), static_cast<off_t>(size)) == 0;
}

bool reserve(std::FILE* f, long long from, long long length) {
#if defined(__linux__)
  // Mode 0 both allocates the range and extends the file's size when the range runs past the end.
  return ::fallocate(::fileno(f), 0, static_cast<off_t>(from), static_cast<off_t>(length)) == 0;
#else
  (void)f, (void)from, (void)length;
  return false;
#endif
}

void start_writeback(std::FILE* f, long long from, long long length) {
#if defined(__linux__)
  const int fd = ::fileno(f);
  if (fd >= 0)
    ::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
#else
  (void)f, (void)from, (void)length;
#endif
}

bool sync_file(std::FILE* f) {
  // fflush first, so the stream's buffered bytes reach the file before fsync makes them durable.
  return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
}

void sync_folder(const fs::path& folder) {
  // An empty folder means the current one; O_DIRECTORY refuses anything that is not a folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (::fsync(fd) != 0) { /* nothing more can be done */
  }
  ::close(fd);
}

fs::path reopen_path(std::FILE* f) {
  // Linux's per-process descriptor link: opening it reaches the file even after it is renamed or
  // unlinked, for as long as f stays open.
  return fs::path("/proc/self/fd") / std::to_string(::fileno(f));
}

bool replace(const fs::path& from, const fs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const fs::path& path) {
  return ::unlink(path.c_str()) == 0;
}

void keep_permissions(const fs::path& earlier, std::FILE* f) {
  struct stat st {};
  if (f == nullptr || ::lstat(earlier.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const int fd = ::fileno(f);
  // The group first: changing it may clear the set-group bit that the mode then sets.
  if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) { /* not a member: as created */
  }
  if (::fchmod(fd, st.st_mode & 07777) != 0) { /* as created */
  }
}

FileIdentity identity_of(NativeHandle h) {
  struct stat st {};
  if (h < 0 || ::fstat(fd_of(h), &st) != 0) return {};
  // A failed lookup gives known == false, which compares unequal to every identity, itself
  // included.
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

FileIdentity identity_of(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
}

LockResult lock_exclusive(NativeHandle h, int& error) {
  error = 0;
  // The flock lock belongs to the open file, so duplicated descriptors share it, and it goes when
  // the last one closes. EWOULDBLOCK means another holder has it.
  if (::flock(fd_of(h), LOCK_EX | LOCK_NB) == 0) return LockResult::kHeld;
  error = errno;
  return error == EWOULDBLOCK ? LockResult::kBusy : LockResult::kFailed;
}

NativeHandle open_shared_lock_file(const fs::path& path, int& error) {
  constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(path.c_str(), O_RDWR | kFlags, 0666);
  error = fd < 0 ? errno : 0;
  // EACCES on the read-write open means no write access; flock needs none, so the file is opened
  // read-only. If that also fails, error keeps the first errno.
  if (fd < 0 && error == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags, 0666);
  if (fd < 0) return kNoHandle;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ENXIO;
    ::close(fd);
    return kNoHandle;
  }
  // Cleared because error may still hold EACCES from the first attempt when the read-only open
  // succeeded.
  error = 0;
  return fd;
}

NativeHandle open_private_file(const fs::path& path, int& error) {
  error = 0;
  const int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) {
    error = errno;
    return kNoHandle;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = ENXIO;
  } else if (st.st_uid != ::geteuid()) {
    error = EPERM;
  }
  if (error != 0) {
    ::close(fd);
    return kNoHandle;
  }
  return fd;
}

bool make_private_folder(const fs::path& folder, std::string& why) {
  // EEXIST is not an error here: an existing folder is accepted only if it passes the checks
  // below, and lstat keeps a link from being followed.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = "la cartella non si pu\u00F2 creare";
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    why = "la cartella non si pu\u00F2 esaminare";
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    why = "al suo posto c'\u00E8 un collegamento";
  } else if (!S_ISDIR(st.st_mode)) {
    why = "al suo posto c'\u00E8 un file";
  } else if (st.st_uid != ::geteuid()) {
    why = "appartiene a un altro utente";
  } else if ((st.st_mode & 077) != 0) {
    why = "\u00E8 accessibile ad altri utenti";
  } else {
    return true;
  }
  return false;
}

bool rewrite(NativeHandle h, std::string_view text) {
  const int fd = fd_of(h);
  // The file is emptied before the write, so a short write returns false with the file already
  // cut.
  if (::ftruncate(fd, 0) != 0) return false;
  return ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

long process_id() {
  return static_cast<long>(::getpid());
}

long user_id() {
  return static_cast<long>(::getuid());
}

std::vector<std::string> arguments(int argc, char** argv) {
  // Skips argv[0]; an argc of 0 gives an empty vector.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void prepare_standard_streams() {}

bool is_terminal(std::FILE* stream) {
  return stream != nullptr && ::isatty(::fileno(stream)) != 0;
}

bool folder_writable(const fs::path& folder) {
  return ::access(folder.c_str(), W_OK) == 0;
}

std::optional<fs::path> drive_root(char) {
  return std::nullopt;
}

std::tm utc_time(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  return tm;
}

std::tm local_time(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  return tm;
}

namespace {

InterruptTarget g_interrupt_target;
struct sigaction g_earlier_sigint, g_earlier_sigterm;
bool g_watching_interrupts = false;

// errno is saved and restored because write and signal may change it under the code the signal
// interrupted.
void on_interrupt(int signal_number) {
  const int saved_errno = errno;
  std::string_view note;
  // The delivered signal is blocked while the handler runs, so the raised one arrives on return
  // and is handled by its default action.
  if (!g_interrupt_target.request(note)) {
    // Asked again (or nobody to ask): the end the system gives, delivered on return.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
  } else if (!note.empty() && ::write(STDERR_FILENO, note.data(), note.size()) < 0) {
    // Nothing to do: the note is a courtesy.
  }
  errno = saved_errno;
}

}  // namespace

void watch_interrupts(Interruption* flag, std::string_view note) {
  // The mutex orders calls to this function against each other; the handler never takes it.
  static std::mutex guard;
  const std::lock_guard<std::mutex> lock(guard);
  // The target is updated on every call, so a new flag or note takes effect even when the handlers
  // are already installed.
  g_interrupt_target.set(flag, note);
  // Handlers change only when watching starts or stops, so the saved actions are always those from
  // before the first watch.
  if ((flag != nullptr) == g_watching_interrupts) return;
  if (flag == nullptr) {
    ::sigaction(SIGINT, &g_earlier_sigint, nullptr);
    ::sigaction(SIGTERM, &g_earlier_sigterm, nullptr);
    g_watching_interrupts = false;
    return;
  }
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  ::sigemptyset(&action.sa_mask);
  ::sigaddset(&action.sa_mask, SIGINT);
  ::sigaddset(&action.sa_mask, SIGTERM);
  // The run's reads and writes go on where a signal cut them, rather than failing.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &g_earlier_sigint);
  ::sigaction(SIGTERM, &action, &g_earlier_sigterm);
  g_watching_interrupts = true;
}

void treat_file_size_limit_as_error() {
  static std::once_flag once;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

StderrCapture::StderrCapture() {
  // Flushed before redirecting, so text already buffered goes to the real standard error stream.
  std::fflush(stderr);
  sink_ = std::tmpfile();
  if (sink_ == nullptr) return;
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  // On any failure the capture does nothing: sink_ is null and finish returns an empty string.
  if (saved < 0 || ::dup2(::fileno(sink_), STDERR_FILENO) < 0) {
    if (saved >= 0) ::close(saved);
    std::fclose(sink_);
    sink_ = nullptr;
    return;
  }
  saved_ = saved;
}

StderrCapture::~StderrCapture() {
  finish();
}

std::string StderrCapture::finish() {
  std::string text;
  // sink_ is null after the first finish, so the destructor's call does nothing.
  if (sink_ == nullptr) return text;
  // Flushed first, so library text still in stdio's buffer lands in the temporary file before
  // descriptor 2 is restored.
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::dup2(fd_of(saved_), STDERR_FILENO);
    ::close(fd_of(saved_));
    saved_ = kNoHandle;
  }
  // Writes through descriptor 2 shared the temporary file's offset and left it at the end; rewind
  // reads from the start.
  std::rewind(sink_);
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, sink_)) > 0;) text.append(buf, n);
  std::fclose(sink_);
  sink_ = nullptr;
  return text;
}

}  // namespace mbc::platform
