/*
 * Runs the client side of an SMTP session over one link. Open connects and hands over to Begin,
 * which takes the greeting and says HELO; Send then carries one mail per call until Close.
 * Commands pass through CmdSMTP, which writes a line and lets CmdSMTPResult read the answer. Both
 * give 0 for a refusal as well as for a broken dialogue; only the second closes the link, so
 * Connected() tells them apart.
 */
#include "smtp_conn.h"

#include <cstring>

#include "mailbox.h"

namespace {

bool IsPositive(int code) { return code == 220 || code == 221 || code == 250 || code == 251 || code == 354; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An address as it may stand between angle brackets.
bool SafeAddress(const char* address) {
  return address && GXMailSafeText(address) && !std::strpbrk(address, "<>");
}

}  // namespace

std::string GXMailDataText(const char* text) {
  std::string out;
  const size_t n = text ? std::strlen(text) : 0;
  // A guess at the room for added CRs and dots; a text that needs more only costs a reallocation.
  out.reserve(n + n / 32 + 8);
  bool lineStart = true;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      // A CR LF pair counts as one line end; without the skip its LF would add an empty line.
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      lineStart = true;
      continue;
    }
    if (lineStart && c == '.') out += '.';
    out += c;
    lineStart = false;
  }
  // "one" needs this line end so that the final dot stands alone on its line; an empty text starts
  // at a line start and becomes just the dot line.
  if (!lineStart) out += "\r\n";
  out += ".\r\n";
  return out;
}

int GXMailboxConnSMTP::CmdSMTPResult(std::string* text) {
  std::string line;
  for (int lines = 0; lines < kReplyLines; ++lines) {
    if (m_link.ReadLine(line, kReplyLine) != GXMailLink::Got::Line) break;
    // "250-first", ..., "250 last": three digits, then '-' on every line but the last.
    if (line.size() < 4 || !IsDigit(line[0]) || !IsDigit(line[1]) || !IsDigit(line[2])) break;
    const char separator = line[3];
    if (separator == '-') continue;
    // A bare code is accepted too: in "250\r\n" the fourth character is the CR.
    if (separator != ' ' && separator != '\r' && separator != '\n') break;
    const int code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (text) {
      // For "250 ok\r\n" end goes from 8 to 6 and the text is the two characters from index 4; for
      // "250\r\n" it stops at 3 and the text is empty.
      size_t end = line.size();
      while (end > 3 && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
      *text = end > 4 ? line.substr(4, end - 4) : std::string();
    }
    return IsPositive(code) ? code : 0;
  }
  Drop();  // not a reply of SMTP, or one that never ends: the dialogue has lost step
  return 0;
}

int GXMailboxConnSMTP::CmdSMTP(const std::string& command, std::string* text) {
  if (!m_link.Write(command + "\r\n")) {
    Drop();
    return 0;
  }
  return CmdSMTPResult(text);
}

HRESULT GXMailboxConnSMTP::Fail(HRESULT code) {
  m_box.Log(code);
  return code;
}

HRESULT GXMailboxConnSMTP::Open(uint32_t address, const std::string& localHost) {
  if (address == 0xFFFFFFFFu || localHost.empty() || Connected() || !GXMailSafeText(localHost))
    return Fail(GXE_MAILBOX_SMTPARGS);
  const GXMailSettings& s = m_box.Settings();
  switch (m_link.Connect(address, static_cast<uint16_t>(s.smtpPort), s.timeoutMs)) {
    case GXMailLink::Connected::NoSocket: return GXE_MAILBOX_NOSOCKET;
    case GXMailLink::Connected::No: return Fail(GXE_MAILBOX_SMTPCONNECT);
    case GXMailLink::Connected::Yes: break;
  }
  return Begin(localHost);
}

HRESULT GXMailboxConnSMTP::Begin(const std::string& localHost) {
  m_inTransaction = false;
  // The greeting must be exactly 220, as other positive codes would pass a plain test for
  // non-zero. A refused greeting skips HELO.
  if (CmdSMTPResult() == 220 && CmdSMTP("HELO " + localHost)) return GX_OK;
  if (Connected()) CmdSMTP("QUIT");
  Drop();
  return Fail(GXE_MAILBOX_SMTPHELO);
}

HRESULT GXMailboxConnSMTP::Send(char** recipients, const char* sender, const char* text) {
  if (!recipients || !text || !SafeAddress(sender)) return Fail(GXE_MAILBOX_SENDARGS);
  // All recipients are checked before the first write, so a bad one at the end of the list cannot
  // leave a mail half begun.
  for (char** r = recipients; *r; ++r)
    if (!SafeAddress(*r)) return Fail(GXE_MAILBOX_SENDARGS);
  // A mail refused half-way left its transaction open on the server.
  if (m_inTransaction && !CmdSMTP("RSET")) return Fail(GXE_MAILBOX_SENDER);
  // Set before MAIL FROM, so that every failure from here on makes the next Send start with RSET.
  m_inTransaction = true;
  if (!CmdSMTP(std::string("MAIL FROM:<") + sender + ">")) return Fail(GXE_MAILBOX_SENDER);
  for (char** r = recipients; *r; ++r)
    if (!CmdSMTP(std::string("RCPT TO:<") + *r + ">")) return Fail(GXE_MAILBOX_RECIPIENT);
  // Only 354 invites the text; a 250 here is positive but no leave to send it.
  if (CmdSMTP("DATA") != 354) return Fail(GXE_MAILBOX_RECIPIENT);
  if (!m_link.Write(GXMailDataText(text))) {
    // Part of the text may be out already, so no further command could be told from it.
    Drop();
    return Fail(GXE_MAILBOX_MESSAGE);
  }
  if (!CmdSMTPResult()) return Fail(GXE_MAILBOX_MESSAGE);
  m_inTransaction = false;
  return GX_OK;
}

HRESULT GXMailboxConnSMTP::Close() {
  if (!Connected()) return GX_OK;
  const int code = CmdSMTP("QUIT");
  Drop();
  return code == 221 ? GX_OK : Fail(GXE_MAILBOX_SMTPQUIT);
}

void GXMailboxConnSMTP::Adopt(int fd) { m_link.Adopt(fd, m_box.Settings().timeoutMs); }
