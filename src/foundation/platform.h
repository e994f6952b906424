#pragma once
// What the program asks of the operating system about files, in one place: the rest of
// the code has no system call and no test of the platform of its own. One source file
// per system gives it (platform_posix.cpp; the build picks the one that fits). Errors
// are the C library's errno values, for system_error_text to put in words.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mbc {
class Interruption;
}  // namespace mbc

namespace mbc::platform {

// The C library's number for an exceeded disk quota; where the system has none
// (Windows), a number no error takes.
#ifdef EDQUOT
inline constexpr int kQuotaExceeded = EDQUOT;
#else
inline constexpr int kQuotaExceeded = -2;
#endif

// A descriptor of an open file as the system gives it; kNoHandle for none.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

NativeHandle handle_of(std::FILE* f);
void close_handle(NativeHandle h);
// A second, independent descriptor of the same open file (for another thread's reads);
// kNoHandle where the system offers none.
NativeHandle duplicate_handle(std::FILE* f);

// What a name stands for, its last part not followed when it is a link.
enum class FileKind { kMissing, kRegular, kFolder, kLink, kOther, kUnknown };
FileKind kind_of(const std::filesystem::path& path);

// Opens an existing file to read it (and, with `writable`, write it in place) as a
// binary stream. Only a regular file is opened: a folder, a FIFO, a device or a socket
// is refused before it could make the open wait, a link at the end of the name when
// `follow_links` is false. nullptr on refusal, `error` the errno (EISDIR for a folder,
// ELOOP for a link, ENXIO for anything else not regular) and `found` what was there.
std::FILE* open_regular(const std::filesystem::path& path, bool writable, bool follow_links,
                        int& error, FileKind& found);

// Opens `path` to write it from its start (created when missing, emptied otherwise), as
// fopen's "wb" does. nullptr with errno set when it cannot.
std::FILE* open_to_write(const std::filesystem::path& path);

// The name as UTF-8 bytes, for a library that takes its names so (SQLite,
// libxlsxwriter); on a system whose names are bytes, those bytes unchanged.
std::string utf8_name(const std::filesystem::path& path);

// Creates `path` as a new regular file for writing (binary stream): never through a
// link, never over anything already there (EEXIST then). `mode` is the permission bits
// asked for, under the process's umask. nullptr with errno set when it cannot.
std::FILE* create_new(const std::filesystem::path& path, unsigned mode = 0666);

// Up to `size` bytes at `offset`, in as many reads as it takes: fewer only at the end
// of the file or on an error, which `error` then holds (0 otherwise).
std::size_t read_at(NativeHandle h, char* data, std::size_t size, long long offset, int& error);
std::size_t read_at(std::FILE* f, char* data, std::size_t size, long long offset, int& error);

// Tests only: every positioned read first asks `fault` (with the descriptor, the offset
// and the size asked), and fails with the errno it returns when that is not 0. Null
// takes it away. One load of a pointer per read when unset.
using ReadFault = int (*)(NativeHandle h, long long offset, std::size_t size);
void set_read_fault(ReadFault fault);

// The size of an open file; -1 when the system cannot say.
long long size_of(std::FILE* f);
long long size_of(NativeHandle h);
NativeHandle duplicate_handle(NativeHandle h);

// A read-only stream whose bytes come from the caller's functions (the C library's
// custom streams); nullptr where the system offers none. `read` gives up to `size`
// bytes (-1 on an error), `seek` moves to `*offset` from SEEK_SET/SEEK_CUR/SEEK_END and
// puts the new position there, `close` frees `cookie` when the stream is closed.
struct StreamFunctions {
  long long (*read)(void* cookie, char* out, std::size_t size);
  int (*seek)(void* cookie, long long* offset, int whence);
  int (*close)(void* cookie);
};
std::FILE* open_custom_stream(void* cookie, const StreamFunctions& functions);

// Memory in its own mapping aligned to and advised for 2 MiB pages, for arrays of a
// megabyte and more; `large_pages_offered` false where the system has no such
// mappings (the ordinary allocator then). nullptr when the system has no memory.
bool large_pages_offered();
void* map_large_pages(std::size_t bytes);
void unmap_large_pages(void* p, std::size_t bytes);

// `bytes` then `ending` written where the stream's file position is, in one request
// where the system offers it, a write cut short going on where it stopped. False with
// errno set when the system refuses.
bool write_two(std::FILE* f, std::string_view bytes, std::string_view ending);
// The file cut (or grown) to `size` bytes.
bool truncate(std::FILE* f, long long size);
// Space for the file's bytes from `from` to `from + length` reserved, so that writes
// there cannot fail for want of room. False where the system refuses or offers none.
bool reserve(std::FILE* f, long long from, long long length);
// Asks the system to start writing out that part of the file (advice only).
void start_writeback(std::FILE* f, long long from, long long length);
// The stream flushed and its file's bytes made durable. False with errno set.
bool sync_file(std::FILE* f);
// The folder's entries made durable (best effort: not every file system lets a
// folder be synced).
void sync_folder(const std::filesystem::path& folder);
// A name under which the open file itself can be opened again, whatever happens to
// its name in the folder.
std::filesystem::path reopen_path(std::FILE* f);

// `from` renamed to `to`, replacing whatever holds that name (a link included) without
// following it. False with errno set.
bool replace(const std::filesystem::path& from, const std::filesystem::path& to);
// The file removed (a link itself, never what it points to). False with errno set.
bool remove_file(const std::filesystem::path& path);

// The permissions (and group, where the system has them) of the regular file at
// `earlier` given to the open file `f`, which is to replace it. Nothing when there is
// no regular file there; best effort otherwise.
void keep_permissions(const std::filesystem::path& earlier, std::FILE* f);

// What tells one file from another on the system: two names or descriptors of one
// file give equal identities.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool known = false;
  bool operator==(const FileIdentity& o) const {
    return known && o.known && device == o.device && inode == o.inode;
  }
};
FileIdentity identity_of(NativeHandle h);
// The identity of what the name holds, a link at its end not followed.
FileIdentity identity_of(const std::filesystem::path& path);

