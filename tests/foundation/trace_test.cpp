/*
 * Checks the ring of procedure names behind the error report and the text of run-time errors. A
 * ProcedureTrace keeps ten slots, and index() names the slot holding the newest entry. The report
 * test drives GESTIONEERRORE through a Runtime on a FakeInteraction, which records every box
 * shown. It checks that the report lists the ring oldest first, shows two boxes and then ends the
 * program by throwing ProgramEnd.
 */
#include <gtest/gtest.h>

#include "foundation/errors.h"
#include "foundation/runtime.h"
#include "support/fake_interaction.h"

namespace mbc {
namespace {

// Only a name equal to the newest entry is folded. MAIN, MAIN stays at slot 1, FAIOPEN moves to 2,
// and MAIN again moves to 3.
TEST(ProcedureTrace, RepeatedNameTakesOneSlot) {
  ProcedureTrace t;
  t.push("MAIN");
  t.push("MAIN");
  EXPECT_EQ(t.index(), 1);
  t.push("FAIOPEN");
  t.push("MAIN");
  EXPECT_EQ(t.index(), 3);
}

// P1 to P10 fill slots 1 to 10 and P11 overwrites slot 1. Listing then starts at the slot after
// the index, so it runs from P2 to P11.
TEST(ProcedureTrace, EleventhNameWrapsToSlotOne) {
  ProcedureTrace t;
  for (int i = 1; i <= 11; ++i) t.push("P" + std::to_string(i));
  EXPECT_EQ(t.index(), 1);
  EXPECT_EQ(t.slot(1), "P11");
  const auto listed = t.oldest_first();
  EXPECT_EQ(listed.front(), "P2");
  EXPECT_EQ(listed.back(), "P11");
}

TEST(ErrorReport, ListsTheRingOldestFirstAndEndsTheProgram) {
  test::FakeInteraction ui;
  Runtime rt(ui);
  rt.push("MAIN");
  try {
    GESTIONEERRORE(rt, 59, std::string(error_description(59)));
    FAIL() << "the report must end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  // The first box holds the error and the ring, the second the recovery instructions.
  ASSERT_EQ(ui.shown.size(), 2u);
  std::string expected = "Errore 59 Lunghezza del record non valida\r\n";
  for (int i = 0; i < 9; ++i) expected += "\r\n";  // nine empty slots, then the newest
  expected += "MAIN\r\n";
  EXPECT_EQ(ui.shown[0].text, expected);
  EXPECT_EQ(ui.shown[0].style, kStyleCritical);
  EXPECT_EQ(ui.shown[0].title, "Verdemar MBCEDOXLS");
  EXPECT_EQ(ui.shown[1].text,
            "CHIUDERE TUTTE LE APPLICAZIONI DELLA TASK\r\nLANCIARE RIPRISTINO TASK");
  EXPECT_EQ(ui.shown[1].style, kStyleInformation);
  EXPECT_EQ(ui.shown[1].title, "Verdemar");
  // The index is still 1 after the report, so the report added no slot of its own.
  EXPECT_EQ(rt.trace.index(), 1);
}

TEST(RunTimeErrorText, DescriptionCarriesTheDetail) {
  // The detail is put in parentheses after the standard text for number 53.
  RunTimeError e(kErrFileNotFound, "/x/VDBASE.DAT");
  EXPECT_EQ(e.number(), 53);
  EXPECT_EQ(e.description(), "Impossibile trovare il file (/x/VDBASE.DAT)");
}

}  // namespace
}  // namespace mbc
