/*
 * Builds the annotation lines of one employee's payslip body. CaricaAnnotazioniCedolino wraps the
 * run context in an Annotazioni and walks kRighe in order. For each row, produci checks the row's
 * condition and adds its line through riga, which hands it to the working set's accumulate. Fields
 * are named by short codes checked against kCampi at compile time and are read as numbers or raw
 * text. Special rows build their own label and value, and some set flags on Annotazioni that later
 * rows read. TFRZERO50 and CalcolaRetribTeorica supply the contribution and item-based pay used by
 * rows 42 and 90.
 */
#include "payslip/annotation_lines.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/repository.h"
#include "foundation/values.h"
#include "payslip/pay_items.h"

namespace mbc {
namespace {

// The fields the annotation lines read, by short name. Those the program has a
// descriptor for come from MBREPOSITORY, the others from the repository files; each is
// resolved once per run.
// clang-format off
constexpr std::string_view kCampi[] = {
    "F020", "F084", "F400", "F402", "F408",
    "P013", "P017", "P019", "P020", "P022", "P047", "P050", "P054", "P058", "P060", "P061",
    "P062", "P063", "P064", "P065", "P066", "P067", "P069", "P083", "P101", "P107", "P114",
    "P118", "P127", "P158", "P165", "P203", "P204", "P227", "P240", "P248", "P253", "P260",
    "P353", "P354", "P355", "P401", "P407", "P447", "P458", "P459", "P535", "P600", "P602",
    "P603", "P604", "P620", "P757", "P758", "P759", "P760", "P761", "P762", "P764", "P768",
    "P778", "P792", "P793", "P794", "P795", "P850", "P851", "P881", "P882", "P883", "P884",
    "P891", "P905", "P916", "P921", "P922", "P939", "P958",
    "PA41", "PA44", "PA46", "PA48", "PA49", "PA50", "PA52", "PA53", "PB54", "PB55", "PB56",
    "PC32", "PC33",
    "Q013", "Q038", "Q039", "Q040", "Q041", "Q043", "Q044", "Q046", "Q053", "Q088", "Q089",
    "Q090", "Q130", "Q189", "Q201", "Q235", "Q275", "Q277", "Q280", "Q283", "Q285", "Q288",
    "Q315", "Q317", "Q318", "Q320", "Q340", "Q342", "Q343", "Q358", "Q361", "Q362", "Q373",
    "Q514", "Q515", "Q518", "Q651", "Q653", "Q654", "Q661", "Q662", "Q663", "Q669", "Q670",
    "Q674", "Q675", "Q700", "Q741", "Q772", "Q774", "Q776", "Q778", "Q780", "Q781", "Q785",
    "Q801", "Q808", "Q896", "Q903", "Q928", "Q931", "Q938", "Q939", "Q940", "Q969", "Q970",
    "Q973", "Q987", "QA11", "QA24", "QA35", "QA36", "QA37", "QA38", "QA41",
    "T063", "T064", "T065", "T066", "T368", "T463", "T464", "T467", "T504", "T587", "T590",
    "T623", "T640", "T647", "T657", "T658", "T659", "T660", "T746", "T748",
};
// clang-format on

constexpr std::size_t kNessunCampo = std::size(kCampi);

// Runs only at compile time and returns the position of nome in kCampi, so "F020" gives 0 and
// "P013" gives 5. An empty name gives kNessunCampo. A name missing from the table reaches the
// throw, which fails the build inside a consteval call.
consteval std::size_t indice_campo(std::string_view nome) {
  if (nome.empty()) return kNessunCampo;
  for (std::size_t i = 0; i < std::size(kCampi); ++i)
    if (kCampi[i] == nome) return i;
  throw "a field missing from kCampi";  // a compile error where the name is used
}

// A field of kCampi, named in the code by its short name; checked when compiling.
struct Campo {
  // kNessunCampo is one past the last index and marks no field, so a default Campo reads as 0 in v
  // and as an empty string in raw.
  std::size_t indice = kNessunCampo;
  consteval Campo() = default;
  // Because this constructor is implicit, table entries and calls can write a short name such as
  // "Q090" wherever a Campo is expected.
  consteval Campo(const char* nome) : indice(indice_campo(nome)) {}  // NOLINT: by name
};

// These values are compared with the settings' CODFISCSTUDIO to pick installation-specific rows
// and labels.
constexpr std::string_view kStudioVela = "11111111111";
constexpr std::string_view kStudioTrasferte = "12300000022";
constexpr std::string_view kStudioAccontoCessati = "12300000044";
constexpr std::string_view kStudioRetribuzione1 = "12300000022";
constexpr std::string_view kStudioRetribuzione2 = "12300000033";

// arrotonda_maschera formats amounts through this mask and reads the text back, so results keep
// only the mask's decimals.
constexpr NumberMask kMascheraImporto("###########0.#0");

class Annotazioni;
// Whether a row applies to the current employee.
using Regola = bool (*)(Annotazioni&);
struct RigaAnnotazione;
// The rows whose label or value is more than one field's value.
using Produci = void (*)(Annotazioni&, const RigaAnnotazione&);

enum class Modo {
  kValore,    // the field's value, a line when it is greater than 0
  kAssoluto,  // its absolute value
  kForzata,   // the line always, with the value as it is
  kFigura,    // the line always, value 0, the figure right-aligned after the label
  kSpeciale,  // `speciale` makes the line(s)
};

// One entry of kRighe. speciale is called only in kSpeciale mode. meno, diviso and coefficiente
// matter only in kFigura mode, where they shape the figure text.
struct RigaAnnotazione {
  int numero;
  std::string_view etichetta;
  BodyColumn colonna;
  Campo valore;
  Regola quando;  // nullptr: always
  Modo modo = Modo::kValore;
  Produci speciale = nullptr;
  Campo meno = {};            // figures: (valore - meno) / diviso
  Campo diviso = {};          // a divisor of 0 gives the figure 0
  bool coefficiente = false;  // figures with four decimals instead of two
};

// One employee's annotation lines in the making.
class Annotazioni {
 public:
  // Reads once per employee what the conditions keep asking for: summary mode, the processing
  // month as text and as a number, whether the employee left, and the installation code.
  Annotazioni(RunContext& ctx, bool mese_aggiuntivo)
      : ctx_(ctx), rt(ctx.rt), ws(ctx.ws), mm_agg(mese_aggiuntivo) {
    riepilogo = ws.ModoRiepilogo;
    mese = Mid(ws.DataElab, 3, 2);
    numero_mese = Val(mese);
    cessato = v("P017") != 0;
    // Compares the month and year (characters 3 to 8) of the leaving date with those of the run
    // date. A leaving date of "20032024" in a run dated "31032024" gives "032024" on both sides,
    // so the employee left in this month.
    cessato_nel_mese = cessato && Mid(raw("P017"), 3, 6) == Mid(ws.DataElab, 3, 6);
    studio = rt.settings.CODFISCSTUDIO;
  }

