/*
 * Fills the payslip tail of the working set: the values in CodaValori and the column titles in
 * CodaEtichette. It reads them from the employee, company and fixed-data fields through the
 * repository. load_tail works through numbered steps. Several later steps read back slots or
 * labels that earlier steps set, so the order matters. Tail keeps each slot as an amount text. add
 * adds to what the slot already holds, so in summary runs the figures sum over employees, while
 * set_amount and plain assignments replace the slot. CaricaCodaCedolino wraps load_tail with an
 * hourglass and run_procedure; its shorter overload takes the processing record from the
 * processing file's buffer.
 */
#include "payslip/tail_loader.h"

#include <cstdint>
#include <string>

#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "foundation/values.h"
#include "payslip/payslip_slots.h"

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
  // Holds a reference, so the working set must outlive the Tail.
  explicit Tail(WorkingSet& ws) : ws_(ws) {}

  std::string& slot(int n) { return ws_.CodaValori[static_cast<std::size_t>(n)]; }
  double value(int n) { return Val(slot(n)); }
  std::string& label(int n) { return ws_.CodaEtichette[static_cast<std::size_t>(n)]; }

  // slot n += x, as an amount text rounded to two decimals.
  void add(int n, double x) { slot(n) = FORMATTADECIMALI(value(n) + x, 2); }
  // slot n += x, kept as an integer text.
  void add_integer(int n, double x) { slot(n) = TESTOINTERO(value(n) + x); }
  // Replaces the slot, where add would sum, whatever the slot held before.
  void set_amount(int n, double x) { slot(n) = FORMATTADECIMALI(x, 2); }

 private:
  WorkingSet& ws_;
};

