#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "foundation/archive_files.h"
#include "foundation/errors.h"
#include "foundation/platform.h"
#include "foundation/records_read_ahead.h"
#include "foundation/runtime.h"
#include "support/fake_interaction.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/test_system.h"

namespace mbc {
namespace {

using test::read_file;

namespace fs = std::filesystem;

class ArchiveFilesTest : public ::testing::Test {
 protected:
  ArchiveFilesTest() : inst(temp.path().string()), rt(ui) {
    rt.settings.PERCORSOARCHIVI = inst.archives().string();
  }

  int error_of(const std::function<void()>& f) {
    try {
      f();
    } catch (const RunTimeError& e) {
      return e.number();
    }
    return 0;
  }

  // Removed last, once the run has closed its files (Windows keeps a folder whose
  // files are still open).
  test::TempDir temp{"mbc-archive"};
  test::Installation inst;
  test::FakeInteraction ui;
  Runtime rt;
};

TEST_F(ArchiveFilesTest, ReadsRecordsByNumberAndReportsTheEnd) {
  inst.declare_file(1, "PRIMO.DAT", 40);
  inst.declare_file(3, "TRE.DAT", 120);  // entry 3 covers bytes 159-237 of the catalogue
  for (int r = 1; r <= 5; ++r) inst.put_record(3, r, "RECORD" + std::to_string(r));
  EXPECT_EQ(FAIOPEN(rt, 3), 120);
  EXPECT_EQ(rt.files.buffer(3), std::string(120, ' '));
  EXPECT_TRUE(LEGGIREC(rt, 3, 5));  // bytes 481-600: the last whole record
  EXPECT_EQ(rt.files.buffer(3).substr(0, 7), "RECORD5");
  EXPECT_EQ(rt.files.buffer(3).size(), 120u);
  EXPECT_EQ(rt.files.slot(3).last_record, 5);
  EXPECT_FALSE(LEGGIREC(rt, 3, 6));
  EXPECT_EQ(rt.files.buffer(3), std::string(120, ' '));
  EXPECT_EQ(rt.trace.slot(rt.trace.index()), "LEGGIREC (3-6)");
}

// A record moved out (into DIPX$, say) leaves the archive readable: whatever the buffer
// it got in exchange held, even nothing, the next read finds a buffer of its length.
TEST_F(ArchiveFilesTest, MovedRecordLeavesTheArchiveReadable) {
  inst.declare_file(3, "TRE.DAT", 120);
  for (int r = 1; r <= 3; ++r) inst.put_record(3, r, "RECORD" + std::to_string(r));
  FAIOPEN(rt, 3);
  for (std::string held : {std::string(), std::string("SHORT"), std::string(500, 'x')}) {
    ASSERT_TRUE(LEGGIREC(rt, 3, 1));
    rt.files.move_record(3, held);
    EXPECT_EQ(held.substr(0, 7), "RECORD1");
    EXPECT_EQ(held.size(), 120u);
    EXPECT_TRUE(LEGGIREC(rt, 3, 2));
    EXPECT_EQ(rt.files.buffer(3).substr(0, 7), "RECORD2");
  }
}

TEST_F(ArchiveFilesTest, PartialLastRecordIsFilledWithBlanks) {
  inst.declare_file(4, "CORTO.DAT", 10);
  std::ofstream(inst.archives() / "CORTO.DAT", std::ios::binary) << "ABCDEFGHIJKLM";
  FAIOPEN(rt, 4);
  EXPECT_FALSE(LEGGIREC(rt, 4, 2));
  EXPECT_EQ(rt.files.buffer(4), "KLM       ");
}

TEST_F(ArchiveFilesTest, RecordsInFileCountsWholeRecordsOfAnOpenArchive) {
  inst.declare_file(4, "CORTO.DAT", 10);
  std::ofstream(inst.archives() / "CORTO.DAT", std::ios::binary) << "ABCDEFGHIJKLM";
  EXPECT_EQ(records_in_file(rt, 4), 0);  // not open
  FAIOPEN(rt, 4);
  EXPECT_EQ(records_in_file(rt, 4), 1);  // the short second record does not count
  std::ofstream(inst.archives() / "CORTO.DAT", std::ios::binary | std::ios::app) << "1234567";
  EXPECT_EQ(records_in_file(rt, 4), 2);  // what the file holds now
}

// Records read ahead in the run's order give what the run's own reads give: the record
// asked at its position, a short last record, one past the end; a position skipped, or a
// record other than the one listed, is read by the run itself.
TEST_F(ArchiveFilesTest, RecordsReadAheadGiveWhatReadingGives) {
  inst.declare_file(9, "AVANTI.DAT", 10);
  std::ofstream(inst.archives() / "AVANTI.DAT", std::ios::binary)
      << "AAAAAAAAA1BBBBBBBBB2CCCCCCCCC3DDDDDDDDD4EEEEEEEEE5FFF";
  FAIOPEN(rt, 9);
  {
    auto ahead = RecordsReadAhead::start(-1, nullptr, 10, {1});
    EXPECT_EQ(ahead, nullptr);  // nothing to read through
  }
  auto direct = [&](long r) {
    const bool whole = LEGGIREC(rt, 9, r);
    return std::pair(whole, rt.files.buffer(9));
  };
  // A record number the list cannot give (0) is left to the run; the rest still come.
  const std::vector<long> listed = {2, 0, 5, 1, 6, 9, 3, 4};
  {
    auto ahead = read_records_ahead(rt, 9, listed);
    ASSERT_NE(ahead, nullptr);
    auto* first = ahead->take(0, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bytes, "BBBBBBBBB2");
    EXPECT_EQ(ahead->take(1, 4), nullptr);  // not the record listed there
    auto* third = ahead->take(2, 5);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->bytes, "EEEEEEEEE5");
  }
  auto ahead = read_records_ahead(rt, 9, listed);
  ASSERT_NE(ahead, nullptr);
  const struct {
    std::size_t position;
    long record;
  } asked[] = {{0, 2}, {3, 1}, {4, 6}, {5, 9}, {6, 4}, {7, 4}};  // 2 skipped, 6 not listed
  for (const auto& a : asked) {
    SCOPED_TRACE(a.record);
    const bool whole = LEGGIREC(rt, 9, a.record, ahead.get(), a.position);
    const std::string got = rt.files.buffer(9);
    EXPECT_EQ(rt.trace.slot(rt.trace.index()), "LEGGIREC (9-" + std::to_string(a.record) + ")");
    EXPECT_EQ(rt.files.slot(9).last_record, a.record);
    EXPECT_EQ(std::pair(whole, got), direct(a.record));
  }
  // Another file's slot is read directly, whatever was read ahead.
  inst.declare_file(10, "ALTRO.DAT", 10);
  std::ofstream(inst.archives() / "ALTRO.DAT", std::ios::binary) << "ZZZZZZZZZ1";
  FAIOPEN(rt, 10);
  auto again = read_records_ahead(rt, 9, {1});
  EXPECT_TRUE(LEGGIREC(rt, 10, 1, again.get(), 0));
  EXPECT_EQ(rt.files.buffer(10), "ZZZZZZZZZ1");
}

TEST_F(ArchiveFilesTest, NameTemplates) {
  inst.declare_file(5, "PLAIN.DAT", 10);
  inst.declare_file(6, "D###.DAT", 10);
  inst.declare_file(7, "!:\\ARCH.DAT", 10);
  inst.declare_file(8, "TASK$$.DAT", 10);
  bool folder = true;
  EXPECT_EQ(DAMMIFILE(rt, 5, folder), inst.archives().string() + "\\PLAIN.DAT");

  rt.settings.DITTAOPEN = "7";
  EXPECT_EQ(DAMMIFILE(rt, 6, folder), inst.archives().string() + "\\D007.DAT");
  EXPECT_EQ(rt.settings.DITTAOPEN, "");
  rt.settings.DITTAOPEN = "1234";
  EXPECT_EQ(DAMMIFILE(rt, 6, folder), inst.archives().string() + "\\D234.DAT");

  // A whole path ("!:\\..."): no drive is ever set for it, so it is refused.
  rt.settings.UNITAOPEN = "B:";
  EXPECT_EQ(error_of([&] { DAMMIFILE(rt, 7, folder); }), kErrBadFileName);

  folder = false;
  EXPECT_EQ(DAMMIFILE(rt, 8, folder), "TASK$$.DAT");  // no task file: the marker stays
  rt.settings.NUMEROTASK = "07";
  EXPECT_EQ(DAMMIFILE(rt, 8, folder), "TASK07.DAT");
  EXPECT_EQ(rt.trace.slot(rt.trace.index()), "DAMMIFILE$ (8)");
}

TEST_F(ArchiveFilesTest, MissingNamingValueEndsTheProgramWithItsMessage) {
  inst.declare_file(10, "D###.DAT", 10);
  inst.declare_file(11, "A**.DAT", 10);
  inst.declare_file(12, "R@@.DAT", 10);
  inst.declare_file(13, "P%%.DAT", 10);
  const struct {
    int file;
    const char* message;
  } cases[] = {
      {10, "ERRORE OPEN FILE - MANCA DITTAOPEN 10"},
      {11, "ERRORE OPEN - MANCA ANNO - CSTR(NUMEROBASE)"},
      {12, "ERRORE OPEN - MANCA REGIONE - CSTR(NUMEROBASE)"},
      {13, "ERRORE OPEN - MANCA PROVINCIA - CSTR(NUMEROBASE)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ui.shown.clear();
    bool folder = true;
    EXPECT_THROW(DAMMIFILE(rt, c.file, folder), ProgramEnd);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, c.message);
    EXPECT_EQ(ui.shown[0].style, kStyleOk);
  }
}

TEST_F(ArchiveFilesTest, BadInputGivesTheRunTimeError) {
  EXPECT_EQ(error_of([&] { FAIOPEN(rt, 1); }), kErrFileNotFound);  // no VDBASE.DAT yet
  inst.declare_file(1, "UNO.DAT", 10);
  inst.declare_file(2, "MANCA.DAT", 10);
  inst.put_catalogue_entry(3, "   ZERO.DAT                     00000");
  inst.put_catalogue_entry(4, "   LETTERE.DAT                  ABCDE");
  inst.put_record(1, 1, "X");
  EXPECT_EQ(error_of([&] { FAIOPEN(rt, 2); }), kErrFileNotFound);
  EXPECT_EQ(error_of([&] { FAIOPEN(rt, 3); }), kErrBadRecordLength);
  EXPECT_EQ(error_of([&] { FAIOPEN(rt, 4); }), kErrBadRecordLength);
  EXPECT_EQ(error_of([&] { FAIOPEN(rt, 9); }), kErrFileNotFound);  // beyond the catalogue
  EXPECT_EQ(error_of([&] { FAIOPEN(rt, 601); }), kErrSubscript);
  EXPECT_EQ(error_of([&] { LEGGIREC(rt, -1, 1); }), kErrSubscript);
  EXPECT_EQ(FAIOPEN(rt, 0), 0);
  EXPECT_EQ(FAIOPEN(rt, -3), 0);

  FAIOPEN(rt, 1);
  rt.files.buffer(1) = "SHORT";
  EXPECT_EQ(error_of([&] { LEGGIREC(rt, 1, 1); }), kErrBadRecordLength);
  rt.files.buffer(1) = std::string(10, ' ');
  EXPECT_EQ(error_of([&] { SCRIVIREC(rt, 1, 1, "TOO LONG FOR IT"); }), kErrBadRecordLength);
}

TEST_F(ArchiveFilesTest, WritesOnlyTheRecordAndOnlyWhenOpenedForWriting) {
  inst.declare_file(138, "CONTAT.DAT", 8);
  for (int r = 1; r <= 3; ++r) inst.put_record(138, r, "REC" + std::to_string(r) + "ABCD");
  const std::string before = read_file(inst.archives() / "CONTAT.DAT");

  FAIOPEN(rt, 138);
  EXPECT_EQ(error_of([&] { SCRIVIREC(rt, 138, 2, "XXXXXXXX"); }), kErrPathFileAccess);
  EXPECT_EQ(read_file(inst.archives() / "CONTAT.DAT"), before);

  FAIOPEN(rt, 138, OpenMode::kReadWrite);
  LEGGIREC(rt, 138, 2);
  rt.files.buffer(138).replace(0, 3, "NEW");
  SCRIVIREC(rt, 138, 2);
  CHIUDIFILE(rt, 138);
  std::string expected = before;
  expected.replace(8, 3, "NEW");
  EXPECT_EQ(read_file(inst.archives() / "CONTAT.DAT"), expected);
  EXPECT_EQ(rt.files.buffer(138).substr(0, 3), "NEW");  // the buffer outlives the close
  CHIUDIFILE(rt, 138);                                  // closing a closed slot does nothing
}

TEST_F(ArchiveFilesTest, NamesFromWindowsAreFoundWithoutRegardToCase) {
  inst.declare_file(1, "VdDitte.Dat", 10);
  fs::rename(inst.archives() / "VDBASE.DAT", inst.archives() / "vdbase.dat");
  std::ofstream(inst.archives() / "VDDITTE.DAT", std::ios::binary) << "0123456789";
  FAIOPEN(rt, 1);
  LEGGIREC(rt, 1, 1);
  EXPECT_EQ(rt.files.buffer(1), "0123456789");
}

// The catalogue is Windows-1252; a folder copied to this system names its files in
// UTF-8, in any case, accented capitals included.
TEST_F(ArchiveFilesTest, CatalogueNamesWithAccentsAreFoundInUtf8Folders) {
  inst.declare_file(7, "CITT\xC0.DAT", 6);  // CITTÀ.DAT
  inst.declare_file(8, "PER\xD2.DAT", 6);   // PERÒ.DAT
  std::ofstream(inst.archives() / "CITT\xC3\x80.DAT", std::ios::binary) << "SETTE!";
  std::ofstream(inst.archives() / "per\xC3\xB2.dat", std::ios::binary) << "OTTO!!";
  FAIOPEN(rt, 7);
  LEGGIREC(rt, 7, 1);
  EXPECT_EQ(rt.files.buffer(7), "SETTE!");
  FAIOPEN(rt, 8);
  LEGGIREC(rt, 8, 1);
  EXPECT_EQ(rt.files.buffer(8), "OTTO!!");
}

// A text line ends at CR LF, at LF, and at a lone CR.
TEST_F(ArchiveFilesTest, LineInputEndsALineAtEveryLineEnd) {
  inst.declare_file(364, "SCORP.TXT", 0);
  std::ofstream(inst.archives() / "SCORP.TXT", std::ios::binary) << "UNO\rDUE\r\nTRE\nQUATTRO\r";
  FAIOPENIO(rt, 364, TextMode::kInput);
  std::vector<std::string> lines;
  for (std::string line; LINEINPUT(rt, 364, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"UNO", "DUE", "TRE", "QUATTRO"}));
}

