#include "manager/shell/mURLDetect.h"

#include <QProcess>
#include <QStandardPaths>

namespace manager {
namespace {

constexpr qsizetype kLinkBuffer = 1024;  // characters, the terminating NUL included

const QString kSchemes[] = {"http://", "https://", "mailto:", "www."};

bool Ends(QChar c) {
  return c.isSpace() || c.unicode() < 0x20 || c == u'<' || c == u'>' || c == u'"';
}

bool Trailing(QChar c) {
  return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u')' ||
         c == u'\'';
}

qsizetype SchemeAt(const QString& text, qsizetype i) {
  // A scheme starts a word only.
  if (i > 0 && (text[i - 1].isLetterOrNumber() || text[i - 1] == u'.' || text[i - 1] == u'/'))
    return 0;
  for (const QString& s : kSchemes)
    if (text.mid(i, s.size()).compare(s, Qt::CaseInsensitive) == 0) return s.size();
  return 0;
}

}  // namespace

std::vector<LinkRange> FindLinks(const QString& text) {
  std::vector<LinkRange> out;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype scheme = SchemeAt(text, i);
    if (scheme == 0) {
      ++i;
      continue;
    }
    qsizetype end = i + scheme;
    while (end < text.size() && !Ends(text[end])) ++end;
    qsizetype last = end;
    while (last > i + scheme && Trailing(text[last - 1])) --last;
    if (last > i + scheme) out.push_back({static_cast<int>(i), static_cast<int>(last)});
    i = end;
  }
  return out;
}

QUrl LinkTarget(const QString& linkText) {
  const QString text = linkText.left(kLinkBuffer - 1);
  QString address = text;
  if (address.startsWith("www.", Qt::CaseInsensitive)) address = "http://" + address;
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme == "http" || scheme == "https") return url.host().isEmpty() ? QUrl() : url;
  if (scheme == "mailto") return url.path().isEmpty() ? QUrl() : url;
  return {};
}

bool OpenLink(const QString& linkText) {
  const QUrl url = LinkTarget(linkText);
  if (!url.isValid()) return false;
  // The desktop's handler straight, so every platform plugin (offscreen too) opens the same way.
  const QString opener = QStandardPaths::findExecutable("xdg-open");
  return !opener.isEmpty() && QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

}  // namespace manager
