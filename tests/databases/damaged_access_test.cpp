// Access files with one byte changed or cut short: every one is read whole or refused
// with error 3343 naming the file; none crashes, hangs or exhausts memory. The bytes
// are those that made earlier readers fault.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/dump_db.h"
#include "databases/database.h"
#include "databases/db_fixtures.h"
#include "databases/jet_file.h"
#include "foundation/errors.h"
#include "support/process.h"
#include "support/test_system.h"

namespace mbc::test {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& p) {
  return read_file(p);
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Every table and every row, as dump-db reads them.
std::vector<std::string> read_everything(const fs::path& file) {
  std::vector<std::string> out;
  auto db = db::Database::open(file);
  for (const auto& name : db->table_names()) {
    const db::TableInfo info = db->describe(name);
    out.push_back(name + ":" + std::to_string(info.columns.size()));
    db->for_each_row(name, [&](const std::vector<std::string>& row) {
      std::string line;
      for (const auto& c : row) line += c + ";";
      out.push_back(line);
    });
  }
  return out;
}

// The first table definition page after the catalogue's: the only user table of a
// file with one table.
std::size_t user_table_definition(const std::string& bytes, std::size_t page_size) {
  for (std::size_t p = 3; p * page_size < bytes.size(); ++p)
    if (bytes[p * page_size] == '\x02') return p;
  return 0;
}

// A sound history database of the fixture tables, its bytes and the page of its table's
// definition, in a folder of its own.
struct SoundHistory {
  SoundHistory() {
    write_jet_database(file, history_tables());
    bytes = bytes_of(file);
    tdef = user_table_definition(bytes, 4096);
  }
  // The file's bytes with byte `offset` of the table definition page set to `value`.
  std::string with_definition_byte(std::size_t offset, unsigned char value) const {
    std::string damaged = bytes;
    damaged[tdef * 4096 + offset] = static_cast<char>(value);
    return damaged;
  }

  ScratchDir dir;
  fs::path file = dir.path() / "VD202403.MDB";
  std::string bytes;
  std::size_t tdef = 0;
};

struct Damage {
  const char* what;
  std::size_t offset;  // in the user table's definition page, or in the file when absolute
  unsigned char value;
  bool absolute = false;
};

// A damaged file is refused with 3343 naming it, or (when the damage lies where
// nothing is read) read exactly as the sound file.
void expect_refused_or_intact(const fs::path& file, const std::vector<std::string>& sound) {
  try {
    EXPECT_EQ(read_everything(file), sound) << "read, but not as the sound file";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrDbUnrecognised) << e.description();
    EXPECT_NE(e.detail().find(file.string()), std::string::npos) << e.detail();
  }
}

TEST(DamagedAccess, OneByteInATableDefinition) {
  const SoundHistory history;
  ASSERT_NE(history.tdef, 0u);
  const auto sound = read_everything(history.file);
  const Damage cases[] = {
      // The physical index count: index entries far past the definition.
      {"index count 0x10", 52, 0x10},
      {"index count 0x80", 52, 0x80},
      {"index count 0xff", 52, 0xff},
      // The usage map's row: a map of no bytes, dereferenced by the scan.
      {"usage map row 0x10", 55, 0x10},
      {"usage map row 0x80", 55, 0x80},
      {"usage map row 0xff", 55, 0xff},
      // Column and logical index counts: gigabytes of definitions asked for.
      {"column count", 46, 0x73},
      {"logical index count", 49, 0x80},
      {"usage map page", 57, 0x7f},
      {"first column's type", 63 + 12, 0x10},
      {"first column's size", 63 + 23, 0x00},
      {"next definition page", 4, 0x55},
      {"page type", 0, 0x01},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = history.dir.path() / "DAMAGED.MDB";
    write_bytes(file, history.with_definition_byte(c.offset, c.value));
    expect_refused_or_intact(file, sound);
  }
}