// The allowance table of P158's character: "11 " to "21D", blanks for "A" and "E",
// "11 " for anything unknown.
std::string allowance_table(std::string_view raw) {
  static constexpr std::string_view kCodes = "0123456789ABCDEFG";
  // Holds three characters for each of the 17 codes. For example, raw "2" finds position 2 and
  // takes characters 6 to 8, giving "13 ".
  static constexpr std::string_view kTables = "11 12 13 14 15 16 17 18 19 20B   20A21A21C   21B21D";
  std::size_t p = 0;
  if (!raw.empty()) {
    const auto at = kCodes.find(raw.front());
    // An empty or unknown character leaves p at 0, so the table is "11 ".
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
  // "L" sits at position 9 and gives 19; "M" gives 20. Longer texts and unknown characters give 0.
  return at == std::string_view::npos ? 0 : 10 + static_cast<int>(at);
}

// "GG " / "MM " followed by the value right-aligned in seven characters; a longer
// value keeps all its digits.
std::string days_months_text(std::string_view prefix, double value) {
  static constexpr NumberMask kMaschera("#####0.#0");
  const std::string number = Format(value, kMaschera);
  // Pads to seven characters: a four-character number gets three spaces. The pad is clamped at 0,
  // so longer numbers are never cut.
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
  // Character 9 of the processing record chooses P724 over P221 in step 8 and P851 over P850 in
  // step 22.
  const bool current_processing = Mid(processing_record, 9, 1) == "0";
  // Month and year are those of the exported period (DataElab, moved to the chosen
  // month by the export run), not the processing record's: exporting an earlier month
  // must see that month's leavers as leaving in it.
  const std::string exported_period = Mid(ws.DataElab, 3, 6);

  // 1. Plain copies.
  t.slot(coda::kFerieQuotaMensile) = text(P112);
  t.slot(coda::kRidOrQuotaMensile) = text(P113);
  t.slot(coda::kFerieQuotaMaturata) = text(Q131);
  t.slot(coda::kRidOrQuotaMaturata) = text(Q134);
  t.slot(coda::kFerieQuotaGoduta) = text(Q132);
  t.slot(coda::kRidOrQuotaGoduta) = text(Q135);

  // 2. Allowance codes.
  std::string table = allowance_table(RepoR(rt, P158));
  const std::string member_text = Trim(RepoR(rt, P021));
  const int member = allowance_member(member_text);
  // A member of "0" blanks the table. This only shows when P023 is non-zero and the N:/T: text is
  // built.
  if (member_text == "0") table = "   ";

  // 3. Allowance texts: from 07/2019 companies without T428 show days and months.
  const double elab_period = Val(Mid(ws.DataElab, 5, 4) + Mid(ws.DataElab, 3, 2));
  // When days and months are both zero, the two slots are left as they were.
  if (v(T428) == 0 && elab_period >= 201907) {
    const double months = v(P178);
    const double days = v(P179);
    if (months + days != 0) {
      t.slot(coda::kTestoAssegni) = days_months_text("GG ", days);
      t.slot(coda::kAssegniFamiliari) = days_months_text("MM ", months);
    }
  } else if (v(P023) != 0 || member != 0) {
    // For example, member 3 with table "13 " gives "N:03/T:13 ".
    t.slot(coda::kTestoAssegni) = "N:" + Format(member, "00") + "/T:" + table;
    t.set_amount(coda::kAssegniFamiliari, v(P023));
  }

  // 4. Labels, first part.
  t.label(etichetta::kSocNoAr) = "SOC.NO AR";
  // Later assignments win, so when both P575 and PA13 are 1, the title is ENPALS.
  t.label(etichetta::kImponibileContributi) = t.label(etichetta::kRitenutaContributi) = "FAP";
  if (v(P575) == 1)
    t.label(etichetta::kImponibileContributi) = t.label(etichetta::kRitenutaContributi) = "INPDAP";
  if (v(PA13) == 1)
    t.label(etichetta::kImponibileContributi) = t.label(etichetta::kRitenutaContributi) = "ENPALS";
  t.label(etichetta::kImponibileFondo) = t.label(etichetta::kRitenutaFondo) = "SOL.";

  // 5. Accumulations, first block.
  t.add(coda::kAccantonamentoTfr, v(Q039) - v(Q046) - v(Q252) - v(Q256) - v(Q978));
  t.add(coda::kImponibileTfr, v(P260));
  const double p045 = v(P045);
  const double p107 = v(P107);
  // The INAIL base is zero when P045 is 4 or 5 or P107 is 2.
  t.add(coda::kImponibileInail, (p045 == 4 || p045 == 5 || p107 == 2) ? 0 : v(Q204));
  t.add(coda::kSocNoAr, v(P250));
  if (summary) {
    t.add(coda::kProgrImponibileFiscale, (p107 == 2 || v(P117) != 0 || v(P152) != 0) ? 0 : v(P240));
  } else {
    // A single payslip replaces the slot with Q898 + Q013; a summary adds P240 instead.
    t.set_amount(coda::kProgrImponibileFiscale, v(Q898) + v(Q013));
  }
  t.add(coda::kProgrDetrazioni, v(Q666) + v(Q174));
  t.add(coda::kProgrImposta, v(Q014));
  t.add_integer(coda::kGiorniInps, v(P322));
  t.add_integer(coda::kGiorniMinimale, v(P201));
  if (!summary) t.slot(coda::kSettimaneInps) = text(P444);

  // 6. Pension fund labels and base.
  const bool has_fund = v(P401) != 0;
  double fund = v(P253);
  if (!has_fund) {
    t.label(etichetta::kImponibileFondo).clear();
    t.label(etichetta::kRitenutaFondo).clear();
    // Without a fund, P253 is kept only when P057 is exactly this text.
    if (RepoR(rt, P057) != "1111011000") fund = 0;
  } else {
    t.label(etichetta::kImponibileFondo) = "FONDO";
    t.label(etichetta::kRitenutaFondo) = "PENSIONE";
  }
  if (summary) {
    t.label(etichetta::kImponibileFondo).clear();
    t.label(etichetta::kRitenutaFondo).clear();
  }
  t.add(coda::kImponibileFondo, fund);
  // Step 7 reads this slot back as the SSN base, so it must be added first. In summaries the value
  // read back is the running total.
  t.add(coda::kImponibileContributi, v(P240));

  // 7. SSN case.
  const double p054 = v(P054);
  const double p118 = v(P118);
  // The SSN case applies when P054 is 1, or in December when P281 is not 1, or when P118 is 2.
  const bool ssn_case = p054 == 1 || (v(P281) != 1 && Mid(ws.DataElab, 3, 2) == "12") || p118 == 2;
  const double s004 = v(S004);
  if (ssn_case) {
    double ssn = 0;
    if (s004 != 0 && v(P182) != 0 && v(P111) == 0 && v(F039) <= kSsnCeiling) {
      const double base = t.value(coda::kImponibileContributi);
      ssn = v(P282) - v(P284) + (v(P283) - v(P285)) +
            (base <= kSsnCeiling ? TRONCAINTERO(base / 100) : kSsnFlatAmount);
    }
    t.add(coda::kRitenutaSsn, ssn);
  }

  // 8. AAP amount and base.
  double aap_amount = 0;
  double aap_base = 0;
  const double s080 = v(S080);
  if (v(P157) != 1 && s080 != 0) {
    aap_amount = current_processing ? v(P724) : v(P221);
    // The base is derived from the amount at S080 percent. For example, 30 at 1.5 gives 2000.
    aap_base = aap_amount * 100 / s080;
  }
  // When Q167 is 1, the amount falls back to Q004 if it is zero, turns negative and loses its
  // base.
  if (v(Q167) == 1) {
    if (aap_amount == 0) aap_amount = v(Q004);
    aap_amount = -aap_amount;
    aap_base = 0;
  }

  // 9. SSN and AAP labels and the AAP corrections.
  t.label(etichetta::kSsn) = s004 != 0 ? "CONG.SSN " : "";
  // The AAP title starts from the mode. The three tests below can then change it, and the last
  // matching one wins.
  t.label(etichetta::kAap) = summary ? "CONT.AAP." : "CONG.AAP.";
  if (aap_base != 0 && !ssn_case) t.label(etichetta::kAap) = "CONT.AAP.";
  if (aap_base == 0 && !ssn_case) {
    aap_amount = 0;
    if (!summary) t.label(etichetta::kAap).clear();
  }
  if (ssn_case) {
    aap_base = 0;
    if (!summary) t.label(etichetta::kAap).clear();
  }
  if (p118 == 2 && p054 == 1) {
    aap_base = 0;
    aap_amount = 0;
    if (!summary) {
      t.label(etichetta::kSsn).clear();
      t.label(etichetta::kAap).clear();
    }
  }

  // 10. Contribution withholding, AAP base and amount.
  double taxable = v(Q225) - t.value(coda::kRitenutaSsn) - (aap_amount >= 0 ? aap_amount : 0);
  if (taxable < 0) taxable = 0;
  t.add(coda::kRitenutaContributi, taxable);
  t.add(coda::kImponibileAap, aap_base);
  t.add(coda::kRitenutaAap, aap_amount);

  // 11. Second fund block.
  const bool p187_one = v(P187) == 1;
  // When P187 is 1, Q227 goes to the fund withholding and the FAP withholding is zeroed in step
  // 13. Otherwise Q227 goes to FAP and Q226 to the fund.
  if (p187_one) {
    t.add(coda::kRitenutaFondo, v(Q227));
    if (has_fund) {
      t.add(coda::kImponibileSsn, v(P260));
      t.add(coda::kRitenutaSsn, v(Q226));
    }
  } else {
    t.add(coda::kRitenutaFondo, v(Q226));
  }

  // 12. FAP and GESCAL labels.
  for (int n = etichetta::kImponibileFap; n <= etichetta::kRitenutaGescal; ++n) t.label(n).clear();
  if (v(P160) == 1)
    t.label(etichetta::kImponibileGescal) = t.label(etichetta::kRitenutaGescal) = "GESCAL";
  if (v(P094) != 0) {
    t.label(etichetta::kImponibileFap) = t.label(etichetta::kRitenutaFap) = "FAP";
    t.label(etichetta::kImponibileGescal) = t.label(etichetta::kRitenutaGescal) = "ECC.";
  }
  if (!summary && p187_one) {
    t.label(etichetta::kImponibileFondo) = "CTR.";
    t.label(etichetta::kRitenutaFondo) = "BESUSSO";
    t.label(etichetta::kImponibileGescal) = "CTR.";
    t.label(etichetta::kRitenutaGescal) = "NEGRI";
  }

  // 13.
  t.add(coda::kImponibileFap, v(P254));
  if (p187_one) {
    t.set_amount(coda::kRitenutaFap, 0);
  } else {
    t.add(coda::kRitenutaFap, v(Q227));
  }
  t.add(coda::kImponibileGescal, v(P255));
  t.add(coda::kRitenutaGescal, v(Q228));

  // 14.
  if (s004 != 0 && !ssn_case) {
    // Rewrites the slot from its own value and retitles it CONT.SSN.
    t.set_amount(coda::kRitenutaSsn, t.value(coda::kRitenutaSsn));
    t.label(etichetta::kSsn) = "CONT.SSN";
  }

  // 15.
  t.add(coda::kImponibileFiscale, v(P256));
  t.add(coda::kImpostaLorda, v(P257));

  // 16. Severance paid this month: always without a leaving date, else only when the
  // employee left in the exported month.
  const double severance = v(Q657) + v(Q277) + v(Q648) + v(Q649) + v(Q650) + v(Q652) + v(Q665) +
                           v(Q651) + v(Q653) + v(Q668) + v(Q741);
  const bool no_leaving = v(P017) == 0;
  // P017 is DDMMYYYY, so "15072019" matches an exported period of "072019".
  const bool left_this_month = Mid(RepoR(rt, P017), 3, 6) == exported_period;
  if (no_leaving || left_this_month) t.add(coda::kTfrLiquidato, severance);

  // 17.
  t.add(coda::kCongCredito, v(Q022));
  t.add(coda::kImpostaNetta, v(Q137) + v(Q021));

  // 18.
  if (p054 == 1)
    t.add(coda::kConguaglioImponibile, v(Q055) - v(Q236) - v(Q262) + v(Q052) - v(Q053) + v(Q054));
  if (p054 != 0) {
    t.add(coda::kConguaglioRiduzioni, v(Q056) - v(Q365));
    // Built from the current slot values, which in summaries are the running totals.
    t.set_amount(coda::kConguaglioRedditoImponibile,
                 t.value(coda::kConguaglioImponibile) - t.value(coda::kConguaglioRiduzioni));
    if (!summary) t.slot(coda::kConguaglioAliquotaMedia) = text(Q057);
  }

  // 19.
  if (v(Q973) == 0) {
    t.add(coda::kConguaglioImpostaNetta, v(Q129));
    t.add(coda::kAltroImponibile, v(P289));
  }

  // 20.
  if (v(P289) > 0) t.slot(coda::kAltraAliquotaMedia) = CStr(v(P559));

  // 21.
  t.add(coda::kAltraImpostaNetta, v(Q138));
  t.add(coda::kAnfArretrati, v(P196));

  // 22.
  t.add(coda::kTrattenuteLegge, v(P258) + v(Q021) - v(Q022) + v(Q224));
  if (current_processing) {
    // Only a non-zero figure is subtracted.
    if (const double p851 = v(P851); p851 != 0) t.add(coda::kTrattenuteLegge, -p851);
  } else {
    if (const double p850 = v(P850); p850 != 0) t.add(coda::kTrattenuteLegge, -p850);
  }

  // 23.
  t.add(coda::kAnfMese, v(Q139) + v(Q189));
  t.add(coda::kTotaleRitenute, v(P259) - v(Q022));

  // 24.
  const double q022 = v(Q022);
  // Q090 is added only for this CODFISCSTUDIO, and only when Q089 is zero and Q088 is not.
  if (rt.settings.CODFISCSTUDIO == "12300000022" && v(Q089) == 0 && v(Q088) != 0) {
    t.add(coda::kTotaleCompetenze, v(P241) + v(Q090) - q022);
  } else {
    t.add(coda::kTotaleCompetenze, v(P241) - q022);
  }

  // 25.
  const double net_pay = v(Q173);
  t.add(coda::kArrotondamentoMese, v(Q163));
  // Adding 0.5 before Int rounds to the nearest lira: a net pay of 1000 gives 1936270.
  t.add_integer(coda::kNettoLire, Int(net_pay * kLirePerEuro + 0.5));
  t.add(coda::kArrotondamentoPrecedente, v(Q162));
  t.add(coda::kNetto, net_pay);

  // 26. The installation holder's name.
  t.slot(coda::kStudio) =
      rt.settings.CODFISCSTUDIO == "12300000033" ? Space(30) : Left(holder_record, 30);

  // 27. Severance detail.
  const bool write_detail = no_leaving || left_this_month || v(P256) + v(P240) != 0;
  if (write_detail) {
    constexpr int d = coda::kPrimoDettaglioTfr;
    t.set_amount(d, v(Q174));
    // Without a leaving date, the first amount shows "0" except in December.
    if (no_leaving && Mid(exported_period, 1, 2) != "12") t.slot(d) = "0";
    t.set_amount(d + 1, v(Q657) + v(Q277));
    t.set_amount(d + 2, v(Q651));
    t.set_amount(d + 3, v(Q648));
    t.set_amount(d + 4, v(Q649) + v(Q650) + v(Q652) + v(Q668) + v(Q665) + v(Q741));
    t.set_amount(coda::kUltimoDettaglioTfr, v(Q653));
  }

  // 28. Net-pay breakdown in thousands, hundreds, tens and units of the whole net pay.
  for (int n = coda::kNettoMigliaia; n <= coda::kUltimaCifraNetto; ++n) t.slot(n) = "0";
  // When P093 is non-zero, every digit slot stays "0".
  if (v(P093) == 0) {
    const std::int32_t whole = CLng(net_pay);
    // Thousands from the rounded whole too, so that 1999.50 reads 2,0,0,0 and not
    // 1,0,0,0.
    t.slot(coda::kNettoMigliaia) = TESTOINTERO(Fix(whole / 1000.0));
    const std::int32_t r = whole % 1000;
    t.slot(coda::kNettoCentinaia) = TESTOINTERO(Fix(r / 100.0));
    const std::int32_t r2 = r % 100;
    t.slot(coda::kNettoDecine) = TESTOINTERO(Fix(r2 / 10.0));
    // For example, a whole net pay of 1234 gives 1, 2, 3 and 4.
    t.slot(coda::kNettoUnita) = TESTOINTERO(r2 % 10);
  }
}

}  // namespace

bool CaricaCodaCedolino(RunContext& ctx, std::string_view holder_record,
                        std::string_view processing_record) {
  Hourglass hourglass(ctx.rt.ui);
  run_procedure(ctx.rt, "CaricaCodaCedolino",
                [&] { load_tail(ctx, holder_record, processing_record); });
  // The result is always true once run_procedure returns.
  return true;
}

bool CaricaCodaCedolino(RunContext& ctx, std::string_view holder_record) {
  // Copies the processing file's current buffer into a local string before the three-argument call
  // reads it.
  const std::string processing_record = ctx.rt.files.buffer(archive::kProcessing);
  return CaricaCodaCedolino(ctx, holder_record, processing_record);
}

}  // namespace mbc
