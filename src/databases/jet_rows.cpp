/*
 * Decodes the rows of one table's data pages into text, one column at a time. each, load and
 * load_from_first_place pick a row, follow takes it to where a moved row now lies, and crack
 * records in fields_ where each column's bytes sit on row_page_. stored, append_text and dump_text
 * then read those bytes, going through read_long_value for values kept outside the row. fields_
 * hold offsets into the page row_page_ points at (scan_page_ or moved_page_), so columns must be
 * read after crack and before the next row is loaded over that page. A view from stored into
 * long_bytes_ lasts only until the next long value is read.
 */
#include "databases/jet_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "databases/backend.h"
#include "databases/jet_text.h"
#include "foundation/cp1252.h"

namespace mbc::db {
namespace {

// The 12 bytes in a row that refer to a long value.
constexpr std::size_t kLongReference = 12;
// A calculated column's value: its length at 16, the value from 20.
constexpr std::size_t kCalculatedLength = 16;
constexpr std::size_t kCalculatedValue = 20;
// A row moved to another page is followed this many times at most.
constexpr int kMostMoves = 4;

// Takes up to sizeof(T) bytes, least significant first; a shorter view leaves the high bytes zero.
// The cast to T gives the sign: bytes 34 12 as int16_t are 0x1234 = 4660, and FF FF are -1.
template <class T>
T little_endian(std::string_view v) {
  std::array<unsigned char, sizeof(T)> b{};
  std::memcpy(b.data(), v.data(), std::min(v.size(), sizeof(T)));
  std::uint64_t u = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) u = u << 8 | b[i];
  return static_cast<T>(u);
}

// 24 characters hold any long long (at most 20 with its sign), so to_chars always has room here.
void append_integer(std::string& out, long long v) {
  std::array<char, 24> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  out.append(buf.data(), r.ptr);
}

// Currency: a count of ten-thousandths, written with its four decimals.
void append_currency(std::string& out, std::int64_t v) {
  // The magnitude is negated in unsigned arithmetic, so the most negative value does not overflow.
  // For -12345 it is 12345, written as "-1.2345".
  const std::uint64_t magnitude =
      v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
  if (v < 0) out.push_back('-');
  std::array<char, 32> buf{};
  std::snprintf(buf.data(), buf.size(), "%llu.%04llu",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  out += buf.data();
}

// Single: eight significant digits, as the engine's own text of the value.
void append_single(std::string& out, float f) {
  std::array<char, 64> buf{};
  // Eight significant digits turn the float's widened double back into its short form: 0.1f prints
  // as 0.1, not 0.100000001.
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), static_cast<double>(f),
                               std::chars_format::general, 8);
  out.append(buf.data(), r.ptr);
}

// Decimal: a sign byte, then 16 bytes as four little-endian 32-bit words, the most
// significant first; `scale` digits after the point.
void append_decimal(std::string& out, std::string_view v, unsigned scale) {
  if (v.size() < 17) return;
  const auto* b = reinterpret_cast<const unsigned char*>(v.data());
  // 40 decimal digits hold any 128-bit magnitude, which has at most 39.
  std::array<unsigned char, 40> digits{};  // least significant first
  // Schoolbook base conversion: each byte, most significant first, multiplies the decimal digits
  // by 256 and adds itself. Within a word the bytes go from k = 3 down to 0, so each word is read
  // little-endian.
  for (std::size_t word = 0; word < 4; ++word) {
    for (std::size_t k = 4; k-- > 0;) {
      unsigned carry = b[1 + word * 4 + k];
      for (auto& d : digits) {
        const unsigned x = d * 256u + carry;
        d = static_cast<unsigned char>(x % 10);
        carry = x / 10;
      }
    }
  }
  // The clamp keeps the point inside the 40 digits.
  scale = std::min<unsigned>(scale, 38);
  // Leading zeros go, but scale + 1 digits stay, so a value below one keeps its 0. A value of 5
  // with scale 2 keeps three digits, 0 0 5, and prints "0.05"; with scale 0 no point is printed,
  // since i never equals 0.
  std::size_t top = digits.size();
  while (top > 1 && top - 1 > scale && digits[top - 1] == 0) --top;
  if (b[0] & 0x80) out.push_back('-');
  for (std::size_t i = top; i > 0; --i) {
    if (i == scale) out.push_back('.');
    out.push_back(static_cast<char>('0' + digits[i - 1]));
  }
}

