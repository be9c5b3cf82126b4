// The result cache (librepository): IGXReposit, the module interface that
// makes caches, the module's class id, its context names, the policy keys an
// AppLogic leaves in its output value list, the time-out word's flags, and the
// cache's result codes and message ids (facility 0x11, "gxreposit").
//
// An AppLogic asks for its results to be cached by leaving in its output list:
//   "RAVovevPersist"           text    the criteria: "qty=1-10|20,region=EU|US"
//   "RAVovevPersistTimeout"    number  the time-out word (0 switches caching off)
//   "RAVovevPersistCacheSize"  number  the most results kept (0 switches caching off)
//   "RAVovevPersistSkip"       boolean nonzero: do not cache this one result
// and the request pipeline's cache steps hand that list to Add and look
// requests up with Get.
#pragma once

#include <cstdint>

#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// {4C52BAE1-5B90-11CF-A87B-0020AFED9A82}
inline constexpr GUID CLSID_GXModuleReposit_Basic =
    GX_GUID(0x4C52BAE1, 0x5B90, 0x11CF, 0xA8, 0x7B, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x82);

// Context names.
inline constexpr char GX_REPOSIT_NAME[] = "IID_IGXReposit";
inline constexpr char GX_MODULEREPOSIT_NAME[] = "IID_IGXModuleReposit";

// Policy keys read from the AppLogic's output list.
inline constexpr char GX_REPOSIT_PERSIST[] = "RAVovevPersist";
inline constexpr char GX_REPOSIT_PERSIST_TIMEOUT[] = "RAVovevPersistTimeout";
inline constexpr char GX_REPOSIT_PERSIST_CACHESIZE[] = "RAVovevPersistCacheSize";
inline constexpr char GX_REPOSIT_PERSIST_SKIP[] = "RAVovevPersistSkip";
// Written by Get into the request's input list (boolean 1) whenever the
// AppLogic has a cache, hit or not.
inline constexpr char GX_REPOSIT_IS_PERSIST[] = "RAVovevIsPersist";

// Output value holding the reply captured while the AppLogic ran (type 13,
// an IGXStreamBuffer); it is stored with the output and sent again on a hit.
inline constexpr char GX_REPOSIT_RESSTREAM[] = "GX_resstream";

// Cache-control requests an AppLogic may leave in its output list; the cache
// step carries them out. Each count key (a number n) is followed by n entries
// named by the count key's name, the entry's own part and its index from 1.
inline constexpr char GX_REPOSIT_REMELEM[] = "GXPersistRemElem";        // "%sguid_%d" + "%scrit_%d": RemoveACacheEntry
inline constexpr char GX_REPOSIT_REMALLELEM[] = "GXPersistRemAllElem";  // "%s_%d": PurgeEntry
inline constexpr char GX_REPOSIT_DELCACHE[] = "GXPersistDelCache";      // "%s_%d": DeleteEntry

// The time-out word: the low 28 bits are seconds; the flags change how
// results age. Without flags a result expires at its last use plus the time-out.
constexpr uint32_t GX_REPOSIT_TIMEOUT_SECONDS = 0x0FFFFFFF;
constexpr uint32_t GX_REPOSIT_TIMEOUT_FIXED = 0x10000000;     // expires at storing + time-out; hits do not reorder
constexpr uint32_t GX_REPOSIT_TIMEOUT_STATIC = 0x20000000;    // never expires, no order, shared-lock reads, full takes no more
constexpr uint32_t GX_REPOSIT_TIMEOUT_NOEXPIRY = 0x40000000;  // never expires, kept in order of use

// The refresh timer's period in seconds: expired results are swept this often.
constexpr unsigned long GX_REPOSIT_REFRESH_SECONDS = 60;

// Result codes.
constexpr HRESULT GXE_REPOSIT_EXISTS = 0x80110003;     // CreateEntry: the class id has an entry already
constexpr HRESULT GXE_REPOSIT_NOMATCH = 0x80110006;    // the inputs do not satisfy the criteria
constexpr HRESULT GXE_REPOSIT_NOTFOUND = 0x80110007;   // no entry, no such result, or an input the criteria name is missing
constexpr HRESULT GXE_REPOSIT_BADCRITERIA = 0x80110009; // the criteria text is too long to be parsed

// Message ids (texts in "gxreposit").
constexpr unsigned long GXMSG_REPOSIT_EXPIRED = 0x80110001;      // expired results dropped (count)
constexpr unsigned long GXMSG_REPOSIT_HIT = 0x80110002;          // Get found a result
constexpr unsigned long GXMSG_REPOSIT_EXISTS = 0x80110003;       // CreateEntry found the class id present
constexpr unsigned long GXMSG_REPOSIT_FLUSH_FAILED = 0x80110008; // a purge could not reach a server (host, port, code)
constexpr unsigned long GXMSG_REPOSIT_BADCRITERIA = 0x80110009;  // criteria text refused (its length)
constexpr unsigned long GXMSG_REPOSIT_FLUSH_DROPPED = 0x8011000A; // a purge not passed on: the queue is full (its length)

// The result cache, registered as "IID_IGXReposit". Every operation is safe
// to call from any thread.
struct IGXReposit : IGXObject {
  // Looks the request up in the class's cache. 0 unless an argument is null
  // (GXE_POINTER); on a hit *hit is 1 and *out the cached output list with a
  // reference for the caller, otherwise *hit 0 and *out null.
  virtual HRESULT Get(const GUID* classId, IGXObject* inputs, IGXObject** out, char* hit) = 0;
  // Applies the policy in `output` and stores the result when it may. 0
  // (GXE_POINTER for a null argument or an output that is no value list,
  // GXE_OUTOFMEMORY); *added is 1 when the result was stored.
  virtual HRESULT Add(const GUID* classId, IGXObject* inputs, IGXObject* output, char* added) = 0;
  // Drops every result of the class; GXE_REPOSIT_NOTFOUND without an entry.
  virtual HRESULT PurgeEntry(const GUID* classId) = 0;
  // Drops every result of every class.
  virtual HRESULT Purge() = 0;
  // Makes the class's entry; GXE_REPOSIT_EXISTS when it has one,
  // GXE_REPOSIT_BADCRITERIA for a criteria text it cannot parse.
  virtual HRESULT CreateEntry(const GUID* classId, unsigned long timeoutWord, unsigned long sizeLimit,
                              const char* criteria) = 0;
  // Deletes the class's entry with its results; GXE_REPOSIT_NOTFOUND.
  virtual HRESULT DeleteEntry(const GUID* classId) = 0;
  // Drops the results that have expired by now.
  virtual HRESULT Refresh() = 0;
  // Drops the one result stored for these input values; GXE_REPOSIT_NOTFOUND
  // when there is no entry or no such result, GXE_POINTER for null inputs.
  virtual HRESULT RemoveACacheEntry(const GUID* classId, IGXObject* inputs) = 0;

 protected:
  ~IGXReposit() = default;
};

// The module object, registered as "IID_IGXModuleReposit".
struct IGXModuleReposit : IGXModule {
  // A new cache of this module with the caller's reference. GXE_POINTER,
  // GXE_OUTOFMEMORY.
  virtual HRESULT CreateReposit(IGXObject** out) = 0;

 protected:
  ~IGXModuleReposit() = default;
};
