/*
 * Tests for ScriviRigheCorpo, which appends the payslip body to ws.RigaCorrente. The body is the
 * count of lines, then six fields per line, padded with empty groups up to 300. Each line gives
 * its key (with its date, if any), then five amounts in either comma or point decimals, as
 * opts.ChkVirgola chooses. In summary mode a "***" key is written as "ZZZ" in the row. The
 * optional BodyLineTexts cache must always give the same text as formatting afresh.
 */
#include "export/body_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_interaction.h"

namespace mbc {
namespace {

// Builds n bare separators for the padding. Each empty group is six fields, each ended by ';', so
// 297 empty groups are semicolons(1782).
std::string semicolons(long n) {
  return std::string(static_cast<std::size_t>(n), ';');
}

class BodyRowsTest : public ::testing::Test {
 protected:
  BodyRowsTest() : ctx(ui) {}

  // Fields are in aggregate order: the key, six numbers, then the date as DDMMYYYY. The cases show
  // the row writing the first, second, fifth (five decimals), sixth and fourth numbers, in that
  // order, with a zero as an empty field.
  void add(const RigaCorpo& line) { ctx.ws.CorpoCedolino.push_back(line); }

  // Seeds the row with "HEAD;" and checks it survives, so the body must be appended rather than
  // replacing the row; only the appended part is returned.
  std::string body(bool summary, bool comma) {
    ctx.ws.ModoRiepilogo = summary;
    opts.ChkVirgola = comma;
    ctx.ws.RigaCorrente = "HEAD;";
    ScriviRigheCorpo(ctx, opts);
    EXPECT_EQ(ctx.ws.RigaCorrente.rfind("HEAD;", 0), 0u);
    return ctx.ws.RigaCorrente.substr(5);
  }

