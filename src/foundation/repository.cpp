/*
 * Reads fields out of record text in three ways: by a FieldDescriptor (RepoR, RepoRN, RepoRText
 * and RepoRF, all through field_raw and the repeated-group displacement), by short name through
 * the run-time dictionary (XREPOR and repository_descriptor, both through locate), and by loading
 * that dictionary letter by letter from archive files. The dictionary is one vector of entries in
 * which each letter owns span slots starting at its base. A short name's slot is base plus its
 * number plus the index. locate loads a letter on first use, so any read by short name may open
 * and read that letter's files. The descriptor reads put nothing on the trace unless they fail.
 */
#include "foundation/repository.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

#include "foundation/archive_files.h"
#include "foundation/basic.h"
#include "foundation/errors.h"
#include "foundation/runtime.h"
#include "foundation/values.h"

namespace mbc {
namespace {

// Loading stops at the first record LEGGIREC fails to read, or after this many records of one
// file.
constexpr long kMaxRecords = 10000;

// Mid$ on a view: positions from 1, a start beyond the end gives "", a length is cut
// to what exists. A start below 1 or a negative length is the run-time's invalid call.
std::string_view cut(std::string_view source, long start, long length) {
  if (start < 1 || length < 0) raise_error(kErrInvalidCall);
  const auto from = static_cast<std::size_t>(start - 1);
  if (from >= source.size()) return {};
  // substr clips a length past the end, so start 3 with length 10 on "ABCDEF" gives "CDEF".
  return source.substr(from, static_cast<std::size_t>(length));
}

// As cut, for positions that are always valid (reading repository records).
std::string_view part(std::string_view source, std::size_t pos1, std::size_t length) {
  // pos1 is unsigned, so a pos1 of 0 wraps to the largest value and also reads as empty.
  if (pos1 - 1 >= source.size()) return {};
  return source.substr(pos1 - 1, length);
}

void repository_message(Runtime& rt, const std::string& text) {
  rt.ui.message(text, kStyleOk, rt.default_title());
}

// The characters of the field, from the record given or from the descriptor's buffer.
std::string_view field_raw(Runtime& rt, const FieldDescriptor& d, int index,
                           std::string_view record) {
  return run_procedure_named_on_error(
      rt, [] { return "RepoR"; },
      [&] {
        // It is computed before the record is looked at, so an index overflow or an unknown letter
        // shows up on both paths.
        const std::int16_t displacement = SPOSTAMENTOREPO(rt, d, index);
        // Only a non-empty record is used; an empty one, whether given or defaulted, means the
        // descriptor's buffer.
        if (!record.empty()) return cut(record, d.offset() + displacement, d.length());
        if (!d.known_buffer()) end_with_message(rt, "ERRORE REPOSITORY - STRCOSTANTE");
        // On the buffer the displacement applies only when the group says so, while a record from
        // the caller always takes it.
        const long start = d.group().applies_to_buffer ? d.offset() + displacement : d.offset();
        return cut(rt.buffers[d.buffer()], start, d.length());
      },
      d.name());
}

// RepoR's numeric form written to `out` (room for raw.size() + 2): the sign of the first
// "-", which becomes "0", and "." before the last `decimals` of `length` characters.
std::size_t render_numeric(std::string_view raw, long length, int decimals, char* out) {
  // Only the first "-" sets the sign and turns into "0"; any later one is copied as it is. For
  // example, raw "00-1234" with length 7 and 2 decimals gives keep 5 and "-00012.34".
  const std::size_t minus = raw.find('-');
  std::size_t n = 0;
  if (minus != std::string_view::npos) out[n++] = '-';
  auto copy = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) out[n++] = i == minus ? '0' : raw[i];
  };
  if (decimals <= 0) {
    copy(0, raw.size());
    return n;
  }
  // More decimals than characters: the point goes in front of all of them.
  const long keep = std::max(0L, length - decimals);
  const std::size_t k = std::min(raw.size(), static_cast<std::size_t>(keep));
  copy(0, k);
  out[n++] = '.';
  copy(k, raw.size());
  return n;
}

