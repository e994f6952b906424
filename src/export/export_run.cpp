#include "export/export_run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "export/body_rows.h"
#include "export/employee_row.h"
#include "foundation/archive_files.h"
#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/installation_lock.h"
#include "foundation/paths.h"
#include "foundation/records_read_ahead.h"
#include "foundation/repository.h"
#include "foundation/runtime.h"
#include "foundation/safe_files.h"
#include "foundation/scope_exit.h"
#include "foundation/settings.h"
#include "payslip/body_loader.h"
#include "payslip/header_loader.h"
#include "payslip/tail_loader.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

// The Mid statement within the record: never changes its length.
void overwrite(std::string& record, std::size_t start1, std::string_view text) {
  for (std::size_t k = 0; k < text.size() && start1 - 1 + k < record.size(); ++k)
    record[start1 - 1 + k] = text[k];
}

// Rows of a file, its title line not counted.
long employee_rows(const OutputFile& f) {
  return f.lines() > 0 ? f.lines() - 1 : 0;
}

}  // namespace

ExportRun::ExportRun(RunContext& ctx, const ExportOptions& opts, bool preview,
                     OutputFile::Opener opener)
    : ctx_(ctx),
      opts_(opts),
      preview_(preview),
      opener_(std::move(opener)),
      CartellaCedo_(ctx.rt.settings.PERCORSOPROGRAMMI + "\\DATACEDO\\") {}

ExportRun::~ExportRun() {
  close_attendance();
}

void ExportRun::open_attendance(std::shared_ptr<db::RowsReadAhead> ahead) {
  const auto archives = ctx_.rt.resolve(ctx_.rt.settings.PERCORSOARCHIVI);
  if (!preview_) {
    for (const auto& name : PresenceDatabase::remove_abandoned_copies(archives))
      report.notes.push_back("rimosso " + name +
                             " dalla cartella degli archivi: copia del database delle presenze "
                             "di un'esecuzione interrotta");
    PresenceDatabase::prepare(archives);
  }
  presence_.open(archives, preview_);
  presence_.open_tables();
  if (ahead) presence_.presenze().use_read_ahead(std::move(ahead));
  presence_open_ = true;
}

void ExportRun::close_attendance() {
  if (!presence_open_) return;
  presence_.close_tables();
  presence_.close_database();
  presence_open_ = false;
}

std::filesystem::path ExportRun::output_folder() const {
  return ctx_.rt.resolve(CartellaCedo_.substr(0, CartellaCedo_.size() - 1));
}

std::string ExportRun::shown_folder() const {
  return (ctx_.rt.resolve(ctx_.rt.settings.PERCORSOPROGRAMMI) / "DATACEDO").string() + "/";
}

bool ExportRun::execute() {
  Runtime& rt = ctx_.rt;
  if (!preview_) CreaDir(rt, rt.settings.PERCORSOPROGRAMMI + "\\DATACEDO");
  // One run at a time per installation, whoever starts it, for the whole run; a preview
  // writes nothing and takes no lock.
  std::optional<InstallationLock> lock;
  if (!preview_) lock.emplace(output_folder());
  if (lock && lock->state() != InstallationLock::State::kHeld) {
    const std::string shown = utf8_to_cp1252(shown_folder());
    rt.ui.message(lock->state() == InstallationLock::State::kBusy
                      ? "Un'altra creazione dei file cedolino \xE8 in corso su questa "
                        "installazione (cartella '" +
                            shown + "'): riprovare quando \xE8 terminata."
                      : "Impossibile scrivere nella cartella '" + shown +
                            "': " + std::string(system_error_text(lock->error())) + ".",
                  kStyleExclamation, "Verdemar");
    return false;
  }
  CREAFILECEDOXLS();
  return true;
}

