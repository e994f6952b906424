/*
 * Builds a test repository: a list of fields, each with name, offset, length, decimals and type
 * letter. build_standard takes the fields MBREPOSITORY knows at their fixed positions, adds 99
 * payslip items, then places the short-name fields in the first free positions of their record.
 * RepositoryFiles::write spreads these fields as fixed-layout records over the numbered VDREP
 * files of an Installation, descriptor turns a name back into a FieldDescriptor, and set_field and
 * set_number format values into a record at a descriptor's position. standard() builds its set
 * once and shares it.
 */
#include "support/repository_files.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "foundation/descriptors.h"
#include "foundation/repository.h"
#include "support/standard_files.h"

namespace mbc::test {
namespace {

// The fields the program reads only by short name. A real installation's repository
// files give their positions; these are the test installation's choice.
struct ShortNameField {
  const char* name;
  // Length in characters of the field's slot in the record.
  long length;
  int decimals;
  // 'N' numeric, 'A' text or 'D' date, the letters field_of also produces.
  char type;
};

// Character length given to every amount field in the table below.
constexpr long kAmount = 11;

// clang-format off
constexpr ShortNameField kShortNameFields[] = {
    // Flags and codes.
    {"P038", 1, 0, 'N'}, {"P127", 1, 0, 'N'}, {"P165", 1, 0, 'N'}, {"P227", 1, 0, 'N'},
    {"P402", 1, 0, 'N'}, {"P450", 1, 0, 'N'}, {"P454", 1, 0, 'N'}, {"P455", 1, 0, 'N'},
    {"P456", 1, 0, 'N'}, {"P758", 1, 0, 'N'}, {"P792", 1, 0, 'N'}, {"P794", 1, 0, 'N'},
    {"P884", 1, 0, 'N'}, {"P904", 1, 0, 'N'}, {"P956", 1, 0, 'N'},
    {"PA41", 1, 0, 'N'}, {"PA48", 1, 0, 'N'}, {"PA53", 1, 0, 'N'}, {"PB25", 1, 0, 'N'},
    {"Q358", 1, 0, 'N'}, {"T464", 1, 0, 'N'}, {"T467", 1, 0, 'N'}, {"T504", 1, 0, 'N'},
    {"T590", 1, 0, 'N'}, {"T640", 1, 0, 'N'}, {"T647", 1, 0, 'N'}, {"T746", 1, 0, 'N'},
    {"T748", 1, 0, 'N'}, {"Z013", 1, 0, 'N'},
    {"P047", 2, 0, 'N'}, {"Q315", 2, 0, 'N'}, {"Q318", 2, 0, 'N'},
    // Texts and dates.
    {"PA46", 30, 0, 'A'}, {"Q283", 3, 0, 'A'}, {"QA35", 3, 0, 'A'}, {"QA36", 3, 0, 'A'},
    {"P916", 1, 0, 'A'}, {"P958", 2, 0, 'A'}, {"P939", 8, 0, 'D'},
    // Percentages.
    {"P019", 5, 2, 'N'}, {"P020", 5, 2, 'N'}, {"T063", 5, 2, 'N'}, {"T064", 5, 2, 'N'},
    {"T065", 5, 2, 'N'}, {"T066", 5, 2, 'N'}, {"T368", 5, 2, 'N'}, {"T623", 5, 2, 'N'},
    {"T657", 5, 2, 'N'}, {"T658", 5, 2, 'N'}, {"T659", 5, 2, 'N'}, {"T660", 5, 2, 'N'},
    // Amounts.
    {"F084", kAmount, 2, 'N'}, {"F400", kAmount, 2, 'N'}, {"F402", kAmount, 2, 'N'},
    {"F408", kAmount, 2, 'N'}, {"P022", kAmount, 2, 'N'}, {"P069", kAmount, 2, 'N'},
    {"P248", kAmount, 2, 'N'}, {"P407", kAmount, 2, 'N'}, {"P458", kAmount, 2, 'N'},
    {"P459", kAmount, 2, 'N'}, {"P535", kAmount, 2, 'N'}, {"P600", kAmount, 2, 'N'},
    {"P602", kAmount, 2, 'N'}, {"P603", kAmount, 2, 'N'}, {"P604", kAmount, 2, 'N'},
    {"P759", kAmount, 2, 'N'}, {"P760", kAmount, 2, 'N'}, {"P761", kAmount, 2, 'N'},
    {"P762", kAmount, 2, 'N'}, {"P764", kAmount, 2, 'N'}, {"P778", kAmount, 2, 'N'},
    {"P793", kAmount, 2, 'N'}, {"P881", kAmount, 2, 'N'}, {"P882", kAmount, 2, 'N'},
    {"P883", kAmount, 2, 'N'}, {"P891", kAmount, 2, 'N'}, {"P905", kAmount, 2, 'N'}, {"P922", kAmount, 2, 'N'},
    {"PA44", kAmount, 2, 'N'}, {"PA49", kAmount, 2, 'N'}, {"PA50", kAmount, 2, 'N'},
    {"PA52", kAmount, 2, 'N'}, {"PB54", kAmount, 2, 'N'}, {"PB55", kAmount, 2, 'N'},
    {"PB56", kAmount, 2, 'N'}, {"PC32", kAmount, 2, 'N'}, {"PC33", kAmount, 2, 'N'},
    {"Q038", kAmount, 2, 'N'}, {"Q040", kAmount, 2, 'N'}, {"Q041", kAmount, 2, 'N'},
    {"Q043", kAmount, 2, 'N'}, {"Q044", kAmount, 2, 'N'}, {"Q047", kAmount, 2, 'N'},
    {"Q130", kAmount, 2, 'N'}, {"Q201", kAmount, 2, 'N'}, {"Q235", kAmount, 2, 'N'},
    {"Q253", kAmount, 2, 'N'}, {"Q257", kAmount, 2, 'N'}, {"Q275", kAmount, 2, 'N'},
    {"Q280", kAmount, 2, 'N'}, {"Q285", kAmount, 2, 'N'}, {"Q288", kAmount, 2, 'N'},
    {"Q317", kAmount, 2, 'N'}, {"Q320", kAmount, 2, 'N'}, {"Q340", kAmount, 2, 'N'},
    {"Q342", kAmount, 2, 'N'}, {"Q343", kAmount, 2, 'N'}, {"Q361", kAmount, 2, 'N'},
    {"Q362", kAmount, 2, 'N'}, {"Q373", kAmount, 2, 'N'}, {"Q514", kAmount, 2, 'N'},
    {"Q515", kAmount, 2, 'N'}, {"Q518", kAmount, 2, 'N'}, {"Q654", kAmount, 2, 'N'},
    {"Q661", kAmount, 2, 'N'}, {"Q662", kAmount, 4, 'N'}, {"Q663", kAmount, 4, 'N'},
    {"Q669", kAmount, 2, 'N'}, {"Q670", kAmount, 4, 'N'}, {"Q674", kAmount, 2, 'N'},
    {"Q675", kAmount, 2, 'N'}, {"Q700", kAmount, 2, 'N'}, {"Q772", kAmount, 2, 'N'},
    {"Q774", kAmount, 2, 'N'}, {"Q776", kAmount, 2, 'N'}, {"Q778", kAmount, 2, 'N'},
    {"Q780", kAmount, 2, 'N'}, {"Q781", kAmount, 2, 'N'}, {"Q784", kAmount, 2, 'N'},
    {"Q785", kAmount, 2, 'N'}, {"Q801", kAmount, 2, 'N'}, {"Q808", kAmount, 2, 'N'},
    {"Q896", kAmount, 2, 'N'}, {"Q903", kAmount, 2, 'N'}, {"Q905", kAmount, 2, 'N'},
    {"Q928", kAmount, 2, 'N'}, {"Q930", kAmount, 2, 'N'}, {"Q931", kAmount, 2, 'N'},
    {"Q933", kAmount, 2, 'N'}, {"Q938", kAmount, 2, 'N'}, {"Q939", kAmount, 2, 'N'},
    {"Q940", kAmount, 2, 'N'}, {"Q953", kAmount, 2, 'N'}, {"Q956", kAmount, 2, 'N'},
    {"Q969", kAmount, 2, 'N'}, {"Q970", kAmount, 2, 'N'}, {"Q987", kAmount, 2, 'N'},
    {"QA11", kAmount, 2, 'N'}, {"QA24", kAmount, 2, 'N'}, {"QA37", kAmount, 2, 'N'},
    {"QA38", kAmount, 2, 'N'}, {"QA41", kAmount, 2, 'N'},
};
// clang-format on

// Record lengths of the test installation (standard_files.h) for the buffers that hold
// short-name fields.
long record_limit(Buffer b) {
  // Buffers not listed get 1000 positions; Placement uses these limits as the last position it may
  // hand out.
  switch (b) {
    case Buffer::DIPX:
      return kEmployeeLength;
    case Buffer::DITX:
      return kCompanyLength;
    case Buffer::FISX:
      return 400;
    case Buffer::SETX:
      return 500;
    case Buffer::FOTX:
      return 1400;
    default:
      return 1000;
  }
}

Buffer buffer_of_letter(char letter) {
  // The first buffer in kBufferNames that the letter belongs to wins; a letter with none throws.
  for (const auto& b : kBufferNames) {
    if (letter_belongs(b.buffer, letter)) return b.buffer;
  }
  throw std::invalid_argument(std::string("no buffer for letter ") + letter);
}

RepositoryField field_of(const FieldDescriptor& d) {
  RepositoryField f;
  f.name = std::string(d.name());
  f.offset = d.offset();
  f.length = d.length();
  f.decimals = d.decimals();
  // Every descriptor comes out as one of three letters: numeric ones 'N', type 'D' as 'D',
  // anything else 'A'.
  f.type = d.numeric() ? 'N' : (d.type() == 'D' ? 'D' : 'A');
  return f;
}

// Places fields in the first free run of positions of their record.
class Placement {
 public:
  void occupy(Buffer b, long offset, long length) {
    auto& used = map(b);
    // Positions past the record limit are ignored rather than grown, so a field running off the
    // end marks only its part inside.
    for (long p = offset; p < offset + length && p < static_cast<long>(used.size()); ++p) {
      used[static_cast<std::size_t>(p)] = true;
    }
  }
  // Place a field of `length` characters in a buffer's record and return its 1-based offset.
  long place(Buffer b, long length) {
    auto& used = map(b);
    long run = 0;
    // Positions are 1-based, so index 0 is never used; `run` counts free positions ending at p.
    for (long p = 1; p < static_cast<long>(used.size()); ++p) {
      run = used[static_cast<std::size_t>(p)] ? 0 : run + 1;
      if (run == length) {
        // Example: with positions 1 to 3 taken and length 2, the run reaches 2 at p = 5, so the
        // field starts at 4 and positions 4 and 5 become taken.
        const long start = p - length + 1;
        occupy(b, start, length);
        return start;
      }
    }
    throw std::length_error("no room left in the record for a field");
  }