  // A field outside kCampi, such as the default Campo, reads as 0 without touching the repository.
  double v(Campo c) {
    if (c.indice == kNessunCampo) return 0;
    return RepoRN(rt, ctx_.body.field(rt, c.indice, kCampi[c.indice]));
  }
  std::string raw(Campo c) {
    if (c.indice == kNessunCampo) return {};
    return RepoR(rt, ctx_.body.field(rt, c.indice, kCampi[c.indice]));
  }
  // True for any non-zero value, negative ones included.
  bool set(Campo c) { return v(c) != 0; }
  // The label is built only for a line that comes into being: most rows have nothing
  // to show.
  void riga(BodyColumn colonna, std::string_view etichetta, double valore, bool forzata = false) {
    // Zero, negative and NaN values are dropped unless the row forces its line. A forced line
    // passes 1 as accumulate's last argument; any other line passes 0.
    if (!(valore > 0) && !forzata) return;
    ws.accumulate(colonna, std::string(etichetta), valore, forzata ? 1 : 0);
  }
  // Some payslip item's printed formula passes `test`; the scan stops at code 999 or
  // after the hundredth item.
  template <typename Test>
  bool qualche_formula(Test test) {
    bool found = false;
    // found is reassigned on every item and the same value is handed back to scan_pay_items. The
    // result therefore reflects the item the scan ended on. Items that do not exist, or whose Z049
    // is 99, never pass.
    scan_pay_items(ctx_, ItemListEnd::kAt999, [&](std::string_view, const Formula& f) {
      found = f.exists && f.Z049 != 99 && test(f);
      return found;
    });
    return found;
  }

