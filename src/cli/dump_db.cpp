/*
 * Runs dump-db: it parses the options, opens the file, then either lists every table with its row
 * count, columns and indexes, or writes one table's rows as CSV. Names cross between the file's
 * Windows-1252 and UTF-8: the typed table name is converted before lookup, and every name printed
 * is converted back. Database errors end the command with one line on err and status 1.
 */
#include "cli/dump_db.h"

#include <filesystem>

#include "cli/csv.h"
#include "databases/database.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"

namespace mbc {
namespace {

constexpr OptionSpec kOptions[] = {
    {"--null", nullptr, "TESTO", "il testo che sta per NULL nelle righe (predefinito: vuoto)"},
};

constexpr const char* kUsage = "Uso: mbcedoxls-cli dump-db [--null TESTO] FILE [TABELLA]\n";

void list_tables(db::Database& database, std::ostream& out) {
  for (const auto& name : database.table_names()) {
    const db::TableInfo info = database.describe(name);
    const std::size_t rows = database.row_count(name);
    out << cp1252_to_utf8(info.name) << ": " << rows << (rows == 1 ? " riga" : " righe") << "\n";
    for (const auto& c : info.columns)
      out << "  " << cp1252_to_utf8(c.name) << " " << c.type << "\n";
    if (info.indexes.empty()) out << "  nessun indice\n";
    for (const auto& index : info.indexes) {
      out << "  indice " << cp1252_to_utf8(index.name);
      if (index.primary)
        out << " (chiave primaria)";
      else if (index.unique)
        out << " (univoco)";
      out << ":";
      for (std::size_t i = 0; i < index.columns.size(); ++i)
        out << (i ? ", " : " ") << cp1252_to_utf8(index.columns[i]);
      out << "\n";
    }
  }
}

void dump_rows(db::Database& database, const db::TableInfo& info, const std::string& null_marker,
               std::ostream& out) {
  for (std::size_t i = 0; i < info.columns.size(); ++i)
    out << (i ? ";" : "") << csv_field(cp1252_to_utf8(info.columns[i].name));
  out << "\r\n";
  database.dump_rows(info.name, [&](const db::DumpRow& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) out << ';';
      if (!row[i])
        out << null_marker;
      else
        out << csv_field(*row[i], row[i]->empty() || *row[i] == null_marker);
    }
    out << "\r\n";
  });
}

}  // namespace

std::span<const OptionSpec> dump_db_options() {
  return kOptions;
}

int run_dump_db(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto parsed = parse_options(args, kOptions, error);
  // Status 2 covers bad options, a missing FILE, or more words than FILE and TABLE. The message
  // gives the parser's error if there was one, otherwise the expected words.
  if (!parsed || parsed->words.empty() || parsed->words.size() > 2) {
    err << "mbcedoxls-cli: " << (parsed ? "dump-db vuole FILE e, se serve, TABELLA" : error) << "\n"
        << kUsage;
    return 2;
  }
  const auto& words = parsed->words;
  const std::string null_marker = parsed->value("--null").value_or("");
  try {
    auto database = db::Database::open(std::filesystem::path(words[0]));
    if (words.size() == 1) {
      list_tables(*database, out);
      return 0;
    }
    db::TableInfo info;
    try {
      info = database->describe(utf8_to_cp1252(words[1]));
    } catch (const RunTimeError& e) {
      // Only a missing table gets the list of the file's tables to choose from; any other error is
      // rethrown to the outer handler.
      if (e.number() != db::kErrDbTableMissing) throw;
      err << "dump-db: " << cp1252_to_utf8(e.description()) << "\n";
      err << "dump-db: tabelle del file:";
      const auto names = database->table_names();
      for (std::size_t i = 0; i < names.size(); ++i)
        err << (i ? ", " : " ") << cp1252_to_utf8(names[i]);
      if (names.empty()) err << " nessuna";
      err << "\n";
      return 1;
    }
    dump_rows(*database, info, null_marker, out);
    return 0;
  } catch (const RunTimeError& e) {
    err << "dump-db: " << cp1252_to_utf8(e.description()) << "\n";
    return 1;
  }
}

}  // namespace mbc
