/*
 * Builds a whole demo installation on disk from a DemoSpec: standard files, holder, layouts,
 * export marks, the demo formulas plus the generated varied ones, and one sector and one company
 * record per company. It then writes one employee record per employee, shared out over the
 * companies in blocks. Every employee figure comes from the employee number by modulo arithmetic,
 * so a given spec gives the same data on each run. The employee list then feeds the extraction
 * file and two databases of spec.databases kind. The month history and the attendance are both
 * filled by row-generator callbacks rather than stored rows.
 */
#include "support/demo_installation.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "foundation/basic.h"
#include "foundation/cp1252.h"
#include "foundation/descriptors.h"
#include "support/formulas.h"
#include "support/repository_files.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"

namespace mbc::test {
namespace {

using namespace MBREPOSITORY;

// Windows-1252 texts: \xD2 O-grave, \xC8 E-grave, \xD9 U-grave, \xC0 A-grave.
constexpr std::array kSurnames{
    "ROSSI",        "BIANCHI",  "ESPOSITO",   "ROMANO",     "COLOMBO",  "RICCI",   "MARINO",
    "GRECO",        "BRUNO",    "GALLO",      "CONTI",      "DE LUCA",  "MANCINI", "COSTA",
    "GIORDANO",     "RIZZO",    "LOMBARDI",   "MORETTI",    "BARBIERI", "FONTANA", "SANTORO",
    "MARIANI",      "RINALDI",  "CARUSO",     "FERRARA",    "GALLI",    "MARTINI", "LEONE",
    "LONGO",        "GENTILE",  "MARTINELLI", "VITALE",     "LOMBARDO", "SERRA",   "COPPOLA",
    "PELLICAN\xD2", "CANT\xD9", "D'ANGELO",   "SANTAG\xC0", "FABBRI"};
constexpr std::array kNames{
    "MARIO",  "GIULIA",  "GENNARO", "FRANCESCA", "LUCA",     "CHIARA", "NICOL\xD2",
    "SARA",   "MATTEO",  "ELENA",   "GIOSU\xC8", "ANNA",     "ANDREA", "MARTINA",
    "DAVIDE", "ALESSIA", "SIMONE",  "VALENTINA", "FEDERICO", "ILARIA", "NO\xC8"};
constexpr std::array kTowns{"MILANO", "NAPOLI", "TORINO", "BERGAMO", "SALERNO", "FORL\xCC"};

// The three named demo companies; company numbers above them get generated name, fiscal code,
// address and town.
struct Company {
  int number;
  const char* name;
  const char* fiscal_code;
  const char* address;
  const char* town;
};
constexpr std::array kDemoCompanies{
    Company{1, "OFFICINE MECCANICHE BRAMBILLA", "01234560157", "VIA DELL'INDUSTRIA 12",
            "SESTO SAN GIOVANNI"},
    Company{2, "PANIFICIO FRATELLI ESPOSITO", "04567890633", "CORSO UMBERTO I 88", "NAPOLI"},
    Company{3, "STUDIO TECNICO DE LUCA", "09876540017", "PIAZZA CAVOUR 3", "TORINO"},
};

// Zero-pads to at least width digits without cutting wider values, e.g. digits(7, 3) gives "007".
std::string digits(long long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, value);
  return buf;
}

// Companies are numbered from 1; number 5 with three known companies gives "AZIENDA DIMOSTRATIVA
// 5".
std::string company_name(int c) {
  if (c <= static_cast<int>(kDemoCompanies.size()))
    return kDemoCompanies[static_cast<std::size_t>(c - 1)].name;
  return "AZIENDA DIMOSTRATIVA " + std::to_string(c);
}

struct Employee {
  int number;
  int company;
  int group;       // sub-company (extraction group code)
  int department;  // P173
  std::string record;
};

// The employee code: company, sub-company and employee number, the three fields it
// spans in the employee record.
std::string employee_key(const Employee& e) {
  // Ten digits in all, e.g. company 1, group 2, employee 15 gives "0010020015".
  return digits(e.company, 3) + digits(e.group, 3) + digits(e.number, 4);
}

std::string company_record(const Installation& inst, int c, int sector_record) {
  std::string r = inst.blank_record(kCompanies);
  const Company* known = c <= static_cast<int>(kDemoCompanies.size())
                             ? &kDemoCompanies[static_cast<std::size_t>(c - 1)]
                             : nullptr;
  set_number(r, T001, c);
  set_field(r, T002, company_name(c));
  // An unknown company gets 10000000000 + c as fiscal code, e.g. c = 4 gives "10000000004".
  set_field(r, T012, known ? known->fiscal_code : digits(10000000000LL + c, 11));
  set_field(r, T004, known ? known->address : "VIA ROMA 1");
  set_field(r, T006, known ? known->town : "MILANO");
  set_field(r, T067, digits(sector_record, 4));
  set_field(r, T018, "METALMECCANI");
  set_field(r, T045, "12345678/90");
  set_field(r, T306, "0722");
  return r;
}

// Varied formula codes start here; pay_items and write_demo_installation both use it, so each
// varied item has a matching formula record.
constexpr int kVariedFirstCode = 200;

// 10 to 40 payslip items: base pay and the usual deductions for everyone, then a mix
// of overtime, holidays, allowances, bonuses and withholdings that varies by employee.
std::vector<PayItem> pay_items(int n, const DemoSpec& spec) {
  // The nine items every employee gets; quantity and rate shift with n in a few of them so amounts
  // differ per employee.
  std::vector<PayItem> items = {
      {1, 168, 9.5 + n % 7}, {2, 168, 3.1},  {3, 1, 10.33},  {100, 2100.0 + n, 0.0919},
      {110, 1, 300.0 + n},   {111, 1, 25.4}, {112, 1, 12.1}, {120, 1, 145.2},
      {140, 1, 0.37},
  };
  const std::vector<PayItem> extras = {
      {10, 4.0 + n % 5, 12.5},
      {20, 8, 0},
      {30, 3, 45.6},
      {11, 2, 14},
      {40, 1, 46.48},
      {21, 2, 0},
      {25, 0, 1.25},
      {70, 1, 137.5},
      {60, 20, 7},
      {101, 1, 16},
      {130, 1, 12.5},
      {160, 1, 200},
      {4, 1, 120},
      {150, 1, 3.3},
      {10, 1.5, 12.5},
      {90, 1032017, 1},
      {80, 1, 35.2},
      {50, 1, 500},
      {91, 1, 0},
      {90, 15032024, 1},
      {10, 3, 12.5},
      {11, 1, 14},
      {30, 1, 45.6},
      {20, 4, 0},
      {101, 1, 4},
      {4, 1, 15},
      {25, 0, 0.8},
      {70, 1, 20},
      {130, 1, 1.5},
      {60, 5, 7},
      {3, 1, 2},
  };
  // The target length runs from 10 to 40, e.g. n = 3 gives 10 + 21 % 31 = 31 items.
  const std::size_t count = 10 + static_cast<std::size_t>(n * 7 % 31);
  const std::size_t varied =
      spec.varied_formulas > 0 ? static_cast<std::size_t>(spec.varied_per_employee) : 0;
  // Extras are taken cyclically, starting at n modulo the list size. They fill until items plus
  // the reserved varied slots reach count. If the nine base items plus the varied ones already
  // reach count, no extra is added.
  for (std::size_t k = static_cast<std::size_t>(n) % extras.size(); items.size() + varied < count;
       ++k)
    items.push_back(extras[k % extras.size()]);
  for (std::size_t j = 0; j < varied; ++j) {
    // Consecutive employees walk on through the varied formulas. With two varied items per
    // employee and five formulas, employee 3 gets turns 4 and 0, codes 204 and 200, rates 14 and
    // 10.
    const int turn = static_cast<int>((static_cast<std::size_t>(n - 1) * varied + j) %
                                      static_cast<std::size_t>(spec.varied_formulas));
    items.push_back({kVariedFirstCode + turn, 1, 10.0 + turn % 50});
  }
  return items;
}

// Figures of the record that the payslip shows as annotation lines.
void set_annotation_fields(std::string& r, int n) {
  // The choices below follow n modulo small numbers. Employee 12 is OPERAIO; employee 6 gets P535
  // and the company-loan figures with PA41 = 4.
  set_field(r, P795, n % 4 == 0 ? "OPERAIO 4 LIVELLO" : "IMPIEGATO 3 LIVELLO");
  if (n % 3 == 0) set_number(r, "P535", 12.5);
  set_number(r, "Q343", 180.0 + n);
  set_number(r, "Q342", 250);
  set_number(r, P260, 2000.0 + 10 * n);
  set_number(r, P240, 2100.0 + n);
  if (n % 10 == 1) {
    set_number(r, "PA41", 1);
    set_number(r, "PA44", 150);
  } else if (n % 10 == 6) {
    set_number(r, "PA41", 4);
    set_field(r, "PA46", "PRESTITO AZIENDALE");
    set_number(r, "PA44", 100);
  }
  if (n % 5 == 2) {
    set_number(r, "Q654", 1200);
    set_number(r, "Q661", 28000);
    set_number(r, "Q662", 0.6234);
  }
  set_number(r, "P458", 500);
  if (n % 7 == 3) {
    set_number(r, "P758", 1);
    set_number(r, "Q776", 3000);
    set_number(r, "P762", 30);
  }
  // Fixed service dates, read by the expression of formula 91 (P204 - P203).
  set_field(r, P203, "01091995");
  set_field(r, P204, "31081996");
}

std::string employee_record(const Installation& inst, const Employee& e, const DemoSpec& spec) {
  const std::string& ddmmyyyy = spec.processing_date;
  std::string r = inst.blank_record(kEmployees);
  // A zero-based index into the name tables. Surname and first name use different strides, so
  // pairs vary: employee 5, i = 4, gives "COLOMBO" and name index 21 % 21 = 0, "MARIO".
  const std::size_t i = static_cast<std::size_t>(e.number - 1);
  const std::string surname = kSurnames[i % kSurnames.size()];
  const std::string name = kNames[(i * 5 + i / 4) % kNames.size()];
  const std::string code = employee_key(e);
  set_field(r, P001, code);
  set_field(r, P002, surname + " " + name);
  // Every fourth employee also gets a second name in P003.
  if (e.number % 4 == 0) set_field(r, P003, kNames[(i + 3) % kNames.size()]);
  // A fiscal code in the usual shape; unique per employee.
  set_field(r, P004,
            cp1252_upper(surname.substr(0, 3)) + "XYZ80A01F205" +
                std::string(1, static_cast<char>('A' + e.number % 26)));
  // Birth date as DDMMYYYY with the year 1960 + (3n) % 40, e.g. n = 5 gives "01011975".
  set_field(r, P005, "0101" + digits(1960 + (e.number * 3) % 40, 4));
  set_field(r, P006, kTowns[i % kTowns.size()]);
  // Hiring on 1 March of 2005 to 2022; case 5 below overrides it.
  set_field(r, P013, "0103" + digits(2005 + e.number % 18, 4));
  set_number(r, P176, e.group);
  set_number(r, P177, e.number);
  set_number(r, P173, e.department);
  set_number(r, P032, 1);
  set_field(r, P102, digits(e.number, 4));
  set_number(r, P058, 1650.12 + e.number);
  set_number(r, P198, 528.2);
  // The month's totals as the payroll left them: holidays accrued, taxable pay, net.
  set_number(r, P112, 2.17);
  set_number(r, P113, 1.5);
  set_number(r, Q039, 2100.5 + e.number * 10);
  set_number(r, Q173, 1534.27 + e.number);
  set_pay_items(r, pay_items(e.number, spec));
  set_annotation_fields(r, e.number);
  // Characters 2 to 7 of the DDMMYYYY processing date, MMYYYY, e.g. "31012025" gives "012025" and
  // a day-10 hire on "10012025".
  const std::string month_year = ddmmyyyy.substr(2, 6);
  // Special employees recur every 40 numbers, so each case needs at least that many employees to
  // appear.
  switch (e.number % 40) {
    case 5:  // hired inside the month
      set_field(r, P013, "10" + month_year);
      break;
    case 9:  // leaves inside the month, with the severance settled
      set_field(r, P017, "20" + month_year);
      set_number(r, P054, 1);
      set_number(r, P118, 1);
      set_number(r, "Q040", 12.34);
      set_number(r, "Q373", 2.1);
      set_number(r, "Q340", 90);
      break;
    case 12:  // a partner kept in the list
      set_number(r, P045, 9);
      set_number(r, P415, 1);
      break;
    case 17:  // a collaborator
      set_number(r, P447, 1);
      break;
    case 23:  // a partner the payroll does not process
      set_number(r, P045, 9);
      set_number(r, P415, 0);
      break;
    default:
      break;
  }
  return r;
}

// The attendance of the month: weekdays of 8 hours, a few absences with their
// justification, Saturdays and Sundays without a record.
std::vector<FixtureTable> presence_tables(const std::vector<Employee>& employees,
                                          const std::string& ddmmyyyy) {
  FixtureTable presenze = presenze_table();
  const int month = std::stoi(ddmmyyyy.substr(2, 2));
  const int year = std::stoi(ddmmyyyy.substr(4, 4));
  const int days = days_in_month(month, year);
  // One generated row per day per employee. Row index / days picks the employee and index % days
  // the day: in a 31-day month index 40 is employee index 1, day 10.
  const std::size_t per_employee = static_cast<std::size_t>(days);
  const std::vector<Employee>* list = &employees;
  const std::string yyyymm = ddmmyyyy.substr(4, 4) + ddmmyyyy.substr(2, 2);
  presenze.generated_rows = employees.size() * per_employee;
  presenze.generate = [list, per_employee, yyyymm, month, year](std::size_t index,
                                                                FixtureRow& row) {
    const Employee& e = (*list)[index / per_employee];
    const int day = static_cast<int>(index % per_employee) + 1;
    const int weekday = Weekday(day, month, year);  // 1 Sunday .. 7 Saturday
    // Fourteen columns, all null unless set below.
    row.assign(14, std::nullopt);
    row[0] = employee_key(e);
    row[1] = yyyymm + digits(day, 2);
    // Weekend rows carry only key, date and an empty presence flag.
    if (weekday == 1 || weekday == 7) {
      row[2] = "";
      return;
    }
    row[2] = "X";
    // Illness when (number + day) % 17 == 0, e.g. employee 3 on day 14. A leave needs (3 × number
    // + day) % 23 == 0 and is checked only when there is no illness. Codes 12 and 7 match the
    // justification rows below.
    if ((e.number + day) % 17 == 0) {  // a day of illness
      row[3] = "";
      row[4] = "12";
      row[5] = "08:00";
    } else if ((e.number * 3 + day) % 23 == 0) {  // a paid leave of two hours
      row[3] = "06:00";
      row[4] = "7";
      row[5] = "02:00";
    } else {
      row[3] = "08:00";
    }
  };
  FixtureTable giustificativi = giustificativi_table();
  giustificativi.rows = {
      {"7", "Permesso retribuito", "P"}, {"12", "Malattia", "A"}, {"15", "Ferie", "A"}};
  FixtureTable festivita = festivita_table();
  // Holidays as MMDD, with no year.
  festivita.rows = {{"0101", "Capodanno"},
                    {"0106", "Epifania"},
                    {"0425", "Liberazione"},
                    {"0501", "Festa del lavoro"},
                    {"0602", "Festa della Repubblica"},
                    {"0815", "Ferragosto"},
                    {"1101", "Ognissanti"},
                    {"1208", "Immacolata"},
                    {"1225", "Natale"},
                    {"1226", "Santo Stefano"}};
  FixtureTable gruppi = gruppi_table();
  gruppi.rows = {{"UFF", "Uffici"}, {"PROD", "Produzione"}};
  return {presenze, gruppi, giustificativi, festivita};
}

// The month's history: every employee's record as stored at the end of the month,
// but for one in forty whose payslip the office has not stored.
std::vector<FixtureTable> history_tables(const std::vector<Employee>& employees,
                                         const std::string& ddmmyyyy) {
  // Held by shared_ptr, so the generator closure owns the filtered list after this function
  // returns.
  auto stored = std::make_shared<std::vector<const Employee*>>();
  for (const auto& e : employees)
    if (e.number % 40 != 33) stored->push_back(&e);
  FixtureTable t = cedstorico_table();
  const std::string yyyymm = ddmmyyyy.substr(4, 4) + ddmmyyyy.substr(2, 2);
  t.generated_rows = stored->size();
  t.generate = [stored, yyyymm](std::size_t index, FixtureRow& row) {
    const Employee& e = *(*stored)[index];
    // Key, month, a "0" and the whole employee record converted from Windows-1252 to UTF-8.
    row = {employee_key(e), yyyymm, "0", cp1252_to_utf8(e.record)};
  };
  return {t};
}

}  // namespace

