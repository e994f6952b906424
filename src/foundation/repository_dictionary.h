#pragma once
// Placeholder: the run-time short-name dictionary is filled in by the repository code.

namespace mbc {
struct ShortNameDictionary {};
}  // namespace mbc
