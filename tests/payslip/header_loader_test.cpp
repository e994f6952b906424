/*
 * Tests that the payslip header loader fills the header slots of the working set from the employee
 * record, the company record and the run settings. The fixture builds a RunContext on a fake
 * interaction, binds three references into its record buffers and seeds a sample employee plus two
 * employee fields. Each test then writes further fields, calls load and reads slots by their
 * testa:: index. Table-driven tests reset the working set before each load. The last summary test
 * does not reset between its loads, so its head counts and company slots carry from one load to
 * the next.
 */
#include "payslip/header_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/descriptors.h"
#include "payslip/payslip_slots.h"
#include "payslip/run_context.h"
#include "support/fake_interaction.h"
#include "support/repository_files.h"
#include "support/sample_employee.h"

namespace mbc {
namespace {

using namespace MBREPOSITORY;
using test::set_field;
using test::set_number;

class HeaderLoaderTest : public ::testing::Test {
 protected:
  // Members are declared ui, ctx, then the three references, so the initialisers run in this order
  // and each reference binds into a buffer of an already built ctx; the references live as long as
  // the fixture.
  HeaderLoaderTest()
      : ctx(ui),
        dip(ctx.rt.buffers[Buffer::DIPX]),
        dit(ctx.rt.buffers[Buffer::DITX]),
        fis(ctx.rt.buffers[Buffer::FISX]) {
    test::put_sample_employee(ctx);
    // The padded name checks that the cognome-nome slot comes out as "BIANCHI MARIO" without the
    // outer blanks.
    set_field(dip, P002, " BIANCHI MARIO ");  // blanks the header trims
    // With P866 all zeros, a set P017 is itself the leaving date, as the leaving-date test's third
    // row shows.
    set_field(dip, P866, "00000000");
  }

  // Reads the live header array, so a later load changes what the same call returns.
  const std::string& slot(int s) const { return ctx.ws.TestaCedolino[static_cast<std::size_t>(s)]; }

  // Returns the loader's own success flag; the tests assert it before reading any slot.
  bool load() { return CaricaTestaCedolino(ctx); }