// Every power from 0 to 22 is an exact double, so the fast path needs a single division of an
// exact mantissa.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The value of a numeric field made only of digits, blanks and at most one "-" (nearly
// every field): RepoR's text would be those characters with a point and a sign, and
// Val of it, which skips the blanks, is the whole number of its digits over a power of
// ten, exact for up to 15 significant digits. Anything else goes through the full
// reading.
std::optional<double> plain_numeric_value(std::string_view raw, long length, int decimals) {
  // Characters from here on follow the point.
  std::size_t point_at = raw.size();
  // For example, length 6 with 2 decimals gives point_at 4, so in " 12-45" the "45" follows the
  // point.
  if (decimals > 0)
    point_at = std::min(raw.size(), static_cast<std::size_t>(std::max(0L, length - decimals)));
  std::uint64_t mantissa = 0;
  int significant = 0;
  bool negative = false;
  std::size_t scale = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // Blanks are skipped before scale counts them, as the rendered text's blanks add nothing to
    // its value.
    if (c == ' ') continue;
    int digit = 0;
    if (is_digit(c)) {
      digit = c - '0';
    } else if (c != '-' || negative) {
      return std::nullopt;
    } else {
      negative = true;  // it reads as a 0 in its place, the sign goes in front
    }
    if (i >= point_at) ++scale;
    // Zeros before the first non-zero digit still move the point but do not count toward the 15
    // significant digits. Tracing " 12-45" with length 6 and 2 decimals gives mantissa 12045,
    // scale 2 and negative, so the result is -120.45, the value of RepoR's "- 120.45".
    if (mantissa == 0 && digit == 0) continue;
    if (++significant > 15) return std::nullopt;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(digit);
  }
  // Val("-000") is 0, not -0.
  if (mantissa == 0) return 0.0;
  // Past 22 decimals the table has no power, so the full reading handles the value.
  if (scale > 22) return std::nullopt;
  const double v = static_cast<double>(mantissa) / kPowersOfTen[scale];
  return negative ? -v : v;
}

// This is the buffer a short name's letter reads when XREPOR gets no record. For O it depends on
// the field's number inside the letter, and a number outside 1-16 has none. C, D and unlisted
// characters have no buffer, so their names read as empty.
std::optional<Buffer> letter_buffer(char letter, long number) {
  switch (letter) {
    case 'A':
      return Buffer::F24X;
    case 'B':
      return Buffer::PROX;
    case 'E':
      return Buffer::STUX;
    case 'F':
      return Buffer::FISX;
    case 'G':
      return Buffer::CONX;
    case 'H':
      return Buffer::M77X;
    case 'I':
      return Buffer::DI2X;
    case 'J':
      return Buffer::DICX;
    case 'K':
      return Buffer::SCRX;
    case 'L':
      return Buffer::SCRY;
    case 'M':
      return Buffer::PERX;
    case 'N':
      return Buffer::PARX;
    case 'O':
      if ((number >= 1 && number <= 4) || number == 16) return Buffer::GLAX;
      if (number >= 5 && number <= 15) return Buffer::GLCX;
      return std::nullopt;
    case 'P':
    case 'Q':
      return Buffer::DIPX;
    case 'R':
      return Buffer::FOPX;
    case 'S':
      return Buffer::SETX;
    case 'T':
      return Buffer::DITX;
    case 'U':
      return Buffer::SCRU;
    case 'V':
      return Buffer::STOX;
    case 'W':
      return Buffer::COCX;
    case 'X':
      return Buffer::CUDX;
    case 'Y':
      return Buffer::ARTX;
    case 'Z':
      return Buffer::FOTX;
    default:
      return std::nullopt;
  }
}

// The number of a short name inside its letter: PA/QA/TA 2000, PB.. 3000, PC.. 4000
// plus two digits, otherwise three digits; a lone letter is 0.
double name_number(std::string_view name) {
  // For example, "PA44" gives 2000 + 44 = 2044, "QC99" gives 4099 and "Q401" gives 401.
  if (name.size() < 2) return 0;
  const char first = name[0];
  const char second = name[1];
  if ((first == 'P' || first == 'Q' || first == 'T') && second >= 'A' && second <= 'C') {
    return (second - 'A' + 2) * 1000.0 + Val(name.substr(2, 2));
  }
  return Val(name.substr(1, 3));
}