void ExportRun::mark_export_record() {
  Runtime& rt = ctx_.rt;
  // Read first and opened for writing only when the record must change: a marks file
  // that already holds the mark may be read-only.
  FAIOPEN(rt, archive::kExportMarks);
  std::string& record = rt.files.buffer(archive::kExportMarks);
  if (!LEGGIREC(rt, archive::kExportMarks, 35) || record.size() < 80) {
    // A record that is not there whole is left alone rather than extended.
    rt.ui.warning("L'archivio 138 non ha il record 35 completo: non viene aggiornato.",
                  kStyleExclamation, "Verdemar");
  } else if (Val(Mid(record, 77, 4)) != 3456) {
    std::string marked = record;
    overwrite(marked, 77, "3456");
    overwrite(marked, 41, "000000");
    overwrite(marked, 49, "000000");
    overwrite(marked, 57, "000000");
    FAIOPEN(rt, archive::kExportMarks, OpenMode::kReadWrite);
    SCRIVIREC(rt, archive::kExportMarks, 35, marked);
  }
  CHIUDIFILE(rt, archive::kExportMarks);
}

void ExportRun::drop_repeated_employees() {
  auto& entries = ctx_.elenco.entries;
  std::set<double> listed;
  bool repeated = false;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (listed.insert(entries[i].Dipendente).second) continue;
    repeated = true;
    ctx_.rt.ui.warning("Il dipendente " + Trim(entries[i].DescDipendente) +
                           " compare pi\xF9 volte nell'estrazione: viene esportato una volta sola.",
                       kStyleExclamation, "Verdemar");
    entries[i].Ditta = 0;
  }
  if (!repeated) return;
  entries.erase(std::remove_if(entries.begin() + 1, entries.end(),
                               [](const EntryEstrazione& e) { return e.Ditta == 0; }),
                entries.end());
}

void ExportRun::group_companies() {
  auto& entries = ctx_.elenco.entries;
  std::map<double, std::size_t> first_seen;
  bool grouped = true;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const bool added = first_seen.emplace(entries[i].Ditta, first_seen.size()).second;
    grouped = grouped && (added || entries[i - 1].Ditta == entries[i].Ditta);
  }
  if (grouped) return;
  std::stable_sort(entries.begin() + 1, entries.end(),
                   [&](const EntryEstrazione& a, const EntryEstrazione& b) {
                     return first_seen[a.Ditta] < first_seen[b.Ditta];
                   });
}

void ExportRun::sort_list() {
  ElencoEstrazione& list = ctx_.elenco;
  drop_repeated_employees();
  const TipoStampa kind = opts_.TipoStampaScelto;
  if (kind == TipoStampa::kIndividuale) group_companies();
  const long n = list.upper_bound();
  // The exchange procedure is not stable; its order shows in the files, so it is kept.
  auto exchange = [&](long i, long j) {
    list[0] = std::move(list[i]);
    list[i] = std::move(list[j]);
    list[j] = std::move(list[0]);
  };
  // Each pass exchanges two entries only where some entry stands before a later one
  // it should follow; a list already in that order (as the extraction usually is) is
  // left as the pass would leave it, without its n * n / 2 comparisons.
  auto ordered = [&](auto out_of_order) {
    for (long i = 1; i < n; ++i)
      if (out_of_order(list[i], list[i + 1])) return false;
    return true;
  };
  if (kind != TipoStampa::kIndividuale &&
      !ordered(
          [](const EntryEstrazione& a, const EntryEstrazione& b) { return a.Ditta > b.Ditta; })) {
    for (long i = 1; i <= n; ++i)
      for (long j = i + 1; j <= n; ++j)
        if (list[i].Ditta > list[j].Ditta) exchange(i, j);
  }
  // The companies are in order now, each one's entries together: the later passes
  // exchange only within a company.
  if (kind == TipoStampa::kSottoditta &&
      !ordered([](const EntryEstrazione& a, const EntryEstrazione& b) {
        return a.Ditta == b.Ditta && Val(b.CodGruppo) < Val(a.CodGruppo);
      })) {
    for (long i = 1; i <= n; ++i)
      for (long j = i + 1; j <= n; ++j)
        if (list[j].Ditta == list[i].Ditta && Val(list[j].CodGruppo) < Val(list[i].CodGruppo))
          exchange(i, j);
  }
  if (kind == TipoStampa::kReparto &&
      !ordered([](const EntryEstrazione& a, const EntryEstrazione& b) {
        return a.Ditta == b.Ditta && a.NumReparto > b.NumReparto;
      })) {
    for (long i = 1; i <= n; ++i)
      for (long j = i + 1; j <= n; ++j)
        if (list[j].Ditta == list[i].Ditta && list[i].NumReparto > list[j].NumReparto)
          exchange(i, j);
  }
}

