// GXMailboxConnPOP: the POP3 dialogue of a mailbox (RFC 1939, with STLS
// from RFC 2595). Commands end with CR LF; every reply is read whole, and a
// reply that cannot be read (too long, cut off, late, not a POP3 reply)
// closes the connection, so that nothing half-read is taken for the next one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/value.h"
#include "mail_link.h"

class GXMailbox;

class GXMailboxConnPOP {
 public:
  explicit GXMailboxConnPOP(GXMailbox& box) : m_box(box) {}

  // Connects, reads the greeting, goes under TLS as POP3TLS says and logs
  // in: 0, or the code (logged).
  HRESULT Open(uint32_t address, const char* user, const char* password);
  // The dialogue of Open after the connect, on a connection handed over
  // with Adopt (the fuzz target's way in).
  HRESULT Begin(const char* user, const char* password);
  void Adopt(int fd);
  bool Connected() const { return m_link.IsOpen(); }

  // Sends one command and reads its reply: true when it is "+OK"; *text
  // (when given) is what follows "+OK", without the line end.
  bool CmdPOP(const std::string& command, std::string* text = nullptr);
  // The reply alone (the greeting).
  bool CmdPOPResult(std::string* text = nullptr);

  // With useLast, the LAST number when the server answers it; else the
  // STAT count; 0 when the dialogue fails.
  unsigned long RetrieveCount(bool useLast);
  HRESULT Retrieve(bool onlyNew, bool remove, IGXValList** out);
  HRESULT Reset();
  // QUIT; the connection is closed in any case.
  HRESULT Close();

 private:
  static constexpr size_t kReplyLine = 512;  // the longest reply line, with its CR LF
  HRESULT Refuse(const char* reason);        // closes, logs the login failure
  // The lines of a multi-line answer, un-stuffed, without the final dot line.
  bool ReadLines(std::vector<std::string>& lines, size_t maxLines);
  // A message's text after a positive RETR, to its final dot line.
  bool ReadMessage(std::string& text, size_t sizeHint);
  // The message numbers to read and, for only-new through UIDL, their UIDLs.
  bool NewByUidl(unsigned long count, std::vector<unsigned long>& numbers, std::vector<std::string>& uidls);
  void Drop() { m_link.Close(); }

  GXMailbox& m_box;
  GXMailLink m_link;
};