  test::FakeInteraction ui;
  RunContext ctx;
  std::string& dip;
  std::string& dit;
  std::string& fis;
};

// Sets pay amounts in the employee record and element titles in the company record, then checks
// every header slot in one table.
TEST_F(HeaderLoaderTest, IndividualHeaderFillsEverySlotFromTheRecords) {
  set_number(dip, P251, 85.25);
  set_number(dip, P208, 12.5);
  set_number(dip, P058, 1234.5);
  set_number(dip, P198, 12.5);
  set_number(dip, P060, 100.12345);
  set_number(dip, P063, 7.5);
  set_number(dip, P065, 3);
  set_field(dit, T038, "ELEM1");
  set_field(dit, TA47, "PREMIO");
  set_field(dit, T257, "EL9");
  set_field(dit, TA55, "INDENNITA");

  // ASSERT rather than EXPECT stops the test on a failed load, before the slot checks read a
  // half-filled header.
  ASSERT_TRUE(load());

  const struct {
    int slot;
    const char* text;
  } expected[] = {
      {testa::kMatricola, "0045"},
      {testa::kRagioneSociale, "EDILIZIA BIANCHI E FIGLI DI MARIO S.R.L."},
      {testa::kCodiceFiscaleDitta, "01234567890"},
      {testa::kIndirizzoDitta, "VIA ROMA 1"},
      {testa::kComuneDitta, "GENOVA"},
      {testa::kPosizioneInail, ""},
      {testa::kCodiciDitta, "001 002 0045"},
      {testa::kCognomeNome, "BIANCHI MARIO"},
      {testa::kCodiceFiscale, "BNCMRA80A01D969X"},
      {testa::kQualifica, "01IMPIEGAT"},
      {testa::kCodiceInps, "1234567890AB"},
      {testa::kDataAssunzione, "01032015"},
      {testa::kDataCessazione, ""},
      {testa::kDataNascita, "15071980"},
      {testa::kComuneNascita, "SANTA MARGHERITA LIG"},
      {testa::kPeriodo, "05/2025"},
      {testa::kNonUsato, ""},
      {testa::kDataScatti, "06/2025"},
      {testa::kMatricolaInps, "1234567890"},
      {testa::kPagaGiornaliera, "85.25000"},
      {testa::kPagaOraria, "12.50000"},
      {testa::kMinimoTabellare, "1234.5000"},  // ten characters ending in 0: four decimals
      {testa::kContingenza, "12.50000"},
      {testa::kScatti, "0.00000"},
      {testa::kSuperminimo, "100.12345"},
      {testa::kPrimoElementoDitta, "0.00000"},
      {testa::kPrimoElementoDitta + 1, "7.50000"},
      {testa::kPrimoElementoDitta + 2, "0.00000"},
      {testa::kPrimoElementoDitta + 3, "3.00000"},
      {testa::kPrimoElementoDitta + 4, "0.00000"},
      {testa::kPrimoElementoDitta + 5, "0.00000"},
      {testa::kPrimoElementoDitta + 6, "0.00000"},
      {testa::kPrimoElementoDitta + 7, "0.00000"},
      {testa::kPrimoElementoDitta + 8, "0.00000"},
      {testa::kTotaleElementi, "1357.62345"},  // ten characters, last one not 0: five decimals kept
      {testa::kPrimoTitoloElemento, "ELEM1PREMIO"},
      {testa::kPrimoTitoloElemento + 1, ""},
      {testa::kUltimoTitoloElemento, "EL9INDENNITA"},
      {testa::kPrimoNonUsatoFinale, ""},
  };
  // The streamed slot number names the failing row, since the table holds many rows that look
  // alike.
  for (const auto& e : expected) EXPECT_EQ(slot(e.slot), e.text) << "slot " << e.slot;
  EXPECT_EQ(ctx.ws.NomeDip2, "LUIGI");
  // Outside summary mode the three head counts stay at zero.
  EXPECT_EQ(ctx.ws.NumDipendenti + ctx.ws.NumCollaboratori + ctx.ws.NumSoci, 0);
  // The loader switches the busy state on once and off once, in that order.
  EXPECT_EQ(ui.busy_changes, (std::vector<bool>{true, false}));
  // The trace entry at the current index holds the loader's name.
  EXPECT_EQ(ctx.rt.trace.slot(ctx.rt.trace.index()), "CaricaTestaCedolino");
}

// P821 picks which of the company's address and town pairs fills the two slots. Towns are cut to
// 20 characters: "COMUNE UNO CON UN NOME LUNGHIS" becomes "COMUNE UNO CON UN NO". Values 0, blank
// and a non-digit give the record's default address with the town from T006. The value 5 leaves
// both slots empty.
TEST_F(HeaderLoaderTest, AddressIsChosenByP821) {
  set_field(dit, T531, "VIA UNO 1");
  set_field(dit, T532, "COMUNE UNO CON UN NOME LUNGHIS");
  set_field(dit, T533, "VIA DUE 2");
  set_field(dit, T534, "COMUNE DUE CON UN NOME LUNGHIS");
  set_field(dit, T535, "VIA TRE 3");
  set_field(dit, T536, "COMUNE TRE");
  set_field(dit, T537, "VIA QUATTRO 4");
  set_field(dit, T538, "COMUNE QUATTRO CON NOME LUNGO");
  set_field(dit, T006, "SESTRI LEVANTE GENOV");  // all 20 characters kept
  const struct {
    const char* p821;
    const char* address;
    const char* town;
  } cases[] = {
      {"0", "VIA ROMA 1", "SESTRI LEVANTE GENOV"},
      {" ", "VIA ROMA 1", "SESTRI LEVANTE GENOV"},
      {"1", "VIA UNO 1", "COMUNE UNO CON UN NO"},
      {"2", "VIA DUE 2", "COMUNE DUE CON UN NO"},
      {"3", "VIA TRE 3", "COMUNE TRE"},
      {"4", "VIA QUATTRO 4", "COMUNE QUATTRO CON N"},
      {"5", "", ""},
      {"X", "VIA ROMA 1", "SESTRI LEVANTE GENOV"},  // no number reads as 0
  };
  for (const auto& c : cases) {
    // Clears the slots filled by the previous case, so an empty expectation such as the one for
    // "5" is really produced by this load.
    ctx.ws.reset();
    set_field(dip, P821, c.p821);
    ASSERT_TRUE(load());
    EXPECT_EQ(slot(testa::kIndirizzoDitta), c.address) << "P821 '" << c.p821 << "'";
    EXPECT_EQ(slot(testa::kComuneDitta), c.town) << "P821 '" << c.p821 << "'";
  }
}

TEST_F(HeaderLoaderTest, InailPositionIsChosenByP032) {
  // Array position i holds the pair that P032 value i + 1 selects.
  const FieldDescriptor* codes[] = {&T045, &T046, &T047, &T048, &T049, &T050, &T051, &T079, &T080};
  const FieldDescriptor* tariffs[] = {&T306, &T308, &T310, &T312, &T314,
                                      &T316, &T318, &T320, &T322};
  for (int i = 0; i < 9; ++i) {
    const std::string n = std::to_string(i + 1);
    // The last code fills all 13 characters; the others are shorter and padded.
    set_field(dit, *codes[i], i == 8 ? "9999999999999" : "POS" + n);
    set_field(dit, *tariffs[i], "T" + n);
  }
  for (int p = 0; p <= 9; ++p) {
    ctx.ws.reset();
    set_field(dip, P032, std::to_string(p));
    ASSERT_TRUE(load());
    const std::string n = std::to_string(p);
    // The slot is the code padded to 13 characters followed by the tariff padded to 4: "POS1" plus
    // nine blanks, then "T1" plus two blanks. A 13-character code gets no padding, and P032 0
    // leaves the slot empty.
    const std::string expected = p == 0   ? ""
                                 : p == 9 ? "9999999999999T9  "
                                          : "POS" + n + "         T" + n + "  ";
    EXPECT_EQ(slot(testa::kPosizioneInail), expected) << "P032 " << p;
  }
}

// A zero or blank P017 leaves the leaving date empty whatever P866 holds. A set P017 shows P866
// when P866 is non-zero, and P017 itself otherwise.
TEST_F(HeaderLoaderTest, LeavingDateTakesP866OnlyWhenP017IsSet) {
  const struct {
    const char* p017;
    const char* p866;
    const char* cessazione;
  } cases[] = {
      {"00000000", "00000000", ""},         {"00000000", "30062025", ""},
      {"31052025", "00000000", "31052025"}, {"31052025", "30062025", "30062025"},
      {"        ", "30062025", ""},
  };
  for (const auto& c : cases) {
    ctx.ws.reset();
    set_field(dip, P017, c.p017);
    set_field(dip, P866, c.p866);
    ASSERT_TRUE(load());
    EXPECT_EQ(slot(testa::kDataCessazione), c.cessazione)
        << "P017 " << c.p017 << " P866 " << c.p866;
  }
}

// Only the first holder value has its last four digits "1900" changed to "2000". A "1900" in the
// day and month positions is left alone, and so are other years and other or empty holders.
TEST_F(HeaderLoaderTest, BirthCenturyIsMendedOnlyForOneInstallationHolder) {
  const struct {
    const char* holder;
    const char* birth;
    const char* nascita;
  } cases[] = {
      {"12300000011", "03041900", "03042000"}, {"12300000011", "03041901", "03041901"},
      {"12300000011", "19000101", "19000101"},  // "1900" where the day and month stand
      {"12300000012", "03041900", "03041900"}, {"", "03041900", "03041900"},
  };
  for (const auto& c : cases) {
    ctx.ws.reset();
    ctx.rt.settings.CODFISCSTUDIO = c.holder;
    set_field(dip, P005, c.birth);
    ASSERT_TRUE(load());
    EXPECT_EQ(slot(testa::kDataNascita), c.nascita)
        << "holder " << c.holder << " birth " << c.birth;
  }
}

// A zero P027 leaves the seniority date empty, while "112026" is shown as "11/2026". F044 "1"
// empties the daily and hourly pay, and "2" shows them with five decimals.
TEST_F(HeaderLoaderTest, SeniorityStepAndDailyPayDependOnTheirSwitches) {
  set_number(dip, P251, 85.25);
  set_number(dip, P208, 12.5);
  set_field(dip, P027, "000000");
  set_field(fis, F044, "1");
  ASSERT_TRUE(load());
  EXPECT_EQ(slot(testa::kDataScatti), "");
  EXPECT_EQ(slot(testa::kPagaGiornaliera), "");
  EXPECT_EQ(slot(testa::kPagaOraria), "");

  ctx.ws.reset();
  set_field(dip, P027, "112026");
  set_field(fis, F044, "2");
  ASSERT_TRUE(load());
  EXPECT_EQ(slot(testa::kDataScatti), "11/2026");
  EXPECT_EQ(slot(testa::kPagaGiornaliera), "85.25000");
  EXPECT_EQ(slot(testa::kPagaOraria), "12.50000");
}

TEST_F(HeaderLoaderTest, PayElementsKeepEveryDigitAndOnlyTenCharacterTextsLoseADecimal) {
  set_number(dip, P058, 99999999.99999);
  set_number(dip, P198, 99999999.99999);
  set_number(dip, P061, -12.5);
  set_number(dip, P060, 1000);
  set_number(dip, P062, 1234.56789);
  set_number(dip, P063, 12.5);
  ASSERT_TRUE(load());
  EXPECT_EQ(slot(testa::kMinimoTabellare), "99999999.99999");
  EXPECT_EQ(slot(testa::kContingenza), "99999999.99999");
  EXPECT_EQ(slot(testa::kScatti), "-12.50000");
  EXPECT_EQ(slot(testa::kSuperminimo), "1000.0000");
  EXPECT_EQ(slot(testa::kPrimoElementoDitta), "1234.56789");
  EXPECT_EQ(slot(testa::kPrimoElementoDitta + 1), "12.50000");
  EXPECT_EQ(slot(testa::kTotaleElementi), "200002234.56787");
}

// Summary mode: the company slots of the last employee and the three head counts.
TEST_F(HeaderLoaderTest, SummaryCountsEmployeesCollaboratorsAndPartners) {
  // Each row gives one employee's P447, P045 and P160 codes and the single count that load should
  // raise. The all-zero rows are combinations that raise no count, such as either code set to 2.
  const struct {
    const char* p447;
    const char* p045;
    const char* p160;
    int dipendenti, collaboratori, soci;
  } cases[] = {
      {"1", "3", "0", 0, 1, 0}, {"0", "3", "0", 1, 0, 0}, {"0", "0", "0", 1, 0, 0},
      {"0", "3", "1", 0, 0, 1}, {"0", "9", "0", 0, 0, 1}, {"1", "9", "1", 0, 0, 1},
      {"1", "9", "0", 0, 0, 1}, {"0", "9", "1", 0, 0, 0}, {"1", "3", "1", 0, 0, 0},
      {"2", "3", "0", 0, 0, 0}, {"0", "3", "2", 0, 0, 0},
  };
  // The loop relies on reset leaving ModoRiepilogo set, since the flag is written only once before
  // it.
  ctx.ws.ModoRiepilogo = true;
  for (const auto& c : cases) {
    ctx.ws.reset();
    set_field(dip, P447, c.p447);
    set_field(dip, P045, c.p045);
    set_field(dip, P160, c.p160);
    ASSERT_TRUE(load());
    const std::string what = std::string("P447 ") + c.p447 + " P045 " + c.p045 + " P160 " + c.p160;
    EXPECT_EQ(ctx.ws.NumDipendenti, c.dipendenti) << what;
    EXPECT_EQ(ctx.ws.NumCollaboratori, c.collaboratori) << what;
    EXPECT_EQ(ctx.ws.NumSoci, c.soci) << what;
  }
}

// Three loads without a reset, two as employees and one as a collaborator, add up the head counts.
// Although P821 is 2, the address is still "VIA ROMA 1", and the P058 amount leaves no trace in
// the summary header.
TEST_F(HeaderLoaderTest, SummaryAddsUpAndFillsOnlyTheCompanySlots) {
  ctx.ws.ModoRiepilogo = true;
  set_field(dip, P821, "2");
  set_field(dit, T533, "VIA DUE 2");
  set_number(dip, P058, 1234.5);
  set_field(dip, P447, "0");
  set_field(dip, P045, "3");
  set_field(dip, P160, "0");
  ASSERT_TRUE(load());
  ASSERT_TRUE(load());
  set_field(dip, P447, "1");
  ASSERT_TRUE(load());

  EXPECT_EQ(ctx.ws.NumDipendenti, 2);
  EXPECT_EQ(ctx.ws.NumCollaboratori, 1);
  EXPECT_EQ(ctx.ws.NumSoci, 0);
  // Starts from slot 1, so slot 0 is not checked; every slot outside the company ones must be
  // empty.
  for (int s = 1; s < static_cast<int>(ctx.ws.TestaCedolino.size()); ++s) {
    std::string expected;
    switch (s) {
      case testa::kRagioneSociale:
        expected = "EDILIZIA BIANCHI E FIGLI DI MARIO S.R.L.";
        break;
      case testa::kCodiceFiscaleDitta:
        expected = "01234567890";
        break;
      case testa::kIndirizzoDitta:
        expected = "VIA ROMA 1";
        break;
      case testa::kComuneDitta:
        expected = "GENOVA";
        break;
      case testa::kCodiciDitta:
        expected = "001 002 0045";
        break;
      case testa::kPeriodo:
        expected = "05/2025";
        break;
      default:
        break;
    }
    EXPECT_EQ(slot(s), expected) << "slot " << s;
  }
  // NomeDip2 stays empty in summary mode, unlike the "LUIGI" of the individual header.
  EXPECT_EQ(ctx.ws.NomeDip2, "");
}

}  // namespace
}  // namespace mbc
