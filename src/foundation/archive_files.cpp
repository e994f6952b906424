#include "foundation/archive_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/paths.h"
#include "foundation/platform.h"
#include "foundation/records_read_ahead.h"
#include "foundation/runtime.h"
#include "foundation/syncs.h"

namespace mbc {
namespace {

constexpr long kCatalogueEntry = 79;

// "000" + LTrim(Str(Val(code))), keeping the last `width` characters.
std::string normalise_code(const std::string& code, long width) {
  std::string digits = LTrim(Str(Val(code)));
  return Right(std::string(static_cast<std::size_t>(width), '0') + digits, width);
}

// The Mid statement: overwrites at most the marker's width, never changes the length.
void replace_first(std::string& name, std::string_view marker, const std::string& value) {
  auto at = name.find(marker);
  if (at == std::string::npos) return;
  name.replace(at, std::min(marker.size(), value.size()), value.substr(0, marker.size()));
}

// An archive or the catalogue, opened only when it is a regular file: a folder, a FIFO
// or a device there is an error naming it before anything could wait on it. A link is
// followed for reading; a file written in place is never written through a link.
std::FILE* open_archive(const std::filesystem::path& p, bool writable) {
  int error = 0;
  platform::FileKind found = platform::FileKind::kUnknown;
  std::FILE* f = platform::open_regular(p, writable, !writable, error, found);
  if (f != nullptr) return f;
  if (found == platform::FileKind::kFolder)
    raise_system_error(kErrPathFileAccess, EISDIR, p.string());
  if (found == platform::FileKind::kOther || found == platform::FileKind::kLink) {
    throw RunTimeError(kErrPathFileAccess,
                       found == platform::FileKind::kLink
                           ? "\xC8 un collegamento, non un file: non si scrive"
                           : "Non \xE8 un file: \xE8 una periferica o una coda",
                       utf8_to_cp1252(p.string()));
  }
  errno = error;
  return nullptr;
}

// Whether `file` lies inside `folder`, by their names: no ".." climbs out of it.
bool inside_folder(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path relative =
      file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// The catalogue names archive files inside the archives folder only: a name that would
// read or write a file elsewhere is refused before anything is opened through it.
[[noreturn]] void refuse_catalogue_name(const std::filesystem::path& catalogue, int number,
                                        const std::string& name) {
  raise_error(kErrBadFileName, utf8_to_cp1252(catalogue.string()) + ", voce " +
                                   std::to_string(number) + ": \"" + name +
                                   "\" esce dalla cartella degli archivi");
}

[[noreturn]] void raise_read_error(int error, const std::string& path, long record) {
  raise_system_error(kErrDeviceIo, error, path + ", record " + std::to_string(record));
}

// The run-time's number for a file that would not open (the errno of the failed open
// gives the text).
int open_error_number(const std::filesystem::path& p) {
  std::error_code ec;
  if (std::filesystem::is_directory(p, ec)) return kErrPathFileAccess;
  if (!std::filesystem::exists(p.parent_path(), ec)) return kErrPathNotFound;
  if (!std::filesystem::exists(p, ec)) return kErrFileNotFound;
  return kErrPermissionDenied;
}

[[noreturn]] void raise_open_error(const std::filesystem::path& p) {
  const int errnum = errno;
  raise_system_error(open_error_number(p), errnum, p.string());
}

}  // namespace

ArchiveFiles::~ArchiveFiles() {
  close_all();
}

FileSlot& ArchiveFiles::slot(int n) {
  if (n < 0 || n > kMaxFile) raise_error(kErrSubscript, "archivio " + std::to_string(n));
  return slots_[static_cast<std::size_t>(n)];
}

void ArchiveFiles::close(int n) {
  FileSlot& s = slot(n);
  if (s.handle == nullptr) return;
  std::fclose(s.handle);
  s.handle = nullptr;
  s.size_at_open = -1;
  s.writable = false;
  s.text = false;
}

void ArchiveFiles::close_all() {
  for (int n = 1; n <= kMaxFile; ++n) close(n);
}

long record_number(double r) {
  if (!(std::fabs(r) < 1e9)) raise_error(kErrOverflow);
  return static_cast<long>(round_half_even(r));
}

std::string DAMMIFILE(Runtime& rt, int n, bool& with_folder) {
  rt.push("DAMMIFILE$ (" + std::to_string(n) + ")");
  Settings& st = rt.settings;
  if (!(n > 0)) return {};
  const int number = n;
  const std::string year_before = st.ANNOOPEN;
  st.DITTAOPEN = normalise_code(st.DITTAOPEN, 3);
  st.ANNOOPEN = normalise_code(st.ANNOOPEN, 2);
  st.REGIONEOPEN = normalise_code(st.REGIONEOPEN, 2);

  const std::string catalogue_name = join_suite_path(st.PERCORSOARCHIVI, "VDBASE.DAT");
  const auto catalogue = rt.resolve(catalogue_name);
  std::FILE* f = open_archive(catalogue, false);
  if (f == nullptr) raise_open_error(catalogue);
  std::string entry(kCatalogueEntry, ' ');
  int error = 0;
  const bool whole = platform::read_at(f, entry.data(), entry.size(),
                                       static_cast<long long>(number - 1) * kCatalogueEntry,
                                       error) == entry.size();
  std::fclose(f);
  if (error != 0) raise_system_error(kErrDeviceIo, error, catalogue.string());
  if (!whole) {
    raise_error(kErrFileNotFound,
                catalogue.string() + ": manca la voce dell'archivio " + std::to_string(number));
  }
  st.LUNGHEZZARECORD = Val(Mid(entry, 33, 5));
  std::string name = RTrim(Mid(entry, 4, 29));

  // A whole path ("!:\\...", its drive set by the caller): this program sets no drive
  // for such names, so the name would lead wherever the catalogue says.
  if (name.find("!:\\") != std::string::npos) refuse_catalogue_name(catalogue, number, name);
  if (name.find("###") != std::string::npos) {
    if (!(Val(st.DITTAOPEN) > 0))
      end_with_message(rt, "ERRORE OPEN FILE - MANCA DITTAOPEN " + std::to_string(n));
    replace_first(name, "###", st.DITTAOPEN);
    st.DITTAOPEN.clear();
  }
  if (name.find("$$") != std::string::npos) {
    replace_first(name, "$$", st.NUMEROTASK);
  }
  if (name.find("**") != std::string::npos) {
    if (!(Val(year_before) > 0))
      end_with_message(rt, "ERRORE OPEN - MANCA ANNO - CSTR(NUMEROBASE)");
    replace_first(name, "**", st.ANNOOPEN);
    st.ANNOOPEN.clear();
  }
  if (name.find("@@") != std::string::npos) {
    if (!(Val(st.REGIONEOPEN) > 0))
      end_with_message(rt, "ERRORE OPEN - MANCA REGIONE - CSTR(NUMEROBASE)");
    replace_first(name, "@@", st.REGIONEOPEN);
    st.REGIONEOPEN.clear();
  }
  if (name.find("%%") != std::string::npos) {
    if (st.PROVINCIAOPEN.size() != 2)
      end_with_message(rt, "ERRORE OPEN - MANCA PROVINCIA - CSTR(NUMEROBASE)");
    replace_first(name, "%%", st.PROVINCIAOPEN);
    st.PROVINCIAOPEN.clear();
  }
  const std::string entry_name = name;
  // The catalogue is Windows-1252; the folders and the file system speak UTF-8.
  name = cp1252_to_utf8(name);
  if (!with_folder) return name;
  std::string path = join_suite_path(st.PERCORSOARCHIVI, name);
  if (!inside_folder(rt.resolve(path), rt.resolve(st.PERCORSOARCHIVI)))
    refuse_catalogue_name(catalogue, number, entry_name);
  return path;
}

void ASSEGNANUMEROFILE(Runtime& rt, int n) {
  if (rt.files.is_open(n)) rt.files.close(n);
}

long FAIOPEN(Runtime& rt, int n, OpenMode mode) {
  rt.push("FAIOPEN");
  if (!(n > 0)) return 0;
  const int i = n;
  ASSEGNANUMEROFILE(rt, n);
  bool with_folder = true;
  const std::string name = DAMMIFILE(rt, n, with_folder);
  // A record length of 0 (or no digits) would make every record the same empty
  // text, and one of "9E9" would ask for gigabytes: stop on either rather than read an
  // archive that way.
  const double length = rt.settings.LUNGHEZZARECORD;
  if (!(length >= 1) || !(length <= kMaxRecordLength) || length != std::floor(length)) {
    raise_error(kErrBadRecordLength,
                "VDBASE.DAT: lunghezza record dell'archivio " + std::to_string(n) + " non valida");
  }
  const auto path = rt.resolve(name);
  FileSlot& s = rt.files.slot(i);
  s.handle = open_archive(path, mode == OpenMode::kReadWrite);
  if (s.handle == nullptr) raise_open_error(path);
  s.size_at_open = platform::size_of(s.handle);
  s.writable = mode == OpenMode::kReadWrite;
  s.text = false;
  s.path = path.string();
  s.length = static_cast<long>(rt.settings.LUNGHEZZARECORD);
  s.buffer.assign(static_cast<std::size_t>(s.length), ' ');
  return s.length;
}

void FAIOPENIO(Runtime& rt, int n, TextMode mode) {
  rt.push("FAIOPENIO");
  if (!(n > 0)) return;
  const int i = n;
  ASSEGNANUMEROFILE(rt, n);
  bool with_folder = true;
  const std::string name = DAMMIFILE(rt, n, with_folder);
  std::filesystem::path path;
  if (mode == TextMode::kOutput) {
    path = native_path(rt.env.drives, name).value_or(std::filesystem::path(name));
    std::error_code ec;
    std::filesystem::remove(path, ec);
  } else {
    path = rt.resolve(name);
  }
  FileSlot& s = rt.files.slot(i);
  s.handle = mode == TextMode::kOutput ? platform::open_to_write(path) : open_archive(path, false);
  if (s.handle == nullptr) raise_open_error(path);
  s.text = true;
  s.text_eof = false;
  s.writable = mode == TextMode::kOutput;
  s.path = path.string();
}

bool LINEINPUT(Runtime& rt, int n, std::string& line) {
  FileSlot& s = rt.files.slot(n);
  if (s.handle == nullptr || !s.text) raise_error(kErrBadFileName, "archivio " + std::to_string(n));
  line.clear();
  int c = std::fgetc(s.handle);
  if (c == EOF && std::ferror(s.handle)) raise_system_error(kErrDeviceIo, errno, s.path);
  if (c == EOF) return false;
  // A line ends at CR LF, at a lone CR (files saved by old Windows tools) or at LF.
  while (c != EOF && c != '\n' && c != '\r') {
    line.push_back(static_cast<char>(c));
    c = std::fgetc(s.handle);
  }
  if (c == '\r') {
    const int next = std::fgetc(s.handle);
    if (next != '\n' && next != EOF) std::ungetc(next, s.handle);
  }
  return true;
}

void trace_record_read(Runtime& rt, int n, long r) {
  // Written on the stack: a run reads tens of thousands of records.
  char name[64] = "LEGGIREC (";
  char* end = name + 10;
  end = std::to_chars(end, name + sizeof name, n).ptr;
  *end++ = '-';
  end = std::to_chars(end, name + sizeof name - 1, r).ptr;
  *end++ = ')';
  rt.push(std::string_view(name, static_cast<std::size_t>(end - name)));
}

void ArchiveFiles::move_record(int n, std::string& to) {
  FileSlot& s = slot(n);
  s.buffer.swap(to);
  if (static_cast<long>(s.buffer.size()) != s.length)
    s.buffer.assign(static_cast<std::size_t>(std::max(s.length, 0L)), ' ');
}

bool LEGGIREC(Runtime& rt, int n, long r) {
  return LEGGIREC(rt, n, r, nullptr, 0);
}

bool LEGGIREC(Runtime& rt, int n, long r, RecordsReadAhead* ahead, std::size_t position) {
  const int i = n;
  FileSlot& s = rt.files.slot(i);
  s.last_record = r;
  trace_record_read(rt, n, r);
  if (static_cast<long>(s.buffer.size()) != s.length)
    raise_error(kErrBadRecordLength, s.path + ", record " + std::to_string(r));
  if (s.handle == nullptr || s.text) raise_error(kErrBadFileName, "archivio " + std::to_string(n));
  const long record = r;
  if (record < 1) raise_error(63, s.path + ", record " + std::to_string(r));
  const long length = s.length;
  RecordsReadAhead::Record* given =
      ahead != nullptr && ahead->reads(s.handle, length) ? ahead->take(position, record) : nullptr;
  std::size_t got = 0;
  if (given != nullptr) {
    s.buffer.swap(given->bytes);  // what the read gave; the rest is blanked below
    got = given->read;
  } else {
    // One system call a record where seeking and reading through the stream took three
    // or four (the employee archive is read three times per employee).
    int error = 0;
    got = platform::read_at(s.handle, s.buffer.data(), static_cast<std::size_t>(length),
                            static_cast<long long>(record - 1) * length, error);
    if (error != 0) raise_read_error(error, s.path, r);
  }
  if (got < static_cast<std::size_t>(length)) {
    // Past the size the file had when it was opened a record may be missing; within
    // it, the file was cut under the run. Known without asking the system.
    if (static_cast<long long>(record) * length <= s.size_at_open) {
      throw RunTimeError(kErrDeviceIo, "Archivio accorciato durante l'elaborazione",
                         utf8_to_cp1252(s.path) + ", record " + std::to_string(r));
    }
    std::fill(s.buffer.begin() + static_cast<long>(got), s.buffer.end(), ' ');
    return false;
  }
  return true;
}

void check_archives_not_shortened(Runtime& rt) {
  for (int n = 1; n <= ArchiveFiles::kMaxFile; ++n) {
    const FileSlot& s = rt.files.slot(n);
    if (s.handle == nullptr || s.text || s.size_at_open < 0) continue;
    const long long now = platform::size_of(s.handle);
    if (now >= 0 && now < s.size_at_open)
      throw RunTimeError(kErrDeviceIo, "Archivio accorciato durante l'elaborazione",
                         utf8_to_cp1252(s.path));
  }
}

long records_in_file(Runtime& rt, int n) {
  const FileSlot& s = rt.files.slot(n);
  if (s.handle == nullptr || s.text || s.length < 1) return 0;
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(std::filesystem::path(s.path), ec);
  if (ec) return 0;
  // A file far larger than any installation's is not taken at its word.
  return static_cast<long>(std::min<std::uintmax_t>(bytes / static_cast<std::uintmax_t>(s.length),
                                                    std::uintmax_t{1} << 17));
}

std::unique_ptr<RecordsReadAhead> read_records_ahead(Runtime& rt, int n,
                                                     std::vector<long> numbers) {
  const FileSlot& s = rt.files.slot(n);
  if (s.handle == nullptr || s.text || s.length < 1) return nullptr;
  // A second descriptor of the same open file: whatever happens to its name, the thread
  // reads what the run's own reads would.
  const platform::NativeHandle fd = platform::duplicate_handle(s.handle);
  if (fd < 0) return nullptr;
  return RecordsReadAhead::start(fd, s.handle, s.length, std::move(numbers));
}

void SCRIVIREC(Runtime& rt, int n, long r, const std::string& record) {
  const int i = n;
  FileSlot& s = rt.files.slot(i);
  s.last_record = r;
  rt.push("SCRIVIREC (" + std::to_string(n) + "-" + std::to_string(r) + ")");
  if (static_cast<long>(s.buffer.size()) != s.length)
    raise_error(kErrBadRecordLength, s.path + ", record " + std::to_string(r));
  if (!record.empty()) {
    if (static_cast<long>(record.size()) != s.length)
      raise_error(kErrBadRecordLength, s.path + ", record " + std::to_string(r));
    s.buffer = record;
  }
  if (s.handle == nullptr || s.text) raise_error(kErrBadFileName, "archivio " + std::to_string(n));
  if (!s.writable) raise_error(kErrPathFileAccess, s.path);
  if (r < 1) raise_error(63, s.path + ", record " + std::to_string(r));
  if (std::fseek(s.handle, (r - 1) * s.length, SEEK_SET) != 0 ||
      std::fwrite(s.buffer.data(), 1, s.buffer.size(), s.handle) != s.buffer.size() ||
      !syncs::sync_file(s.handle, s.path)) {
    const int errnum = errno;
    std::clearerr(s.handle);
    raise_system_error(
        errnum == ENOSPC || errnum == platform::kQuotaExceeded ? kErrDiskFull : kErrDeviceIo,
        errnum, s.path + ", record " + std::to_string(r));
  }
}

void CHIUDIFILE(Runtime& rt, int n) {
  const int i = n;
  if (i == 0) {
    rt.files.close_all();
  } else {
    rt.files.close(i);
  }
}

}  // namespace mbc
