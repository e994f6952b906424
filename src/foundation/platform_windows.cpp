// The platform layer on Windows: names are UTF-8 inside the program and UTF-16 at the
// system; the files the suite's own programs keep open are opened with read, write and
// delete sharing, so that the suite can go on saving while the export reads.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>

#include "foundation/interrupt_target.h"
#include "foundation/platform.h"

namespace mbc::platform {
namespace {

namespace fs = std::filesystem;

// The installed fault function is read with acquire and stored with release, so read_at on any
// thread sees a function that set_read_fault has finished storing.
std::atomic<ReadFault> g_read_fault{nullptr};

// Delete sharing lets another handle rename or replace the name while this handle stays open, as
// MoveFileExW does in replace.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE win(NativeHandle h) {
  return reinterpret_cast<HANDLE>(h);
}

NativeHandle native(HANDLE h) {
  // Both failure values count as no handle: CreateFileW and ReOpenFile fail with
  // INVALID_HANDLE_VALUE, while other calls give null.
  return h == INVALID_HANDLE_VALUE || h == nullptr ? kNoHandle : reinterpret_cast<NativeHandle>(h);
}

// The C library's number for a system error, for system_error_text to put in words
// with the same run-time numbers as on other systems.
int errno_of(DWORD error) {
  // Any system error not listed here becomes EIO, so callers always get a nonzero errno for a
  // failure.
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return EIO;
  }
}

// errno set from the thread's last system error; false, for the callers' returns.
bool fail() {
  // Always returns false, so a caller can write `ok || fail()` and return the errno and the result
  // in one expression.
  errno = errno_of(::GetLastError());
  return false;
}

FileKind kind_of_attributes(DWORD attributes) {
  // The reparse bit is tested before the folder bit, so a link to a folder counts as a link and
  // not as a folder.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileKind::kFolder;
  return FileKind::kRegular;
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

// A stream over a handle the caller opened; the handle is the stream's from then on.
std::FILE* stream_of(HANDLE h, bool writable, const char* mode) {
  // The descriptor takes over the handle. If it can't be made, the handle is closed here, and
  // errno is kept across the close.
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h),
                                   (writable ? _O_RDWR : _O_RDONLY) | _O_BINARY);
  if (fd < 0) {
    const int saved = errno;
    ::CloseHandle(h);
    errno = saved;
    return nullptr;
  }
  std::FILE* f = ::_fdopen(fd, mode);
  if (f == nullptr) {
    const int saved = errno;
    ::_close(fd);
    errno = saved;
  }
  return f;
}

// Opens a lock file or a private file: created when missing, never through a link,
// only a file on a disk.
NativeHandle open_lock_like(const fs::path& path, DWORD access, int& error) {
  // OPEN_ALWAYS creates the file when it is missing, and FILE_FLAG_OPEN_REPARSE_POINT opens a link
  // itself instead of its target, so the check below sees the link.
  HANDLE h = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = errno_of(::GetLastError());
    return kNoHandle;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      kind_of_attributes(info.dwFileAttributes) != FileKind::kRegular) {
    // When GetFileType fails, info stays zeroed and its attributes read as regular, so the error
    // is ENXIO. Only a real link attribute gives ELOOP.
    error = kind_of_attributes(info.dwFileAttributes) == FileKind::kLink ? ELOOP : ENXIO;
    ::CloseHandle(h);
    return kNoHandle;
  }
  error = 0;
  return native(h);
}

std::string utf8_of(const wchar_t* text, int size) {
  // The first call only measures. With size -1 the count includes the terminator, so the string
  // then ends in a null character.
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) ::WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

FileIdentity identity_of_handle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(h, &info)) return {};
  // The 64-bit index is built from two halves: high 1 and low 2 give 0x100000002. Together with
  // the volume serial it names one file.
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow, true};
}

// A lock held on one byte far past any content: Windows locks are mandatory, and the
// lock file's text (who holds it) must stay readable to the others.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

}  // namespace

NativeHandle handle_of(std::FILE* f) {
  if (f == nullptr) return kNoHandle;
  return static_cast<NativeHandle>(::_get_osfhandle(::_fileno(f)));
}

void close_handle(NativeHandle h) {
  if (h != kNoHandle) ::CloseHandle(win(h));
}

// The copy is opened for reading only, whatever access the original handle had.
NativeHandle duplicate_handle(NativeHandle h) {
  if (h == kNoHandle) return kNoHandle;
  // A file object of its own (DuplicateHandle would share the file position).
  return native(::ReOpenFile(win(h), GENERIC_READ, kShareAll, 0));
}

NativeHandle duplicate_handle(std::FILE* f) {
  return f == nullptr ? kNoHandle : duplicate_handle(handle_of(f));
}

