// A command handle: what is being built (a language text, an RPC, a dynamic
// statement operation, a text or image write), the results of what was
// sent, the bindings of the current result and its current row.
#pragma once

#include <ctpublic.h>

#include <memory>
#include <string>
#include <vector>

#include "batch.h"
#include "binding.h"
#include "cursor.h"
#include "async_send.h"
#include "handles.h"

struct _cs_command {
  enum class State { kIdle, kBuilding, kSent };
  CS_CONNECTION* con = nullptr;
  State state = State::kIdle;
  CS_INT type = 0;     // CS_LANG_CMD, CS_RPC_CMD, CS_SEND_DATA_CMD, or CS_PREPARE/CS_EXECUTE/CS_DEALLOC
  std::string text;    // language text, RPC name, or dynamic statement text
  std::string dyn_id;
  std::vector<gxct::Param> params;
  CS_IODESC iodesc{};
  bool iodesc_set = false;
  std::string send_data;

  std::unique_ptr<gxct::Batch> batch;
  gxct::Event current;
  CS_INT row_count = CS_NO_COUNT;
  bool canceled_all = false;  // the next ct_results answers CS_CANCELED

  std::unique_ptr<gxct::Cursor> cursor;  // declared by ct_cursor or ct_dynamic CS_CURSOR_DECLARE
  std::vector<gxct::CursorOp> cursor_ops;  // cursor commands built since the last send
  CS_INT netio = CS_SYNC_IO;  // ct_cmd_props CS_NETIO

  std::vector<Binding> binds;  // by column, 0-based
  bool row_ready = false;      // a fetched row is current
  std::vector<std::string> data_cache;  // ct_get_data: column bytes of the row
  std::vector<bool> data_loaded;
  std::vector<size_t> data_offset;

  void ResetResult();
  void CancelAll();
};

namespace gxct {

// Checks a command handle; on failure answers CS_FAIL through BadHandle.
#define GXCT_COMMAND(cmd, call)                                 \
  if (!::gxct::IsLive((cmd), ::gxct::HandleKind::kCommand)) {   \
    return ::gxct::BadHandle((cmd), (call));                    \
  }                                                             \
  ::gxct::WaitIdle((cmd)->con);

inline bool Fetchable(const _cs_command* cmd) {
  return cmd->state == _cs_command::State::kSent && cmd->current.rows &&
         (cmd->current.type == CS_ROW_RESULT || cmd->current.type == CS_PARAM_RESULT ||
          cmd->current.type == CS_STATUS_RESULT || cmd->current.type == CS_CURSOR_RESULT);
}

CS_RETCODE ApiError(CS_CONNECTION* con, ClientError error, const std::string& text);

void CloseConnection(CS_CONNECTION* con);
// cs_objects and cs_ctx_global (objects.cpp).
void ForgetObjectsOf(CS_CONNECTION* con);
void ForgetGlobalContext(CS_CONTEXT* ctx);
bool ThreadResource(CS_INT action, CS_VOID* buffer, CS_INT* outlen);
void DropCommand(CS_COMMAND* cmd);
void DropConnection(CS_CONNECTION* con);

}  // namespace gxct
