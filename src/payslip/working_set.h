#pragma once
// The payslip working set: one payslip (or one running summary) while it is built.
// The loaders fill it from the record buffers; the writers turn it into one line.

#include <array>
#include <string>
#include <vector>

namespace mbc {

// The amount column of a body line that a value is added to.
enum class BodyColumn : int {
  kQuantita = 1,
  kQuantitaBis = 2,  // the same column as kQuantita
  kTrattenute = 3,
  kCompetenze = 4,
  kImporto = 5,
};

// One body line.
struct RigaCorpo {
  std::string Voce;  // line key: formula code, blank, description; or an annotation label
  double Importo = 0;
  double Quantita = 0;
  double Libero = 0;
  double Trattenute = 0;
  double Base = 0;
  double Competenze = 0;
  std::string DataRif;  // DDMMYYYY or empty
};

// One cell of the print layout; only row 8, slot 6 is read (its width).
struct ElemScorporo {
  short Colonna = 0;
  short Larghezza = 0;
  short AllineaDestra = 0;
  short ColonnaTesto = 0;
  short Valore1 = 0;
  short Valore2 = 0;
  std::string Carattere;
};

struct WorkingSet {
  // Slot names in payslip/payslip_slots.h.
  std::array<std::string, 51> TestaCedolino{};  // header slots, 0 unused
  std::vector<RigaCorpo> CorpoCedolino{1};      // element 0 carries no line
  std::array<std::string, 81> CodaValori{};     // tail values
  std::array<std::string, 21> CodaEtichette{};  // tail labels, 1-11 used
  std::array<std::array<ElemScorporo, 13>, 70> TabScorporo{};

  long NumRigaCorpo = 0;
  bool ModoRiepilogo = false;
  std::string DataElab;  // DDMMYYYY
  std::string CodElab;
  short TipoElab = 0;
  bool ElabFlagS = false;
  double NumDipendenti = 0;
  double NumCollaboratori = 0;
  double NumSoci = 0;
  std::string NomeDip2;
  double DivisoreDipendente = 13.5;
  bool FormulaConP203 = false;
  bool FormulaConP204 = false;
  bool FormulaVoce50 = false;
  bool FlagConguaglio = false;
  double RetribTeorica = 0;
  std::string RigaCorrente;

  WorkingSet() { reset(); }

  // Empties the header, zeroes the counters, drops the body lines and sets every tail
  // value to "0". The labels are kept.
  void reset();
  // Index of the body line for `key`: in summary mode the first line with that Voce,
  // else (and when none has it) a new line at the end. Sets NumRigaCorpo.
  long find_or_append(const std::string& key);
  // Adds `value` to one column of the line `key` when it is positive or `force` is not
  // 0; otherwise not even the line is created. A column outside the enumeration adds
  // nothing but still creates the line.
  void accumulate(BodyColumn column, const std::string& key, double value, double force);
  long body_upper_bound() const { return static_cast<long>(CorpoCedolino.size()) - 1; }
};

}  // namespace mbc
