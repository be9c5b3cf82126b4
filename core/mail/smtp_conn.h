// GXMailboxConnSMTP: the SMTP dialogue of a mailbox (RFC 5321). Commands
// end with CR LF; every line of a reply is read and the last one judged; a
// reply that cannot be read closes the connection.
#pragma once

#include <cstdint>
#include <string>

#include "gx/types.h"
#include "mail_link.h"

class GXMailbox;

// The text as it goes after DATA: CR LF line ends (a lone CR or LF becomes
// CR LF), a dot doubled at the start of a line, a last line end added when
// missing, and the final dot line.
std::string GXMailDataText(const char* text);

class GXMailboxConnSMTP {
 public:
  explicit GXMailboxConnSMTP(GXMailbox& box) : m_box(box) {}

  // Connects, reads the greeting and says HELO: 0, or the code (logged).
  HRESULT Open(uint32_t address, const std::string& localHost);
  // The dialogue of Open after the connect, on a connection handed over
  // with Adopt (the fuzz target's way in).
  HRESULT Begin(const std::string& localHost);
  void Adopt(int fd);
  bool Connected() const { return m_link.IsOpen(); }

  // Sends one command and reads the whole reply: its code when the reply is
  // positive (220, 221, 250, 251, 354), else 0; *text (when given) is the
  // last line without its code and line end.
  int CmdSMTP(const std::string& command, std::string* text = nullptr);
  // The reply alone (the greeting).
  int CmdSMTPResult(std::string* text = nullptr);

  // One mail: nothing is sent when a recipient or the sender holds CR, LF,
  // '<' or '>'.
  HRESULT Send(char** recipients, const char* sender, const char* text);
  // QUIT; the connection is closed in any case.
  HRESULT Close();

 private:
  static constexpr size_t kReplyLine = 512;  // the longest reply line, with its CR LF
  static constexpr int kReplyLines = 100;    // the most lines one reply may have
  HRESULT Fail(HRESULT code);
  void Drop() { m_link.Close(); }

  GXMailbox& m_box;
  GXMailLink m_link;
  bool m_inTransaction = false;  // a mail was begun and not finished: RSET before the next
};
