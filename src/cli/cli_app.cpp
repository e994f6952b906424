/*
 * The command-line front end: run_cli scans the arguments, takes the global options wherever they
 * stand and the first word without a dash as the command from kCommands, then parses the remaining
 * words against that command's option table and calls its run function. export, list and compare
 * turn their options into a checked Request before anything starts; run_window then builds a
 * RunContext, takes the single-copy lock, fills the host's RunInfo and calls MAIN with a host
 * standing in for the export window. The host's show_modal drives the ExportWindow or a CompareRun
 * and keeps the report, the folders and whether the run completed. The run functions then turn
 * that outcome into an exit status and print the text and JSON reports. columns and dump-db never
 * read the installation, and every help text is assembled from the same tables.
 */
#include "cli/cli_app.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/columns.h"
#include "cli/console_interaction.h"
#include "cli/csv.h"
#include "cli/diagnostics.h"
#include "cli/dump_db.h"
#include "cli/options.h"
#include "cli/report.h"
#include "export/attendance_read_ahead.h"
#include "export/compare_run.h"
#include "export/export_window.h"
#include "foundation/cp1252.h"
#include "foundation/environment.h"
#include "foundation/installation_help.h"
#include "foundation/interruption.h"
#include "foundation/platform.h"
#include "foundation/safe_files.h"
#include "foundation/settings.h"
#include "payslip/startup.h"

#ifndef MBC_VERSION
// Used only by --version when the build defines no version.
#define MBC_VERSION "0"
#endif

namespace mbc {
namespace {

namespace fs = std::filesystem;

// The prefix of every message from this file and the program name shown in the help.
constexpr const char* kProgram = "mbcedoxls-cli";
// The order is the meaning of Request::kind: 0 and 1 are all compare accepts (1 sets ditta),
// columns treats every non-zero index alike, and list casts the index to TipoStampa to test for
// kReparto.
constexpr const char* kKinds[] = {"individuale", "ditta", "sottoditta", "reparto"};
// The values of --format, in the order of OutputFormat.
constexpr const char* kFormats[] = {"txt", "xlsx", "both"};

// run_cli recognises these by hand rather than through parse_options; the table feeds the help and
// the "forse" suggestions for an unknown option.
constexpr OptionSpec kGlobalOptions[] = {
    {"--archives", nullptr, "CARTELLA", "cartella degli archivi (PERCORSOARCHIVI)"},
    {"--programs", nullptr, "CARTELLA", "cartella dei programmi (PERCORSOPROGRAMMI)"},
    {"--verbose", "-v", nullptr,
     "sul terminale anche la traccia delle procedure e l'avviso per l'assistenza"},
    {"--help", "-h", nullptr, "questo aiuto"},
    {"--version", nullptr, nullptr, "la versione del programma"},
};

// The first four entries are copied by kListOptions, so reordering them changes what list accepts.
constexpr OptionSpec kExportOptions[] = {
    {"--payslip", nullptr, "MM/AAAA",
     "mese del cedolino (predefinito: il periodo di elaborazione)"},
    {"--attendance", nullptr, "MM/AAAA",
     "mese delle presenze (predefinito: il periodo di elaborazione)"},
    {"--kind", nullptr, "TIPO",
     "individuale | ditta | sottoditta | reparto (predefinito individuale)"},
    {"--extra-month", nullptr, nullptr, "cedolino della mensilit\u00E0 aggiuntiva"},
    {"--decimal-point", nullptr, nullptr,
     "il punto come separatore decimale (predefinita la virgola)"},
    {"--presence-marks", nullptr, nullptr, "la P di presenza al posto delle ore"},
    {"--yes", "-y", nullptr,
     "risponde S\u00EC alla conferma (senza terminale \u00E8 obbligatorio)"},
    {"--report", nullptr, "FILE",
     "scrive anche il resoconto in JSON; con - il JSON va sullo standard output e il "
     "resoconto di testo sullo standard error"},
    {"--format", nullptr, "FORMATO",
     "txt | xlsx | both: il file di testo, la cartella di lavoro Excel (.xlsx, stesso nome) "
     "o entrambi (predefinito txt)"},
};

// Read by run_columns, which rejects --markdown together with --kind.
constexpr OptionSpec kColumnsOptions[] = {
    {"--kind", nullptr, "TIPO",
     "individuale (predefinito) | ditta | sottoditta | reparto: le righe dei cedolini o dei "
     "riepiloghi"},
    {"--markdown", nullptr, nullptr,
     "le mappe di entrambi i tipi come la pagina docs/columns.md, voci e giorni raccolti"},
};

// `list` takes the options that choose who is written.
constexpr OptionSpec kListOptions[] = {kExportOptions[0], kExportOptions[1], kExportOptions[2],
                                       kExportOptions[3]};

// --with and --threshold are read by run_compare itself; the others go through read_request like
// export's.
constexpr OptionSpec kCompareOptions[] = {
    {"--payslip", nullptr, "MM/AAAA", "mese controllato (predefinito: il periodo di elaborazione)"},
    {"--with", nullptr, "MM/AAAA", "mese con cui lo si confronta (predefinito: il mese prima)"},
    {"--kind", nullptr, "TIPO",
     "individuale (predefinito): ogni cedolino | ditta: i totali di ogni ditta"},
    {"--extra-month", nullptr, nullptr, "cedolini della mensilit\u00E0 aggiuntiva"},
    {"--threshold", nullptr, "PERCENTUALE",
     "variazione del netto oltre la quale la riga \u00E8 OLTRE SOGLIA, da 0 a 1000 "
     "(predefinita 10)"},
    {"--decimal-point", nullptr, nullptr,
     "il punto come separatore decimale (predefinita la virgola)"},
    {"--format", nullptr, "FORMATO",
     "txt | xlsx | both: il file di testo, la cartella di lavoro Excel o entrambi "
     "(predefinito txt)"},
    {"--report", nullptr, "FILE",
     "scrive anche il resoconto in JSON; con - il JSON va sullo standard output"},
    {"--yes", "-y", nullptr,
     "risponde S\u00EC alla conferma (senza terminale \u00E8 obbligatorio)"},
};

// Appended unchanged to the general help, between the options and the exit statuses.
constexpr const char* kSettingsHelp =
    R"(Impostazioni: $XDG_CONFIG_HOME/MONTEBRUNO/VERDEMAR.conf (chiavi PERCORSOARCHIVI e
PERCORSOPROGRAMMI nella sezione [General]); altrimenti i file C:\VDSTUDIO\VDPERARK.VDP e
VDPERPRO.VDP. Un percorso "X:\..." sta per $VERDEMAR_DRIVE_X/... (C: predefinito
~/.local/share/MONTEBRUNO/C).
)";

