// Extensions: service modules a site adds to its engines, the loader that
// makes them (libsvcloader), the manager that loads those meant for the
// engine at its start (libextmanager), the record of the session each
// thread works for (libextinfo), the toolkit extension code links against
// (libtetutil: the thread's session, a plain lock, proxies for named,
// given and pooled objects) and named locks (liblockmanager).
//
// The extension tree, below the current instance's key (CCS0's when the
// instance has none):
//   EXTENSIONS                 NUM_LOAD_PRIORITIES (passes, default 5)
//     <extension>              at most 127 characters
//       <service>              LOADPRIORITY (pass, default 0), ENABLED (0 or
//                              missing: not loaded), GUID (the service
//                              module's class id, braced)
//         ENGINES\<ID>         the engines ("ID" of the engine key) it loads on
//         CONTEXT_NAMES\<name> the context names it registers: any of them
//                              present, it is loaded already
#pragma once

#include "gx/dsync.h"
#include "gx/iids.h"
#include "gx/module.h"
#include "gx/security.h"
#include "gx/thread.h"
#include "gx/types.h"
#include "gx/unknown.h"

struct IGXContext;
struct IGXObjectPool;

// Interface ids 0x2890-0x289F (the range of iids.h kept for extensions).
GX_DEFINE_IID(IGXModuleServiceLoader, 0x2890);
GX_DEFINE_IID(IGXModuleExtensionManager, 0x2891);
GX_DEFINE_IID(IGXModuleExtensionData, 0x2892);
GX_DEFINE_IID(ITETProxy, 0x2893);
GX_DEFINE_IID(IGXLockManager, 0x2894);

// {52D6D8C0-40F8-11D1-A1A6-006008293C54}
inline constexpr GUID CLSID_GXModuleServiceLoader =
    GX_GUID(0x52D6D8C0, 0x40F8, 0x11D1, 0xA1, 0xA6, 0x00, 0x60, 0x08, 0x29, 0x3C, 0x54);
// {690D4A10-3519-11D1-A1A0-006008293C54}
inline constexpr GUID CLSID_GXModuleExtensionManager =
    GX_GUID(0x690D4A10, 0x3519, 0x11D1, 0xA1, 0xA0, 0x00, 0x60, 0x08, 0x29, 0x3C, 0x54);
// {D6C2E8D0-9C0A-11D1-B471-00A024804655}
inline constexpr GUID GXExtDataGUID =
    GX_GUID(0xD6C2E8D0, 0x9C0A, 0x11D1, 0xB4, 0x71, 0x00, 0xA0, 0x24, 0x80, 0x46, 0x55);
// {648C1CD0-719E-11D1-A1B0-006008293C54}
inline constexpr GUID GXLockManagerGUID =
    GX_GUID(0x648C1CD0, 0x719E, 0x11D1, 0xA1, 0xB0, 0x00, 0x60, 0x08, 0x29, 0x3C, 0x54);

inline constexpr char GX_SERVICELOADER_NAME[] = "IID_IGXModuleServiceLoader";
inline constexpr char GX_EXTENSIONMANAGER_NAME[] = "IID_IGXModuleExtensionManager";
inline constexpr char GX_EXTENSIONDATA_NAME[] = "IID_IGXModuleExtensionData";
inline constexpr char GX_LOCKMANAGER_NAME[] = "IID_IGXLockManager";

// Names (extensions, services, context names, class id texts) hold at most
// this many characters; session ids at most GX_EXT_SESSIONID_MAX.
inline constexpr unsigned long GX_EXT_NAME_MAX = 127;
inline constexpr unsigned long GX_EXT_SESSIONID_MAX = 511;

// Message ids (facility 0x36, database "gxextmgr"), each with the service's name.
enum : unsigned long {
  GXM_EXT_DISABLED = 0x80360003,
  GXM_EXT_PRESENT = 0x80360005,
  GXM_EXT_LOADED = 0x80360006,
  GXM_EXT_FAILED = 0x80360007,
};

// The lock mode extension code passes to IGXLock (a TETLock takes every
// mode as exclusive).
inline constexpr unsigned long GXLOCK_EXCL = 1;

// Administration commands of the extension manager (with flag 2).
inline constexpr unsigned long GX_EXTCMD_PACK = 10;    // the tree packed into "outbuf"
inline constexpr unsigned long GX_EXTCMD_RELOAD = 510;  // the load pass again

struct IGXModuleServiceLoader : IGXModule {
  // *loaded 1 when the context holds an object of that name, else 0. Always 0.
  virtual HRESULT CheckIfLoaded(char* contextName, char* loaded) = 0;
  // Binds the class through the engine's binder ("IID_IGXBinder", flags
  // 0x10000) and calls the new object's IGXModule::Init with the context:
  // the result of the step that failed, else Init's.
  virtual HRESULT LoadService(const GUID& classId) = 0;

 protected:
  ~IGXModuleServiceLoader() = default;
};

struct IGXModuleExtensionManager : IGXModule {
 protected:
  ~IGXModuleExtensionManager() = default;
};

// The session each thread works for. A null thread is the calling thread.
struct IGXModuleExtensionData : IGXModule {
  // Keeps (thread, id, flags, time-out); the same id again changes nothing.
  virtual HRESULT SaveSessionInfo(char* id, unsigned long flags, unsigned long timeout, IGXThread* thread) = 0;
  // The id, cut to `length` bytes with its terminator; GXE_NOTAVAILABLE without a record.
  virtual HRESULT GetSessionID(char* buffer, unsigned long length, IGXThread* thread) = 0;
  virtual HRESULT GetSessionTimeout(unsigned long* out, IGXThread* thread) = 0;
  virtual HRESULT GetSessionFlags(unsigned long* out, IGXThread* thread) = 0;
  virtual HRESULT RemoveSessionInfo(IGXThread* thread) = 0;

 protected:
  ~IGXModuleExtensionData() = default;
};

// A stand-in for an object: fetched by context name, given, or reserved
// from a pool on first use and given back after the last.
struct ITETProxy : IGXObject {
  virtual HRESULT GetCOMProxy(IUnknown** out) = 0;
  virtual HRESULT GetInterfaceProxy(const GUID& iid, void** out) = 0;
  virtual HRESULT ReturnCOMProxy() = 0;
  virtual HRESULT SetNoReturn() = 0;
  virtual HRESULT GetResource(char* name, IUnknown** out) = 0;
  virtual HRESULT SetResource(char* name, IUnknown* resource) = 0;
  virtual HRESULT GetDlmId(unsigned long* out) = 0;

 protected:
  ~ITETProxy() = default;
};

struct IGXLockManager : IGXModule {
  // A new lock under the name (GXE_NOTAVAILABLE when the name has one).
  virtual HRESULT CreateLock(char* name, IGXLock** out) = 0;
  virtual HRESULT RemoveLock(char* name) = 0;
  virtual HRESULT GetLock(char* name, IGXLock** out) = 0;

 protected:
  ~IGXLockManager() = default;
};

// The toolkit's functions (libtetutil).
extern "C" {
// The session the calling thread works for (its extension data record),
// found through GXContextGetSession. An expired session is not made again:
// GXE_NOTAVAILABLE, and the thread's record goes.
HRESULT GXContextGetThreadSession(IGXContext* context, unsigned long flags, char* application, IGXSession2** out);
// `object`'s proxy when it is one of the extension module `dlmId`; else
// none and 0.
HRESULT GetWrapperProxy(unsigned long dlmId, IUnknown* object, ITETProxy** out);
}
