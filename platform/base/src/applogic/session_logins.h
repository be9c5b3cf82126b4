// Who logged in to a session, for GXAppLogic's LoginSession, LogoutSession
// and GetSessionCred. The session's data keeps the user's name
// (GX_SESSION_USER_KEY), so every engine that finds the session knows who
// it is; this engine also keeps the credential the authenticator issued,
// by application and session id, so that its rights are the
// authenticator's own. At most kMostKept credentials are kept, the oldest
// given up first (a session that ends without a logout leaves one behind).
#pragma once

#include <string>

#include "gx/ptr.h"
#include "gx/security.h"

namespace gx::applogic {

inline constexpr size_t kMostKeptSessionCreds = 4096;

void KeepSessionCred(const std::string& application, const std::string& sessionId, IGXCred* cred);
void DropSessionCred(const std::string& application, const std::string& sessionId);
// The kept credential, or null.
GXPtr<IGXCred> FindSessionCred(const std::string& application, const std::string& sessionId);
// A credential that stands for the user of that name, without rights of
// the authenticator's: what another engine's login leaves this one.
GXPtr<IGXCred> NamedCred(const std::string& user);
// The name of a credential's principal, or "".
std::string CredName(IGXCred* cred);

}  // namespace gx::applogic
