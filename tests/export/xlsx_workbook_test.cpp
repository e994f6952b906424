#include "export/xlsx_workbook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "export/column_map.h"
#include "export/output_file.h"
#include "foundation/errors.h"
#include "foundation/platform.h"
#include "support/fake_interaction.h"
#include "support/process.h"
#include "support/test_system.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using Kind = TypedCell::Kind;

// How every kind of column reads a field; what does not read as its type stays the text
// the file shows, so nothing is lost.
TEST(TypedCell, EveryTypeAndWhatFallsBackToText) {
  const struct {
    const char* field;
    CellType type;
    bool comma;
    Kind kind;
    double number;     // for kNumber
    const char* text;  // for kString, UTF-8
  } cases[] = {
      {"", CellType::kAmount2, true, Kind::kNone, 0, ""},
      {"0001", CellType::kCode, true, Kind::kString, 0, "0001"},
      {"01234560157", CellType::kCode, true, Kind::kString, 0, "01234560157"},
      {"=1+1", CellType::kText, true, Kind::kString, 0, "=1+1"},  // a text, never a formula
      {"CITT\xC0", CellType::kText, true, Kind::kString, 0, "CITT\xC3\x80"},
      {"01032006", CellType::kDate, true, Kind::kNumber, 38777, ""},
      {"12/12/2025", CellType::kDate, true, Kind::kNumber, 46003, ""},
      // Day first, whether or not the day could be a month.
      {"25/03/2026", CellType::kDate, true, Kind::kNumber, 46106, ""},
      {"05/11/2026", CellType::kDate, true, Kind::kNumber, 46331, ""},
      {"13032026", CellType::kDate, true, Kind::kNumber, 46094, ""},
      {"31/12/2025", CellType::kDate, true, Kind::kNumber, 46022, ""},
      {"03/25/2026", CellType::kDate, true, Kind::kString, 0, "03/25/2026"},
      {"01031900", CellType::kDate, true, Kind::kNumber, 61, ""},
      {"28021900", CellType::kDate, true, Kind::kString, 0, "28021900"},  // before the serials
      {"00000000", CellType::kDate, true, Kind::kString, 0, "00000000"},
      {"31022024", CellType::kDate, true, Kind::kString, 0, "31022024"},
      {"29022024", CellType::kDate, true, Kind::kNumber, 45351, ""},
      {"1/3/2006", CellType::kDate, true, Kind::kString, 0, "1/3/2006"},
      {"11/2026", CellType::kMonth, true, Kind::kNumber, 46327, ""},
      {"13/2026", CellType::kMonth, true, Kind::kString, 0, "13/2026"},
      {"21", CellType::kInteger, true, Kind::kNumber, 21, ""},
      {"2,5", CellType::kInteger, true, Kind::kString, 0, "2,5"},
      // A whole number through the amount mask (the net pay's digits).
      {"1,00", CellType::kInteger, true, Kind::kNumber, 1, ""},
      {"12.00", CellType::kInteger, false, Kind::kNumber, 12, ""},
      {"1,", CellType::kInteger, true, Kind::kString, 0, "1,"},
      // The archive's padding is not part of a text, nor of a number.
      {"ROSSI MARIO ", CellType::kText, true, Kind::kString, 0, "ROSSI MARIO"},
      {"  A B  ", CellType::kCode, true, Kind::kString, 0, "  A B"},
      {"   ", CellType::kText, true, Kind::kNone, 0, ""},
      {"12,50 ", CellType::kAmount2, true, Kind::kNumber, 12.5, ""},
      {"1764,00", CellType::kAmount2, true, Kind::kNumber, 1764, ""},
      {"-0,45", CellType::kAmount2, true, Kind::kNumber, -0.45, ""},
      {"1764.00", CellType::kAmount2, false, Kind::kNumber, 1764, ""},
      {"1764.00", CellType::kAmount2, true, Kind::kString, 0, "1764.00"},  // not this file's
      {"0,09190", CellType::kAmount5, true, Kind::kNumber, 0.0919, ""},
      {"1651,1200", CellType::kAmount4, true, Kind::kNumber, 1651.12, ""},
      {"MM 01 02", CellType::kAmount2, true, Kind::kString, 0, "MM 01 02"},
      {"12,", CellType::kAmount2, true, Kind::kString, 0, "12,"},
      {",5", CellType::kAmount2, true, Kind::kString, 0, ",5"},
      {"08:00", CellType::kDuration, true, Kind::kNumber, 480.0 / 1440, ""},
      {"168:30", CellType::kDuration, true, Kind::kNumber, (168 * 60 + 30) / 1440.0, ""},
      {"8:75", CellType::kDuration, true, Kind::kString, 0, "8:75"},
      {"F", CellType::kDurationOrText, true, Kind::kString, 0, "F"},
      {"02:00", CellType::kDurationOrText, true, Kind::kNumber, 120.0 / 1440, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const TypedCell cell = typed_cell(c.field, c.type, c.comma);
    EXPECT_EQ(cell.kind, c.kind);
    if (c.kind == Kind::kNumber) {
      EXPECT_DOUBLE_EQ(cell.number, c.number);
      EXPECT_EQ(cell.format, c.type);
    }
    if (c.kind == Kind::kString) {
      EXPECT_EQ(cell.text, c.text);
    }
  }
  // A code keeps the text format in the sheet, so that editing it keeps its zeros.
  EXPECT_EQ(typed_cell("0001", CellType::kCode, true).format, CellType::kCode);
}

// Titles from the file's labels: a label that another column has, or none, gives the
// map's own title, never a numbered copy.
TEST(WorkbookTitles, LabelsThatClashOrLackGiveTheMapsTitle) {
  const ColumnMap& map = column_map(false);
  std::vector<std::string> line(504);
  auto at_title = [&](const char* map_title) -> std::string& {
    for (const ColumnEntry& e : map.columns)
      if (e.workbook_title == map_title)
        return line[static_cast<std::size_t>(e.title_position - 1)];
    ADD_FAILURE() << map_title;
    return line[0];
  };
  at_title("ELEMENTO PAGA 1") = "IND. FUNZIONE ";
  at_title("ELEMENTO PAGA 2") = "IND. FUNZIONE";  // the same label twice
  at_title("ELEMENTO PAGA 3") = "TOTALE";         // a title of another column
  at_title("IMPONIBILE CONTRIBUTI") = "IMPONIBILE FAP";
  at_title("IMPONIBILE FONDO") = "IMPONIBILE CTR.";
  at_title("IMPONIBILE ALTRO FAP") = "IMPONIBILE FAP";  // as the first pair
  at_title("IMPONIBILE GESCAL") = "IMPONIBILE CTR.";
  at_title("RIT. GESCAL") = "RIT. GESCAL";  // its own title
  at_title("RIT. SSN") = "RIT. ";           // no label
  at_title("IMPONIBILE SSN") = "IMPONIBILE CONG.SSN";
  std::vector<std::string_view> views(line.begin(), line.end());
  const auto titles = workbook_titles(map, views);
  ASSERT_EQ(titles.size(), static_cast<std::size_t>(map.workbook_columns));
  auto title_of = [&](const char* map_title) {
    for (const ColumnEntry& e : map.columns)
      if (e.workbook_title == map_title) return titles[static_cast<std::size_t>(e.workbook_column)];
    return std::string("?");
  };
  EXPECT_EQ(title_of("ELEMENTO PAGA 1"), "IND. FUNZIONE");
  EXPECT_EQ(title_of("ELEMENTO PAGA 2"), "ELEMENTO PAGA 2");
  EXPECT_EQ(title_of("ELEMENTO PAGA 3"), "ELEMENTO PAGA 3");
  EXPECT_EQ(title_of("ELEMENTO PAGA 4"), "ELEMENTO PAGA 4");
  EXPECT_EQ(title_of("TOTALE"), "TOTALE");
  EXPECT_EQ(title_of("IMPONIBILE CONTRIBUTI"), "IMPONIBILE FAP");
  EXPECT_EQ(title_of("IMPONIBILE FONDO"), "IMPONIBILE CTR.");
  EXPECT_EQ(title_of("IMPONIBILE ALTRO FAP"), "IMPONIBILE ALTRO FAP");
  EXPECT_EQ(title_of("IMPONIBILE GESCAL"), "IMPONIBILE GESCAL");
  EXPECT_EQ(title_of("RIT. GESCAL"), "RIT. GESCAL");
  EXPECT_EQ(title_of("RIT. SSN"), "RIT. SSN");
  EXPECT_EQ(title_of("IMPONIBILE SSN"), "IMPONIBILE CONG.SSN");
  std::set<std::string> unique(titles.begin(), titles.end());
  EXPECT_EQ(unique.size(), titles.size());
  for (const auto& t : titles) EXPECT_EQ(t.find(" (2)"), std::string::npos) << t;
}

TEST(ColumnWidth, FittedToTitleOrValueWithinBounds) {
  EXPECT_EQ(column_width(0, 0), kNarrowest);
  EXPECT_EQ(column_width(2, 1), kNarrowest);
  EXPECT_EQ(column_width(200, 0), kWidest);
  EXPECT_EQ(column_width(0, 300), kWidest);
  // The longer of the two decides: the bold title with the filter's button, the value.
  EXPECT_GT(column_width(15, 0), 15.0);
  EXPECT_GT(column_width(5, 29), 29.0);
  EXPECT_GT(column_width(5, 29), column_width(5, 20));
}

TEST(ColumnPart, TwoValuesOfOneColumn) {
  EXPECT_EQ(column_part("11/2020 03", ColumnPart::kFirst), "11/2020");
  EXPECT_EQ(column_part("11/2020 03", ColumnPart::kSecond), "03");
  EXPECT_EQ(column_part("0,00", ColumnPart::kFirst), "0,00");
  EXPECT_EQ(column_part("0,00", ColumnPart::kSecond), "");
  EXPECT_EQ(column_part("a b c", ColumnPart::kWhole), "a b c");
}

TEST(LegendEntries, FiveToATextAndPaddedDescriptions) {
  auto entry = [](const std::string& code, const std::string& description) {
    return code + " " + (description + std::string(22, ' ')).substr(0, 22) + " ";
  };
  std::string six;
  for (int i = 1; i <= 5; ++i)
    six += entry(std::to_string(i), "GIUSTIFICATIVO " + std::to_string(i));
  six += " " + entry("106", "UNA DESCRIZIONE PIU' LUNGA DI 22") + "  ";
  const auto got = legend_entries(six);
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"1", "GIUSTIFICATIVO 1"}));
  EXPECT_EQ(got[5], (std::pair<std::string, std::string>{"106", "UNA DESCRIZIONE PIU' L"}));

  EXPECT_TRUE(legend_entries("   ").empty());  // the extra-month payslip
  EXPECT_TRUE(legend_entries("").empty());
  EXPECT_EQ(legend_entries(entry("7", "Permesso retribuito") + "   ").size(), 1u);
  EXPECT_TRUE(legend_entries("7 troppo corta").empty());
}

