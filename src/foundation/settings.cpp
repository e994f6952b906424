/*
 * Loads the installation's archive and program folders, the task number and the holder's fiscal
 * code into rt.settings, and provides small file routines on suite paths. CARICACONFIGURAZIONE
 * takes the folders from command-line overrides, then from the stored INI settings, then from the
 * suite's path files; CARICAPERCORSIVDP reads the path files only. Both first take the
 * single-instance lock and, once both folders are set, call load_task_and_holder, which reads
 * through the archive layer and so needs the folders. ESISTEFILE, CreaDir and COPIAFILE resolve
 * suite paths through rt and report failures with raise_system_error.
 */
#include "foundation/settings.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/paths.h"
#include "foundation/program_version.h"
#include "foundation/runtime.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// Path files of the suite: each holds one folder on its first line, in Windows-1252.
constexpr const char* kArchivesPathFile = "C:\\VDSTUDIO\\VDPERARK.VDP";
constexpr const char* kProgramsPathFile = "C:\\VDSTUDIO\\VDPERPRO.VDP";
// Task-number files: load_task_and_holder picks the first for programs whose name starts with
// "MB", the second otherwise.
constexpr const char* kTaskFileMb = "C:\\MBSTASK\\MBSTASK.INI";
constexpr const char* kTaskFileOther = "C:\\VDSTUDIO\\VDCOMUNE.VDP";

// False for an empty path, a path native_path cannot map, or one that is not an existing folder
// once find_existing has been applied.
bool folder_exists(const Runtime& rt, const std::string& suite_path) {
  if (suite_path.empty()) return false;
  auto native = native_path(rt.env.drives, suite_path);
  if (!native) return false;
  std::error_code ec;
  return fs::is_directory(find_existing(*native), ec);
}

// First line of a text file written on Windows (Windows-1252), without its line end.
std::string first_line(const Runtime& rt, const std::string& suite_path) {
  // A file that cannot be opened gives an empty line, since getline on a failed stream reads
  // nothing.
  std::ifstream in(rt.resolve(suite_path), std::ios::binary);
  std::string line;
  std::getline(in, line);
  // Drops the carriage return left by a CRLF line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void ensure_single_instance(Runtime& rt) {
  // A call while the lock is already held also succeeds at once.
  if (!rt.instance.acquire()) {
    // A non-empty problem means no lock could be made at all, which ends the run as critical; an
    // empty one means another copy holds the lock.
    if (!rt.instance.problem().empty())
      end_with_message(rt, utf8_to_cp1252(rt.instance.problem()), kStyleCritical, "Verdemar");
    // Started from a menu there is no terminal to read a line on: a box says it.
    std::string text = "Il programma \xE8 gi\xE0 in esecuzione";
    // holder() reads the pid the other copy wrote; it is 0 when unknown, and the text then omits
    // it.
    if (const long pid = rt.instance.holder(); pid > 0)
      text += " (processo " + std::to_string(pid) + ")";
    rt.ui.message(text + ": usare la finestra gi\xE0 aperta.", kStyleExclamation, "Verdemar");
    // Ends the run with code 1 once the box has been shown.
    throw ProgramEnd{1, "MBCEDOXLS: il programma \xE8 gi\xE0 in esecuzione."};
  }
  // The windowed program takes the lock here; the command line before, saying it then.
  if (const std::string notice = rt.instance.take_notice(); !notice.empty())
    rt.ui.message(utf8_to_cp1252(notice), kStyleExclamation, "Verdemar");
}

// The folder a path file names, when the file and the folder exist; else empty.
std::string path_file_folder(const Runtime& rt, const char* path_file) {
  if (!ESISTEFILE(rt, path_file)) return {};
  // The first line is trimmed and converted to UTF-8 before the folder test.
  const std::string folder = cp1252_to_utf8(Trim(first_line(rt, path_file)));
  return folder_exists(rt, folder) ? folder : std::string();
}

[[noreturn]] void configuration_error(Runtime& rt) {
  end_with_message(rt, kConfigurationMessage, kStyleCritical, "Verdemar");
}

