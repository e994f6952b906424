#include "export/attendance_read_ahead.h"

#include <filesystem>
#include <string>

#include "databases/presence_database.h"
#include "foundation/basic.h"
#include "foundation/paths.h"

namespace mbc {

std::shared_ptr<db::RowsReadAhead> read_attendance_ahead(RunContext& ctx) {
  const std::string& date = ctx.ws.DataElab;  // DDMMYYYY
  if (date.size() != 8 || !digits_only(date)) return nullptr;
  try {
    const std::filesystem::path file = find_existing(
        ctx.rt.resolve(ctx.rt.settings.PERCORSOARCHIVI) / PresenceDatabase::kFileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    // The key's second part is the day, YYYYMMDD: the month is its prefix. The day grid
    // seeks employee and day.
    return db::RowsReadAhead::start(file, "PRESENZE", 1, Mid(date, 5, 4) + Mid(date, 3, 2), 2);
  } catch (...) {
    return nullptr;  // the run meets whatever this is itself
  }
}

}  // namespace mbc
