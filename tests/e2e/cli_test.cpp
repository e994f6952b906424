// The command line's conventions and its usage errors, word for word: what a user
// types wrong is refused before anything starts, with exit status 2 and the valid
// values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using test::run_cli;

// Builds the exact standard-error text of a usage error: the program name and the message, then a
// pointer to the help, scoped to the command when one is given; usage_error("x", "list") ends with
// "Usare 'mbcedoxls-cli list --help' per l'aiuto.\n".
std::string usage_error(const std::string& what, const std::string& command = {}) {
  return "mbcedoxls-cli: " + what + "\nUsare 'mbcedoxls-cli " +
         (command.empty() ? "" : command + " ") + "--help' per l'aiuto.\n";
}

TEST(CommandLine, OptionErrorsExitWithTwoAndSayWhatIsValid) {
  // A fresh folder for the --report cases that name a missing subfolder of it or the folder
  // itself; it must still be empty after every case has run.
  const std::string dir = test::make_temp_dir("mbc-cli");
  // The hint that follows every refused --payslip or --attendance value, so each such case
  // compares the whole line.
  const std::string periods = "(scrivere MM/AAAA con il mese da 01 a 12, per esempio 11/2026)";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each case pairs the arguments with the whole expected standard error: no command, misspelled
  // commands with and without a close suggestion, command options placed before the command,
  // values missing or not wanted, unknown kinds, periods and formats, and --report paths that
  // cannot be written.
  const Case cases[] = {
      {{}, usage_error("manca il comando (export, list, compare, columns, dump-db, help)")},
      {{"exprot"}, usage_error("comando sconosciuto: 'exprot' (forse 'export'?)")},
      {{"lista"}, usage_error("comando sconosciuto: 'lista' (forse 'list'?)")},
      {{"stampa"}, usage_error("comando sconosciuto: 'stampa'")},
      {{"help", "dumpdb"}, usage_error("comando sconosciuto: 'dumpdb' (forse 'dump-db'?)")},
      {{"--yes", "export"},
       usage_error("opzione sconosciuta: --yes; le opzioni di un comando vanno dopo il comando")},
      {{"--archive", "x", "export"},
       usage_error("opzione sconosciuta: --archive (forse --archives?); le opzioni di un comando "
                   "vanno dopo il comando")},
      {{"export", "--archives"}, usage_error("--archives vuole un valore (CARTELLA)")},
      {{"export", "--kind", "mensile"},
       usage_error("tipo sconosciuto: 'mensile' (valori validi: individuale, ditta, sottoditta, "
                   "reparto)",
                   "export")},
      {{"list", "--kind=Dita"},
       usage_error("tipo sconosciuto: 'Dita' (forse 'ditta'?) (valori validi: individuale, ditta, "
                   "sottoditta, reparto)",
                   "list")},
      {{"export", "--kind", "riparto"},
       usage_error("tipo sconosciuto: 'riparto' (forse 'reparto'?) (valori validi: individuale, "
                   "ditta, sottoditta, reparto)",
                   "export")},
      {{"export", "--payslip", "13/2026"},
       usage_error("valore non valido per --payslip: '13/2026' " + periods, "export")},
      {{"export", "--payslip=00/2026"},
       usage_error("valore non valido per --payslip: '00/2026' " + periods, "export")},
      {{"export", "--attendance", "1/26"},
       usage_error("valore non valido per --attendance: '1/26' " + periods, "export")},
      {{"export", "--attendance", "0/2026"},
       usage_error("valore non valido per --attendance: '0/2026' " + periods, "export")},
      {{"list", "--payslip", "11-2026"},
       usage_error("valore non valido per --payslip: '11-2026' " + periods, "list")},
      {{"export", "--payslip"}, usage_error("--payslip vuole un valore (MM/AAAA)", "export")},
      {{"export", "--yes=si"}, usage_error("--yes non vuole un valore", "export")},
      {{"export", "--format", "ods"},
       usage_error("formato sconosciuto: 'ods' (valori validi: txt, xlsx, both)", "export")},
      {{"export", "--format", "xslx"},
       usage_error("formato sconosciuto: 'xslx' (forse 'xlsx'?) (valori validi: txt, xlsx, both)",
                   "export")},
      {{"columns", "--kind", "mensile"},
       usage_error("tipo sconosciuto: 'mensile' (valori validi: individuale, ditta, sottoditta, "
                   "reparto)",
                   "columns")},
      {{"columns", "--markdown", "--kind", "ditta"},
       usage_error("--markdown mostra entrambi i tipi: non vuole --kind", "columns")},
      {{"export", "--extra-mont"},
       usage_error("opzione sconosciuta: --extra-mont (forse --extra-month?)", "export")},
      {{"list", "--yes"}, usage_error("opzione sconosciuta: --yes", "list")},
      {{"list", "--decimal-point"}, usage_error("opzione sconosciuta: --decimal-point", "list")},
      {{"export", "subito"}, usage_error("export non vuole argomenti: subito", "export")},
      {{"export", "--report", dir + "/manca/r.json"},
       usage_error("--report: la cartella " + dir + "/manca non esiste", "export")},
      {{"export", "--report", dir},
       usage_error("--report: " + dir + " \xC3\xA8 una cartella, non un file", "export")},
      {{"export", "--report="},
       usage_error("--report vuole il nome di un file, oppure -", "export")},
      {{"help", "export", "list"}, usage_error("help vuole al pi\xC3\xB9 un comando")},
  };
  // Every refused run must exit with 2, print exactly its message and nothing on standard output;
  // the joined arguments label a failing case.
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += " " + a;
    const auto r = run_cli(c.args);
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_EQ(r.err, c.err) << line;
    EXPECT_EQ(r.out, "") << line;
  }
  EXPECT_TRUE(fs::is_empty(dir));  // nothing written by a refused run
  fs::remove_all(dir);
}