// Task number and installation holder, once both folders are known.
void load_task_and_holder(Runtime& rt) {
  Settings& st = rt.settings;
  // The first two letters are compared in upper case, so a program name in either case picks the
  // same file.
  const std::string task_file =
      Left(cp1252_upper(rt.NOMEPROGRAMMA), 2) == "MB" ? kTaskFileMb : kTaskFileOther;
  // Keeps only the first two characters of the first line, trimmed; NUMEROTASK is left as it was
  // when the file is absent.
  if (ESISTEFILE(rt, task_file)) st.NUMEROTASK = Trim(Left(first_line(rt, task_file), 2));
  FAIOPEN(rt, archive::kHolder);
  LEGGIREC(rt, archive::kHolder, 1);
  // The fiscal code is taken with Mid at 31 for 11 characters of record 1 of the holder archive,
  // then trimmed and upper-cased.
  st.CODFISCSTUDIO = cp1252_upper(Trim(Mid(rt.files.buffer(archive::kHolder), 31, 11)));
  CHIUDIFILE(rt, archive::kHolder);
}

std::string unescape_ini_value(std::string v) {
  v = Trim(v);
  // Quotes are removed only when they enclose the whole trimmed value; escapes are then decoded
  // inside it.
  bool quoted = v.size() >= 2 && v.front() == '"' && v.back() == '"';
  if (quoted) v = v.substr(1, v.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as is.
    if (v[i] != '\\' || i + 1 == v.size()) {
      out.push_back(v[i]);
      continue;
    }
    // Example: "a\\b" gives a\b, and "x\ty" gives x, a tab, y.
    const char next = v[++i];
    switch (next) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case '0':
        out.push_back('\0');
        break;
      default:
        out.push_back(next);
        break;  // \\ \" \; and the like
    }
  }
  return out;
}

}  // namespace

StoredFolders parse_stored_settings(const std::string& utf8_text) {
  StoredFolders out;
  std::istringstream in(utf8_text);
  std::string line;
  std::string section;
  // Keys count only before any section header or inside [General], and a key repeated later
  // overwrites the earlier value. Blank lines, lines starting with ';' or '#', and lines without
  // '=' are skipped.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      section = t.substr(1, t.size() - 2);
      continue;
    }
    if (!section.empty() && section != "General") continue;
    const auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(t.substr(0, eq));
    // The value is everything after the first '=', so an '=' inside a value is kept.
    const std::string value = unescape_ini_value(t.substr(eq + 1));
    if (key == "PERCORSOARCHIVI") out.archives = value;
    if (key == "PERCORSOPROGRAMMI") out.programs = value;
  }
  return out;
}

