#include "databases/jet_table.h"

#include <algorithm>
#include <set>

#include "databases/jet_rows.h"
#include "databases/jet_text.h"
#include "foundation/cp1252.h"

namespace mbc::db {
namespace {

// Places in a table definition (the first page's header included) and in its entries.
struct Layout {
  std::size_t rows;           // the row count
  std::size_t var_columns;    // then the column count 2 bytes further
  std::size_t indexes;        // logical indexes
  std::size_t real_indexes;   // physical ones
  std::size_t usage_map;      // page << 8 | row of the usage map
  std::size_t first_entry;    // the physical indexes' counts, then the columns
  std::size_t real_entry;     // bytes per physical index count
  std::size_t column_entry;   // bytes per column
  std::size_t column_number;  // within a column entry
  std::size_t column_var;     // its entry among a row's variable offsets
  std::size_t column_scale;   // Decimal
  std::size_t column_flags;
  std::size_t column_fixed;  // its offset among the fixed columns
  std::size_t column_size;
  std::size_t name_length;  // bytes of a name's length
  std::size_t index_entry;  // bytes per physical index definition
  std::size_t index_skip;   // bytes before its columns
  std::size_t index_flags;  // its flags, within the definition
  std::size_t logical_entry;
  std::size_t logical_real;  // the physical index a logical one uses
  std::size_t logical_type;  // 1 primary key, 2 the other side of a relationship
};
constexpr Layout kJet3{12, 23, 27, 31, 35, 43, 8,  18, 1, 3, 10,
                       13, 14, 16, 1,  39, 0,  38, 20, 4, 19};
constexpr Layout kJet4{16, 43, 47, 51, 55, 63, 12, 25, 5, 7, 12,
                       15, 21, 23, 2,  52, 4,  46, 28, 8, 23};
// A Jet 4 column's extended flags: bits 0xC0 mark a calculated column (ACE 2010).
constexpr std::size_t kJet4ExtendedFlags = 16;
constexpr std::size_t kIndexColumns = 10;
// No sound definition comes near: a damaged chain of definition pages stops here.
constexpr std::size_t kMostDefinitionPages = 256;

// Reads the definition's bytes in order, each checked against its end.
class Cursor {
 public:
  Cursor(const JetFile& file, const std::vector<unsigned char>& bytes, const std::string& what)
      : file_(file), bytes_(bytes), what_(what) {}
  const unsigned char* take(std::size_t n, const char* part) {
    if (n > bytes_.size() || at_ > bytes_.size() - n)
      file_.damaged(what_ + ": " + part + " oltre la fine della definizione");
    const unsigned char* p = bytes_.data() + at_;
    at_ += n;
    return p;
  }
  void seek(std::size_t at) { at_ = at; }
  std::size_t at() const { return at_; }

