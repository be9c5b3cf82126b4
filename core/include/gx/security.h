// Security as the request pipeline reaches it: the authorizor that decides
// access rights, the principal of a caller, the caller's session, and the
// base library's calls that find a session and its principal through the
// services registered in the context.
#pragma once

#include "gx/context.h"
#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

struct IGXEnumObject;
struct IGXSessionIDGen;  // a session id generator of the session module

// A caller as the authorizor knows it.
struct IGXPrincipal : IGXObject {
  // The principal's name, with its terminating NUL; a buffer that is too
  // small gets nothing and a nonzero result.
  virtual HRESULT GetName(char* buffer, unsigned long size) = 0;

 protected:
  ~IGXPrincipal() = default;
};

// Answers of IGXAuthorizor::CheckAccess; any other answer allows.
enum : unsigned long {
  GXAUTH_REFUSED = 2,      // the ACL refuses the right to the principal
  GXAUTH_NO_DECISION = 4,  // the ACL says nothing about this principal
};

// The server's authorizor, registered as "IID_IGXAuthorizor".
struct IGXAuthorizor : IGXObject {
  // May `principal` have `right` on the ACL `acl` of `domain`? *answer as above.
  virtual HRESULT CheckAccess(const char* domain, const char* acl, const char* right,
                              unsigned long r1, unsigned long r2, IGXPrincipal* principal,
                              unsigned long r3, unsigned long* answer) = 0;
  // *governs = 1 when the ACL exists and governs the right, else 0.
  virtual HRESULT HasACL(const char* domain, const char* acl, const char* right, unsigned long r1,
                         unsigned long r2, unsigned long r3, char* governs) = 0;

 protected:
  ~IGXAuthorizor() = default;
};

// A user session of a web application.
struct IGXSession : IGXObject {
  // The session's data with one reference, or null when it has none.
  virtual HRESULT GetSessionData(IGXValList** out) = 0;
  virtual HRESULT SetSessionData(IGXValList* data) = 0;
  virtual HRESULT GetSessionID(char* buffer, unsigned long size) = 0;
  virtual HRESULT GetSessionTimeout(unsigned long* out) = 0;
  virtual HRESULT GetSessionFlags(unsigned long* out) = 0;
  virtual HRESULT GetSessionApp(char* buffer, unsigned long size) = 0;
  virtual HRESULT SaveSession(unsigned long reserved) = 0;

 protected:
  ~IGXSession() = default;
};
using IGXSession2 = IGXSession;

// The sessions of one application.
struct IGXSessionGroup : IGXObject {
  virtual HRESULT GetSession(const char* id, IGXSessionIDGen* generator, unsigned long reserved,
                             IGXSession** out) = 0;
  virtual HRESULT CreateSession(unsigned long flags, unsigned long timeout,
                                IGXSessionIDGen* generator, const char* id, IGXSession** out) = 0;
  virtual HRESULT DestroySession(const char* id, IGXSessionIDGen* generator) = 0;
  virtual HRESULT EnumSessions(IGXEnumObject** out) = 0;
  virtual HRESULT GetGroupApp(char* buffer, unsigned long size) = 0;
  virtual HRESULT OperateSessions(unsigned long operation) = 0;
  virtual HRESULT CreateSessionWithCB(unsigned long flags, unsigned long timeout,
                                      IGXSessionIDGen* generator, const char* id,
                                      const char* eventName, unsigned long cbWhenFlag,
                                      IGXSession** out) = 0;
  virtual HRESULT GetSessionCount(unsigned long flags, unsigned long* out) = 0;

 protected:
  ~IGXSessionGroup() = default;
};

// The session module, registered as "IID_IGXModuleSession".
struct IGXModuleSession : IGXModule {
  virtual HRESULT GetSessionGroup(const char* application, IGXSessionGroup** out) = 0;
  virtual HRESULT EnumSessionGroups(IGXEnumObject** out) = 0;
  virtual HRESULT OperateSessionGroups(unsigned long operation) = 0;

 protected:
  ~IGXModuleSession() = default;
};

// The principal module, registered as "IID_IGXModulePrincipal": who the
// caller of a session is.
struct IGXModulePrincipal : IGXObject {
  // flags 1: the principal the session was authenticated as.
  virtual HRESULT GetPrincipal(IGXObject* session, unsigned long flags, IGXPrincipal** out) = 0;

 protected:
  ~IGXModulePrincipal() = default;
};

// Context names of the services above.
inline constexpr char GX_AUTHORIZOR_NAME[] = "IID_IGXAuthorizor";
inline constexpr char GX_SESSION_MODULE_NAME[] = "IID_IGXModuleSession";
inline constexpr char GX_PRINCIPAL_MODULE_NAME[] = "IID_IGXModulePrincipal";

// The session `sessionId` of `application`, through the session module:
// 0 and *session with one reference. Otherwise *session is null and the
// result is nonzero: GXE_POINTER for a null argument, the lookup's code when
// there is no session module, the module's or group's result (no such
// session included). flags are passed to the group's lookup.
HRESULT GXContextGetSession(IGXContext* context, unsigned long flags, const char* application,
                            const char* sessionId, unsigned long reserved, IGXObject** session);

// The principal of a session, through the principal module: 0 and
// *principal with one reference; otherwise null and nonzero as above.
HRESULT GXGetPrincipal(IGXObject* session, IGXContext* context, unsigned long flags,
                       IGXPrincipal** principal);
