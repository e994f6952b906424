/*
 * Writes the end-of-run results: a plain Italian summary and a JSON report for an export, the same
 * pair for a comparison, and the per-employee CSV listing. The JSON is built by concatenating
 * strings from small helpers: json_text turns every string into valid, escaped UTF-8, and
 * json_list lays arrays out one item per indented line. Warnings and messages are whatever the
 * ConsoleInteraction holds when a report function is called.
 */
#include "cli/report.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <ostream>

#include "cli/csv.h"
#include "foundation/cp1252.h"
#include "foundation/platform.h"

namespace mbc {
namespace {

// A JSON string, valid UTF-8 whatever the text holds. Names of folders and files come
// as the file system holds them, which for files copied from Windows is the suite's
// code page: a text that is not UTF-8 is read as Windows-1252. The five bytes that code
// page leaves unassigned stand for the C1 controls of their value (as the system's
// conversion has them), which are escaped like every control character.
std::string json_text(const std::string& raw) {
  // valid_utf8 decides the reading: UTF-8 text is kept as it is, and anything else is converted
  // from Windows-1252 as a whole.
  const std::string s = valid_utf8(raw) ? raw : cp1252_to_utf8(raw);
  std::string out = "\"";
  for (std::size_t at = 0; at < s.size(); ++at) {
    const auto c = static_cast<unsigned char>(s[at]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 ||
               (c == 0xC2 && at + 1 < s.size() && static_cast<unsigned char>(s[at + 1]) < 0xA0)) {
      const unsigned control = c == 0xC2 ? static_cast<unsigned char>(s[++at]) : c;
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", control);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

const char* json_bool(bool b) {
  return b ? "true" : "false";
}

std::string json_number(double v) {
  char buf[32];
  // %.10g keeps up to ten significant digits and drops trailing zeros, so 2.5 stays 2.5 and 10.0
  // is written 10.
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Gives the members of an employee object without braces, so callers can add fields such as reason
// inside the same object.
std::string json_employee(const ExportReport::Employee& e) {
  return "\"code\": " + json_text(e.code) + ", \"name\": " + json_text(e.name) +
         ", \"company\": " + json_text(e.company) +
         ", \"company_name\": " + json_text(e.company_name) + ", \"group\": " + json_text(e.group);
}

// Each item goes on its own line indented four spaces, and the closing bracket is indented two. An
// empty vector gives "[]" on the same line.
template <class T, class F>
std::string json_list(const std::vector<T>& items, F each) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ",\n    " : "\n    ") + each(items[i]);
  return out + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

// The current time in UTC as ISO 8601, to the second, with a trailing Z.
std::string utc_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm tm = platform::utc_time(now);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Paths, names and reasons are printed as they are held, whereas the JSON report repairs text that
// is not UTF-8.
void print_text_report(std::ostream& out, const RunInfo& info, const ExportReport& report,
                       const ConsoleInteraction& ui) {
  out << "Resoconto:\n  cedolino " << info.payslip
      << (info.extra_month ? " (mensilit\u00E0 aggiuntiva)" : "") << ", presenze "
      << info.attendance << ", tipo " << info.kind << "\n";
  out << "  cartella degli archivi: " << info.archives << "\n";
  out << "  cartella dei programmi: " << info.programs << "\n";
  for (const auto& f : report.files) out << "  file " << f.path << ": " << f.rows << " righe\n";
  // A skipped employee without a name shows its code alone, with no extra space.
  for (const auto& s : report.skipped)
    out << "  escluso " << s.who.code << (s.who.name.empty() ? "" : " ") << s.who.name << " (ditta "
        << s.who.company << "): " << s.reason << "\n";
  for (const auto& n : report.notes) out << "  nota: " << n << "\n";
  for (const auto& f : report.not_written)
    out << "  non scritto " << f << ": nessuna riga di dipendente\n";
  for (const auto& f : report.removed_temporaries)
    out << "  rimosso " << f << ": file temporaneo di un'esecuzione interrotta\n";
  if (report.no_employee_rows) out << "  nessuna riga di dipendente scritta\n";
  // An interruption on request is told apart from an abandoned run. If both flags are set, only
  // the request is reported.
  if (report.interrupted)
    out << "  interrotto su richiesta (Ctrl+C o SIGTERM)\n";
  else if (report.abandoned)
    out << "  interrotto\n";
  for (const auto& f : report.earlier_files)
    out << "  resta " << f << ": di un'esecuzione precedente\n";
  // stale_companion_warning yields Windows-1252, so its text is converted before printing.
  for (const auto& c : report.stale_companions)
    out << "  avviso: " << cp1252_to_utf8(stale_companion_warning(c)) << "\n";
  // Only the number of warnings is printed here; their texts go into the JSON report's warnings
  // list.
  out << "  avvisi: " << ui.warnings().size() << "\n";
}

std::string json_report(const RunInfo& info, const ExportReport& report,
                        const ConsoleInteraction& ui) {
  // Fields come in a fixed order with two-space indentation. Every string value goes through
  // json_text, while numbers and booleans are written bare.
  std::string out =
      "{\n  \"schema\": " + std::to_string(kReportSchema) +
      ",\n  \"command\": " + json_text(info.command) +
      ",\n  \"status\": " + std::to_string(info.status) +
      ",\n  \"completed\": " + json_bool(info.completed) +
      ",\n  \"started\": " + json_text(info.started) + ",\n  \"ended\": " + json_text(info.ended) +
      ",\n  \"period\": {\"payslip\": " + json_text(info.payslip) +
      ", \"attendance\": " + json_text(info.attendance) +
      "},\n  \"kind\": " + json_text(info.kind) + ",\n  \"archives\": " + json_text(info.archives) +
      ",\n  \"programs\": " + json_text(info.programs) +
      ",\n  \"options\": {\"extra_month\": " + json_bool(info.extra_month) +
      ", \"decimal_point\": " + json_bool(info.decimal_point) +
      ", \"presence_marks\": " + json_bool(info.presence_marks) +
      ", \"format\": " + json_text(info.format) + "}";
  out += ",\n  \"files\": " + json_list(report.files, [](const ExportReport::File& f) {
           return "{\"path\": " + json_text(f.path) + ", \"name\": " + json_text(f.name) +
                  ", \"rows\": " + std::to_string(f.rows) + "}";
         });
  out += ",\n  \"skipped\": " + json_list(report.skipped, [](const ExportReport::Skipped& s) {
           return "{" + json_employee(s.who) + ", \"reason\": " + json_text(s.reason) + "}";
         });
  // For lists of plain strings, json_text itself serves as the per-item formatter.
  out += ",\n  \"notes\": " + json_list(report.notes, json_text);
  out += ",\n  \"not_written\": " + json_list(report.not_written, json_text);
  out += ",\n  \"removed_temporaries\": " + json_list(report.removed_temporaries, json_text);
  out += ",\n  \"earlier_files\": " + json_list(report.earlier_files, json_text);
  out +=
      ",\n  \"stale_companions\": " +
      json_list(report.stale_companions, [](const ExportReport::StaleCompanion& c) {
        return "{\"name\": " + json_text(c.name) + ", \"written\": " + json_text(c.written) + "}";
      });
  out += ",\n  \"no_employee_rows\": ";
  out += json_bool(report.no_employee_rows);
  out += ",\n  \"abandoned\": ";
  out += json_bool(report.abandoned);
  out += ",\n  \"interrupted\": ";
  out += json_bool(report.interrupted);
  out += ",\n  \"warnings\": " + json_list(ui.warnings(), json_text);
  out += ",\n  \"messages\": " + json_list(ui.messages(), json_text);
  return out + "\n}\n";
}

void print_listing(std::ostream& out, const ElencoEstrazione& list, const ExportReport& report,
                   bool by_department) {
  // Outcomes are keyed by the employee's position in the list: the file the employee went to and
  // the reason for skipping. Either is left empty when absent.
  std::map<long, std::pair<std::string, std::string>> outcome;  // file, reason
  for (const auto& w : report.written) outcome[w.who.position].first = w.file;
  for (const auto& s : report.skipped) outcome[s.who.position].second = s.reason;
  out << "CODICE;NOME;DITTA;DESCRIZIONE DITTA;GRUPPO;FILE;ESCLUSIONE\n";
  auto line = [&](const ExportReport::Employee& e, const std::string& file,
                  const std::string& reason) {
    std::string text = csv_field(e.code);
    // The fifth column holds the department with by_department and the group otherwise, under the
    // same GRUPPO heading.
    for (const auto* f : {&e.name, &e.company, &e.company_name,
                          by_department ? &e.department : &e.group, &file, &reason})
      text += ";" + csv_field(*f);
    out << text << "\n";
  };
  // Every position from 1 to upper_bound gets a line, in list order, even with no outcome;
  // operator[] inserts an empty pair for those.
  for (long i = 1; i <= list.upper_bound(); ++i) {
    const auto& [file, reason] = outcome[i];
    line(report_employee(list[i]), file, reason);
  }
  // Skipped employees with position 0 are not in the list, so they are added after it with an
  // empty file column.
  for (const auto& s : report.skipped)
    if (s.who.position == 0) line(s.who, {}, s.reason);
}

void print_compare_report(std::ostream& out, const RunInfo& info, const CompareOptions& opts,
                          const CompareReport& report, const ConsoleInteraction& ui) {
  out << "Resoconto del confronto:\n  cedolino " << info.payslip << " confrontato con "
      << info.attendance << (opts.extra_month ? " (mensilit\u00E0 aggiuntiva)" : "") << ", tipo "
      << info.kind << ", soglia del netto " << opts.threshold << "%\n";
  out << "  cartella degli archivi: " << info.archives << "\n";
  out << "  cartella dei programmi: " << info.programs << "\n";
  for (const auto& f : report.files) out << "  file " << f.path << ": " << f.rows << " righe\n";
  out << "  confrontati: " << report.compared << ", con differenze: " << report.differ
      << ", oltre la soglia: " << report.over_threshold << ", righe: " << report.rows << "\n";
  for (const auto& n : report.not_compared)
    out << "  non confrontato " << n.who << ": " << n.reason << "\n";
  for (const auto& f : report.removed_temporaries)
    out << "  rimosso " << f << ": file temporaneo di un'esecuzione interrotta\n";
  out << "  avvisi: " << ui.warnings().size() << "\n";
}

std::string json_compare_report(const RunInfo& info, const CompareOptions& opts,
                                const CompareReport& report, const ConsoleInteraction& ui) {
  // Same layout as json_report, except that command is fixed to "compare", the second period sits
  // under "with", and decimal_point is the inverse of decimal_comma.
  std::string out =
      "{\n  \"schema\": " + std::to_string(kReportSchema) +
      ",\n  \"command\": \"compare\",\n  \"status\": " + std::to_string(info.status) +
      ",\n  \"completed\": " + json_bool(info.completed) +
      ",\n  \"started\": " + json_text(info.started) + ",\n  \"ended\": " + json_text(info.ended) +
      ",\n  \"period\": {\"payslip\": " + json_text(info.payslip) +
      ", \"with\": " + json_text(info.attendance) + "},\n  \"kind\": " + json_text(info.kind) +
      ",\n  \"archives\": " + json_text(info.archives) +
      ",\n  \"programs\": " + json_text(info.programs) +
      ",\n  \"options\": {\"extra_month\": " + json_bool(opts.extra_month) +
      ", \"threshold\": " + json_number(opts.threshold) +
      ", \"decimal_point\": " + json_bool(!opts.decimal_comma) +
      ", \"format\": " + json_text(info.format) + "}";
  out += ",\n  \"files\": " + json_list(report.files, [](const CompareReport::File& f) {
           return "{\"path\": " + json_text(f.path) + ", \"name\": " + json_text(f.name) +
                  ", \"rows\": " + std::to_string(f.rows) + "}";
         });
  out += ",\n  \"compared\": " + std::to_string(report.compared) +
         ",\n  \"differ\": " + std::to_string(report.differ) +
         ",\n  \"over_threshold\": " + std::to_string(report.over_threshold) +
         ",\n  \"rows\": " + std::to_string(report.rows);
  out += ",\n  \"not_compared\": " +
         json_list(report.not_compared, [](const CompareReport::NotCompared& n) {
           return "{\"who\": " + json_text(n.who) + ", \"reason\": " + json_text(n.reason) + "}";
         });
  out += ",\n  \"removed_temporaries\": " + json_list(report.removed_temporaries, json_text);
  out += ",\n  \"warnings\": " + json_list(ui.warnings(), json_text);
  out += ",\n  \"messages\": " + json_list(ui.messages(), json_text);
  return out + "\n}\n";
}

}  // namespace mbc