StoredFolders read_stored_settings(const fs::path& settings_file) {
  // An empty path, or a file that cannot be opened, gives both folders empty.
  if (settings_file.empty()) return {};
  std::ifstream in(settings_file, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return parse_stored_settings(text.str());
}

void CARICACONFIGURAZIONE(Runtime& rt) {
  rt.push("CARICACONFIGURAZIONE");
  ensure_single_instance(rt);
  Settings& st = rt.settings;
  StoredFolders stored;
  // The stored file is read only when at least one folder is missing from the command line.
  if (!st.archives_override || !st.programs_override)
    stored = read_stored_settings(rt.env.settings_file());
  const std::string archives = st.archives_override.value_or(stored.archives);
  const std::string programs = st.programs_override.value_or(stored.programs);
  // A folder named on the command line must exist: falling back silently to the
  // path files would run on an installation the user did not choose.
  for (const auto* chosen : {&st.archives_override, &st.programs_override}) {
    if (*chosen && !folder_exists(rt, **chosen))
      end_with_message(rt, "Cartella inesistente: " + utf8_to_cp1252(**chosen), kStyleCritical,
                       "Verdemar");
  }
  // Exactly one folder was given on the command line.
  if (st.archives_override.has_value() != st.programs_override.has_value()) {
    // A folder named alone wins: the other comes from the next source that has it,
    // never both from another installation.
    const bool archives_given = st.archives_override.has_value();
    std::string other = archives_given ? programs : archives;
    // The other folder comes from the stored settings when that folder exists, else from the
    // matching path file. Example: with --archives given alone and a stored programs folder that
    // is missing, the programs path file is read; if that fails too, the run ends with
    // kMissingProgramsMessage.
    if (!folder_exists(rt, other))
      other = path_file_folder(rt, archives_given ? kProgramsPathFile : kArchivesPathFile);
    if (other.empty())
      end_with_message(rt, archives_given ? kMissingProgramsMessage : kMissingArchivesMessage,
                       kStyleCritical, "Verdemar");
    st.PERCORSOARCHIVI = archives_given ? archives : other;
    st.PERCORSOPROGRAMMI = archives_given ? other : programs;
    load_task_and_holder(rt);
    return;
  }
  // With no overrides, or both, a folder that does not exist leaves both settings untouched and
  // skips loading the task and holder.
  if (!folder_exists(rt, archives) || !folder_exists(rt, programs)) return;
  st.PERCORSOARCHIVI = archives;
  if (st.PERCORSOARCHIVI.empty()) return;
  st.PERCORSOPROGRAMMI = programs;
  if (st.PERCORSOPROGRAMMI.empty()) return;
  load_task_and_holder(rt);
}

void CARICAPERCORSIVDP(Runtime& rt) {
  rt.push("CARICAPERCORSIVDP");
  ensure_single_instance(rt);
  // A missing path file ends the run with the configuration message, as does an empty folder or
  // one native_path cannot map; whether the folder exists is not checked here.
  if (!ESISTEFILE(rt, kArchivesPathFile) || !ESISTEFILE(rt, kProgramsPathFile))
    configuration_error(rt);
  Settings& st = rt.settings;
  st.PERCORSOARCHIVI = cp1252_to_utf8(Trim(first_line(rt, kArchivesPathFile)));
  if (st.PERCORSOARCHIVI.empty() || !native_path(rt.env.drives, st.PERCORSOARCHIVI))
    configuration_error(rt);
  st.PERCORSOPROGRAMMI = cp1252_to_utf8(Trim(first_line(rt, kProgramsPathFile)));
  if (st.PERCORSOPROGRAMMI.empty() || !native_path(rt.env.drives, st.PERCORSOPROGRAMMI))
    configuration_error(rt);
  load_task_and_holder(rt);
}

bool ESISTEFILE(const Runtime& rt, const std::string& suite_path) {
  auto native = native_path(rt.env.drives, suite_path);
  if (!native) return false;
  const fs::path p = find_existing(*native);
  std::error_code ec;
  // True only for an existing regular file that can also be opened for reading.
  if (!fs::is_regular_file(p, ec)) return false;
  std::ifstream in(p, std::ios::binary);
  return static_cast<bool>(in);
}

void CreaDir(Runtime& rt, const std::string& suite_path) {
  rt.push("CreaDir");
  const fs::path p = rt.resolve(suite_path);
  std::error_code ec;
  // create_directory also returns false when the path already exists, so the checks below separate
  // an existing folder from real failures.
  if (fs::create_directory(p, ec)) return;
  const int errnum = ec.value();
  std::error_code probe;
  if (fs::is_directory(p, probe)) return;  // an existing folder is fine
  // A missing parent folder is reported as path-not-found, with the error that create_directory
  // gave.
  if (!fs::exists(p.parent_path(), probe)) raise_system_error(kErrPathNotFound, errnum, p.string());
  // A file of that name makes create_directory say "exists": what is wrong is that it
  // is not a folder.
  raise_system_error(kErrPermissionDenied, errnum == EEXIST ? ENOTDIR : errnum, p.string());
}

void COPIAFILE(Runtime& rt, const std::string& source, const std::string& destination) {
  rt.push("COPIAFILE");
  const fs::path from = rt.resolve(source);
  const fs::path to = rt.resolve(destination);
  std::error_code ec;
  // An existing regular destination is removed first, and copy_file then overwrites whatever
  // remains.
  if (ESISTEFILE(rt, destination)) fs::remove(to, ec);
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
    std::error_code probe;
    // A missing source is reported as file-not-found; any other failure is reported as an access
    // error naming both paths.
    if (!fs::exists(from, probe)) raise_system_error(kErrFileNotFound, ENOENT, from.string());
    raise_system_error(kErrPathFileAccess, ec.value(), from.string() + " -> " + to.string());
  }
}

void INFORMAZIONIPROGETTO(Runtime& rt) {
  // Lines are separated by bare carriage returns.
  std::string text = "Programma verdemar\r\r";
  text += "Nome EXE : " + cp1252_upper(Trim(rt.NOMEPROGRAMMA)) + ".EXE\r";
  text += "Nome VBP : " + cp1252_upper(Trim(rt.NOMEPROGETTO)) + ".VBP\r";
  text += std::string("Versione : ") + program_version() + "\r";
  rt.ui.message(text, kStyleInformation, "Informazioni Progetto verdemar");
}

}  // namespace mbc