void ExportRun::find_companies_with_groups() {
  companies_with_groups_.clear();
  const TipoStampa kind = opts_.TipoStampaScelto;
  if (kind != TipoStampa::kSottoditta && kind != TipoStampa::kReparto) return;
  std::map<double, double> first_group;
  for (long i = 1; i <= ctx_.elenco.upper_bound(); ++i) {
    const EntryEstrazione& e = ctx_.elenco[i];
    const double group = kind == TipoStampa::kReparto ? e.NumReparto : Val(e.CodGruppo);
    const auto [at, added] = first_group.emplace(e.Ditta, group);
    if (!added && at->second != group) companies_with_groups_.insert(e.Ditta);
  }
  for (const double company : companies_with_groups_) {
    report.notes.push_back("la ditta " + Right("000" + CStr(company), 3) +
                           " ha pi\u00F9 gruppi: un file per gruppo, con il gruppo dopo \"_\"");
  }
}

void ExportRun::finish_output() {
  // Files appear, and their failures are asked, in the order they were written.
  settle_commit();
  if (NomeFileCedo.empty()) return;
  const auto folder = output_folder();
  const std::filesystem::path path = folder / NomeFileCedo;
  long rows = 0;
  for (const auto& w : report.written) rows += w.file == NomeFileCedo ? 1 : 0;
  if (out_) rows = employee_rows(*out_);
  if (rows == 0) {
    // A file of titles only would replace a good file of an earlier run with nothing.
    std::error_code ec;
    const bool earlier = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (out_) out_->discard();
    out_.reset();
    report.not_written.push_back(NomeFileCedo);
    if (!preview_)
      ctx_.rt.ui.warning("Il file " + NomeFileCedo +
                             " non avrebbe righe di dipendenti: non viene scritto" +
                             (earlier ? " e resta quello di un'esecuzione precedente." : "."),
                         kStyleExclamation, "Verdemar");
    NomeFileCedo.clear();
    return;
  }
  // An archive cut under the run may have given this file wrong rows: it is not made.
  check_archives_not_shortened(ctx_.rt);
  if (out_ && out_->commits_in_background()) {
    // Synced and renamed while the next file's rows are made; settled before anything
    // is said to the user, before the next commit and before the run ends.
    out_->start_commit();
    committing_ = std::move(out_);
    committing_rows_ = rows;
    committing_written_ = report.written.size();
    committing_skipped_ = report.skipped.size();
    NomeFileCedo.clear();
    return;
  }
  std::vector<std::filesystem::path> written{path};
  if (out_) {
    out_->commit();
    written = out_->written();
    out_.reset();
  }
  for (const auto& p : written) report.files.push_back({p.filename().string(), rows, p.string()});
  NomeFileCedo.clear();
}

void ExportRun::settle_commit(bool may_end) {
  if (!committing_) return;
  const std::unique_ptr<OutputFile> file = std::move(committing_);
  try {
    file->settle();
  } catch (const ProgramEnd&) {
    // Abandoned: the file is given up and the earlier one of its name kept. The run
    // ends as it would have at the commit; the employees met since are not reported.
    auto keep_first = [](auto& entries, std::size_t n) {
      if (entries.size() > n)
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(n), entries.end());
    };
    keep_first(report.written, committing_written_);
    keep_first(report.skipped, committing_skipped_);
    if (may_end) throw;
    return;
  }
  for (const auto& p : file->written())
    report.files.push_back({p.filename().string(), committing_rows_, p.string()});
}

void ExportRun::note_stale_companions() {
  const auto folder = output_folder();
  auto written = [this](const std::string& name) {
    return std::any_of(report.files.begin(), report.files.end(),
                       [&](const ExportReport::File& f) { return f.name == name; });
  };
  for (const auto& f : report.files) {
    const std::filesystem::path name(f.name);
    const std::string other =
        name.stem().string() + (name.extension() == ".xlsx" ? ".TXT" : ".xlsx");
    std::error_code ec;
    if (written(other) ||
        !std::filesystem::exists(std::filesystem::symlink_status(folder / other, ec)))
      continue;
    report.stale_companions.push_back({other, f.name});
    ctx_.rt.ui.warning(stale_companion_warning(report.stale_companions.back()), kStyleExclamation,
                       "Verdemar");
  }
}

