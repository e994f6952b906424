#pragma once
// The attendance database "VDPRES.MDB" of the archives folder: created from its
// empty model when missing, opened with its four tables for an export run, looked
// up day by day by the tail rows, closed when the window unloads. Also the time
// and date texts of the attendance grid.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "databases/database.h"
#include "foundation/interaction.h"

namespace mbc {

class PresenceDatabase {
 public:
  static constexpr const char* kFileName = "VDPRES.MDB";
  static constexpr const char* kModelName = "VDPREXXX.MDB";

  // Copies the empty model to the database when the model can be read and the
  // database cannot; nothing otherwise. Returns true when it copied.
  static bool prepare(const std::filesystem::path& archives);
  // The copies of the model that a run ended by force left in the archives folder,
  // removed (those no other run is still making); their names.
  static std::vector<std::string> remove_abandoned_copies(const std::filesystem::path& archives);

  // Opens archives/VDPRES.MDB (over any database opened before); with `or_model`, the
  // empty model when the database is not there yet (a run that copies nothing).
  // RunTimeError (3024, 3343, ...) reaches the caller.
  void open(const std::filesystem::path& archives, bool or_model = false);
  // Opens "PRESENZE", "GRUPPI", "GIUSTIFICATIVI" and "FESTIVITA" on "CHIAVE".
  void open_tables();

  // The open tables; RunTimeError 91 when not open.
  db::Table& presenze();
  db::Table& gruppi();
  db::Table& giustificativi();
  db::Table& festivita();
  // Whether "FESTIVITA" holds the day `mmdd` (a seek on it): each day is sought once
  // while the tables stay open, every employee's grid asking the same days.
  bool festivita_holds(std::string_view mmdd);

  // The unload's closes: 91 (never opened) and 3420 (already closed) are skipped
  // and the next close goes on; any other error ends the step quietly.
  void close_tables();
  void close_database();

 private:
  std::unique_ptr<db::Database> database_;
  std::unique_ptr<db::Table> presenze_, gruppi_, giustificativi_, festivita_;
  // By month * 32 + day: 0 not sought yet, 1 not a holiday, 2 a holiday.
  std::array<std::uint8_t, 13 * 32> holidays_{};
};

// "H:MM" / "HH:MM" to minutes; an empty text is 0; a text without ":" in place
// shows "ERRORE HH:MM " + text (title "ERRORE") and gives 0.
long ConvOreInMinuti(std::string_view text, Interaction& ui);
// Minutes to "HH:MM" (hours above 99 keep their last two digits); 0 gives "".
std::string ConvMinutiInOre(long minutes);
// "YYYYMMDD" to "DD/MM/YYYY" when that is a valid date, else "".
std::string ConvDataAMGinGMA(std::string_view yyyymmdd);
// True for a valid "DD/MM/YYYY" (every year divisible by 4 is leap).
bool ControllaDataGMA(std::string_view text);

}  // namespace mbc
