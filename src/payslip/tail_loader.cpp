#include "payslip/tail_loader.h"

#include <cstdint>
#include <string>

#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/values.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;

// Net pay in the former currency: lire per euro.
constexpr double kLirePerEuro = 1936.27;
// Ceiling of the SSN rebate rule: bases up to it give one hundredth, above it 17.21.
constexpr double kSsnCeiling = 1721.35;
constexpr double kSsnFlatAmount = 17.21;

// The tail slots keep "." texts so that summary runs can add to them; the writer
// renders its own copies.
class Tail {
 public:
  explicit Tail(WorkingSet& ws) : ws_(ws) {}

  std::string& slot(int n) { return ws_.CodaValori[static_cast<std::size_t>(n)]; }
  double value(int n) { return Val(slot(n)); }
  std::string& label(int n) { return ws_.CodaEtichette[static_cast<std::size_t>(n)]; }

  // slot n += x, as an amount text rounded to two decimals.
  void add(int n, double x) { slot(n) = FORMATTADECIMALI(value(n) + x, 2); }
  // slot n += x, kept as an integer text.
  void add_integer(int n, double x) { slot(n) = TESTOINTERO(value(n) + x); }
  void set_amount(int n, double x) { slot(n) = FORMATTADECIMALI(x, 2); }

 private:
  WorkingSet& ws_;
};

// The allowance table of P158's character: "11 " to "21D", blanks for "A" and "E",
// "11 " for anything unknown.
std::string allowance_table(std::string_view raw) {
  static constexpr std::string_view kCodes = "0123456789ABCDEFG";
  static constexpr std::string_view kTables = "11 12 13 14 15 16 17 18 19 20B   20A21A21C   21B21D";
  std::size_t p = 0;
  if (!raw.empty()) {
    const auto at = kCodes.find(raw.front());
    if (at != std::string_view::npos) p = at;
  }
  return std::string(kTables.substr(3 * p, 3));
}

// The allowance member code of P021: "0"-"9", then "A"-"I", "L", "M" for 10-20.
int allowance_member(std::string_view trimmed) {
  static constexpr std::string_view kLetters = "ABCDEFGHILM";
  if (trimmed.size() != 1) return 0;
  const char c = trimmed.front();
  if (c >= '0' && c <= '9') return c - '0';
  const auto at = kLetters.find(c);
  return at == std::string_view::npos ? 0 : 10 + static_cast<int>(at);
}

// "GG " / "MM " followed by the value right-aligned in seven characters; a longer
// value keeps all its digits.
std::string days_months_text(std::string_view prefix, double value) {
  const std::string number = Format(value, "#####0.#0");
  const long pad = 7 - static_cast<long>(number.size());
  return std::string(prefix) + Space(pad > 0 ? pad : 0) + number;
}

