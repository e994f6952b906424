#include "payslip/formula_table.h"

#include "foundation/archive_files.h"
#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/descriptors.h"
#include "foundation/paths.h"
#include "foundation/platform.h"
#include "foundation/repository.h"
#include "foundation/repository_dictionary.h"
#include "foundation/runtime.h"
#include "foundation/settings.h"

namespace mbc {

using namespace MBREPOSITORY;

bool FormulaTable::open(Runtime& rt) {
  if (open_) return true;
  empty_ = false;
  bool with_folder = true;
  const std::string name = DAMMIFILE(rt, archive::kFormulas, with_folder);
  // Something at the name that is no regular file (a folder, a FIFO) is not a missing
  // archive: opening it stops the run with what it is.
  if (!ESISTEFILE(rt, name) &&
      platform::kind_of(find_existing(rt.resolve(name))) == platform::FileKind::kMissing)
    return false;
  FAIOPEN(rt, archive::kFormulas);
  // Without a single formula every body would lose its items and the files would look
  // complete: as good as no archive.
  if (records_in_file(rt, archive::kFormulas) == 0) {
    CHIUDIFILE(rt, archive::kFormulas);
    empty_ = true;
    return false;
  }
  open_ = true;
  missing_codes_.clear();
  items_without_formula_ = 0;
  return true;
}

std::string FormulaTable::unavailable_message() const {
  return empty_ ? "L'archivio formule \xE8 vuoto: nessun cedolino avrebbe le sue voci."
                : "L'archivio formule non esiste.";
}

std::string FormulaTable::missing_formulas_warning() const {
  if (items_without_formula_ == 0) return {};
  std::string codes;
  for (const int code : missing_codes_)
    codes += (codes.empty() ? "" : ", ") + Right("000" + std::to_string(code), 3);
  return "Nell'archivio formule mancano le formule " + codes +
         ", nominate dai cedolini: " + std::to_string(items_without_formula_) +
         " voci non vengono esportate.";
}

void FormulaTable::close(Runtime& rt) {
  if (open_) CHIUDIFILE(rt, archive::kFormulas);
  open_ = false;
  for (auto& f : cache_) f.reset();
}

const Formula& FormulaTable::get(Runtime& rt, int code) {
  static const Formula kMissing;
  if (!open_ || code < 1 || code >= kMaxCode) return kMissing;
  auto& slot = cache_[static_cast<std::size_t>(code)];
  if (slot) return *slot;
  Formula& f = slot.emplace();
  if (!LEGGIREC(rt, archive::kFormulas, code)) {
    missing_codes_.insert(code);
    return f;
  }
  f.exists = true;
  // FOTX$ as read; only what the body needs of it is kept.
  const std::string_view r = rt.files.buffer(archive::kFormulas);
  f.names_p203 = r.find("P203") != std::string_view::npos;
  f.names_p204 = r.find("P204") != std::string_view::npos;
  f.Z011 = RepoRN(rt, Z011, 0, r);
  f.Z012 = RepoRN(rt, Z012, 0, r);
  if (!z013_) z013_ = descriptor_for(rt, "Z013");
  f.Z013 = RepoRN(rt, *z013_, 0, r);
  f.Z015 = RepoRN(rt, Z015, 0, r);
  f.Z016 = RepoRN(rt, Z016, 0, r);
  f.Z046 = RepoRN(rt, Z046, 0, r);
  f.Z049 = RepoRN(rt, Z049, 0, r);
  f.Z050 = RepoRN(rt, Z050, 0, r);
  f.Z157 = RepoRN(rt, Z157, 0, r);
  f.Z156 = RepoR(rt, Z156, 0, r);
  f.key = RepoR(rt, Z001, 0, r) + " " + RepoR(rt, Z002, 0, r);
  return f;
}

}  // namespace mbc