 private:
  const JetFile& file_;
  const std::vector<unsigned char>& bytes_;
  const std::string& what_;
  std::size_t at_ = 0;
};

std::string name_text(bool jet3, const unsigned char* p, std::size_t n) {
  std::string out;
  const std::string_view stored(reinterpret_cast<const char*>(p), n);
  if (jet3)
    out.assign(stored);
  else
    append_jet4_text(out, stored);
  return out;
}

}  // namespace

std::size_t jet_value_size(unsigned type) {
  switch (type) {
    case kJetByte:
      return 1;
    case kJetInteger:
      return 2;
    case kJetLong:
    case kJetSingle:
    case kJetComplex:
      return 4;
    case kJetCurrency:
    case kJetDouble:
    case kJetDateTime:
    case kJetBigInt:
      return 8;
    case kJetGuid:
      return 16;
    case kJetDecimal:
      return 17;
    default:
      return 0;
  }
}

JetTable read_jet_table(JetFile& file, std::uint32_t page, std::string name) {
  const std::string what = "tabella " + name;
  const Layout& l = file.jet3() ? kJet3 : kJet4;
  // The definition across its pages: the first whole, each following one after its
  // 8-byte header.
  std::vector<unsigned char> def;
  std::set<std::uint32_t> seen;
  JetPage pg;
  for (std::uint32_t n = page; n != 0;) {
    if (!seen.insert(n).second || seen.size() > kMostDefinitionPages)
      file.damaged(what + ": pagine della definizione in un ciclo");
    file.read(n, pg);
    if (pg.bytes[0] != 0x02)
      file.damaged(what + ": a pagina " + std::to_string(n) +
                   " non c'\xE8 la definizione di una tabella");
    def.insert(def.end(), pg.bytes.begin() + (def.empty() ? 0 : 8),
               pg.bytes.begin() + static_cast<std::ptrdiff_t>(file.page_size()));
    n = le32(pg.bytes.data() + 4);
  }
  Cursor c(file, def, what);
  JetTable t;
  t.name = std::move(name);
  t.definition_page = page;
  c.seek(l.rows);
  t.rows = le32(c.take(4, "intestazione"));
  c.seek(l.var_columns);
  t.var_columns = le16(c.take(2, "intestazione"));
  const std::size_t columns = le16(c.take(2, "intestazione"));
  c.seek(l.indexes);
  const std::size_t logical = le32(c.take(4, "intestazione"));
  c.seek(l.real_indexes);
  const std::size_t real = le32(c.take(4, "intestazione"));
  c.seek(l.usage_map);
  t.usage_map = le32(c.take(4, "intestazione"));
  if (real > def.size() / l.real_entry || logical > def.size() / l.logical_entry)
    file.damaged(what + ": numero di indici " + std::to_string(std::max(real, logical)));
  c.seek(l.first_entry + real * l.real_entry);

  for (std::size_t i = 0; i < columns; ++i) {
    const unsigned char* e = c.take(l.column_entry, "colonne");
    JetColumn col;
    col.type = e[0];
    col.number = le16(e + l.column_number);
    col.var_index = le16(e + l.column_var);
    col.fixed = (e[l.column_flags] & 0x01) != 0;
    col.fixed_offset = le16(e + l.column_fixed);
    col.size = le16(e + l.column_size);
    col.scale = e[l.column_scale];
    col.calculated = !file.jet3() && (e[kJet4ExtendedFlags] & 0xC0) != 0;
    t.columns.push_back(col);
  }
  for (auto& col : t.columns) {
    const unsigned char* n = c.take(l.name_length, "nomi delle colonne");
    const std::size_t length = l.name_length == 1 ? n[0] : le16(n);
    col.name = name_text(file.jet3(), c.take(length, "nomi delle colonne"), length);
  }

  struct Physical {
    std::vector<std::uint16_t> numbers;
    unsigned char flags = 0;
    bool ascending = true;
    std::uint32_t root = 0;
  };
  std::vector<Physical> physical(real);
  for (auto& p : physical) {
    const unsigned char* e = c.take(l.index_entry, "indici");
    for (std::size_t k = 0; k < kIndexColumns; ++k) {
      const std::uint16_t number = le16(e + l.index_skip + k * 3);
      if (number == 0xFFFF) continue;
      p.numbers.push_back(number);
      // Each column's order: 1 increasing, 0 decreasing.
      if (e[l.index_skip + k * 3 + 2] != 1) p.ascending = false;
    }
    p.flags = e[l.index_flags];
    p.root = le32(e + l.index_skip + kIndexColumns * 3 + 4);
  }
  struct Logical {
    std::size_t real;
    unsigned type;
  };
  std::vector<Logical> logicals;
  for (std::size_t i = 0; i < logical; ++i) {
    const unsigned char* e = c.take(l.logical_entry, "indici");
    logicals.push_back({le32(e + l.logical_real), e[l.logical_type]});
  }
  std::vector<std::string> index_names;
  for (std::size_t i = 0; i < logical; ++i) {
    const unsigned char* n = c.take(l.name_length, "nomi degli indici");
    const std::size_t length = l.name_length == 1 ? n[0] : le16(n);
    index_names.push_back(name_text(file.jet3(), c.take(length, "nomi degli indici"), length));
  }

  // Rows place their columns by number; the definition need not list them in that order.
  std::stable_sort(t.columns.begin(), t.columns.end(),
                   [](const JetColumn& a, const JetColumn& b) { return a.number < b.number; });
  for (std::size_t i = 0; i < logical; ++i) {
    if (logicals[i].type == 2) continue;
    if (logicals[i].real >= real)
      file.damaged(what + ": l'indice " + index_names[i] + " non ha definizione");
    const Physical& p = physical[logicals[i].real];
    JetIndex index;
    index.name = index_names[i];
    index.primary = logicals[i].type == 1;
    index.unique = index.primary || (p.flags & 0x01) != 0;
    index.ascending = p.ascending;
    index.root = p.root;
    for (const std::uint16_t number : p.numbers)
      for (std::size_t k = 0; k < t.columns.size(); ++k)
        if (t.columns[k].number == number) index.columns.push_back(k);
    t.indexes.push_back(std::move(index));
  }
  return t;
}

std::vector<std::uint32_t> jet_data_pages(JetFile& file, const JetTable& table) {
  const std::string what = "tabella " + table.name;
  JetPage holder;
  file.read(table.usage_map >> 8, holder);
  const JetRow r = file.row(holder, table.usage_map & 0xff, what + ", mappa delle pagine");
  if (r.deleted || r.overflow || r.length == 0)
    file.damaged(what + ": manca la mappa delle pagine");
  const unsigned char* map = holder.bytes.data() + r.start;
  std::vector<std::uint32_t> pages;
  auto add = [&](std::uint64_t p) {
    if (p >= file.page_count())
      file.damaged(what + ": pagina " + std::to_string(p) + " oltre la fine del file");
    pages.push_back(static_cast<std::uint32_t>(p));
  };
  if (map[0] == 0) {
    // The pages from a first one on, one bit each.
    if (r.length < 5) file.damaged(what + ": mappa delle pagine troppo corta");
    const std::uint64_t first = le32(map + 1);
    for (std::size_t i = 0; i < (r.length - 5) * 8; ++i)
      if (map[5 + i / 8] & (1u << (i % 8))) add(first + i);
  } else if (map[0] == 1) {
    // Pages of bits, each for the next stretch of the file.
    const std::size_t bits = (file.page_size() - 4) * 8;
    JetPage bitmap;
    for (std::size_t k = 0; k < (r.length - 1) / 4; ++k) {
      const std::uint32_t map_page = le32(map + 1 + k * 4);
      if (map_page == 0) continue;
      file.read(map_page, bitmap);
      if (bitmap.bytes[0] != 0x05)
        file.damaged(what + ": a pagina " + std::to_string(map_page) +
                     " non c'\xE8 una mappa delle pagine");
      for (std::size_t i = 0; i < bits; ++i)
        if (bitmap.bytes[4 + i / 8] & (1u << (i % 8))) add(std::uint64_t{k} * bits + i);
    }
  } else {
    file.damaged(what + ": mappa delle pagine di tipo " + std::to_string(map[0]));
  }
  return pages;
}

std::vector<JetCatalogueEntry> read_jet_catalogue(JetFile& file) {
  const JetTable objects = read_jet_table(file, 2, "MSysObjects");
  std::size_t id = objects.columns.size(), name = id, type = id, flags = id;
  for (std::size_t i = 0; i < objects.columns.size(); ++i) {
    const std::string& n = objects.columns[i].name;
    if (n == "Id") id = i;
    if (n == "Name") name = i;
    if (n == "Type") type = i;
    if (n == "Flags") flags = i;
  }
  if (id == objects.columns.size() || name == id || type == id || flags == id ||
      name == objects.columns.size() || type == objects.columns.size() ||
      flags == objects.columns.size())
    file.damaged("catalogo senza le colonne Id, Name, Type e Flags");
  std::vector<JetCatalogueEntry> entries;
  JetRows rows(file, objects);
  std::string text;
  auto number = [&](std::size_t i) {
    text.clear();
    rows.append_text(i, text);
    long long v = 0;
    for (const char ch : text)
      if (ch >= '0' && ch <= '9' && v < 100'000'000'000'000'000LL) v = v * 10 + (ch - '0');
    return text.starts_with('-') ? -v : v;
  };
  rows.each(0, file.page_count(), [&](std::uint64_t) {
    const auto object_type = static_cast<unsigned long long>(number(type));
    const auto object_flags = static_cast<std::uint32_t>(number(flags));
    // Tables (1); those the engine keeps for itself carry one of these flags.
    if ((object_type & 0x7F) != 1 || (object_flags & 0x80000002U) != 0) return;
    JetCatalogueEntry e;
    rows.append_text(name, e.name);
    e.definition_page = static_cast<std::uint32_t>(number(id)) & 0x00FFFFFFU;
    entries.push_back(std::move(e));
  });
  return entries;
}

}  // namespace mbc::db
