/*
 * Parses command-line words against a table of OptionSpec. Each recognised option becomes a (name,
 * value) pair in given, always under its long name even when typed short, and every other word
 * goes to words in order. value searches from the end, so a repeated option keeps its last value.
 * An unknown name gets a suggestion from nearest, by edit distance against every long name.
 */
#include "cli/options.h"

#include <algorithm>

namespace mbc {

bool ParsedOptions::has(std::string_view name) const {
  return std::any_of(given.begin(), given.end(), [&](const auto& g) { return g.first == name; });
}

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
  for (auto it = given.rbegin(); it != given.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

std::optional<ParsedOptions> parse_options(std::span<const std::string> args,
                                           std::span<const OptionSpec> specs, std::string& error) {
  ParsedOptions out;
  bool only_words = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-", any word not starting with '-', and everything after "--" are plain words.
    if (only_words || a.size() < 2 || a[0] != '-') {
      out.words.push_back(a);
      continue;
    }
    if (a == "--") {
      only_words = true;
      continue;
    }
    // Only long options take "=value". A word such as "-y=1" is looked up whole and fails as an
    // unknown option.
    const std::size_t eq = a.starts_with("--") ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, eq);
    const OptionSpec* spec = nullptr;
    for (const auto& s : specs)
      if (name == s.name || (s.short_name && name == s.short_name)) spec = &s;
    if (!spec) {
      std::vector<std::string> names;
      for (const auto& s : specs) names.emplace_back(s.name);
      error = "opzione sconosciuta: " + name;
      if (const auto near = nearest(name, names)) error += " (forse " + *near + "?)";
      return std::nullopt;
    }
    if (!spec->value_name) {
      if (eq != std::string::npos) {
        error = std::string(spec->name) + " non vuole un valore";
        return std::nullopt;
      }
      out.given.emplace_back(spec->name, "");
      continue;
    }
    if (eq != std::string::npos) {
      out.given.emplace_back(spec->name, a.substr(eq + 1));
    } else if (i + 1 < args.size()) {
      // The next word is taken as the value even if it starts with '-', so "--null --x" gives
      // --null the value "--x".
      out.given.emplace_back(spec->name, args[++i]);
    } else {
      error = std::string(spec->name) + " vuole un valore (" + spec->value_name + ")";
      return std::nullopt;
    }
  }
  return out;
}

namespace {

// Levenshtein distance kept in one row: diagonal holds the previous row's value at j-1 before it
// is overwritten. For example, "--yse" and "--yes" are 2 apart (two substitutions).
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::optional<std::string> nearest(std::string_view word, std::span<const std::string> candidates) {
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  for (const auto& c : candidates) {
    const std::size_t d = edit_distance(word, c);
    // Ties keep the earlier candidate.
    if (!best || d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  // A slip changes a few letters; beyond that the word was something else.
  if (best && best_distance <= std::max<std::size_t>(2, best->size() / 3)) return best;
  return std::nullopt;
}

std::string options_help(std::span<const OptionSpec> specs) {
  std::vector<std::string> left;
  std::size_t width = 0;
  for (const auto& s : specs) {
    std::string l = s.short_name ? std::string(s.short_name) + ", " + s.name : s.name;
    if (s.value_name) l += std::string(" ") + s.value_name;
    width = std::max(width, l.size());
    left.push_back(std::move(l));
  }
  std::string out;
  for (std::size_t i = 0; i < specs.size(); ++i)
    out += "  " + left[i] + std::string(width - left[i].size() + 2, ' ') + specs[i].help + "\n";
  return out;
}

}  // namespace mbc
