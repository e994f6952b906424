#pragma once
// What follows the messages that stop a run on a bad installation, in both programs:
// which folders and files were tried, where each one was looked for, and how to give
// them. Texts in UTF-8, Italian.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/environment.h"

namespace mbc {

// The folders given on the command line; the windows have no such options.
struct FolderOptions {
  std::optional<std::string> archives;
  std::optional<std::string> programs;
};

// Below the configuration error: the folders of the options (when `options` is given),
// the settings file and the two path files, each with what it held and where that
// leads, then how to set them.
std::vector<std::string> configuration_details(const Environment& env,
                                               const FolderOptions* options);

// Below "Cartella inesistente: FOLDER": where the folder was looked for, or that its
// drive has no variable.
std::vector<std::string> missing_folder_details(const Environment& env, std::string_view folder);

// The details that go below `text` (Windows-1252, as the message is shown): those of
// the configuration error or of a missing folder, none for any other message.
std::vector<std::string> installation_message_details(const Environment& env, std::string_view text,
                                                      const FolderOptions* options);

}  // namespace mbc
