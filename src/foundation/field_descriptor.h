#pragma once
// A field descriptor: the 23-character text REC$,OFFSET,LEN,TYPE,FLAG,NAME that says
// where a named field lies in which record buffer and how it is encoded, for example
// "DITX$,00003,03,N,0,T001". Descriptors written in the code are checked and taken
// apart while compiling, so that a field read costs no parsing and a mistyped constant
// is a build error instead of a wrong column in the output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/record_buffers.h"

namespace mbc {

// Buffer names as the descriptors write them, with the first letter of the short names
// that live in each buffer ('O' is shared by GLCX$ and GLAX$).
struct BufferName {
  std::string_view name;
  Buffer buffer;
  char letter;
};

inline constexpr std::array<BufferName, static_cast<std::size_t>(Buffer::kCount)> kBufferNames{{
    {"DIPX$", Buffer::DIPX, 'P'}, {"F24X$", Buffer::F24X, 'A'}, {"DI2X$", Buffer::DI2X, 'I'},
    {"DITX$", Buffer::DITX, 'T'}, {"CUDX$", Buffer::CUDX, 'X'}, {"SCRX$", Buffer::SCRX, 'K'},
    {"FISX$", Buffer::FISX, 'F'}, {"SETX$", Buffer::SETX, 'S'}, {"STOX$", Buffer::STOX, 'V'},
    {"FOTX$", Buffer::FOTX, 'Z'}, {"COCX$", Buffer::COCX, 'W'}, {"SCRU$", Buffer::SCRU, 'U'},
    {"DICX$", Buffer::DICX, 'J'}, {"M77X$", Buffer::M77X, 'H'}, {"FOPX$", Buffer::FOPX, 'R'},
    {"CONX$", Buffer::CONX, 'G'}, {"PARX$", Buffer::PARX, 'N'}, {"PROX$", Buffer::PROX, 'B'},
    {"ARTX$", Buffer::ARTX, 'Y'}, {"PERX$", Buffer::PERX, 'M'}, {"STUX$", Buffer::STUX, 'E'},
    {"SCRY$", Buffer::SCRY, 'L'}, {"GLCX$", Buffer::GLCX, 'O'}, {"GLAX$", Buffer::GLAX, 'O'},
}};

// The buffer a descriptor's first five characters name; kCount when none.
constexpr Buffer buffer_named(std::string_view name) {
  for (const auto& b : kBufferNames) {
    if (b.name == name) return b.buffer;
  }
  return Buffer::kCount;
}

constexpr std::string_view buffer_name(Buffer b) {
  return b == Buffer::kCount ? std::string_view{} : kBufferNames[static_cast<std::size_t>(b)].name;
}

// True when the short name's letter belongs to the buffer (P and Q both in DIPX$).
constexpr bool letter_belongs(Buffer b, char letter) {
  if (b == Buffer::DIPX) return letter == 'P' || letter == 'Q';
  return b != Buffer::kCount && kBufferNames[static_cast<std::size_t>(b)].letter == letter;
}

// How a repeated group moves a field: the step per index beyond the first, whether the
// step also applies when the field is cut from its named buffer, and the one case the
// rule cannot decide (a DI2X$ descriptor without an "I" in its name).
struct GroupRule {
  std::int16_t stride = 0;
  bool applies_to_buffer = false;
  bool unknown_letter = false;
};

// `di2_number` is the number written after the name's "I" (DI2X$ only), -1 when the
// descriptor has no "I" there.
constexpr GroupRule group_rule(Buffer b, long off, long di2_number) {
  GroupRule r;
  r.applies_to_buffer = b == Buffer::DICX || b == Buffer::DI2X || b == Buffer::CONX ||
                        b == Buffer::F24X || b == Buffer::M77X;
  switch (b) {
    case Buffer::DICX:
      if (off > 100) r.stride = 10;
      break;
    case Buffer::DI2X:
      if (di2_number < 0) {
        r.unknown_letter = true;
      } else if (di2_number >= 100) {
        r.stride = 714;
      }
      break;
    case Buffer::CONX:
      if (off >= 101 && off <= 390) r.stride = 290;
      break;
    case Buffer::M77X:
      if ((off >= 256 && off <= 510) || (off >= 3316 && off <= 3570)) r.stride = 255;
      break;
    case Buffer::F24X:
      if (off >= 42 && off <= 66) {
        r.stride = 36;
      } else if (off >= 762 && off <= 813) {
        r.stride = 63;
      } else if (off >= 1077 && off <= 4140 && (off - 1077) % 152 < 24) {
        r.stride = 35;
      } else if (off >= 4359 && off <= 4398) {
        r.stride = 51;
      } else if (off >= 4824 && off <= 4867) {
        r.stride = 55;
      } else if (off == 5000 || (off >= 5094 && off <= 5414 && (off - 5094) % 16 == 0)) {
        r.stride = 4;
      } else if (off == 5483) {
        r.stride = 2;
      }
      break;
    default:
      break;
  }
  return r;
}

class FieldDescriptor {
 public:
  static constexpr std::size_t kTextLength = 23;

  // The empty descriptor: reads as an empty text and the value 0 from any record.
  constexpr FieldDescriptor() = default;

