/*
 * Speaks POP3 over a GXMailLink: Open connects, Begin logs in, and then messages are counted,
 * fetched, deleted and reset until Close sends QUIT. Commands go through CmdPOP, which waits for
 * the status line; multi-line answers are then read by ReadLines or ReadMessage before the next
 * command. A false result has two meanings that callers tell apart with Connected(): still open
 * means the server refused, closed means the dialogue broke. The UIDLs already read live in the
 * mailbox, so they outlast a connection.
 */
#include "pop3_conn.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <new>

#include "gx/ptr.h"
#include "mailbox.h"

namespace {

std::string WithoutLineEnd(const std::string& line) {
  size_t n = line.size();
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  return line.substr(0, n);
}

bool IsDotLine(const std::string& line) { return line == ".\r\n" || line == ".\n"; }

// Reads "3 120" as 3, and gives 0 when no digits lead the text.
unsigned long NumberAtStart(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ') ++p;
  char* end = nullptr;
  const unsigned long n = std::strtoul(p, &end, 10);
  return end == p ? 0 : n;
}

// The text into the list under the key, handed over without another copy
// through the list.
bool Store(IGXValList* list, const std::string& key, const std::string& text) {
  tagGXVAL value{};
  value.vt = GXVT_STR;
  // One byte more for the closing NUL, which c_str() supplies to the copy below.
  value.pstrVal = new (std::nothrow) char[text.size() + 1];
  if (!value.pstrVal) return false;
  std::memcpy(value.pstrVal, text.c_str(), text.size() + 1);
  const HRESULT r = list->SetValByRef(key.c_str(), &value);
  GXVALClear(&value);  // empty when taken over
  return r == GX_OK;
}

}  // namespace

bool GXMailboxConnPOP::CmdPOPResult(std::string* text) {
  std::string line;
  if (m_link.ReadLine(line, kReplyLine) != GXMailLink::Got::Line) {
    Drop();
    return false;
  }
  // "+OK 3 120" leaves "3 120" in *text: the status and one blank are taken off.
  if (line.compare(0, 3, "+OK") == 0) {
    if (text) {
      std::string rest = WithoutLineEnd(line.substr(3));
      *text = rest.empty() || rest[0] != ' ' ? rest : rest.substr(1);
    }
    return true;
  }
  if (line.compare(0, 4, "-ERR") != 0) Drop();  // not a POP3 reply: the dialogue has lost step
  return false;
}

bool GXMailboxConnPOP::CmdPOP(const std::string& command, std::string* text) {
  if (!m_link.Write(command + "\r\n")) {
    Drop();
    return false;
  }
  return CmdPOPResult(text);
}

bool GXMailboxConnPOP::ReadLines(std::vector<std::string>& lines, size_t maxLines) {
  std::string line;
  for (;;) {
    if (m_link.ReadLine(line, kReplyLine) != GXMailLink::Got::Line) break;
    if (IsDotLine(line)) return true;
    // Bounds what a server can make the list hold. The rest of the answer is still unread at this
    // point, so the connection has to be dropped.
    if (lines.size() >= maxLines) break;
    // The server doubles a leading dot so that a line of text cannot pass for the end; one is
    // taken off again.
    if (line.compare(0, 2, "..") == 0) line.erase(0, 1);
    lines.push_back(WithoutLineEnd(line));
  }
  Drop();
  return false;
}

HRESULT GXMailboxConnPOP::Refuse(const char* reason) {
  Drop();
  m_box.Log(GXE_MAILBOX_POP3LOGIN, reason);
  return GXE_MAILBOX_POP3LOGIN;
}

HRESULT GXMailboxConnPOP::Open(uint32_t address, const char* user, const char* password) {
  // A CR or LF in the name or password would end the command early and let the remainder run as
  // another command.
  if (address == 0xFFFFFFFFu || !user || !password || Connected() || !GXMailSafeText(user) ||
      !GXMailSafeText(password)) {
    m_box.Log(GXE_MAILBOX_POP3ARGS);
    return GXE_MAILBOX_POP3ARGS;
  }
  const GXMailSettings& s = m_box.Settings();
  switch (m_link.Connect(address, static_cast<uint16_t>(s.pop3Port), s.timeoutMs)) {
    case GXMailLink::Connected::NoSocket: return GXE_MAILBOX_NOSOCKET;
    case GXMailLink::Connected::No: m_box.Log(GXE_MAILBOX_POP3CONNECT); return GXE_MAILBOX_POP3CONNECT;
    case GXMailLink::Connected::Yes: break;
  }
  return Begin(user, password);
}

