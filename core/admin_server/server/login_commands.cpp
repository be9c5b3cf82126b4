// LOGIN, LOGOUT and GETPLATFORM.
#include <string.h>

#include <chrono>
#include <thread>

#include "gx/bigendian.h"
#include "request_frame.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

// The zero-terminated text at the reader's place; false when the payload
// ends before its zero.
bool ReadText(gx::be::Reader& reader, char** text, size_t* length) {
  const uint8_t* start = reader.position();
  const size_t room = reader.remaining();
  const void* zero = room ? memchr(start, 0, room) : nullptr;
  if (!zero) return false;
  *length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
  const uint8_t* skipped;
  reader.bytes(skipped, *length + 1);
  *text = reinterpret_cast<char*>(const_cast<uint8_t*>(start));
  return true;
}

std::vector<uint8_t> Numbers(uint32_t first, uint32_t second) {
  std::vector<uint8_t> data(8);
  gx::be::put32(data.data(), first);
  gx::be::put32(data.data() + 4, second);
  return data;
}

bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }

// A client's text for the log: control bytes shown as "?".
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

}  // namespace

void HandleLogin(Request& request) {
  ClientState& client = request.Client();
  // The old login ends here, whatever the outcome of this one.
  client.cred.reset();
  gx::be::Reader reader(request.Payload(), request.PayloadLength());
  char* user = nullptr;
  char* password = nullptr;
  size_t userLength = 0, passwordLength = 0;
  if (!ReadText(reader, &user, &userLength) || !ReadText(reader, &password, &passwordLength))
    return request.Fail(TasText(MSG_TAS_SHORT_REQUEST), Numbers(0, 0));
  const std::string who = client.Name();
  const std::string name(user, userLength);
  GXPtr<IGXCred> cred;
  bool granted = false;
  if (!client.keyProven && !client.tls && !IsLoopback(client.address)) {
    // A password from another host on a connection in clear is not taken.
    TasLog(MSG_TAS_REMOTE_CLEAR_LOGIN, GX_SEV_WARNING, who);
  } else if (LoginGuard::Clock::duration wait; !g_tas.loginGuard.Turn(client.address, name, &wait)) {
    // Too many turns taken already: refused without a check.
    TasLog(MSG_TAS_LOGIN_NO_TURN, GX_SEV_WARNING, Printable(name), who);
  } else {
    if (wait > LoginGuard::Clock::duration::zero()) {
      TasLog(MSG_TAS_LOGIN_DELAYED, GX_SEV_INFO, Printable(name), who,
             static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()));
      // Other requests go on meanwhile.
      RequestLock::Released away(g_tas.clientLock);
      std::this_thread::sleep_for(wait);
    }
    const HRESULT hr = GXContextAuthenticate(g_tas.context.get(), 0, 0, GXAUTH_METHOD_PASSWORD, user, password,
                                             static_cast<unsigned long>(passwordLength + 1), cred.put());
    ClientState checked;
    checked.cred = cred;
    granted = hr == GX_OK && cred && CredAuthorized(checked, kRightAdmin) && CredAuthorized(checked, kRightDeploy);
    if (!granted && g_tas.loginGuard.Failed(client.address, name))
      TasLog(MSG_TAS_LOGIN_BLOCKED, GX_SEV_WARNING, Printable(name), DottedAddress(client.address),
             static_cast<unsigned long>(
                 std::chrono::duration_cast<std::chrono::milliseconds>(g_tas.loginGuard.Step()).count()),
             g_tas.settings.loginFailureLimit);
    if (granted) g_tas.loginGuard.Succeeded(client.address, name);
  }
  // The password's bytes in the request are not needed any more.
  explicit_bzero(password, passwordLength);
  if (!granted) {
    TasLog(MSG_TAS_LOGIN_REFUSED, GX_SEV_ERROR, who);
    return request.Fail({}, Numbers(0, 0));
  }
  request.Succeed(TasText(MSG_TAS_LOGIN_OK_TEXT), Numbers(1, 0));
  TasLog(MSG_TAS_LOGGED_IN, GX_SEV_INFO, Printable(name), who);
  client.cred = std::move(cred);
}

void HandleLogout(Request& request) {
  request.Client().cred.reset();
  request.Succeed();
}

void HandleGetPlatform(Request& request) {
  static const std::vector<uint8_t> kUnix = {'U', 'N', 'I', 'X', 0};
  request.Succeed({}, kUnix);
}

}  // namespace gx::tas
