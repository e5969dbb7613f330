#pragma once
// What link detection in a rich text box decides without the window: which runs of a text
// are links, and the opening of a clicked one. Only web and mail addresses open, through the
// desktop's URL handler (xdg-open) with the address as its one argument, never through a shell.

#include <QUrl>

#include <string>
#include <vector>

namespace manager {

struct LinkRange {
  int first = 0;  // character positions, last one past the end
  int last = 0;
};

// The addresses in a text: "http://", "https://", "mailto:" and "www." runs up to a blank,
// a control character or one of < > " ; trailing . , ; : ! ? ) ' are not part of them.
std::vector<LinkRange> FindLinks(const QString& text);

// The address a clicked link opens, its text cut to the 1023 characters the request's buffer
// takes; empty for anything that is not a web or mail address ("www." opens as http).
QUrl LinkTarget(const QString& linkText);

// Opens the link; false when it is refused or the desktop cannot open it.
bool OpenLink(const QString& linkText);

}  // namespace manager
