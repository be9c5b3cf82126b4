// The unit binder (libbinder): it takes over "IID_IGXBinder" and runs a
// request of an AppLogic on a peer engine of the class's type (1000 Java,
// 3000 C++) listed under the instance's "ENG" key, round robin or by a
// sticky token; what it cannot place goes to the binder it replaced.
//
// Context names: "IID_IGXModuleBinder_Unit" (the module), "IID_IGXBinder_Unit"
// and "IID_IGXBinder" (the binder).
#pragma once

#include "gx/results.h"
#include "gx/types.h"

// {C51CB600-8F45-11CF-970C-0020AFED9A65}: libbinder.
inline constexpr GUID CLSID_GXModuleBinderU_Basic =
    GX_GUID(0xC51CB600, 0x8F45, 0x11CF, 0x97, 0x0C, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

inline constexpr char GX_MODULEBINDERU_NAME[] = "IID_IGXModuleBinder_Unit";
inline constexpr char GX_BINDERU_NAME[] = "IID_IGXBinder_Unit";

// Result codes (facility 0x04, messages "gxbinderu").
constexpr HRESULT GXE_BINDU_NODATA = 0x80040001;     // Execute without input or output
constexpr HRESULT GXE_BINDU_NOCONTEXT = 0x80040002;  // Execute without context
constexpr HRESULT GXE_BINDU_NOREQUEST = 0x80040003;  // Execute without request
constexpr HRESULT GXE_BINDU_NOREQMGR = 0x80040004;   // an executor without request manager
constexpr HRESULT GXE_BINDU_NOBINDER = 0x80040005;   // no next binder
constexpr HRESULT GXE_BINDU_NOMODULE = 0x80040006;   // FindPeers without module or context
constexpr HRESULT GXE_BINDU_NOKEY = 0x80040007;      // no instance configuration key
// Messages.
constexpr unsigned long GXMSG_BINDU_TABLEFULL = 0x80040008;  // MaxEngines; also an engine of another ID
constexpr unsigned long GXMSG_BINDU_PENDING = 0x80040009;    // host, port: an engine to enable still has binds
constexpr unsigned long GXMSG_BINDU_DOWN = 0x8004000A;       // "host:port", result: marked down, tried again
constexpr unsigned long GXMSG_BINDU_UP = 0x8004000B;         // "host:port": proved again, used again
constexpr unsigned long GXMSG_BINDU_PEERFAILED = 0x8004000C;  // class id, "host:port", text, code, held back

// Engine types.
constexpr long GXBINDU_TYPE_JAVA = 1000;
constexpr long GXBINDU_TYPE_CPP = 3000;