void ExportRun::note_abandoned() {
  // Called while the run unwinds: what was being committed is settled first (its
  // failure can still be asked), but cannot end the run twice.
  settle_commit(false);
  note_stale_companions();
  report.abandoned = true;
  if (out_) {
    out_->discard();
    out_.reset();
    // Its employees' rows went nowhere.
    std::erase_if(report.written,
                  [this](const ExportReport::Written& w) { return w.file == NomeFileCedo; });
  }
  NomeFileCedo.clear();
  const std::string stopped =
      report.interrupted ? "Creazione interrotta su richiesta" : "Creazione interrotta";
  if (report.files.empty()) {
    // The folder is as the earlier run left it; an error has said why already.
    if (report.interrupted)
      ctx_.rt.ui.message(stopped + ": nessun file \xE8 stato scritto.", kStyleExclamation,
                         "Verdemar");
    return;
  }
  // Files of this kind and period that this run did not get to rewrite.
  static constexpr const char* kPrefix[] = {"CEDO", "RIEPD", "RIEPS", "RIEPR"};
  std::string prefix = kPrefix[kind_index(opts_)];
  if (opts_.CheckMMAGG) prefix += "_AGG";
  const std::string period = Left(opts_.txtmmaaced, 2) + Right(opts_.txtmmaaced, 4);
  const auto folder = output_folder();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < prefix.size() + 13 || name.compare(0, prefix.size(), prefix) != 0 ||
        !digits_only(name.substr(prefix.size(), 3)) || name.substr(prefix.size() + 3, 6) != period)
      continue;
    bool ours = false;
    for (const auto& f : report.files) ours = ours || f.name == name;
    if (!ours) report.earlier_files.push_back(name);
  }
  std::sort(report.earlier_files.begin(), report.earlier_files.end());
  std::string text = stopped + " dopo " + std::to_string(report.files.size()) + " file scritti:";
  for (const auto& f : report.files) text += " " + utf8_to_cp1252(f.name);
  text += ".";
  if (!report.earlier_files.empty()) {
    text += "\r\nLa cartella contiene ora file di due esecuzioni: restano " +
            std::to_string(report.earlier_files.size()) +
            " file di un'esecuzione precedente per lo stesso periodo:";
    for (const auto& f : report.earlier_files) text += " " + utf8_to_cp1252(f);
    text += ".";
  }
  ctx_.rt.ui.message(text, kStyleExclamation, "Verdemar");
}

void ExportRun::open_output(double company, double group) {
  finish_output();
  static constexpr const char* kPrefix[] = {"CEDO", "RIEPD", "RIEPS", "RIEPR"};
  std::string prefix = kPrefix[kind_index(opts_)];
  if (opts_.CheckMMAGG) prefix += "_AGG";
  NomeFileCedo = prefix + Right("000" + CStr(company), 3) + Left(opts_.txtmmaaced, 2) +
                 Right(opts_.txtmmaaced, 4);
  // Two groups of one company must not share a file name (the later would replace the
  // earlier): a company with more than one group in the run gets one file per group,
  // its group after "_"; a company with one group keeps the plain name.
  if (companies_with_groups_.count(company) != 0)
    NomeFileCedo += "_" + Right("000" + CStr(group), 3);
  NomeFileCedo += ".TXT";
  const auto folder = output_folder();
  if (!preview_) {
    out_ = std::make_unique<OutputFile>(ctx_.rt.ui, folder / NomeFileCedo, opener_);
    out_->follow_format(opts_);
    out_->note_library_words([&rt = ctx_.rt](std::string_view words) { rt.push(words); });
  }
  IntestazioneDaScrivere = true;
  body_overflow_told_ = false;
}

