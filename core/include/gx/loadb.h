// IGXLoadB: the load balancer ("IID_IGXLoadB" in the context), as the request
// pipeline calls it. Callers go on without it when the name is not registered.
#pragma once

#include <cstdint>

#include "gx/types.h"
#include "gx/unknown.h"

// The context name.
inline constexpr char GX_LOADB_NAME[] = "IID_IGXLoadB";

struct IGXLoadB : IGXObject {
  // Picks the engine that should run a request of the class. *host and *port
  // are in/out; *chosen, *x and *y start at 0. Result 0 with *chosen nonzero
  // and a nonzero host and port asks for the request to run on that engine
  // (the hop count "RAVovevHops" in the input list is then already raised);
  // any other outcome lets it run in this engine.
  virtual HRESULT GetServerToExecOn(GUID* classId, IGXObject* inputList, unsigned long* host,
                                    unsigned short* port, char* chosen, unsigned long* x,
                                    unsigned long* y) = 0;
  virtual HRESULT AddAgentInfo(GUID* classId, IGXObject* report) = 0;
  virtual HRESULT AddServerInfo(unsigned long host, unsigned short port, IGXObject* report) = 0;
  virtual HRESULT EnqueAgentInfo(GUID* classId, char cached, unsigned long executionMs,
                                 unsigned long host, unsigned short port) = 0;
  virtual HRESULT Initialize() = 0;
  virtual HRESULT GetLastUpdateTime(unsigned long* out) = 0;

 protected:
  ~IGXLoadB() = default;
};
