// Security as the request pipeline and the administration server reach it:
// the authorizor that decides access rights, the authenticator that turns a
// login into a credential, the principal of a caller, the caller's session,
// and the base library's calls that find them through the services
// registered in the context.
#pragma once

#include "gx/context.h"
#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"
#include "gx/value.h"

struct IGXEnumObject;
struct IGXSessionIDGen;  // a session id generator (below)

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
  GXAUTH_GRANTED = 1,      // the ACL grants the right to the principal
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

// A caller's credential, made by the authenticator at a login.
struct IGXCred : IGXObject {
  // The principal the credential stands for, with one reference. The two
  // arguments are reserved (0).
  virtual HRESULT GetPrincipal(unsigned long r1, unsigned long r2, IGXPrincipal** out) = 0;

 protected:
  ~IGXCred() = default;
};

// Methods of IGXAuthenticator::Authenticate.
enum : unsigned long {
  GXAUTH_METHOD_PASSWORD = 1,  // a user name and its password
};

// The server's authenticator, registered as "IID_IGXAuthenticator".
struct IGXAuthenticator : IGXObject {
  // A credential for `user` when `password` is the user's: 0 and *out with
  // one reference. `length` counts the password's bytes with its zero. A
  // refused login gives a nonzero result and a null *out, whatever the
  // reason (no such user, a wrong password, no usable password file).
  virtual HRESULT Authenticate(unsigned long r1, unsigned long r2, unsigned long method, const char* user,
                               const char* password, unsigned long length, IGXCred** out) = 0;

 protected:
  ~IGXAuthenticator() = default;
};

// {B4E2E549-A3A3-1373-D32D-0800208055C0}: libsessions.
inline constexpr GUID CLSID_GXModuleSession_Basic =
    GX_GUID(0xB4E2E549, 0xA3A3, 0x1373, 0xD3, 0x2D, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);

// Session flags.
enum : unsigned long {
  GXSESSION_LOCAL = 2,               // kept by this engine only
  GXSESSION_CLUSTER = 4,
  GXSESSION_DISTRIB = 8,             // the default location
  GXSESSION_PERSISTENT = 16,
  GXSESSION_TIMEOUT_ABSOLUTE = 32,
  GXSESSION_TIMEOUT_CREATE = 64,
};

// The string value of a session node's data naming the application event
// its expiry triggers, and the value the event gets with the application.
inline constexpr char GX_SESSION_CB_AE_KEY[] = "GX_SESSION_CB_AE_KEY";
inline constexpr char GX_CB_KEY_APP[] = "GX_CB_KEY_APP";

// Codes and message ids of "gxsession" (facility 0x26).
constexpr HRESULT GXE_SESSION_NOSTATE = 0x80260001;     // no state module
constexpr HRESULT GXE_SESSION_NOROOT = 0x80260002;      // the tree "gxsessroot" not opened
constexpr HRESULT GXE_SESSION_NOAPP = 0x80260003;       // the application's node neither found nor made
constexpr HRESULT GXE_SESSION_NOTRIGGER = 0x80260004;   // the event not triggered
constexpr HRESULT GXE_SESSION_NOEVENTKEY = 0x80260005;  // a callback without GX_SESSION_CB_AE_KEY
constexpr HRESULT GXE_SESSION_BADID = 0x80260006;       // an id this module did not issue (logged)

// Session ids and application names: at most this many characters.
constexpr size_t GXSESSION_ID_MAX = 99;

// Makes session ids. The session module's own gives 32 lower-case hex
// digits of a cryptographic source; a caller may hand in one of its own.
struct IGXSessionIDGen : IGXObject {
  virtual HRESULT GenerateSessID(unsigned long unused, unsigned long length, char* out) = 0;
  virtual HRESULT GenerateVariantID(const char* baseId, unsigned long unused, unsigned long length, char* out) = 0;
  virtual HRESULT MapToBaseID(const char* id, unsigned long unused, unsigned long length, char* out) = 0;