  RunContext& ctx_;
  Runtime& rt;
  WorkingSet& ws;
  bool mm_agg;
  bool riepilogo = false;
  std::string mese;
  double numero_mese = 0;
  bool cessato = false;
  bool cessato_nel_mese = false;
  std::string studio;
  bool credito_comunale_cessazione = false;  // row 17 made its line
  bool variabili = false;                    // the variable-pay line was made
};

// ---- Named conditions -----------------------------------------------------------

bool individuale(Annotazioni& a) {
  // Rows guarded by this condition appear only on individual payslips, never in summary mode.
  return !a.riepilogo;
}
bool studio_trasferte(Annotazioni& a) {
  // Shared by rows 2 and 3; the installation decides only the label suffix those rows use.
  return a.studio == kStudioTrasferte || a.studio == kStudioVela;
}
// Severance settled with the leaving.
bool tfr_cessazione(Annotazioni& a) {
  return a.v("P054") == 1;
}
bool tfr_c_inps(Annotazioni& a) {
  // tfr_senza_c_inps is the complement of this condition within tfr_cessazione, so rows 5 and 7,
  // which both show Q039, never print together.
  return tfr_cessazione(a) && a.v("T587") == 1 && a.set("Q896");
}
bool tfr_senza_c_inps(Annotazioni& a) {
  return tfr_cessazione(a) && !tfr_c_inps(a);
}
bool non_tfr_cessazione(Annotazioni& a) {
  return !tfr_cessazione(a);
}
// A credit of the municipal surcharge, in December's adjustment or at the leaving.
bool credito_comunale(Annotazioni& a) {
  // Requires a negative Q343. The credit counts in December only when TipoElab is non-zero, and in
  // any month for a leaver.
  return a.v("Q343") < 0 && ((a.mese == "12" && a.ws.TipoElab != 0) || a.cessato);
}
bool credito_comunale_cessato(Annotazioni& a) {
  return credito_comunale(a) && a.cessato_nel_mese;
}
bool credito_comunale_altri(Annotazioni& a) {
  // Leavers of this month go to row 17 instead. March is left out for everyone else.
  return credito_comunale(a) && !a.cessato_nel_mese && a.mese != "03";
}
// The surcharge installments and balances: a non-leaver in a month of installments, a
// leaver unless the leaving was settled without them.
bool addizionali(Annotazioni& a) {
  // A non-leaver needs a non-zero TipoElab outside December. A leaver always qualifies unless P054
  // is 1 and P118 is 2 together.
  if (!a.cessato) return a.ws.TipoElab != 0 && a.mese != "12";
  return !(a.v("P054") == 1 && a.v("P118") == 2);
}
bool comunale(Annotazioni& a) {
  return addizionali(a) && (a.set("Q317") || a.set("Q343") || a.set("Q674"));
}
bool comunale_cessato_dicembre(Annotazioni& a) {
  return comunale(a) && a.cessato && a.mese == "12";
}
bool comunale_cessato_altri_mesi(Annotazioni& a) {
  return comunale(a) && a.cessato && a.mese != "12";
}
bool mesi_acconto(Annotazioni& a) {
  // March to November, judged by the numeric month.
  return a.numero_mese >= 3 && a.numero_mese <= 11;
}
bool acconto_cessati(Annotazioni& a) {
  // Together with acconto_cessati_studio, splits leavers by installation. Row 25 needs a month
  // from March to November anywhere else, while row 26 at kStudioAccontoCessati prints in any
  // month.
  return addizionali(a) && a.cessato && mesi_acconto(a) && a.studio != kStudioAccontoCessati;
}
bool acconto_cessati_studio(Annotazioni& a) {
  return addizionali(a) && a.cessato && a.studio == kStudioAccontoCessati;
}
bool regionale(Annotazioni& a) {
  return addizionali(a) && (a.set("Q235") || a.set("Q342"));
}
bool regionale_cessato_altri_mesi(Annotazioni& a) {
  return regionale(a) && a.cessato && a.mese != "12";
}
bool premio_sgravio(Annotazioni& a) {
  // The additional month never shows this row. Otherwise T746, T748, or any item formula with Z013
  // equal to 8 qualifies.
  if (a.mm_agg) return false;
  return a.set("T746") || a.set("T748") ||
         a.qualche_formula([&](const Formula& f) { return f.Z013 == 8; });
}
bool premio_sgravio_2008(Annotazioni& a) {
  return !a.mm_agg && (a.set("T464") || a.set("T504"));
}
bool premio_sgravio_2010(Annotazioni& a) {
  return !a.mm_agg && a.set("T590");
}
bool premio_contratto_2010(Annotazioni& a) {
  return !a.mm_agg && a.set("T640");
}
bool premio_contratto_2011(Annotazioni& a) {
  return !a.mm_agg && a.set("T647");
}
bool premio_risultato(Annotazioni& a) {
  // FormulaVoce50 is cleared by CaricaAnnotazioniCedolino once the whole table has run.
  return a.ws.FormulaVoce50;
}
bool fondo_pensione(Annotazioni& a) {
  return a.set("P401");
}
bool fondo_tesoreria(Annotazioni& a) {
  return a.set("T467");
}
bool senza_fondo_tesoreria(Annotazioni& a) {
  // fondo_tesoreria and senza_fondo_tesoreria split on T467. Rows 40 and 45 (both P600) therefore
  // exclude each other, as do rows 41 and 46 (both P604). The PA48 and PA53 pairs below do the
  // same for rows 47/48 and 49/50.
  return !a.set("T467");
}
bool tfr_erogato_pa48(Annotazioni& a) {
  return a.set("PA48");
}
bool tfr_mese_pa48(Annotazioni& a) {
  return !a.set("PA48");
}
bool tfr_erogato_pa53(Annotazioni& a) {
  return a.set("PA53");
}
bool tfr_mese_pa53(Annotazioni& a) {
  return !a.set("PA53");
}
bool tfr_quir(Annotazioni& a) {
  return a.set("P921");
}
bool tfr_in_busta(Annotazioni& a) {
  return a.set("P778");
}
bool tfr_in_busta_quir(Annotazioni& a) {
  return tfr_in_busta(a) && tfr_quir(a);
}
bool irpef_sospesa(Annotazioni& a) {
  return a.set("P792");
}
bool irpef_sospesa_conguaglio(Annotazioni& a) {
  return irpef_sospesa(a) && a.ws.FlagConguaglio;
}
// The theoretical tax-relief figures: individual payslips of the normal month.
bool detrazioni_teoriche(Annotazioni& a) {
  // The children, other-relatives and no-spouse relief blocks (rows 61 to 73) all depend on this
  // condition.
  return !a.riepilogo && !a.mm_agg;
}
bool detrazioni_figli(Annotazioni& a) {
  return detrazioni_teoriche(a) && a.set("Q654");
}
bool detrazioni_altri_familiari(Annotazioni& a) {
  return detrazioni_teoriche(a) && a.set("Q653");
}
bool detrazioni_no_coniuge(Annotazioni& a) {
  return detrazioni_teoriche(a) && a.set("Q651");
}
bool detrazioni_qualcuna(Annotazioni& a) {
  return detrazioni_figli(a) || detrazioni_altri_familiari(a) || detrazioni_no_coniuge(a);
}
bool famiglie_numerose_sole(Annotazioni& a) {
  // Lets row 73 show the large-family credit when row 65 cannot, because the children's block is
  // off.
  return detrazioni_teoriche(a) && !detrazioni_figli(a) && a.set("Q772");
}
bool anf_finanziaria(Annotazioni& a) {
  return a.set("P127");
}
bool periodo_prima_201907(Annotazioni& a) {
  // Year (characters 5 to 8) followed by month gives a yyyymm number. A run dated "15062019" gives
  // 201906, which is before 201907, so rows 79 and 80 print. From July 2019 on, rows 81 and 82
  // print instead.
  return Val(Mid(a.ws.DataElab, 5, 4) + a.mese) < 201907;
}
bool anf_451(Annotazioni& a) {
  return a.v("P227") > 0 && periodo_prima_201907(a);
}
bool anf_85(Annotazioni& a) {
  return a.v("P227") > 0 && !periodo_prima_201907(a);
}
bool non_cessato(Annotazioni& a) {
  return !a.cessato;
}
bool cessato(Annotazioni& a) {
  return a.cessato;
}
bool solidarieta_mm_agg(Annotazioni& a) {
  return a.set("P851");
}
bool solidarieta(Annotazioni& a) {
  return a.set("P850");
}
bool retribuzione_teorica(Annotazioni& a) {
  // Row 90 is skipped when P757 is 3 or P447 is 1.
  return a.v("P757") != 3 && a.v("P447") != 1;
}
bool detassazione(Annotazioni& a) {
  return a.set("P758");
}
bool detassazione_imponibile(Annotazioni& a) {
  return a.set("Q776");
}
bool altro_datore_detassato(Annotazioni& a) {
  return a.set("Q808");
}
bool credito_dl3(Annotazioni& a) {
  // Any one of the three fields being non-zero is enough. Leavers then get row 108, non-leavers
  // row 121.
  return a.set("Q280") || a.set("Q285") || a.set("P022");
}
bool cessato_credito_dl3(Annotazioni& a) {
  return a.cessato && credito_dl3(a);
}
bool non_cessato_credito_dl3(Annotazioni& a) {
  return !a.cessato && credito_dl3(a);
}
bool cessato_fuori_mese(Annotazioni& a) {
  // This condition and cessato_nel_mese split leavers, so only one of rows 115 and 116 prints
  // QA11.
  return a.cessato && !a.cessato_nel_mese;
}
bool cessato_nel_mese(Annotazioni& a) {
  return a.cessato_nel_mese;
}
bool credito_spettante(Annotazioni& a) {
  // Rows 120, 124 and 129 need a non-leaver whose P165 is zero.
  return !a.cessato && !a.set("P165");
}
bool somma_integrativa(Annotazioni& a) {
  return !a.cessato && (a.set("QA38") || a.set("PC32") || a.set("QA41"));
}
bool variabili_gennaio(Annotazioni& a) {
  // True only after row 135 made its line in this call, so rows 136 and 137 rely on coming after
  // it in the table.
  return a.variabili && a.mese == "01";
}

// ---- Rows with more than one field's value --------------------------------------

void qualifica(Annotazioni& a, const RigaAnnotazione& r) {
  // Nothing prints when P768 is non-zero. Otherwise the trimmed P795 text is appended to the label
  // and the line is forced with value 0.
  if (a.v("P768") != 0) return;
  const std::string testo = Trim(a.raw("P795"));
  if (testo.find_first_not_of('0') == std::string::npos) return;  // empty or all "0"
  a.riga(r.colonna, std::string(r.etichetta) + testo, 0, true);
}

void trasferta(Annotazioni& a, const RigaAnnotazione& r) {
  // Both the flag (Q089 here, Q088 in recupero_ore) and Q090 must be non-zero. The amount shown is
  // Q090 in both rows, which differ in flag and column.
  if (!a.set("Q089") || !a.set("Q090")) return;
  a.riga(r.colonna, a.studio == kStudioVela ? "*** TRASFERTA ITALIA VELA" : "*** TRASFERTA ITALIA",
         a.v("Q090"));
}

void recupero_ore(Annotazioni& a, const RigaAnnotazione& r) {
  if (!a.set("Q088") || !a.set("Q090")) return;
  a.riga(r.colonna,
         a.studio == kStudioVela ? "*** REC. CONG. C/B ORE VELA" : "*** REC. CONG. C/B ORE",
         a.v("Q090"));
}

void credito_comunale_cessazione(Annotazioni& a, const RigaAnnotazione& r) {
  // The row's condition guarantees a negative Q343, so the absolute value is the credit. The flag
  // tells row 23, which runs later, that the credit already has a line.
  const double valore = std::fabs(a.v(r.valore));
  a.riga(r.colonna, r.etichetta, valore);
  if (valore > 0) a.credito_comunale_cessazione = true;
}

void addizionale_comunale(Annotazioni& a, const RigaAnnotazione&) {
  if (!a.cessato) {
    // A non-leaver's installment shows while Q318 is at least the month number. For example, a
    // Q318 of 11 stops the line from December.
    if (a.v("Q318") >= a.numero_mese)
      a.riga(BodyColumn::kTrattenute, "*** RATA ADD.COM. ", a.v("Q340"));
    return;
  }
  if (a.mese == "12") return;  // row 21
  const double q343 = a.v("Q343");
  // A leaver's non-negative balance is withheld. A credit goes to the earnings column as a
  // positive amount, but only when row 17 has not already shown it.
  if (q343 >= 0) {
    a.riga(BodyColumn::kTrattenute, "*** AD.COM.CESS.AC", q343);
  } else if (!a.credito_comunale_cessazione) {
    a.riga(BodyColumn::kCompetenze, "*** AD.COM.CESS.AC", -q343);
  }
}

void acconto_comunale(Annotazioni& a, const RigaAnnotazione& r) {
  // A leaver gets the year's advance under its own label in any month. Anyone else gets an
  // installment only from March to November.
  if (a.cessato) {
    a.riga(r.colonna, "*** ACC.COMUNALE A.C.", a.v(r.valore));
  } else if (mesi_acconto(a)) {
    a.riga(r.colonna, "*** RATA ACC.COM. ", a.v(r.valore));
  }
}

void addizionale_regionale(Annotazioni& a, const RigaAnnotazione& r) {
  if (!a.cessato) {
    // The Q320 installment prints when Q342 is set or Q315 is still at least the month number.
    // Leavers instead see Q342 under a December or an other-month label.
    if (a.set("Q342") || a.v("Q315") >= a.numero_mese)
      a.riga(r.colonna, "*** RATA ADD.REG. ", a.v("Q320"));
  } else if (a.mese == "12") {
    a.riga(r.colonna, "*** AD.REG.CESSATI", a.v("Q342"));
  } else {
    a.riga(r.colonna, "*** AD.REG.CESS.AC", a.v("Q342"));
  }
}

void preavviso(Annotazioni& a, const RigaAnnotazione& r) {
  // P118 equal to 2 chooses the notice-contribution label; the amount is Q053 either way.
  a.riga(r.colonna, a.v("P118") == 2 ? "*** CONTR.PREAVV. " : "*** IND.PREAVVISO ", a.v(r.valore));
}

// The month's net severance accrual, and with the monthly payout in the pay its
// amount paid.
void tfr_netto_mese(Annotazioni& a, const RigaAnnotazione&) {
  // With P921 at zero, the net accrual is computed as P260 divided by the employee divisor, minus
  // TFRZERO50's contribution, rounded to two decimals. With P921 set, P922 is shown as it is.
  if (a.v("P921") == 0) {
    const double valore = a.v("P260") / a.ws.DivisoreDipendente - TFRZERO50(a.ctx_);
    a.riga(BodyColumn::kImporto, "*** TFR.NETTO MESE", rounded_as_text(valore, 2));
  } else {
    a.riga(BodyColumn::kImporto, "*** TFR.NETTO MESE", a.v("P922"));
  }
}

void fondo_non_deducibile(Annotazioni& a, const RigaAnnotazione& r) {
  // The label depends on whether P794 is set; the amount is P600 either way.
  a.riga(r.colonna, a.set("P794") ? "*** CTR.F.P.NON DEDUCIB" : "*** TFR TRASF.F.TES.",
         a.v(r.valore));
}

void tfr_erogato_in_busta(Annotazioni& a, const RigaAnnotazione& r) {
  // Prints the PA52 withholding first, then the net-month line through tfr_netto_mese, the same
  // function row 42 uses.
  a.riga(BodyColumn::kTrattenute, r.etichetta, a.v("PA52"));
  tfr_netto_mese(a, r);
}

void conguaglio_premio(Annotazioni& a, const RigaAnnotazione& r) {
  // Needs Q358 set in a settlement run. Q362 minus Q361 decides the line: 300 and 100 give a debit
  // of 200, 100 and 300 give a credit of 200, and equal values print nothing.
  if (!a.set("Q358") || !a.ws.FlagConguaglio) return;
  const double differenza = a.v("Q362") - a.v("Q361");
  if (differenza > 0) a.riga(r.colonna, "*** CONG.PRE.RIS.DB.", differenza);
  if (differenza < 0) a.riga(r.colonna, "*** CONG.PRE.RIS.CR.", -differenza);
}

// Declared here because kRighe names this function before its definition further down.
void retribuzione_teorica_emens(Annotazioni& a, const RigaAnnotazione& r);

void eccedenza_massimale(Annotazioni& a, const RigaAnnotazione& r) {
  // The label depends on whether P884 is set; the amount is P881 either way.
  a.riga(r.colonna, a.set("P884") ? "*** CTR.ECC.MASS C/DITT" : "*** IMP.ECC.MASSIMALE  ",
         a.v(r.valore));
}

void rate_credito_dl3(Annotazioni& a, const RigaAnnotazione& r) {
  // Builds the label around the trimmed Q283 text, so "3" gives "*** R.3 C.DEB.ART.1 DL3/2020".
  a.riga(r.colonna, "*** R." + Trim(a.raw("Q283")) + " C.DEB.ART.1 DL3/2020", a.v(r.valore));
}

void rate_somma_integrativa(Annotazioni& a, const RigaAnnotazione& r) {
  // QA36 "2" and QA35 "10" make the label "*** R.2 di 10 C.DEB.S.INTEGRAT.".
  a.riga(r.colonna,
         "*** R." + Trim(a.raw("QA36")) + " di " + Trim(a.raw("QA35")) + " C.DEB.S.INTEGRAT.",
         a.v(r.valore));
}

// Loan installments: the normal month's from PA44; the additional month's, when the
// period record says so, from PB54.
void rata_prestito(Annotazioni& a, const RigaAnnotazione& r) {
  // The additional month reads PB54 only when character 9 of the processing record is "0". Every
  // other case, every normal month included, reads PA44.
  const bool da_pb54 = a.mm_agg && Mid(a.rt.files.buffer(archive::kProcessing), 9, 1) == "0";
  const double rata = da_pb54 ? a.v("PB54") : a.v("PA44");
  const double tipo = a.v("PA41");
  // No line is made without both a loan kind in PA41 and a non-zero installment.
  if (tipo == 0 || rata == 0) return;
  std::string etichetta;
  // A description in PA46 takes precedence over any label chosen by kind.
  if (const std::string descrizione = Trim(a.raw("PA46")); !descrizione.empty()) {
    etichetta = "*** " + descrizione;
  } else if (tipo == 1) {
    etichetta = "*** CESSIONE 1/5";
  } else if (tipo == 2) {
    etichetta = "*** CESSIONE 1/6";
  } else if (tipo == 3) {
    etichetta = "*** CESSIONE 1/10";
  } else if (tipo == 4) {
    etichetta = "*** RATA PRESTITO IMPORTO FISSO";
  } else {
    return;  // a kind of loan without a label
  }
  a.riga(r.colonna, etichetta, rata);
}

void variabili_retributive(Annotazioni& a, const RigaAnnotazione& r) {
  // A non-zero T463 suppresses the line. Otherwise an item formula with Z157 equal to 1 forces the
  // line with value 0 and sets variabili for rows 136 and 137.
  if (a.v("T463") != 0) return;
  if (!a.qualche_formula([](const Formula& f) { return f.Z157 == 1; })) return;
  a.riga(r.colonna, r.etichetta, 0, true);
  a.variabili = true;
}

// ---- The table ------------------------------------------------------------------

using enum BodyColumn;
using enum Modo;

// clang-format off
constexpr RigaAnnotazione kRighe[] = {
    {1, "   Qualifica:", kImporto, {}, individuale, kSpeciale, qualifica},
    {2, "*** TRASFERTA ITALIA", kCompetenze, "Q090", studio_trasferte, kSpeciale, trasferta},
    {3, "*** REC. CONG. C/B ORE", kTrattenute, "Q090", studio_trasferte, kSpeciale, recupero_ore},
    {4, "*** TR.SINDACALE", kTrattenute, "P535", nullptr},
    {5, "*** TFR AL 31.12 - C/INPS", kCompetenze, "Q039", tfr_c_inps},
    {6, "*** C/INPS", kImporto, "Q896", tfr_c_inps},
    {7, "*** TFR AL 31.12", kCompetenze, "Q039", tfr_senza_c_inps},
    {8, "*** RIVALUTAZIONE TFR", kCompetenze, "Q040", tfr_cessazione},
    {9, "*** TFR ANNO CORRENTE", kCompetenze, "Q041", tfr_cessazione},
    {10, "*** IMPOSTA SOSTITUT.", kTrattenute, "Q373", tfr_cessazione},
    {11, "*** L.297- CONTR.ANZ.", kTrattenute, "Q038", tfr_cessazione},
    {12, "*** ANTICIPO TFR AP", kImporto, "Q043", tfr_cessazione},
    {13, "*** ANTICIPO TFR AC", kTrattenute, "Q046", tfr_cessazione},
    {14, "*** IRPEF 1012 ANTIC.", kCompetenze, "Q044", tfr_cessazione},
    {15, "*** DET.TFR D.M.03/2008", kImporto, "Q774", tfr_cessazione},
    {16, "*** RIT.ANTIC.T.F.R.AC", kTrattenute, "Q987", nullptr},
    {17, "*** ACC.AD.COM.CR.CESS.AC", kCompetenze, "Q343", credito_comunale_cessato, kSpeciale, credito_comunale_cessazione},
    {18, "*** AD.COM.CRED.AC", kCompetenze, "Q343", credito_comunale_altri, kAssoluto},
    {19, "*** IMP.LE FORM.SOGGETTE 1012", kImporto, "Q970", nullptr, kAssoluto},
    {20, "*** TRATT.IRPEF 1012 FORM.SOGG.", kTrattenute, "Q973", addizionali, kAssoluto},
    {21, "*** AD.COM.CESSATI", kTrattenute, "Q343", comunale_cessato_dicembre},
    {22, "*** AD.COM.CESS.AP", kTrattenute, "Q340", comunale_cessato_altri_mesi},
    {23, "*** AD.COM.CESS.AC", kTrattenute, "Q343", comunale, kSpeciale, addizionale_comunale},
    {24, "*** RATA ACC.COM. ", kImporto, "Q674", addizionali, kSpeciale, acconto_comunale},
    {25, "*** ACC.COM.CESSATI", kTrattenute, "Q675", acconto_cessati},
    {26, "*** ACC.COM.CESSATI", kTrattenute, "Q675", acconto_cessati_studio},
    {27, "*** AD.REG.CESS.AP", kTrattenute, "Q320", regionale_cessato_altri_mesi},
    {28, "*** AD.REG.CESSATI", kTrattenute, "Q342", regionale, kSpeciale, addizionale_regionale},
    {29, "*** IMP.SOST.SGR.P.RISULTATO", kTrattenute, "Q275", premio_sgravio},
    {30, "*** IMP.PR.RIS.SGRAV.", kImporto, "Q785", premio_sgravio_2008},
    {31, "*** IM.PR.RIS.SG.2010", kImporto, "Q903", premio_sgravio_2010},
    {32, "*** IM.PR.CON.SG.2010", kImporto, "Q928", premio_contratto_2010},
    {33, "*** IM.PR.CON.SG.2011", kImporto, "Q931", premio_contratto_2011},
    {34, "*** PREMIO RIS.NON SOGG.", kImporto, "P458", premio_risultato},
    {35, "*** PREMIO RIS.SOGG.", kImporto, "P459", premio_risultato},
    {36, "*** IND.PREAVVISO ", kImporto, "Q053", tfr_cessazione, kSpeciale, preavviso},
    {37, "*** CONTR.ARR.A.P.", kImporto, "P248", nullptr},
    {38, "*** TFR TRASF.F.P.", kImporto, "Q201", fondo_pensione},
    {39, "*** F.P.QUOTA VOL.", kImporto, "P253", nullptr},
    {40, "*** TFR TRASF.F.TES.", kImporto, "P600", senza_fondo_tesoreria},
    {41, "*** TFR TR.F.TES.MM AGG", kImporto, "P604", senza_fondo_tesoreria},
    {42, "*** TFR.NETTO MESE", kImporto, {}, nullptr, kSpeciale, tfr_netto_mese},
    {43, "*** TFR.NETTO EROGATO Qu.I.R.", kCompetenze, "P922", tfr_quir},
    {44, "*** CTR AZ. F.P.", kImporto, "P407", nullptr},
    {45, "*** CTR.F.P.NON DEDUCIB", kImporto, "P600", fondo_tesoreria, kSpeciale, fondo_non_deducibile},
    {46, "*** TFR TR.F.TES.MM AGG", kImporto, "P604", fondo_tesoreria},
    {47, "*** TFR EROGATO", kCompetenze, "PA50", tfr_erogato_pa48},
    {48, "*** TFR MESE", kImporto, "PA50", tfr_mese_pa48},
    {49, "*** 1012 SU TFR EROGATO", kCompetenze, "PA49", tfr_erogato_pa53},
    {50, "*** TFR MESE", kImporto, "PA49", tfr_mese_pa53},
    {51, "*** 1012 SU TFR EROGATO", kTrattenute, "PA52", tfr_in_busta, kSpeciale, tfr_erogato_in_busta},
    {52, "*** TFR.NETTO EROGATO Qu.I.R.", kCompetenze, "P922", tfr_in_busta_quir},
    {53, "*** REC.IMP.SOST. F.T.", kImporto, "Q700", tfr_cessazione},
    {54, "*** REC.PREST.TFR F.T.", kImporto, "P602", tfr_cessazione},
    {55, "*** REC.PREST.TFR F.T.C/INPS", kImporto, "Q896", tfr_cessazione},
    {56, "*** REC.IMP.SOST. F.T.", kImporto, "Q700", non_tfr_cessazione},
    {57, "*** REC.ANT.TFR F.T.", kImporto, "P603", nullptr},
    {58, "*** IRPEF NETTA SOSPESA", kImporto, "P793", irpef_sospesa, kForzata},
    {59, "*** IRPEF NETTA 1012 SOSPESA", kImporto, "Q969", irpef_sospesa, kForzata},
    {60, "*** PROGR.IRPEF NETTA SOSPESA", kImporto, "Q801", irpef_sospesa_conguaglio, kForzata},
    {61, "*** REDD.RIF.DET.FIGLI ", kImporto, "Q661", detrazioni_figli, kFigura},
    {62, "*** DETR.FIGLI TEORICA ", kImporto, "Q654", detrazioni_figli, kFigura, nullptr, "Q741", "Q662"},
    {63, "*** COEFF. DETR.FIGLI  ", kImporto, "Q662", detrazioni_figli, kFigura, nullptr, {}, {}, true},
    {64, "*** DETR.FAM.NUMEROSE  ", kImporto, "Q741", detrazioni_figli, kFigura},
    {65, "*** CRED.INC.FAM.NUMER.", kCompetenze, "Q772", detrazioni_figli, kForzata},
    {66, "*** REDD.RIF.DET.A.FAM ", kImporto, "F402", detrazioni_altri_familiari, kFigura},
    {67, "*** DETR.A.FAM.TEORICA ", kImporto, "Q653", detrazioni_altri_familiari, kFigura, nullptr, {}, "Q663"},
    {68, "*** COEFF. DETR. A.FAM ", kImporto, "Q663", detrazioni_altri_familiari, kFigura, nullptr, {}, {}, true},
    {69, "*** REDD.FIGLIO NO CON ", kImporto, "F400", detrazioni_no_coniuge, kFigura},
    {70, "*** DETR.NO CON.TEORICA", kImporto, "Q651", detrazioni_no_coniuge, kFigura, nullptr, {}, "Q670"},
    {71, "*** COEFF. DETR.NO CON.", kImporto, "Q670", detrazioni_no_coniuge, kFigura, nullptr, {}, {}, true},
    {72, "*** ULT.REDD.CALC.DETR.", kImporto, "Q669", detrazioni_qualcuna, kForzata},
    {73, "*** CRED.INC.FAM.NUMER.", kCompetenze, "Q772", famiglie_numerose_sole, kForzata},
    {74, "*** IMP.FISC.ALTRO DAT.", kImporto, "Q514", nullptr},
    {75, "*** RIT.FISC.ALTRO DAT.", kImporto, "Q515", nullptr},
    {76, "*** GG ALTRO DATORE", kImporto, "Q518", nullptr},
    {77, "*** CRED.ALTRO DAT.DL66/2014", kImporto, "Q940", nullptr},
    {78, "*** ANF FINANZ.96 ", kImporto, "Q189", anf_finanziaria},
    {79, "*** ANF L.451 N.F.", kImporto, "P227", anf_451},
    {80, "*** ANF L.451 EURO", kImporto, "F084", anf_451},
    {81, "*** ANF L.85  N.F.", kImporto, "P227", anf_85},
    {82, "*** ANF L.85  EURO", kImporto, "F408", anf_85},
    {83, "*** ADD.COMUNALE  ", kImporto, "Q343", non_cessato},
    {84, "*** ADD.REGIONALE ", kImporto, "Q342", nullptr},
    {85, "*** CONG.PRE.RIS.DB.", kImporto, {}, nullptr, kSpeciale, conguaglio_premio},
    {86, "*** IMP.CTR.S.A.24 C.21", kImporto, "P240", solidarieta_mm_agg},
    {87, "*** CTR S.A24 C6 MM AGG", kTrattenute, "P851", nullptr},
    {88, "*** IMP.CTR.S.A.24 C.21", kImporto, "P240", solidarieta},
    {89, "*** CTR SOL.ART.24 C.21", kTrattenute, "P850", nullptr},
    {90, "*** RETR.TEORICA EMENS", kImporto, {}, retribuzione_teorica, kSpeciale, retribuzione_teorica_emens},
    {91, "*** PROGR.LORDO DETASS.", kImporto, "Q776", detassazione},
    {92, "*** IMP.LORDO MM DETASS", kImporto, "P759", nullptr},
    {93, "*** DI CUI CTR MM DETAS", kImporto, "P760", nullptr},
    {94, "*** IMP.FISC. MM DETASS", kImporto, "P761", nullptr},
    {95, "*** IMPOSTA MESE DETASS", kTrattenute, "P762", nullptr},
    {96, "*** IMPOSTA MESE DETASS", kTrattenute, "P764", nullptr},
    {97, "*** IMP.FISCALE  DETASS", kImporto, "Q778", detassazione_imponibile},
    {98, "*** IMP.FISC.ALTRO DAT.", kImporto, "Q808", altro_datore_detassato, kForzata},
    {99, "*** GIA' DETASSATO", kImporto, "Q808", nullptr},
    {100, "*** IMP.FISC. MM MANCE", kImporto, "PB55", nullptr},
    {101, "*** IMPOSTA MESE MANCE", kTrattenute, "PB56", nullptr},
    {102, "*** IMP.ECC.MASSIMALE  ", kImporto, "P883", nullptr},
    {103, "*** CTR.ECC.MASS C/DITT", kImporto, "P881", nullptr, kSpeciale, eccedenza_massimale},
    {104, "*** CTR.ECC.MASS C/DITT", kImporto, "P882", nullptr},
    {105, "*** CONG.CRED.ART.1 DL66/2014", kCompetenze, "Q938", cessato},
    {106, "*** CONG.DEB.ART.1 DL66/2014", kTrattenute, "Q939", cessato},
    {107, "*** CREDITO ART.1 DL.66/2014", kCompetenze, "P905", cessato},
    {108, "*** REDDITO CALCOLO DL.3/2020", kImporto, "Q013", cessato_credito_dl3},
    {109, "*** CONG.CRED.ART.1 DL.3/2020", kCompetenze, "Q280", cessato},
    {110, "*** R.", kTrattenute, "Q285", cessato, kSpeciale, rate_credito_dl3},
    {111, "*** CREDITO ART.1 DL.3/2020", kCompetenze, "P022", cessato},
    {112, "*** SOMMA INTEGR. L.207/2024", kCompetenze, "PC33", cessato},
    {113, "*** IND.UNA TANTUM DL.144/22", kCompetenze, "QA24", cessato},
    {114, "*** DI CUI ULT.DET.DL3/2020", kImporto, "Q277", cessato},
    {115, "*** ULT.DET.DA TRATT.CESS.", kTrattenute, "QA11", cessato_fuori_mese},
    {116, "*** ULT.DET.DA TRATT.CESS.", kTrattenute, "QA11", cessato_nel_mese},
    {117, "*** CONG.DEB.AP ART.1 DL3/20", kTrattenute, "Q288", cessato},
    {118, "*** CONG.CRED.ART.1 DL66/2014", kCompetenze, "Q938", non_cessato},
    {119, "*** CONG.DEB.ART.1 DL66/2014", kTrattenute, "Q939", non_cessato},
    {120, "*** CREDITO ART.1 DL.66/2014", kCompetenze, "P905", credito_spettante},
    {121, "*** REDDITO CALCOLO DL.3/2020", kImporto, "Q013", non_cessato_credito_dl3},
    {122, "*** CONG.CRED.ART.1 DL.3/2020", kCompetenze, "Q280", non_cessato},
    {123, "*** R.", kTrattenute, "Q285", non_cessato, kSpeciale, rate_credito_dl3},
    {124, "*** CREDITO ART.1 DL.3/2020", kCompetenze, "P022", credito_spettante},
    {125, "*** REDDITO CALCOLO S.INTEGR.", kImporto, "Q013", somma_integrativa},
    {126, "*** CONG.CRED.SOMMA INTEGRAT.", kCompetenze, "QA41", non_cessato},
    {127, "*** TOT.IMP.RATE S.INTEGRAT.", kImporto, "QA37", non_cessato},
    {128, "*** R.", kTrattenute, "QA38", non_cessato, kSpeciale, rate_somma_integrativa},
    {129, "*** SOMMA INTEGR. L.207/2024", kCompetenze, "PC33", credito_spettante},
    {130, "*** DI CUI ULT.DET.DL3/2020", kImporto, "Q277", non_cessato},
    {131, "*** CONG.DEB.AP ART.1 DL3/20", kTrattenute, "Q288", non_cessato},
    {132, "*** IND.UNA TANTUM DL.144/22", kCompetenze, "QA24", non_cessato},
    {133, "*** MAGGIORAZIONI A.N.F.", kCompetenze, "Q130", nullptr},
    {134, "*** CESSIONE 1/5", kTrattenute, "PA44", nullptr, kSpeciale, rata_prestito},
    {135, "nnn VAR.RETRIBUTIVE SU MM PR.", kImporto, {}, nullptr, kSpeciale, variabili_retributive},
    {136, "ooo VAR.RETR. '+' DM10 A000", kImporto, "Q780", variabili_gennaio},
    {137, "ooo VAR.RETR. '-' DM10 D000", kImporto, "Q781", variabili_gennaio},
};
// clang-format on

// The figure of a tax-relief row, right-aligned in nine characters after the label.
std::string figura(Annotazioni& a, const RigaAnnotazione& r) {
  // meno and diviso default to no field, so most figures are just the value. Row 62 gives (Q654 -
  // Q741) / Q662, so (1200 - 200) / 0.5 = 2000.
  double valore = a.v(r.valore) - a.v(r.meno);
  if (r.diviso.indice != kNessunCampo) {
    const double divisore = a.v(r.diviso);
    valore = divisore != 0 ? valore / divisore : 0;
  }
  static constexpr NumberMask kQuattroDecimali("0.###0");
  static constexpr NumberMask kDueDecimali("0.#0");
  // Coefficient rows (63, 68 and 71) use the four-decimal mask; all other figures use two
  // decimals.
  const std::string testo = Format(valore, r.coefficiente ? kQuattroDecimali : kDueDecimali);
  // Pads with nine spaces and keeps the last nine characters. A five-character text gets four
  // leading spaces; a text longer than nine loses its leading characters.
  return Right(Space(9) + testo, 9);
}

void produci(Annotazioni& a, const RigaAnnotazione& r) {
  // A null condition means the row always applies. The row's mode then decides how the value
  // becomes a line.
  if (r.quando != nullptr && !r.quando(a)) return;
  switch (r.modo) {
    case kValore:
      a.riga(r.colonna, r.etichetta, a.v(r.valore));
      break;
    case kAssoluto:
      // Negative values show as positive, so a Q970 of -150 prints 150.
      a.riga(r.colonna, r.etichetta, std::fabs(a.v(r.valore)));
      break;
    case kForzata:
      // Prints even a zero or negative value.
      a.riga(r.colonna, r.etichetta, a.v(r.valore), true);
      break;
    case kFigura:
      // The figure is part of the label and the value is 0. The line is forced so it prints
      // whatever the figure is.
      a.riga(r.colonna, std::string(r.etichetta) + figura(a, r), 0, true);
      break;
    case kSpeciale:
      // Every kSpeciale row in kRighe names a speciale, which decides for itself whether to print
      // and what.
      r.speciale(a, r);
      break;
  }
}

// ---- Theoretical pay ----------------------------------------------------------------

constexpr Campo kElementiPaga[] = {"P058", "P060", "P061", "P062", "P063", "P064", "P065",
                                   "P066", "P067", "P353", "P354", "P355", "P069"};
// The percentage P047 chooses among the company's fields (1 to 10).
constexpr Campo kMaggiorazioni[] = {"T063", "T064", "T065", "T066", "T623",
                                    "T657", "T658", "T659", "T660", "T368"};

double arrotonda_maschera(double valore) {
  // Formats with kMascheraImporto and parses the text back, which rounds the value to the mask's
  // decimals.
  return Val(Format(valore, kMascheraImporto));
}

// Days of the exported month between hiring and leaving, both included.
int giorni_in_forza(Annotazioni& a) {
  const int mese = static_cast<int>(a.numero_mese);
  const int anno = static_cast<int>(Val(Mid(a.ws.DataElab, 5, 4)));
  // An out-of-range month falls back to January, so days_in_month always gets a valid month.
  const int giorni = days_in_month(mese >= 1 && mese <= 12 ? mese : 1, anno);
  // The run's yyyymm, compared with each date's yyyymm. A date is read as day in characters 1 to
  // 2, month in 3 to 4 and year in 5 to 8.
  const double periodo = Val(Mid(a.ws.DataElab, 5, 4) + a.mese);
  // The day of the month a date falls on; before the month `prima`, after it `dopo`.
  auto giorno_nel_mese = [&](Campo campo, int assente, int prima, int dopo) {
    if (!a.set(campo)) return assente;
    const std::string data = a.raw(campo);
    const double mese_data = Val(Mid(data, 5, 4) + Mid(data, 3, 2));
    if (mese_data < periodo) return prima;
    if (mese_data > periodo) return dopo;
    return static_cast<int>(Val(Left(data, 2)));
  };
  // For hiring, no date or an earlier month means day 1. A later month means one past the last
  // day, which makes the count 0.
  const int dal = giorno_nel_mese("P013", 1, 1, giorni + 1);
  // For leaving, no date or a later month means the last day. An earlier month means 0, which
  // makes the count 0.
  const int al = giorno_nel_mese("P017", giorni, 0, giorni);
  // Hired on 10 March 2024 and still employed gives days 10 to 31, so 22. Hired in April gives 32
  // to 31, so 0.
  return al >= dal ? al - dal + 1 : 0;
}

void retribuzione_teorica_emens(Annotazioni& a, const RigaAnnotazione& r) {
  WorkingSet& ws = a.ws;
  // Reset first because CalcolaRetribTeorica adds into RetribTeorica rather than setting it.
  ws.RetribTeorica = 0;
  // The items say what the month paid; an employee marked 1 is reckoned from the
  // elements of the pay instead.
  const double tipo = a.v("P757");
  // Type 1 rebuilds the monthly pay from the elements and prorates it. Elements of 2000 with P047
  // 3 picking T065 at 10 make 2200. A P019 of 50 halves that to 1100. With 22 of 31 days the
  // result is 1100 × 22 / 31, rounded by the mask.
  if (tipo == 1) {
    double mensile = 0;
    for (const Campo elemento : kElementiPaga) mensile += a.v(elemento);
    const double scelta = a.v("P047");
    // A P047 outside 1 to 10 adds no percentage.
    if (scelta >= 1 && scelta <= 10)
      mensile += mensile * a.v(kMaggiorazioni[static_cast<std::size_t>(scelta) - 1]) / 100;
    mensile += a.v("P891");
    // Only a share strictly between 0 and 100 scales the pay; 0 or 100 leave it whole.
    if (const double part_time = a.v("P019"); part_time > 0 && part_time < 100)
      mensile = mensile * part_time / 100;
    const int mese = static_cast<int>(a.numero_mese);
    const int giorni = days_in_month(mese >= 1 && mese <= 12 ? mese : 1,
                                     static_cast<int>(Val(Mid(ws.DataElab, 5, 4))));
    ws.RetribTeorica += arrotonda_maschera(mensile * giorni_in_forza(a) / giorni);
  }
  // Types 0 and 2 take the item-based amount. Any other type besides 1 leaves 0, which riga then
  // drops.
  if (tipo == 0 || tipo == 2) CalcolaRetribTeorica(a.ctx_);
  a.riga(r.colonna, r.etichetta, ws.RetribTeorica);
}

}  // namespace

// The contribution is 0 inside an exemption window: from the hiring date for one to
// three years by the code P916, or for the hiring codes of P958 from 2018 up to the
// exemption date P939 (when it is given).
double TFRZERO50(RunContext& ctx) {
  ctx.rt.push("TFRZERO50");
  // Builds its own Annotazioni, outside the additional month, just to read fields. A P083 of 1
  // means no contribution at all.
  Annotazioni a(ctx, false);
  if (a.v("P083") == 1) return 0;
  // fattore is a percentage applied to every term below, so setting it to 0 makes the whole result
  // 0.
  double fattore = 100;
  const double periodo = Val(Mid(ctx.ws.DataElab, 5, 4) + a.mese);
  const std::string assunto = a.raw("P013");
  const double periodo_assunzione = Val(Mid(assunto, 5, 4) + Mid(assunto, 3, 2));
  const std::string codice_anni = Trim(a.raw("P916"));
  static constexpr std::string_view kCodiciAnni = "123456789AB";
  if (codice_anni.size() == 1 && kCodiciAnni.find(codice_anni[0]) != std::string_view::npos &&
      a.set("P013")) {
    // "1" one year, "2" two, every other code three.
    const int anni = codice_anni == "1" ? 1 : codice_anni == "2" ? 2 : 3;
    // anni * 100 moves a yyyymm number by whole years. Hired in 202306 with code "1", the
    // contribution is 0 from 202306 to 202405.
    if (periodo >= periodo_assunzione && periodo < periodo_assunzione + anni * 100) fattore = 0;
  }
  const std::string codice_assunzione = Trim(a.raw("P958"));
  // For these four hiring codes the exemption runs from January 2018 onward. It ends at P939's
  // month when P939 is set and has no end otherwise.
  if (codice_assunzione == "00" || codice_assunzione == "07" || codice_assunzione == "AA" ||
      codice_assunzione == "09") {
    const std::string esenzione = a.raw("P939");
    const double fine = Val(Mid(esenzione, 5, 4) + Mid(esenzione, 3, 2));
    if (periodo >= 201801 && (!a.set("P939") || periodo <= fine)) fattore = 0;
  }
  // The rate is F020 when positive and 0.5 otherwise, and a set P620 overrides both.
  double aliquota = a.v("F020");
  if (!(aliquota > 0)) aliquota = 0.5;
  if (a.set("P620")) aliquota = a.v("P620");
  const double base = a.v("P240");
  // The base is rate × P240 / 100, so 0.5 on 2000 gives 10. P101 values 1, 2 and 3 subtract a
  // half, a quarter and four tenths. P114 values 1 and 2 subtract 37.5% and 75%. A P107 of 1
  // subtracts another half. Each of these reductions is checked separately, so several can apply
  // together.
  double contributo = aliquota * base / 100 * fattore / 100;
  const double p101 = a.v("P101");
  if (p101 == 1) contributo -= aliquota * base / 200 * fattore / 100;
  if (p101 == 2) contributo -= aliquota * base / 100 / 4 * fattore / 100;
  if (p101 == 3) contributo -= aliquota * base / 100 * 4 / 10 * fattore / 100;
  const double p114 = a.v("P114");
  if (p114 == 1) contributo -= aliquota * base / 100 * 37.5 / 100 * fattore / 100;
  if (p114 == 2) contributo -= aliquota * base / 100 * 75 / 100 * fattore / 100;
  if (a.v("P107") == 1) contributo -= aliquota * base / 200 * fattore / 100;
  return contributo;
}

// The items whose formula is marked "RT", earned ones added and withheld ones taken
// away. At the two installations that pay some employees by the hour from their
// elements (P050 = 1), those employees' items do not count.
void CalcolaRetribTeorica(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  const std::string& studio = rt.settings.CODFISCSTUDIO;
  // At the two installations, P050 equal to 1 skips the whole sum and leaves RetribTeorica as it
  // was.
  if ((studio == kStudioRetribuzione1 || studio == kStudioRetribuzione2) &&
      RepoRN(rt, MBREPOSITORY::P050) == 1)
    return;
  scan_pay_items(ctx, ItemListEnd::kAt999, [&](std::string_view voce, const Formula& f) {
    // Only existing items whose Z049 is not 99 and whose trimmed Z156 is "RT" count.
    if (!f.exists || f.Z049 == 99 || Trim(f.Z156) != "RT") return false;
    // The item text holds the quantity in characters 5 to 17 in hundredths and the rate in
    // characters 18 to 30 in hundred-thousandths. "0000000001000" and "0000001250000" give 10 ×
    // 12.5 = 125.
    const double quantita = Val(Mid(voce, 5, 13)) / 100;
    const double tariffa = Val(Mid(voce, 18, 13)) / 100000;
    const double importo = arrotonda_maschera(quantita * tariffa);
    ctx.ws.RetribTeorica =
        arrotonda_maschera(ctx.ws.RetribTeorica + (f.Z011 == 1 ? -importo : importo));
    return false;
  });
}

void CaricaAnnotazioniCedolino(RunContext& ctx, bool CheckMMAGG) {
  ctx.rt.push("CaricaAnnotazioniCedolino");
  // The flag drives the additional-month variants of the conditions that read mm_agg, and the loan
  // installment source.
  Annotazioni a(ctx, CheckMMAGG);
  // Rows run in table order, which the flags set on Annotazioni rely on: row 17 before row 23, and
  // row 135 before rows 136 and 137.
  for (const RigaAnnotazione& r : kRighe) produci(a, r);
  // Cleared after rows 34 and 35 have read it, so it does not carry into a later call unless set
  // again.
  ctx.ws.FormulaVoce50 = false;

  // Military service: dates only, individual payslips only, always last.
  WorkingSet& ws = ctx.ws;
  if (ws.ModoRiepilogo) return;
  auto data = [&](const char* etichetta, Campo campo) {
    // find_or_append returns the body row with this label, so repeated calls rewrite the same row.
    // Only the trimmed date is stored, no amount.
    RigaCorpo& riga = ws.CorpoCedolino[static_cast<std::size_t>(ws.find_or_append(etichetta))];
    riga.Voce = etichetta;
    riga.DataRif = Trim(a.raw(campo));
  };
  if (ws.FormulaConP203) data("      S.MILITARE DAL ", "P203");
  if (ws.FormulaConP204) data("      S.MILITARE AL ", "P204");
}

}  // namespace mbc
