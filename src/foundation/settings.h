#pragma once
// Installation values and the small file-system routines every part uses.

#include <filesystem>
#include <optional>
#include <string>

namespace mbc {

struct Runtime;

struct Settings {
  // Folders as the installation gives them (a drive path or a native path), UTF-8,
  // without a trailing separator.
  std::string PERCORSOARCHIVI;
  std::string PERCORSOPROGRAMMI;
  std::string NUMEROTASK;     // task number of the workstation, up to 2 characters
  std::string CODFISCSTUDIO;  // installation holder's fiscal code, upper case

  // One-shot naming values of archive file names (emptied once used).
  std::string DITTAOPEN, ANNOOPEN, REGIONEOPEN, PROVINCIAOPEN, UNITAOPEN;
  double LUNGHEZZARECORD = 0;

  // Folders chosen on the command line; they win over every stored source.
  std::optional<std::string> archives_override;
  std::optional<std::string> programs_override;
};

// Stored settings on this platform: an INI file (the environment's settings file,
// CONFIG/MONTEBRUNO/VERDEMAR.conf), keys PERCORSOARCHIVI and PERCORSOPROGRAMMI. Empty
// texts when the file or a key is missing.
struct StoredFolders {
  std::string archives;
  std::string programs;
};
StoredFolders read_stored_settings(const std::filesystem::path& settings_file);
// Parses the text of such a file (exposed for tests).
StoredFolders parse_stored_settings(const std::string& utf8_text);

// CARICACONFIGURAZIONE: folders from the command line or the stored settings, then
// the task number and the installation holder's fiscal code. A folder given alone on
// the command line takes the other from the stored settings, else from its path file,
// else ends the program with kMissing...Message.
void CARICACONFIGURAZIONE(Runtime& rt);
// CARICAPERCORSIVDP: folders from the suite's two path files.
void CARICAPERCORSIVDP(Runtime& rt);

bool ESISTEFILE(const Runtime& rt, const std::string& suite_path);
void CreaDir(Runtime& rt, const std::string& suite_path);
void COPIAFILE(Runtime& rt, const std::string& source, const std::string& destination);
void INFORMAZIONIPROGETTO(Runtime& rt);

// A folder given alone on the command line, and the other one found nowhere.
inline constexpr const char* kMissingProgramsMessage =
    "Manca la cartella dei programmi: indicarla con --programs, con PERCORSOPROGRAMMI nelle "
    "impostazioni o nel file C:\\VDSTUDIO\\VDPERPRO.VDP.";
inline constexpr const char* kMissingArchivesMessage =
    "Manca la cartella degli archivi: indicarla con --archives, con PERCORSOARCHIVI nelle "
    "impostazioni o nel file C:\\VDSTUDIO\\VDPERARK.VDP.";

// The configuration message; shown before the program ends on a bad installation.
inline constexpr const char* kConfigurationMessage =
    "ERRORE DI CONFIGURAZIONE! CONTROLLARE I PERCORSI DI Verdemar CON IL PROGRAMMA TRAMONTE";

}  // namespace mbc
