/*
 * Checks the prompts that answer a question without a message box: one for a terminal and one that
 * replays given answers. Both take the same style numbers and return the same answer codes. With
 * no one to ask, the answer follows from the style alone.
 */
#include "common/ui/Prompt.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Prompt, UnattendedAnswersAreTheSafeOnes) {
  struct Case { int style; int answer; };
  const Case cases[] = {{ui::kVbOkOnly, ui::kVbOk}, {ui::kVbYesNo | ui::kVbQuestion, ui::kVbNo},
                        {ui::kVbYesNoCancel, ui::kVbCancel}, {ui::kVbOkCancel, ui::kVbCancel},
                        {ui::kVbRetryCancel, ui::kVbCancel}, {ui::kVbAbortRetryIgnore, ui::kVbAbort}};
  for (const Case& c : cases) EXPECT_EQ(ui::TerminalPrompt::UnattendedAnswer(c.style), c.answer);
}

TEST(Prompt, WithoutATerminalTheQuestionIsLogged) {
  // ctest runs without a terminal on standard input.
  std::string logged;
  ui::TerminalPrompt p([&](const std::string& s) { logged = s; });
  // With a terminal, MsgBox could wait for someone to type.
  if (isatty(0)) GTEST_SKIP() << "standard input is a terminal";
  EXPECT_EQ(p.MsgBox("Convert the database?", ui::kVbYesNo, "Lumitax"), ui::kVbNo);
  EXPECT_EQ(logged, "Lumitax: Convert the database? -> No (no one to ask)");
}

TEST(Prompt, ScriptedAnswersInOrderThenFallback) {
  ui::ScriptedPrompt p({ui::kVbYes});
  EXPECT_EQ(p.MsgBox("a", ui::kVbYesNo, ""), ui::kVbYes);
  // The single scripted answer is used up, so this one comes from the style.
  EXPECT_EQ(p.MsgBox("b", ui::kVbYesNo, "t"), ui::kVbNo);
  ASSERT_EQ(p.asked().size(), 2u);
  EXPECT_EQ(p.asked()[1].title, "t");
}

}  // namespace