// One line of a help's exit statuses; the meaning's later lines indented under the first.
struct ExitLine {
  // Printed left-aligned in a five-character column after two spaces.
  int status;
  // A '\n' inside the text makes exits_help indent the next line under the first line's text.
  const char* meaning;
};

// Shared by every command's list so the same status always reads the same way.
constexpr ExitLine kDoneLine{0, "eseguito"};
constexpr ExitLine kUsageLine{
    2,
    "uso errato: comando od opzione sconosciuti, valore non valido (i valori validi\n"
    "sono indicati nel messaggio)"};
// The general help's and export's: every status the program gives.
constexpr ExitLine kAllExits[] = {
    kDoneLine,
    {1, "interrotto da un messaggio o da un errore, oppure nessuna riga di dipendente scritta"},
    kUsageLine,
    {3, "risposta No alla conferma"},
    {130,
     "interrotto con Ctrl+C o SIGTERM: i file scritti fino a quel punto restano interi,\n"
     "quello in corso non viene scritto"},
};
// list has no confirmation and no interruption watch, so it gives no 3 or 130.
constexpr ExitLine kListExits[] = {
    kDoneLine, {1, "interrotto da un messaggio o da un errore"}, kUsageLine};
// compare has a confirmation but no interruption watch, so it has no 130.
constexpr ExitLine kCompareExits[] = {kDoneLine,
                                      {1, "interrotto da un messaggio o da un errore"},
                                      kUsageLine,
                                      {3, "risposta No alla conferma"}};
// Used for dump-db, whose run function is run_dump_db.
constexpr ExitLine kDumpExits[] = {
    kDoneLine, {1, "il file non si legge come database, o la tabella non c'\u00E8"}, kUsageLine};
// For columns and help, which only succeed or report bad usage.
constexpr ExitLine kPlainExits[] = {kDoneLine, kUsageLine};

// Each status is padded to column 7: two spaces, the number, then 5 minus its length in spaces, so
// 2 becomes "  2    " and 130 becomes "  130  "; each newline in the meaning is replaced by a
// newline and seven spaces so later lines start under the first.
std::string exits_help(std::span<const ExitLine> exits) {
  std::string out = "Stato d'uscita:\n";
  for (const auto& e : exits) {
    const std::string number = std::to_string(e.status);
    out += "  " + number + std::string(5 - number.size(), ' ');
    for (const char* c = e.meaning; *c; ++c)
      out += *c == '\n' ? std::string("\n       ") : std::string(1, *c);
    out += "\n";
  }
  return out;
}

// Matches the numbers written in kAllExits; the run functions return these values as the process
// status.
enum ExitStatus : int {
  kExitDone = 0,
  kExitStopped = 1,
  kExitUsage = 2,
  kExitDeclined = 3,
  kExitInterrupted = 130,
};

// Written at once when Ctrl+C or SIGTERM asks an export to stop.
constexpr const char* kInterruptNote =
    "mbcedoxls-cli: interruzione richiesta: la creazione si ferma dopo il dipendente in "
    "corso, senza lasciare file a met\u00E0 (di nuovo Ctrl+C per uscire subito)\n";

// Ctrl+C and SIGTERM ask the run to stop for as long as the object lives.
class InterruptWatch {
 public:
  // The note is prefixed with a newline when the caller asks, which CliHost does when stderr is a
  // terminal.
  InterruptWatch(Interruption& flag, bool new_line_first) {
    platform::watch_interrupts(&flag, (new_line_first ? "\n" : "") + std::string(kInterruptNote));
  }
  // Hands nullptr to watch_interrupts, ending the watch with the object; copying is deleted so
  // this happens once.
  ~InterruptWatch() { platform::watch_interrupts(nullptr); }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
};