FileKind kind_of(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return kind_of_attributes(attributes);
  const DWORD error = ::GetLastError();
  // Only a missing file or a missing path means kMissing. Any other failure, such as denied
  // access, gives kUnknown.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileKind::kMissing
                                                                        : FileKind::kUnknown;
}

std::FILE* open_regular(const fs::path& path, bool writable, bool follow_links, int& error,
                        FileKind& found) {
  error = 0;
  // The path is checked before it is opened. Without the reparse flag, CreateFileW follows links,
  // which is why a link passes only when follow_links is set.
  found = kind_of(path);
  if (found == FileKind::kFolder || (found == FileKind::kLink && !follow_links)) {
    error = refusal_error(found);
    return nullptr;
  }
  const DWORD access = GENERIC_READ | (writable ? GENERIC_WRITE : 0);
  HANDLE h = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = errno_of(::GetLastError());
    if (error == ENOENT) found = FileKind::kMissing;
    return nullptr;
  }
  // A device, a pipe or a console is refused before anything waits on it.
  BY_HANDLE_FILE_INFORMATION info{};
  // The type is checked again on the open handle, because the name may now lead to something other
  // than what kind_of saw.
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) {
    found = FileKind::kOther;
  } else {
    found = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder
                                                                    : FileKind::kRegular;
  }
  if (found != FileKind::kRegular) {
    error = refusal_error(found);
    ::CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = stream_of(h, writable, writable ? "r+b" : "rb");
  if (f == nullptr) error = errno;
  return f;
}

std::FILE* open_to_write(const fs::path& path) {
  return ::_wfopen(path.c_str(), L"wb");
}

std::string utf8_name(const fs::path& path) {
  const std::wstring& name = path.native();
  return utf8_of(name.data(), static_cast<int>(name.size()));
}

std::FILE* create_new(const fs::path& path, unsigned) {
  // CREATE_NEW fails when the name exists, giving EEXIST through fail. The permission argument is
  // ignored.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    fail();
    return nullptr;
  }
  std::FILE* f = stream_of(h, true, "wb");
  if (f == nullptr) {
    const int saved = errno;
    ::DeleteFileW(path.c_str());
    errno = saved;
  }
  return f;
}

std::size_t read_at(NativeHandle h, char* data, std::size_t size, long long offset, int& error) {
  error = 0;
  // When a fault function is installed and returns nonzero, that value is the error and nothing is
  // read.
  if (const ReadFault fault = g_read_fault.load(std::memory_order_acquire); fault != nullptr) {
    error = fault(h, offset, size);
    if (error != 0) return 0;
  }
  // A positioned read moves the handle's position on Windows: it is put back, so that
  // the stream over the same handle reads on where it was.
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  // Moving by zero from FILE_CURRENT reports the current position. The position is put back only
  // if this query worked.
  const bool restore = ::SetFilePointerEx(win(h), zero, &position, FILE_CURRENT) != 0;
  std::size_t got = 0;
  while (got < size) {
    // The 64-bit offset is split across the OVERLAPPED fields: 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1.
    const unsigned long long at = static_cast<unsigned long long>(offset) + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const std::size_t left = size - got;
    // Each read asks at most 1 GiB, so that the count fits a DWORD; a 3 GiB request takes three
    // reads.
    const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::ReadFile(win(h), data + got, ask, &n, &where)) {
      const DWORD e = ::GetLastError();
      // Reading at or past the end reports ERROR_HANDLE_EOF, which ends the loop with no error,
      // like a read that returns zero bytes.
      if (e != ERROR_HANDLE_EOF) error = errno_of(e);
      break;
    }
    if (n == 0) break;
    got += n;
  }
  if (restore) ::SetFilePointerEx(win(h), position, nullptr, FILE_BEGIN);
  return got;
}

std::size_t read_at(std::FILE* f, char* data, std::size_t size, long long offset, int& error) {
  return read_at(handle_of(f), data, size, offset, error);
}

void set_read_fault(ReadFault fault) {
  g_read_fault.store(fault, std::memory_order_release);
}

long long size_of(NativeHandle h) {
  LARGE_INTEGER size{};
  if (h == kNoHandle || !::GetFileSizeEx(win(h), &size)) return -1;
  return size.QuadPart;
}

long long size_of(std::FILE* f) {
  return f == nullptr ? -1 : size_of(handle_of(f));
}

std::FILE* open_custom_stream(void*, const StreamFunctions&) {
  return nullptr;
}

bool large_pages_offered() {
  return false;
}

void* map_large_pages(std::size_t) {
  return nullptr;
}

void unmap_large_pages(void*, std::size_t) {}