void write_demo_installation(Installation& inst, const DemoSpec& spec) {
  declare_standard_files(inst);
  inst.put_record(kProcessing, 1, processing_record(spec.processing_date, '0', ' '));
  inst.put_record(kFixedData, 1, "");
  std::string holder = "STUDIO PAGHE ROSSI & BIANCHI";
  // The holder name is padded to 30 characters so the fiscal code that follows starts at a fixed
  // offset.
  holder.resize(30, ' ');
  inst.put_record(kHolder, 1, holder + "01928374650");
  inst.put_task_file("01 POSTAZIONE CONTABILITA'");
  inst.put_stored_settings(inst.archives().string(), inst.programs().string());
  for (int layout : {kLayout1, kLayout2, kLayout3})
    inst.put_text_file(layout, {std::string(72, ' ') + "VOID" + std::string(4, ' ')});
  std::string marks(80, ' ');
  // An 80-character record whose last four characters are "0000", stored as record 35.
  marks.replace(76, 4, "0000");
  inst.put_record(kExportMarks, 35, marks);
  RepositoryFiles::standard().write(inst);
  put_formulas(inst, demo_formulas());
  std::vector<FormulaSpec> varied;
  // One formula per varied code, 200 onward, with Z012 set to 0.
  for (int k = 0; k < spec.varied_formulas; ++k) {
    FormulaSpec f;
    f.code = kVariedFirstCode + k;
    f.description = "VOCE VARIA " + std::to_string(f.code);
    f.Z012 = 0;
    varied.push_back(f);
  }
  put_formulas(inst, varied);

  // Sectors: one record per company; its first two characters are not "99".
  for (int c = 1; c <= spec.companies; ++c) {
    std::string s = inst.blank_record(kSectors);
    // Blank sector records are overwritten with "01" at the start.
    s.replace(0, 2, "01");
    inst.put_record(kSectors, c, s);
    inst.put_record(kCompanies, c, company_record(inst, c, c));
  }

  std::vector<Employee> employees;
  for (int n = 1; n <= spec.employees; ++n) {
    Employee e;
    e.number = n;
    // Companies take contiguous blocks of employees. With 10 employees and 3 companies, 1–4 go to
    // company 1, 5–7 to company 2 and 8–10 to company 3. spec.employees must be positive for the
    // division.
    e.company = 1 + (n - 1) * spec.companies / spec.employees;
    // The first company has two sub-companies and two departments.
    e.group = e.company == 1 ? 1 + n % 2 : 1;
    e.department = e.company == 1 ? (n % 3 == 0 ? 20 : 10) : 10;
    e.record = employee_record(inst, e, spec);
    inst.put_record(kEmployees, n, e.record);
    employees.push_back(std::move(e));
  }
  // Extraction records are numbered from 1 in employee order and closed by an all-nines record.
  long r = 1;
  for (const auto& e : employees)
    inst.put_record(kExtraction, r++, extraction_record(e.company, e.group, e.number));
  inst.put_record(kExtraction, r, "9999999999");

  const std::string mm = spec.processing_date.substr(2, 2);
  const std::string yyyy = spec.processing_date.substr(4, 4);
  // The year 2008 has its own file name; any other month gives e.g. "VD202503.MDB" for March 2025.
  const std::string history = yyyy == "2008" ? "VDCU2008.MDB" : "VD" + yyyy + mm + ".MDB";
  write_database(spec.databases, inst.archives() / history,
                 history_tables(employees, spec.processing_date));
  write_database(spec.databases, inst.archives() / "VDPRES.MDB",
                 presence_tables(employees, spec.processing_date));
}

}  // namespace mbc::test