void load_tail(RunContext& ctx, std::string_view holder_record,
               std::string_view processing_record) {
  Runtime& rt = ctx.rt;
  WorkingSet& ws = ctx.ws;
  Tail t(ws);
  const bool summary = ws.ModoRiepilogo;
  const auto v = [&rt](const FieldDescriptor& d) { return RepoRN(rt, d); };
  const auto text = [&rt](const FieldDescriptor& d) { return RepoRF(rt, d); };
  const bool current_processing = Mid(processing_record, 9, 1) == "0";
  // Month and year are those of the exported period (DataElab, moved to the chosen
  // month by the export run), not the processing record's: exporting an earlier month
  // must see that month's leavers as leaving in it.
  const std::string exported_period = Mid(ws.DataElab, 3, 6);

  // 1. Plain copies.
  t.slot(1) = text(P112);
  t.slot(2) = text(P113);
  t.slot(3) = text(Q131);
  t.slot(4) = text(Q134);
  t.slot(5) = text(Q132);
  t.slot(6) = text(Q135);

  // 2. Allowance codes.
  std::string table = allowance_table(RepoR(rt, P158));
  const std::string member_text = Trim(RepoR(rt, P021));
  const int member = allowance_member(member_text);
  if (member_text == "0") table = "   ";

  // 3. Allowance texts: from 07/2019 companies without T428 show days and months.
  const double elab_period = Val(Mid(ws.DataElab, 5, 4) + Mid(ws.DataElab, 3, 2));
  if (v(T428) == 0 && elab_period >= 201907) {
    const double months = v(P178);
    const double days = v(P179);
    if (months + days != 0) {
      t.slot(65) = days_months_text("GG ", days);
      t.slot(7) = days_months_text("MM ", months);
    }
  } else if (v(P023) != 0 || member != 0) {
    t.slot(65) = "N:" + Format(member, "00") + "/T:" + table;
    t.set_amount(7, v(P023));
  }

  // 4. Labels, first part.
  t.label(1) = "SOC.NO AR";
  t.label(2) = t.label(3) = "FAP";
  if (v(P575) == 1) t.label(2) = t.label(3) = "INPDAP";
  if (v(PA13) == 1) t.label(2) = t.label(3) = "ENPALS";
  t.label(4) = t.label(5) = "SOL.";

  // 5. Accumulations, first block.
  t.add(8, v(Q039) - v(Q046) - v(Q252) - v(Q256) - v(Q978));
  t.add(9, v(P260));
  const double p045 = v(P045);
  const double p107 = v(P107);
  t.add(10, (p045 == 4 || p045 == 5 || p107 == 2) ? 0 : v(Q204));
  t.add(11, v(P250));
  if (summary) {
    t.add(12, (p107 == 2 || v(P117) != 0 || v(P152) != 0) ? 0 : v(P240));
  } else {
    t.set_amount(12, v(Q898) + v(Q013));
  }
  t.add(13, v(Q666) + v(Q174));
  t.add(14, v(Q014));
  t.add_integer(15, v(P322));
  t.add_integer(16, v(P201));
  if (!summary) t.slot(17) = text(P444);

  // 6. Pension fund labels and slot 20.
  const bool has_fund = v(P401) != 0;
  double fund = v(P253);
  if (!has_fund) {
    t.label(4).clear();
    t.label(5).clear();
    if (RepoR(rt, P057) != "1111011000") fund = 0;
  } else {
    t.label(4) = "FONDO";
    t.label(5) = "PENSIONE";
  }
  if (summary) {
    t.label(4).clear();
    t.label(5).clear();
  }
  t.add(20, fund);
  t.add(18, v(P240));

  // 7. SSN case.
  const double p054 = v(P054);
  const double p118 = v(P118);
  const bool ssn_case = p054 == 1 || (v(P281) != 1 && Mid(ws.DataElab, 3, 2) == "12") || p118 == 2;
  const double s004 = v(S004);
  if (ssn_case) {
    double ssn = 0;
    if (s004 != 0 && v(P182) != 0 && v(P111) == 0 && v(F039) <= kSsnCeiling) {
      const double base = t.value(18);
      ssn = v(P282) - v(P284) + (v(P283) - v(P285)) +
            (base <= kSsnCeiling ? TRONCAINTERO(base / 100) : kSsnFlatAmount);
    }
    t.add(27, ssn);
  }

  // 8. AAP amount and base.
  double aap_amount = 0;
  double aap_base = 0;
  const double s080 = v(S080);
  if (v(P157) != 1 && s080 != 0) {
    aap_amount = current_processing ? v(P724) : v(P221);
    aap_base = aap_amount * 100 / s080;
  }
  if (v(Q167) == 1) {
    if (aap_amount == 0) aap_amount = v(Q004);
    aap_amount = -aap_amount;
    aap_base = 0;
  }

  // 9. Labels 10 and 11 and the AAP corrections.
  t.label(10) = s004 != 0 ? "CONG.SSN " : "";
  t.label(11) = summary ? "CONT.AAP." : "CONG.AAP.";
  if (aap_base != 0 && !ssn_case) t.label(11) = "CONT.AAP.";
  if (aap_base == 0 && !ssn_case) {
    aap_amount = 0;
    if (!summary) t.label(11).clear();
  }
  if (ssn_case) {
    aap_base = 0;
    if (!summary) t.label(11).clear();
  }
  if (p118 == 2 && p054 == 1) {
    aap_base = 0;
    aap_amount = 0;
    if (!summary) {
      t.label(10).clear();
      t.label(11).clear();
    }
  }

  // 10. Slot 19, AAP base and amount.
  double taxable = v(Q225) - t.value(27) - (aap_amount >= 0 ? aap_amount : 0);
  if (taxable < 0) taxable = 0;
  t.add(19, taxable);
  t.add(28, aap_base);
  t.add(29, aap_amount);

  // 11. Second fund block.
  const bool p187_one = v(P187) == 1;
  if (p187_one) {
    t.add(21, v(Q227));
    if (has_fund) {
      t.add(26, v(P260));
      t.add(27, v(Q226));
    }
  } else {
    t.add(21, v(Q226));
  }

  // 12. Labels 6 to 9.
  for (int n = 6; n <= 9; ++n) t.label(n).clear();
  if (v(P160) == 1) t.label(8) = t.label(9) = "GESCAL";
  if (v(P094) != 0) {
    t.label(6) = t.label(7) = "FAP";
    t.label(8) = t.label(9) = "ECC.";
  }
  if (!summary && p187_one) {
    t.label(4) = "CTR.";
    t.label(5) = "BESUSSO";
    t.label(8) = "CTR.";
    t.label(9) = "NEGRI";
  }

  // 13.
  t.add(22, v(P254));
  if (p187_one) {
    t.set_amount(23, 0);
  } else {
    t.add(23, v(Q227));
  }
  t.add(24, v(P255));
  t.add(25, v(Q228));

  // 14.
  if (s004 != 0 && !ssn_case) {
    t.set_amount(27, t.value(27));
    t.label(10) = "CONT.SSN";
  }

  // 15.
  t.add(30, v(P256));
  t.add(31, v(P257));

  // 16. Severance paid this month: always without a leaving date, else only when the
  // employee left in the exported month.
  const double severance = v(Q657) + v(Q277) + v(Q648) + v(Q649) + v(Q650) + v(Q652) + v(Q665) +
                           v(Q651) + v(Q653) + v(Q668) + v(Q741);
  const bool no_leaving = v(P017) == 0;
  const bool left_this_month = Mid(RepoR(rt, P017), 3, 6) == exported_period;
  if (no_leaving || left_this_month) t.add(32, severance);

  // 17.
  t.add(33, v(Q022));
  t.add(34, v(Q137) + v(Q021));

  // 18.
  if (p054 == 1) t.add(35, v(Q055) - v(Q236) - v(Q262) + v(Q052) - v(Q053) + v(Q054));
  if (p054 != 0) {
    t.add(36, v(Q056) - v(Q365));
    t.set_amount(37, t.value(35) - t.value(36));
    if (!summary) t.slot(38) = text(Q057);
  }

  // 19.
  if (v(Q973) == 0) {
    t.add(39, v(Q129));
    t.add(40, v(P289));
  }

  // 20.
  if (v(P289) > 0) t.slot(41) = CStr(v(P559));

  // 21.
  t.add(42, v(Q138));
  t.add(43, v(P196));

  // 22.
  t.add(44, v(P258) + v(Q021) - v(Q022) + v(Q224));
  if (current_processing) {
    if (const double p851 = v(P851); p851 != 0) t.add(44, -p851);
  } else {
    if (const double p850 = v(P850); p850 != 0) t.add(44, -p850);
  }

  // 23.
  t.add(45, v(Q139) + v(Q189));
  t.add(46, v(P259) - v(Q022));

  // 24.
  const double q022 = v(Q022);
  if (rt.settings.CODFISCSTUDIO == "12300000022" && v(Q089) == 0 && v(Q088) != 0) {
    t.add(47, v(P241) + v(Q090) - q022);
  } else {
    t.add(47, v(P241) - q022);
  }

  // 25.
  const double net_pay = v(Q173);
  t.add(48, v(Q163));
  t.add_integer(49, Int(net_pay * kLirePerEuro + 0.5));
  t.add(50, v(Q162));
  t.add(51, net_pay);

  // 26. The installation holder's name.
  t.slot(52) = rt.settings.CODFISCSTUDIO == "12300000033" ? Space(30) : Left(holder_record, 30);

  // 27. Severance detail.
  const bool write_detail = no_leaving || left_this_month || v(P256) + v(P240) != 0;
  if (write_detail) {
    t.set_amount(53, v(Q174));
    if (no_leaving && Mid(exported_period, 1, 2) != "12") t.slot(53) = "0";
    t.set_amount(54, v(Q657) + v(Q277));
    t.set_amount(55, v(Q651));
    t.set_amount(56, v(Q648));
    t.set_amount(57, v(Q649) + v(Q650) + v(Q652) + v(Q668) + v(Q665) + v(Q741));
    t.set_amount(58, v(Q653));
  }

  // 28. Net-pay breakdown in thousands, hundreds, tens and units of the whole net pay.
  for (int n = 59; n <= 64; ++n) t.slot(n) = "0";
  if (v(P093) == 0) {
    const std::int32_t whole = CLng(net_pay);
    // Thousands from the rounded whole too, so that 1999.50 reads 2,0,0,0 and not
    // 1,0,0,0.
    t.slot(59) = TESTOINTERO(Fix(whole / 1000.0));
    const std::int32_t r = whole % 1000;
    t.slot(60) = TESTOINTERO(Fix(r / 100.0));
    const std::int32_t r2 = r % 100;
    t.slot(61) = TESTOINTERO(Fix(r2 / 10.0));
    t.slot(62) = TESTOINTERO(r2 % 10);
  }
}

}  // namespace

bool CaricaCodaCedolino(RunContext& ctx, std::string_view holder_record,
                        std::string_view processing_record) {
  Runtime& rt = ctx.rt;
  Hourglass hourglass(rt.ui);
  rt.push("CaricaCodaCedolino");
  try {
    load_tail(ctx, holder_record, processing_record);
  } catch (const RunTimeError& e) {
    GESTIONEERRORE(rt, e.number(), e.description());
  }
  return true;
}

bool CaricaCodaCedolino(RunContext& ctx, std::string_view holder_record) {
  const std::string processing_record = ctx.rt.files.buffer(archive::kProcessing);
  return CaricaCodaCedolino(ctx, holder_record, processing_record);
}

}  // namespace mbc