void append_guid(std::string& out, std::string_view v) {
  if (v.size() < 16) return;
  const auto* b = reinterpret_cast<const unsigned char*>(v.data());
  std::array<char, 40> buf{};
  // The first three groups are stored little-endian and printed byte-reversed; the last eight
  // bytes print in stored order.
  std::snprintf(buf.data(), buf.size(),
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                b[14], b[15]);
  out += buf.data();
}

// ACE 2019's extended date: ASCII "days:seconds:hundreds-of-nanoseconds" since
// 1 January of the year 1, zero-padded.
void append_extended_date(std::string& out, std::string_view v) {
  // Parses n decimal digits from `at`. It fails on input too short, on any non-digit, or once the
  // value passes 10^12, which keeps the 19-digit day field from overflowing.
  auto field = [&](std::size_t at, std::size_t n, long long& value) {
    if (at + n > v.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (v[i] < '0' || v[i] > '9') return false;
      value = value * 10 + (v[i] - '0');
      if (value > 1'000'000'000'000LL) return false;
    }
    return true;
  };
  long long days = 0, seconds = 0, ticks = 0;
  // The days are at 0 to 18, the seconds at 20 to 31 and the ticks at 32 to 38. Any field that is
  // unreadable or out of range shows the whole value as its bytes in hex.
  if (!field(0, 19, days) || !field(20, 12, seconds) || !field(32, 7, ticks) || seconds >= 86400 ||
      days > 3'652'058) {
    out += hex_text(v);
    return;
  }
  // Day 1 is 0001-01-01: 693,594 days before the engine's 30 December 1899.
  const double serial = static_cast<double>(days - 693593);
  std::string date = jet_date_text(serial);
  char time[64];
  std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  // Keeps the first 11 characters of the date's text and puts the time of day, taken from the
  // seconds, after them.
  out += date.substr(0, 11);
  out += time;
  // The fraction of a second is written only when there is one, always with seven digits.
  if (ticks != 0) {
    char fraction[32];
    std::snprintf(fraction, sizeof fraction, ".%07lld", ticks);
    out += fraction;
  }
}

}  // namespace

// fields_ gets one slot per column, so crack and the readers index it by the column's place in the
// table.
JetRows::JetRows(JetFile& file, const JetTable& table)
    : file_(file),
      table_(table),
      what_("tabella " + table.name),
      long_what_(what_ + ", valore lungo"),
      fields_(table.columns.size()) {}

// Stops at the first page past `last`, so it relies on jet_data_pages listing the pages in
// increasing order.
void JetRows::each(std::int64_t first, std::int64_t last,
                   const std::function<void(std::uint64_t)>& at) {
  for (const std::uint32_t n : jet_data_pages(file_, table_)) {
    if (n < first) continue;
    if (n > last) break;
    file_.read(n, scan_page_);
    // A page the map still lists but the table no longer uses.
    if (scan_page_.bytes[0] != 0x01 || le32(scan_page_.bytes.data() + 4) != table_.definition_page)
      continue;
    const std::size_t rows = file_.row_count(scan_page_);
    for (std::size_t r = 0; r < rows; ++r) {
      // Reset for each row: follow may have left it on moved_page_.
      row_page_ = &scan_page_;
      // A locator is the page shifted left 16 bits, or'ed with the row: page 5, row 3 gives
      // 0x50003.
      std::uint64_t where = std::uint64_t{n} << 16 | r;
      JetRow row = file_.row(scan_page_, r, what_);
      // A row of no bytes holds no column, not even its count: nothing to read.
      if (row.deleted || row.length == 0) continue;
      // The callback gets the row already cracked, with `where` naming the place its data was read
      // from.
      follow(row, where);
      crack(row);
      at(where);
    }
  }
}

