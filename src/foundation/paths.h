#pragma once
// Paths as the suite writes them ("C:\VDSTUDIO\VDPERARK.VDP", folder + "\" + name)
// turned into native paths. A drive "X:\rest" stands for the folder the environment's
// drive map gives X, followed by rest. Installations copied from Windows keep their
// names in any case, so a file that does not exist as written is looked up without
// regard to case.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/environment.h"

namespace mbc {

// A path that begins with a drive letter: "D:\...", "D:/...", "D:".
bool is_drive_path(std::string_view p);

// The native form of a suite path: "\" becomes "/", a drive prefix is replaced by its
// folder. nullopt when the path names a drive that has no folder configured.
std::optional<std::filesystem::path> native_path(const DriveMap& drives,
                                                 std::string_view suite_path);

// `path` when it exists as written; otherwise the first existing path whose
// components equal it without regard to case (ASCII and Windows-1252 letters);
// otherwise `path` unchanged.
std::filesystem::path find_existing(const std::filesystem::path& path);

// native_path + find_existing; a path on an unconfigured drive comes back as
// written (it then fails to open, as a missing file does).
std::filesystem::path resolve_suite_path(const DriveMap& drives, std::string_view suite_path);

// Suite-style join: folder + "\" + name.
std::string join_suite_path(std::string_view folder, std::string_view name);

}  // namespace mbc
