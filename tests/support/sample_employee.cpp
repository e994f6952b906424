/*
 * Fills the run context's company, employee and fixed-data buffers with one sample employee, and
 * sets the processing date directly in working storage. Each value goes in through set_field by
 * its MBREPOSITORY descriptor, which pads it to the field's width and lengthens a short buffer
 * with blanks.
 */
#include "support/sample_employee.h"

#include "foundation/descriptors.h"
#include "support/repository_files.h"

namespace mbc::test {

void put_sample_employee(RunContext& ctx) {
  using namespace MBREPOSITORY;
  std::string& dip = ctx.rt.buffers[Buffer::DIPX];
  std::string& dit = ctx.rt.buffers[Buffer::DITX];
  std::string& fis = ctx.rt.buffers[Buffer::FISX];
  // DDMMYYYY, the same form as the processing records.
  ctx.ws.DataElab = "31052025";
  set_field(dit, T001, "1");
  // set_field throws when a value is longer than its field, so the company name is split: these 30
  // characters go here and the rest goes into T003.
  set_field(dit, T002, "EDILIZIA BIANCHI E FIGLI DI MA");
  set_field(dit, T003, "RIO S.R.L.");
  set_field(dit, T012, "01234567890");
  set_field(dit, T004, "VIA ROMA 1");
  set_field(dit, T006, "GENOVA");
  set_field(dit, T018, "1234567890");
  set_field(dip, P102, "0045");
  set_field(dip, P176, "2");
  set_field(dip, P177, "45");
  set_field(dip, P821, "0");
  set_field(dip, P032, "0");
  set_field(dip, P002, "BIANCHI MARIO");
  set_field(dip, P003, "LUIGI");
  set_field(dip, P004, "BNCMRA80A01D969X");
  set_field(dip, P124, "01");
  set_field(dip, P018, "IMPIEGAT");
  set_field(dip, P039, "1234567890AB");
  set_field(dip, P013, "01032015");
  set_field(dip, P017, "00000000");
  set_field(dip, P005, "15071980");
  set_field(dip, P006, "SANTA MARGHERITA LIG");
  set_field(dip, P027, "062025");
  set_field(fis, F044, "0");
}

}  // namespace mbc::test