// The run-time's number, the system's reason in Italian, the path.
TEST_F(ArchiveFilesTest, OpenErrorsSayWhatTheSystemSaid) {
  inst.declare_file(1, "UNO.DAT", 10);
  inst.declare_file(2, "UNO.DAT/DENTRO.DAT", 10);
  inst.declare_file(3, "MANCA.DAT", 10);
  inst.put_record(1, 1, "X");
  auto description_of = [&](int file) {
    try {
      FAIOPEN(rt, file);
    } catch (const RunTimeError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
    return std::string();
  };
  const std::string a = inst.archives().string();
  EXPECT_EQ(description_of(2), "53 Non \xE8 una cartella (" + a + "/UNO.DAT/DENTRO.DAT)");
  EXPECT_EQ(description_of(3), "53 Impossibile trovare il file (" + a + "/MANCA.DAT)");
}

// The catalogue names files inside the archives folder only: a name that climbs out of
// it, or a whole path, is refused naming the entry, and nothing is read or written
// through it.
TEST_F(ArchiveFilesTest, CatalogueNamesOutsideTheArchivesFolderAreRefused) {
  const fs::path outside = inst.root() / "outside";
  fs::create_directories(outside);
  fs::create_directories(inst.archives() / "SUB");
  std::ofstream(outside / "VICTIM.DAT", std::ios::binary) << "SECRET-DATA-0123456789";
  std::ofstream(inst.archives() / "SUB" / "IN.DAT", std::ios::binary) << "INSIDE!!!!";
  std::ofstream(inst.archives() / "A..B.DAT", std::ios::binary) << "DOTS......";
  struct Case {
    const char* name;
    bool refused;
  };
  const Case cases[] = {
      {"..\\outside\\VICTIM.DAT", true},
      {"SUB\\..\\..\\outside\\VICTIM.DAT", true},
      {"..", true},
      {"!:\\outside\\VICTIM.DAT", true},
      {"SUB\\..\\SUB\\IN.DAT", false},
      {"A..B.DAT", false},
  };
  int number = 138;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inst.put_catalogue_entry(
        number,
        std::string("   ") + c.name + std::string(29 - std::string(c.name).size(), ' ') + "00010");
    std::string said;
    try {
      FAIOPEN(rt, number, OpenMode::kReadWrite);
      SCRIVIREC(rt, number, 1, "OVERWRITE!");
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrBadFileName);
      said = e.description();
    }
    EXPECT_EQ(!said.empty(), c.refused);
    if (c.refused) {
      EXPECT_NE(said.find("voce " + std::to_string(number) + ": \"" + c.name + "\""),
                std::string::npos)
          << said;
    }
    CHIUDIFILE(rt, 0);
    ++number;
  }
  EXPECT_EQ(read_file(outside / "VICTIM.DAT"), "SECRET-DATA-0123456789");
  EXPECT_EQ(read_file(inst.archives() / "SUB" / "IN.DAT"), "OVERWRITE!");
  EXPECT_EQ(read_file(inst.archives() / "A..B.DAT"), "OVERWRITE!");
}

