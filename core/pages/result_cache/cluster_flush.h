// The seam through which the cache passes purges of one AppLogic on to the
// other servers that run it (each server keeps its own cache). The cache
// calls GlobalCacheFlush after a local PurgeEntry, RemoveACacheEntry or
// DeleteEntry while its flush flag is set; GlobalCacheFlush hands the command
// to the sender installed, if any. Without one, purges stay local.
#pragma once

#include <functional>
#include <memory>

#include "gx/context.h"
#include "gx/ptr.h"
#include "gx/setting_rows.h"
#include "gx/types.h"
#include "gx/value.h"

class RepositLog;

// The administration commands that a purge is passed on as.
enum : unsigned long {
  GX_REPOSIT_CMD_PURGE = 510,         // drop every result of every AppLogic
  GX_REPOSIT_CMD_REFRESH = 520,       // drop expired results now
  GX_REPOSIT_CMD_PURGE_ENTRY = 530,   // drop every result of one AppLogic
  GX_REPOSIT_CMD_REMOVE_RESULT = 531, // drop one AppLogic's result for given input values
  GX_REPOSIT_CMD_DELETE_ENTRY = 540,  // delete one AppLogic's entry with its results
};

class GXRepositFlushSender {
 public:
  virtual ~GXRepositFlushSender() = default;
  // Sends the command for the class id (and, for 531, the input values) to
  // every other server listed for it; the code of the last step.
  virtual HRESULT Send(unsigned long command, const GUID& classId, IGXValList* inputs) = 0;
};

// While one lives on a thread, the purges that thread makes are not passed
// on: the administration holds one around a purge that came from another
// server. Purges made meanwhile by other threads are passed on as always.
class GXRepositReceivedPurge {
 public:
  GXRepositReceivedPurge();
  ~GXRepositReceivedPurge();
  GXRepositReceivedPurge(const GXRepositReceivedPurge&) = delete;
  GXRepositReceivedPurge& operator=(const GXRepositReceivedPurge&) = delete;
  static bool Active();
};

inline constexpr char GXREPOSIT_SETTINGS_PATH[] = "REPOSIT";
inline constexpr int32_t GXREPOSIT_FLUSH_TIMEOUT_DEFAULT = 10;

inline constexpr GXSettingRow kRepositSettings[] = {
    {.path = GXREPOSIT_SETTINGS_PATH, .name = "FlushTimeoutSeconds", .defaultValue = GXREPOSIT_FLUSH_TIMEOUT_DEFAULT,
     .min = 1, .max = 600, .effect = GXSettingEffect::EachUse,
     .description = "seconds a purge passed on to another server waits for its answer", .adminId = 10},
};
inline constexpr GXCommandRow kRepositCommands[] = {
    {140, false, "statistics", "statistic 10: the number of cached entries"},
    {GX_REPOSIT_CMD_PURGE, true, "purge", "drop every result of every AppLogic"},
    {GX_REPOSIT_CMD_REFRESH, true, "refresh", "drop expired results now"},
    {GX_REPOSIT_CMD_PURGE_ENTRY, true, "purge entry", "drop every result of one AppLogic (inbuf: its class id)"},
    {GX_REPOSIT_CMD_REMOVE_RESULT, true, "remove result",
     "drop one AppLogic's result for the input values that follow its class id in the inbuf"},
    {GX_REPOSIT_CMD_DELETE_ENTRY, true, "delete entry", "delete one AppLogic's entry with its results (inbuf: its class id)"},
};

// The sender of an engine: passes each purge, as the administration
// command 150 (type 0x04010096, module 17, target 30), to the main engine of
// every server listed for the AppLogic under
// SOFTWARE\Brevanta\Application Server\ClassDef\{class id}\GDS, one value
// per server named "host:port". Names without ':' or beginning "127.0.0.1"
// and this server's own main engine are skipped; a server that cannot be
// reached is logged (0x80110008) and the others still get the command.
//
// Send only queues the purge: one flush thread of the cache sends, so the
// purging request goes on at once. At most kMaxQueued purges wait; more are
// logged (0x8011000A) and dropped. Each purge holds the context (from
// `contextOf`, called by Send on the purging thread) until it is sent; the
// idle thread holds none. The thread ends when the sender is let go.
std::shared_ptr<GXRepositFlushSender> GXMakeClusterFlush(std::function<GXPtr<IGXContext>()> contextOf,
                                                         const RepositLog& log);
