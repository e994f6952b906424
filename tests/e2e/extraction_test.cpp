// The list of employees built and filtered at start-up, over a real installation
// folder: what the command line reports it would export.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "foundation/descriptors.h"
#include "support/formulas.h"
#include "support/installation.h"
#include "support/process.h"
#include "support/repository_files.h"
#include "support/standard_files.h"
#include "support/suite_tables.h"

namespace mbc {
namespace {

namespace fs = std::filesystem;
using namespace MBREPOSITORY;
using test::set_field;
using test::set_number;

// Each test gets its own installation folder, built by the constructor and removed by the
// destructor. The helpers below write companies, sectors, employees and the extraction list into
// its archives, and run() then starts the command line on that folder.
class ExtractionTest : public ::testing::Test {
 protected:
  ExtractionTest() : inst(test::make_temp_dir("mbc-extraction")) {
    test::write_minimal_installation(inst, "30112026");
    test::RepositoryFiles::standard().write(inst);
    // A formulas archive without a formula stops the run: one is enough here.
    test::put_formulas(inst, {test::demo_formulas().front()});
    // Databases without a row: no attendance, no stored payslip.
    const test::FixtureTable gruppi{
        "GRUPPI", {{"GRUP_0", test::ColumnType::Text, 10}, {"GRUP_1"}}, {"GRUP_0"}};
    // VDPRES.MDB gets four tables with no rows, with GRUPPI declared here and keyed on GRUP_0.
    // With no attendance row, the first test expects the warning that the day columns stay empty.
    test::write_jet_database(
        inst.archives() / "VDPRES.MDB",
        {test::presenze_table(), gruppi, test::giustificativi_table(), test::festivita_table()});
    // The month database holds only an empty CEDSTORICO, so every listed employee ends up with no
    // stored payslip for the period, and none is to be written.
    test::write_jet_database(inst.archives() / "VD202611.MDB", {test::cedstorico_table()});
  }
  // Removes the whole installation tree, so no test sees another test's files.
  ~ExtractionTest() override { fs::remove_all(inst.root()); }

  // sector_record is written to T067 as four digits: 9 becomes "0009" and 0 becomes "0000", which
  // the first test expects to read as no sector code. missing=true puts 99 in T261; company 2,
  // built that way, is reported as not existing, and its employees leave the list without a row.
  void company(int number, const std::string& name, int sector_record, bool missing = false) {
    std::string r = inst.blank_record(test::kCompanies);
    set_number(r, T001, number);
    set_field(r, T002, name);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", sector_record);
    set_field(r, T067, buf);
    if (missing) set_number(r, T261, 99);
    inst.put_record(test::kCompanies, number, r);
  }
  // The sector record's text is just `first_two`. Record 3, written as "99", is expected to be
  // treated like an absent record, in the same way as record 9, which lies beyond the archive.
  void sector(int record, const std::string& first_two = "01") {
    inst.put_record(test::kSectors, record, first_two);
  }
  // P001 is "00100" followed by number + 10000, so number 8 gives "0010010008". P045 = 9 with P415
  // = 1 keeps the employee; with P415 = 0 it is left out, with a reason that names both fields.
  void employee(int number, const std::string& name, int p045 = 0, int p415 = 0) {
    std::string r = inst.blank_record(test::kEmployees);
    set_field(r, P001, "00100" + std::to_string(10000 + number));
    set_field(r, P002, name);
    set_number(r, P045, p045);
    set_number(r, P415, p415);
    inst.put_record(test::kEmployees, number, r);
  }
  // Entries become records 1, 2, 3… in the given order, and the list keeps that order. The entry
  // "9999999999" ends the list, and entries after it are never read.
  void extraction(const std::vector<std::string>& records) {
    long n = 1;
    for (const auto& r : records) inst.put_record(test::kExtraction, n++, r);
  }
  // The subcommand goes first and any options follow it, e.g. run({"--verbose"}) runs "list
  // --verbose".
  test::ProcessResult run(std::vector<std::string> options = {}) {
    options.insert(options.begin(), "list");
    return test::run_cli(options, inst.environment());
  }