 private:
  std::vector<bool>& map(Buffer b) {
    auto& used = maps_[b];
    // One extra slot so index record_limit is the last usable 1-based position.
    if (used.empty()) used.assign(static_cast<std::size_t>(record_limit(b)) + 1, false);
    return used;
  }
  std::map<Buffer, std::vector<bool>> maps_;
};

// Fixed fields and payslip items are marked first, so the short-name fields placed afterwards
// never overlap them.
RepositoryFiles build_standard() {
  RepositoryFiles set;
  Placement placement;
  for (const FieldDescriptor& d : MBREPOSITORY::kAll) {
    set.add(field_of(d));
    placement.occupy(d.buffer(), d.offset(), d.length());
  }
  // Payslip items: Q401 is a constant, the other 99 follow every 35 characters.
  const FieldDescriptor& first_item = MBREPOSITORY::Q401;
  // k runs 2 to 100: k = 2 gives name "Q402" at Q401's offset plus 35, k = 100 gives "Q500" at
  // Q401's offset plus 3465.
  for (int k = 2; k <= 100; ++k) {
    char name[8];
    std::snprintf(name, sizeof name, "Q%03d", 400 + k);
    const long offset = first_item.offset() + 35L * (k - 1);
    set.add({name, offset, 35, 0, 'A'});
    placement.occupy(Buffer::DIPX, offset, 35);
  }
  // Fields are placed in table order, so each one's offset depends on the fields before it in its
  // buffer.
  for (const auto& s : kShortNameFields) {
    const Buffer b = buffer_of_letter(s.name[0]);
    set.add({s.name, placement.place(b, s.length), s.length, s.decimals, s.type});
  }
  return set;
}

void put_digits(std::string& record, std::size_t at, int width, long value) {
  char buf[16];
  // The width is passed through '*', so the value is zero-padded: 11 at width 2 gives "11", 120 at
  // width 5 gives "00120".
  std::snprintf(buf, sizeof buf, "%0*ld", width, value);
  record.replace(at, static_cast<std::size_t>(width), buf, static_cast<std::size_t>(width));
}

void write_at(std::string& record, const FieldDescriptor& d, int index, const std::string& text) {
  // Index 0 and index 1 both mean the first occurrence; index k sits (k - 1) strides further on.
  const long displacement = index == 0 ? 0 : (index - 1L) * d.group().stride;
  const long start = d.offset() + displacement;
  // Offsets are 1-based, so start - 1 is the string position.
  if (start < 1) throw std::invalid_argument("field before the start of the record");
  const auto end = static_cast<std::size_t>(start - 1 + d.length());
  // A short record is padded with spaces to the field's end, so a field can be written past the
  // current length.
  if (record.size() < end) record.resize(end, ' ');
  record.replace(static_cast<std::size_t>(start - 1), text.size(), text);
}

}  // namespace

std::string repository_record(const RepositoryField& field, long record_length) {
  // Built at least 72 characters long so every position written below exists, then cut or padded
  // to record_length.
  std::string record(static_cast<std::size_t>(std::max(record_length, 72L)), ' ');
  // Layout: length at positions 29 and 30, decimals at 31, offset at 49 to 53, type at 64 and up
  // to four name characters at 68 to 71. Example: a field of length 11, 2 decimals at offset 120
  // gives "11", '2' and "00120".
  put_digits(record, 29, 2, field.length);
  record[31] = static_cast<char>('0' + field.decimals);
  put_digits(record, 49, 5, field.offset);
  record[64] = field.type;
  for (std::size_t i = 0; i < 4 && i < field.name.size(); ++i) record[68 + i] = field.name[i];
  record.resize(static_cast<std::size_t>(record_length), ' ');
  return record;
}

const RepositoryFiles& RepositoryFiles::standard() {
  // A function-local static: built on the first call and shared by every later one.
  static const RepositoryFiles set = build_standard();
  return set;
}

void RepositoryFiles::add(const RepositoryField& field) {
  for (auto& f : fields_) {
    // A name already present is replaced in place, keeping its position in the list; a new name
    // goes at the end.
    if (f.name == field.name) {
      f = field;
      return;
    }
  }
  fields_.push_back(field);
}

const RepositoryField* RepositoryFiles::find(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

FieldDescriptor RepositoryFiles::descriptor(std::string_view name) const {
  // Fields MBREPOSITORY knows are returned from there, so its fixed definitions win over this
  // list.
  if (const FieldDescriptor* quoted = MBREPOSITORY::find(name)) return *quoted;
  const RepositoryField* f = find(name);
  if (f == nullptr) throw std::out_of_range("no repository field " + std::string(name));
  // A numeric field with decimals gets the decimal count as its type digit: 2 decimals give '2';
  // otherwise the stored letter is used.
  const char type = f->decimals > 0 ? static_cast<char>('0' + f->decimals) : f->type;
  return FieldDescriptor::make(buffer_of_letter(f->name[0]), f->offset, f->length, type, '0',
                               f->name);
}

void RepositoryFiles::write(Installation& inst, std::string_view letters,
                            long record_length) const {
  std::map<char, std::vector<const RepositoryField*>> by_letter;
  for (const auto& f : fields_) {
    // An empty `letters` writes every field; otherwise only fields whose first letter is listed.
    if (letters.empty() || letters.find(f.name[0]) != std::string_view::npos) {
      by_letter[f.name[0]].push_back(&f);
    }
  }
  // A listed letter with no fields still gets an entry, so its files are written empty.
  for (char letter : letters) by_letter[letter];
  for (const auto& [letter, fields] : by_letter) {
    const RepositoryFileList files = repository_files_of(letter);
    // A letter with no repository files is skipped along with its fields.
    if (files.count == 0) continue;
    std::vector<std::string> contents(static_cast<std::size_t>(files.count));
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Fields are dealt round-robin over the letter's files: with 2 files, fields 0, 2, 4 go to
      // the first and 1, 3 to the second.
      contents[i % contents.size()] += repository_record(*fields[i], record_length);
    }
    for (int i = 0; i < files.count; ++i) {
      const int number = files.numbers[static_cast<std::size_t>(i)];
      char name[16];
      std::snprintf(name, sizeof name, "VDREP%03d.DAT", number);
      // The file is declared before file_path is asked for its location.
      inst.declare_file(number, name, record_length);
      const std::filesystem::path path = inst.file_path(number);
      std::filesystem::create_directories(path.parent_path());
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      const std::string& bytes = contents[static_cast<std::size_t>(i)];
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + path.string());
    }
  }
}

