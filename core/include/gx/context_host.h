// The server context of a program that is no engine (the administration
// server): made with the services an engine registers before its modules,
// then given modules by class id, as the engine host loads its own.
#pragma once

#include "gx/context.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// The services the host provides itself. GXContextLoadModule takes each of
// them as loaded already: no library is looked for.
// {91F29600-16E1-11CF-96C8-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleBinder_Basic =
    GX_GUID(0x91F29600, 0x16E1, 0x11CF, 0x96, 0xC8, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);
// {91F29780-16E1-11CF-96C8-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleContext_Basic =
    GX_GUID(0x91F29780, 0x16E1, 0x11CF, 0x96, 0xC8, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);
// {A84F0507-A912-11CF-AA6C-524153480000}
inline constexpr GUID CLSID_GXModuleGDS_Basic =
    GX_GUID(0xA84F0507, 0xA912, 0x11CF, 0xAA, 0x6C, 0x52, 0x41, 0x53, 0x48, 0x00, 0x00);
// {7EE76A00-A999-11D1-A16F-006097594151}
inline constexpr GUID CLSID_GXModuleNLS_Basic =
    GX_GUID(0x7EE76A00, 0xA999, 0x11D1, 0xA1, 0x6F, 0x00, 0x60, 0x97, 0x59, 0x41, 0x51);
// {02E58780-6BC3-11CF-AA3F-524153480000}
inline constexpr GUID CLSID_GXEventLog =
    GX_GUID(0x02E58780, 0x6BC3, 0x11CF, 0xAA, 0x3F, 0x52, 0x41, 0x53, 0x48, 0x00, 0x00);
// {91F29740-16E1-11CF-96C8-0020AFED9A65}
inline constexpr GUID CLSID_GXModuleThread_Basic =
    GX_GUID(0x91F29740, 0x16E1, 0x11CF, 0x96, 0xC8, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);
// {C6783B32-8996-11CF-AA51-524153480000}
inline constexpr GUID CLSID_GXModuleEvent_Basic =
    GX_GUID(0xC6783B32, 0x8996, 0x11CF, 0xAA, 0x51, 0x52, 0x41, 0x53, 0x48, 0x00, 0x00);

// A new context, with one reference for the caller in *out, holding what an
// engine registers before its modules: "IID_IGXEventLog" (the process
// default log; a log to stderr, made the default, when there is none),
// "IID_IGXModuleThread", "IID_IGXEventMgr", "IID_IGXModuleGDS" and
// "IID_IGXModuleNLS". `root` is the current key of the configuration:
// "SOFTWARE\Brevanta\Application Server\4.0\<instance>", which makes the
// process one of that instance (engine 0) for the identity calls. The text,
// the binder library and the four class ids name what the context gets and
// are otherwise not used. GXE_GDS_INVALID (0x80240006) for a root of another
// form, GXE_POINTER without `out`.
//
// Module libraries are found as an engine finds them: the class table's
// "Library", else the build's module registry (the instance's ENGINE
// "ModuleRegistry" and "LibraryDir", their defaults beside the program).
HRESULT GXContextInit(const char* root, const char* text, unsigned long reserved, const char* binderLibrary,
                      const GUID& binderClass, const GUID& contextClass, const GUID& gdsClass,
                      const GUID& nlsClass, IGXContext** out);

// Loads one module into a context of GXContextInit and calls its Init with
// the context, so its objects become findable by name. A class loaded
// already, and each service above, is kept as it is (GX_OK). A class
// without a library, or whose library fails, is logged once (the
// engine host's records 0x80400004 and 0x80400005) and GXE_NOTAVAILABLE
// returned, then and on every later call; the context goes on without it.
HRESULT GXContextLoadModule(IGXContext* context, const GUID& classId, unsigned long r1, unsigned long r2,
                            unsigned long r3);

// Hands the context's "IID_IGXEventLog" to an object that answers
// IGXEventLogClient (through its SetObject). GXE_NOINTERFACE when the object
// answers none, the lookup's code when the context has no log.
HRESULT GXForwardLog(IGXContext* context, IGXObject* object);
