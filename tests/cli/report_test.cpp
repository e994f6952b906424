// The JSON report is UTF-8 whatever the names it carries: folder and file names come
// as the file system holds them, and files copied from Windows have the suite's code
// page in their names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/console_interaction.h"
#include "cli/report.h"
#include "foundation/cp1252.h"

namespace mbc {
namespace {

TEST(JsonReport, NamesInEitherEncodingComeOutAsUtf8) {
  const struct {
    const char* name;
    std::string raw;
    std::string json;
  } cases[] = {
      {"UTF-8 as it stands", "/srv/paghe/citt\xC3\xA0", "\"/srv/paghe/citt\xC3\xA0\""},
      {"Windows-1252 converted", "/srv/PAGH\xC8/\x80", "\"/srv/PAGH\xC3\x88/\xE2\x82\xAC\""},
      {"a byte neither encoding assigns escaped", "/srv/A\x81\xFF", "\"/srv/A\\u0081\xC3\xBF\""},
      {"ASCII and its escapes", "a\"b\\c\x01", "\"a\\\"b\\\\c\\u0001\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunInfo info;
    info.command = "export";
    info.archives = c.raw;
    ExportReport report;
    report.files.push_back({c.raw, 3, c.raw + "/CEDO001112026.TXT"});
    report.notes.push_back(c.raw);
    std::ostringstream err;
    ConsoleInteraction ui(err, true);
    const std::string json = json_report(info, report, ui);
    EXPECT_TRUE(valid_utf8(json)) << json;
    EXPECT_NE(json.find("\"archives\": " + c.json + ","), std::string::npos) << json;
    EXPECT_NE(json.find("\"name\": " + c.json + ","), std::string::npos) << json;
    EXPECT_NE(json.find("\"notes\": [\n    " + c.json + "\n  ]"), std::string::npos) << json;
  }
}

}  // namespace
}  // namespace mbc