void ExportRun::write_employee(long i) {
  Runtime& rt = ctx_.rt;
  WorkingSet& ws = ctx_.ws;
  const EntryEstrazione& e = ctx_.elenco[i];
  rt.ui.progress(i, ctx_.elenco.upper_bound(), e.DescDitta);
  // An error while this employee's row is made names the employee: a value in one
  // record can stop the whole run.
  struct Subject {
    std::string& text;
    ~Subject() { text.clear(); }
  } subject{rt.error_subject};
  rt.error_subject =
      "dipendente " + Trim(e.DescDipendente) + ", ditta " + Right("000" + CStr(e.Ditta), 3);

  if (const EntryPayslip::Outcome got = payslip_.load(i, employees_ahead_.get()); !got.loaded) {
    skip(i, got.left_out_why);
    return;
  }

  CREARIGADIPENDENTE(
      ctx_, opts_, IntestazioneDaScrivere, presence_,
      [this](const std::string& line) {
        if (out_) out_->write_line(line);
      },
      &body_texts_);
  if (ws.RigaCorrente.empty()) {
    skip(i, "cessato prima del mese delle presenze");
    return;
  }
  report.written.push_back({report_employee(e), NomeFileCedo});
  report.written.back().who.position = i;
  if (ws.body_upper_bound() > kRigheCorpo && !body_overflow_told_) {
    // Only a summary gathers that many lines; the row is written whole, so the
    // columns after its body stand further right than their titles.
    body_overflow_told_ = true;
    rt.ui.warning("Nel file " + NomeFileCedo + " la riga " + group_text(e) + " ha " +
                      std::to_string(ws.body_upper_bound()) +
                      " righe di corpo, oltre le 300 previste: le colonne che seguono "
                      "stanno pi\xF9 a destra dei loro titoli.",
                  kStyleExclamation, "Verdemar");
  }
}

std::string ExportRun::group_text(const EntryEstrazione& e) const {
  const std::string company = Right("000" + CStr(e.Ditta), 3);
  switch (opts_.TipoStampaScelto) {
    case TipoStampa::kSottoditta:
      return "della sottoditta " + company + "/" + Right("000" + Trim(e.CodGruppo), 3);
    case TipoStampa::kReparto:
      return "del reparto " + company + "/" + Right("000" + CStr(e.NumReparto), 3);
    case TipoStampa::kDitta:
      return "della ditta " + company;
    case TipoStampa::kIndividuale:
      break;
  }
  return "del dipendente " + Trim(e.DescDipendente);
}

void ExportRun::skip(long i, std::string reason) {
  const EntryEstrazione& e = ctx_.elenco[i];
  report.skipped.push_back(
      {cp1252_to_utf8(e.DescDipendente), std::move(reason), report_employee(e)});
  report.skipped.back().who.position = i;
}

// An attendance month without a single row leaves every day column empty: worth a
// warning rather than files that look complete. The extra-month payslip has no days.
void ExportRun::warn_if_no_attendance() {
  if (opts_.CheckMMAGG) return;
  db::Table& presenze = presence_.presenze();
  if (presenze.info().key_columns.size() < 2) return;
  presenze.restrict_key(1, Right(opts_.txtmmaapres, 4) + Left(opts_.txtmmaapres, 2));
  if (presenze.row_count() > 0) return;
  ctx_.rt.ui.warning("Nessuna presenza registrata per il mese " + opts_.txtmmaapres +
                         ": le colonne dei giorni restano vuote.",
                     kStyleExclamation, "Verdemar");
}

void ExportRun::CREAFILECEDOXLS() {
  Runtime& rt = ctx_.rt;
  // A run that ends midway (an error, a write given up) still reports every file it
  // wrote, after the message that ended it.
  bool writing = false;
  // A file committed in the background is met before anything is said to the user:
  // a message, a question, the error report. Set for as long as the run may say
  // anything, its ending included; while the run unwinds its failure no longer ends
  // the run.
  BeforeUserHook settle_first(rt.relay, [this] { settle_commit(std::uncaught_exceptions() == 0); });
  OnUnwind abandoned([&] {
    if (writing) note_abandoned();
  });
  run_procedure(rt, std::string(kExportWindowName) + ": CREAFILECEDOXLS", [&] {
    Hourglass hourglass(rt.ui);
    if (!preview_) {
      // What a run ended by force left behind; no other run is writing (the lock is held).
      report.removed_temporaries = remove_leftover_temporaries(output_folder());
      mark_export_record();
    }
    ctx_.ws.reset();
    sort_list();
    find_companies_with_groups();

    const std::string mm = Left(opts_.txtmmaaced, 2);
    const std::string yyyy = Right(opts_.txtmmaaced, 4);
    NomeStorico = HistoryStore::file_name(yyyy, mm);
    if (!ESISTEFILE(rt, join_suite_path(rt.settings.PERCORSOARCHIVI, NomeStorico))) {
      // Nothing can be written without the month's history: say so instead of
      // reporting a completed export.
      rt.ui.busy(false);
      rt.ui.message("Manca l'archivio storico dei cedolini " + NomeStorico + ".", kStyleCritical,
                    "Verdemar");
      return;
    }
    if (!ctx_.body.formulas.open(rt)) {
      // Without the formulas no payslip has a body: said once, and nothing is written.
      rt.ui.busy(false);
      rt.ui.message(ctx_.body.formulas.unavailable_message(), kStyleCritical, "Verdemar");
      return;
    }
    writing = true;
    const bool whole = write_files(yyyy, mm);
    writing = false;
    if (!whole) {
      report.interrupted = true;
      note_abandoned();
      return;
    }
    report.completed = true;
    report.no_employee_rows = report.files.empty();
  });
}