void set_field(std::string& record, const FieldDescriptor& d, std::string_view value, int index) {
  const auto length = static_cast<std::size_t>(d.length());
  // A value longer than the field throws instead of being cut.
  if (value.size() > length) {
    throw std::invalid_argument("value '" + std::string(value) + "' longer than " +
                                std::string(d.text()));
  }
  std::string text(length, d.numeric() ? '0' : ' ');
  if (d.numeric()) {
    // Numbers are right-aligned over zeros: "42" in a 5-character field gives "00042"; text is
    // left-aligned over spaces.
    text.replace(length - value.size(), value.size(), value);
  } else {
    text.replace(0, value.size(), value);
  }
  write_at(record, d, index, text);
}

void set_field(std::string& record, std::string_view short_name, std::string_view value,
               int index) {
  set_field(record, RepositoryFiles::standard().descriptor(short_name), value, index);
}

void set_number(std::string& record, const FieldDescriptor& d, double value, int index) {
  if (!d.numeric()) throw std::invalid_argument("not a numeric field: " + std::string(d.text()));
  // The absolute value is scaled by the decimals and rounded: 3.456 with 2 decimals gives 346.
  const double scaled = std::round(std::fabs(value) * std::pow(10.0, d.decimals()));
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", scaled);
  std::string text = digits;
  const auto length = static_cast<std::size_t>(d.length());
  // A negative value keeps one position for its sign.
  const std::size_t room = value < 0 ? length - 1 : length;
  if (text.size() > room) {
    throw std::invalid_argument("value too large for " + std::string(d.text()));
  }
  // Example: -3.5 in a field of length 5 with 2 decimals gives "350", padded to "0350", then
  // "-0350".
  text.insert(0, room - text.size(), '0');
  if (value < 0) text.insert(0, 1, '-');
  write_at(record, d, index, text);
}

void set_number(std::string& record, std::string_view short_name, double value, int index) {
  set_number(record, RepositoryFiles::standard().descriptor(short_name), value, index);
}

}  // namespace mbc::test
