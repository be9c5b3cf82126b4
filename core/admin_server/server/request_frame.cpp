#include "request_frame.h"

#include <algorithm>

#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "gx/gds.h"
#include "forwarding.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {

std::string ClientState::Name() const { return DottedAddress(address) + ":" + std::to_string(port); }

const std::vector<Command>& CommandIndex() {
  static const std::vector<Command> index = {
      {10, "LOGIN", kRightNone, HandleLogin},
      {20, "LOGOUT", kRightNone, HandleLogout},
      {30, "ENUMTES", kRightAdmin, HandleEnumTES},
      {40, "RUNSTATUSTES", kRightAdmin, HandleRunStatusTES},
      {50, "REINITTES", kRightAdmin, HandleReinitTES},
      {60, "ENUMENG", kRightAdmin, HandleEnumEng},
      {70, "RUNSTATUSENG", kRightAdmin, HandleRunStatusEng},
      {71, "ADDENG", kRightAdmin, HandleAddEng},
      {72, "REMOVEENG", kRightAdmin, HandleRemoveEng},
      {80, "REINITENG", kRightAdmin, HandleReinitEng},
      {90, "ENUMCRASHES", kRightAdmin, HandleEnumCrashes},
      {91, "SETNOTIFY", kRightAdmin, HandleSetNotify},
      {92, "GETNOTIFY", kRightAdmin, HandleGetNotify},
      {93, "SETNOTIFYSCRIPT", kRightAdmin, HandleSetNotify},
      {100, "SETPARAMS", kRightAdmin, HandleSetParams},
      {110, "GETPARAMS", kRightAdmin, HandleOneEngine},
      {120, "MODCMD", kRightAdmin, HandleSetParams},
      {130, "MODCMDSHORT", kRightAdmin, HandleOneEngine},
      {140, "GETSTATS", kRightAdmin, HandleSeveralEngines},
      {150, "SPECCMD", kRightAdmin, HandleSeveralEngines},
      {151, "SPECCMDEXT", kRightAdmin, HandleSeveralEngines},
      {160, "MODCMDIDS", kRightAdmin, HandleOneEngine},
      {170, "MODCMDWORD", kRightAdmin, HandleOneEngine},
      {190, "REGISTER", kRightEither, HandleRegister},
      {191, "REGPROJECT", kRightEither, HandleRegProject},
      {192, "LISTPROJECTS", kRightEither, HandleListProjects},
      {193, "REGISTERGUID", kRightEither, HandleRegisterGuid},
      {200, "DELETEFILES", kRightEither, HandleDeleteFiles},
      {210, "CHECKFILES", kRightEither, HandleCheckFiles},
      {211, "GETFILESIZE", kRightEither, HandleGetFileSize},
      {220, "PUTFILE", kRightEither, HandlePutFile},
      {221, "GETFILE", kRightEither, HandleGetFile},
      {225, "PUTTEXTFILE", kRightEither, HandlePutTextFile},
      {226, "GETTEXTFILE", kRightEither, HandleGetTextFile},
      {250, "MSETPARAMS", kRightAdmin, HandleMSetParams},
      {260, "MGETPARAMS", kRightAdmin, HandleMGetParams},
      {270, "DEPLOY", kRightEither, HandleDeploy},
      {280, "GETJARPATH", kRightEither, HandleGetJarPath},
      {290, "SETJARPATH", kRightEither, HandleSetJarPath},
      {300, "LISTJARS", kRightEither, HandleListJars},
      {310, "DEPLOYSTATUS", kRightEither, HandleDeployStatus},
      {320, "DEPLOYRESULT", kRightEither, HandleDeployStatus},
      {400, "GETPLATFORM", kRightAdmin, HandleGetPlatform},
      {500, "GETLDAP", kRightAdmin, HandleGetLdap},
      {501, "SETLDAP", kRightAdmin, HandleSetLdap},
  };
  return index;
}

namespace {

const Command* Find(uint16_t number) {
  const std::vector<Command>& index = CommandIndex();
  auto it = std::lower_bound(index.begin(), index.end(), number,
                             [](const Command& c, uint16_t n) { return c.number < n; });
  return it != index.end() && it->number == number ? &*it : nullptr;
}

}  // namespace

const char* CommandName(uint16_t number) {
  const Command* command = Find(number);
  return command ? command->name : GXMapAdminCmdToStr(number);
}

