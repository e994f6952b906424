#include "foundation/paths.h"

#include <cctype>

#include "foundation/cp1252.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> drive_folder(const DriveMap& drives, char letter) {
  const auto found =
      drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  if (found == drives.end()) return std::nullopt;
  return found->second;
}

std::string slashes(std::string_view p) {
  std::string out(p);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

// The characters of a file name: its UTF-8 code points, or its bytes as Windows-1252
// when it is not UTF-8 (a name copied raw from Windows). Letters that Windows-1252 has
// become its upper-case byte; every other character stays apart (offset past 0xFF), so
// that two names of characters the code page lacks never fold together.
std::u32string folded(std::string_view name) {
  std::u32string out;
  for (std::size_t i = 0; i < name.size();) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(name, i, cp);
    if (len == 0) {  // not UTF-8: the whole name is Windows-1252
      out.clear();
      for (const char c : name) out.push_back(static_cast<unsigned char>(cp1252_upper(c)));
      return out;
    }
    const char byte = cp1252_from_code_point(cp);
    out.push_back(byte != '?' || cp == U'?' ? static_cast<unsigned char>(cp1252_upper(byte))
                                            : 0x100 + cp);
    i += len;
  }
  return out;
}

bool equal_nocase(const std::string& a, const std::string& b) {
  return folded(a) == folded(b);
}

}  // namespace

bool is_drive_path(std::string_view p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
         (p.size() == 2 || p[2] == '\\' || p[2] == '/');
}

std::optional<fs::path> native_path(const DriveMap& drives, std::string_view suite_path) {
  if (!is_drive_path(suite_path)) return fs::path(slashes(suite_path));
  auto folder = drive_folder(drives, suite_path[0]);
  if (!folder) return std::nullopt;
  std::string rest = slashes(suite_path.substr(2));
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return rest.empty() ? *folder : *folder / rest;
}

fs::path find_existing(const fs::path& path) {
  std::error_code ec;
  if (path.empty() || fs::exists(path, ec)) return path;
  fs::path current = path.root_path();
  if (current.empty()) current = ".";
  bool first = true;
  for (const auto& part : path.relative_path()) {
    fs::path next = (first && path.is_relative()) ? part : current / part;
    first = false;
    if (part == "." || part == ".." || fs::exists(next, ec)) {
      current = next;
      continue;
    }
    const fs::path dir = current.empty() ? fs::path(".") : current;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (equal_nocase(entry.path().filename().string(), part.string())) {
        current = path.is_relative() && current == "." ? entry.path().filename() : entry.path();
        found = true;
        break;
      }
    }
    if (!found) return path;
  }
  return current;
}

fs::path resolve_suite_path(const DriveMap& drives, std::string_view suite_path) {
  auto native = native_path(drives, suite_path);
  if (!native) return fs::path(std::string(suite_path));
  return find_existing(*native);
}

std::string join_suite_path(std::string_view folder, std::string_view name) {
  return std::string(folder) + "\\" + std::string(name);
}

}  // namespace mbc
