// What the administration objects of both front ends share: the query path
// (parameter 10, "PATH" under "QUERY", commands 100 and 110), loading drivers
// (520) and the two listings' frame (510, 530: "outbuf" starts with a u16
// length of what follows and a u32 count). Buffers are big-endian; a short
// buffer or a text without its terminator gives GXE_NOTAVAILABLE and nothing is
// read or written past a buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "front_kit/driver_loader.h"
#include "gx/bigendian.h"
#include "gx/ptr.h"
#include "gx/value.h"

// Command 100: stores each text of parameter 10 as "PATH" under "QUERY".
HRESULT GXFrontSetQueryPath(IGXValList* in, IGXContext* context);
// Command 110: the query path for each parameter 10 asked for.
HRESULT GXFrontGetQueryPath(IGXValList* in, IGXContext* context);

// Command 520: "inbuf" holds a u32 count and as many u16 driver ids; each is
// loaded in turn. `load` gives 0 and whether a module came back; the first
// failure ends the command with its code, a load without module with 0.
HRESULT GXFrontLoadDrivers(IGXValList* in, const std::function<HRESULT(uint16_t id, bool* loaded)>& load);

// A listing written into "outbuf": its entries go to `body`, after the frame.
class GXFrontListing {
 public:
  // GXE_NOTAVAILABLE when "outbuf" is missing or too small for the frame.
  HRESULT Open(IGXValList* in);
  gx::be::Writer& Body() { return m_body; }
  void Text(const std::string& text) { m_body.bytes(text.c_str(), text.size() + 1); }
  // Writes the frame: GXE_NOTAVAILABLE when the entries did not fit.
  HRESULT Close(uint32_t count);

 private:
  GXPtr<IGXBuffer> m_buffer;
  uint8_t* m_data = nullptr;
  gx::be::Writer m_body{nullptr, 0};
};

// Command 530: per loaded driver its u32 id and NAME.
HRESULT GXFrontListLoaded(IGXValList* in, const std::vector<GXLoadedDriver>& loaded);

// Reads a terminated text of "inbuf"; false when the buffer ends first.
bool GXFrontReadText(gx::be::Reader* reader, std::string* text);
