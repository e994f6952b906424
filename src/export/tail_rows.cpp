#include "export/tail_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "export/column_titles.h"
#include "export/row_writer.h"
#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/errors.h"
#include "foundation/repository.h"
#include "payslip/payslip_slots.h"

namespace mbc {

namespace {

constexpr NumberMask kImporto("#########0.#0");
constexpr int kColonneGiorno = 13;
constexpr int kVociLegenda = 20;  // four texts of five entries
constexpr int kVociPerTesto = 5;
constexpr long kLarghezzaDescrizione = 22;

constexpr std::array<std::string_view, 7> kGiorniSettimana = {"Lu", "Ma", "Me", "Gi",
                                                              "Ve", "Sa", "Do"};
constexpr std::array<std::string_view, 5> kCampiCodice = {"PRES_4", "PRES_6", "PRES_8", "PRES_10",
                                                          "PRES_12"};
constexpr std::array<std::string_view, 5> kCampiOre = {"PRES_5", "PRES_7", "PRES_9", "PRES_11",
                                                       "PRES_13"};

// A text of the attendance database as the grid writes it: bytes that are no character
// of a text (controls, and 0xFF, which a damaged or uninitialised field is full of)
// become blanks, as ";" and line breaks do in every text of a row; then trimmed.
std::string testo_presenze(std::string_view raw) {
  const auto sporco = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || b == 0xFF;
  };
  if (std::none_of(raw.begin(), raw.end(), sporco)) return Trim(raw);
  std::string text(raw);
  std::replace_if(text.begin(), text.end(), sporco, ' ');
  return Trim(text);
}

// Hours as the attendance database writes them: digits with ":" (or a decimal point or
// comma, which the conversion reports). Anything else where hours are expected is no
// time at all, and is read as none.
bool ore_leggibili(std::string_view t) {
  for (const char c : t)
    if (!((c >= '0' && c <= '9') || c == ':' || c == '.' || c == ',')) return false;
  return true;
}

void virgola_decimale(std::string& text) {
  const auto point = text.find('.');
  if (point != std::string::npos) text[point] = ',';
}

// What the format service accepts as a number: an optional sign, digits and at most
// one point, with at least one digit.
bool numerico(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

std::string importo(double value, bool virgola) {
  std::string out = Format(value, kImporto);
  if (virgola) virgola_decimale(out);
  return out;
}

// An amount column from a copy of the slot. The widths of the tail only ever showed
// by cutting leading digits, since every column is trimmed; an amount keeps them all.
// A slot that holds a composed text (the allowance months) passes as it is.
std::string colonna_importo(std::string_view slot, bool virgola) {
  std::string t = Trim(slot);
  if (numerico(t)) {
    std::string out = FormatNumberText(t, kImporto);
    if (virgola) virgola_decimale(out);
    return out;
  }
  if (virgola) virgola_decimale(t);
  return t;
}

std::string colonna_testo(std::string_view slot, bool virgola) {
  std::string t = Trim(slot);
  if (virgola) virgola_decimale(t);
  return t;
}

void scrivi_colonne_coda(const WorkingSet& ws, bool virgola, RowWriter& riga) {
  const auto& s = ws.CodaValori;
  const bool riepilogo = ws.ModoRiepilogo;
  auto imp = [&](int slot) {
    riga.text(colonna_importo(s[static_cast<std::size_t>(slot)], virgola));
  };
  auto txt = [&](int slot) {
    riga.text(colonna_testo(s[static_cast<std::size_t>(slot)], virgola));
  };
  auto coppia = [&](int a, int b) {
    riga.text(colonna_importo(s[static_cast<std::size_t>(a)], virgola) + " " +
              colonna_importo(s[static_cast<std::size_t>(b)], virgola));
  };

  if (riepilogo) {
    riga.empty(6);
  } else {
    for (int i = coda::kFerieQuotaMensile; i <= coda::kAssegniFamiliari; ++i) imp(i);
  }
  imp(coda::kAccantonamentoTfr);
  imp(coda::kImponibileTfr);
  riga.empty(1);
  imp(coda::kImponibileInail);
  imp(coda::kSocNoAr);
  imp(coda::kProgrImponibileFiscale);
  if (riepilogo) {
    riga.empty(2);
  } else {
    imp(coda::kProgrDetrazioni);
    imp(coda::kProgrImposta);
  }
  txt(coda::kGiorniInps);
  txt(coda::kGiorniMinimale);
  if (riepilogo) {
    riga.empty(1);
  } else {
    txt(coda::kSettimaneInps);
  }
  for (int i = coda::kImponibileContributi; i <= coda::kImpostaNetta; ++i) imp(i);
  coppia(coda::kConguaglioImponibile, coda::kAltroImponibile);
  txt(coda::kConguaglioRiduzioni);
  imp(coda::kConguaglioRedditoImponibile);
  if (riepilogo) {
    imp(coda::kConguaglioAliquotaMedia);
  } else {
    coppia(coda::kConguaglioAliquotaMedia, coda::kAltraAliquotaMedia);
  }
  coppia(coda::kConguaglioImpostaNetta, coda::kAltraImpostaNetta);
  for (int i = coda::kAnfArretrati; i <= coda::kTotaleCompetenze; ++i) imp(i);
  // Minus the previous rounding plus this month's, worked on the values: a negative
  // previous rounding keeps its amount instead of turning into "--".
  {
    const std::string precedente = Trim(s[coda::kArrotondamentoPrecedente]);
    const std::string mese = Trim(s[coda::kArrotondamentoMese]);
    const double meno = numerico(precedente) ? -Val(precedente) : 0.0;
    const double piu = numerico(mese) ? Val(mese) : 0.0;
    riga.text(importo(meno, virgola) + "+" + importo(piu, virgola));
  }
  imp(coda::kNetto);
  riga.text(Trim(s[coda::kStudio]));
  if (riepilogo) {
    riga.empty(12);
    return;
  }
  for (int i = coda::kPrimoDettaglioTfr; i <= coda::kUltimoDettaglioTfr; ++i) imp(i);
  // The net-pay breakdown does not apply when its thousands are 0: its columns stay,
  // empty, so the day groups keep their titles.
  if (Val(s[coda::kNettoMigliaia]) != 0) {
    for (int i = coda::kNettoMigliaia; i <= coda::kUltimaCifraNetto; ++i) imp(i);
  } else {
    riga.empty(6);
  }
}

// A date field DDMMYYYY as YYYYMM, empty when the date is 0.
std::string mese_data(Runtime& rt, const FieldDescriptor& d, int& giorno) {
  giorno = 0;
  if (RepoRN(rt, d) == 0) return std::string();
  const std::string raw = RepoR(rt, d);
  giorno = static_cast<int>(Val(Left(raw, 2)));
  return Mid(raw, 5, 4) + Mid(raw, 3, 2);
}

// DDMM of a four-character date field, as MMDD.
std::string mmgg(Runtime& rt, const FieldDescriptor& d) {
  const std::string raw = RepoR(rt, d);
  return Mid(raw, 3, 2) + Left(raw, 2);
}

// The last two digits of n >= 0, with a leading zero, added to `text` (its buffer
// reused from day to day).
void aggiungi_due_cifre(std::string& text, int n) {
  text += static_cast<char>('0' + n / 10 % 10);
  text += static_cast<char>('0' + n % 10);
}

std::string due_cifre(int n) {
  std::string text;
  aggiungi_due_cifre(text, n);
  return text;
}

// The justifications met in the month, by the value of their code. Values of 1000
// and more have no place of their own to be refused from: they are listed after the
// smaller ones, in the same order by value.
using Legenda = std::map<double, std::pair<std::string, std::string>>;

// The legend's place of a justification code: its value, rounded. A code such as
// "9E999" overflows here, in a summary as in a payslip.
double valore_giustificativo(const std::string& codice) {
  return round_half_even(Val(codice));
}

void annota_giustificativo(Legenda& legenda, double valore, const std::string& codice,
                           std::string descrizione) {
  if (!std::isfinite(valore)) return;
  legenda[valore] = {codice, std::move(descrizione)};
}

std::string testo_legenda(const Legenda& legenda) {
  std::array<std::string, 4> testi;
  int n = 0;
  for (const auto& [valore, voce] : legenda) {
    // Code 0 (and anything below 1) is never listed.
    if (valore < 1) continue;
    if (n == kVociLegenda) break;
    std::string& t = testi[static_cast<std::size_t>(n / kVociPerTesto)];
    t += voce.first + " " +
         Left(voce.second + Space(kLarghezzaDescrizione), kLarghezzaDescrizione) + " ";
    ++n;
  }
  return testi[0] + " " + testi[1] + " " + testi[2] + " " + testi[3];
}

struct Dipendente {
  std::string codice;  // the 10 raw characters
  std::string mese_assunzione, mese_cessazione;
  int giorno_assunzione = 0, giorno_cessazione = 0;
  bool escluso_presenze = false;           // P768
  bool senza_presenze_orarie = false;      // P447 = 1 with P138 and P766 at 0
  std::string festa_fiscale, festa_ditta;  // MMDD
};

struct Periodo {
  std::string aaaamm;
  int mese = 0;
  int anno = 0;
  int giorni = 0;
};

Periodo periodo_presenze(const std::string& mmaaaa) {
  Periodo p;
  const std::string mm = Left(mmaaaa, 2);
  const std::string aaaa = Mid(mmaaaa, 4, 4);
  p.aaaamm = aaaa + mm;
  p.mese = static_cast<int>(Val(mm));
  p.anno = static_cast<int>(Val(aaaa));
  if (mm == "01" || mm == "03" || mm == "05" || mm == "07" || mm == "08" || mm == "10" ||
      mm == "12") {
    p.giorni = 31;
  } else if (mm == "02") {
    p.giorni = days_in_month(2, p.anno);
  } else {
    p.giorni = 30;
  }
  return p;
}

class GrigliaPresenze {
 public:
  // `testi`: whether the columns and the legend are wanted. A summary's row leaves the
  // day groups empty; its grid only goes through the days for what they may report (a
  // malformed time, a missing field), in the same order.
  GrigliaPresenze(Runtime& rt, PresenceDatabase& db, const Dipendente& dip, const Periodo& per,
                  bool segni_presenza, bool testi)
      : rt_(rt),
        db_(db),
        dip_(dip),
        per_(per),
        segni_(segni_presenza),
        testi_(testi),
        mese_(due_cifre(per.mese)) {}

  // The 13 columns of day d, label first (all empty when the texts are not wanted);
  // valid until the next day is asked.
  const std::array<std::string, kColonneGiorno>& giorno(int d);
  const Legenda& legenda() const { return legenda_; }

 private:
  long minuti(const std::string& ore) { return ConvOreInMinuti(ore, rt_.ui); }
  // Field `name` of the day found, its position looked up once per employee (each
  // field when first read, so that a missing one is met where it always was), cleaned.
  std::string campo(std::size_t k, std::string_view name);
  // The same for a field of hours: empty when it holds no time.
  std::string campo_ore(std::size_t k, std::string_view name);

  Runtime& rt_;
  PresenceDatabase& db_;
  const Dipendente& dip_;
  const Periodo& per_;
  bool segni_;
  bool testi_;
  Legenda legenda_;
  std::string data_;        // YYYYMMDD of the day sought, its buffer reused
  const std::string mese_;  // MM of the month
  std::string mmgg_;        // MMDD of the day, its buffer reused
  std::array<std::string, kColonneGiorno> colonne_;  // the day's, their buffers reused
  static constexpr std::size_t kCampiLetti = 12;
  std::array<std::size_t, kCampiLetti> posizioni_ = [] {
    std::array<std::size_t, kCampiLetti> p{};
    p.fill(kNonCercata);
    return p;
  }();
  static constexpr std::size_t kNonCercata = static_cast<std::size_t>(-1);
};

std::string GrigliaPresenze::campo(std::size_t k, std::string_view name) {
  db::Table& presenze = db_.presenze();
  if (posizioni_[k] == kNonCercata) posizioni_[k] = presenze.column_position(name);
  return testo_presenze(presenze.field_view(posizioni_[k]));
}

std::string GrigliaPresenze::campo_ore(std::size_t k, std::string_view name) {
  std::string ore = campo(k, name);
  if (!ore_leggibili(ore)) ore.clear();
  return ore;
}

const std::array<std::string, kColonneGiorno>& GrigliaPresenze::giorno(int d) {
  auto& c = colonne_;
  for (auto& colonna : c) colonna.clear();
  if ((dip_.mese_cessazione == per_.aaaamm && dip_.giorno_cessazione < d) ||
      (dip_.mese_assunzione == per_.aaaamm && dip_.giorno_assunzione > d) ||
      dip_.escluso_presenze) {
    c[0] = " ";
    return c;
  }
  if (testi_) {
    const int settimana = (Weekday(d, per_.mese, per_.anno) + 5) % 7;  // Monday = 0
    aggiungi_due_cifre(c[0], d);
    c[0] += ' ';
    c[0] += kGiorniSettimana[static_cast<std::size_t>(settimana)];
  }

  db::Table& presenze = db_.presenze();
  data_ = per_.aaaamm;
  aggiungi_due_cifre(data_, d);
  if (!presenze.seek({dip_.codice, data_})) return c;
  if (dip_.senza_presenze_orarie) return c;

  const std::string pres2 = campo(0, "PRES_2");
  const std::string pres3 = campo_ore(1, "PRES_3");
  long minuti_presenza = 0;
  long minuti_altri = 0;
  std::string tipo;  // type of the last justification found in the catalogue
  bool codici_vuoti = true;
  for (std::size_t k = 0; k < kCampiCodice.size(); ++k) {
    const std::string codice = campo(2 + 2 * k, kCampiCodice[k]);
    if (!codice.empty()) {
      codici_vuoti = false;
      db::Table& giustificativi = db_.giustificativi();
      if (giustificativi.seek({codice})) {
        // Read, and the code's value taken, in a summary too: what they may report (a
        // missing field, an overflow) is reported there as well.
        std::string descrizione = testo_presenze(giustificativi.field_view("GIUS_1"));
        const double valore = valore_giustificativo(codice);
        std::string tipo_letto = testo_presenze(giustificativi.field_view("GIUS_2"));
        if (testi_) {
          annota_giustificativo(legenda_, valore, codice, std::move(descrizione));
          tipo = std::move(tipo_letto);
        }
      }
    }
    const std::string ore = campo_ore(3 + 2 * k, kCampiOre[k]);
    if (testi_) {
      c[2 + 2 * k] = codice;
      c[3 + 2 * k] = ore;
    }
    const long m = minuti(ore);
    if (tipo == "P") {
      minuti_presenza += m;
    } else {
      minuti_altri += m;
    }
  }

  mmgg_ = mese_;
  aggiungi_due_cifre(mmgg_, d);
  const bool festivo =
      db_.festivita_holds(mmgg_) || mmgg_ == dip_.festa_fiscale || mmgg_ == dip_.festa_ditta;

  std::string stato;
  if (festivo) {
    stato = pres3;
    // Both conditions are always evaluated: a malformed ordinary time on a holiday is
    // reported even when the justifications already make it a worked day.
    const bool senza_giustificate = minuti_presenza <= 0;
    const bool senza_ordinarie = minuti(pres3) <= 0;
    if (senza_giustificate && senza_ordinarie) stato = "F";
  } else if (!pres2.empty() || !pres3.empty()) {
    if (pres3.empty() && codici_vuoti) stato = "R";
  } else if (minuti_presenza <= 0 && minuti_altri == 0 && codici_vuoti) {
    stato = "R";
  }

  if (!testi_) return c;
  const bool fisso = stato == "F" || stato == "R";
  if (!segni_) {
    if (!fisso) stato = pres3;
    c[12] = ConvMinutiInOre(minuti_presenza);
  } else if (!pres3.empty() || minuti_presenza > 0) {
    stato = "P";
  } else if (!pres2.empty()) {
    if (minuti_altri != 0) {
      stato = "A";
    } else if (codici_vuoti) {
      stato = "R";
    }
  }
  c[1] = std::move(stato);
  return c;
}

Dipendente dati_dipendente(Runtime& rt) {
  namespace R = MBREPOSITORY;
  Dipendente dip;
  dip.codice = RepoR(rt, R::P001);
  dip.mese_cessazione = mese_data(rt, R::P017, dip.giorno_cessazione);
  dip.mese_assunzione = mese_data(rt, R::P013, dip.giorno_assunzione);
  dip.escluso_presenze = RepoRN(rt, R::P768) != 0;
  dip.senza_presenze_orarie =
      RepoRN(rt, R::P447) == 1 && RepoRN(rt, R::P138) == 0 && RepoRN(rt, R::P766) == 0;
  dip.festa_fiscale = mmgg(rt, R::F161);
  dip.festa_ditta = mmgg(rt, R::T030);
  return dip;
}

bool scrivi_righe_coda(RunContext& ctx, const ExportOptions& opts, PresenceDatabase& presence) {
  Runtime& rt = ctx.rt;
  WorkingSet& ws = ctx.ws;
  const bool individuale = !ws.ModoRiepilogo;
  RowWriter riga(ws.RigaCorrente, opts.ChkVirgola);
  scrivi_colonne_coda(ws, opts.ChkVirgola, riga);

  Legenda legenda;
  if (opts.CheckMMAGG) {
    riga.empty(kGiorniGriglia * kColonneGiorno);
  } else {
    const Periodo per = periodo_presenze(opts.txtmmaapres);
    const Dipendente dip = dati_dipendente(rt);
    if (!dip.mese_cessazione.empty() && dip.mese_cessazione < per.aaaamm) {
      ws.RigaCorrente.clear();
      return false;
    }
    db::Table& presenze = presence.presenze();
    // Only this month's days are sought: the table keeps only them in memory.
    if (presenze.info().key_columns.size() >= 2) presenze.restrict_key(1, per.aaaamm);

    GrigliaPresenze griglia(rt, presence, dip, per, opts.Chkmensilizzato, individuale);
    for (int d = 1; d <= per.giorni; ++d) {
      const auto& colonne = griglia.giorno(d);
      if (individuale) {
        for (const auto& c : colonne) riga.text(c);
      } else {
        riga.empty(kColonneGiorno);
      }
    }
    // A shorter month leaves the groups of its missing days empty.
    riga.empty(static_cast<std::size_t>((kGiorniGriglia - per.giorni) * kColonneGiorno));
    legenda = griglia.legenda();
  }
  if (individuale) {
    riga.text(testo_legenda(legenda));
  } else {
    riga.empty(1);
  }
  return true;
}

}  // namespace

bool ScriviRigheCoda(RunContext& ctx, const ExportOptions& opts, PresenceDatabase& presence) {
  return run_procedure(ctx.rt, "ScriviRigheCoda",
                       [&] { return scrivi_righe_coda(ctx, opts, presence); });
}

}  // namespace mbc