std::unique_ptr<RecordsReadAhead> ExportRun::read_employees_ahead() {
  std::vector<long> numbers;
  numbers.reserve(static_cast<std::size_t>(ctx_.elenco.upper_bound()));
  for (long i = 1; i <= ctx_.elenco.upper_bound(); ++i) {
    try {
      numbers.push_back(record_number(ctx_.elenco[i].Dipendente));
    } catch (const RunTimeError&) {
      numbers.push_back(0);  // not read ahead: the run's own read meets the error
    }
  }
  return read_records_ahead(ctx_.rt, archive::kEmployees, std::move(numbers));
}

bool ExportRun::write_files(const std::string& yyyy, const std::string& mm) {
  Runtime& rt = ctx_.rt;
  WorkingSet& ws = ctx_.ws;
  {
    const auto archives = rt.resolve(rt.settings.PERCORSOARCHIVI);
    history_.open(archives, yyyy, mm);
    history_.open_table();
    report.written.reserve(report.written.size() +
                           static_cast<std::size_t>(ctx_.elenco.upper_bound()));
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(ctx_.elenco.upper_bound()));
    for (long i = 1; i <= ctx_.elenco.upper_bound(); ++i)
      keys.push_back(ctx_.elenco[i].employee_key);
    history_.read_ahead(std::move(keys), yyyy + mm, opts_.CheckMMAGG ? "1" : "0");
    payslip_.forget_codes();
    employees_ahead_ = read_employees_ahead();
    warn_if_no_attendance();
    double previous_company = 0;
    double previous_group = -1;
    const TipoStampa kind = opts_.TipoStampaScelto;
    bool stopped = false;
    for (long i = 1; i <= ctx_.elenco.upper_bound(); ++i) {
      // Between two employees, the only place where the files are as a stop leaves them.
      if (rt.interruption.requested()) {
        stopped = true;
        break;
      }
      const EntryEstrazione& e = ctx_.elenco[i];
      const double group = kind == TipoStampa::kReparto ? e.NumReparto : Val(e.CodGruppo);
      ws.ModoRiepilogo = kind != TipoStampa::kIndividuale;
      bool new_file = e.Ditta != previous_company;
      if (kind == TipoStampa::kSottoditta || kind == TipoStampa::kReparto)
        new_file =
            (e.Ditta != previous_company && previous_company != 0) || group != previous_group;
      if (new_file) {
        open_output(e.Ditta, group);
        // Each file's totals are its own.
        if (ws.ModoRiepilogo) ws.reset();
      }
      // An individual payslip always starts from an empty working set, also after an
      // employee whose loaders failed.
      if (!ws.ModoRiepilogo) ws.reset();
      previous_company = e.Ditta;
      previous_group = group;
      write_employee(i);
    }
    employees_ahead_.reset();
    history_.close_recordsets();
    history_.close_database();
    if (const std::string missing = ctx_.body.formulas.missing_formulas_warning();
        !missing.empty() && !stopped)
      rt.ui.warning(missing, kStyleExclamation, "Verdemar");
    ctx_.body.formulas.close(rt);
    if (stopped) return false;
    finish_output();
    settle_commit();  // the last file
    note_stale_companions();
  }
  return true;
}

}  // namespace mbc
