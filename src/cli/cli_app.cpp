#include "cli/cli_app.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/console_interaction.h"
#include "export/export_window.h"
#include "foundation/cp1252.h"
#include "payslip/startup.h"

#if __has_include("cli/dump_db.h")
#include "cli/dump_db.h"
#define MBC_HAVE_DUMP_DB 1
#endif

namespace mbc {
namespace {

constexpr const char* kHelp =
    R"(Uso: mbcedoxls-cli [--archives CARTELLA] [--programs CARTELLA] COMANDO [OPZIONI]

Esporta i cedolini del mese in file di testo separati da ';' importabili in Excel.

Comandi:
  export            avvia il programma senza finestre ed esegue una creazione dei file
  list              avvia il programma senza finestre ed elenca i dipendenti che
                    l'export elaborerebbe, nell'ordine dell'estrazione
  dump-db FILE [TABELLA]
                    elenca tabelle, colonne e indice CHIAVE di un database Access o
                    SQLite; con TABELLA ne stampa le righe (valori separati da ';')
  help              questo aiuto

Opzioni globali (prima o dopo il comando; vincono sulle impostazioni salvate):
  --archives CARTELLA   cartella degli archivi (PERCORSOARCHIVI)
  --programs CARTELLA   cartella dei programmi (PERCORSOPROGRAMMI)

Opzioni di export:
  --payslip MM/AAAA     mese del cedolino (predefinito: il periodo di elaborazione)
  --attendance MM/AAAA  mese delle presenze (predefinito: il periodo di elaborazione)
  --kind TIPO           individuale | ditta | sottoditta | reparto (predefinito individuale)
  --decimal-point       usa il punto come separatore decimale (predefinita la virgola)
  --presence-marks      usa la P di presenza al posto delle ore
  --extra-month         cedolino della mensilita' aggiuntiva
  --yes                 risponde Si alla conferma (senza terminale e' obbligatorio)
  --report FILE         scrive anche il resoconto in JSON

Impostazioni: $XDG_CONFIG_HOME/MONTEBRUNO/VERDEMAR.conf (chiavi PERCORSOARCHIVI e
PERCORSOPROGRAMMI nella sezione [General]); altrimenti i file C:\VDSTUDIO\VDPERARK.VDP e
VDPERPRO.VDP. Un percorso "X:\..." sta per $VERDEMAR_DRIVE_X/... (C: predefinito
~/.local/share/MONTEBRUNO/C).

Stato d'uscita: 0 eseguito, 1 interrotto da un messaggio o da un errore, 2 uso errato.
)";

struct ExportRequest {
  std::string payslip;
  std::string attendance;
  std::string kind = "individuale";
  bool decimal_point = false;
  bool presence_marks = false;
  bool extra_month = false;
  bool yes = false;
  std::string report;
};

struct Parsed {
  std::optional<std::string> archives;
  std::optional<std::string> programs;
  std::string command;
  std::vector<std::string> rest;
};

int usage(std::ostream& err, const std::string& what) {
  err << "mbcedoxls-cli: " << what << "\nUsare 'mbcedoxls-cli --help' per l'aiuto.\n";
  return 2;
}

// `list`: start-up only, then the employees an export would walk, in their order.
class ListingHost : public ExportWindowHost {
 public:
  explicit ListingHost(std::ostream& out) : out_(out) {}
  bool show_modal(RunContext& ctx) override {
    out_ << "Dipendenti da elaborare: " << ctx.elenco.upper_bound() << "\n";
    for (long i = 1; i <= ctx.elenco.upper_bound(); ++i) {
      const auto& e = ctx.elenco[i];
      out_ << cp1252_to_utf8(e.DescDitta) << ";" << cp1252_to_utf8(e.CodGruppo) << ";"
           << cp1252_to_utf8(e.DescDipendente) << ";\n";
    }
    return true;
  }

 private:
  std::ostream& out_;
};

// The export window without widgets: one run with the choices of the flags.
class CliExportHost : public ExportWindowHost {
 public:
  explicit CliExportHost(const ExportRequest& req) : req_(req) {}
  bool show_modal(RunContext& ctx) override {
    ExportWindow window(ctx);
    window.Form_Load();
    static constexpr const char* kKinds[] = {"individuale", "ditta", "sottoditta", "reparto"};
    for (int k = 0; k < 4; ++k)
      if (req_.kind == kKinds[k]) window.optTipoStampa_Click(k);
    if (!req_.payslip.empty()) window.opts.txtmmaaced = utf8_to_cp1252(req_.payslip);
    if (!req_.attendance.empty()) window.opts.txtmmaapres = utf8_to_cp1252(req_.attendance);
    window.opts.ChkVirgola = !req_.decimal_point;
    window.opts.Chkmensilizzato = req_.presence_marks;
    window.opts.CheckMMAGG = req_.extra_month;
    ran = true;
    completed = window.cmdSalvaCedo_Click();
    report = window.report;
    archives = ctx.rt.settings.PERCORSOARCHIVI;
    programs = ctx.rt.settings.PERCORSOPROGRAMMI;
    window.Form_Unload();
    return true;
  }

  bool ran = false;
  std::string archives, programs;  // the folders the run used
  bool completed = false;
  ExportReport report;