// The global options, read by run_cli itself, plus the command's own options from parse_options.
struct Parsed {
  std::optional<std::string> archives;
  std::optional<std::string> programs;
  bool verbose = false;
  ParsedOptions command_options;
};

// Always returns 2; with help_of "export" the hint reads "Usare 'mbcedoxls-cli export --help' per
// l'aiuto.", without it the general --help.
int usage(std::ostream& err, const std::string& what, const std::string& help_of = {}) {
  err << kProgram << ": " << what << "\nUsare '" << kProgram
      << (help_of.empty() ? std::string(" --help") : " " + help_of + " --help")
      << "' per l'aiuto.\n";
  return kExitUsage;
}

// ------------------------------------------------------------------ export and list

struct Request {
  // Empty unless --payslip was given; configure then leaves the window's loaded period in place.
  std::string payslip;
  std::string attendance;
  // An index into kKinds, never negative once read_request has succeeded.
  int kind = 0;
  bool extra_month = false;
  bool decimal_point = false;
  bool presence_marks = false;
  bool yes = false;
  // "-" means the JSON goes to standard output; any other value is a file name checked by
  // read_request.
  std::optional<std::string> report;
  // Cast from the index of --format's value in kFormats.
  OutputFormat format = OutputFormat::kTxt;
};