bool write_two(std::FILE* f, std::string_view bytes, std::string_view ending) {
  const int fd = ::_fileno(f);
  for (std::string_view part : {bytes, ending}) {
    while (!part.empty()) {
      // Each write of either part is capped at 1 GiB, because _write takes an unsigned count and
      // returns an int.
      const unsigned ask =
          part.size() > 0x40000000u ? 0x40000000u : static_cast<unsigned>(part.size());
      const int n = ::_write(fd, part.data(), ask);
      if (n <= 0) {
        // A write of zero bytes sets no errno of its own, so EIO is set in its place.
        if (n == 0) errno = EIO;
        return false;
      }
      part.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  return true;
}

bool truncate(std::FILE* f, long long size) {
  // The stream's buffer is flushed first, so that buffered bytes aren't written past the new end
  // after the cut.
  if (std::fflush(f) != 0) return false;
  const errno_t e = ::_chsize_s(::_fileno(f), size);
  if (e != 0) errno = e;
  return e == 0;
}

bool reserve(std::FILE*, long long, long long) {
  return false;
}

void start_writeback(std::FILE*, long long, long long) {}

bool sync_file(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
  // fflush only empties the C library's buffer into the system. FlushFileBuffers then forces the
  // system's cache out to the disk.
  return ::FlushFileBuffers(win(handle_of(f))) != 0 || fail();
}

// A folder's entries are written out with the file system's own journal on Windows.
void sync_folder(const fs::path&) {}

fs::path reopen_path(std::FILE* f) {
  HANDLE h = win(handle_of(f));
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    // When the buffer is too small, the call returns the size needed, counting the terminator. On
    // success it returns the length without the terminator, so n < size means the name fits.
    const DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()),
                                                FILE_NAME_NORMALIZED);
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    name.resize(n + 1);
  }
  return fs::path(name);
}

bool replace(const fs::path& from, const fs::path& to) {
  // The target is replaced when it exists, and MOVEFILE_WRITE_THROUGH makes the call return only
  // once the move has reached the disk.
  return ::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
         fail();
}

bool remove_file(const fs::path& path) {
  return ::DeleteFileW(path.c_str()) != 0 || fail();
}

// The new file takes the folder's inherited permissions, as the earlier one did.
void keep_permissions(const fs::path&, std::FILE*) {}

FileIdentity identity_of(NativeHandle h) {
  return identity_of_handle(win(h));
}

FileIdentity identity_of(const fs::path& path) {
  // Access 0 asks only for metadata, backup semantics allow a folder to be opened, and the reparse
  // flag gives the identity of a link itself.
  HANDLE h = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  const FileIdentity id = identity_of_handle(h);
  ::CloseHandle(h);
  return id;
}

