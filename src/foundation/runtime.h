#pragma once
// The shared library's run-wide state: one per run, owned by the run context and
// passed by reference to every routine that needs it.

#include <string>
#include <string_view>
#include <utility>

#include "foundation/archive_files.h"
#include "foundation/environment.h"
#include "foundation/errors.h"
#include "foundation/interaction.h"
#include "foundation/interaction_relay.h"
#include "foundation/interruption.h"
#include "foundation/paths.h"
#include "foundation/record_buffers.h"
#include "foundation/repository_dictionary.h"
#include "foundation/settings.h"
#include "foundation/single_instance.h"
#include "foundation/trace.h"

namespace mbc {

struct Runtime {
  explicit Runtime(Interaction& interaction, Environment environment = {})
      : relay(interaction),
        ui(relay),
        env(std::move(environment)),
        instance(env.runtime_dir,
                 env.state_home.empty() ? std::filesystem::path() : env.state_home / "mbcedoxls") {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Stands in front of the interaction the run was made with (see InteractionRelay).
  InteractionRelay relay;
  Interaction& ui;
  // The process's environment as the entry point read it.
  const Environment env;
  // This run's hold on the single-instance lock.
  SingleInstance instance;
  // The employee the run is working on ("dipendente 0002 ROSSI MARIO, ditta 001"),
  // which the error report names; empty between employees.
  std::string error_subject;
  std::string NOMEPROGRAMMA = "MBCEDOXLS";
  std::string NOMEPROGETTO = "MBCEDOXLS";
  ProcedureTrace trace;
  Settings settings;
  ArchiveFiles files;
  RecordBuffers buffers;
  ShortNameDictionary dictionary;
  ItemParts item;  // SCOMPONIVOCE's parts of the last payslip item
  // Set when the user asks the run to stop (see Interruption).
  Interruption interruption;

  // The title of boxes shown with the run-time's default title.
  const std::string& default_title() const { return NOMEPROGRAMMA; }
  void push(std::string_view name) { trace.push(name); }
  // A suite path ("C:\...", folder + "\" + name) as a native path on this machine.
  std::filesystem::path resolve(std::string_view suite_path) const {
    return resolve_suite_path(env.drives, suite_path);
  }
};

// The notice that follows the error report: for support staff, not for the user.
inline constexpr const char* kClosingNotice =
    "CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\r\nLANCIARE RIPRISTINO TASK";

// GESTIONEERRORE for every error but the printer's: the report with the last ten
// procedures, the closing notice, every file closed, and the end of the program.
[[noreturn]] void GESTIONEERRORE(Runtime& rt, int number, const std::string& description);

// Shows a message with the default title and ends the program (the naming and
// repository messages that stop a run).
[[noreturn]] void end_with_message(Runtime& rt, const std::string& text, int style = 0,
                                   const std::string& title = {});

// GESTIONEERRORE for the exception being handled (call inside a catch block): its
// number and description as describe_current_exception gives them, and the field that
// was being read (its short name) when one is given.
[[noreturn]] void report_current_exception(Runtime& rt, std::string_view field = {});

// The one error handler of every procedure: its name on the trace, then `body`; whatever
// escapes the body (a run-time error, a system error, memory) becomes the error report,
// which ends the program. Only ProgramEnd, the end already decided, passes through.
template <typename Body>
decltype(auto) run_procedure(Runtime& rt, std::string_view name, Body&& body) {
  rt.push(name);
  try {
    return std::forward<Body>(body)();
  } catch (const ProgramEnd&) {
    throw;
  } catch (...) {
    report_current_exception(rt);
  }
}

// The same for the field reads, called millions of times a run: their name goes on the
// trace only when they fail, so `name` is a callable that makes it then. `field`, the
// short name of the field read, is named by the error report.
template <typename Name, typename Body>
decltype(auto) run_procedure_named_on_error(Runtime& rt, Name&& name, Body&& body,
                                            std::string_view field = {}) {
  try {
    return std::forward<Body>(body)();
  } catch (const ProgramEnd&) {
    throw;
  } catch (...) {
    rt.push(std::forward<Name>(name)());
    report_current_exception(rt, field);
  }
}

}  // namespace mbc
