/*
 * Runs start-up and then keeps the export window up. MAIN names the program, loads the
 * configuration and, when no archive path is set, the default paths. prepare_and_show then reads
 * the processing record into the working set, stores fixed-data record 1 in FISX, builds and
 * checks the list of employees and shows the window until it reports Uscita. The companies,
 * employees and sectors files stay open for the window's runs, and FINEPROGRAMMA closes them both
 * on a normal end and on a ProgramEnd.
 */
#include "payslip/startup.h"

#include "foundation/archive_files.h"
#include "foundation/archive_numbers.h"
#include "foundation/basic.h"
#include "foundation/errors.h"
#include "foundation/settings.h"
#include "payslip/extraction.h"

namespace mbc {
namespace {

// Steps 5 to 11 of MAIN; false when the run ends on one of its messages.
bool prepare_and_show(RunContext& ctx, ExportWindowHost& window) {
  Runtime& rt = ctx.rt;
  if (!LibLeggiDataElaborazione(ctx)) return false;
  window.processing_record_read(ctx);

  FAIOPEN(rt, archive::kFixedData);
  if (!LEGGIREC(rt, archive::kFixedData, 1)) {
    rt.ui.message("Mancano i dati fissi.", kStyleCritical, "Verdemar");
    return false;
  }
  rt.buffers[Buffer::FISX] = rt.files.buffer(archive::kFixedData);
  CHIUDIFILE(rt, archive::kFixedData);

  bool flag = true;
  if (!LibLeggiEstrazione(ctx, flag)) return false;
  FAIOPEN(rt, archive::kCompanies);
  FAIOPEN(rt, archive::kEmployees);
  FAIOPEN(rt, archive::kSectors);
  if (!SpuntaEstrazione(ctx)) return false;
  // An upper bound of 0 means that no employee is left in the list.
  if (ctx.elenco.upper_bound() == 0) {
    rt.ui.message("Nessun dipendente da elaborare", kStyleInformation, "Verdemar");
    return false;
  }
  if (!CaricaScorporo(ctx)) return false;
  bool uscita = false;
  while (!uscita) uscita = window.show_modal(ctx);
  return true;
}

}  // namespace

bool LibLeggiDataElaborazione(RunContext& ctx) {
  Runtime& rt = ctx.rt;
  WorkingSet& ws = ctx.ws;
  rt.push("LibLeggiDataElaborazione");
  Hourglass hourglass(rt.ui);
  ws.DataElab.clear();
  ws.CodElab.clear();
  ws.TipoElab = 0;
  ws.ElabFlagS = false;
  FAIOPEN(rt, archive::kProcessing);
  if (!LEGGIREC(rt, archive::kProcessing, 1)) {
    // The hourglass is turned off before the message box is shown.
    rt.ui.busy(false);
    rt.ui.message("Manca data elaborazione.", kStyleCritical, "Verdemar");
    return false;
  }
  const std::string& record = rt.files.buffer(archive::kProcessing);
  ws.DataElab = Mid(record, 1, 8);
  // DataElab is day, month and year. For a record starting "31072019" with a 0 in character 9,
  // CodElab is "007" and TipoElab is 0.
  ws.CodElab = Mid(record, 9, 1) + Mid(record, 3, 2);
  ws.TipoElab = CInt(Val(Mid(record, 9, 1)));
  ws.ElabFlagS = Mid(record, 10, 1) == "S";
  CHIUDIFILE(rt, archive::kProcessing);
  return true;
}

void FINEPROGRAMMA(RunContext& ctx) {
  ctx.rt.files.close_all();
}

int MAIN(RunContext& ctx, ExportWindowHost& window) {
  Runtime& rt = ctx.rt;
  int status = 1;
  // The top of the run: every error has become the error report and a ProgramEnd by
  // the time it gets here.
  try {
    status = run_procedure(rt, "MAIN", [&] {
      rt.NOMEPROGRAMMA = "MBCEDOXLS";
      rt.NOMEPROGETTO = "MBCEDOXLS";
      CARICACONFIGURAZIONE(rt);
      if (rt.settings.PERCORSOARCHIVI.empty()) CARICAPERCORSIVDP(rt);
      return prepare_and_show(ctx, window) ? 0 : 1;
    });
  } catch (const ProgramEnd& end) {
    FINEPROGRAMMA(ctx);
    ctx.end_note = end.note;
    return end.status;
  }
  FINEPROGRAMMA(ctx);
  return status;
}

}  // namespace mbc