// entry points into dict.entries, so it holds only until the next letter is loaded, which resizes
// that vector.
struct Located {
  const RepositoryEntry* entry;
  char letter;
  long number;  // slot - base: the field's number inside its letter
};

// XREPOR steps 1-4: the dictionary entry of a name plus index, or the message.
std::optional<Located> locate(Runtime& rt, std::string_view name, double index) {
  ShortNameDictionary& dict = rt.dictionary;
  const char letter = name.empty() ? '\0' : name[0];
  // The letter is loaded before the length is checked, so even a badly sized name loads its
  // letter's files. An empty name skips loading and fails on length.
  if (!name.empty() && !dict.loaded(letter)) {
    INIZIALIZZAREPOSITORY(rt, name.substr(0, 1));
    if (!dict.loaded(letter)) {
      repository_message(rt, "ERRORE REPOSITORY: lettera non trovata " + std::string(1, letter));
      return std::nullopt;
    }
  }
  if (name.size() != 4 && name.size() != 1) {
    repository_message(rt, "ERRORE REPOSITORY: lunghezza nomebreve " + std::string(name));
    return std::nullopt;
  }
  const long base = dict.base_of(letter);
  // For example, with Q loaded at base 1000, "Q401" with index 0 gives slot 1401.
  const double slot = static_cast<double>(base) + name_number(name) + index;
  const double upper = static_cast<double>(dict.entries.size()) - 1;
  // A slot more than half a slot outside 0..upper becomes -1 without rounding, which keeps the
  // later cast in range; a fractional index rounds half to even.
  const double whole = slot >= -0.5 && slot <= upper + 0.5 ? round_half_even(slot) : -1;
  // A slot inside the vector that no loaded record filled (present false) is also an unknown name.
  if (!(whole >= 0 && whole <= upper) || !dict.entries[static_cast<std::size_t>(whole)].present) {
    repository_message(
        rt, "ERRORE REPOSITORY: nome inesistente " + std::string(name) + " " + CStr(index));
    return std::nullopt;
  }
  const auto s = static_cast<long>(whole);
  // number is the slot less the letter's base, which letter_buffer needs for letter O.
  return Located{&dict.entries[static_cast<std::size_t>(s)], letter, s - base};
}

// One record of a repository archive file: the entry and its number, or nothing when
// the record describes no usable field (no length, no position, a name out of range).
struct LoadedRecord {
  RepositoryEntry entry;
  long number = 0;
};

// The record layout, with positions from 1, is: field length at 30-31, decimals digit at 32,
// offset at 50-54, type letter at 65 and the name's number from 70. For letter Q, "083" at 30,
// "00120" at 50, "N" at 65 and "401" at 70 give number 401, offset 120, length 8, 3 decimals and
// type N.
std::optional<LoadedRecord> read_repository_record(std::string_view rec, char letter, long span) {
  const double length = Val(part(rec, 30, 2));
  if (length == 0) return std::nullopt;
  const double offset = Val(part(rec, 50, 5));
  // A field must start inside a record and have characters: anything else would make
  // every read of it an invalid call.
  if (!(length >= 1 && length <= 99 && offset >= 1 && offset <= 99999)) return std::nullopt;
  const std::string_view name_second = part(rec, 70, 1);
  double number = 0;
  if ((letter == 'P' || letter == 'Q' || letter == 'T') && !name_second.empty() &&
      name_second[0] >= 'A' && name_second[0] <= 'C') {
    // For P, Q and T a second letter A-C gives 2000, 3000 or 4000 plus two digits, as name_number
    // does for the short name, so both land on the same slot.
    number = (name_second[0] - 'A' + 2) * 1000.0 + Val(part(rec, 71, 2));
  } else {
    number = Val(part(rec, 70, 3));
  }
  // Bounding the number by span keeps base + number inside the letter's own slots.
  if (!(number >= 0 && number < static_cast<double>(span))) return std::nullopt;
  LoadedRecord out;
  RepositoryEntry& e = out.entry;
  e.present = true;
  // The text is blank-filled and written at fixed widths, so a record cut short leaves blanks
  // where its characters are missing instead of shifting what follows.
  e.text.fill(' ');
  const std::string_view pieces[] = {part(rec, 50, 5), part(rec, 30, 3), part(rec, 65, 1)};
  std::size_t at = 0;
  for (std::size_t p = 0; p < 3; ++p) {
    const std::size_t width = p == 0 ? 5 : p == 1 ? 3 : 1;
    std::copy(pieces[p].begin(), pieces[p].end(), e.text.begin() + static_cast<long>(at));
    at += width;
  }
  e.offset = static_cast<long>(round_half_even(offset));
  e.length = static_cast<long>(round_half_even(length));
  const double decimals = Val(std::string_view(&e.text[7], 1));
  // A blank or negative decimals digit reads as no decimals.
  e.decimals = decimals > 0 ? static_cast<int>(decimals) : 0;
  e.type = e.text[8];
  out.number = static_cast<long>(round_half_even(number));
  return out;
}

}  // namespace