// ASCII only: bytes outside A to Z, including every non-ASCII byte, are left unchanged.
std::string lower_case(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The index of `value` among `names`, whatever its case ("Ditta", "XLSX"); -1 when none.
template <std::size_t N>
int index_of(const std::string& value, const char* const (&names)[N]) {
  // Only the value is lowered, so the entries of names must already be lower case to be found.
  const std::string lower = lower_case(value);
  for (std::size_t k = 0; k < N; ++k)
    if (lower == names[k]) return static_cast<int>(k);
  return -1;
}

// "tipo sconosciuto: 'dita' (forse 'ditta'?) (valori validi: ...)".
template <std::size_t N>
std::string unknown_value(const char* what, const std::string& value,
                          const char* const (&names)[N]) {
  // The suggestion from nearest is checked against the lowered value; the list of valid values
  // always follows, whether or not a suggestion was found.
  const std::vector<std::string> candidates(std::begin(names), std::end(names));
  std::string out = std::string(what) + " sconosciuto: '" + value + "'";
  if (const auto near = nearest(lower_case(value), candidates)) out += " (forse '" + *near + "'?)";
  out += " (valori validi: ";
  // Joined with ", ", e.g. "(valori validi: txt, xlsx, both)".
  for (std::size_t k = 0; k < N; ++k) out += (k == 0 ? "" : ", ") + candidates[k];
  return out + ")";
}

// The index of --kind's value in kKinds; -1 for an unknown kind.
int kind_of(const std::string& value) {
  return index_of(value, kKinds);
}

// Exactly seven characters "MM/YYYY" with digits around the slash and a month of 01 to 12; any
// four digits pass as a year, so "00/2026" and "13/2026" fail while "01/0000" passes.
bool period_ok(const std::string& p) {
  if (p.size() != 7 || p[2] != '/') return false;
  for (std::size_t i : {0, 1, 3, 4, 5, 6})
    if (p[i] < '0' || p[i] > '9') return false;
  const int month = (p[0] - '0') * 10 + (p[1] - '0');
  return month >= 1 && month <= 12;
}

// The checks every value gets before anything starts; an error text, or "".
std::string read_request(const ParsedOptions& o, Request& req) {
  // Each period goes through padded_period and only the result is checked and stored; the error
  // message quotes the text as the user wrote it.
  for (const char* name : {"--payslip", "--attendance"}) {
    const auto v = o.value(name);
    if (!v) continue;
    const std::string period = padded_period(*v);
    if (!period_ok(period))
      return std::string("valore non valido per ") + name + ": '" + *v +
             "' (scrivere MM/AAAA con il mese da 01 a 12, per esempio 11/2026)";
    (std::string_view(name) == "--payslip" ? req.payslip : req.attendance) = period;
  }
  // An unknown kind stops at once, and req.kind keeps the -1 only inside this failed request.
  if (const auto kind = o.value("--kind")) {
    req.kind = kind_of(*kind);
    if (req.kind < 0) return unknown_value("tipo", *kind, kKinds);
  }
  // The cast is valid only because kFormats lists the values in the order of OutputFormat.
  if (const auto format = o.value("--format")) {
    const int at = index_of(*format, kFormats);
    if (at < 0) return unknown_value("formato", *format, kFormats);
    req.format = static_cast<OutputFormat>(at);
  }
  // Plain switches: present or absent, with no value to check.
  req.extra_month = o.has("--extra-month");
  req.decimal_point = o.has("--decimal-point");
  req.presence_marks = o.has("--presence-marks");
  req.yes = o.has("--yes");
  req.report = o.value("--report");
  // Checks on a report file, done before the run so a bad path fails with status 2 instead of
  // after the export has written its files.
  if (req.report && *req.report != "-") {
    if (req.report->empty()) return "--report vuole il nome di un file, oppure -";
    const fs::path file(*req.report);
    // A bare name such as "out.json" has no parent path, so its folder is checked as ".".
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // With the error_code overloads a failed query counts as "not a directory" instead of
    // throwing.
    std::error_code ec;
    if (fs::is_directory(file, ec))
      return "--report: " + file.string() + " \u00E8 una cartella, non un file";
    // A device or a FIFO is written in place: its folder is not written.
    if (written_in_place(file)) return {};
    // Reached only for ordinary paths, after the written_in_place early return.
    if (!fs::is_directory(folder, ec))
      return "--report: la cartella " + folder.string() + " non esiste";
    if (!platform::folder_writable(folder))
      return "--report: nella cartella " + folder.string() + " non si pu\u00F2 scrivere";
  }
  return {};
}

// The window's choices from the request, as the user would set them.
void configure(ExportWindow& window, const Request& req) {
  // Form_Load sets the window's defaults first, the kind is clicked next, and only then are the
  // request's periods and switches written over them; reversed, the load would overwrite the
  // request.
  window.Form_Load();
  window.optTipoStampa_Click(req.kind);
  if (!req.payslip.empty()) window.opts.txtmmaaced = utf8_to_cp1252(req.payslip);
  if (!req.attendance.empty()) window.opts.txtmmaapres = utf8_to_cp1252(req.attendance);
  // The window's flag means a decimal comma, so it is the opposite of --decimal-point.
  window.opts.ChkVirgola = !req.decimal_point;
  window.opts.Chkmensilizzato = req.presence_marks;
  window.opts.CheckMMAGG = req.extra_month;
  window.opts.output_format = req.format;
}

// The export window without widgets: one run with the request's choices (a run that
// writes nothing for `list`).
class CliHost : public ExportWindowHost {
 public:
  // Keeps a reference to the request, which must outlive the host; each caller declares the
  // Request before the host in the same scope.
  CliHost(const Request& req, bool preview) : req_(req), preview_(preview) {}
  // Stores the read-ahead for show_modal; if this was not called first, the pointer moved into the
  // window is empty.
  void processing_record_read(RunContext& ctx) override {
    attendance_ahead_ = read_attendance_ahead(ctx);
  }
  bool show_modal(RunContext& ctx) override {
    ExportWindow window(ctx);
    configure(window, req_);
    window.attendance_ahead = std::move(attendance_ahead_);
    window.preview = preview_;
    // The periods as the window ended with them, after any defaults from Form_Load, converted back
    // to UTF-8.
    info.payslip = cp1252_to_utf8(window.opts.txtmmaaced);
    info.attendance = cp1252_to_utf8(window.opts.txtmmaapres);
    // Set before the run so that a run that throws still counts as started for the reports.
    ran = true;
    // An export stops between employees on Ctrl+C; a listing writes nothing to keep whole.
    std::optional<InterruptWatch> watch;
    // Only an export is watched; stderr being a terminal decides whether the note starts on a new
    // line.
    if (!preview_) watch.emplace(ctx.rt.interruption, platform::is_terminal(stderr));
    try {
      // completed is the window's own result; run_window turns a false into status 1.
      completed = window.cmdSalvaCedo_Click();
    } catch (...) {
      // An abandoned run reports the files it wrote and the folders it worked in.
      report = window.report;
      note_folders(ctx);
      throw;
    }
    report = std::move(window.report);
    note_folders(ctx);
    // Unloaded only on the normal path, after the report has been taken.
    window.Form_Unload();
    // Nothing reads the run's list after its window: taken, not copied.
    list = std::move(ctx.elenco);
    return true;
  }

  // Records the folders the settings resolved to, which may come from --archives and --programs.
  void note_folders(const RunContext& ctx) {
    info.archives = ctx.rt.settings.PERCORSOARCHIVI;
    info.programs = ctx.rt.settings.PERCORSOPROGRAMMI;
  }

  bool ran = false;
  bool completed = false;
  ExportReport report;
  RunInfo info;
  // Read by run_list for the listing and for the count through upper_bound.
  ElencoEstrazione list;  // as the run left it: in its order when it walked it

 private:
  const Request& req_;
  bool preview_;
  std::shared_ptr<db::RowsReadAhead> attendance_ahead_;
};

// The run's interaction: the details below the messages that stop on a bad
// installation.
void add_details(ConsoleInteraction& ui, const Parsed& p, const Environment& env) {
  // Captures p and env by reference and rebuilds the FolderOptions on every call, so the details
  // always reflect the command-line folders.
  ui.details = [&p, &env](std::string_view text) -> std::vector<std::string> {
    const FolderOptions options{p.archives, p.programs};
    return installation_message_details(env, text, &options);
  };
}

// Start-up and one run of the window (or of the comparison); the exit status.
template <class Host>
int run_window(const Parsed& p, const Request& req, bool preview, Host& host,
               ConsoleInteraction& ui, std::ostream& err) {
  // Set before the RunContext is built from ui.
  ui.verbose = p.verbose;
  ui.stdin_is_terminal = platform::is_terminal(stdin);
  ui.stderr_is_terminal = platform::is_terminal(stderr);
  RunContext ctx(ui, Environment::from_process());
  add_details(ui, p, ctx.rt.env);
  // The lock is taken here so that a second copy can say who holds it.
  if (!ctx.rt.instance.acquire()) {
    const std::string& problem = ctx.rt.instance.problem();
    err << (problem.empty() ? second_copy_message(ctx.rt.instance) : "MBCEDOXLS: " + problem)
        << "\n";
    return kExitStopped;
  }
  // A notice from acquiring the lock is shown on stderr but does not stop the run.
  if (const std::string notice = ctx.rt.instance.take_notice(); !notice.empty())
    err << "MBCEDOXLS: " << notice << "\n";
  // The folder overrides are set after the lock and before MAIN reads the settings.
  ctx.rt.settings.archives_override = p.archives;
  ctx.rt.settings.programs_override = p.programs;
  host.info.command = preview ? "list" : "export";
  host.info.payslip = req.payslip;
  host.info.attendance = req.attendance;
  // Safe to index because read_request leaves kind at 0 or a found index.
  host.info.kind = kKinds[req.kind];
  host.info.extra_month = req.extra_month;
  host.info.decimal_point = req.decimal_point;
  host.info.presence_marks = req.presence_marks;
  host.info.format = kFormats[static_cast<int>(req.format)];
  host.info.started = utc_now();
  // MAIN calls the host's show_modal; its return is the starting status, refined below.
  int status = MAIN(ctx, host);
  host.info.ended = utc_now();
  if (!ctx.end_note.empty()) err << cp1252_to_utf8(ctx.end_note) << "\n";
  // Declining wins over everything, even an interrupted or incomplete run.
  if (ui.declined()) return kExitDeclined;
  // MAIN finishing cleanly is not enough: a run that did not complete becomes 1.
  if (status == kExitDone && !host.completed) status = kExitStopped;
  // Checked at compile time: only a Host whose report has an interrupted member gets 130, which
  // then overrides 0 and 1.
  if constexpr (requires { host.report.interrupted; }) {
    if (host.report.interrupted) status = kExitInterrupted;
  }
  return status;
}

// Worked example: a completed run whose files hold 0 rows in total becomes status 1; with --report
// - the text report goes to stderr and the JSON to stdout.
int run_export(const Parsed& p, std::ostream& out, std::ostream& err) {
  Request req;
  if (const std::string e = read_request(p.command_options, req); !e.empty())
    return usage(err, e, "export");
  ConsoleInteraction ui(err, req.yes);
  CliHost host(req, false);
  int status = run_window(p, req, false, host, ui, err);
  long rows = 0;
  // Rows are summed over every written file; the total decides the no-rows case.
  for (const auto& f : host.report.files) rows += f.rows;
  if (status == kExitDone && rows == 0) {
    err << kProgram << ": nessuna riga di dipendente scritta.\n";
    status = kExitStopped;
  }
  host.info.status = status;
  host.info.completed = host.completed;
  const bool json_to_stdout = req.report && *req.report == "-";
  // No text report when the run never started (e.g. the lock was held) or the user answered No.
  if (host.ran && status != kExitDeclined)
    print_text_report(json_to_stdout ? err : out, host.info, host.report, ui);
  // The JSON report is produced whatever the status, so a failed run still leaves its record.
  if (json_to_stdout) {
    out << json_report(host.info, host.report, ui);
  } else if (req.report) {
    // Whole or not at all, as the output files.
    std::string why;
    // A failed write turns a success into 1 but keeps any worse status already set.
    if (!write_file_replacing(*req.report, json_report(host.info, host.report, ui), why)) {
      err << kProgram << ": impossibile scrivere " << *req.report << " (" << cp1252_to_utf8(why)
          << ")\n";
      if (status == kExitDone) status = kExitStopped;
    }
  }
  return status;
}

// Needs no --yes: list asks for no confirmation, so ui is built with false.
int run_list(const Parsed& p, std::ostream& out, std::ostream& err) {
  Request req;
  if (const std::string e = read_request(p.command_options, req); !e.empty())
    return usage(err, e, "list");
  ConsoleInteraction ui(err, false);
  CliHost host(req, true);
  const int status = run_window(p, req, true, host, ui, err);
  // Without a run there is no list to print, only the start-up status.
  if (!host.ran) return status;
  print_listing(out, host.list, host.report,
                static_cast<TipoStampa>(req.kind) == TipoStampa::kReparto);
  long before_list = 0;  // left out at start-up, listed after the list
  // Skipped employees with position 0 were left out before the list; e.g. an upper_bound of 10 and
  // two such skips prints 12.
  for (const auto& s : host.report.skipped) before_list += s.who.position == 0 ? 1 : 0;
  err << "Dipendenti nell'elenco: " << host.list.upper_bound() + before_list << " (da scrivere "
      << host.report.written.size() << ", esclusi " << host.report.skipped.size() << ")\n";
  return status;
}

// ------------------------------------------------------------------ compare

// The comparison of two months, without widgets: the export window loads (the
// processing and message records), then one comparison runs with the request's
// choices.
class CompareHost : public ExportWindowHost {
 public:
  // Copies the options; empty periods are filled from the loaded window in show_modal.
  explicit CompareHost(CompareOptions opts) : opts_(std::move(opts)) {}
  bool show_modal(RunContext& ctx) override {
    ExportWindow window(ctx);
    window.Form_Load();
    // The window's processing period is the default month, and the compared month defaults to the
    // month before it.
    if (opts_.payslip.empty()) opts_.payslip = cp1252_to_utf8(window.opts.txtmmaaced);
    if (opts_.with.empty()) opts_.with = month_before(opts_.payslip);
    info.payslip = opts_.payslip;
    // RunInfo has no field for the other month, so the compared-with month goes in attendance.
    info.attendance = opts_.with;
    info.archives = ctx.rt.settings.PERCORSOARCHIVI;
    info.programs = ctx.rt.settings.PERCORSOPROGRAMMI;
    ran = true;
    CompareRun run(ctx, window.opts, opts_);
    // Copies the run's report whether the comparison ended normally or threw.
    const auto keep = [&] { report = run.report; };
    try {
      // The question is asked only after check passes; completed needs both execute and the report
      // to say so, and a No leaves it false, which ui.declined turns into status 3.
      if (run.check() &&
          ctx.rt.ui.ask(run.question(), kStyleYesNo + kStyleInformation + 256, "Verdemar"))
        completed = run.execute() && run.report.completed;
    } catch (...) {
      keep();
      throw;
    }
    keep();
    window.Form_Unload();
    return true;
  }

  bool ran = false;
  bool completed = false;
  CompareReport report;
  RunInfo info;
  const CompareOptions& options() const { return opts_; }

 private:
  CompareOptions opts_;
};

// Reuses read_request, so --format, --report, --yes and the period checks behave as in export.
int run_compare(const Parsed& p, std::ostream& out, std::ostream& err) {
  Request req;
  if (const std::string e = read_request(p.command_options, req); !e.empty())
    return usage(err, e, "compare");
  CompareOptions opts;
  opts.payslip = req.payslip;
  if (const auto with = p.command_options.value("--with")) {
    opts.with = padded_period(*with);
    if (!period_ok(opts.with))
      return usage(err,
                   "valore non valido per --with: '" + *with +
                       "' (scrivere MM/AAAA con il mese da 01 a 12, per esempio 11/2026)",
                   "compare");
  }
  // Only individuale (0) and ditta (1) are accepted; sottoditta and reparto fail with status 2.
  if (req.kind > 1)
    return usage(err, "--kind: il confronto \u00E8 per individuale o ditta", "compare");
  // read_threshold both checks the text and stores it into opts.threshold.
  if (const auto t = p.command_options.value("--threshold");
      t && !read_threshold(*t, opts.threshold))
    return usage(err,
                 "valore non valido per --threshold: '" + *t +
                     "' (un numero da 0 a 1000, per esempio 10 o 12,5)",
                 "compare");
  opts.ditta = req.kind == 1;
  opts.extra_month = req.extra_month;
  opts.format = req.format;
  opts.decimal_comma = !req.decimal_point;
  ConsoleInteraction ui(err, req.yes);
  CompareHost host(opts);
  // run_window labels the run "export" because preview is false; the next line corrects it.
  int status = run_window(p, req, false, host, ui, err);
  host.info.command = "compare";
  host.info.status = status;
  host.info.completed = host.completed;
  const bool json_to_stdout = req.report && *req.report == "-";
  // Unlike export, the text report needs a completed comparison; the JSON is still built and
  // written in every case.
  if (host.ran && status != kExitDeclined && host.completed)
    print_compare_report(json_to_stdout ? err : out, host.info, host.options(), host.report, ui);
  const std::string json = json_compare_report(host.info, host.options(), host.report, ui);
  if (json_to_stdout) {
    out << json;
  } else if (req.report) {
    std::string why;
    if (!write_file_replacing(*req.report, json, why)) {
      err << kProgram << ": impossibile scrivere " << *req.report << " (" << cp1252_to_utf8(why)
          << ")\n";
      if (status == kExitDone) status = kExitStopped;
    }
  }
  return status;
}

// The column map needs no installation: it is the program's own.
int run_columns(const Parsed& p, std::ostream& out, std::ostream& err) {
  // Parsed without read_request: columns accepts only --kind and --markdown.
  int kind = 0;
  if (const auto k = p.command_options.value("--kind")) {
    kind = kind_of(*k);
    if (kind < 0) return usage(err, unknown_value("tipo", *k, kKinds), "columns");
  }
  if (p.command_options.has("--markdown")) {
    if (p.command_options.has("--kind"))
      return usage(err, "--markdown mostra entrambi i tipi: non vuole --kind", "columns");
    out << column_map_markdown();
  } else {
    // Any kind other than individuale selects the same map, e.g. sottoditta and ditta print the
    // same CSV.
    out << column_map_csv(column_map(kind != 0));
  }
  return kExitDone;
}

// Rebuilds an argument list for run_dump_db: each given option as name and value, then "--" so the
// plain words that follow are never taken as options.
int run_dump(const Parsed& p, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args;
  for (const auto& [name, value] : p.command_options.given) {
    args.push_back(name);
    args.push_back(value);
  }
  args.push_back("--");
  args.insert(args.end(), p.command_options.words.begin(), p.command_options.words.end());
  return run_dump_db(args, out, err);
}

// ------------------------------------------------------------------ commands

struct Command {
  // Matched exactly and case-sensitively by find_command.
  const char* name;
  const char* usage;
  // Padded to a ten-character column in the general help.
  const char* summary;      // one line of the general help
  const char* description;  // the command's own help, before its options
  // Handed to parse_options; also decides, in run_cli, which words consume the next word as a
  // value.
  std::span<const OptionSpec> options;
  // The comparisons with run_help and run_dump in run_cli rely on these pointers identifying the
  // commands.
  int (*run)(const Parsed&, std::ostream&, std::ostream&);
  std::span<const ExitLine> exits;  // the statuses the command gives
};

// Declared ahead because kCommands points at run_help, while run_help needs find_command, which
// reads kCommands.
int run_help(const Parsed& p, std::ostream& out, std::ostream& err);

// Their order is the order of the general help and of the command names offered by nearest.
const Command kCommands[] = {
    {"export", "export [OPZIONI]", "crea i file dei cedolini del mese",
     "Avvia il programma senza finestre ed esegue una creazione dei file: i messaggi vanno\n"
     "sullo standard error, il resoconto (ogni file con il suo percorso e le sue righe, i\n"
     "dipendenti esclusi e perch\u00E9, gli avvisi) sullo standard output.\n",
     kExportOptions, run_export, kAllExits},
    {"list", "list [OPZIONI]",
     "elenca chi l'export scriverebbe e chi lascerebbe fuori, senza scrivere nulla",
     "Avvia il programma senza finestre e percorre l'elenco come farebbe l'export, senza\n"
     "conferma e senza scrivere nulla (i database sono aperti in sola lettura, l'archivio 138\n"
     "non viene toccato). Sullo standard output una riga di intestazione e una riga per\n"
     "dipendente, campi separati da ';': CODICE, NOME, DITTA, DESCRIZIONE DITTA, GRUPPO (il\n"
     "gruppo che divide i file: il reparto con --kind reparto, altrimenti il gruppo\n"
     "dell'estrazione), FILE (dove andrebbe la sua riga) e ESCLUSIONE (perch\u00E9 resterebbe\n"
     "fuori); in fondo i dipendenti che l'estrazione lascia fuori prima dell'elenco, con il\n"
     "motivo. Il conteggio sullo standard error.\n",
     kListOptions, run_list, kListExits},
    {"compare", "compare [OPZIONI]", "confronta i cedolini di un mese con quelli di un altro mese",
     "Avvia il programma senza finestre e confronta i cedolini memorizzati di due mesi,\n"
     "costruiti come li costruisce l'export (senza presenze, senza toccare l'archivio 138):\n"
     "una riga per differenza (voce nuova o assente, importo variato, assunto, cessato,\n"
     "cedolino mancante, netto oltre la soglia) nei file CONF<ditta><MMAAAA>_<MMAAAA>.TXT\n"
     "di DATACEDO, uno per ditta; le righe del corpo si abbinano per il loro testo. Il\n"
     "resoconto dice quanti dipendenti sono stati confrontati, quanti differiscono, quanti\n"
     "sono oltre la soglia e chi non \u00E8 stato confrontato e perch\u00E9.\n",
     kCompareOptions, run_compare, kCompareExits},
    {"dump-db", "dump-db [--null TESTO] FILE [TABELLA]",
     "mostra tabelle, indici e righe di un database Access o SQLite",
     "Senza TABELLA elenca le tabelle del file con il numero di righe, le colonne con il loro\n"
     "tipo e gli indici (nome, colonne, chiave primaria o univoco). Con TABELLA ne scrive le\n"
     "righe separate da ';' secondo RFC 4180 (un valore con ';', '\"', CR o LF va tra\n"
     "virgolette e le sue virgolette sono raddoppiate; righe chiuse da CR LF), i nomi delle\n"
     "colonne per primi: il testo in UTF-8 com'\u00E8 nel file, i valori binari in esadecimale,\n"
     "le date come AAAA-MM-GG HH:MM:SS (anche prima del 1900 e nell'anno 9999). Un NULL \u00E8 il\n"
     "testo di --null (vuoto se non indicato), un testo vuoto \u00E8 \"\". Una tabella che non "
     "c'\u00E8\n"
     "fa elencare quelle presenti.\n",
     dump_db_options(), run_dump, kDumpExits},
    {"columns", "columns [--kind TIPO | --markdown]",
     "stampa la mappa delle colonne dei file (CSV)",
     "Stampa in CSV (separatore ';', prima riga i titoli) la mappa delle colonne di una riga\n"
     "di dipendente: per ogni colonna la colonna nella cartella di lavoro .xlsx, il suo\n"
     "titolo, la posizione nella riga del file di testo, la posizione e il testo del titolo\n"
     "nel file di testo, il tipo del valore e da dove viene. Non legge l'installazione.\n",
     kColumnsOptions, run_columns, kPlainExits},
    {"help",
     "help [COMANDO]",
     "questo aiuto, o l'aiuto di un comando",
     "L'aiuto generale, o quello di COMANDO.\n",
     {},
     run_help,
     kPlainExits},
};

// Returns a pointer into the static table, or nullptr for a name not listed.
const Command* find_command(std::string_view name) {
  for (const auto& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

std::vector<std::string> command_names() {
  std::vector<std::string> names;
  for (const auto& c : kCommands) names.emplace_back(c.name);
  return names;
}

// The suggestion is looked for among the names in kCommands; the status is always 2.
int unknown_command(std::ostream& err, const std::string& name) {
  std::string what = "comando sconosciuto: '" + name + "'";
  if (const auto near = nearest(name, command_names())) what += " (forse '" + *near + "'?)";
  return usage(err, what);
}

// Each name is padded to ten characters, so "dump-db" gets three spaces before its summary.
void general_help(std::ostream& out) {
  out << "Uso: " << kProgram << " [OPZIONI GLOBALI] COMANDO [OPZIONI]\n\n"
      << "Esporta i cedolini del mese in file di testo separati da ';' importabili in Excel.\n\n"
      << "Comandi:\n";
  for (const auto& c : kCommands) {
    const std::string name = c.name;
    out << "  " << name << std::string(10 - name.size(), ' ') << c.summary << "\n";
  }
  out << "\nOpzioni globali (prima o dopo il comando; le cartelle vincono sulle impostazioni "
         "salvate):\n"
      << options_help(kGlobalOptions) << "\n'" << kProgram << " COMANDO --help' o '" << kProgram
      << " help COMANDO' descrive le opzioni di un comando.\nLe opzioni con un valore si scrivono "
         "anche --opzione=valore.\n\n"
      << kSettingsHelp << "\n"
      << exits_help(kAllExits);
}

// Options are listed only for commands that have some, so help shows none.
void command_help(std::ostream& out, const Command& c) {
  out << "Uso: " << kProgram << " [OPZIONI GLOBALI] " << c.usage << "\n\n" << c.description;
  if (!c.options.empty()) out << "\nOpzioni:\n" << options_help(c.options);
  out << "\nOpzioni globali: --archives, --programs, --verbose (vedere '" << kProgram
      << " --help').\n\n"
      << exits_help(c.exits);
}

// The words are the plain arguments left after parse_options.
int run_help(const Parsed& p, std::ostream& out, std::ostream& err) {
  const auto& words = p.command_options.words;
  if (words.empty()) {
    general_help(out);
    return kExitDone;
  }
  // More than one word is an error, e.g. "help export list" gives status 2.
  if (words.size() > 1) return usage(err, "help vuole al pi\u00F9 un comando");
  const Command* c = find_command(words[0]);
  if (!c) return unknown_command(err, words[0]);
  command_help(out, *c);
  return kExitDone;
}

}  // namespace

// Worked example: "export -v --kind ditta --archives=/a" sets verbose and archives globally and
// passes "--kind ditta" to export's options.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The global options may stand anywhere; the first other word is the command.
  Parsed p;
  const Command* command = nullptr;
  std::vector<std::string> rest;
  bool help = false;
  bool version = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // For a word starting with "--" the name stops at '=', so "--archives=/x" gives "--archives";
    // with no '=' the find gives npos and the whole word is kept.
    const std::string name = a.substr(0, a.starts_with("--") ? a.find('=') : std::string::npos);
    // Accepts both "--archives=X" and "--archives X"; the separate form takes the next word
    // whatever it looks like.
    if (name == "--archives" || name == "--programs") {
      std::string value;
      if (name.size() < a.size()) {
        value = a.substr(name.size() + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return usage(err, name + " vuole un valore (CARTELLA)");
      }
      (name == "--archives" ? p.archives : p.programs) = value;
    } else if (a == "--verbose" || a == "-v") {
      p.verbose = true;
    } else if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (!command && (a.empty() || a[0] != '-')) {
      command = find_command(a);
      if (!command) return unknown_command(err, a);
    } else if (!command) {
      std::vector<std::string> names;
      for (const auto& o : kGlobalOptions) names.emplace_back(o.name);
      std::string what = "opzione sconosciuta: " + name;
      if (const auto near = nearest(name, names)) what += " (forse " + *near + "?)";
      return usage(err, what + "; le opzioni di un comando vanno dopo il comando");
    } else {
      // Global options are still caught by the earlier branches after the command; everything else
      // is kept for parse_options.
      rest.push_back(a);
      // A value that looks like an option still belongs to its option.
      const bool takes_value =
          std::any_of(command->options.begin(), command->options.end(),
                      [&](const OptionSpec& o) { return o.value_name && a == o.name; });
      if (takes_value && i + 1 < args.size()) rest.push_back(args[++i]);
    }
  }
  // --version wins over --help and over every error found later, such as a missing command.
  if (version) {
    out << kProgram << " " << MBC_VERSION << "\n";
    return kExitDone;
  }
  if (help) {
    // "help --help" shows the general help, as help has no options of its own.
    if (command && command->run != run_help)
      command_help(out, *command);
    else
      general_help(out);
    return kExitDone;
  }
  // Reached only when no plain word was given; unknown commands failed earlier in the loop.
  if (!command)
    return usage(err, "manca il comando (export, list, compare, columns, dump-db, help)");
  std::string error;
  auto parsed = parse_options(rest, command->options, error);
  // The error of parse_options is shown with a hint to the command's own help.
  if (!parsed) return usage(err, error, command->name);
  // Only help and dump-db take plain words; for the others the first stray word is reported.
  if (command->run != run_help && command->run != run_dump && !parsed->words.empty())
    return usage(err, std::string(command->name) + " non vuole argomenti: " + parsed->words[0],
                 command->name);
  p.command_options = std::move(*parsed);
  // The command's status becomes the program's exit status.
  return command->run(p, out, err);
}

}  // namespace mbc