// The first 4 bytes of a moved row name its new place: the page in the top 24 bits and the row in
// the low 8. So 0x00012A03 is page 298, row 3. After kMostMoves hops the row is reported as
// damaged.
void JetRows::follow(JetRow& row, std::uint64_t& where) {
  for (int moves = 0; row.overflow; ++moves) {
    if (moves == kMostMoves || row.length < 4)
      file_.damaged(what_ + ": riga spostata illeggibile a pagina " +
                    std::to_string(row_page_->number));
    const std::uint32_t page_row = le32(row_page_->bytes.data() + row.start);
    file_.read(page_row >> 8, moved_page_);
    row_page_ = &moved_page_;
    where = std::uint64_t{page_row >> 8} << 16 | (page_row & 0xff);
    row = file_.row(moved_page_, page_row & 0xff, what_);
    // The row's new place is marked deleted, so that a scan does not meet it twice.
    if (row.length == 0)
      file_.damaged(what_ + ": manca la riga spostata a pagina " + std::to_string(page_row >> 8));
  }
}

// Unlike load_from_first_place, this does not check that the page belongs to this table. Any
// failure returns false and leaves fields_ as they were.
bool JetRows::load(std::uint64_t locator) {
  const auto page = static_cast<std::uint32_t>(locator >> 16);
  file_.read(page, scan_page_);
  row_page_ = &scan_page_;
  if (scan_page_.bytes[0] != 0x01) return false;
  const std::size_t r = locator & 0xffff;
  if (r >= file_.row_count(scan_page_)) return false;
  JetRow row = file_.row(scan_page_, r, what_);
  // The locator of a moved row names its new place, which is marked deleted.
  if (row.overflow || row.length == 0) return false;
  crack(row);
  return true;
}

// `first_place` is where the row was first written. The page must lie in the file and belong to
// this table, and `where` ends on the place the data actually lies once moves are followed.
bool JetRows::load_from_first_place(std::uint64_t first_place, std::uint64_t& where) {
  const auto page = static_cast<std::uint32_t>(first_place >> 16);
  if (page == 0 || page >= file_.page_count()) return false;
  file_.read(page, scan_page_);
  row_page_ = &scan_page_;
  if (scan_page_.bytes[0] != 0x01 || le32(scan_page_.bytes.data() + 4) != table_.definition_page)
    return false;
  const std::size_t r = first_place & 0xffff;
  if (r >= file_.row_count(scan_page_)) return false;
  JetRow row = file_.row(scan_page_, r, what_);
  if (row.deleted || row.length == 0) return false;
  where = first_place;
  follow(row, where);
  crack(row);
  return true;
}

// A row holds its column count at the start, the NULL mask in its last bytes and the variable
// columns' offsets just before the mask, read backwards.
void JetRows::crack(const JetRow& row) {
  const unsigned char* p = row_page_->bytes.data() + row.start;
  const std::size_t length = row.length;
  const std::size_t count_size = file_.jet3() ? 1 : 2;
  auto damaged = [&](const char* why) {
    file_.damaged(what_ + ": " + why + " nella riga a pagina " + std::to_string(row_page_->number));
  };
  if (length < count_size) damaged("riga vuota");
  const std::size_t columns = file_.jet3() ? p[0] : le16(p);
  const std::size_t mask_size = (columns + 7) / 8;
  if (count_size + mask_size > length) damaged("maschera dei NULL troppo lunga");
  // One bit per column counted in the row; a set bit means the column has a value.
  const unsigned char* mask = p + length - mask_size;
  const std::size_t last = length - 1;  // the row's last byte
  std::size_t var_count = 0;
  offsets_.clear();
  if (table_.var_columns > 0) {
    if (file_.jet3()) {
      if (count_size + mask_size + 1 > length) damaged("colonne variabili");
      var_count = p[last - mask_size];
      // One-byte offsets, each raised by 256 for every jump entry before it.
      std::size_t jumps = (length - 1) / 256;
      if (count_size + mask_size + 1 + jumps + var_count + 1 > length)
        damaged("colonne variabili oltre la riga");
      const std::size_t pointer = last - mask_size - jumps - 1;
      if ((pointer - var_count) / 256 < jumps) --jumps;
      std::size_t used = 0;
      for (std::size_t i = 0; i <= var_count; ++i) {
        while (used < jumps && i == p[last - mask_size - used - 1]) ++used;
        offsets_.push_back(p[pointer - i] + used * 256);
      }
    } else {
      if (count_size + mask_size + 2 > length) damaged("colonne variabili");
      // Two-byte count just before the mask, then two-byte offsets going backwards from before it.
      var_count = le16(p + last - mask_size - 1);
      if (count_size + mask_size + 2 + (var_count + 1) * 2 > length)
        damaged("colonne variabili oltre la riga");
      for (std::size_t i = 0; i <= var_count; ++i)
        offsets_.push_back(le16(p + last - mask_size - 3 - i * 2));
    }
  }
  for (std::size_t i = 0; i < table_.columns.size(); ++i) {
    const JetColumn& c = table_.columns[i];
    JetField& f = fields_[i];
    f = JetField{};
    // Columns added after the row was written are past its mask: NULL.
    f.present = c.number < columns && (mask[c.number / 8] >> (c.number % 8) & 1) != 0;
    // A Boolean's value is its mask bit, with no bytes of its own.
    if (c.type == kJetBoolean || !f.present) continue;
    std::size_t begin = 0, end = 0;
    if (c.fixed) {
      // Fixed offsets count from just after the column count.
      begin = count_size + c.fixed_offset;
      end = begin + c.size;
      if (end > length) damaged("colonna fissa oltre la riga");
    } else {
      // A variable column beyond the row's own count was added after the row was written: NULL.
      if (c.var_index >= var_count) {
        f.present = false;
        continue;
      }
      begin = offsets_[c.var_index];
      end = offsets_[c.var_index + 1];
      if (begin > end || end > length) damaged("colonna variabile fuori posto");
    }
    // Kept relative to row_page_'s bytes, not to the row.
    f.start = row.start + begin;
    f.length = end - begin;
  }
}

