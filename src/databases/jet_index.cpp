#include "databases/jet_index.h"

#include <string>
#include <vector>

namespace mbc::db {
namespace {

// Index pages: their kind, the next page at their level, and where their entries begin
// (the first at a fixed place, each later one marked by a bit of the map before it).
constexpr unsigned char kIndexNode = 0x03;
constexpr unsigned char kIndexLeaf = 0x04;
struct IndexLayout {
  std::size_t next_page;
  std::size_t entry_map;
  std::size_t first_entry;
};
constexpr IndexLayout kIndexJet3{0x0c, 0x16, 0xf8};
constexpr IndexLayout kIndexJet4{0x10, 0x1b, 0x1e0};
// Every entry ends with the page (3 bytes, most significant first) and row of the row it
// names; an entry of a node page then with its child page (4 bytes, the same order).
constexpr std::size_t kRowPointer = 4;
constexpr std::size_t kChildPointer = 4;
// Deeper than any tree of a file of the format's largest size.
constexpr int kMostLevels = 16;

std::uint32_t be24(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}
std::uint32_t be32(const unsigned char* p) {
  return be24(p) << 8 | p[3];
}

bool is_whole_number_type(unsigned type) {
  return type == kJetByte || type == kJetInteger || type == kJetLong || type == kJetBigInt;
}

bool all_digits(std::string_view s) {
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The plain decimal form of a whole number: what the rows' values read as.
bool plain_number(std::string_view s) {
  std::string_view digits = s;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 19 || !all_digits(digits)) return false;
  return digits.size() == 1 || digits.front() != '0';
}

// -1, 0, 1 as a is before, equal to, after b in the index's order; both of a form
// `comparable` admits.
int compare_number(std::string_view a, std::string_view b) {
  const bool a_negative = !a.empty() && a.front() == '-';
  const bool b_negative = !b.empty() && b.front() == '-';
  if (a_negative != b_negative) return a_negative ? -1 : 1;
  int order = 0;
  if (a.size() != b.size())
    order = a.size() < b.size() ? -1 : 1;
  else
    order = a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
  return a_negative ? -order : order;
}

int compare_text(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

class Seeker {
 public:
  Seeker(JetFile& file, const JetTable& table, const JetIndex& index, JetRows& rows,
         std::span<const std::string_view> keys)
      : file_(file),
        table_(table),
        index_(index),
        rows_(rows),
        keys_(keys),
        layout_(file.jet3() ? kIndexJet3 : kIndexJet4),
        what_("tabella " + table.name + ", indice " + index.name) {}

  bool usable() const {
    if (!index_.unique || !index_.ascending || index_.root == 0) return false;
    if (index_.columns.empty() || index_.columns.size() != keys_.size()) return false;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      const unsigned type = table_.columns[index_.columns[k]].type;
      if (type == kJetText) {
        if (keys_[k].empty() || !all_digits(keys_[k])) return false;
      } else if (!is_whole_number_type(type) || !plain_number(keys_[k])) {
        return false;
      }
    }
    return true;
  }

  JetSeek seek(std::uint64_t& where) {
    JetPage& page = page_;
    file_.read(index_.root, page);
    // A table of a few rows may have no tree of its own yet.
    if (page.bytes[0] != kIndexNode && page.bytes[0] != kIndexLeaf) return JetSeek::kCannot;
    // An index that holds nothing for a table that says it has rows is not kept up.
    if (page.bytes[0] == kIndexLeaf && table_.rows > 0) {
      entries(page);
      if (entries_.empty()) return JetSeek::kCannot;
    }
    for (int level = 0; page.bytes[0] == kIndexNode; ++level) {
      if (level == kMostLevels) damaged("albero troppo profondo");
      entries(page);
      if (entries_.empty()) damaged("pagina senza voci");
      std::size_t i = 0;
      const int found = first_not_before(page, kRowPointer + kChildPointer, i);
      if (found == kCompareCannot) return JetSeek::kCannot;
      // Past every entry: the last child, whose level goes on to pages added later.
      if (i == entries_.size()) i = entries_.size() - 1;
      const std::uint32_t child = be32(page.bytes.data() + entries_[i].second - kChildPointer);
      if (child == 0 || child >= file_.page_count()) damaged("pagina figlia fuori dal file");
      file_.read(child, page);
      if (page.bytes[0] != kIndexNode && page.bytes[0] != kIndexLeaf)
        damaged("pagina " + std::to_string(child) + " non dell'indice");
    }
    for (std::uint32_t walked = 0;; ++walked) {
      if (walked > file_.page_count()) damaged("catena di pagine circolare");
      entries(page);
      std::size_t i = 0;
      const int found = first_not_before(page, kRowPointer, i);
      if (found == kCompareCannot) return JetSeek::kCannot;
      if (i < entries_.size()) {
        if (found != 0) return JetSeek::kAbsent;
        where = where_;
        return JetSeek::kFound;
      }
      const std::uint32_t next = le32(page.bytes.data() + layout_.next_page);
      if (next == 0) return JetSeek::kAbsent;
      if (next >= file_.page_count()) damaged("pagina seguente fuori dal file");
      file_.read(next, page);
      if (page.bytes[0] != kIndexLeaf) damaged("pagina " + std::to_string(next) + " non foglia");
    }
  }

 private:
  static constexpr int kCompareCannot = 2;

  [[noreturn]] void damaged(const std::string& why) const { file_.damaged(what_ + ": " + why); }

  // The entries of the page, as [begin, end) offsets.
  void entries(const JetPage& page) {
    entries_.clear();
    const std::size_t size = file_.page_size();
    std::size_t begin = layout_.first_entry;
    for (std::size_t at = layout_.first_entry + 1; at <= size; ++at) {
      const std::size_t bit = at - layout_.first_entry;
      const std::size_t byte = layout_.entry_map + bit / 8;
      if (byte >= layout_.first_entry) break;
      if ((page.bytes[byte] >> (bit % 8) & 1) == 0) continue;
      entries_.emplace_back(begin, at);
      begin = at;
    }
  }

  // The first entry, from the page's start, whose row is not before the keys sought:
  // `i` gets its place (entries_.size() when none) and the result is 0 when that row
  // has the keys, 1 when it comes after them, kCompareCannot when a row compared has
  // values whose order here is not known to be the engine's. The entries are in the
  // engine's order: halving them finds the first.
  int first_not_before(const JetPage& page, std::size_t trailer, std::size_t& i) {
    std::size_t low = 0;
    std::size_t high = entries_.size();
    int at_high = 1;
    std::uint64_t where_high = 0;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      const auto [begin, end] = entries_[mid];
      if (end - begin < trailer) damaged("voce troppo corta");
      const unsigned char* pointer = page.bytes.data() + end - trailer;
      const std::uint64_t first_place = std::uint64_t{be24(pointer)} << 16 | pointer[3];
      std::uint64_t where = 0;
      // `rows` reads the row into pages of its own: the index's page stays as it is.
      if (!rows_.load_from_first_place(first_place, where))
        damaged("voce senza riga (pagina " + std::to_string(first_place >> 16) + ")");
      const int order = compare_row();
      if (order == kCompareCannot) return kCompareCannot;
      if (order < 0) {
        low = mid + 1;
      } else {
        high = mid;
        at_high = order;
        where_high = where;
      }
    }
    i = low;
    where_ = where_high;
    // The row of the entry found is loaded again when it was not the last one compared.
    if (i < entries_.size() && at_high == 0) {
      const unsigned char* pointer = page.bytes.data() + entries_[i].second - trailer;
      std::uint64_t where = 0;
      rows_.load_from_first_place(std::uint64_t{be24(pointer)} << 16 | pointer[3], where);
    }
    return i < entries_.size() ? at_high : 1;
  }

