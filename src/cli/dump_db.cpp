#include "cli/dump_db.h"

#include <filesystem>

#include "databases/database.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc {

int run_dump_db(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args.size() > 2) {
    err << "usage: mbcedoxls-cli dump-db FILE [TABLE]\n";
    return 2;
  }
  try {
    auto db = db::Database::open(std::filesystem::path(args[0]));
    if (args.size() == 1) {
      for (const auto& name : db->table_names()) {
        const db::TableInfo info = db->describe(name);
        out << cp1252_to_utf8(info.name) << "\n";
        for (const auto& c : info.columns)
          out << "  " << cp1252_to_utf8(c.name) << " " << c.type << "\n";
        out << "  CHIAVE:";
        if (info.key_columns.empty()) out << " -";
        for (std::size_t i = 0; i < info.key_columns.size(); ++i)
          out << (i ? ", " : " ") << cp1252_to_utf8(info.key_columns[i]);
        out << "\n";
      }
      return 0;
    }
    const db::TableInfo info = db->describe(utf8_to_cp1252(args[1]));
    auto line = [&](const std::vector<std::string>& cells) {
      for (std::size_t i = 0; i < cells.size(); ++i)
        out << (i ? ";" : "") << cp1252_to_utf8(cells[i]);
      out << "\n";
    };
    std::vector<std::string> names;
    for (const auto& c : info.columns) names.push_back(c.name);
    line(names);
    db->for_each_row(info.name, line);
    return 0;
  } catch (const RunTimeError& e) {
    err << "dump-db: " << cp1252_to_utf8(e.description()) << "\n";
    return 1;
  }
}

}  // namespace mbc
