// Processes, folders and the environment for the tests, on Windows: names and the
// environment are UTF-8 here and UTF-16 at the system.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "support/process.h"
#include "support/test_system.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;

// Two calls: the first asks for the UTF-16 length, the second converts into a buffer of exactly
// that size; empty text returns at once.
std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// The same two-call conversion in the other direction; `size` counts wide characters, not bytes.
std::string narrow(const wchar_t* text, std::size_t size) {
  if (size == 0) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), out.data(), n, nullptr, nullptr);
  return out;
}

// One argument as the C run-time's parser reads it back.
std::wstring quoted(const std::wstring& arg) {
  // A non-empty argument with no space, tab or quote passes unchanged; an empty one falls through
  // and becomes "".
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  // Backslashes are counted, not copied, until the next character shows whether they stand before
  // a quote.
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Before a quote each backslash is doubled and one more escapes the quote: a\"b becomes
    // "a\\\"b"; before any other character they stay single.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

HANDLE inheritable(const fs::path& path, DWORD access, DWORD disposition) {
  // bInheritHandle is TRUE, so with CreateProcessW's inherit flag the child gets these handles as
  // its standard streams.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string make_temp_dir(const std::string& prefix) {
  std::random_device seed;
  std::mt19937 pick(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Up to 100 random names of six letters or digits; only a name already taken leads to another
  // attempt, and any other failure stops at once and throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix + "-";
    // sizeof kLetters - 1 leaves out the string's closing null, so indexes run from 0 to 35.
    for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
    const fs::path dir = fs::temp_directory_path() / name;
    if (::CreateDirectoryW(dir.c_str(), nullptr)) return dir.string();
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

std::map<std::string, std::string> environment_now() {
  std::map<std::string, std::string> vars;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return vars;
  // The block is a list of null-ended NAME=value strings, closed by an empty string.
  for (const wchar_t* e = block; *e != L'\0'; e += std::wcslen(e) + 1) {
    const std::string kv = narrow(e, std::wcslen(e));
    // Names starting with '=' are the per-drive current folders.
    const auto eq = kv.find('=', 1);
    if (eq != std::string::npos && kv[0] != '=') vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  ::FreeEnvironmentStringsW(block);
  return vars;
}

// Both the Win32 environment and the C run-time's own copy are updated, so both
// GetEnvironmentVariableW and getenv see the change.
void set_environment(const std::string& name, const std::string& value) {
  ::SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
  ::_putenv_s(name.c_str(), value.c_str());
}

void unset_environment(const std::string& name) {
  ::SetEnvironmentVariableW(wide(name).c_str(), nullptr);
  ::_putenv_s(name.c_str(), "");
}

// `typed` becomes the standard input as a file: Windows has no pseudo-terminal to type
// on, so the program sees no console there. The file-size limit is not applied.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env,
                          const std::optional<std::string>& typed, const ProcessLimits&) {
  const fs::path dir = make_temp_dir("mbc-run");
  std::map<std::string, std::string> full = environment_now();
  for (const auto& [k, v] : env) full[k] = v;
  std::wstring block;
  // The map is sorted by name and the block ends in a second null, as CreateProcessW expects of a
  // Unicode environment.
  for (const auto& [k, v] : full) block += wide(k + "=" + v) + L'\0';
  block += L'\0';
  // With a null application name, Windows takes the program from the first token of this command
  // line, so it is quoted like any argument.
  std::wstring command = quoted(wide(program));
  for (const auto& a : args) command += L" " + quoted(wide(a));

  // Without typed text standard input is the NUL device, which reads as empty.
  fs::path input = L"NUL";
  if (typed) {
    // The typed text is written to a file in the run's folder, closed, then reopened below for
    // reading as standard input.
    input = dir / "in";
    HANDLE h = inheritable(input, GENERIC_WRITE, CREATE_ALWAYS);
    DWORD n = 0;
    ::WriteFile(h, typed->data(), static_cast<DWORD>(typed->size()), &n, nullptr);
    ::CloseHandle(h);
  }
  HANDLE in = inheritable(input, GENERIC_READ, OPEN_EXISTING);
  HANDLE out = inheritable(dir / "out", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = inheritable(dir / "err", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in;
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION child{};
  // The command line is passed through data() because CreateProcessW may write into that buffer.
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(),
                                        nullptr, &start, &child);
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  ProcessResult r;
  // The parent's copies of the three handles are closed before this check, so the folder can be
  // removed on failure too.
  if (!started) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    throw std::runtime_error("cannot start " + program);
  }
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  // The exit code is reported as it is; a program ended from outside does not get the 128-plus
  // mapping used on POSIX.
  r.status = static_cast<int>(status);
  r.out = read_file(dir / "out");
  r.err = read_file(dir / "err");
  std::error_code ec;
  fs::remove_all(dir, ec);
  return r;
}

ProcessResult run_cli_signalled(const std::vector<std::string>& args,
                                const std::map<std::string, std::string>& env,
                                const std::function<bool()>&, int) {
  // `when` and the signal number are ignored, so `signalled` stays false.
  return run_process(MBC_CLI_PATH, args, env, std::nullopt, {});
}

}  // namespace mbc::test
