/*
 * Turns the messages Client-Library has queued on a connection into log records and entries of an
 * error chain, and condenses them into one number for the caller. It asks ct_diag for the counts,
 * walks the client messages and then the server's, and clears the queue at the end. The queue
 * belongs to the connection, so the call must come before other work on it adds messages.
 */
#include "syb2_error.h"

#include <cstring>
#include <string>

#include "gx/eventlog.h"
#include "gx/log_args.h"
#include "syb2_module.h"

namespace {

// The message fields are fixed arrays, so the scan stops at the field's size even if no terminator
// is found.
std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

bool SkippedClient(long number) { return number == 55 || number == 155 || number == 171; }
bool SkippedServer(long number) { return number == 5701 || number == 5703 || number == 5704; }

}  // namespace

long DSSYBLogError(GXSYB2Module* module, CS_CONNECTION* connection, const char* label, GXJDBCDataError* error) {
  if (!module) return 4;
  const std::string what = label ? label : "";
  GXPtr<IGXEventLog> log = module->EventLog();
  IGXMsgDB* db = module->MsgDB();
  auto record = [&](const std::string& text, unsigned long kind, long code) {
    GXLogMsg(log.get(), db, GXM_SYB2_RECORD, kind == 2 ? 4 : 1, 1, text);
    if (error) error->SetNextError(kind, nullptr, text.c_str(), code);
  };
  if (!connection) {
    record(GXMsgText(db, GXM_SYB2_RECORD, what), 2, 0);
    return 0;
  }
  CS_INT count = 0;
  // If the count cannot be read, one pass is still made, so the failure is not dropped without a
  // look at the queue.
  if (ct_diag(connection, CS_STATUS, CS_ALLMSG_TYPE, CS_UNUSED, &count) != CS_SUCCEED) count = 1;
  CS_INT clients = 0;
  if (ct_diag(connection, CS_STATUS, CS_CLIENTMSG_TYPE, CS_UNUSED, &clients) != CS_SUCCEED) clients = 0;
  long last = 0;
  bool dead = false;
  // The client messages are numbered first, then the server's, each in
  // its own kind.
  for (CS_INT i = 1; i <= count; ++i) {
    // With count 3 and clients 2, i = 1 and 2 read client messages and i = 3 reads server message
    // 1.
    const bool client = i <= clients;
    if (client) {
      CS_CLIENTMSG m{};
      if (ct_diag(connection, CS_GET, CS_CLIENTMSG_TYPE, i, &m) != CS_SUCCEED) {
        record(GXMsgText(db, GXM_SYB2_NOTEXT), 2, 0);
        continue;
      }
      const long n = static_cast<long>(m.msgnumber);
      // The number packs layer, origin, severity and message number, one byte each: 0x010102A7
      // gives 1, 1, 2 and 167, a dead connection. `last` is set before the skip test, so a skipped
      // message can still be the return value.
      last = n & 0xff;
      dead = dead || last == GX_SYB2_CONNECTION_DEAD;
      if (SkippedClient(last)) continue;
      const long severity = (n >> 8) & 0xff;
      const std::string os = m.osstringlen > 0 ? Bounded(m.osstring, sizeof m.osstring) : "None";
      const std::string text = what + ": " +
                               GXMsgText(db, GXM_SYB2_CLIENTMSG, (n >> 24) & 0xff, (n >> 16) & 0xff, severity, last,
                                         Bounded(m.msgstring, sizeof m.msgstring), os);
      // Severity 0 is informational and recorded as kind 1.
      record(text, severity > 0 ? 2 : 1, last);
    } else {
      CS_SERVERMSG m{};
      if (ct_diag(connection, CS_GET, CS_SERVERMSG_TYPE, i - clients, &m) != CS_SUCCEED) {
        record(GXMsgText(db, GXM_SYB2_NOTEXT), 2, 0);
        continue;
      }
      last = static_cast<long>(m.msgnumber);
      if (SkippedServer(last)) continue;
      const std::string text =
          what + ": " +
          GXMsgText(db, GXM_SYB2_SERVERMSG, last, static_cast<long>(m.severity), static_cast<long>(m.state),
                    static_cast<long>(m.line), Bounded(m.svrname, sizeof m.svrname), Bounded(m.text, sizeof m.text));
      record(text, 2, last);
    }
  }
  // Without this the next failure on the connection would report the same messages again.
  ct_diag(connection, CS_CLEAR, CS_ALLMSG_TYPE, CS_UNUSED, nullptr);
  // A lost connection is what the caller must learn, whatever
  // informational messages of earlier commands were still queued after it.
  return dead ? GX_SYB2_CONNECTION_DEAD : last;
}
