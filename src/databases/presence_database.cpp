/*
 * PresenceDatabase copies the model file into place as the presence database, opens it (or the
 * model), then opens its four tables and closes them without stopping on errors. The expected
 * order of calls is open, open_tables, the table accessors, close_tables and close_database.
 * festivita_holds keeps the answer for each day it has looked up. The free functions at the end
 * convert HH:MM text to minutes and back, and check or rearrange dates.
 */
#include "databases/presence_database.h"

#include <fstream>
#include <system_error>

#include "databases/tolerant_close.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/paths.h"
#include "foundation/safe_files.h"

namespace mbc {
namespace fs = std::filesystem;

namespace {

// A directory, or a file that cannot be opened for reading, counts as unreadable.
bool readable(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  return static_cast<bool>(in);
}

// A table that was never opened raises kErrObjectNotSet instead of being dereferenced.
db::Table& must(const std::unique_ptr<db::Table>& t) {
  if (!t) raise_error(kErrObjectNotSet);
  return *t;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool PresenceDatabase::prepare(const fs::path& archives) {
  const fs::path model = find_existing(archives / kModelName);
  const fs::path database = find_existing(archives / kFileName);
  // Nothing is done, and false is returned, when the model cannot be read or the database already
  // can be.
  if (!readable(model) || readable(database)) return false;
  std::error_code ec;
  // A link under the database's name that leads to nothing readable is not followed
  // (the copy would land outside the archives folder) nor replaced (it is the
  // installation's own choice): the run stops on it.
  if (fs::is_symlink(database, ec))
    raise_error(kErrPathFileAccess,
                utf8_to_cp1252(database.string()) + ": collegamento a un file che non si legge");
  // A new file, renamed over an unreadable one when there is one.
  std::string why;
  if (!copy_file_replacing(model, database, why))
    raise_error(kErrPathFileAccess, utf8_to_cp1252(database.string()) + ": " + why);
  return true;
}

std::vector<std::string> PresenceDatabase::remove_abandoned_copies(const fs::path& archives) {
  return mbc::remove_abandoned_copies(archives, kFileName);
}

void PresenceDatabase::open(const fs::path& archives, bool or_model) {
  fs::path file = find_existing(archives / kFileName);
  // The model is used only when the database cannot be read and the model can.
  if (or_model && !readable(file) && readable(find_existing(archives / kModelName)))
    file = find_existing(archives / kModelName);
  database_ = db::Database::open(file);
}

void PresenceDatabase::open_tables() {
  if (!database_) raise_error(kErrObjectNotSet);
  presenze_ = database_->open_table("PRESENZE");
  gruppi_ = database_->open_table("GRUPPI");
  giustificativi_ = database_->open_table("GIUSTIFICATIVI");
  festivita_ = database_->open_table("FESTIVITA");
  // The cached holiday answers came from the table opened earlier, so they are cleared.
  holidays_.fill(0);
}

bool PresenceDatabase::festivita_holds(std::string_view mmdd) {
  db::Table& t = festivita();
  // A closed table, or a text that is no day, goes to the seek and what it says.
  if (!t.is_open() || mmdd.size() != 4 || !digits_only(mmdd)) return t.seek({mmdd});
  const int month = (mmdd[0] - '0') * 10 + (mmdd[1] - '0');
  const int day = (mmdd[2] - '0') * 10 + (mmdd[3] - '0');
  if (month < 1 || month > 12 || day < 1 || day > 31) return t.seek({mmdd});
  // For "1225" the index is 12*32+25 = 409. A value of 0 means not yet asked, 1 means not a
  // holiday, and 2 means a holiday.
  std::uint8_t& known = holidays_[static_cast<std::size_t>(month * 32 + day)];
  if (known == 0) known = t.seek({mmdd}) ? 2 : 1;
  return known == 2;
}

db::Table& PresenceDatabase::presenze() {
  return must(presenze_);
}
db::Table& PresenceDatabase::gruppi() {
  return must(gruppi_);
}
db::Table& PresenceDatabase::giustificativi() {
  return must(giustificativi_);
}
db::Table& PresenceDatabase::festivita() {
  return must(festivita_);
}

void PresenceDatabase::close_tables() {
  // The loop stops at the first close for which tolerant_close returns false, and the tables after
  // it are not closed.
  for (auto* t : {&presenze_, &gruppi_, &giustificativi_, &festivita_})
    if (!db::tolerant_close([&] { must(*t).close(); })) return;
}

void PresenceDatabase::close_database() {
  db::tolerant_close([&] {
    if (!database_) raise_error(kErrObjectNotSet);
    database_->close();
  });
}

// "1:30" has ':' three characters from the end, so the result is 1*60+30 = 90. Blank text gives 0,
// and text without the colon warns and gives 0.
long ConvOreInMinuti(std::string_view text, Interaction& ui) {
  if (Trim(text).empty()) return 0;
  const long len = static_cast<long>(text.size());
  // A text too short to hold ":" before two digits is as malformed as one
  // without it.
  if (len < 3 || text[static_cast<std::size_t>(len - 3)] != ':') {
    ui.warning("ERRORE HH:MM " + std::string(text), kStyleOk, "ERRORE");
    return 0;
  }
  return CLng(Val(Left(text, len - 3)) * 60 + Val(Right(text, 2)));
}

// 90 minutes gives h = 1 and r = 30, which becomes "01:30". Zero gives an empty string.
std::string ConvMinutiInOre(long minutes) {
  if (minutes == 0) return std::string();
  const long h = static_cast<long>(Int(static_cast<double>(minutes) / 60));
  const long r = minutes - h * 60;
  return Right("00" + std::to_string(h), 2) + ":" + Right("00" + std::to_string(r), 2);
}

// Mid counts from 1, so characters 7-8 are the day, 5-6 the month and 1-4 the year. The result is
// empty unless the rearranged text passes ControllaDataGMA.
std::string ConvDataAMGinGMA(std::string_view yyyymmdd) {
  if (yyyymmdd.size() != 8) return std::string();
  const std::string d = Mid(yyyymmdd, 7, 2) + "/" + Mid(yyyymmdd, 5, 2) + "/" + Left(yyyymmdd, 4);
  return ControllaDataGMA(d) ? d : std::string();
}

bool ControllaDataGMA(std::string_view text) {
  const std::string t = Trim(text);
  // The format is DD/MM/YYYY. Comparing month and day as strings works because each is exactly two
  // digits, and February has 29 days in every year divisible by 4.
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return false;
  const std::string day = t.substr(0, 2), month = t.substr(3, 2), year = t.substr(6, 4);
  if (!all_digits(day) || !all_digits(month) || !all_digits(year)) return false;
  if (month < "01" || month > "12") return false;
  std::string last = "31";
  if (month == "04" || month == "06" || month == "09" || month == "11") last = "30";
  if (month == "02") last = (std::stoi(year) % 4 == 0) ? "29" : "28";
  return day >= "01" && day <= last;
}

}  // namespace mbc
