#pragma once
// What the command line adds below the messages that stop a run on a bad
// installation: which folders and files were tried, where each one was looked for,
// and how to give them. Texts in UTF-8, Italian.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/environment.h"
#include "foundation/single_instance.h"

namespace mbc {

// Below the configuration error: the folders of the options, the settings file and
// the two path files, each with what it held and where that leads.
std::vector<std::string> configuration_details(const Environment& env,
                                               const std::optional<std::string>& archives,
                                               const std::optional<std::string>& programs);

// Below "Cartella inesistente: FOLDER": where the folder was looked for, or that its
// drive has no variable.
std::vector<std::string> missing_folder_details(const Environment& env, std::string_view folder);

// The message of a second copy: which lock is held and by which process.
std::string second_copy_message(const SingleInstance& lock);

}  // namespace mbc