  test::Installation inst;
};

TEST_F(ExtractionTest, ListIsFilteredAndKeepsTheExtractionOrder) {
  company(1, "ALFA SRL", 1);
  company(2, "BETA SPA", 2, /*missing=*/true);
  company(3, "GAMMA SNC", 0);  // no sector record: dropped without a message
  company(4, "DELTA SAS", 9);  // its sector record lies beyond the sector archive
  company(5, "EPSILON", 5);
  company(6, "ZETA SRL", 3);  // its sector record is marked "99"
  sector(1);
  sector(2);
  sector(3, "99");
  sector(5);
  employee(1, "ROSSI MARIO");
  employee(2, "VERDI ANNA");
  employee(3, "NERI LUCA");
  employee(4, "SOCIO CONTINUO", 9, 1);
  employee(5, "SOCIO ESCLUSO", 9, 0);
  employee(6, "GIALLI PIA");
  employee(7, "BLU ENZO");
  employee(8, "CANT\xD9 NICOL\xD2");
  employee(10, "ZETA UNO");
  // Traced against the expected output: company 1's 0001, 0004 and 0008 are listed. 0002 and 0003
  // belong to company 2, which does not exist. 0006, 0007 and 0010 are left out because of their
  // companies' sector records, and 0005 because of P045/P415. Company 5's 0099 has no employee
  // record and is listed as 0000 with an empty name. "ABC001XXXX" and "0010010000" give no row,
  // and "0010010009" comes after the end marker.
  extraction({"0010010001", "0020010002", "0020010003", "0010020004", "0010020005", "0030010006",
              "0040010007", "0060010010", "0050010099", "ABC001XXXX", "0010010000", "0010010008",
              "9999999999", "0010010009"});
  const auto r = run();
  EXPECT_EQ(r.status, 0) << r.err;
  // Company messages come first, in extraction order, then the attendance warning, the missing
  // employee and the count. The status stays 0 although nothing is to be written.
  EXPECT_EQ(r.err,
            "Verdemar: La ditta ' 2' non esiste.\n"
            "Verdemar: Il record settori della ditta '4' non esiste.\n"
            "Verdemar: Il record settori della ditta '6' non esiste.\n"
            "Verdemar: Nessuna presenza registrata per il mese 11/2026: le colonne dei giorni "
            "restano vuote.\n"
            "Verdemar: Dipendente inesistente.\n"
            "Dipendenti nell'elenco: 8 (da scrivere 0, esclusi 8)\n");
  // Employee 99 lies beyond the employee archive: listed, and left out by the run. The
  // run writes company 1's file once: 0008, listed after company 5, joins its company.
  EXPECT_EQ(r.out,
            "CODICE;NOME;DITTA;DESCRIZIONE DITTA;GRUPPO;FILE;ESCLUSIONE\n"
            "0001;ROSSI MARIO;001;ALFA SRL;001;;nessun cedolino memorizzato per il periodo\n"
            "0004;SOCIO CONTINUO;001;ALFA SRL;002;;nessun cedolino memorizzato per il periodo\n"
            "0008;CANT\xC3\x99 NICOL\xC3\x92;001;ALFA SRL;001;;nessun cedolino memorizzato per il "
            "periodo\n"
            "0000;;005;EPSILON;001;;dipendente inesistente\n"
            // Left out before the list, with the reason.
            "0005;SOCIO ESCLUSO;001;ALFA SRL;002;;socio non elaborato dalle paghe (P045 = 9, "
            "P415 diverso da 1)\n"
            "0006;GIALLI PIA;003;GAMMA SNC;001;;la ditta non ha il codice del settore\n"
            "0007;BLU ENZO;004;DELTA SAS;001;;manca il record settori della ditta\n"
            "0010;ZETA UNO;006;ZETA SRL;001;;manca il record settori della ditta\n");
}

TEST_F(ExtractionTest, EmptyExtractionEndsWithItsMessage) {
  // The end marker is record 1, so the list is empty although "0010010001" follows it, and the run
  // ends with status 1.
  extraction({"9999999999", "0010010001"});
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Verdemar: Nessun dipendente da elaborare\n");
}

TEST_F(ExtractionTest, LayoutLineOutsideTheLayoutGoesThroughTheErrorReport) {
  company(1, "ALFA SRL", 1);
  sector(1);
  employee(1, "ROSSI MARIO");
  extraction({"0010010001", "9999999999"});
  // An 82-character line of 73 spaces followed by "70", "01", "X" and "0001"; the expected error
  // quotes it whole.
  const std::string row70 = std::string(73, ' ') + "70" + "01" + "X" + "0001";
  inst.put_text_file(test::kLayout1, {"void" + std::string(80, ' ') + "0001",
                                      std::string(20, ' ') + "0000", row70});
  const std::string first =
      "Verdemar MBCEDOXLS: Errore 9 Indice non compreso nell'intervallo "
      "(archivio 364: " +
      row70 + ")\n";
  // Without --verbose, the error is followed only by the hint about --verbose.
  auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, first + "(--verbose mostra la traccia delle procedure)\n");
  // With --verbose, the same first line opens stderr, and the trace adds the procedure name
  // CaricaScorporo and a closing line.
  r = run({"--verbose"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind(first, 0), 0u) << r.err;
  EXPECT_NE(r.err.find("CaricaScorporo\n"), std::string::npos);
  EXPECT_NE(r.err.find("Verdemar: CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\n"), std::string::npos);
}

}  // namespace
}  // namespace mbc