TEST(CommandLine, HelpVersionAndCommandHelp) {
  // rfind(x, 0) == 0 checks that the output begins with x.
  auto r = run_cli({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("mbcedoxls-cli ", 0), 0u);
  EXPECT_EQ(r.err, "");

  const auto general = run_cli({"--help"});
  EXPECT_EQ(general.status, 0);
  EXPECT_EQ(general.out.rfind("Uso: mbcedoxls-cli [OPZIONI GLOBALI] COMANDO [OPZIONI]\n", 0), 0u);
  // Fragments the general help must hold, among them its exit-status table.
  for (const char* part :
       {"\n  export    crea i file dei cedolini del mese\n", "\n  dump-db   ", "\n  -h, --help ",
        "\n  --version ", "\n  -v, --verbose ",
        "Stato d'uscita:\n  0    eseguito\n  1    interrotto da un messaggio o da un errore, "
        "oppure nessuna riga di dipendente scritta\n",
        "\n  3    risposta No alla conferma\n", "\n  130  interrotto con Ctrl+C o SIGTERM: "})
    EXPECT_NE(general.out.find(part), std::string::npos) << part;
  // The help command and -h must print the very text of --help.
  EXPECT_EQ(run_cli({"help"}).out, general.out);
  EXPECT_EQ(run_cli({"-h"}).out, general.out);

  // Each command's own help opens with its usage line; for every command but help, "COMMAND
  // --help" must equal "help COMMAND".
  for (const char* command : {"export", "list", "columns", "dump-db", "help"}) {
    SCOPED_TRACE(command);
    const auto own = run_cli({"help", command});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.out.rfind(std::string("Uso: mbcedoxls-cli [OPZIONI GLOBALI] ") + command, 0), 0u)
        << own.out;
    if (std::string(command) != "help") {
      EXPECT_EQ(run_cli({command, "--help"}).out, own.out);
    }
  }
  // Each command's help lists the statuses that command gives, and no other.
  const struct {
    const char* command;
    std::vector<std::string> statuses;
  } exits[] = {{"export", {"0", "1", "2", "3", "130"}},
               {"list", {"0", "1", "2"}},
               {"dump-db", {"0", "1", "2"}},
               {"columns", {"0", "2"}},
               {"help", {"0", "2"}}};
  // Collects the codes listed under "Stato d'uscita:" and compares them, in order, with the
  // statuses expected for that command.
  for (const auto& e : exits) {
    SCOPED_TRACE(e.command);
    const std::string out = run_cli({"help", e.command}).out;
    const auto at = out.find("Stato d'uscita:\n");
    ASSERT_NE(at, std::string::npos) << out;
    std::vector<std::string> listed;
    // Walks the output line by line from the heading; a line counts when its first non-space
    // character sits three places after the newline (two spaces of indent) and is a digit, and the
    // code runs to the next space, so "\n  130  interrotto" yields "130"; option lines, also
    // indented by two, begin with '-' and are skipped.
    for (std::size_t line = out.find('\n', at); line != std::string::npos && line + 3 < out.size();
         line = out.find('\n', line + 1)) {
      const std::size_t first = out.find_first_not_of(' ', line + 1);
      if (first == line + 3 && out[first] >= '0' && out[first] <= '9')
        listed.push_back(out.substr(first, out.find(' ', first) - first));
    }
    EXPECT_EQ(listed, e.statuses) << out;
  }
  // The list help describes status 1 without the clause about no employee row being written, which
  // the general help adds.
  EXPECT_NE(run_cli({"help", "list"})
                .out.find("\n  1    interrotto da un messaggio o da un "
                          "errore\n"),
            std::string::npos);
  // Options the export help must show, with their value placeholders.
  const auto exp = run_cli({"export", "-h"}).out;
  for (const char* part : {"\n  --payslip MM/AAAA ", "\n  --kind TIPO ", "\n  -y, --yes ",
                           "\n  --report FILE ", "\n  --format FORMATO "})
    EXPECT_NE(exp.find(part), std::string::npos) << part;
  // The command-specific options appear in the help of list and of dump-db.
  EXPECT_NE(run_cli({"list", "--help"}).out.find("\n  --extra-month "), std::string::npos);
  EXPECT_NE(run_cli({"dump-db", "--help"}).out.find("\n  --null TESTO "), std::string::npos);
}

}  // namespace
}  // namespace mbc