 private:
  const ExportRequest& req_;
};

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void print_report(std::ostream& out, const CliExportHost& host, const ConsoleInteraction& ui) {
  out << "Resoconto:\n";
  out << "  cartella degli archivi: " << host.archives << "\n";
  out << "  cartella dei programmi: " << host.programs << "\n";
  for (const auto& f : host.report.files)
    out << "  file " << f.name << ": " << f.rows << " righe\n";
  for (const auto& s : host.report.skipped)
    out << "  escluso " << s.employee << ": " << s.reason << "\n";
  for (const auto& n : host.report.notes) out << "  nota: " << n << "\n";
  out << "  avvisi: " << ui.warnings().size() << "\n";
}

bool write_json_report(const std::string& path, int status, const CliExportHost& host,
                       const ConsoleInteraction& ui) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "{\n  \"status\": " << status
      << ",\n  \"completed\": " << (host.completed ? "true" : "false")
      << ",\n  \"archives\": " << json_text(host.archives)
      << ",\n  \"programs\": " << json_text(host.programs) << ",\n  \"files\": [";
  for (std::size_t i = 0; i < host.report.files.size(); ++i) {
    const auto& f = host.report.files[i];
    out << (i ? ", " : "") << "{\"name\": " << json_text(f.name) << ", \"rows\": " << f.rows << "}";
  }
  out << "],\n  \"skipped\": [";
  for (std::size_t i = 0; i < host.report.skipped.size(); ++i) {
    const auto& s = host.report.skipped[i];
    out << (i ? ", " : "") << "{\"employee\": " << json_text(s.employee)
        << ", \"reason\": " << json_text(s.reason) << "}";
  }
  out << "],\n  \"notes\": [";
  for (std::size_t i = 0; i < host.report.notes.size(); ++i)
    out << (i ? ", " : "") << json_text(host.report.notes[i]);
  out << "],\n  \"warnings\": [";
  for (std::size_t i = 0; i < ui.warnings().size(); ++i)
    out << (i ? ", " : "") << json_text(ui.warnings()[i]);
  out << "],\n  \"messages\": [";
  for (std::size_t i = 0; i < ui.messages().size(); ++i)
    out << (i ? ", " : "") << json_text(ui.messages()[i]);
  out << "]\n}\n";
  return static_cast<bool>(out);
}

int run_export(const Parsed& p, std::ostream& out, std::ostream& err) {
  ExportRequest req;
  for (std::size_t i = 0; i < p.rest.size(); ++i) {
    const std::string& a = p.rest[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= p.rest.size()) return false;
      into = p.rest[++i];
      return true;
    };
    if (a == "--payslip") {
      if (!value(req.payslip)) return usage(err, "--payslip vuole MM/AAAA");
    } else if (a == "--attendance") {
      if (!value(req.attendance)) return usage(err, "--attendance vuole MM/AAAA");
    } else if (a == "--kind") {
      if (!value(req.kind)) return usage(err, "--kind vuole un tipo");
      if (req.kind != "individuale" && req.kind != "ditta" && req.kind != "sottoditta" &&
          req.kind != "reparto")
        return usage(err, "tipo sconosciuto: " + req.kind);
    } else if (a == "--report") {
      if (!value(req.report)) return usage(err, "--report vuole un file");
    } else if (a == "--decimal-point") {
      req.decimal_point = true;
    } else if (a == "--presence-marks") {
      req.presence_marks = true;
    } else if (a == "--extra-month") {
      req.extra_month = true;
    } else if (a == "--yes") {
      req.yes = true;
    } else {
      return usage(err, "opzione sconosciuta: " + a);
    }
  }
  ConsoleInteraction ui(err, req.yes);
  ui.stdin_is_terminal = ::isatty(0) != 0;
  ui.stderr_is_terminal = ::isatty(2) != 0;
  RunContext ctx(ui);
  ctx.rt.settings.archives_override = p.archives;
  ctx.rt.settings.programs_override = p.programs;
  CliExportHost host(req);
  int status = MAIN(ctx, host);
  if (!ctx.end_note.empty()) err << ctx.end_note << "\n";
  if (status == 0 && !host.completed) status = 1;  // a "No" or a run that did not finish
  if (host.ran) print_report(out, host, ui);
  if (!req.report.empty() && !write_json_report(req.report, status, host, ui)) {
    err << "mbcedoxls-cli: impossibile scrivere " << req.report << "\n";
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Parsed p;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--archives" || a == "--programs") {
      if (i + 1 >= args.size()) return usage(err, a + " vuole una cartella");
      (a == "--archives" ? p.archives : p.programs) = args[++i];
    } else if (a == "--help" || a == "-h") {
      out << kHelp;
      return 0;
    } else if (p.command.empty() && !a.empty() && a[0] != '-') {
      p.command = a;
    } else if (p.command.empty()) {
      return usage(err, "opzione sconosciuta: " + a);
    } else {
      p.rest.push_back(a);
    }
  }
  if (p.command.empty()) return usage(err, "manca il comando");
  if (p.command == "help") {
    out << kHelp;
    return 0;
  }
  if (p.command == "export") return run_export(p, out, err);
  if (p.command == "list") {
    if (!p.rest.empty()) return usage(err, "list non ha opzioni");
    ConsoleInteraction ui(err, false);
    RunContext ctx(ui);
    ctx.rt.settings.archives_override = p.archives;
    ctx.rt.settings.programs_override = p.programs;
    ListingHost host(out);
    const int status = MAIN(ctx, host);
    if (!ctx.end_note.empty()) err << ctx.end_note << "\n";
    return status;
  }
  if (p.command == "dump-db") {
#ifdef MBC_HAVE_DUMP_DB
    return run_dump_db(p.rest, out, err);
#else
    return usage(err, "dump-db non disponibile");
#endif
  }
  return usage(err, "comando sconosciuto: " + p.command);
}

}  // namespace mbc