TEST(DamagedAccess, CutOnAPageBoundaryIsDamagedNotEmpty) {
  const SoundHistory history;
  const std::string& bytes = history.bytes;
  const fs::path file = history.dir.path() / "CUT.MDB";
  for (std::size_t pages = bytes.size() / 4096 - 1; pages >= 3; --pages) {
    SCOPED_TRACE(pages);
    write_bytes(file, bytes.substr(0, pages * 4096));
    try {
      read_everything(file);
      ADD_FAILURE() << "a file cut to " << pages << " pages read as sound";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), kErrDbUnrecognised);
      EXPECT_NE(e.detail().find(file.string()), std::string::npos) << e.detail();
    }
  }
}

// dump-db, the support staff's first tool on a suspect file, names it as damaged and
// fails; it prints no listing or rows of it.
// What the system cannot read is an I/O error, not a damaged file: the pages of a folder
// opened in place of a file cannot be read.
TEST(DamagedAccess, UnreadablePagesAreAnIoError) {
  ScratchDir dir;
  try {
    db::JetFile file(dir.path(), "CARTELLA");
    FAIL() << "a folder read as an Access file";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), kErrDeviceIo) << e.description();
    EXPECT_NE(e.detail().find("CARTELLA"), std::string::npos) << e.detail();
  }
}

TEST(DamagedAccess, DumpDbNamesTheFileAndFails) {
  const SoundHistory history;
  ASSERT_NE(history.tdef, 0u);
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"index count", history.with_definition_byte(52, 0xff)},
      {"cut on a page boundary", history.bytes.substr(0, history.bytes.size() - 4096)},
  };
  const std::string table = db::Database::open(history.file)->table_names().at(0);
  const fs::path file = history.dir.path() / "DAMAGED.MDB";
  for (const auto& c : cases) {
    write_bytes(file, c.content);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{file.string()}, {file.string(), table}}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(args.size()) + " arguments");
      std::ostringstream out, err;
      EXPECT_EQ(run_dump_db(args, out, err), 1);
      EXPECT_EQ(out.str(), "");
      EXPECT_EQ(err.str().rfind(
                    "dump-db: Formato di database non riconosciuto (" + file.string() + ": ", 0),
                0u)
          << err.str();
    }
  }
}

// A refused file leaves no file open behind it: a long run over many damaged files
// must not run out of descriptors.
TEST(DamagedAccess, RefusedFilesLeaveNothingOpen) {
  const SoundHistory history;
  const std::string& bytes = history.bytes;
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"header", bytes.substr(0, 0x14) + '\x09' + bytes.substr(0x15)},
      {"cut short", bytes.substr(0, bytes.size() - 4096)},
      {"table definition", history.with_definition_byte(52, 0xff)},
      {"sqlite", std::string("SQLite format 3\0", 16) + std::string(5000, '\x01')},
  };
  const fs::path file = history.dir.path() / "DAMAGED.MDB";
  // Once, for what the reader opens for the life of the process (its /dev/null).
  write_bytes(file, cases[2].content);
  EXPECT_THROW(read_everything(file), RunTimeError);
  const std::size_t before = test::open_handles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(file, c.content);
    for (int i = 0; i < 20; ++i) EXPECT_THROW(read_everything(file), RunTimeError);
  }
  EXPECT_EQ(test::open_handles(), before);
}

// Bytes of a Jet 3 file written by a real engine: the property blobs of its catalogue,
// which the reader does not need (the tables read as in the sound file), and the
// catalogue's own definition.
TEST(DamagedAccess, Jet3CatalogueBytes) {
  const fs::path sample = fs::path(MBC_SAMPLES_DIR) / "testV1997.mdb";
  if (!fs::exists(sample)) GTEST_SKIP() << "the real Access files are not there: " << sample;
  ScratchDir dir;
  const std::string bytes = bytes_of(sample);
  const auto sound = read_everything(sample);
  const Damage cases[] = {
      {"property blob length", 92182, 0x40, true},
      {"property record length", 98371, 0xb8, true},
      {"catalogue column count", 2 * 2048 + 25, 0x40, true},
      {"catalogue usage map row", 2 * 2048 + 35, 0x30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = bytes;
    damaged[c.offset] = static_cast<char>(c.value);
    const fs::path file = dir.path() / "DAMAGED.MDB";
    write_bytes(file, damaged);
    expect_refused_or_intact(file, sound);
  }
}

}  // namespace
}  // namespace mbc::test