  // A descriptor written in the code. Anything but a well-formed descriptor of a known
  // buffer, whose short name belongs to that buffer, fails to compile.
  // A literal of another length matches no constructor.
  template <std::size_t N>
  requires(N == kTextLength + 1) consteval FieldDescriptor(
      const char (&text)[N]) {  // NOLINT: literals convert on purpose
    const std::string_view t(text, kTextLength);
    const Buffer b = buffer_named(t.substr(0, 5));
    if (b == Buffer::kCount) malformed("unknown record buffer");
    for (std::size_t comma : {5u, 11u, 14u, 16u, 18u}) {
      if (t[comma] != ',') malformed("commas belong at positions 6, 12, 15, 17 and 19");
    }
    const long off = digits(t.substr(6, 5));
    const long len = digits(t.substr(12, 2));
    if (off < 1 || len < 1) malformed("offset and length start at 1");
    const char type = t[15];
    if (!(type == 'A' || type == 'D' || type == 'N' || is_digit(type))) malformed("bad type");
    if (is_digit(type) && type - '0' > len) malformed("more decimals than characters");
    if (t[17] != '0' && t[17] != '1') malformed("the flag is 0 or 1");
    const std::string_view name = t.substr(19, 4);
    const bool two_letters = is_upper(name[1]);
    if (!is_upper(name[0]) || !(two_letters || is_digit(name[1])) || !is_digit(name[2]) ||
        !is_digit(name[3])) {
      malformed("a short name is a letter and three digits, or two letters and two digits");
    }
    if (!letter_belongs(b, name[0])) malformed("the short name's letter is not of this buffer");
    if (b == Buffer::GLAX || b == Buffer::GLCX) {
      const long n = digits(name.substr(1, 3));
      const bool glax = (n >= 1 && n <= 4) || n == 16;
      if (two_letters || (b == Buffer::GLAX) != glax) malformed("O names 1-4 and 16 are GLAX$");
    }
    *this = make_raw(t, b, off, len, type, t[17],
                     name[0] == 'I' && !two_letters ? digits(name.substr(1, 3)) : -1);
  }

  // A descriptor put together at run time (from a repository entry): the text is
  // written from the parts, the offset with 5 digits and the length with 2.
  static constexpr FieldDescriptor make(Buffer b, long offset, long length, char type, char flag,
                                        std::string_view short_name) {
    std::array<char, kTextLength> text{};
    const std::string_view bn = buffer_name(b);
    for (std::size_t i = 0; i < 5; ++i) text[i] = i < bn.size() ? bn[i] : ' ';
    text[5] = text[11] = text[14] = text[16] = text[18] = ',';
    write_digits(text.data() + 6, 5, offset);
    write_digits(text.data() + 12, 2, length);
    text[15] = type;
    text[17] = flag;
    for (std::size_t i = 0; i < 4; ++i) text[19 + i] = i < short_name.size() ? short_name[i] : ' ';
    const std::string_view t(text.data(), text.size());
    long di2 = -1;
    if (const auto at = t.find('I', 3); at != std::string_view::npos) {
      di2 = leading_number(t.substr(at + 1));
    }
    return make_raw(t, b, offset, length, type, flag, di2);
  }

  // Every part given as is: the run-time reading of a descriptor text (a buffer of
  // kCount stands for a name that is not in the table).
  static constexpr FieldDescriptor make_raw(std::string_view text, Buffer b, long offset,
                                            long length, char type, char flag, long di2_number) {
    FieldDescriptor d;
    d.text_size_ = static_cast<std::uint8_t>(text.size() < kTextLength ? text.size() : kTextLength);
    for (std::size_t i = 0; i < d.text_size_; ++i) d.text_[i] = text[i];
    d.buffer_ = b;
    d.offset_ = offset;
    d.length_ = length;
    d.type_ = type;
    d.flag_ = flag;
    d.group_ = group_rule(b, offset, di2_number);
    return d;
  }

  constexpr std::string_view text() const { return {text_.data(), text_size_}; }
  constexpr Buffer buffer() const { return buffer_; }
  constexpr bool known_buffer() const { return buffer_ != Buffer::kCount; }
  constexpr long offset() const { return offset_; }
  constexpr long length() const { return length_; }
  constexpr char type() const { return type_; }
  constexpr char flag() const { return flag_; }
  constexpr std::string_view name() const {
    return text_size_ == kTextLength ? std::string_view(text_.data() + 19, 4) : std::string_view{};
  }
  constexpr const GroupRule& group() const { return group_; }
  // The empty descriptor, and the one a failed short-name lookup gives.
  constexpr bool empty() const { return length_ == 0; }

  // Numeric types: "N" and the decimal digits 1-9; "A", "D" and "0" are text.
  constexpr bool numeric() const { return type_ == 'N' || (type_ >= '1' && type_ <= '9'); }
  constexpr int decimals() const { return type_ >= '1' && type_ <= '9' ? type_ - '0' : 0; }

  friend constexpr bool operator==(const FieldDescriptor& a, const FieldDescriptor& b) {
    return a.text() == b.text() && a.buffer_ == b.buffer_ && a.offset_ == b.offset_ &&
           a.length_ == b.length_ && a.type_ == b.type_;
  }

 private:
  static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
  // Not constexpr: reaching it while compiling a descriptor stops the build.
  static void malformed(const char* /*why*/) {}
  static constexpr long digits(std::string_view s) {
    long v = 0;
    for (char c : s) {
      if (!is_digit(c)) malformed("digits expected");
      v = v * 10 + (c - '0');
    }
    return v;
  }
  static constexpr long leading_number(std::string_view s) {
    long v = 0;
    for (char c : s) {
      if (!is_digit(c)) break;
      v = v * 10 + (c - '0');
    }
    return v;
  }
  static constexpr void write_digits(char* out, int width, long value) {
    for (int i = width - 1; i >= 0; --i) {
      out[i] = static_cast<char>('0' + (value < 0 ? 0 : value % 10));
      value /= 10;
    }
  }

  std::array<char, kTextLength> text_{};
  std::uint8_t text_size_ = 0;
  Buffer buffer_ = Buffer::DIPX;
  char type_ = 'A';
  char flag_ = '0';
  long offset_ = 1;
  long length_ = 0;
  GroupRule group_{};
};

}  // namespace mbc