// Only valid for a column crack marked present; read_long_value may overwrite long_bytes_, which a
// previous result may still view.
std::string_view JetRows::stored(std::size_t i) {
  const JetColumn& c = table_.columns[i];
  const JetField& f = fields_[i];
  std::string_view v(reinterpret_cast<const char*>(row_page_->bytes.data()) + f.start, f.length);
  // A calculated text of no declared size is kept as a long value.
  if (c.type == kJetMemo || c.type == kJetOle ||
      (c.calculated && c.type == kJetText && c.size == 0)) {
    read_long_value(v);
    v = long_bytes_;
  }
  // A calculated value has a 20-byte header; the length stored at 16 is clamped to the bytes
  // actually there.
  if (c.calculated && !v.empty()) {
    if (v.size() < kCalculatedValue)
      file_.damaged(what_ + ": valore calcolato troppo corto nella colonna " + c.name);
    const auto* b = reinterpret_cast<const unsigned char*>(v.data());
    v = v.substr(kCalculatedValue,
                 std::min<std::size_t>(le32(b + kCalculatedLength), v.size() - kCalculatedValue));
  }
  return v;
}

// The reference's first word gives the total length in its low 24 bits and the kind of storage in
// its top byte.
void JetRows::read_long_value(std::string_view ref) {
  long_bytes_.clear();
  if (ref.empty()) return;
  if (ref.size() < kLongReference)
    file_.damaged(what_ + ": riferimento a un valore lungo di " + std::to_string(ref.size()) +
                  " byte");
  const auto* p = reinterpret_cast<const unsigned char*>(ref.data());
  const std::uint32_t head = le32(p);
  const std::size_t total = head & 0x00ffffffU;
  const unsigned kind = head >> 24;
  auto value_row = [&](std::uint32_t page_row) {
    file_.read(page_row >> 8, long_page_);
    const JetRow r = file_.row(long_page_, page_row & 0xff, long_what_);
    if (r.deleted)
      file_.damaged(what_ + ": valore lungo cancellato a pagina " + std::to_string(page_row >> 8));
    return std::string_view(reinterpret_cast<const char*>(long_page_.bytes.data()) + r.start,
                            r.length);
  };
  if (kind == 0x80) {  // in the row, after the reference
    long_bytes_.assign(ref.substr(kLongReference, std::min(total, ref.size() - kLongReference)));
    return;
  }
  if (kind == 0x40) {  // one row of a long-value page
    const std::string_view r = value_row(le32(p + 4));
    long_bytes_.assign(r.substr(0, std::min(total, r.size())));
    return;
  }
  if (kind != 0) file_.damaged(what_ + ": valore lungo di tipo " + std::to_string(kind));
  // A chain of rows, each naming the next before its part of the value.
  std::uint32_t page_row = le32(p + 4);
  // Each row of the chain starts with the next row's page and row. Steps are bounded by the page
  // count, so a circular chain is reported as damaged rather than looping.
  for (std::uint32_t steps = 0; long_bytes_.size() < total; ++steps) {
    if (page_row == 0 || steps > file_.page_count())
      file_.damaged(what_ + ": valore lungo interrotto");
    const std::string_view r = value_row(page_row);
    if (r.size() < 4) file_.damaged(what_ + ": valore lungo interrotto");
    const auto* b = reinterpret_cast<const unsigned char*>(r.data());
    page_row = le32(b);
    // Takes no more than the total still missing, so a longer last part is cut to the value's
    // length.
    long_bytes_.append(r.substr(4, std::min(r.size() - 4, total - long_bytes_.size())));
  }
}

