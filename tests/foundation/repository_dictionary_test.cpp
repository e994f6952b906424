/*
 * Tests how a short name becomes a field to read. The name is four characters, and its letter (or
 * first two letters) selects repository files in a temporary installation. Records in those files
 * give offset, length, decimals and type, and these become a FieldDescriptor read from the runtime
 * buffer tied to that letter. XREPOR returns the field's raw text by name; descriptor_for, RepoRN
 * and RepoRF work through descriptors. Bad names show one message and read empty, while a missing
 * repository file ends the program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/repository_dictionary.h"
#include "foundation/runtime.h"
#include "support/fake_interaction.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repository_files.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;

class ShortNameTest : public ::testing::Test {
 protected:
  // The archive path must be set before any lookup, since the repository files are found through
  // it.
  ShortNameTest() : inst(test::make_temp_dir("mbc-repository")), rt(ui) {
    rt.settings.PERCORSOARCHIVI = inst.archives().string();
  }
  ~ShortNameTest() override {
    // The runtime's open files are closed before the temporary tree is deleted.
    rt.files.close_all();
    fs::remove_all(inst.root());
  }

  // Writes raw repository records as archive file `number`.
  void put_file(int number, const std::vector<std::string>& records, long length = 80) {
    // Records are written back to back with no separator, so each string must already be exactly
    // `length` characters long.
    inst.declare_file(number, "REP" + std::to_string(number) + ".DAT", length);
    std::ofstream out(inst.file_path(number), std::ios::binary | std::ios::trunc);
    for (const auto& r : records) out << r;
  }

  const test::RepositoryFiles& standard = test::RepositoryFiles::standard();
  test::Installation inst;
  test::FakeInteraction ui;
  Runtime rt;
};

TEST_F(ShortNameTest, XreporReadsTheFieldsOfEveryBuffer) {
  standard.write(inst);
  std::string employee(15000, ' ');
  test::set_field(employee, "Q405", "A12300000000015000000012345000XYZ12");
  test::set_number(employee, "PA44", 12.34);
  test::set_number(employee, "Q343", -5.5);
  test::set_field(employee, "PA46", "CESSIONE");
  rt.buffers[Buffer::DIPX] = employee;
  std::string company(6500, ' ');
  test::set_field(company, "T746", "1");
  rt.buffers[Buffer::DITX] = company;
  std::string formula(1400, ' ');
  test::set_field(formula, "Z013", "7");
  rt.buffers[Buffer::FOTX] = formula;

  // The index is added to the number in the name. So "Q400"+5, "Q"+405 and "Q401"+4 all reach
  // Q405. Numbers come back with leading zeros and fixed decimals: 12.34 in PA44 reads
  // "000000012.34".
  struct Case {
    const char* name;
    double index;
    const char* expected;
  } const cases[] = {
      {"Q405", 0, "A12300000000015000000012345000XYZ12"},
      {"Q400", 5, "A12300000000015000000012345000XYZ12"},
      {"Q", 405, "A12300000000015000000012345000XYZ12"},
      {"Q401", 4, "A12300000000015000000012345000XYZ12"},
      {"PA44", 0, "000000012.34"},
      {"Q343", 0, "-00000005.50"},  // no sign handling here, unlike RepoR
      {"PA46", 0, "CESSIONE                      "},
      {"T746", 0, "1"},
      {"Z013", 0, "7"},
      {"Q406", 0, "                                   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " + " + std::to_string(c.index));
    EXPECT_EQ(XREPOR(rt, c.name, c.index), c.expected);
  }
  EXPECT_TRUE(ui.shown.empty());
  // A record given by the caller instead of the letter's buffer.
  std::string other(15000, ' ');
  test::set_number(other, "PA44", 7);
  // The fourth argument supplies the record to read in place of the letter's buffer.
  EXPECT_EQ(XREPOR(rt, "PA44", 0, other), "000000007.00");

  const int depth = rt.trace.index();
  XREPOR(rt, "Q343");
  // The letter was already loaded by the reads above, so this read adds no trace entry.
  EXPECT_EQ(rt.trace.index(), depth) << "a loaded letter is read without trace entries";
}

TEST_F(ShortNameTest, BadNamesShowTheirMessageAndGiveNothing) {
  standard.write(inst, "Q");
  rt.buffers[Buffer::DIPX] = std::string(15000, '1');
  // Letters are case-sensitive, and a name must be exactly four characters. A zero index on Q400
  // still looks up Q400, which does not exist. The index is printed in the message, so 1e300
  // appears as "1E+300".
  struct Case {
    const char* name;
    double index;
    const char* message;
  } const cases[] = {
      {"C001", 0, "ERRORE REPOSITORY: lettera non trovata C"},
      {"q401", 0, "ERRORE REPOSITORY: lettera non trovata q"},
      {"Q40", 0, "ERRORE REPOSITORY: lunghezza nomebreve Q40"},
      {"Q4011", 0, "ERRORE REPOSITORY: lunghezza nomebreve Q4011"},
      {"", 0, "ERRORE REPOSITORY: lunghezza nomebreve "},
      {"Q999", 0, "ERRORE REPOSITORY: nome inesistente Q999 0"},
      {"Q400", 0, "ERRORE REPOSITORY: nome inesistente Q400 0"},
      {"Q999", 2.5, "ERRORE REPOSITORY: nome inesistente Q999 2.5"},
      {"Q401", -100000, "ERRORE REPOSITORY: nome inesistente Q401 -100000"},
      {"Q401", 1e300, "ERRORE REPOSITORY: nome inesistente Q401 1E+300"},
      {"QA99", 0, "ERRORE REPOSITORY: nome inesistente QA99 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    EXPECT_EQ(XREPOR(rt, c.name, c.index), "");
    ASSERT_EQ(ui.texts(), std::vector<std::string>{c.message});
    // Every lookup message uses the OK style and the runtime's default title.
    EXPECT_EQ(ui.shown[0].style, kStyleOk);
    EXPECT_EQ(ui.shown[0].title, rt.default_title());
  }
}

TEST_F(ShortNameTest, RepositoryRecordsRules) {
  // In the built record, the length sits at 0-based columns 29-30, the decimals at column 31 and
  // the offset at columns 49-53. The patches below damage exactly those columns.
  auto record = [](const char* name, long offset, long length, int decimals, char type) {
    return test::repository_record({name, offset, length, decimals, type});
  };
  std::string blank_length = record("J004", 10, 1, 0, 'N');
  blank_length.replace(29, 2, "  ");
  std::string letters_length = record("J005", 10, 1, 0, 'N');
  letters_length.replace(29, 2, "AB");
  std::string zero_length = record("J006", 10, 1, 0, 'N');
  zero_length.replace(29, 2, "00");
  std::string blank_offset = record("J007", 10, 1, 0, 'N');
  blank_offset.replace(49, 5, "     ");
  std::string letter_decimals = record("J008", 11, 3, 0, 'N');
  letter_decimals[31] = 'X';
  const std::string partial = record("J009", 1, 2, 0, 'N').substr(0, 75);
  // The J letter is spread over files 99, 100 and 103, and one bad record in a file does not stop
  // the records after it.
  put_file(99, {record("J001", 1, 2, 0, 'N'), blank_length, letters_length});
  put_file(100, {record("J002", 3, 4, 2, 'N'), zero_length, blank_offset});
  put_file(103, {record("J003", 7, 3, 0, 'A'), letter_decimals, partial});

  // "0012345ABC123": J002 reads offset 3, length 4, giving "1234", which with 2 decimals becomes
  // "12.34". J003 reads offset 7, length 3, giving "5AB". J008 has a letter in its decimals column
  // and reads as plain "123".
  rt.buffers[Buffer::DICX] = "0012345ABC123";
  EXPECT_EQ(XREPOR(rt, "J001"), "00");
  EXPECT_EQ(XREPOR(rt, "J002"), "12.34");
  EXPECT_EQ(XREPOR(rt, "J003"), "5AB");
  EXPECT_EQ(XREPOR(rt, "J008"), "123");
  EXPECT_TRUE(ui.shown.empty());
  // Records with a blank, lettered or zero length, a blank offset, or cut to 75 characters are
  // skipped, so their names read as nonexistent.
  for (const char* skipped : {"J004", "J005", "J006", "J007", "J009"}) {
    ui.shown.clear();
    EXPECT_EQ(XREPOR(rt, skipped), "");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{"ERRORE REPOSITORY: nome inesistente " +
                                                   std::string(skipped) + " 0"});
  }
}

TEST_F(ShortNameTest, TwoLetterNamesHaveTheirOwnSlots) {
  test::RepositoryFiles set;
  set.add({"P005", 1, 1, 0, 'N'});
  set.add({"PA05", 2, 1, 0, 'N'});
  set.add({"PB05", 3, 1, 0, 'N'});
  set.add({"PC05", 4, 1, 0, 'N'});
  set.add({"PC99", 5, 1, 0, 'N'});
  set.write(inst);
  rt.buffers[Buffer::DIPX] = "12345";
  EXPECT_EQ(XREPOR(rt, "P005"), "1");
  EXPECT_EQ(XREPOR(rt, "PA05"), "2");
  EXPECT_EQ(XREPOR(rt, "PB05"), "3");
  EXPECT_EQ(XREPOR(rt, "PC05"), "4");
  EXPECT_EQ(XREPOR(rt, "PC99"), "5");
  // Index 2005 added to the bare letter P reaches the two-letter name PA05.
  EXPECT_EQ(XREPOR(rt, "P", 2005), "2");
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ShortNameTest, ShortRepositoryRecordsReadNoFurtherThanTheyGo) {
  // Records of 60 characters: no type letter, no name (every field is number 0).
  put_file(99,
           {test::repository_record({"J001", 2, 3, 0, 'N'}, 60),
            test::repository_record({"J002", 4, 2, 1, 'N'}, 60)},
           60);
  // Files 100 and 103 are empty but must still exist for the J letter to load.
  put_file(100, {}, 60);
  put_file(103, {}, 60);
  rt.buffers[Buffer::DICX] = "123456";
  // Both 60-character records register under number 0, and the later one wins. Its field is offset
  // 4, length 2, 1 decimal, so "123456" gives "45", which reads "4.5".
  EXPECT_EQ(XREPOR(rt, "J000"), "4.5");
  EXPECT_EQ(XREPOR(rt, "J001"), "");
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"ERRORE REPOSITORY: nome inesistente J001 0"});
}

TEST_F(ShortNameTest, OLettersPickTheirBufferByNumber) {
  test::RepositoryFiles set;
  set.add({"O001", 1, 1, 0, 'N'});
  set.add({"O005", 1, 1, 0, 'N'});
  set.add({"O016", 2, 1, 0, 'N'});
  set.add({"O017", 1, 1, 0, 'N'});
  set.write(inst);
  rt.buffers[Buffer::GLAX] = "AB";
  rt.buffers[Buffer::GLCX] = "CD";
  // O001 and O016 read from GLAX, and O005 reads from GLCX. O017 has no buffer and reads empty
  // unless a record is given.
  EXPECT_EQ(XREPOR(rt, "O001"), "A");
  EXPECT_EQ(XREPOR(rt, "O005"), "C");
  EXPECT_EQ(XREPOR(rt, "O016"), "B");
  EXPECT_EQ(XREPOR(rt, "O017"), "");
  EXPECT_EQ(XREPOR(rt, "O017", 0, "Z"), "Z");
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ShortNameTest, MissingRepositoryFileIsARunTimeError) {
  // A missing file raises error 53 with INIZIALIZZAREPOSITORY in the trace. Two messages are shown
  // before ProgramEnd.
  EXPECT_THROW(XREPOR(rt, "B001"), ProgramEnd);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].text.rfind("Errore 53 ", 0), 0u) << ui.shown[0].text;
  EXPECT_NE(ui.shown[0].text.find("\r\nINIZIALIZZAREPOSITORY\r\n"), std::string::npos);
}

TEST_F(ShortNameTest, EveryNamedFieldResolvesAndReadsBack) {
  standard.write(inst);
  for (const auto& field : standard.fields()) {
    SCOPED_TRACE(field.name);
    const FieldDescriptor d = descriptor_for(rt, field.name);
    ASSERT_EQ(d, standard.descriptor(field.name));
    EXPECT_EQ(d.offset(), field.offset);
    EXPECT_EQ(d.length(), field.length);
    std::string record;
    if (d.numeric()) {
      double scale = 1;
      for (int i = 0; i < d.decimals(); ++i) scale *= 10;
      // A field of one character has no room for a minus, so it gets +7. Other fields get -7,
      // scaled by their decimals: with 2 decimals the value is -0.07.
      const double value = (d.length() >= 2 ? -7.0 : 7.0) / scale;
      test::set_number(record, field.name, value);
      EXPECT_EQ(RepoRN(rt, d, 0, record), value);
    } else {
      test::set_field(record, field.name, "X");
      EXPECT_EQ(RepoRF(rt, d, 0, record), "X");
    }
  }
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ShortNameTest, QuotedNamesNeedNoRepositoryFiles) {
  EXPECT_EQ(descriptor_for(rt, "P467"), MBREPOSITORY::P467);
  EXPECT_EQ(descriptor_for(rt, "T261"), MBREPOSITORY::T261);
  EXPECT_TRUE(ui.shown.empty());
  // Names present among the MBREPOSITORY constants resolve without loading the P letter's files.
  EXPECT_FALSE(rt.dictionary.loaded('P'));
}

TEST_F(ShortNameTest, RepositoryEntriesBecomeDescriptors) {
  test::RepositoryFiles set;
  set.add({"P801", 1, 6, 3, 'N'});
  set.add({"P802", 7, 8, 0, 'D'});
  set.add({"P803", 15, 2, 0, 'X'});
  set.add({"P804", 17, 3, 0, 'N'});
  set.add({"PA90", 20, 2, 0, 'A'});
  set.write(inst);
  // P801 reads "12-345". The inner minus turns into a 0 and makes the value negative, so with 3
  // decimals the result is -120.345. Type X is described as A, and the date keeps its leading zero
  // in display.
  rt.buffers[Buffer::DIPX] = "12-34501022024AB-12XY";
  struct Case {
    const char* name;
    const char* text;
    double value;
    const char* display;
  } const cases[] = {
      {"P801", "DIPX$,00001,06,3,0,P801", -120.345, "-120.345"},
      {"P802", "DIPX$,00007,08,D,0,P802", 1022024, "01022024"},
      {"P803", "DIPX$,00015,02,A,0,P803", 0, "AB"},
      {"P804", "DIPX$,00017,03,N,0,P804", -12, "-12"},
      {"PA90", "DIPX$,00020,02,A,0,PA90", 0, "XY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldDescriptor d = descriptor_for(rt, c.name);
    EXPECT_EQ(d.text(), c.text);
    EXPECT_EQ(RepoRN(rt, d), c.value);
    EXPECT_EQ(RepoRF(rt, d), c.display);
  }
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ShortNameTest, UnknownNameIsReportedOnceAndReadsEmpty) {
  standard.write(inst, "P");
  rt.buffers[Buffer::DIPX] = std::string(15000, '1');
  for (int employee = 0; employee < 3; ++employee) {
    // The lookup repeats as if for three employees, yet the unknown name is reported only on the
    // first.
    const FieldDescriptor d = descriptor_for(rt, "P999");
    EXPECT_TRUE(d.empty());
    EXPECT_EQ(RepoR(rt, d), "");
    EXPECT_EQ(RepoRN(rt, d), 0);
    EXPECT_EQ(RepoRF(rt, d), "");
  }
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"ERRORE REPOSITORY: nome inesistente P999 0"});
  ui.shown.clear();
  EXPECT_TRUE(descriptor_for(rt, "C001").empty());
  EXPECT_TRUE(descriptor_for(rt, "C001").empty());
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"ERRORE REPOSITORY: lettera non trovata C"});
}

TEST_F(ShortNameTest, ScomponivoceSplitsAnItem) {
  standard.write(inst, "Q");
  std::string employee(15000, ' ');
  test::set_field(employee, "Q403", "A12300000000015000000012345000XYZ12");
  test::set_field(employee, "Q500", "B9");
  rt.buffers[Buffer::DIPX] = employee;

  // Index 3 reads Q403, which splits as 1 marker, 3 code, 13 quantity, 13 rate and 5
  // single-character flags, 35 characters in all.
  SCOMPONIVOCE(rt, 3);
  EXPECT_EQ(rt.item.marker, "A");
  EXPECT_EQ(rt.item.code, "123");
  EXPECT_EQ(rt.item.quantity, "0000000001500");
  EXPECT_EQ(rt.item.rate, "0000012345000");
  EXPECT_EQ(rt.item.flags, (std::array<std::string, 5>{"X", "Y", "Z", "1", "2"}));

  SCOMPONIVOCE(rt, 100);
  EXPECT_EQ(rt.item.marker, "B");
  EXPECT_EQ(rt.item.code, "9  ");
  EXPECT_EQ(rt.item.quantity, std::string(13, ' '));
  EXPECT_EQ(rt.item.flags[4], " ");

  // A short employee record: the item reads as what exists, blanks after it.
  rt.buffers[Buffer::DIPX] = employee.substr(0, 5073);
  SCOMPONIVOCE(rt, 3);
  EXPECT_EQ(rt.item.code, "12 ");
  EXPECT_EQ(rt.item.rate, std::string(13, ' '));
  EXPECT_TRUE(ui.shown.empty());

  // Index 0 names Q400, which does not exist. The message shows the letter and number apart, as "Q
  // 400", and the marker falls back to a blank.
  SCOMPONIVOCE(rt, 0);
  EXPECT_EQ(rt.item.marker, " ");
  EXPECT_EQ(ui.texts(), std::vector<std::string>{"ERRORE REPOSITORY: nome inesistente Q 400"});
}

}  // namespace
}  // namespace mbc
