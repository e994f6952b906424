/*
 * Runs a comparison of two months' stored payslips and writes the differences, one set of files
 * per company. execute first validates the options through check and takes the output folder's
 * installation lock. It then works on the list, which is restored afterwards: it adds people found
 * only in the earlier month's history, drops repeated record numbers and groups the list by
 * company. It sizes people_ from that final list and walks both months through EntryPayslip into
 * people_ or companies_. write_company then turns each company's pairs of PayslipFacts into
 * Difference rows through compare_payslips and writes a text file, a workbook or both, adding
 * counts to report.
 */
#include "export/compare_run.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "databases/history_store.h"
#include "export/compare_workbook.h"
#include "export/entry_payslip.h"
#include "export/row_writer.h"
#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/installation_lock.h"
#include "foundation/paths.h"
#include "foundation/repository.h"
#include "foundation/runtime.h"
#include "foundation/safe_files.h"
#include "foundation/settings.h"
#include "foundation/values.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

// Reason text matched in write_company against a month's recorded reason: only this reason is
// overlooked when the other month has a payslip, so the person is then compared as present in one
// month only.
constexpr const char* kNoStoredPayslip = "nessun cedolino memorizzato per il periodo";

// Turns "MM/YYYY" into a sortable number with 1-based Mid: "03/2026" gives 2026 * 100 + 3 =
// 202603, so later months compare greater.
long yyyymm(const std::string& mm_yyyy) {
  return static_cast<long>(Val(Mid(mm_yyyy, 4, 4)) * 100 + Val(Mid(mm_yyyy, 1, 2)));
}

// The amount as text with the given decimals, with surrounding blanks removed before the row
// writer gets it.
std::string amount_text(double v, int decimals) {
  return Trim(FORMATTADECIMALI(v, decimals));
}

}  // namespace

// Previous month in "MM/YYYY", wrapping the year: "01/2026" drops to month 0, becomes month 12 of
// 2025 and is written "12/2025"; the month is zero-padded to two digits.
std::string month_before(const std::string& mm_yyyy) {
  int month = static_cast<int>(Val(Mid(mm_yyyy, 1, 2)));
  int year = static_cast<int>(Val(Mid(mm_yyyy, 4, 4)));
  if (--month < 1) {
    month = 12;
    --year;
  }
  return Right("0" + std::to_string(month), 2) + "/" + std::to_string(year);
}

