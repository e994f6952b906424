/*
 * Tests field reads through a FieldDescriptor parsed from text holding buffer, offset, length,
 * type or decimals, flag and name. RepoR gives the raw text with the sign and decimal point
 * placed, RepoRN its numeric value and RepoRF a display form. SPOSTAMENTOREPO gives how far an
 * index moves a field inside the repeated groups of certain buffers. A failing read shows an error
 * report naming the field, sets the trace slot to RepoR or RepoRN, and throws ProgramEnd.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/runtime.h"
#include "support/fake_interaction.h"
#include "support/repository_files.h"

namespace mbc {
namespace {

class RepositoryReadTest : public ::testing::Test {
 protected:
  RepositoryReadTest() : rt(ui) {}

  // The whole error report GESTIONEERRORE shows for `number`, met reading `field`, with
  // the current trace.
  std::string error_report(int number, const std::string& field) const {
    std::string text = "Errore " + std::to_string(number) + " " +
                       std::string(error_description(number)) + " (campo " + field + ")\r\n";
    for (const auto& name : rt.trace.oldest_first()) text += name + "\r\n";
    return text;
  }

  test::FakeInteraction ui;
  Runtime rt;
};

// Each case is read once through the record argument and once through the descriptor's named
// buffer, and both must agree.
struct ReadCase {
  const char* what;
  const char* descriptor;
  const char* record;
  const char* raw;      // RepoR
  double value;         // RepoRN
  const char* display;  // RepoRF
};

// Descriptors at offset 3 of a record "XX" + field + "YY", read through the record
// argument and through the named buffer.
const ReadCase kReadCases[] = {
    {"minus inside a 2-decimal field", "DIPX$,00003,07,2,0,P001", "XX0001-50YY", "-00010.50", -10.5,
     "-10.50"},
    {"blank whole number", "DIPX$,00003,05,N,0,P001", "XX     YY", "     ", 0, "0"},
    {"whole number", "DIPX$,00003,05,N,0,P001", "XX00123YY", "00123", 123, "123"},
    {"negative whole number", "DIPX$,00003,05,N,0,P001", "XX-0012YY", "-00012", -12, "-12"},
    {"only the first minus counts", "DIPX$,00003,05,N,0,P001", "XX0-1-5YY", "-001-5", -1, "-1"},
    {"amount", "DIPX$,00003,06,2,0,P001", "XX001050YY", "0010.50", 10.5, "10.50"},
    {"rate with 5 decimals", "DIPX$,00003,13,5,0,P001", "XX0000001234567YY", "00000012.34567",
     12.34567, "12.34567"},
    {"text is raw, display trimmed", "DITX$,00003,09,A,0,T002", "XX  ROSSI  YY", "  ROSSI  ", 0,
     "ROSSI"},
    {"text starting with digits", "DITX$,00003,05,A,0,T002", "XX12-34YY", "12-34", 12, "12-34"},
    {"date", "DIPX$,00003,08,D,0,P013", "XX01022024YY", "01022024", 1022024, "01022024"},
    {"type 0 is text", "DIPX$,00003,04,0,0,P001", "XX-012YY", "-012", -12, "-012"},
    {"field cut by the end of the record", "DIPX$,00003,06,N,0,P001", "XX123", "123", 123, "123"},
    {"2 decimals cut by the end", "DIPX$,00003,06,2,0,P001", "XX123", "123.", 123, "123.00"},
    {"field beyond the end", "DIPX$,00009,06,2,0,P001", "XX123", ".", 0, "0.00"},
    {"text beyond the end", "DIPX$,00009,06,A,0,P001", "XX123", "", 0, ""},
    {"blanks inside a number", "DIPX$,00003,05,N,0,P001", "XX1 2 3YY", "1 2 3", 123, "123"},
    {"exponent letter in a text", "DIPX$,00003,05,A,0,P001", "XX12D02YY", "12D02", 1200, "12D02"},
    {"sixteen digits", "DIPX$,00003,16,N,0,P001", "XX1234567890123456YY", "1234567890123456",
     1234567890123456.0, "1234567890123460"},
};

// "0-1-5" shows that only the first minus moves to the front and becomes 0. The second minus
// stays, and Val stops there, giving -1. A field cut by the record's end still gets its point:
// "123" with 2 decimals reads "123.". Sixteen digits display rounded, as "1234567890123460".
TEST_F(RepositoryReadTest, ReadsByTypeFromRecordAndBuffer) {
  for (const auto& c : kReadCases) {
    SCOPED_TRACE(c.what);
    const FieldDescriptor d = descriptor_from_text(c.descriptor);
    EXPECT_EQ(RepoR(rt, d, 0, c.record), c.raw);
    EXPECT_EQ(RepoRN(rt, d, 0, c.record), c.value);
    EXPECT_EQ(RepoRF(rt, d, 0, c.record), c.display);
    rt.buffers[d.buffer()] = c.record;
    EXPECT_EQ(RepoR(rt, d), c.raw);
    EXPECT_EQ(RepoRN(rt, d), c.value);
    EXPECT_EQ(RepoRF(rt, d), c.display);
  }
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(rt.trace.index(), 0) << "the normal path pushes nothing";
}

TEST_F(RepositoryReadTest, TheQuotedConstantsReadTheirFields) {
  using namespace MBREPOSITORY;
  std::string employee(15000, ' ');
  test::set_field(employee, P467, "1050");
  test::set_number(employee, P260, -1234.5);
  test::set_field(employee, P795, "IMPIEGATO");
  rt.buffers[Buffer::DIPX] = employee;
  // P467 has length 4 and 2 decimals, so "1050" reads "10.50".
  EXPECT_EQ(RepoR(rt, P467), "10.50");
  EXPECT_EQ(RepoRN(rt, P260), -1234.5);
  EXPECT_EQ(RepoRF(rt, P260), "-1234.50");
  EXPECT_EQ(RepoRF(rt, P795), "IMPIEGATO");
  rt.buffers[Buffer::DITX] = "99";
  EXPECT_EQ(RepoRN(rt, T261), 99);
}

TEST_F(RepositoryReadTest, CompiledAndRunTimeDescriptorsAgree) {
  for (const FieldDescriptor& d : MBREPOSITORY::kAll) {
    SCOPED_TRACE(std::string(d.text()));
    EXPECT_EQ(descriptor_from_text(d.text()), d);
    // find returns the very entry in kAll, not a copy. The static_asserts show that the constants
    // and find work at compile time.
    EXPECT_EQ(&d, MBREPOSITORY::find(d.name()));
  }
  EXPECT_EQ(MBREPOSITORY::find("P999"), nullptr);
  EXPECT_EQ(MBREPOSITORY::find(""), nullptr);
  static_assert(MBREPOSITORY::P467.offset() == 136 && MBREPOSITORY::P467.length() == 4);
  static_assert(MBREPOSITORY::P467.decimals() == 2 && MBREPOSITORY::T002.type() == 'A');
  static_assert(MBREPOSITORY::T001.buffer() == Buffer::DITX && MBREPOSITORY::T001.flag() == '0');
  static_assert(MBREPOSITORY::find("T261")->name() == "T261");
}

struct Displacement {
  const char* descriptor;
  int index;
  int expected;
};

TEST_F(RepositoryReadTest, DisplacementOfRepeatedGroups) {
  // DICX moves fields from offset 101 in steps of 10 per index above 1. Index 3 gives 20, and
  // index -10 gives -110. DI2X moves I100 by 714 per step, so index 46 gives 45*714 = 32130, while
  // I099 stays put. Offsets just outside a group's range, such as CONX 391 or 100, give 0.
  const Displacement cases[] = {
      {"DICX$,00101,02,N,0,J001", 0, 0},      {"DICX$,00101,02,N,0,J001", 1, 0},
      {"DICX$,00101,02,N,0,J001", 3, 20},     {"DICX$,00100,02,N,0,J001", 3, 0},
      {"DI2X$,00005,02,N,0,I100", 2, 714},    {"DI2X$,00005,02,N,0,I099", 2, 0},
      {"CONX$,00101,02,N,0,G001", 2, 290},    {"CONX$,00390,02,N,0,G001", 3, 580},
      {"CONX$,00391,02,N,0,G001", 2, 0},      {"CONX$,00100,02,N,0,G001", 2, 0},
      {"M77X$,00256,02,N,0,H001", 2, 255},    {"M77X$,00510,02,N,0,H001", 2, 255},
      {"M77X$,00511,02,N,0,H001", 2, 0},      {"M77X$,03316,02,N,0,H001", 3, 510},
      {"M77X$,03570,02,N,0,H001", 2, 255},    {"M77X$,03571,02,N,0,H001", 2, 0},
      {"F24X$,00042,02,N,0,A001", 2, 36},     {"F24X$,00066,02,N,0,A001", 2, 36},
      {"F24X$,00067,02,N,0,A001", 2, 0},      {"F24X$,00762,02,N,0,A001", 2, 63},
      {"F24X$,00813,02,N,0,A001", 3, 126},    {"F24X$,01077,02,N,0,A001", 2, 35},
      {"F24X$,01100,02,N,0,A001", 2, 35},     {"F24X$,01101,02,N,0,A001", 2, 0},
      {"F24X$,01228,02,N,0,A001", 2, 0},      {"F24X$,01229,02,N,0,A001", 2, 35},
      {"F24X$,04117,02,N,0,A001", 2, 35},     {"F24X$,04140,02,N,0,A001", 2, 35},
      {"F24X$,04141,02,N,0,A001", 2, 0},      {"F24X$,04269,02,N,0,A001", 2, 0},
      {"F24X$,04359,02,N,0,A001", 2, 51},     {"F24X$,04398,02,N,0,A001", 2, 51},
      {"F24X$,04824,02,N,0,A001", 2, 55},     {"F24X$,04867,02,N,0,A001", 2, 55},
      {"F24X$,05000,02,N,0,A001", 5, 16},     {"F24X$,05094,02,N,0,A001", 2, 4},
      {"F24X$,05110,02,N,0,A001", 2, 4},      {"F24X$,05414,02,N,0,A001", 2, 4},
      {"F24X$,05095,02,N,0,A001", 2, 0},      {"F24X$,05430,02,N,0,A001", 2, 0},
      {"F24X$,05483,02,N,0,A001", 2, 2},      {"F24X$,05484,02,N,0,A001", 2, 0},
      {"DIPX$,00101,02,N,0,P001", 5, 0},      {"DI2X$,00005,02,N,0,I100", 46, 32130},
      {"DICX$,00101,02,N,0,J001", -10, -110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.descriptor) + " index " + std::to_string(c.index));
    EXPECT_EQ(SPOSTAMENTOREPO(rt, descriptor_from_text(c.descriptor), c.index), c.expected);
  }
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(RepositoryReadTest, DisplacementOverflowIsError6) {
  // DI2X index 47 gives 46*714 = 32844, which exceeds 32767. DICX index -3276 gives -32770. DIPX
  // fields never move, yet an index of -40000 still overflows.
  const Displacement cases[] = {
      {"DI2X$,00005,02,N,0,I100", 47, 0},
      {"DICX$,00101,02,N,0,J001", -3276, 0},
      {"DICX$,00101,02,N,0,J001", 40000, 0},
      {"DIPX$,00101,02,N,0,P001", -40000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.descriptor) + " index " + std::to_string(c.index));
    try {
      SPOSTAMENTOREPO(rt, descriptor_from_text(c.descriptor), c.index);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrOverflow);
    }
  }
}

TEST_F(RepositoryReadTest, RepeatedGroupsMoveOnlyInTheirBuffers) {
  // DICX$ groups of 10 from position 101; the index moves the field in the buffer.
  std::string dicx(200, ' ');
  dicx.replace(100, 2, "11");
  dicx.replace(110, 2, "22");
  dicx.replace(120, 2, "33");
  // Position 100 holds the one-character field that lies just before the groups, so no index moves
  // it.
  dicx.replace(99, 1, "7");
  rt.buffers[Buffer::DICX] = dicx;
  const FieldDescriptor group = descriptor_from_text("DICX$,00101,02,N,0,J101");
  const FieldDescriptor single = descriptor_from_text("DICX$,00100,01,N,0,J100");
  EXPECT_EQ(RepoR(rt, group, 1), "11");
  EXPECT_EQ(RepoR(rt, group, 3), "33");
  EXPECT_EQ(RepoRN(rt, group, 2), 22);
  EXPECT_EQ(RepoR(rt, single, 3), "7");
  // The same field taken from a record given by the caller moves as well.
  EXPECT_EQ(RepoR(rt, group, 3, dicx), "33");
}

TEST_F(RepositoryReadTest, UnknownBufferEndsTheProgram) {
  const FieldDescriptor d = descriptor_from_text("XXXX$,00001,02,A,0,T001");
  EXPECT_FALSE(d.known_buffer());
  // A record passed in needs no buffer. Without one, the unknown buffer shows STRCOSTANTE and ends
  // the program.
  EXPECT_EQ(RepoR(rt, d, 0, "AB"), "AB") << "a record given needs no buffer";
  EXPECT_THROW(RepoR(rt, d), ProgramEnd);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "ERRORE REPOSITORY - STRCOSTANTE");
  EXPECT_EQ(ui.shown[0].style, kStyleOk);
  EXPECT_EQ(ui.shown[0].title, rt.default_title());
  EXPECT_THROW(RepoRN(rt, d), ProgramEnd);
}

TEST_F(RepositoryReadTest, Di2xWithoutLetterIShowsAMessageAndGoesOn) {
  const FieldDescriptor d = descriptor_from_text("DI2X$,00001,02,N,0,X100");
  rt.buffers[Buffer::DI2X] = "42";
  EXPECT_EQ(SPOSTAMENTOREPO(rt, d, 3), 0);
  EXPECT_EQ(RepoRN(rt, d, 3), 42);
  EXPECT_EQ(SPOSTAMENTOREPO(rt, d, 0), 0);
  ASSERT_EQ(ui.texts(), (std::vector<std::string>{"ERRORE REPOSITORY - LETTERA SCONOSCIUTA",
                                                  "ERRORE REPOSITORY - LETTERA SCONOSCIUTA"}));
  EXPECT_EQ(ui.shown[0].style, kStyleOk);
}

TEST_F(RepositoryReadTest, ErrorsInsideAReadAreReportedAsRepoR) {
  struct Case {
    const char* what;
    const char* descriptor;
    int index;
    int error;
  };
  const Case cases[] = {
      {"16-bit overflow", "DI2X$,00005,02,N,0,I100", 47, kErrOverflow},
      {"position before the record", "DICX$,00101,02,N,0,J001", -10, kErrInvalidCall},
      {"offset 0", "DIPX$,00000,02,N,0,P001", 0, kErrInvalidCall},
      {"negative length", "DIPX$,00001,-1,N,0,P001", 0, kErrInvalidCall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FakeInteraction local_ui;
    // A fresh runtime for each case keeps its trace and messages apart from the others.
    Runtime local(local_ui);
    local.buffers[Buffer::DI2X] = std::string(100, '1');
    local.buffers[Buffer::DICX] = std::string(200, '1');
    local.buffers[Buffer::DIPX] = std::string(100, '1');
    EXPECT_THROW(RepoRN(local, descriptor_from_text(c.descriptor), c.index), ProgramEnd);
    EXPECT_EQ(local.trace.slot(local.trace.index()), "RepoR");
    ASSERT_FALSE(local_ui.shown.empty());
    // The field read is named.
    std::string report = "Errore " + std::to_string(c.error) + " " +
                         std::string(error_description(c.error)) + " (campo " +
                         std::string(c.descriptor).substr(19) + ")\r\n";
    for (const auto& name : local.trace.oldest_first()) report += name + "\r\n";
    EXPECT_EQ(local_ui.shown[0].text, report);
  }
}

TEST_F(RepositoryReadTest, OverflowingValueIsReportedAsRepoRN) {
  const FieldDescriptor d = descriptor_from_text("DIPX$,00001,08,A,0,P001");
  // "9E999999" overflows when converted, and the error is reported under RepoRN rather than RepoR.
  EXPECT_THROW(RepoRN(rt, d, 0, "9E999999"), ProgramEnd);
  EXPECT_EQ(rt.trace.slot(rt.trace.index()), "RepoRN");
  ASSERT_FALSE(ui.shown.empty());
  EXPECT_EQ(ui.shown[0].text, error_report(kErrOverflow, "P001"));
}

// RepoRN computes Val of RepoR's text without building it: the two must agree on every
// text, including blanks, signs, points and exponents anywhere.
TEST_F(RepositoryReadTest, ValueIsValOfTheTextForAnyContent) {
  const char* const descriptors[] = {"DIPX$,00001,12,N,0,P001", "DIPX$,00001,12,2,0,P001",
                                     "DIPX$,00001,20,5,0,P001", "DIPX$,00001,30,A,0,P001",
                                     "DIPX$,00001,03,9,0,P001"};
  // The second alphabet is that of nearly every stored field: digits, blanks, a sign.
  const std::string alphabets[] = {"0000111223456789    --..+EeDdX", "00123456789    -"};
  // The fixed seed makes every run draw the same records, and rounds alternate between the two
  // alphabets.
  std::mt19937 gen(20240613);
  for (int round = 0; round < 8000; ++round) {
    const std::string& alphabet = alphabets[round % 2];
    std::string record(std::uniform_int_distribution<std::size_t>(0, 30)(gen), ' ');
    for (char& c : record) {
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(gen)];
    }
    for (const char* text : descriptors) {
      const FieldDescriptor d = descriptor_from_text(text);
      SCOPED_TRACE("'" + record + "' as " + text);
      double expected = 0;
      try {
        // An empty record is replaced by one blank, in both reads.
        expected = Val(RepoR(rt, d, 0, record.empty() ? " " : record));
      } catch (const RunTimeError&) {
        continue;  // an overflowing exponent: covered by the test above
      }
      const double got = RepoRN(rt, d, 0, record.empty() ? " " : record);
      // memcmp compares the bits, so -0 and +0 count as different.
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " vs " << expected;
    }
  }
}

}  // namespace
}  // namespace mbc
