#include "updater/window/WindowPrompt.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace updalink {

int WindowPrompt::MsgBox(const std::string& text, int style, const std::string& title) {
  const bool yesNo = (style & 7) == ui::kVbYesNo;
  if (const char* log = std::getenv("ZENVOLTA_PROMPT_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%d|%s|%s\n", style, title.c_str(), text.c_str());
      std::fclose(f);
    }
    const char* answer = std::getenv("ZENVOLTA_PROMPT_ANSWER");
    if (answer && *answer) return std::atoi(answer);
    return ui::TerminalPrompt::UnattendedAnswer(style);
  }
  const QString t = QString::fromStdString(title), s = QString::fromStdString(text);
  if (yesNo) {
    QMessageBox box(QMessageBox::Question, t, s, QMessageBox::Yes | QMessageBox::No);
    if (style & 4096) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes ? ui::kVbYes : ui::kVbNo;
  }
  QMessageBox::information(nullptr, t, s);
  return ui::kVbOk;
}

}  // namespace updalink
