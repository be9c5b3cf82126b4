// Binders: they turn a class id into an executor (gx/exec.h). The engine
// registers its default binder as "IID_IGXBinder"; a binder loaded later (the
// unit binder) takes the name over and passes what it does not place itself
// on to the binder it replaced.
//
// Memory that a binder hands out (BindData) belongs to the binder's
// allocator: the caller gives it back with GXMallocFree(binder, data), never
// with free or delete, because the binder may live in another library.
#pragma once

#include <cstdint>

#include "gx/iids.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

inline constexpr char GX_BINDER_NAME[] = "IID_IGXBinder";

// Flags of Bind and BindData: the class version, major in the high 16 bits,
// minor in the low 16 bits.
constexpr unsigned long GXBindVersion(unsigned long major, unsigned long minor) {
  return (major << 16) | (minor & 0xFFFF);
}
inline constexpr unsigned long GX_BIND_VERSION_1_0 = GXBindVersion(1, 0);

struct IGXBinder : IGXObject {
  // An executor for the class (an object answering IID_IGXExec) in *executor
  // with one reference for the caller. GXE_POINTER for a null out-pointer;
  // otherwise the binder's own codes.
  virtual HRESULT Bind(const GUID& classId, unsigned long flags, unsigned long reserved,
                       IGXObject* input, IGXObject** executor) = 0;
  // Data about the class's implementation for an engine type (1000 Java,
  // 3000 C++): *data and *length, the data allocated by the binder and given
  // back with GXMallocFree(binder, *data). Nonempty data that does not begin
  // with ';' means the class is available.
  virtual HRESULT BindData(const GUID& classId, unsigned long flags, unsigned long reserved,
                           unsigned long type, IGXObject* input, unsigned char** data,
                           unsigned long* length) = 0;

 protected:
  ~IGXBinder() = default;
};

// The allocator of an object that hands out memory.
struct IGXMallocClient : IGXObject {
  // Gives back a block that this allocator handed out; null is ignored.
  virtual HRESULT Free(void* block) = 0;

 protected:
  ~IGXMallocClient() = default;
};

// Gives `data` back to the allocator of `owner` (the object that handed it
// out). 0 for null data. When the owner is null or has no allocator the data
// is not freed (no other allocator may free it) and the code says why:
// GXE_POINTER, or the owner's QueryInterface result.
inline HRESULT GXMallocFree(IGXObject* owner, void* data) {
  if (!data) return GX_OK;
  if (!owner) return GXE_POINTER;
  void* allocator = nullptr;
  HRESULT hr = owner->QueryInterface(IID_IGXMallocClient, &allocator);
  if (hr != GX_OK) return hr;
  if (!allocator) return GXE_NOINTERFACE;
  auto* client = static_cast<IGXMallocClient*>(allocator);
  hr = client->Free(data);
  client->Release();
  return hr;
}

// Request values of sticky clients: "GX_sticky" present asks for one engine
// per client; "GX_jst" / "GX_cst" carry the client's token for Java / C++
// engines; the unit binder leaves "GX_eng" (type 19, the table index) for
// the reply to turn into a new token.
inline constexpr char GX_REQ_STICKY[] = "GX_sticky";
inline constexpr char GX_REQ_JST[] = "GX_jst";
inline constexpr char GX_REQ_CST[] = "GX_cst";
inline constexpr char GX_REQ_ENG[] = "GX_eng";

// The mask of a sticky token's third group: the writer of the token (the
// front door) XORs the engine's table index with it, the unit binder XORs
// the group with it again.
inline constexpr uint16_t GX_STICKY_TOKEN_MASK = 0x5A3C;
// The masks of its first two groups ("%08x%04x"): the address and port of
// the client's server (its main engine), XORed with these by the writer and
// undone by the load balancer.
inline constexpr uint32_t GX_STICKY_HOST_MASK = 0x3C5A96E1;
inline constexpr uint16_t GX_STICKY_PORT_MASK = 0xA5C3;

// Result codes of the engine's default binder (facility 0x04, above the
// numbers of the unit binder).
constexpr HRESULT GXE_BIND_NOCLASS = 0x80040020;    // the class id is not in the class table
constexpr HRESULT GXE_BIND_NOLIBRARY = 0x80040021;  // the class has no library, or it cannot be loaded
constexpr HRESULT GXE_BIND_NOFACTORY = 0x80040022;  // the library has no entry glue, or refuses the class
constexpr HRESULT GXE_BIND_NOJAVA = 0x80040023;     // a Java class, and the engine runs no Java classes
