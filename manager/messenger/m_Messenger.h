#pragma once
// Pop-up messages to units: the datagram of sender, target and message written into the
// messenger mailslot of one computer, or of every computer ("*").

#include <string>

namespace messenger {

// The texts passed to SendMailslotMessage, in this order.
struct MessageRecord {
  std::string sender;
  std::string target;
  std::string message;
};

inline constexpr const char* kNothingToDo = "No message specified; nothing to do.";
inline constexpr const char* kSent = "The message was successfully sent.";
inline constexpr const char* kShortWrite = "Message sent but bytes written <> message size.";
inline constexpr const char* kWriteError = "Error writing the message.";
inline constexpr const char* kDefaultSender = "Mailslot System Message";

// æ ø å Æ Ø Å replaced by the characters of the 8-bit code page that carry their bytes in
// the OEM code page, so that the messenger's console shows them.
std::string ToOemLetters(const std::string& text);

// The datagram's bytes: sender, 0, target, 0, message, 0, 0; the texts in Windows-1252.
std::string MessageDatagram(const MessageRecord& record);

// Sends the record (an empty target: every unit; an empty sender: kDefaultSender) and says
// how it went, in one of the texts above.
std::string SendMailslotMessage(const MessageRecord& record);

}  // namespace messenger
