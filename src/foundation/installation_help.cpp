/*
 * Builds the Italian UTF-8 lines shown beneath the messages that stop a run on a bad installation.
 * installation_message_details chooses by the message text: the configuration message gets
 * configuration_details, and a "Cartella inesistente: " message gets missing_folder_details. Any
 * other message gets nothing. Every folder is resolved through the environment's drive map and
 * reported with the folder it leads to and whether that folder exists. The settings file and the
 * two path files are read only to show what they hold.
 */
#include "foundation/installation_help.h"

#include <filesystem>
#include <fstream>

#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/paths.h"
#include "foundation/settings.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

// Files whose first line names a folder. Being "C:\" paths, they are found through the drive C
// variable like any other suite path.
constexpr const char* kPathFiles[] = {"C:\\VDSTUDIO\\VDPERARK.VDP", "C:\\VDSTUDIO\\VDPERPRO.VDP"};

// Example: "d:\DATI" gives "VERDEMAR_DRIVE_D", with a lower-case letter shifted to upper case. It
// reads p[0], so callers must pass a non-empty path.
std::string drive_variable(std::string_view p) {
  return std::string("VERDEMAR_DRIVE_") +
         static_cast<char>(p[0] >= 'a' && p[0] <= 'z' ? p[0] - 32 : p[0]);
}

// Where a folder of the installation leads (UTF-8 in, UTF-8 out).
std::string where_folder(const Environment& env, const std::string& folder) {
  // Checked first, so that drive_variable never reads the first character of an empty text.
  if (folder.empty()) return "vuota";
  const auto native = native_path(env.drives, folder);
  // No folder for the path's drive, so the line names the variable to set.
  if (!native) return drive_variable(folder) + " non \u00E8 impostata";
  std::error_code ec;
  const fs::path found = find_existing(*native);
  const std::string shown = found.string();
  // The error_code overload makes a path that cannot be examined read as missing instead of
  // throwing.
  if (fs::is_directory(found, ec)) return shown + " (esiste)";
  return shown + " (cartella inesistente)";
}

std::string option_line(const Environment& env, const char* name,
                        const std::optional<std::string>& value) {
  // Example: "    --archives: \"D:\ARC\" → /srv/d/ARC (esiste)", or "non indicata" when the option
  // was not given.
  return std::string("    ") + name + ": " +
         (value ? "\"" + *value + "\" \u2192 " + where_folder(env, *value) : "non indicata");
}

}  // namespace

std::vector<std::string> configuration_details(const Environment& env,
                                               const FolderOptions* options) {
  std::vector<std::string> out{"  Cartelle e file provati:"};
  if (options) {
    out.push_back(option_line(env, "--archives", options->archives));
    out.push_back(option_line(env, "--programs", options->programs));
  }
  const fs::path settings = env.settings_file();
  // With no config_home, the usual default location is shown so the user knows where to create the
  // file.
  const std::string conf =
      settings.empty() ? "~/.config/MONTEBRUNO/VERDEMAR.conf" : settings.string();
  std::error_code ec;
  // A missing file, a folder in its place, or a file that cannot be examined all read as "file
  // inesistente".
  if (settings.empty() || !fs::is_regular_file(settings, ec)) {
    out.push_back("    impostazioni " + conf + ": file inesistente");
  } else {
    const StoredFolders stored = read_stored_settings(settings);
    out.push_back("    impostazioni " + conf + ":");
    out.push_back("      PERCORSOARCHIVI \u2192 " + where_folder(env, stored.archives));
    out.push_back("      PERCORSOPROGRAMMI \u2192 " + where_folder(env, stored.programs));
  }
  // For each path file, one line: drive C unset, the file cannot be opened, or its first line and
  // where that folder leads.
  for (const char* file : kPathFiles) {
    const auto native = native_path(env.drives, file);
    const fs::path found = native ? find_existing(*native) : fs::path();
    std::string line = std::string("    ") + file;
    if (!native) {
      out.push_back(line + ": VERDEMAR_DRIVE_C non \u00E8 impostata");
      continue;
    }
    line += " (" + found.string() + "): ";
    std::ifstream in(found, std::ios::binary);
    std::string first;
    if (!in) {
      out.push_back(line + "file inesistente");
      continue;
    }
    std::getline(in, first);
    // Drops the carriage return of a CRLF line end so that it does not become part of the folder
    // name.
    if (!first.empty() && first.back() == '\r') first.pop_back();
    const std::string folder = cp1252_to_utf8(Trim(first));
    out.push_back(line + "\"" + folder + "\" \u2192 " + where_folder(env, folder));
  }
  const std::string drives =
      "un percorso \"X:\\...\" vuole la variabile VERDEMAR_DRIVE_X con la cartella che fa da "
      "unit\u00E0 X.";
  // The closing advice depends on the caller. The command line, which passes options, is told
  // about --archives and --programs; the windows are pointed to the settings keys and the path
  // files.
  out.push_back(options ? "  Indicare le cartelle con --archives e --programs, oppure nelle "
                          "impostazioni; " +
                              drives
                        : "  Indicare le cartelle nelle impostazioni (chiavi PERCORSOARCHIVI e "
                          "PERCORSOPROGRAMMI) o nei due file dei percorsi; " +
                              drives);
  return out;
}

std::vector<std::string> missing_folder_details(const Environment& env, std::string_view folder) {
  const std::string f(folder);
  // Example: "E:\DATI" with VERDEMAR_DRIVE_E unset explains that "E:\..." stands for
  // $VERDEMAR_DRIVE_E/...
  if (is_drive_path(f) && !native_path(env.drives, f))
    return {"  La variabile " + drive_variable(f) + " non \u00E8 impostata: un percorso \"" +
            f.substr(0, 2) + "\\...\" sta per $" + drive_variable(f) + "/..."};
  // Only when the drive map changed the text is the searched location worth showing; a path that
  // is already native gets no detail.
  if (const auto native = native_path(env.drives, f); native && native->string() != f)
    return {"  Cercata in " + native->string()};
  return {};
}

std::vector<std::string> installation_message_details(const Environment& env, std::string_view text,
                                                      const FolderOptions* options) {
  if (text == kConfigurationMessage) return configuration_details(env, options);
  constexpr std::string_view kMissing = "Cartella inesistente: ";
  // The folder is cut from the message after the prefix and converted from Windows-1252, since
  // every detail line is UTF-8.
  if (text.starts_with(kMissing))
    return missing_folder_details(env, cp1252_to_utf8(text.substr(kMissing.size())));
  return {};
}

}  // namespace mbc