HRESULT GXMailboxConnPOP::Begin(const char* user, const char* password) {
  const GXMailSettings& s = m_box.Settings();
  if (!CmdPOPResult()) return Refuse("the greeting");
  // STLS as POP3TLS asks: 0 never, 1 when the server offers it, 2 always.
  // Nothing of the login is sent before the certificate has passed.
  if (s.pop3Tls > 0) {
    bool offered = false;
    std::vector<std::string> capabilities;
    if (CmdPOP("CAPA")) {
      if (!ReadLines(capabilities, 256)) return Refuse("the capability list");
      // Capability names are matched without regard to case, and the whole line must be STLS.
      for (const std::string& c : capabilities) offered = offered || strcasecmp(c.c_str(), "STLS") == 0;
    } else if (!Connected()) {
      // A plain -ERR to CAPA is no failure: the server just lists nothing, and POP3TLS decides
      // below whether the login may go on.
      return Refuse("the capability list");
    }
    if (offered) {
      if (!CmdPOP("STLS")) return Refuse("STLS refused");
      std::string why;
      if (!m_link.StartTls(s.caFile, m_box.ServerNameForTls(), why)) return Refuse(why.c_str());
    } else if (s.pop3Tls >= 2) {
      return Refuse("the server offers no STLS");
    } else {
      m_box.Log(GXMSG_MAILBOX_PLAINLOGIN);
    }
  }
  if (!CmdPOP(std::string("USER ") + user)) return Refuse("USER refused");
  if (!CmdPOP(std::string("PASS ") + password)) return Refuse("the password refused");
  return GX_OK;
}

unsigned long GXMailboxConnPOP::RetrieveCount(bool useLast) {
  std::string text;
  if (useLast && CmdPOP("LAST", &text)) return NumberAtStart(text);
  if (CmdPOP("STAT", &text)) return NumberAtStart(text);
  return 0;
}

bool GXMailboxConnPOP::ReadMessage(std::string& text, size_t sizeHint) {
  const size_t limit = m_box.Settings().maxMessageBytes;
  text.clear();
  try {
    // The hint is the number after "+OK", such as 120 in "+OK 120 octets". It is the server's
    // claim, so it is capped at the limit, and failing to reserve does no harm because the text
    // grows as needed.
    text.reserve((sizeHint < limit ? sizeHint : limit) + 3);
  } catch (const std::bad_alloc&) {
  }
  for (;;) {
    // A line may take what is left of the limit, and the final dot line fits always.
    const size_t start = text.size();
    // start never exceeds limit here, so the subtraction cannot wrap. With a limit of 1024 and
    // 1024 bytes read, 3 remain, just enough for the dot, CR and LF.
    if (m_link.AppendLine(text, limit - start + 3) != GXMailLink::Got::Line) break;
    const size_t length = text.size() - start;
    if (text[start] == '.') {
      if ((length == 3 && text[start + 1] == '\r') || length == 2) {  // the final dot line
        text.resize(start);
        return true;
      }
      if (text[start + 1] == '.') text.erase(start, 1);
    }
    // Checked after un-stuffing, so a message of exactly the limit passes. A longer one costs the
    // connection, as its remainder is unread.
    if (text.size() > limit) break;
  }
  Drop();
  return false;
}

bool GXMailboxConnPOP::NewByUidl(unsigned long count, std::vector<unsigned long>& numbers,
                                 std::vector<std::string>& uidls) {
  std::vector<std::string> lines;
  if (!CmdPOP("UIDL") || !ReadLines(lines, count + 16)) return false;
  const std::set<std::string>& seen = m_box.SeenUidls();
  for (const std::string& l : lines) {
    const size_t space = l.find(' ');
    if (space == std::string::npos) continue;
    const unsigned long n = std::strtoul(l.c_str(), nullptr, 10);
    std::string uidl = l.substr(space + 1);
    // "3 abc" gives number 3 and UIDL "abc". Numbers beyond the STAT count and UIDLs read before
    // are passed over. The two vectors grow together, so an index means the same message in both.
    if (n == 0 || n > count || seen.count(uidl)) continue;
    numbers.push_back(n);
    uidls.push_back(std::move(uidl));
  }
  return true;
}

