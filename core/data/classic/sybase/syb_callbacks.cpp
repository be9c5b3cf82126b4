// The message callbacks the library exports for a host that installs them
// on the module's Client-Library context (the module's own connections read
// their messages inline). With no module they return at once.
#include "syb_module.h"

namespace {

std::string Text(const char* text, CS_INT length, size_t room) {
  if (!text || length <= 0) return "";
  return std::string(text, strnlen(text, std::min<size_t>(static_cast<size_t>(length), room)));
}

void LogClient(uint32_t id, const CS_CLIENTMSG* m) {
  GXDSSYBModule* module = GlobalMod;
  if (!module || !m) return;
  const long n = static_cast<long>(m->msgnumber);
  const std::string os = m->osstringlen > 0 ? Text(m->osstring, m->osstringlen, sizeof m->osstring) : "None";
  module->Log(id, 4, (n >> 24) & 0xff, (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff,
              Text(m->msgstring, m->msgstringlen, sizeof m->msgstring), os);
}

}  // namespace

extern "C" {

GX_EXPORT CS_RETCODE clientMessageCb(CS_CONTEXT*, CS_CONNECTION*, CS_CLIENTMSG* message) {
  LogClient(GXM_SYB_CLIENT_CB, message);
  return CS_SUCCEED;
}

GX_EXPORT CS_RETCODE cslibMessageCb(CS_CONTEXT*, CS_CLIENTMSG* message) {
  LogClient(GXM_SYB_CSLIB_CB, message);
  return CS_SUCCEED;
}

GX_EXPORT CS_RETCODE serverMessageCb(CS_CONTEXT*, CS_CONNECTION*, CS_SERVERMSG* m) {
  GXDSSYBModule* module = GlobalMod;
  if (!module || !m || m->msgnumber == 5701) return CS_SUCCEED;  // 5701: the database changed
  module->Log(GXM_SYB_SERVER_CB, 4, static_cast<long>(m->msgnumber), static_cast<long>(m->severity),
              static_cast<long>(m->state), static_cast<long>(m->line), Text(m->svrname, m->svrnlen, sizeof m->svrname),
              Text(m->text, m->textlen, sizeof m->text));
  return CS_SUCCEED;
}

}  // extern "C"
