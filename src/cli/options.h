#pragma once
// Command-line words as GNU tools take them: "--name value" and "--name=value", short
// forms ("-y"), "--" before words that only look like options; and the nearest name
// for a mistyped one.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mbc {

struct OptionSpec {
  const char* name;        // "--payslip"
  const char* short_name;  // "-y", or nullptr
  const char* value_name;  // "MM/AAAA" for an option with a value, nullptr for a flag
  const char* help;        // one line of --help, Italian
};

struct ParsedOptions {
  std::vector<std::pair<std::string, std::string>> given;  // name, value ("" for flags)
  std::vector<std::string> words;                          // everything else, in order
  bool has(std::string_view name) const;
  // The last value given for `name`.
  std::optional<std::string> value(std::string_view name) const;
};

// Parses `args` against `specs`; nullopt and the error text (Italian, without the
// program's name) for an unknown option or a value that is missing or not wanted.
std::optional<ParsedOptions> parse_options(std::span<const std::string> args,
                                           std::span<const OptionSpec> specs, std::string& error);

// The candidate closest to `word` (edit distance), when it is close enough to be a
// typing slip; nullopt otherwise.
std::optional<std::string> nearest(std::string_view word, std::span<const std::string> candidates);

// The "--help" lines of the options, aligned.
std::string options_help(std::span<const OptionSpec> specs);

}  // namespace mbc
