// Message ids of deployment (facility 0x1F, texts in gxadmin.msg).
#pragma once

#include "gx/results.h"
#include "gx/types.h"

namespace gx::tas::deploy {

enum : unsigned long {
  MSG_DEPLOY_PATH_REFUSED = 0x801F0015,
  MSG_DEPLOY_MKDIR_FAILED = 0x801F0016,      // "dir errno=n NAME"
  MSG_DEPLOY_ACTION_FAILED = 0x801F00A0,     // action, archive
  MSG_DEPLOY_ACTION_ENDED = 0x801F00A1,      // action, archive
  MSG_DEPLOY_PROCESS_FILE = 0x801F00A5,      // action, type, file text
  MSG_DEPLOY_RUN_HANDLER = 0x801F00A6,       // command line
  MSG_DEPLOY_ACTION_RUNNING = 0x801F00A7,    // action, archive
  MSG_DEPLOY_SYNTAX_LOG = 0x801F012C,        // manifest, line, text, token
  MSG_DEPLOY_WARNING_LOG = 0x801F012D,       // manifest, line, text
  MSG_DEPLOY_ERROR_LOG = 0x801F012E,         // manifest, line, text
  MSG_DEPLOY_LINE_IN_QUOTES = 0x801F012F,
  MSG_DEPLOY_ESCAPE_ABOVE_255 = 0x801F0130,
  MSG_DEPLOY_TEXT_TOO_LONG = 0x801F0131,
  MSG_DEPLOY_DECIMAL_ESCAPE = 0x801F0133,
  MSG_DEPLOY_BLOCK_EXPECTED = 0x801F0134,
  MSG_DEPLOY_VALUE_EXPECTED = 0x801F0136,
  MSG_DEPLOY_NAME_EXPECTED = 0x801F0137,
  MSG_DEPLOY_SEPARATOR_EXPECTED = 0x801F0138,
  MSG_DEPLOY_LONG_HEX_ESCAPE = 0x801F0139,
  MSG_DEPLOY_STRAY_CHARACTER = 0x801F013A,
  MSG_DEPLOY_NO_FILETYPE = 0x801F013B,
  MSG_DEPLOY_NO_SOURCE = 0x801F013C,
  MSG_DEPLOY_NO_DEST = 0x801F013D,
  MSG_DEPLOY_HANDLER_FAILED = 0x801F013E,
  MSG_DEPLOY_COPY_FAILED = 0x801F013F,       // source, destination
  MSG_DEPLOY_HANDLER_FAILED_LOG = 0x801F0140,  // action, type, file text
  // This server's own.
  MSG_DEPLOY_TEMPLATE_SPLICED = 0x801F0280,  // action, type
  MSG_DEPLOY_HANDLER_NAME_LONG = 0x801F0281, // name
  MSG_DEPLOY_TEMPLATE_LONG = 0x801F0282,     // action, type
  MSG_DEPLOY_TEMPLATE_QUOTE = 0x801F0283,    // action, type
  MSG_DEPLOY_COMMAND_NOT_STARTED = 0x801F0284,  // program, error number
  MSG_DEPLOY_TOO_MANY_BLOCKS = 0x801F0285,   // limit
  MSG_DEPLOY_TOO_MANY_DIRECTIVES = 0x801F0286,  // limit
  MSG_DEPLOY_DIAGNOSTICS_CUT = 0x801F0287,   // manifest
  MSG_DEPLOY_TEMPLATE_EMPTY = 0x801F0288,    // action, type
  MSG_DEPLOY_OUTPUT_CUT = 0x801F0290,        // bytes
  MSG_DEPLOY_MANIFEST_TOO_LARGE = 0x801F0291,  // manifest
  MSG_DEPLOY_NO_THREAD = 0x801F0292,         // action, archive
  MSG_DEPLOY_PATH_REFUSED_LINE = 0x801F0293, // path
  MSG_DEPLOY_NO_WORK_DIR = 0x801F0294,       // directory
  MSG_DEPLOY_ARCHIVE_REFUSED = 0x801F0295,   // archive, reason
  MSG_DEPLOY_REQUESTED = 0x801F009F,         // action, archive
  MSG_DEPLOY_LISTING = 0x801F00A2,
  MSG_DEPLOY_STATUS = 0x801F00A8,            // action, archive
  MSG_DEPLOY_RESULT = 0x801F00A9,            // action, archive
  MSG_DEPLOY_STARTED = 0x801F00AA,           // action, archive
};

// The result of a refused or failed deployment step.
constexpr HRESULT GXE_DEPLOY_FAILED = 0x8024000D;

}  // namespace gx::tas::deploy