std::int16_t SPOSTAMENTOREPO(Runtime& rt, const FieldDescriptor& d, int index) {
  // Index 0 and index 1 both give 0, because the displacement counts from item 1.
  if (index == 0) return 0;
  constexpr int kMin = std::numeric_limits<std::int16_t>::min();
  constexpr int kMax = std::numeric_limits<std::int16_t>::max();
  if (index < kMin || index > kMax) raise_error(kErrOverflow);
  // The message is shown and the read goes on with no displacement, so it falls on the group's
  // first item.
  if (d.group().unknown_letter) {
    repository_message(rt, "ERRORE REPOSITORY - LETTERA SCONOSCIUTA");
    return 0;
  }
  if (d.group().stride == 0) return 0;
  // For example, index 3 with stride 25 gives (3 - 1) * 25 = 50, while index 2000 with stride 20
  // gives 39980, past 32767, an overflow. The step check catches index -32768, whose step is below
  // the 16-bit range.
  const long step = static_cast<long>(index) - 1;
  const long displacement = step * d.group().stride;
  if (step < kMin || displacement < kMin || displacement > kMax) raise_error(kErrOverflow);
  return static_cast<std::int16_t>(displacement);
}

std::string RepoR(Runtime& rt, const FieldDescriptor& d, int index, std::string_view record) {
  const std::string_view raw = field_raw(rt, d, index, record);
  if (!d.numeric()) return std::string(raw);
  const int decimals = d.decimals();
  const bool minus = raw.find('-') != std::string_view::npos;
  // The size is exact: raw plus one for the sign and one for the point, which is what
  // render_numeric writes, so none of the initial blanks remain.
  std::string out(raw.size() + (minus ? 1 : 0) + (decimals > 0 ? 1 : 0), ' ');
  render_numeric(raw, d.length(), decimals, out.data());
  return out;
}

std::string_view RepoRText(Runtime& rt, const FieldDescriptor& d, int index) {
  // With an empty record the view always points into rt.buffers.
  return field_raw(rt, d, index, {});
}

double RepoRN(Runtime& rt, const FieldDescriptor& d, int index, std::string_view record) {
  // This read runs outside this routine's handler, so a failure in it reports as RepoR.
  const std::string_view raw = field_raw(rt, d, index, record);
  return run_procedure_named_on_error(
      rt, [] { return "RepoRN"; },
      [&] {
        // The value is found by the cheapest way that fits: Val of the text for non-numeric
        // fields, then the exact fast path, then the rendered text. The rendered text goes on the
        // stack when raw.size() + 2 fits 128 characters and is otherwise built by RepoR.
        if (!d.numeric()) return Val(raw);
        if (const auto v = plain_numeric_value(raw, d.length(), d.decimals())) return *v;
        std::array<char, 128> text;  // written before it is read
        if (raw.size() + 2 > text.size()) return Val(RepoR(rt, d, index, record));
        const std::size_t n = render_numeric(raw, d.length(), d.decimals(), text.data());
        return Val(std::string_view(text.data(), n));
      },
      d.name());
}