// Parses a typed threshold percentage and leaves threshold untouched on false. A trailing % and
// blanks are dropped, a comma counts as the decimal point, and only digits and one point are
// allowed, within 12 characters. "5,5%" becomes "5.5" and yields 5.5, while "-1", "1.2.3" or a
// lone "." are refused. The value must lie between 0 and 1000.
bool read_threshold(const std::string& text, double& threshold) {
  std::string t = Trim(text);
  if (!t.empty() && t.back() == '%') t = Trim(t.substr(0, t.size() - 1));
  if (t.empty() || t.size() > 12) return false;
  int points = 0;
  for (char& c : t) {
    if (c == ',') c = '.';
    if (c == '.') {
      ++points;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  if (points > 1 || t == ".") return false;
  const double v = std::strtod(t.c_str(), nullptr);
  if (!(v >= 0 && v <= 1000)) return false;
  threshold = v;
  return true;
}

CompareRun::CompareRun(RunContext& ctx, const ExportOptions& base, const CompareOptions& opts,
                       OutputFile::Opener opener)
    : ctx_(ctx), base_(base), opts_(opts), opener_(std::move(opener)) {}

std::filesystem::path CompareRun::output_folder() const {
  return ctx_.rt.resolve(ctx_.rt.settings.PERCORSOPROGRAMMI) / "DATACEDO";
}

std::string CompareRun::history_path(const std::string& period) const {
  return join_suite_path(ctx_.rt.settings.PERCORSOARCHIVI,
                         HistoryStore::file_name(Right(period, 4), Left(period, 2)));
}

// The prefix marks the extra month, the company is padded to three digits and each month is
// written as MMYYYY. For example, company 12 with the extra month, payslip "01/2026" and with
// "12/2025" gives "CONF_AGG012012026_122025.TXT".
std::string CompareRun::file_name(double company) const {
  auto digits = [](const std::string& p) { return Left(p, 2) + Right(p, 4); };
  return std::string(opts_.extra_month ? "CONF_AGG" : "CONF") + Right("000" + CStr(company), 3) +
         digits(opts_.payslip) + "_" + digits(opts_.with) + ".TXT";
}

std::string CompareRun::question() const {
  return "Confronto dei cedolini " + std::string(opts_.ditta ? "per ditta" : "individuali") +
         " di " + opts_.payslip + " con quelli di " + opts_.with +
         ".\r\n\r\nLe differenze saranno salvate in  '" + utf8_to_cp1252(output_folder().string()) +
         "/' .\r\n\r\nContinuare?";
}

// Stops at the first failure, in this order: equal months, then either month later than the
// processing period of the copied period record (compared as YYYYMM), then the history database of
// the month checked against, followed by that of the month checked.
bool CompareRun::check() {
  Runtime& rt = ctx_.rt;
  const char* kTitle = "Confronto cedolini";
  if (opts_.payslip == opts_.with) {
    rt.ui.message("Il mese del cedolino e il mese di confronto sono lo stesso (" + opts_.payslip +
                      "): scegliere due mesi diversi.",
                  kStyleInformation, kTitle);
    return false;
  }
  const std::string processing = period_of(base_.CopiaRecordPeriodo);
  for (const std::string* month : {&opts_.payslip, &opts_.with}) {
    if (yyyymm(*month) > yyyymm(processing)) {
      rt.ui.message("Il mese " + *month + " \xE8 successivo al periodo di elaborazione " +
                        processing + ": non ha ancora cedolini da confrontare.",
                    kStyleInformation, kTitle);
      return false;
    }
  }
  for (const std::string* month : {&opts_.with, &opts_.payslip}) {
    if (!ESISTEFILE(rt, history_path(*month))) {
      const std::string shown = utf8_to_cp1252(rt.resolve(rt.settings.PERCORSOARCHIVI).string());
      rt.ui.message("Manca l'archivio storico dei cedolini " +
                        HistoryStore::file_name(Right(*month, 4), Left(*month, 2)) + " del mese " +
                        *month + " nella cartella '" + shown + "'.",
                    kStyleCritical, kTitle);
      return false;
    }
  }
  return true;
}

// Returns false only when check fails or the lock is not held. Once the procedure runs, it returns
// true even when the formulas could not be opened; this run then leaves report.completed unset.
bool CompareRun::execute() {
  Runtime& rt = ctx_.rt;
  if (!check()) return false;
  CreaDir(rt, rt.settings.PERCORSOPROGRAMMI + "\\DATACEDO");
  // The export's lock: a comparison writes in the same folder, and reads what an export
  // run may be changing.
  InstallationLock lock(output_folder());
  // Busy means another run holds the lock; any other state is reported with the system error the
  // lock recorded.
  if (lock.state() != InstallationLock::State::kHeld) {
    const std::string shown = utf8_to_cp1252(output_folder().string());
    rt.ui.message(lock.state() == InstallationLock::State::kBusy
                      ? "Un'altra esecuzione \xE8 in corso su questa installazione (cartella '" +
                            shown + "'): riprovare il confronto quando \xE8 terminata."
                      : "Impossibile scrivere nella cartella '" + shown +
                            "': " + std::string(system_error_text(lock.error())) + ".",
                  kStyleExclamation, "Verdemar");
    return false;
  }
  // The list is ordered and extended for the comparison only: an export started from
  // the same window afterwards walks the list as start-up built it.
  struct ListKept {
    ElencoEstrazione& list;
    ElencoEstrazione kept;
    // kept is a copy taken at construction. The destructor moves it back when execute returns,
    // also on an exception. Because list_kept is declared after lock, the list is restored before
    // the lock is released.
    ~ListKept() { list = std::move(kept); }
  } list_kept{ctx_.elenco, ctx_.elenco};
  run_procedure(rt, std::string(kExportWindowName) + ": CONFRONTACEDOLINI", [&] {
    Hourglass hourglass(rt.ui);
    // Temporaries left in the output folder by an earlier run are removed before anything is
    // written there, and the result is kept in the report.
    report.removed_temporaries = remove_leftover_temporaries(output_folder());
    // Without the formulas no month can be built: the hourglass is turned off before the message,
    // and the run ends without setting report.completed.
    if (!ctx_.body.formulas.open(rt)) {
      rt.ui.busy(false);
      rt.ui.message(ctx_.body.formulas.unavailable_message(), kStyleCritical, "Verdemar");
      return;
    }
    // Order matters: people are added before the list is deduplicated and grouped, and people_ is
    // sized only afterwards, so position i in both walks maps to people_[i - 1].
    add_people_left_out();
    order_list();
    people_.assign(static_cast<std::size_t>(ctx_.elenco.upper_bound()), Person{});
    for (long i = 1; i <= ctx_.elenco.upper_bound(); ++i) {
      const EntryEstrazione& e = ctx_.elenco[i];
      Person& p = people_[static_cast<std::size_t>(i - 1)];
      // who is split at its first blank: "0123 BIANCHI ANNA" gives code "0123" and name "BIANCHI
      // ANNA". An added person has no blank, so name stays empty until walk_month takes it from
      // the payslip.
      p.who = Trim(e.DescDipendente);
      const auto blank = p.who.find(' ');
      p.code = p.who.substr(0, blank);
      p.name = blank == std::string::npos ? std::string() : Trim(p.who.substr(blank + 1));
      p.company = e.Ditta;
      p.company_name = e.DescDitta;
      companies_[e.Ditta].name = e.DescDitta;
    }
    // The month checked against is walked first, so its loads fill the first half of the progress
    // bar and the month checked fills the second half.
    walk_month(0, opts_.with);
    walk_month(1, opts_.payslip);
    if (const std::string missing = ctx_.body.formulas.missing_formulas_warning(); !missing.empty())
      rt.ui.warning(missing, kStyleExclamation, "Verdemar");
    ctx_.body.formulas.close(rt);
    // std::map yields the companies in ascending number, and within a company the people keep
    // their list order.
    std::map<double, std::vector<const Person*>> by_company;
    for (const Person& p : people_) by_company[p.company].push_back(&p);
    for (const auto& [company, people] : by_company) write_company(company, people);
    report.completed = true;
  });
  return true;
}

void CompareRun::add_people_left_out() {
  Runtime& rt = ctx_.rt;
  std::map<double, std::string> companies;  // number, DescDitta
  std::set<double> records;
  std::set<std::string> keys;
  // Three indexes of the list as it stands: company names for the added entries, and record
  // numbers and trimmed keys, so that people already listed are skipped.
  for (long i = 1; i <= ctx_.elenco.upper_bound(); ++i) {
    const EntryEstrazione& e = ctx_.elenco[i];
    companies.emplace(e.Ditta, e.DescDitta);
    records.insert(e.Dipendente);
    keys.insert(Trim(e.employee_key));
  }
  HistoryStore history;
  // Only the month checked against is read; the extra-month flag, "1" or "0", selects which stored
  // payslips are listed.
  history.open(rt.resolve(rt.settings.PERCORSOARCHIVI), Right(opts_.with, 4), Left(opts_.with, 2));
  history.open_table();
  for (const std::string& key : history.stored_keys(opts_.extra_month ? "1" : "0")) {
    // The code is company, sub-company and employee number; the number is the
    // employee's record in the employee archive, as in the extraction.
    if (key.size() < 10 || !digits_only(key.substr(0, 10))) continue;
    // Key positions are 1-based: "0010020007" gives company 1, sub-company "002" and record 7.
    // Keys of companies that are not on the list are ignored.
    const double company = Val(Left(key, 3));
    const double record = Val(Mid(key, 7, 4));
    const auto listed = companies.find(company);
    if (listed == companies.end() || records.count(record) != 0 || keys.count(Trim(key)) != 0)
      continue;
    EntryEstrazione e;
    e.Ditta = company;
    e.DescDitta = listed->second;
    e.CodGruppo = Mid(key, 4, 3);
    e.Dipendente = record;
    // DescDipendente holds only the four digits, with no blank, so the person's name is left empty
    // for walk_month to fill from the payslip.
    e.DescDipendente = Mid(key, 7, 4);
    e.employee_key = key;
    // Recorded so that a second stored key with the same record number is not added again.
    records.insert(record);
    ctx_.elenco.entries.push_back(std::move(e));
  }
  history.close_recordsets();
  history.close_database();
}

// Entry 0 is left alone, since the list is read from index 1. remove_if keeps the first entry of
// each record number and drops later ones; stable_sort then groups by company number without
// changing the order within a company.
void CompareRun::order_list() {
  // Each company's people together, in the list's order; a person listed twice once.
  auto& entries = ctx_.elenco.entries;
  std::set<double> listed;
  entries.erase(
      std::remove_if(entries.begin() + 1, entries.end(),
                     [&](const EntryEstrazione& e) { return !listed.insert(e.Dipendente).second; }),
      entries.end());
  std::stable_sort(
      entries.begin() + 1, entries.end(),
      [](const EntryEstrazione& a, const EntryEstrazione& b) { return a.Ditta < b.Ditta; });
}

// Loads every listed person's payslip for one month from that month's history and stores the
// results under index which. The options are a copy of base_, with both period fields set to the
// month and with the comparison's extra-month, decimal-comma and print-type choices.
void CompareRun::walk_month(int which, const std::string& period) {
  Runtime& rt = ctx_.rt;
  WorkingSet& ws = ctx_.ws;
  ExportOptions o = base_;
  o.txtmmaaced = period;
  o.txtmmaapres = period;
  o.CheckMMAGG = opts_.extra_month;
  o.ChkVirgola = opts_.decimal_comma;
  o.TipoStampaScelto = opts_.ditta ? TipoStampa::kDitta : TipoStampa::kIndividuale;
  // The processing date in the month, as the export window sets it.
  const std::string mm = Left(period, 2);
  const std::string yyyy = Right(period, 4);
  // DataElab is DDMMYYYY. When its MMYYYY is not the period's, it becomes the count from
  // days_in_month followed by MMYYYY, for example that count followed by "032026" for "03/2026".
  if (Mid(ws.DataElab, 3, 6) != mm + yyyy)
    ws.DataElab =
        std::to_string(days_in_month(static_cast<int>(Val(mm)), static_cast<int>(Val(yyyy)))) + mm +
        yyyy;

  HistoryStore history;
  history.open(rt.resolve(rt.settings.PERCORSOARCHIVI), yyyy, mm);
  history.open_table();
  const long n = ctx_.elenco.upper_bound();
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(n));
  for (long i = 1; i <= n; ++i) keys.push_back(ctx_.elenco[i].employee_key);
  // All listed keys are handed to the store before any load, together with YYYYMM and the
  // extra-month flag.
  history.read_ahead(std::move(keys), yyyy + mm, opts_.extra_month ? "1" : "0");
  EntryPayslip payslip(ctx_, o, history);

  double company = 0;
  // In company mode ws is reset only when the company changes, so its state when the company
  // closes gives the company's facts, without dates. A company none of whose people loaded gets no
  // facts.
  auto close_company = [&] {
    if (!opts_.ditta || company == 0) return;
    CompanyTotals& c = companies_[company];
    if (c.head_count[which] > 0) c.month[which] = payslip_facts(ws, "", "");
  };
  for (long i = 1; i <= n; ++i) {
    const EntryEstrazione& e = ctx_.elenco[i];
    // Progress runs over 2n steps: which 0 covers 1 to n and which 1 covers n + 1 to 2n.
    rt.ui.progress(i + which * n, 2 * n, e.DescDitta);
    struct Subject {
      std::string& text;
      ~Subject() { text.clear(); }
    } subject{rt.error_subject};
    rt.error_subject = "dipendente " + Trim(e.DescDipendente) + ", ditta " +
                       Right("000" + CStr(e.Ditta), 3) + ", mese " + period;
    // Individual mode resets ws for each person; company mode resets it only at a new company,
    // after closing the previous one.
    if (!opts_.ditta || e.Ditta != company) {
      close_company();
      company = e.Ditta;
      ws.reset();
    }
    ws.ModoRiepilogo = opts_.ditta;
    Person& p = people_[static_cast<std::size_t>(i - 1)];
    const EntryPayslip::Outcome got = payslip.load(i, nullptr);
    // The reason is kept per month, and write_company decides whether it stops the comparison.
    if (!got.loaded) {
      p.missing_why[which] = got.left_out_why;
      continue;
    }
    if (opts_.ditta) {
      ++companies_[e.Ditta].head_count[which];
    } else {
      // P013 and P017 are passed as the hiring and leaving dates.
      p.month[which] = payslip_facts(ws, RepoR(rt, P013), RepoR(rt, P017));
    }
    if (p.name.empty()) {
      // Someone the list no longer holds: named by the stored payslip.
      p.name = Trim(Trim(RepoR(rt, P002)) + " " + Trim(RepoR(rt, P003)));
      p.who = p.code + " " + p.name;
    }
  }
  // Closes the last company, which no change of company has closed.
  close_company();
  history.close_recordsets();
  history.close_database();
}

// Builds both outputs from the same differences: rows holds the text lines and typed holds the
// same differences for the workbook, while counts go to report.
void CompareRun::write_company(double company, const std::vector<const Person*>& people) {
  Runtime& rt = ctx_.rt;
  ComparisonSettings settings;
  settings.threshold = opts_.threshold;
  settings.before_month = opts_.with;
  settings.after_month = opts_.payslip;
  const std::string ditta = Right("000" + CStr(company), 3);

  std::vector<std::string> rows;
  std::vector<CompareRow> typed;
  auto add_rows = [&](const std::string& code, const std::string& name,
                      const std::vector<Difference>& diffs) {
    for (const Difference& d : diffs) {
      std::string row;
      RowWriter w(row, opts_.decimal_comma);
      w.text(ditta);
      w.text(code);
      w.text(name);
      w.text(d.item_code);
      w.text(d.item);
      w.text(d.column);
      for (const auto& v : {d.before, d.after}) {
        if (v) {
          w.number(amount_text(*v, d.decimals));
        } else {
          w.empty();
        }
      }
      // The difference is left empty only when neither month has a value; the percentage is empty
      // whenever percent() gives none.
      if (d.before || d.after) {
        w.number(amount_text(d.change(), d.decimals));
      } else {
        w.empty();
      }
      if (const auto pct = d.percent()) {
        w.number(amount_text(*pct, 2));
      } else {
        w.empty();
      }
      w.text(difference_text(d.kind));
      rows.push_back(std::move(row));
      typed.push_back({ditta, code, name, d});
    }
    if (diffs.empty()) return;
  };
  // Only pairs with both months present count as compared; a person present in one month only
  // still gets rows but adds to no count.
  auto tally = [&](bool both, const std::vector<Difference>& diffs) {
    if (!both) return;
    ++report.compared;
    if (!diffs.empty()) ++report.differ;
    if (std::any_of(diffs.begin(), diffs.end(),
                    [](const Difference& d) { return d.kind == KindOfDifference::kOltreSoglia; }))
      ++report.over_threshold;
  };

  if (opts_.ditta) {
    const CompanyTotals& c = companies_[company];
    // With no facts in either month the company is listed as not compared and adds no rows, though
    // its files are still written below.
    if (!c.month[0] && !c.month[1]) {
      report.not_compared.push_back(
          {"ditta " + ditta, "nessun cedolino memorizzato in entrambi i mesi"});
    } else {
      const auto diffs = compare_payslips(c.month[0], c.month[1], settings);
      tally(c.month[0] && c.month[1], diffs);
      add_rows("", Trim(Mid(c.name, 5)), diffs);
    }
  } else {
    for (const Person* p : people) {
      // A payslip that is there but cannot be read is not a missing one.
      std::string why;
      // A reason is kept unless it is the no-stored-payslip one and the other month has a payslip.
      // For someone hired in the month checked, month 0 reports no stored payslip and month 1 is
      // loaded, so why stays empty and compare_payslips gives the one-month row. When both months
      // have reasons they are joined as "02/2026: ...; 03/2026: ...".
      for (int m = 0; m < 2; ++m) {
        const std::string& r = p->missing_why[m];
        if (!r.empty() && (r != kNoStoredPayslip || !p->month[1 - m]))
          why += (why.empty() ? "" : "; ") + (m == 0 ? opts_.with : opts_.payslip) + ": " + r;
      }
      if (!why.empty()) {
        report.not_compared.push_back({cp1252_to_utf8(p->who), cp1252_to_utf8(why)});
        continue;
      }
      const auto diffs = compare_payslips(p->month[0], p->month[1], settings);
      tally(p->month[0] && p->month[1], diffs);
      add_rows(p->code, p->name, diffs);
    }
  }

  const std::string name = file_name(company);
  const auto folder = output_folder();
  // Text is written unless the format is xlsx only, the workbook unless it is text only, so any
  // other format writes both.
  const bool want_text = opts_.format != OutputFormat::kXlsx;
  const bool want_book = opts_.format != OutputFormat::kTxt;
  if (want_text) {
    OutputFile out(rt.ui, folder / name, opener_);
    std::string title;
    RowWriter w(title, opts_.decimal_comma);
    for (const std::string& t : compare_titles(opts_)) w.text(t);
    out.write_line(title);
    for (const std::string& row : rows) out.write_line(row);
    out.commit();
    // The row count leaves out the title line.
    report.files.push_back({name, static_cast<long>(rows.size()), (folder / name).string()});
  }
  if (want_book) {
    CompanyTotals& c = companies_[company];
    // In company mode the head counts come from companies_. In individual mode they start at 0
    // there and count, per month, the people who have facts.
    CompanySheet sheet{ditta, Trim(Mid(c.name, 5)), {}, {c.head_count[0], c.head_count[1]}};
    if (!opts_.ditta) {
      for (const Person* p : people)
        for (int m = 0; m < 2; ++m)
          if (p->month[m]) ++sheet.head_count[m];
    }
    for (int m = 0; m < 2; ++m) {
      // Sums per named total; in individual mode a person with a shorter totals vector adds only
      // the entries present.
      std::vector<double> sum(named_totals().size(), 0);
      if (opts_.ditta) {
        if (c.month[m]) sum = c.month[m]->totals;
      } else {
        for (const Person* p : people)
          if (p->month[m])
            for (std::size_t k = 0; k < sum.size() && k < p->month[m]->totals.size(); ++k)
              sum[k] += p->month[m]->totals[k];
      }
      sheet.totals[m] = std::move(sum);
    }
    // The workbook takes the text file's name with ".TXT" replaced by ".xlsx".
    const std::string book = name.substr(0, name.size() - 4) + ".xlsx";
    std::string why;
    // A workbook failure is shown, but execute still goes on to the remaining companies.
    if (!write_compare_workbook(folder / book, opts_, typed, sheet, why)) {
      rt.ui.message(
          "Impossibile scrivere " + utf8_to_cp1252(book) + ": " + utf8_to_cp1252(why) + ".",
          kStyleExclamation, "Verdemar");
    } else {
      report.files.push_back({book, static_cast<long>(typed.size()), (folder / book).string()});
    }
  }
  // Counts the text rows even when only the workbook is written.
  report.rows += static_cast<long>(rows.size());
}

}  // namespace mbc