  // The current row against the keys: -1 before, 0 equal, 1 after.
  int compare_row() {
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      const std::size_t column = index_.columns[k];
      value_.clear();
      rows_.append_text(column, value_);
      const bool number = is_whole_number_type(table_.columns[column].type);
      int order = 0;
      if (number) {
        // A NULL comes first.
        if (value_.empty()) return -1;
        order = compare_number(value_, keys_[k]);
      } else {
        if (!all_digits(value_)) return kCompareCannot;
        order = compare_text(value_, keys_[k]);
      }
      if (order != 0) return order;
    }
    return 0;
  }

  JetFile& file_;
  const JetTable& table_;
  const JetIndex& index_;
  JetRows& rows_;
  std::span<const std::string_view> keys_;
  IndexLayout layout_;
  std::string what_;
  JetPage page_;
  std::vector<std::pair<std::size_t, std::size_t>> entries_;
  std::string value_;
  std::uint64_t where_ = 0;
};

}  // namespace

JetSeek jet_index_seek(JetFile& file, const JetTable& table, const JetIndex& index, JetRows& rows,
                       std::span<const std::string_view> keys, std::uint64_t& where) {
  Seeker seeker(file, table, index, rows, keys);
  if (!seeker.usable()) return JetSeek::kCannot;
  return seeker.seek(where);
}

}  // namespace mbc::db
