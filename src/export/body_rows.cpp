#include "export/body_rows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "export/row_writer.h"
#include "foundation/basic.h"
#include "foundation/values.h"

namespace mbc {

namespace {

// Empty for 0; otherwise every digit of the amount (no width cuts its leading digits).
void importo(RowWriter& w, double valore, int decimali) {
  if (valore == 0) {
    w.empty();
  } else {
    w.number(Trim(FORMATTADECIMALI(valore, decimali)));
  }
}

void scrivi_gruppo(RowWriter& w, const RigaCorpo& riga, bool riepilogo) {
  std::string voce = riga.Voce;
  // Only the text written changes: the working set keeps "***", which the loaders of
  // the next employee look the line up by.
  if (riepilogo) {
    if (const auto stelle = voce.find("***"); stelle != std::string::npos) {
      voce.replace(stelle, 3, "ZZZ");
    }
  }
  std::string campo = Trim(voce);
  if (!riga.DataRif.empty()) {
    const std::string& d = riga.DataRif;
    campo += Mid(d, 1, 2) + "/" + Mid(d, 3, 2) + "/" + Mid(d, 5, 4);
  }
  w.text(campo);
  importo(w, riga.Importo, 2);
  importo(w, riga.Quantita, 2);
  importo(w, riga.Base, 5);
  importo(w, riga.Competenze, 2);
  importo(w, riga.Trattenute, 2);
}

// Whether two texts are the same: a summary compares every line's key with the line at
// the same place in the row before, some 500 short texts a row, most of them equal;
// eight bytes at a time here, without a call.
bool same_text(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, q + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

// Lines of other keys that one run may hold before the oldest are let go.
constexpr std::size_t kHeldKeys = 4096;

}  // namespace

bool BodyLineTexts::same_values(const RigaCorpo& a, const RigaCorpo& b) {
  // Amounts bit for bit: the same bits always print the same text.
  auto eq = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return eq(a.Importo, b.Importo) && eq(a.Quantita, b.Quantita) && eq(a.Base, b.Base) &&
         eq(a.Competenze, b.Competenze) && eq(a.Trattenute, b.Trattenute) &&
         same_text(a.DataRif, b.DataRif);
}

void BodyLineTexts::forget() {
  by_key_.clear();
  previous_row_.clear();
  this_row_.clear();
  walked_ = 0;
}

const std::string& BodyLineTexts::text(std::size_t position, const RigaCorpo& riga, bool riepilogo,
                                       bool decimal_comma) {
  if (riepilogo != riepilogo_ || decimal_comma != decimal_comma_) {
    forget();
    riepilogo_ = riepilogo;
    decimal_comma_ = decimal_comma;
  }
  if (position == 1) {
    if (by_key_.size() >= kHeldKeys) forget();
    previous_row_.swap(this_row_);
    this_row_.clear();
    walked_ = 0;
  }
  Held* held = nullptr;
  bool same_key = false;  // held->riga.Voce is known to equal riga.Voce
  if (walked_ < previous_row_.size() && same_text(previous_row_[walked_]->riga.Voce, riga.Voce)) {
    held = previous_row_[walked_++];
    same_key = true;
  } else {
    held = &by_key_[riga.Voce];
  }
  if (held->text.empty() || (!same_key && !same_text(held->riga.Voce, riga.Voce)) ||
      !same_values(held->riga, riga)) {
    held->riga = riga;
    held->text.clear();
    RowWriter w(held->text, decimal_comma);
    scrivi_gruppo(w, riga, riepilogo);
  }
  this_row_.push_back(held);
  return held->text;
}

void ScriviRigheCorpo(RunContext& ctx, const ExportOptions& opts, BodyLineTexts* texts) {
  ctx.rt.push("ScriviRigheCorpo");
  WorkingSet& ws = ctx.ws;
  const long ultima = ws.body_upper_bound();
  RowWriter w(ws.RigaCorrente, opts.ChkVirgola);
  w.number(std::to_string(ultima));
  for (long i = 1; i <= ultima; ++i) {
    const RigaCorpo& riga = ws.CorpoCedolino[static_cast<std::size_t>(i)];
    // An individual payslip's lines are its own: only a summary repeats them.
    if (texts != nullptr && ws.ModoRiepilogo) {
      ws.RigaCorrente +=
          texts->text(static_cast<std::size_t>(i), riga, ws.ModoRiepilogo, opts.ChkVirgola);
    } else {
      scrivi_gruppo(w, riga, ws.ModoRiepilogo);
    }
  }
  if (ultima < kRigheCorpo)
    w.empty(static_cast<std::size_t>((kRigheCorpo - ultima) * kCampiRigaCorpo));
}

}  // namespace mbc