HRESULT GXMailboxConnPOP::Retrieve(bool onlyNew, bool remove, IGXValList** out) {
  *out = nullptr;
  unsigned long first = 0;
  bool byUidl = false;
  std::string text;
  if (onlyNew) {
    // LAST gives the highest number accessed so far: with LAST 3 and STAT 5, messages 4 and 5 are
    // read.
    if (CmdPOP("LAST", &text)) first = NumberAtStart(text);
    else byUidl = Connected();  // no LAST (it left POP3): the UIDLs not read yet
  }
  unsigned long count = 0;
  if (Connected() && CmdPOP("STAT", &text)) count = NumberAtStart(text);
  if (!Connected()) return GXE_MAILBOX_NOPOP3;
  // Only-new through UIDL lists the numbers to read; otherwise they run
  // from first + 1 to the count, never made into a list of the size a
  // server's reply claims.
  std::vector<unsigned long> numbers;
  std::vector<std::string> uidls;
  if (byUidl) {
    if (!NewByUidl(count, numbers, uidls)) return Connected() ? GX_OK : GXE_MAILBOX_NOPOP3;
  }
  // Guards the unsigned subtraction: a LAST at or above the count gives 0. Success with a null
  // *out then means nothing to read.
  const size_t total = byUidl ? numbers.size() : count > first ? count - first : 0;
  if (total == 0) return GX_OK;

  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (!list) return 0x8024000F;
  HRESULT result = GX_OK;
  size_t read = 0;
  std::string message;  // one buffer for every message
  for (size_t i = 0; i < total; ++i) {
    const std::string n = std::to_string(byUidl ? numbers[i] : first + 1 + i);
    if (CmdPOP("RETR " + n, &text)) {
      // Leaving here also skips the update of the seen UIDLs, so the next only-new retrieval reads
      // these messages again. Deletions already marked lapse too, since a POP3 server carries them
      // out only at QUIT.
      if (!ReadMessage(message, NumberAtStart(text))) return GXE_MAILBOX_NOPOP3;  // nothing given out
      if (!Store(list.get(), n, message)) return 0x8024000F;
    } else if (!Connected()) {
      return GXE_MAILBOX_NOPOP3;
    }
    read = i + 1;
    if (remove && !CmdPOP("DELE " + n)) {
      if (!Connected()) return GXE_MAILBOX_NOPOP3;
      m_box.Log(GXE_MAILBOX_POP3DELETE);
      // What was read so far is still handed out. If DELE 2 is refused, the caller gets this code
      // together with a list holding messages 1 and 2.
      result = GXE_MAILBOX_POP3DELETE;
      break;
    }
  }
  if (byUidl) m_box.SeenUidls().insert(uidls.begin(), uidls.begin() + static_cast<long>(read));
  *out = list.detach();
  return result;
}

HRESULT GXMailboxConnPOP::Reset() {
  // RSET takes back the deletion marks of this session; it does not touch the UIDLs remembered as
  // seen.
  if (CmdPOP("RSET")) return GX_OK;
  m_box.Log(GXE_MAILBOX_POP3RESET);
  return GXE_MAILBOX_POP3RESET;
}

HRESULT GXMailboxConnPOP::Close() {
  if (!Connected()) return GX_OK;
  // QUIT is what makes the server remove the messages marked by DELE, so a failure here can mean
  // they are still there.
  const bool ok = CmdPOP("QUIT");
  Drop();
  if (ok) return GX_OK;
  m_box.Log(GXE_MAILBOX_POP3QUIT);
  return GXE_MAILBOX_POP3QUIT;
}

void GXMailboxConnPOP::Adopt(int fd) { m_link.Adopt(fd, m_box.Settings().timeoutMs); }