LockResult lock_exclusive(NativeHandle h, int& error) {
  error = 0;
  OVERLAPPED where{};
  where.OffsetHigh = kLockOffsetHigh;
  // One byte is locked, at high offset 0x7FFFFFFF, and the call fails at once instead of waiting
  // when another handle holds that byte.
  if (::LockFileEx(win(h), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
    return LockResult::kHeld;
  const DWORD e = ::GetLastError();
  error = errno_of(e);
  // A lock held elsewhere shows as ERROR_LOCK_VIOLATION, or ERROR_IO_PENDING, and is reported as
  // busy; every other error counts as a failure.
  return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? LockResult::kBusy
                                                            : LockResult::kFailed;
}

NativeHandle open_shared_lock_file(const fs::path& path, int& error) {
  NativeHandle h = open_lock_like(path, GENERIC_READ | GENERIC_WRITE, error);
  // When writing is refused, the file is opened again for reading only, so a file that can't be
  // written can still be opened.
  if (h == kNoHandle && error == EACCES) h = open_lock_like(path, GENERIC_READ, error);
  return h;
}

// The user's own folders (under the profile) are private by their permissions.
NativeHandle open_private_file(const fs::path& path, int& error) {
  return open_lock_like(path, GENERIC_READ | GENERIC_WRITE, error);
}

bool make_private_folder(const fs::path& folder, std::string& why) {
  // A folder that already exists is accepted here. What stands at the name is checked next, since
  // it may be a file or a link.
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
    why = "la cartella non si pu\u00F2 creare";
    return false;
  }
  switch (kind_of(folder)) {
    case FileKind::kFolder:
      return true;
    case FileKind::kLink:
      why = "al suo posto c'\u00E8 un collegamento";
      return false;
    case FileKind::kRegular:
    case FileKind::kOther:
      why = "al suo posto c'\u00E8 un file";
      return false;
    default:
      why = "la cartella non si pu\u00F2 esaminare";
      return false;
  }
}

bool rewrite(NativeHandle h, std::string_view text) {
  LARGE_INTEGER zero{};
  // The position moves to the start and the end is set there, which empties the file before the
  // new text is written.
  if (!::SetFilePointerEx(win(h), zero, nullptr, FILE_BEGIN) || !::SetEndOfFile(win(h)))
    return fail();
  DWORD n = 0;
  // A short write counts as a failure, just as a failed call does.
  return (::WriteFile(win(h), text.data(), static_cast<DWORD>(text.size()), &n, nullptr) &&
          n == text.size()) ||
         fail();
}

long process_id() {
  return static_cast<long>(::GetCurrentProcessId());
}

// Windows has no user number: the user's folders come from the profile.
long user_id() {
  return 0;
}

// Windows has no file-size limit signal.
void treat_file_size_limit_as_error() {}

std::vector<std::string> arguments(int, char**) {
  int count = 0;
  // argc and argv are ignored. The arguments are split again from the UTF-16 command line, and the
  // first word, the program name, is skipped.
  wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  if (words == nullptr) return out;
  // Given size -1, utf8_of keeps the terminator. Taking c_str() builds a string that stops at that
  // null character.
  for (int i = 1; i < count; ++i) out.push_back(utf8_of(words[i], -1).c_str());
  ::LocalFree(words);
  return out;
}

void prepare_standard_streams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = ::GetStdHandle(which);
    DWORD mode = 0;
    // GetConsoleMode fails for a redirected handle, so only console windows get escape-sequence
    // processing.
    if (h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode))
      ::SetConsoleMode(h, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

bool is_terminal(std::FILE* stream) {
  if (stream == nullptr) return false;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a file or a pipe reads as not a terminal.
  return ::GetConsoleMode(win(handle_of(stream)), &mode) != 0;
}

bool folder_writable(const fs::path& folder) {
  // Mode 2 asks for write permission only.
  return ::_waccess(folder.c_str(), 2) == 0;
}

std::optional<fs::path> drive_root(char letter) {
  // The letter becomes a root such as "D:\", and a value is given for any letter.
  return fs::path(std::string(1, letter) + ":\\");
}

std::tm utc_time(std::time_t t) {
  // The fields stay zero when the conversion fails.
  std::tm tm{};
  ::gmtime_s(&tm, &t);
  return tm;
}

std::tm local_time(std::time_t t) {
  std::tm tm{};
  ::localtime_s(&tm, &t);
  return tm;
}

StderrCapture::StderrCapture() {
  // Output already buffered goes to the real stderr before the redirection.
  std::fflush(stderr);
  sink_ = std::tmpfile();
  if (sink_ == nullptr) return;
  const int saved = ::_dup(::_fileno(stderr));
  // Descriptor 2 is pointed at the temporary file. If either step fails, everything opened so far
  // is closed, and stderr stays as it was.
  if (saved < 0 || ::_dup2(::_fileno(sink_), ::_fileno(stderr)) < 0) {
    if (saved >= 0) ::_close(saved);
    std::fclose(sink_);
    sink_ = nullptr;
    return;
  }
  saved_ = saved;
}

StderrCapture::~StderrCapture() {
  // A capture that is never finished is still undone here, and its text is dropped.
  finish();
}

std::string StderrCapture::finish() {
  std::string text;
  if (sink_ == nullptr) return text;
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::_dup2(static_cast<int>(saved_), ::_fileno(stderr));
    ::_close(static_cast<int>(saved_));
    saved_ = kNoHandle;
  }
  std::rewind(sink_);
  char buf[4096];
  // The whole capture is read back from the start, 4096 bytes at a time.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, sink_)) > 0;) text.append(buf, n);
  std::fclose(sink_);
  sink_ = nullptr;
  return text;
}

namespace {

InterruptTarget g_interrupt_target;
bool g_watching_interrupts = false;

// Called on a thread of the system's.
BOOL WINAPI on_console_event(DWORD event) {
  // Only Ctrl+C and Ctrl+Break are handled. Returning FALSE for any other event passes it on to
  // the next handler.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  std::string_view note;
  // Asked again (or nobody to ask): the next handler, the system's, ends the process.
  if (!g_interrupt_target.request(note)) return FALSE;
  DWORD written = 0;
  if (!note.empty())
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), note.data(), static_cast<DWORD>(note.size()),
                &written, nullptr);
  return TRUE;
}

}  // namespace

void watch_interrupts(Interruption* flag, std::string_view note) {
  static std::mutex guard;
  const std::lock_guard<std::mutex> lock(guard);
  g_interrupt_target.set(flag, note);
  // The target is always updated. The handler is added or removed only when watching changes: a
  // non-null flag while nothing is watched, or a null flag while something is.
  if ((flag != nullptr) == g_watching_interrupts) return;
  // When SetConsoleCtrlHandler fails, the recorded state is left as it was, so it still matches
  // what is registered.
  g_watching_interrupts = ::SetConsoleCtrlHandler(on_console_event, flag != nullptr ? TRUE : FALSE)
                              ? flag != nullptr
                              : g_watching_interrupts;
}

}  // namespace mbc::platform
