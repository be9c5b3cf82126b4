// The arguments of the transaction manager's administration commands: each
// command's layout, and the one bounded reader that reads them from
// "inbuf" before the command runs. A layout is "u16", "u32" and "t" (a
// NUL-terminated text) separated by spaces, and "[...]" repeating what it
// holds as many times as the number just before it says (at most 256, and
// no more than the bytes left could hold).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One argument as read: a number, or a text.
struct GXTxnArg {
  uint32_t number = 0;
  std::string text;
};

// Reads `layout` from the bytes; false when they end early, a text has no
// NUL, or a repeat count is beyond its bounds.
bool GXTxnReadArgs(const char* layout, const uint8_t* data, size_t size, std::vector<GXTxnArg>* args);

struct GXTxnCommandLayout {
  unsigned long id;
  const char* layout;
};

inline constexpr GXTxnCommandLayout kGXTxnLayouts[] = {
    {510, "u32"},                    // AbortTran
    {520, "t t"},                    // AddMirror
    {525, "t"},                      // AddTrace
    {530, ""},                       // accepted, nothing done
    {540, ""},                       // accepted, nothing done
    {545, "t t t"},                  // CreateMirror
    {550, "t u32 u32 [t u32 u32]"},  // CreatePhysicalVol
    {555, "t t t t u16"},            // CreateRM
    {560, "t"},                      // DestroyDisk
    {570, ""},                       // accepted, nothing done
    {580, "t"},                      // DestroyPhysicalVol
    {585, "t"},                      // DeleteRM
    {587, "t t"},                    // DestroyMirror
    {590, ""},                       // accepted, nothing done
    {593, "t"},                      // DumpComponent
    {597, "t u16"},                  // DumpRingbuffer
    {600, ""},                       // accepted, nothing done
    {610, ""},                       // accepted, nothing done
    {630, ""},                       // accepted, nothing done
    {640, "t u32"},                  // ExpandLogicalVol
    {650, "t t"},                    // ExpandPhysicalVol
    {660, "u32 u16 u16"},            // ForceTransaction
    {665, "u16"},                    // GetAdminMode
    {666, ""},                       // GetDirectoryRoot
    {667, "u16"},                    // GetLogVolPath
    {668, ""},                       // GetMaxThread
    {669, ""},                       // GetMinThread
    {670, "t"},                      // InitializeDisk
    {671, ""},                       // GetMirDirectoryRoot
    {680, "u16"},                    // ListLogicalVols
    {690, ""},                       // ListPhysicalVols
    {695, ""},                       // ListRM
    {697, ""},                       // ListTrace
    {700, "t t t"},                  // ListTran
    {710, "t u32 [t u32 u32 t u32]"}, // RelocatePhysicalVol
    {715, ""},                       // QueryApplId
    {720, "t"},                      // QueryLogVol
    {730, "t"},                      // QueryLogicalVol
    {740, ""},                       // accepted, nothing done
    {750, "t"},                      // QueryPhysicalVol
    {760, "u32 u16 u16 u16 u16"},    // QueryTransaction
    {765, "t"},                      // RedirectTrace
    {780, ""},                       // accepted, nothing done
    {782, "u16 u16"},                // SetAdminMode
    {783, "t"},                      // SetDirectoryRoot
    {784, "u16 t"},                  // SetLogVolPath
    {785, "t t t u16"},              // SetRM
    {786, "u32"},                    // SetMaxThread
    {787, "u32"},                    // SetMinThread
    {788, "t"},                      // SetMirDirectoryRoot
    {790, ""},                       // accepted, nothing done
    {800, "t"},                      // SyncMirrors
    {810, "t"},                      // UnmapLogicalVol
    {820, ""},                       // GetGlobConnCount
};

// The layout of command `id`, null for a command the table does not hold.
constexpr const char* GXTxnLayoutOf(unsigned long id) {
  for (const GXTxnCommandLayout& l : kGXTxnLayouts)
    if (l.id == id) return l.layout;
  return nullptr;
}
