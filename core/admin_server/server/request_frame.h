// One administration request: the checks every message passes (kind,
// length, header, right), the command index, and the one reply each
// request gets on its connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gx/conn.h"
#include "gx/ptr.h"
#include "gx/security.h"

namespace gx::tas {

namespace deploy {
class DeployData;
}

// Per connection: what the server knows of its client.
struct ClientState {
  GXPtr<IGXCred> cred;     // empty until a LOGIN succeeds
  bool keyProven = false;  // a peer holding the installation key: both rights
  bool tls = false;        // came over the TLS front
  uint32_t address = 0;    // the client's IPv4 address (host order)
  uint16_t port = 0;
  std::shared_ptr<deploy::DeployData> deploy;  // the deployment state, made with the connection
  std::string Name() const;  // "address:port" for log texts
};

// Rights of the command index.
enum Right : uint8_t { kRightNone = 0, kRightAdmin = 1, kRightDeploy = 2, kRightEither = 3 };

class Request;
using Handler = void (*)(Request&);

struct Command {
  uint16_t number;
  const char* name;
  Right right;
  Handler handler;  // null: not served by this server (0x801F0059)
};

// The command index, in number order.
const std::vector<Command>& CommandIndex();
// The command's name for texts: the index's name, else the engine
// command's (GXMapAdminCmdToStr).
const char* CommandName(uint16_t number);

class Request {
 public:
  Request(IGXConn* conn, unsigned long requestId, unsigned long type, uint8_t* payload, size_t length,
          ClientState* client)
      : m_conn(conn), m_id(requestId), m_type(type), m_command(static_cast<uint16_t>(type & 0xFFFF)),
        m_payload(payload), m_length(length), m_client(client) {}

  uint16_t CommandNumber() const { return m_command; }
  unsigned long Type() const { return m_type; }
  // The whole message as it came: the header, then the payload.
  const uint8_t* Message() const { return m_payload ? m_payload - 24 : nullptr; }
  size_t MessageLength() const { return m_payload ? m_length + 24 : 0; }
  uint8_t* Payload() const { return m_payload; }
  size_t PayloadLength() const { return m_length; }
  ClientState& Client() const { return *m_client; }

  // The status prefix (status 1, the text cut to 255 characters, copied as
  // it stands) and `data` behind it.
  void Fail(std::string_view text, const std::vector<uint8_t>& data = {});
  // Status 0 with an optional text, then `data`.
  void Succeed(std::string_view text = {}, const std::vector<uint8_t>& data = {});
  // A whole reply made elsewhere (another server's), sent as it stands.
  void SendRaw(const std::vector<uint8_t>& reply);
  bool Replied() const { return m_replied; }
  // The reply carries request id 0 instead of the request's (the whole
  // branch commands 250 and 260 answer so).
  void ReplyUnkeyed() { m_id = 0; }
  IGXConn* Conn() const { return m_conn; }

 private:
  void Reply(uint8_t status, std::string_view text, const std::vector<uint8_t>& data);

  IGXConn* m_conn;
  unsigned long m_id;
  unsigned long m_type;
  uint16_t m_command;
  uint8_t* m_payload;
  size_t m_length;
  ClientState* m_client;
  bool m_replied = false;
};

// The most bytes a message may carry: CONN\MaxMessageBytes (1024-1073741824).
uint64_t MaxMessageBytes();
// The most data a reply can carry behind its status prefix and a 32-bit
// word: MaxMessageBytes less both.
uint64_t ReplyRoom();

// Whether the client holds the right (1 ADMIN, 2 DEPLOY): a key-proven
// peer holds both; otherwise through its credential's principal and
// GXIsAuthorized. Any other right is refused.
bool CredAuthorized(const ClientState& client, unsigned long right);

// Checks and serves one message. Called with the request lock held.
void ProcessIncomingRequest(IGXConn* conn, unsigned long first, unsigned long type, unsigned long requestId,
                            IGXBuffer* request, ClientState* client);

// Handlers of the login commands.
void HandleLogin(Request& request);
void HandleLogout(Request& request);
void HandleGetPlatform(Request& request);
// Handlers of the commands on server instances and engines.
void HandleEnumTES(Request& request);
void HandleRunStatusTES(Request& request);
void HandleReinitTES(Request& request);
void HandleEnumEng(Request& request);
void HandleRunStatusEng(Request& request);
void HandleAddEng(Request& request);
void HandleRemoveEng(Request& request);
void HandleReinitEng(Request& request);
// Handlers of the deployment commands (DEPLOYSTATUS and DEPLOYRESULT share one).
void HandleDeploy(Request& request);
void HandleDeployStatus(Request& request);
void HandleGetJarPath(Request& request);
void HandleSetJarPath(Request& request);
void HandleListJars(Request& request);
// Handlers of the file transfer, registration and project commands.
void HandleDeleteFiles(Request& request);
void HandleCheckFiles(Request& request);
void HandleGetFileSize(Request& request);
void HandlePutFile(Request& request);
void HandleGetFile(Request& request);
void HandlePutTextFile(Request& request);
void HandleGetTextFile(Request& request);
void HandleRegister(Request& request);
void HandleRegisterGuid(Request& request);
void HandleRegProject(Request& request);
void HandleListProjects(Request& request);
// Handlers of the engine module commands and this server's own settings.
void HandleSetParams(Request& request);     // 100 and 120
void HandleOneEngine(Request& request);     // 110, 130, 160, 170
void HandleSeveralEngines(Request& request);  // 140, 150, 151
void HandleMSetParams(Request& request);
void HandleMGetParams(Request& request);
// Handlers of the crash records and the alert settings.
void HandleEnumCrashes(Request& request);
void HandleSetNotify(Request& request);  // 91 and 93
void HandleGetNotify(Request& request);
// Handlers of the LDAP backend settings.
void HandleGetLdap(Request& request);
void HandleSetLdap(Request& request);

}  // namespace gx::tas
