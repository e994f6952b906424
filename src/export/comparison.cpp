/*
 * Turns two months' PayslipFacts into a list of Difference rows and gives their texts.
 * payslip_facts snapshots a working set's body lines and the totals listed by named_totals.
 * compare_payslips then reports a single net-pay row when only one month exists. Otherwise it
 * reports hiring or leaving date rows, one row per changed amount column of each body line matched
 * by text and occurrence, and one row per changed total, marking the net when it moves beyond the
 * threshold. Amounts are rounded to their column's decimals before comparing, so smaller
 * differences are ignored.
 */
#include "export/comparison.h"

#include <cmath>
#include <map>
#include <utility>

#include "foundation/basic.h"
#include "payslip/payslip_slots.h"

namespace mbc {
namespace {

// YYYYMM of a DDMMYYYY date, or of an "MM/YYYY" month.
long month_of_date(const std::string& ddmmyyyy) {
  // 1-based Mid on DDMMYYYY: "15032026" gives 2026 * 100 + 3 = 202603.
  return static_cast<long>(Val(Mid(ddmmyyyy, 5, 4)) * 100 + Val(Mid(ddmmyyyy, 3, 2)));
}
long month_of_period(const std::string& mm_yyyy) {
  // The same YYYYMM form for "MM/YYYY": "02/2026" gives 202602, which compares directly with
  // month_of_date's results.
  return static_cast<long>(Val(Mid(mm_yyyy, 4, 4)) * 100 + Val(Mid(mm_yyyy, 1, 2)));
}

std::string shown_date(const std::string& ddmmyyyy) {
  // "15032026" is shown as "15/03/2026".
  return Mid(ddmmyyyy, 1, 2) + "/" + Mid(ddmmyyyy, 3, 2) + "/" + Mid(ddmmyyyy, 5, 4);
}

// The five amount columns of a body line, as the body writes them.
struct LineColumn {
  const char* name;
  double RigaCorpo::*value;
  int decimals;
};
// Compared and reported in this order for every body line; only Base keeps five decimals.
constexpr LineColumn kLineColumns[] = {
    {"Competenze", &RigaCorpo::Competenze, 2},
    {"Trattenute", &RigaCorpo::Trattenute, 2},
    {"Importo", &RigaCorpo::Importo, 2},
    {"Quantit\xE0", &RigaCorpo::Quantita, 2},
    {"Base", &RigaCorpo::Base, 5},
};

// The line's formula code (its first word, when that is a number) and its text as the
// body writes it (the reference date after it).
std::pair<std::string, std::string> line_item(const RigaCorpo& riga) {
  // "123 PAGA BASE" with DataRif "01032026" gives code "123" and text "PAGA BASE 01/03/2026". A
  // first word containing a non-digit leaves the whole text and an empty code.
  std::string text = Trim(riga.Voce);
  std::string code;
  if (const auto blank = text.find(' ');
      blank != std::string::npos && blank > 0 && digits_only(text.substr(0, blank))) {
    code = text.substr(0, blank);
    text = Trim(text.substr(blank + 1));
  }
  if (!riga.DataRif.empty()) text += " " + shown_date(riga.DataRif);
  return {code, text};
}

// Rows for the columns of one line; `before` or `after` absent for a line of one month.
void compare_line(const RigaCorpo* before, const RigaCorpo* after, std::vector<Difference>& out) {
  // Code and text come from the month checked when it is present. An absent side counts as 0 in
  // the test, so a line present in one month gives no row for any column that is zero there.
  const auto [code, text] = line_item(after ? *after : *before);
  for (const LineColumn& c : kLineColumns) {
    const std::optional<double> b =
        before ? std::optional<double>(rounded(before->*c.value, c.decimals)) : std::nullopt;
    const std::optional<double> a =
        after ? std::optional<double>(rounded(after->*c.value, c.decimals)) : std::nullopt;
    if (b.value_or(0) == a.value_or(0)) continue;
    Difference d;
    d.item_code = code;
    d.item = text;
    d.column = c.name;
    d.before = b;
    d.after = a;
    d.decimals = c.decimals;
    // No earlier line means a new line, no later line a missing one, and both present a changed
    // one.
    d.kind = !before  ? KindOfDifference::kNuovaVoce
             : !after ? KindOfDifference::kVoceAssente
                      : KindOfDifference::kVariata;
    out.push_back(std::move(d));
  }
}

// The one row of a person with a payslip in one month only: its net pay.
Difference one_month_only(const PayslipFacts* before, const PayslipFacts* after,
                          KindOfDifference kind) {
  // Only the rounded net is given; the caller chooses between hired, left and missing.
  Difference d;
  d.item = "NETTO";
  d.column = "Importo";
  if (before) d.before = rounded(before->net(), 2);
  if (after) d.after = rounded(after->net(), 2);
  d.kind = kind;
  return d;
}

Difference date_row(const char* what, const std::string& date, KindOfDifference kind) {
  // A row with no values and no column, used to state a hiring or leaving date.
  Difference d;
  d.item = std::string(what) + " " + shown_date(date);
  d.kind = kind;
  return d;
}

}  // namespace

// std::round rounds halves away from zero. rounded(1.23456, 2) scales to 123.456, rounds to 123
// and returns 1.23.
double rounded(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

const std::vector<NamedTotal>& named_totals() {
  // The positions here fix the order of PayslipFacts::totals and of the workbook's totals. Each
  // entry gives the working-set slot, the row text and the column name reported.
  static const std::vector<NamedTotal> totals = {
      {coda::kTotaleCompetenze, "TOTALE COMPETENZE", "Competenze"},
      {coda::kTotaleRitenute, "TOTALE TRATTENUTE", "Trattenute"},
      {coda::kNetto, "NETTO", "Importo"},
      {coda::kImponibileContributi, "IMPONIBILE CONTRIBUTI", "Base"},
      {coda::kRitenutaContributi, "CONTRIBUTI A CARICO DEL DIPENDENTE", "Trattenute"},
      {coda::kImponibileFiscale, "IMPONIBILE FISCALE", "Base"},
      {coda::kImpostaLorda, "IMPOSTA LORDA", "Importo"},
      {coda::kImpostaNetta, "IMPOSTA NETTA", "Trattenute"},
      {coda::kImponibileInail, "IMPONIBILE INAIL", "Base"},
      {coda::kImponibileTfr, "IMPONIBILE TFR", "Base"},
      {coda::kAccantonamentoTfr, "ACCANTONAMENTO TFR", "Importo"},
      {coda::kTfrLiquidato, "TFR LIQUIDATO", "Importo"},
  };
  return totals;
}

double PayslipFacts::net() const {
  const auto& names = named_totals();
  // Finds the net by slot rather than by position, and returns 0 when totals is too short to reach
  // it.
  for (std::size_t k = 0; k < names.size() && k < totals.size(); ++k)
    if (names[k].slot == coda::kNetto) return totals[k];
  return 0;
}

PayslipFacts payslip_facts(const WorkingSet& ws, const std::string& hired,
                           const std::string& left) {
  PayslipFacts f;
  // Body lines are taken from index 1 on, matching the 1-based reading used elsewhere.
  f.lines.assign(ws.CorpoCedolino.begin() + 1, ws.CorpoCedolino.end());
  for (const NamedTotal& t : named_totals())
    f.totals.push_back(Val(ws.CodaValori[static_cast<std::size_t>(t.slot)]));
  // A date whose numeric value is 0 becomes empty, which compare_payslips reads as no date.
  auto date = [](const std::string& d) { return Val(d) == 0 ? std::string() : d; };
  f.hired = date(hired);
  f.left = date(left);
  return f;
}

const char* difference_text(KindOfDifference k) {
  switch (k) {
    case KindOfDifference::kNuovaVoce:
      return "NUOVA VOCE";
    case KindOfDifference::kVoceAssente:
      return "VOCE ASSENTE";
    case KindOfDifference::kAssunto:
      return "ASSUNTO";
    case KindOfDifference::kCessato:
      return "CESSATO";
    case KindOfDifference::kCedolinoMancante:
      return "CEDOLINO MANCANTE";
    case KindOfDifference::kOltreSoglia:
      return "OLTRE SOGLIA";
    case KindOfDifference::kVariata:
      break;
  }
  return "VARIATA";
}

double Difference::change() const {
  return rounded(after.value_or(0) - before.value_or(0), decimals);
}

std::optional<double> Difference::percent() const {
  // Relative to the size of before, so the sign shows the direction: before -100 and after -50
  // give 50.00. There is no percentage when either side is absent or before is 0.
  if (!before || *before == 0 || !after) return std::nullopt;
  return rounded((*after - *before) / std::fabs(*before) * 100, 2);
}

bool net_over_threshold(double before, double after, double threshold) {
  // Strictly greater: before 1000 and after 1050 with threshold 5 give exactly 5 and are not over.
  // Any change away from 0 counts as over.
  before = rounded(before, 2);
  after = rounded(after, 2);
  if (before == after) return false;
  if (before == 0) return true;
  return std::fabs(after - before) / std::fabs(before) * 100 > threshold;
}

std::vector<Difference> compare_payslips(const std::optional<PayslipFacts>& before,
                                         const std::optional<PayslipFacts>& after,
                                         const ComparisonSettings& settings) {
  std::vector<Difference> out;
  const long before_month = month_of_period(settings.before_month);
  const long after_month = month_of_period(settings.after_month);
  // Rows come in this order: date rows, then the checked month's lines in its own order, then
  // lines found only in the earlier month, then totals.
  if (!before && !after) return out;
  if (!before) {
    // Hired after the earlier month: that is why it has no payslip there.
    const bool hired = !after->hired.empty() && month_of_date(after->hired) > before_month;
    out.push_back(
        one_month_only(nullptr, &*after,
                       hired ? KindOfDifference::kAssunto : KindOfDifference::kCedolinoMancante));
    return out;
  }
  if (!after) {
    // Mirrors the case above: a leaving date before the checked month gives CESSATO.
    const bool left = !before->left.empty() && month_of_date(before->left) < after_month;
    out.push_back(
        one_month_only(&*before, nullptr,
                       left ? KindOfDifference::kCessato : KindOfDifference::kCedolinoMancante));
    return out;
  }
  // A date of the checked month says why the payslips differ, before the differences.
  if (!after->hired.empty() && month_of_date(after->hired) == after_month &&
      after->hired != before->hired)
    out.push_back(date_row("ASSUNZIONE", after->hired, KindOfDifference::kAssunto));
  if (!after->left.empty() && month_of_date(after->left) == after_month &&
      after->left != before->left)
    out.push_back(date_row("CESSAZIONE", after->left, KindOfDifference::kCessato));

  // Lines by their text, equal texts by their order on the payslip.
  std::map<std::pair<std::string, int>, std::size_t> before_at;
  {
    // Keys are the untrimmed Voce and its occurrence. With lines "A" and "A" earlier and one "A"
    // in the month checked, that "A" pairs with the first, and the second is reported as VOCE
    // ASSENTE.
    std::map<std::string, int> seen;
    for (std::size_t k = 0; k < before->lines.size(); ++k)
      before_at[{before->lines[k].Voce, seen[before->lines[k].Voce]++}] = k;
  }
  std::vector<bool> matched(before->lines.size(), false);
  std::map<std::string, int> seen;
  for (const RigaCorpo& riga : after->lines) {
    const auto at = before_at.find({riga.Voce, seen[riga.Voce]++});
    if (at == before_at.end()) {
      compare_line(nullptr, &riga, out);
      continue;
    }
    matched[at->second] = true;
    compare_line(&before->lines[at->second], &riga, out);
  }
  for (std::size_t k = 0; k < before->lines.size(); ++k)
    if (!matched[k]) compare_line(&before->lines[k], nullptr, out);

  const auto& names = named_totals();
  for (std::size_t k = 0; k < names.size(); ++k) {
    const double b = rounded(k < before->totals.size() ? before->totals[k] : 0, 2);
    const double a = rounded(k < after->totals.size() ? after->totals[k] : 0, 2);
    if (a == b) continue;
    Difference d;
    d.item = names[k].name;
    d.column = names[k].column;
    d.before = b;
    d.after = a;
    // Only the net can be marked over the threshold; every other changed total is reported as
    // VARIATA.
    d.kind = names[k].slot == coda::kNetto && net_over_threshold(b, a, settings.threshold)
                 ? KindOfDifference::kOltreSoglia
                 : KindOfDifference::kVariata;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace mbc