std::string RepoRF(Runtime& rt, const FieldDescriptor& d, int index, std::string_view record) {
  const char type = d.type();
  // For the digit types, the digit is passed to FORMATTADECIMALI as the number of decimals.
  if (type == 'N' || (type >= '1' && type <= '9')) {
    const double value = RepoRN(rt, d, index, record);
    return run_procedure_named_on_error(
        rt, [] { return "RepoRF"; },
        [&] { return type == 'N' ? TESTOINTERO(value) : FORMATTADECIMALI(value, type - '0'); },
        d.name());
  }
  // "A", "D" and the text type "0" (and whatever else a descriptor text may hold).
  return Trim(field_raw(rt, d, index, record));
}

FieldDescriptor descriptor_from_text(std::string_view text) {
  auto whole = [](std::string_view digits) {
    const double v = Val(digits);
    // Five digits at most; a text such as "1E9" is no position either.
    return static_cast<long>(round_half_even(std::clamp(v, -1e6, 1e6)));
  };
  // The layout, with positions from 1, is: buffer name 1-5, offset 7-11, length 13-14, type 16 and
  // flag 18. The first "I" from the fourth character on is followed by up to five digits; without
  // one, di2 stays -1.
  const std::string_view type = part(text, 16, 1);
  const std::string_view flag = part(text, 18, 1);
  long di2 = -1;
  if (text.size() > 3) {
    if (const auto at = text.find('I', 3); at != std::string_view::npos) {
      di2 = whole(text.substr(at + 1, 5));
    }
  }
  return FieldDescriptor::make_raw(text, buffer_named(part(text, 1, 5)), whole(part(text, 7, 5)),
                                   whole(part(text, 13, 2)), type.empty() ? ' ' : type[0],
                                   flag.empty() ? ' ' : flag[0], di2);
}

std::string XREPOR(Runtime& rt, std::string_view short_name, double index,
                   std::string_view record) {
  auto name = [&] { return "XREPOR " + std::string(short_name) + " + " + CStr(index); };
  return run_procedure_named_on_error(rt, name, [&]() -> std::string {
    const auto found = locate(rt, short_name, index);
    if (!found) return {};
    const RepositoryEntry& e = *found->entry;
    // A record from the caller is used as it is; otherwise the letter's buffer is read, and a
    // letter without a buffer gives empty text.
    std::string_view source = record;
    if (record.empty()) {
      const auto b = letter_buffer(found->letter, found->number);
      if (!b) return {};
      source = rt.buffers[*b];
    }
    // cut cannot raise here, because loading keeps only offsets and lengths of at least 1.
    const std::string_view raw = cut(source, e.offset, e.length);
    if (e.decimals == 0) return std::string(raw);
    // Unlike RepoR, the sign stays where it is. For example, length 8 with 3 decimals and raw
    // "00012345" gives "00012.345".
    const long keep = std::max(0L, e.length - e.decimals);
    const std::size_t k = std::min(raw.size(), static_cast<std::size_t>(keep));
    std::string out;
    out.reserve(raw.size() + 1);
    out.append(raw.substr(0, k)).append(1, '.').append(raw.substr(k));
    return out;
  });
}

FieldDescriptor repository_descriptor(Runtime& rt, std::string_view short_name) {
  const std::string_view name = short_name.substr(0, 4);
  const char letter = short_name.empty() ? 'P' : short_name[0];
  // The fallback reads nothing: offset 1 and length 0, type A, on the letter's buffer, or on DIPX
  // when the letter has none (O with number 0 among them).
  const FieldDescriptor none =
      FieldDescriptor::make(letter_buffer(letter, 0).value_or(Buffer::DIPX), 1, 0, 'A', '0', name);
  const auto found = locate(rt, short_name, 0);
  if (!found) return none;
  const auto b = letter_buffer(found->letter, found->number);
  if (!b) return none;
  const RepositoryEntry& e = *found->entry;
  char type = 'A';
  // Decimals above 9 are capped at type 9. A type letter other than A, D or N, with no decimals,
  // stays A.
  if (e.decimals > 0) {
    type = static_cast<char>('0' + std::min(e.decimals, 9));
  } else if (e.type == 'A' || e.type == 'D' || e.type == 'N') {
    type = e.type;
  }
  return FieldDescriptor::make(*b, e.offset, e.length, type, '0', name);
}

