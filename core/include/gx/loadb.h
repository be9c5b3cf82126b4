// IGXLoadB: the load balancer ("IID_IGXLoadB" in the context), as the request
// pipeline calls it, and IGXModuleLoadB, the module that makes it
// (libloadbalance, "IID_IGXModuleLoadB"). Callers go on without a balancer
// when the name is not registered.
//
// A server is a server instance, named by the IPv4 address (host order) and
// port of its main engine.
#pragma once

#include <cstdint>

#include "gx/module.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {583B3152-6656-11CF-A889-0020AFED9A82}: libloadbalance.
inline constexpr GUID CLSID_GXModuleLoadB_Basic =
    GX_GUID(0x583B3152, 0x6656, 0x11CF, 0xA8, 0x89, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x82);

// The context names.
inline constexpr char GX_LOADB_NAME[] = "IID_IGXLoadB";
inline constexpr char GX_MODULELOADB_NAME[] = "IID_IGXModuleLoadB";

struct IGXLoadB : IGXObject {
  // Picks the server that should run a request of the class. *host and *port
  // are in/out: a nonzero pair names a server that failed the request, which
  // is taken out of service. *chosen, *x and *y (the chosen server's average
  // and maximum execution times, ms) start at 0. Result 0 with *chosen
  // nonzero asks for the request to run on that server (the hop count
  // "RAVovevHops" in the input list is then already raised); result 0 with
  // *chosen 0 lets it run here. 0x80240011: no server may run it.
  virtual HRESULT GetServerToExecOn(GUID* classId, IGXObject* inputList, unsigned long* host,
                                    unsigned short* port, char* chosen, unsigned long* x,
                                    unsigned long* y) = 0;
  // Folds a report of a component (a value list) into the tables.
  virtual HRESULT AddAgentInfo(GUID* classId, IGXObject* report) = 0;
  // Stores the figures of a server (a value list).
  virtual HRESULT AddServerInfo(unsigned long host, unsigned short port, IGXObject* report) = 0;
  // Queues one execution report (time in ms); always 0.
  virtual HRESULT EnqueAgentInfo(GUID* classId, char cached, unsigned long executionMs,
                                 unsigned long host, unsigned short port) = 0;
  // Reads the configuration and the component lists again.
  virtual HRESULT Initialize() = 0;
  // Seconds since 1970 at the end of the last Initialize; 0 before.
  virtual HRESULT GetLastUpdateTime(unsigned long* out) = 0;

 protected:
  ~IGXLoadB() = default;
};

struct IGXModuleLoadB : IGXModule {
  // A new load balancer with one reference: null out GXE_CF_POINTER, no memory
  // 0x80240011.
  virtual HRESULT CreateLoadB(IGXObject** out) = 0;

 protected:
  ~IGXModuleLoadB() = default;
};

// Request values the balancer reads and writes.
inline constexpr char GX_LOADB_NOLB[] = "GXNoLB";          // present: no choice is made
inline constexpr char GX_LOADB_HOPS[] = "RAVovevHops";     // u32, servers the request has passed

// Report keys (component reports: AddAgentInfo; server reports: AddServerInfo).
inline constexpr char GX_LOADB_HOST[] = "GXHost";                  // u32
inline constexpr char GX_LOADB_PORT[] = "GXPort";                  // u16
inline constexpr char GX_LOADB_GLOBAL[] = "RAVovevGlobal";         // u32: 1 listed servers, 2 any, 0 remove
inline constexpr char GX_LOADB_CACHED[] = "RAVovevCached";         // boolean
inline constexpr char GX_LOADB_AVGTIME[] = "RAVovevAvgExecTime";   // u32 ms
inline constexpr char GX_LOADB_MAXTIME[] = "RAVovevMaxExecTime";   // u32 ms
inline constexpr char GX_LOADB_STICKY[] = "RAVovevSticky";         // u32
inline constexpr char GX_LOADB_IMPLTYPE[] = "RAVovevImplType";     // u32: 1000 Java, 2000/3000 C++
inline constexpr char GX_LOADB_EXECTIME[] = "RAVovevExecTime";     // u32 ms: one execution
inline constexpr char GX_LOADB_HITS[] = "RAVovevHits";             // u32: statistics of this many
inline constexpr char GX_LOADB_FIRST[] = "RAVovevFirst";           // u32: 1 = this server's own entry
inline constexpr char GX_LOADB_EXECREQS[] = "GXServExecReqs";      // u32
inline constexpr char GX_LOADB_CPUFREE[] = "GXServCPUFreeTime";    // u32 percent
inline constexpr char GX_LOADB_DISKOPS[] = "GXServDiskOps";        // u32 per second
inline constexpr char GX_LOADB_MEMTHRASH[] = "GXServMemThrash";    // u32 pages per second
inline constexpr char GX_LOADB_ENABLE[] = "GXServerEnable";        // u32
inline constexpr char GX_LOADB_CLASSID[] = "RAVovev";              // class id: the component