 protected:
  ~IGXSessionIDGen() = default;
};

// A user session of a web application. The session module's sessions also
// answer IGXLock (gx/dsync.h), which forwards to the session's node.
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
inline constexpr char GX_AUTHENTICATOR_NAME[] = "IID_IGXAuthenticator";
inline constexpr char GX_SESSION_MODULE_NAME[] = "IID_IGXModuleSession";
inline constexpr char GX_PRINCIPAL_MODULE_NAME[] = "IID_IGXModulePrincipal";
// A request's input holds the caller's session id of an application under
// this prefix and the application's name.
inline constexpr char GX_SESSION_ID_PREFIX[] = "gx_session_id_";
// A session's data holds the name of the user logged in to it (an
// AppLogic's LoginSession) under this name.
inline constexpr char GX_SESSION_USER_KEY[] = "GX_SESSION_USER";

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

// A login through the authenticator registered in the context:
// method GXAUTH_METHOD_PASSWORD, `length` the password's bytes with its
// zero. 0 and *cred with one reference; otherwise *cred is null and the
// result nonzero (the lookup's code when no authenticator is registered).
HRESULT GXContextAuthenticate(IGXContext* context, unsigned long r1, unsigned long r2, unsigned long method,
                              const char* user, const char* password, unsigned long length, IGXCred** cred);

// Asks the authorizor registered in the context whether `principal` has
// `right` on the ACL `acl` of `domain`: 0 and *result the answer
// (GXAUTH_GRANTED, 1, when granted); otherwise *result is 0 and the result
// the lookup's or the authorizor's code.
HRESULT GXIsAuthorized(IGXContext* context, const char* domain, const char* acl, const char* right,
                       unsigned long r1, unsigned long r2, IGXPrincipal* principal, unsigned long r3,
                       unsigned long* result);

// Class ids of the security services. libgxauth serves the authenticator,
// and registers the authorizor beside it; the others name services of
// programs that load them by class id.
// {C70F1A00-ABEB-11D0-B4E5-00A024E006BE}
inline constexpr GUID CLSID_PrincipalModule =
    GX_GUID(0xC70F1A00, 0xABEB, 0x11D0, 0xB4, 0xE5, 0x00, 0xA0, 0x24, 0xE0, 0x06, 0xBE);
// {C70F2C00-ABEB-11D0-B4E5-00A024E006BE}
inline constexpr GUID CLSID_AuthenticatorModule =
    GX_GUID(0xC70F2C00, 0xABEB, 0x11D0, 0xB4, 0xE5, 0x00, 0xA0, 0x24, 0xE0, 0x06, 0xBE);
// {C70F2D00-ABEB-11D0-B4E5-00A024E006BE}
inline constexpr GUID CLSID_AuthorizorModule =
    GX_GUID(0xC70F2D00, 0xABEB, 0x11D0, 0xB4, 0xE5, 0x00, 0xA0, 0x24, 0xE0, 0x06, 0xBE);
// {35069F7A-0A09-1406-8F1A-0800208055C0}
inline constexpr GUID CLSID_GXModuleACL_Basic =
    GX_GUID(0x35069F7A, 0x0A09, 0x1406, 0x8F, 0x1A, 0x08, 0x00, 0x20, 0x80, 0x55, 0xC0);
// {E7D37500-23BF-11D1-B6C2-0060082BEECF}
inline constexpr GUID CLSID_ACLDomainMgr =
    GX_GUID(0xE7D37500, 0x23BF, 0x11D1, 0xB6, 0xC2, 0x00, 0x60, 0x08, 0x2B, 0xEE, 0xCF);
// {E7D37540-23BF-11D1-B6C2-0060082BEECF}
inline constexpr GUID CLSID_ACLDomainForGeneral =
    GX_GUID(0xE7D37540, 0x23BF, 0x11D1, 0xB6, 0xC2, 0x00, 0x60, 0x08, 0x2B, 0xEE, 0xCF);