// A lock held on an open file for as long as it stays open; the system drops it when
// the holder dies. Never waits.
enum class LockResult { kHeld, kBusy, kFailed };
LockResult lock_exclusive(NativeHandle h, int& error);

// Opens (creating it when missing) a lock file every user of a shared folder may open:
// for reading and writing, or for reading only when this user may not write it (a lock
// needs no write access). Never through a link, never a file that is not regular.
// kNoHandle with `error` set (the first failure's).
NativeHandle open_shared_lock_file(const std::filesystem::path& path, int& error);
// Opens (creating it when missing, with owner-only permissions) a file that only this
// user may own: refused when the name is a link (ELOOP), is not a regular file
// (ENXIO) or belongs to another user (EPERM). kNoHandle with `error` set.
NativeHandle open_private_file(const std::filesystem::path& path, int& error);
// Makes `folder` (its parent must exist) when missing, with access for this user only,
// and says whether it is fit for private files: a real folder (not a link), owned by
// this user, with no access for anyone else. False with `why` in Italian.
bool make_private_folder(const std::filesystem::path& folder, std::string& why);
// Writes `text` over the start of the open file, cutting it to that length.
bool rewrite(NativeHandle h, std::string_view text);
// This process's number, and its user's.
long process_id();
long user_id();

// The program's arguments as UTF-8, whatever the system hands them in (Windows: UTF-16).
std::vector<std::string> arguments(int argc, char** argv);
// Start-up: the standard streams take the program's bytes unchanged (no line ends
// rewritten), and a console shows UTF-8 text and the terminal's escape codes.
void prepare_standard_streams();
// Whether the stream is a terminal (a console) the user watches.
bool is_terminal(std::FILE* stream);
// Whether this process may create files in `folder`.
bool folder_writable(const std::filesystem::path& folder);
// The folder a suite's drive letter stands for when no variable maps it: the drive
// itself where the system has drive letters (Windows), none elsewhere.
std::optional<std::filesystem::path> drive_root(char letter);
// The calendar time in UTC and in the local time zone.
std::tm utc_time(std::time_t t);
std::tm local_time(std::time_t t);

// From now on Ctrl+C and a request to end the process (SIGTERM; on Windows Ctrl+C and
// Ctrl+Break at the console) ask `flag` to stop instead of ending the process, with
// `note` (UTF-8, up to 255 bytes) written on the standard error stream at once; a second
// one while the first is still pending ends the process as the system would. Null stops
// watching and gives the signals back their earlier handling. Process wide; the flag
// must outlive the watch.
void watch_interrupts(Interruption* flag, std::string_view note = {});

// Start-up: a write past the file-size limit becomes a write error (EFBIG) instead of
// a signal that would end the process with its files half written. Process wide.
void treat_file_size_limit_as_error();

// What a library writes on the standard error stream while `work` runs is kept from
// the user's view and handed back instead (the library's own words, for the trace).
// The standard error stream is the process's: only for work during which nothing else
// of the program writes there.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // Ends the capture (once) and gives what was written.
  std::string finish();

 private:
  NativeHandle saved_ = kNoHandle;
  std::FILE* sink_ = nullptr;
};

}  // namespace mbc::platform
