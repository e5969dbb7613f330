/*
 * Turns a sender, target and message into one zero-separated datagram and writes it to the
 * target's messenger mailslot in a single write. SendMailslotMessage fills in an empty sender or
 * target before MessageDatagram lays out the bytes. ToOemLetters stands apart, so a caller that
 * wants its substitution applies it to the text first.
 */
#include "manager/messenger/m_Messenger.h"

#include <cstddef>

#include "base/text/Cp1252.h"
#include "platform/mailslot/Mailslot.h"

namespace messenger {

std::string ToOemLetters(const std::string& text) {
  // The code page 850 byte of each letter, as the Windows-1252 character of that byte.
  static const struct {
    char32_t letter;
    unsigned char oem;
  } kLetters[] = {{U'æ', 0x91}, {U'ø', 0x9B}, {U'å', 0x86},
                  {U'Æ', 0x92}, {U'Ø', 0x9D}, {U'Å', 0x8F}};
  std::u32string chars = text::Utf8ToU32(text);
  for (const auto& l : kLetters)
    for (char32_t& c : chars)
      if (c == l.letter) c = text::Cp1252ToCodePoint(l.oem);
  return text::U32ToUtf8(chars);
}

std::string MessageDatagram(const MessageRecord& record) {
  std::string out = text::Utf8ToCp1252(record.sender);
  // Appended as a char, because the literal "\0" would add nothing.
  out += '\0';
  out += text::Utf8ToCp1252(record.target);
  out += '\0';
  out += text::Utf8ToCp1252(record.message);
  out.append(2, '\0');
  return out;
}

std::string SendMailslotMessage(const MessageRecord& record) {
  if (record.message.empty()) return kNothingToDo;
  MessageRecord r = record;
  if (r.target.empty()) r.target = "*";
  if (r.sender.empty()) r.sender = kDefaultSender;
  const std::string datagram = MessageDatagram(r);
  mailslot::MailslotFile slot;
  if (!slot.Open("\\\\" + r.target + "\\mailslot\\messngr")) return kWriteError;
  std::size_t written = 0;
  const bool ok = slot.Write(datagram, &written);
  slot.Close();
  if (!ok) return kWriteError;
  // Both sizes count bytes: sender "A", target "B" and message "Hi" make 1+1+1+1+2+2 = 8.
  return written == datagram.size() ? kSent : kShortWrite;
}

}  // namespace messenger