TEST(ColumnMap, LettersAndShapesOfBothKinds) {
  EXPECT_EQ(column_letters(0), "A");
  EXPECT_EQ(column_letters(25), "Z");
  EXPECT_EQ(column_letters(26), "AA");
  EXPECT_EQ(column_letters(16383), "XFD");
  for (const bool summary : {false, true}) {
    const ColumnMap& m = column_map(summary);
    EXPECT_EQ(m.row_fields, 2304);  // the title line's 504 and the 1,800 body fields
    EXPECT_EQ(m.count_position, summary ? 41 : 40);
    int expected = 0;
    for (const ColumnEntry& e : m.columns) {
      if (e.type == CellType::kEmpty) {
        EXPECT_EQ(e.workbook_column, -1);
        continue;
      }
      EXPECT_EQ(e.workbook_column, expected++) << e.workbook_title;
      EXPECT_FALSE(e.workbook_title.empty()) << e.position;
    }
    EXPECT_EQ(m.workbook_columns, expected);
  }
}

class WorkbookFileTest : public ::testing::Test {
 protected:
  WorkbookFileTest() : dir(test::make_temp_dir("mbc-workbook")) {}
  ~WorkbookFileTest() override { fs::remove_all(dir); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // A text file of the individual shape: the titles and one row.
  void write_rows(OutputFile& f) {
    f.write_line(std::string(504, ';'));
    std::string row = "0001;" + std::string(38, ';') + "1;VOCE;1,00;;;;;" +
                      std::string(299 * 6 + 60 + 403 + 1, ';');
    f.write_line(row);
  }
  fs::path dir;
  test::FakeInteraction ui;
};

// The format decides which files appear; however they appear, the folder is synced
// once they are all in it, so that their names outlive a power cut.
TEST_F(WorkbookFileTest, TheFormatDecidesWhichFilesAppear) {
  const struct {
    OutputFormat format;
    bool background;  // the text file committed on a thread of its own
    std::vector<std::string> files;
  } cases[] = {
      {OutputFormat::kTxt, false, {"CEDO001112026.TXT"}},
      {OutputFormat::kTxt, true, {"CEDO001112026.TXT"}},
      {OutputFormat::kXlsx, false, {"CEDO001112026.xlsx"}},
      {OutputFormat::kBoth, false, {"CEDO001112026.TXT", "CEDO001112026.xlsx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format) * 2 + (c.background ? 1 : 0));
    for (const auto& n : names()) fs::remove(dir / n);
    ExportOptions opts;
    opts.output_format = c.format;
    std::vector<std::pair<fs::path, std::vector<std::string>>> synced;  // folder, its files
    {
      OutputFile f(ui, dir / "CEDO001112026.TXT");
      f.follow_format(opts);
      f.sync_folder_with([&](const fs::path& folder) { synced.emplace_back(folder, names()); });
      write_rows(f);
      if (c.background) {
        f.start_commit();
        f.settle();
      } else {
        f.commit();
      }
      EXPECT_EQ(synced,
                (std::vector<std::pair<fs::path, std::vector<std::string>>>{{dir, c.files}}));
      std::vector<std::string> written;
      for (const auto& p : f.written()) written.push_back(p.filename().string());
      std::sort(written.begin(), written.end());
      EXPECT_EQ(written, c.files);
    }
    EXPECT_EQ(names(), c.files);  // no temporary file left behind
    EXPECT_TRUE(ui.shown.empty());
  }
}

// The workbook cannot be created (a full disk): abandoning leaves the files of an
// earlier run as they were, and no temporary file.
TEST_F(WorkbookFileTest, AFailedWorkbookAbandonedKeepsTheEarlierFiles) {
  std::ofstream(dir / "CEDO002112026.TXT") << "previous run";
  std::ofstream(dir / "CEDO002112026.xlsx") << "previous workbook";
  auto no_workbook = [](const fs::path& p) -> std::FILE* {
    if (p.filename().string().find(".xlsx") != std::string::npos) {
      errno = ENOSPC;
      return nullptr;
    }
    return platform::create_new(p);
  };
  ui.answers = {false};
  ExportOptions opts;
  opts.output_format = OutputFormat::kBoth;
  try {
    OutputFile f(ui, dir / "CEDO002112026.TXT", no_workbook);
    f.follow_format(opts);
    write_rows(f);
    f.commit();
    FAIL() << "abandoning ends the run";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text.rfind("Errore di scrittura del file CEDO002112026.xlsx: ", 0), 0u)
      << ui.shown[0].text;
  EXPECT_EQ(test::read_file(dir / "CEDO002112026.TXT"), "previous run");
  EXPECT_EQ(test::read_file(dir / "CEDO002112026.xlsx"), "previous workbook");
  EXPECT_EQ(names(), (std::vector<std::string>{"CEDO002112026.TXT", "CEDO002112026.xlsx"}));
}

// libxlsxwriter failing says so in English on the standard error stream: those words go
// to the trace, the user sees the Italian message only.
TEST_F(WorkbookFileTest, TheLibrarysOwnWordsStayOutOfTheUsersView) {
  // The workbook's temporary is a folder: the library cannot write it.
  auto folder_for_workbook = [](const fs::path& p) -> std::FILE* {
    if (p.filename().string().find(".xlsx") == std::string::npos) return platform::create_new(p);
    fs::create_directory(p);
    return test::open_to_read(p);
  };
  std::vector<std::string> traced;
  ui.answers = {false};
  ExportOptions opts;
  opts.output_format = OutputFormat::kBoth;
  testing::internal::CaptureStderr();
  try {
    OutputFile f(ui, dir / "CEDO003112026.TXT", folder_for_workbook);
    f.follow_format(opts);
    f.note_library_words([&](std::string_view w) { traced.emplace_back(w); });
    write_rows(f);
    f.commit();
    ADD_FAILURE() << "abandoning ends the run";
  } catch (const ProgramEnd&) {
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "");
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text.rfind("Errore di scrittura del file CEDO003112026.xlsx: ", 0), 0u)
      << ui.shown[0].text;
  ASSERT_FALSE(traced.empty());
  EXPECT_EQ(traced[0].rfind("libxlsxwriter: ", 0), 0u) << traced[0];
  for (const auto& n : names()) fs::remove_all(dir / n);
}

// A summary row whose body lines would pass the sheet's last column: the workbook keeps
// what fits, and the text file, which holds it all, is written even when only the
// workbook was asked for.
TEST_F(WorkbookFileTest, BodyLinesPastTheLastColumnKeepTheTextFile) {
  ExportOptions opts;
  opts.output_format = OutputFormat::kXlsx;
  opts.TipoStampaScelto = TipoStampa::kDitta;
  {
    OutputFile f(ui, dir / "RIEPD001112026.TXT");
    f.follow_format(opts);
    f.write_line(std::string(504, ';'));
    std::string row = "RIEPILOGO;" + std::string(39, ';') + "3000;";
    for (int i = 0; i < 3000; ++i) row += "V;1,00;;;;;";
    row += std::string(59 + 403 + 1, ';');  // a summary's tail, days and legend
    f.write_line(row);
    f.commit();
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"RIEPD001112026.TXT", "RIEPD001112026.xlsx"}));
  ASSERT_EQ(ui.shown.size(), 1u);
  const int fit = (16384 - column_map(true).workbook_columns) / 6;
  EXPECT_EQ(ui.shown[0].text, "Nella cartella di lavoro RIEPD001112026.xlsx mancano " +
                                  std::to_string(3000 - 300 - fit) +
                                  " righe di corpo oltre l'ultima colonna del foglio: il file di "
                                  "testo RIEPD001112026.TXT le contiene ed \xE8 scritto.");
}

// A row the map does not describe (a field too many) is not dropped: its fields go to
// the sheet as text, counted for the warning.
TEST_F(WorkbookFileTest, ARowOfAnotherShapeIsWrittenAsText) {
  {
    std::ofstream(dir / "in.TXT", std::ios::binary)
        << std::string(504, ';') << "\r\n0001;2;" << std::string(10, ';') << "\r\n";
  }
  const WorkbookResult r = write_workbook(dir / "in.TXT", dir / "out.xlsx", dir, {});
  EXPECT_TRUE(r.ok) << r.why;
  EXPECT_EQ(r.rows, 1);
  EXPECT_EQ(r.rows_as_text, 1);
  EXPECT_TRUE(fs::file_size(dir / "out.xlsx") > 0);
  const WorkbookResult missing = write_workbook(dir / "none.TXT", dir / "none.xlsx", dir, {});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.why, "il file di testo non si legge");
}

}  // namespace
}  // namespace mbc
