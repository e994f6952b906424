#pragma once
// A payslip body in the making: an installation on disk with the catalogue, the
// repository files and a formulas archive, blank employee, company and fixed-data
// records, and a run context pointed at it.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/archive_numbers.h"
#include "foundation/field_descriptor.h"
#include "payslip/body_loader.h"
#include "payslip/run_context.h"
#include "support/fake_interaction.h"
#include "support/formulas.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/standard_files.h"

namespace mbc::test {

class BodyFixture {
 public:
  BodyFixture() : inst(make_temp_dir("mbc-body")), ctx(ui) {
    declare_standard_files(inst);
    RepositoryFiles::standard().write(inst);
    ctx.rt.settings.PERCORSOARCHIVI = inst.archives().string();
    ctx.rt.buffers[Buffer::DIPX] = inst.blank_record(kEmployees);
    ctx.rt.buffers[Buffer::DITX] = inst.blank_record(kCompanies);
    ctx.rt.buffers[Buffer::FISX] = std::string(400, ' ');
    processing("30112026", '1');
  }
  ~BodyFixture() {
    ctx.rt.files.close_all();
    std::filesystem::remove_all(inst.root());
  }
  BodyFixture(const BodyFixture&) = delete;
  BodyFixture& operator=(const BodyFixture&) = delete;

  // The processing date (the exported month) and the kind of processing. The processing
  // record holds that kind but another month of another year, as when an earlier month
  // is exported: a rule that reads the record's month instead of the exported one
  // shows.
  void processing(const std::string& ddmmyyyy, char kind) {
    ctx.ws.DataElab = ddmmyyyy;
    ctx.ws.TipoElab = static_cast<short>(kind - '0');
    const int month = std::stoi(ddmmyyyy.substr(2, 2)) % 12 + 1;
    const int year = std::stoi(ddmmyyyy.substr(4, 4)) + 1;
    char record_date[32];
    std::snprintf(record_date, sizeof record_date, "28%02d%04d", month, year);
    ctx.rt.files.buffer(archive::kProcessing) =
        record_date + std::string(1, kind) + std::string(71, ' ');
  }
  void formulas(const std::vector<FormulaSpec>& f) { put_formulas(inst, f); }
  void items(const std::vector<PayItem>& items) { set_pay_items(dip(), items); }
  std::string& dip() { return ctx.rt.buffers[Buffer::DIPX]; }
  std::string& dit() { return ctx.rt.buffers[Buffer::DITX]; }
  std::string& fis() { return ctx.rt.buffers[Buffer::FISX]; }
  // A field of the employee, company or fixed-data record by short name.
  void set(std::string_view name, double value) {
    const FieldDescriptor d = RepositoryFiles::standard().descriptor(name);
    set_number(ctx.rt.buffers[d.buffer()], d, value);
  }
  void set_text(std::string_view name, std::string_view value) {
    const FieldDescriptor d = RepositoryFiles::standard().descriptor(name);
    set_field(ctx.rt.buffers[d.buffer()], d, value);
  }

  bool load(bool extra_month = false) { return CaricaCorpoCedolino(ctx, extra_month); }

  // Each body line as "Voce|Importo|Quantita|Base|Competenze|Trattenute|DataRif", amounts
  // with %g and empty when 0.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const auto& c = ctx.ws.CorpoCedolino;
    for (std::size_t i = 1; i < c.size(); ++i) {
      std::string s = c[i].Voce;
      for (double v : {c[i].Importo, c[i].Quantita, c[i].Base, c[i].Competenze, c[i].Trattenute}) {
        s += '|';
        if (v != 0) {
          char buf[40];
          std::snprintf(buf, sizeof buf, "%.10g", v);
          s += buf;
        }
      }
      s += '|' + c[i].DataRif;
      out.push_back(s);
    }
    return out;
  }

  Installation inst;
  FakeInteraction ui;
  RunContext ctx;
};

}  // namespace mbc::test