// Reads of one file fail as a failing disk makes them fail; every other file reads.
class FailingReads {
 public:
  explicit FailingReads(const fs::path& file) {
    failing_ = platform::identity_of(file);
    platform::set_read_fault(&fail);
  }
  ~FailingReads() { platform::set_read_fault(nullptr); }
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;

 private:
  static int fail(platform::NativeHandle h, long long, std::size_t) {
    return platform::identity_of(h) == failing_ ? EIO : 0;
  }
  static inline platform::FileIdentity failing_;
};

// A read the system fails is not a missing record: error 57 naming the file, whether
// the record is read directly, after a read ahead, or is the catalogue's entry.
TEST_F(ArchiveFilesTest, AFailedReadIsAnIoErrorNamingTheFile) {
  inst.declare_file(9, "NOVE.DAT", 10);
  inst.declare_file(10, "DIECI.DAT", 10);
  for (int r = 1; r <= 5; ++r) {
    inst.put_record(9, r, "NINE" + std::to_string(r));
    inst.put_record(10, r, "TEN" + std::to_string(r));
  }
  FAIOPEN(rt, 9);
  FAIOPEN(rt, 10);
  auto error_text = [&](const std::function<void()>& f) {
    try {
      f();
    } catch (const RunTimeError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
    return std::string("no error");
  };
  const std::string nine = (inst.archives() / "NOVE.DAT").string();
  {
    FailingReads failing(inst.archives() / "NOVE.DAT");
    EXPECT_EQ(error_text([&] { LEGGIREC(rt, 9, 2); }),
              "57 Errore di I/O sulla periferica (" + nine + ", record 2)");
    auto ahead = read_records_ahead(rt, 9, {1, 2});
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(error_text([&] { LEGGIREC(rt, 9, 1, ahead.get(), 0); }),
              "57 Errore di I/O sulla periferica (" + nine + ", record 1)");
    EXPECT_TRUE(LEGGIREC(rt, 10, 3));  // another file reads as before
  }
  EXPECT_TRUE(LEGGIREC(rt, 9, 2));
  {
    FailingReads failing(inst.archives() / "VDBASE.DAT");
    EXPECT_EQ(error_of([&] { FAIOPEN(rt, 10); }), kErrDeviceIo);
  }
}

// A folder, a FIFO or a device where an archive should be: an error naming it, at
// once; the FIFO with no writer would have kept the open waiting.
TEST_F(ArchiveFilesTest, OnlyARegularFileIsOpenedAsAnArchive) {
  inst.declare_file(1, "CARTELLA.DAT", 10);
  inst.declare_file(2, "CODA.DAT", 10);
  inst.declare_file(3, "NULLA.DAT", 10);
  fs::create_directory(inst.archives() / "CARTELLA.DAT");
  const fs::path fifo = inst.archives() / "CODA.DAT";
  if (!test::make_fifo(fifo)) GTEST_SKIP() << "no FIFOs in this system's folders";
  if (!test::make_link(test::null_device(), inst.archives() / "NULLA.DAT"))
    GTEST_SKIP() << "no symbolic links for this user";
  auto description_of = [&](int file, OpenMode mode) {
    try {
      FAIOPEN(rt, file, mode);
    } catch (const RunTimeError& e) {
      return std::to_string(e.number()) + " " + e.description();
    }
    return std::string("opened");
  };
  const std::string a = inst.archives().string();
  EXPECT_EQ(description_of(1, OpenMode::kRead), "75 \xC8 una cartella (" + a + "/CARTELLA.DAT)");
  auto opening = std::async(std::launch::async, [&] { return description_of(2, OpenMode::kRead); });
  if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the waiting open go, so that the test ends.
    ADD_FAILURE() << "the open waited on the FIFO";
    std::ofstream writer(fifo);
    opening.wait();
  } else {
    EXPECT_EQ(opening.get(),
              "75 Non \xE8 un file: \xE8 una periferica o una coda (" + a + "/CODA.DAT)");
  }
  EXPECT_EQ(description_of(3, OpenMode::kRead),
            "75 Non \xE8 un file: \xE8 una periferica o una coda (" + a + "/NULLA.DAT)");
  // Written in place only when it is the file itself, never through a link.
  inst.declare_file(4, "VERO.DAT", 10);
  inst.put_record(4, 1, "X");
  ASSERT_TRUE(test::make_link(inst.archives() / "VERO.DAT", inst.archives() / "LINK.DAT"));
  inst.declare_file(5, "LINK.DAT", 10);
  EXPECT_EQ(description_of(5, OpenMode::kRead), "opened");
  EXPECT_EQ(description_of(5, OpenMode::kReadWrite),
            "75 \xC8 un collegamento, non un file: non si scrive (" + a + "/LINK.DAT)");
}