// A Boolean always gives 1 or 0 from its mask bit; a NULL of any other type appends nothing. Jet 3
// text is appended as its stored bytes; Jet 4 text goes through append_jet4_text.
void JetRows::append_text(std::size_t i, std::string& out) {
  const JetColumn& c = table_.columns[i];
  const JetField& f = fields_[i];
  if (c.type == kJetBoolean) {
    out.push_back(f.present ? '1' : '0');
    return;
  }
  if (!f.present) return;
  const std::string_view v = stored(i);
  switch (c.type) {
    case kJetText:
    case kJetMemo:
      if (file_.jet3())
        out.append(v);
      else
        append_jet4_text(out, v);
      return;
    default:
      append_value(i, v, out);
  }
}

// Like append_text, but NULL is nullopt and text is turned into UTF-8, through the cp1252 table
// for Jet 3.
std::optional<std::string> JetRows::dump_text(std::size_t i) {
  const JetColumn& c = table_.columns[i];
  const JetField& f = fields_[i];
  if (c.type == kJetBoolean) return std::string(f.present ? "1" : "0");
  if (!f.present) return std::nullopt;
  const std::string_view v = stored(i);
  std::string out;
  switch (c.type) {
    case kJetText:
    case kJetMemo:
      if (file_.jet3())
        out = cp1252_to_utf8(v);
      else
        append_jet4_text_utf8(out, v);
      break;
    default:
      append_value(i, v, out);
  }
  return out;
}

void JetRows::append_value(std::size_t i, std::string_view v, std::string& out) const {
  const JetColumn& c = table_.columns[i];
  // Calculated floating and decimal results are kept in a form of their own: shown as
  // their bytes rather than as a wrong number.
  const bool raw =
      c.calculated && (c.type == kJetSingle || c.type == kJetDouble || c.type == kJetDecimal);
  // A number of the wrong size is a column whose type was damaged: its bytes would be
  // read as what they are not.
  const std::size_t size = jet_value_size(c.type);
  // Calculated columns are exempt, since their stored value has a form of its own.
  if (size != 0 && !c.calculated && v.size() != size)
    file_.damaged(what_ + ": valore di " + std::to_string(v.size()) + " byte nella colonna " +
                  c.name + " di tipo " + std::to_string(c.type));
  // A raw calculated number falls to the default case and is shown in hex.
  switch (raw ? kJetBinary : c.type) {
    case kJetByte:
      append_integer(out, little_endian<std::uint8_t>(v));
      break;
    case kJetInteger:
      append_integer(out, little_endian<std::int16_t>(v));
      break;
    case kJetLong:
      append_integer(out, little_endian<std::int32_t>(v));
      break;
    case kJetBigInt:
      append_integer(out, little_endian<std::int64_t>(v));
      break;
    case kJetCurrency:
      append_currency(out, little_endian<std::int64_t>(v));
      break;
    case kJetSingle:
      append_single(out, std::bit_cast<float>(little_endian<std::uint32_t>(v)));
      break;
    case kJetDouble:
      out += number_text(std::bit_cast<double>(little_endian<std::uint64_t>(v)));
      break;
    case kJetDateTime:
      out += jet_date_text(std::bit_cast<double>(little_endian<std::uint64_t>(v)));
      break;
    case kJetGuid:
      append_guid(out, v);
      break;
    case kJetDecimal:
      append_decimal(out, v, c.scale);
      break;
    case kJetDateTimeExtended:
      append_extended_date(out, v);
      break;
    default:  // binary, OLE, multi-value and attachment columns, types yet unknown
      out += hex_text(v);
      break;
  }
}

}  // namespace mbc::db