void INIZIALIZZAREPOSITORY(Runtime& rt, std::string_view letter) {
  run_procedure(rt, "INIZIALIZZAREPOSITORY", [&] {
    if (letter.empty()) return;
    const char l = letter[0];
    ShortNameDictionary& dict = rt.dictionary;
    const RepositoryFileList files = repository_files_of(l);
    // An empty letter, a letter with no files and a letter already loaded all return before any
    // file is touched.
    if (files.count == 0 || dict.loaded(l)) return;
    const long span = ShortNameDictionary::span(l);
    // The letter's slots are appended after those already loaded, so base is where they start.
    // Resizing may move every entry.
    const long base = static_cast<long>(dict.entries.size());
    dict.entries.resize(static_cast<std::size_t>(base + span));
    for (const int file : files) {
      if (!rt.files.is_open(file)) FAIOPEN(rt, file);
      // Records are read from 1 until LEGGIREC fails or kMaxRecords is reached.
      for (long r = 1; r <= kMaxRecords; ++r) {
        if (!LEGGIREC(rt, file, r)) break;
        const auto loaded = read_repository_record(rt.files.buffer(file), l, span);
        // A later record, or a record in a later file, with the same number replaces the earlier
        // entry.
        if (loaded) dict.entries[static_cast<std::size_t>(base + loaded->number)] = loaded->entry;
      }
    }
    // The base is set only after every file is read, so the letter counts as loaded only then.
    dict.base[static_cast<unsigned char>(l)] = base;
  });
}

void SCOMPONIVOCE(Runtime& rt, double item) {
  // A lone "Q" with index 400 + item reads field Q(400 + item), so item 1 is Q401. When the name
  // fails, XREPOR returns empty text and every part is left blank.
  const std::string text = XREPOR(rt, "Q", item + 400);
  // Each part is blank-filled to its size and then the characters found there are copied over;
  // part never gives more than size.
  auto fixed = [&](std::string& target, std::size_t pos1, std::size_t size) {
    const std::string_view piece = part(text, pos1, size);
    target.assign(size, ' ');
    std::copy(piece.begin(), piece.end(), target.begin());
  };
  ItemParts& parts = rt.item;
  fixed(parts.marker, 1, 1);
  fixed(parts.code, 2, 3);
  fixed(parts.quantity, 5, 13);
  fixed(parts.rate, 18, 13);
  for (std::size_t i = 0; i < parts.flags.size(); ++i) fixed(parts.flags[i], 31 + i, 1);
}

// These are the archive file numbers each letter loads, in order. C, D and other characters get
// none, so INIZIALIZZAREPOSITORY loads nothing for them.
RepositoryFileList repository_files_of(char letter) {
  switch (letter) {
    case 'A':
      return {{359}, 1};
    case 'B':
      return {{47}, 1};
    case 'E':
      return {{25}, 1};
    case 'F':
      return {{9}, 1};
    case 'G':
      return {{70}, 1};
    case 'H':
      return {{73, 74}, 2};
    case 'I':
      return {{17}, 1};
    case 'J':
      return {{99, 100, 103}, 3};
    case 'K':
      return {{412}, 1};
    case 'L':
      return {{415}, 1};
    case 'M':
      return {{62}, 1};
    case 'N':
      return {{64}, 1};
    case 'O':
      return {{383, 384}, 2};
    case 'P':
      return {{11}, 1};
    case 'Q':
      return {{33}, 1};
    case 'R':
      return {{404}, 1};
    case 'S':
      return {{10}, 1};
    case 'T':
      return {{13}, 1};
    case 'U':
      return {{421}, 1};
    case 'V':
      return {{386}, 1};
    case 'W':
      return {{163}, 1};
    case 'X':
      return {{353}, 1};
    case 'Y':
      return {{21}, 1};
    case 'Z':
      return {{402}, 1};
    default:
      return {};
  }
}

}  // namespace mbc
