#pragma once
// The employee of the header tests: Mario Luigi Bianchi, employee 45 of company 1
// (a company name long enough to take two fields), processed on 31 May 2025. Tests
// set what they look at besides.

#include "payslip/run_context.h"

namespace mbc::test {

void put_sample_employee(RunContext& ctx);

}  // namespace mbc::test