void Request::Reply(uint8_t status, std::string_view text, const std::vector<uint8_t>& data) {
  if (m_replied) return;
  m_replied = true;
  // The text is copied as it stands (never a format), cut to 255.
  std::string cut(text.substr(0, GXADMIN_TEXT_MAX));
  std::vector<uint8_t> reply(GXOutPrefixSize(cut.empty() ? nullptr : cut.c_str()) + data.size());
  unsigned char* cursor = reply.data();
  GXSetOutPrefix(&cursor, status, cut.empty() ? nullptr : cut.c_str());
  if (!data.empty()) std::copy(data.begin(), data.end(), cursor);
  m_conn->Send(GXCONN_LAST_REPLY, 0, m_id, reply.data(), static_cast<unsigned long>(reply.size()), 0);
}

void Request::SendRaw(const std::vector<uint8_t>& reply) {
  if (m_replied) return;
  m_replied = true;
  m_conn->Send(GXCONN_LAST_REPLY, 0, m_id, reply.data(), static_cast<unsigned long>(reply.size()), 0);
}

void Request::Fail(std::string_view text, const std::vector<uint8_t>& data) { Reply(1, text, data); }
void Request::Succeed(std::string_view text, const std::vector<uint8_t>& data) { Reply(0, text, data); }

uint64_t MaxMessageBytes() {
  unsigned long limit = 16777216;
  GXPtr<IGXGDSKey> conn;
  if (GXGDSOpenKey(GX_GDS_GLOBAL_ROOT "\\CONN", conn.put()) == GX_OK && conn)
    GXGDSGetKeyValueLong(conn.get(), "MaxMessageBytes", &limit);
  return std::clamp<unsigned long>(limit, 1024, 1073741824);
}

uint64_t ReplyRoom() { return MaxMessageBytes() - GXOutPrefixSize(nullptr) - 4; }

bool CredAuthorized(const ClientState& client, unsigned long right) {
  const char* acl;
  const char* name;
  if (right == kRightAdmin) {
    acl = "BAS Administration";
    name = "ADMIN";
  } else if (right == kRightDeploy) {
    acl = "BAS Deployment";
    name = "DEPLOY";
  } else {
    return false;
  }
  if (client.keyProven) return true;
  if (!client.cred) return false;
  GXPtr<IGXPrincipal> principal;
  if (client.cred->GetPrincipal(0, 0, principal.put()) != GX_OK || !principal) return false;
  unsigned long result = 0;
  return GXIsAuthorized(g_tas.context.get(), "tavo:acl,general", acl, name, 0, 0, principal.get(), 0, &result) ==
             GX_OK &&
         result == 1;
}

void ProcessIncomingRequest(IGXConn* conn, unsigned long, unsigned long type, unsigned long requestId,
                            IGXBuffer* buffer, ClientState* client) {
  uint8_t* data = buffer ? static_cast<uint8_t*>(buffer->GetAddress()) : nullptr;
  const size_t length = buffer && data ? buffer->GetSize() : 0;
  const uint16_t number = static_cast<uint16_t>(type & 0xFFFF);
  const unsigned long kind = type >> 24;
  if (kind != 4) {
    TasLog(MSG_TAS_WRONG_KIND, GX_SEV_ERROR, kind, type);
    return;
  }
  Request request(conn, requestId, type, length >= GXADMIN_HEADER_BYTES ? data + GXADMIN_HEADER_BYTES : nullptr,
                  length >= GXADMIN_HEADER_BYTES ? length - GXADMIN_HEADER_BYTES : 0, client);
  if (length < GXADMIN_HEADER_BYTES) return request.Fail(TasText(MSG_TAS_SHORT_REQUEST));
  if (GXCheckAuth(type, data, static_cast<unsigned long>(length)) != GX_OK)
    return request.Fail(TasText(MSG_TAS_DENIED, CommandName(number)));
  if (!IsLocalReq(type, data, length) && ReadSetting(g_tas.settings.noEntAdmin))
    return request.Fail(TasText(MSG_TAS_NOT_LOCAL, g_tas.adminHost, g_tas.settings.port, CommandName(number)));
  const Command* command = Find(number);
  if (!command || !command->handler) return request.Fail(TasText(MSG_TAS_UNKNOWN_COMMAND, CommandName(number)));
  const bool allowed = command->right == kRightNone ||
                       (command->right == kRightEither
                            ? CredAuthorized(*client, kRightAdmin) || CredAuthorized(*client, kRightDeploy)
                            : CredAuthorized(*client, command->right));
  if (!allowed) return request.Fail(TasText(MSG_TAS_DENIED, command->name));
  if (ReadSetting(g_tas.settings.logRequests))
    TasLog(MSG_TAS_REQUEST_LOGGED, GX_SEV_INFO, command->name, client->Name().c_str());
  command->handler(request);
  if (!request.Replied()) request.Fail(TasText(MSG_TAS_SHORT_REQUEST));
}

}  // namespace gx::tas
