#pragma once
// Creating files without trusting the folder: a file is only ever created new
// (O_CREAT | O_EXCL | O_NOFOLLOW, as mkstemp does), so that a link planted under its
// name can neither redirect the write nor be written through; it becomes visible under
// its final name by rename(), which replaces whatever is there (a link included)
// without following it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mbc {

// Creates `path` as a new regular file for writing ("wb"). nullptr with errno set
// when it cannot: EEXIST when anything (a link included) is already there.
std::FILE* create_new_file(const std::filesystem::path& path);

// Six characters of [A-Za-z0-9] from the system's random source.
std::string random_suffix();

// A write past the file-size limit (RLIMIT_FSIZE) is a write error (EFBIG) instead of
// the signal SIGXFSZ, which would end the process with its files half written. Process
// wide; called by every writer before its first write.
void treat_file_size_limit_as_error();

// The name of a temporary file that stands for `final_name` in the same folder while
// it is written: "." + final_name + ".mbctmp" + six random characters.
std::string temporary_name_for(std::string_view final_name);
// True for the names temporary_name_for gives to the program's output files
// (CEDO... / RIEP... / CONF... .TXT and .xlsx) and for those of its earlier versions
// ("." + name + ".tmp" + up to six digits).
bool is_output_temporary(std::string_view file_name);
// Removes the output temporaries that a run ended by force (killed, power cut) left in
// `folder`: regular files only, never links. Returns the names removed.
std::vector<std::string> remove_leftover_temporaries(const std::filesystem::path& folder);

// True for the names temporary_name_for gives to `final_name` (its letters in any case).
bool is_temporary_of(std::string_view file_name, std::string_view final_name);
// Removes the temporaries of `final_name` (copy_file_replacing's) that a run ended by
// force left in `folder`: regular files of that pattern only, never links, and only
// those no copier holds (a run on another workstation sharing the folder may be
// writing one). Returns the names removed.
std::vector<std::string> remove_abandoned_copies(const std::filesystem::path& folder,
                                                 std::string_view final_name);

// Copies `from` to `to` through a new temporary file in `to`'s folder, locked while it
// is written, synced and then renamed, the folder synced after: `to` is replaced whole,
// never followed when it is a link. False (and the temporary removed) when any step
// fails; `why` then says which, with errno's text.
bool copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                         std::string& why);

// Whether write_file_replacing writes `to` in place (see there).
bool written_in_place(const std::filesystem::path& to);
// Writes `bytes` as the file `to`, as a shell redirection would reach it (links
// followed) but whole or not at all: a new name or a regular file is written through a
// new temporary file in its folder, synced, given the replaced file's permissions and
// renamed over it; a name that is not a regular file (a device such as /dev/null, a
// FIFO), or a name of the system's own under /dev or /proc (/dev/stdout), is written in
// place and never replaced. False when any step fails; `why` then
// says which, with the system's reason (Italian, Windows-1252), and the temporary is
// gone.
bool write_file_replacing(const std::filesystem::path& to, std::string_view bytes,
                          std::string& why);

}  // namespace mbc
