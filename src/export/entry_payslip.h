#pragma once
// The payslip of one list entry for one period and kind, as the export writes it: the
// employee's record, the company's and its sector's, the stored payslip of the period
// (found by the employee's code, or in a cumulative file by the fiscal code when the
// code changed), and the three loaders filling the working set with it. The export,
// `list` and the comparison of two months all take their payslips from here.

#include <map>
#include <string>

#include "databases/history_store.h"
#include "export/export_options.h"
#include "foundation/records_read_ahead.h"
#include "payslip/run_context.h"

namespace mbc {

class EntryPayslip {
 public:
  // `opts` gives the period (txtmmaaced), the kind of processing (CheckMMAGG) and the
  // message record the tail reads; `history` is the period's history store, open.
  EntryPayslip(RunContext& ctx, const ExportOptions& opts, HistoryStore& history);

  struct Outcome {
    bool loaded = false;       // the stored payslip was found and the loaders ran
    bool loaders_ok = false;   // ... and all three succeeded
    std::string left_out_why;  // when not loaded: why, for the report (Windows-1252)
  };

  // Entry `i` of the list into the working set; `ahead`, when given, holds the list's
  // employee records read ahead, entry i at position i - 1. Says what it meets
  // (a missing employee, a code of two employees, a damaged stored payslip) as the
  // export always did.
  Outcome load(long i, RecordsReadAhead* ahead);

  // The codes met so far are forgotten: a new walk of the list starts.
  void forget_codes() { employee_codes_.clear(); }

 private:
  // The company's record and its sector's into their buffers.
  void read_company(double company);

  RunContext& ctx_;
  const ExportOptions& opts_;
  HistoryStore& history_;
  std::string CodiceDipendente;
  std::string PeriodoStorico;
  std::string FlagAggiuntiva;
  std::string RecordStorico;
  int RicercaAnniPrec = 0;
  // The company records last read, as read.
  bool company_held_ = false;
  double held_company_ = 0;
  double held_sector_ = 0;  // the sector record read with it; 0 for none
  std::string held_company_record_, held_sector_record_;
  // The employee codes met, with the record each came from: a stored payslip is found
  // by the code, so a second record with the same code would get the first one's.
  std::map<std::string, long> employee_codes_;
};

}  // namespace mbc
