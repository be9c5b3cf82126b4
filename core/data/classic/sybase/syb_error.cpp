/*
 * Turns the messages ct_diag has queued on a connection into log records, one error object and a
 * summary for the caller. Client messages are read before server messages, so when both kinds
 * exist the last server message decides the stored code and text. The queue is cleared only after
 * reading, and the returned counts let OpenConnection tell a refused login from a failure on the
 * client's side.
 */
#include "syb_error.h"

#include <cstring>

#include "syb_module.h"

GXSYBDiag DSSYBLogError(GXDSSYBModule* module, CS_CONNECTION* connection, const char* context, GXDSSYBError* error) {
  GXSYBDiag diag;
  const std::string what = context ? context : "";
  // Without a connection there is no queue to read, so the context alone becomes the text, under
  // code 0.
  if (!connection) {
    if (module) module->Log(GXM_SYB_SERVER, 2, what);
    diag.lastText = what;
    if (error) error->SetErrorMessage(0, what.c_str(), static_cast<unsigned long>(what.size()));
    return diag;
  }
  long lastCode = 0;
  CS_INT count = 0;
  // A failed status call counts as one message, so that when neither kind is found the record for
  // an unclassified message is still written below.
  if (ct_diag(connection, CS_STATUS, CS_ALLMSG_TYPE, CS_UNUSED, &count) != CS_SUCCEED) count = 1;
  // Client messages first, then the server's: each numbered in its own kind.
  CS_INT clients = 0, servers = 0;
  ct_diag(connection, CS_STATUS, CS_CLIENTMSG_TYPE, CS_UNUSED, &clients);
  ct_diag(connection, CS_STATUS, CS_SERVERMSG_TYPE, CS_UNUSED, &servers);
  for (CS_INT i = 1; i <= clients; ++i) {
    CS_CLIENTMSG m{};
    if (ct_diag(connection, CS_GET, CS_CLIENTMSG_TYPE, i, &m) != CS_SUCCEED) break;
    // The number packs four bytes: 0x04020105 gives LAYER=4, ORIGIN = 2, SEVERITY = 1, NUMBER = 5,
    // and the low byte alone becomes the error code.
    const long n = static_cast<long>(m.msgnumber);
    const std::string os = m.osstringlen > 0 ? std::string(m.osstring, strnlen(m.osstring, sizeof m.osstring)) : "None";
    const std::string text = what + ": Sybase Client message number : LAYER=" + std::to_string((n >> 24) & 0xff) +
                             ", ORIGIN = " + std::to_string((n >> 16) & 0xff) + ", SEVERITY = " +
                             std::to_string((n >> 8) & 0xff) + ", NUMBER = " + std::to_string(n & 0xff) +
                             ", Message String= " + std::string(m.msgstring, strnlen(m.msgstring, sizeof m.msgstring)) +
                             ", OS Error = " + os;
    if (module) module->Log(GXM_SYB_SERVER, 2, text);
    ++diag.clientMessages;
    diag.lastText = text;
    lastCode = n & 0xff;
  }
  for (CS_INT i = 1; i <= servers; ++i) {
    CS_SERVERMSG m{};
    if (ct_diag(connection, CS_GET, CS_SERVERMSG_TYPE, i, &m) != CS_SUCCEED) break;
    const std::string name = m.svrnlen > 0 ? std::string(m.svrname, strnlen(m.svrname, sizeof m.svrname)) : "";
    const std::string text = what + ": Sybase Server Error: Error Number " + std::to_string(m.msgnumber) +
                             ", Error Severity " + std::to_string(m.severity) + ", Line " + std::to_string(m.line) +
                             ", Servername " + name + ", Error text " +
                             std::string(m.text, strnlen(m.text, sizeof m.text));
    if (module) module->Log(GXM_SYB_SERVER, 2, text);
    ++diag.serverMessages;
    diag.lastServerNumber = static_cast<long>(m.msgnumber);
    diag.lastText = text;
    lastCode = static_cast<int16_t>(m.msgnumber);
  }
  // With 3 messages in all but 1 from the client and 1 from the server, this adds a single record.
  if (count > clients + servers && module) module->Log(GXM_SYB_CLIENT, 2);
  // Messages stay queued until cleared; left here, they would be reported again with the next
  // failure.
  ct_diag(connection, CS_CLEAR, CS_ALLMSG_TYPE, CS_UNUSED, nullptr);
  const bool none = diag.clientMessages + diag.serverMessages == 0;
  if (none) diag.lastText = what;
  // A call that found no messages leaves the ones an earlier call of the
  // same failure stored.
  if (error && (!none || !error->HasCode()))
    error->SetErrorMessage(lastCode, diag.lastText.c_str(),
                           static_cast<unsigned long>(diag.lastText.size()));
  return diag;
}