  test::FakeInteraction ui;
  RunContext ctx;
  ExportOptions opts;
};

// No lines still gives the count field and all 300 empty groups: 1 + 1800 separators, whatever the
// mode or separator.
TEST_F(BodyRowsTest, EmptyBodyIsTheCountAnd300EmptyGroups) {
  EXPECT_EQ(body(false, true), "0;" + semicolons(1800));
  EXPECT_EQ(body(true, false), "0;" + semicolons(1800));
}

TEST_F(BodyRowsTest, TwoItemsAndAnAnnotationLine) {
  add({"001 PAGA BASE         ", 0, 168, 0, 0, 9.5, 798, "01032017"});
  add({"250 TRATT.SINDACALE   ", 12.3, 0, 0, 12.3, 0, 0, ""});
  add({"*** NOTE", 5, 0, 7, 0, 0, 0, ""});
  // Only the decimal mark and the "***" to "ZZZ" key differ between cases; keys are trimmed and a
  // date is appended to the key as DD/MM/YYYY with no separator.
  struct Case {
    bool summary;
    bool comma;
    const char* groups;
  } cases[] = {
      {false, true,
       "001 PAGA BASE01/03/2017;;168,00;9,50000;798,00;;"
       "250 TRATT.SINDACALE;12,30;;;;12,30;"
       "*** NOTE;5,00;;;;;"},
      {false, false,
       "001 PAGA BASE01/03/2017;;168.00;9.50000;798.00;;"
       "250 TRATT.SINDACALE;12.30;;;;12.30;"
       "*** NOTE;5.00;;;;;"},
      {true, true,
       "001 PAGA BASE01/03/2017;;168,00;9,50000;798,00;;"
       "250 TRATT.SINDACALE;12,30;;;;12,30;"
       "ZZZ NOTE;5,00;;;;;"},
  };
  for (const auto& c : cases) {
    // Three groups written, so 297 padding groups follow.
    EXPECT_EQ(body(c.summary, c.comma), "3;" + std::string(c.groups) + semicolons(297 * 6))
        << "summary " << c.summary << ", comma " << c.comma;
  }
}

// The summary key is rewritten in the row only: the next employee's annotation line
// must still find the line it adds up to.
TEST_F(BodyRowsTest, SummaryKeepsTheAnnotationKeyInTheWorkingSet) {
  // Lines are indexed from 1: the single added line is read back at [1], and body_upper_bound() is
  // 1.
  ctx.ws.ModoRiepilogo = true;
  add({"*** NOTE", 5, 0, 0, 0, 0, 0, ""});
  body(true, true);
  EXPECT_EQ(ctx.ws.CorpoCedolino[1].Voce, "*** NOTE");
  // accumulate finds the existing "*** NOTE" line and adds to it, so the count stays 1 and the
  // amount goes from 5 to 7.
  ctx.ws.accumulate(BodyColumn::kImporto, "*** NOTE", 2, 0);
  ASSERT_EQ(ctx.ws.body_upper_bound(), 1);
  EXPECT_EQ(body(true, true), "1;ZZZ NOTE;7,00;;;;;" + semicolons(299 * 6));
}

// Texts kept from row to row: every row of a summary, as lines are added in between,
// change their amounts or dates, and the separator or the kind of row changes, is the
// row formatted afresh.
TEST_F(BodyRowsTest, TextsKeptBetweenRowsChangeWithTheirLines) {
  BodyLineTexts texts;
  auto both = [&](bool summary, bool comma) {
    ctx.ws.ModoRiepilogo = summary;
    opts.ChkVirgola = comma;
    ctx.ws.RigaCorrente.clear();
    // Each row is written with the kept texts into an empty row and must equal a fresh body() of
    // the same lines.
    ScriviRigheCorpo(ctx, opts, &texts);
    const std::string kept = ctx.ws.RigaCorrente;
    EXPECT_EQ(kept, body(summary, comma));
  };
  auto& lines = ctx.ws.CorpoCedolino;
  add({"001 PAGA BASE", 0, 168, 0, 0, 9.5, 798, ""});
  add({"250 TRATT.SINDACALE", 12.3, 0, 0, 12.3, 0, 0, ""});
  add({"*** NOTE", 5, 0, 7, 0, 0, 0, ""});
  both(true, true);
  both(true, true);  // unchanged
  lines.insert(lines.begin() + 2, {"100 STRAORDINARI", 0, 10, 0, 0, 15, 150, ""});
  both(true, true);               // a line in between
  lines[1].Competenze += 798;     // an amount
  lines[2].DataRif = "01032026";  // a date
  both(true, true);
  // -0.0 compares equal to 0.0, so kept texts chosen by value comparison alone would not see this
  // change.
  lines[3].Importo = -0.0;  // 0 with its sign
  both(true, true);
  both(true, false);   // the separator
  both(false, false);  // the kind of row
  lines.erase(lines.begin() + 1);
  both(true, false);
}

TEST_F(BodyRowsTest, AmountsKeepEveryDigit) {
  // 99999999.99 keeps all its digits; 123456.123456 in the five-decimal column is rounded to
  // 123456,12346.
  add({"010 ARRETRATI", 12345678.9, 1234567.5, 0, 99999999.99, 123456.123456, 10000000, ""});
  add({"011 RECUPERO", -1.5, -12, 0, 0, -7.25, 0, ""});
  EXPECT_EQ(body(false, true),
            "2;010 ARRETRATI;12345678,90;1234567,50;123456,12346;10000000,00;99999999,99;"
            "011 RECUPERO;-1,50;-12,00;-7,25000;;;" +
                semicolons(298 * 6));
}

TEST_F(BodyRowsTest, SeparatorsInsideAKeyDoNotAddFields) {
  // Keys are trimmed, and each ';', '\r' and '\n' becomes a space, so "\r\n" gives two spaces and
  // the row keeps six fields per line.
  add({"  099 VOCE;CON\r\nA CAPO  ", 1, 0, 0, 0, 0, 0, ""});
  EXPECT_EQ(body(false, true), "1;099 VOCE CON  A CAPO;1,00;;;;;" + semicolons(299 * 6));
}

// The count is 301 and no padding follows the 301st group, so the row has 1 + 301 × 6 = 1807
// separators.
TEST_F(BodyRowsTest, MoreThan300LinesAreAllWrittenWithoutPadding) {
  for (int i = 1; i <= 301; ++i) add({"V" + std::to_string(i), 0, 0, 0, 0, 0, 0, ""});
  const std::string text = body(false, true);
  EXPECT_EQ(text.rfind("301;V1;;;;;;V2;;;;;;", 0), 0u);
  EXPECT_EQ(text.size() - text.rfind("V301;"), std::string("V301;;;;;;").size());
  EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 1 + 301 * 6);
}

}  // namespace
}  // namespace mbc