// An archive cut under the run: a record short of the size it had when it was opened
// stops the run, as does a look at the open files when a company's file is committed.
// A record past that size is missing, as before.
TEST_F(ArchiveFilesTest, AnArchiveCutUnderTheRunIsAnError) {
  inst.declare_file(9, "NOVE.DAT", 10);
  for (int r = 1; r <= 5; ++r) inst.put_record(9, r, "NINE" + std::to_string(r));
  FAIOPEN(rt, 9);
  EXPECT_FALSE(LEGGIREC(rt, 9, 6));
  check_archives_not_shortened(rt);
  fs::resize_file(inst.archives() / "NOVE.DAT", 25);
  EXPECT_TRUE(LEGGIREC(rt, 9, 2));
  EXPECT_EQ(error_of([&] { LEGGIREC(rt, 9, 3); }), kErrDeviceIo);
  EXPECT_EQ(error_of([&] { LEGGIREC(rt, 9, 4); }), kErrDeviceIo);
  EXPECT_FALSE(LEGGIREC(rt, 9, 6));
  EXPECT_EQ(error_of([&] { check_archives_not_shortened(rt); }), kErrDeviceIo);
  // A file replaced by another under its name is not the one open: it reads on.
  FAIOPEN(rt, 9);
  inst.put_record(9, 9, "LATER");  // grows: nothing wrong
  check_archives_not_shortened(rt);
  fs::rename(inst.archives() / "NOVE.DAT", inst.archives() / "OLD.DAT");
  std::ofstream(inst.archives() / "NOVE.DAT", std::ios::binary) << "SHORT";
  EXPECT_TRUE(LEGGIREC(rt, 9, 2));
  check_archives_not_shortened(rt);
}

}  // namespace
}  // namespace mbc
