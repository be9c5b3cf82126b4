// The compiler's numbered messages: typed arguments, the built-in message
// table (prefix "TIDL"), and the calls that format a message and print or log
// it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "base/gx_string.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"

namespace tidl {

// One argument of a message: a text or a number. Texts are borrowed: the
// argument list lives for the call it is built for.
struct Arg {
  gx::MsgArg value;
  Arg(const char* text) : value(gx::MsgArg::String(text)) {}          // NOLINT
  Arg(const std::string& text) : value(gx::MsgArg::String(text.c_str())) {}  // NOLINT
  Arg(const GXString& text) : value(gx::MsgArg::String(text.c_str())) {}     // NOLINT
  Arg(long n) : value(gx::MsgArg::Number(n)) {}                       // NOLINT
  Arg(int n) : value(gx::MsgArg::Number(n)) {}                        // NOLINT
  Arg(unsigned n) : value(gx::MsgArg::Number(static_cast<long>(n))) {}          // NOLINT
  Arg(unsigned long n) : value(gx::MsgArg::Number(static_cast<long>(n))) {}     // NOLINT
};

class MsgArgs {
 public:
  MsgArgs() = default;
  MsgArgs(std::initializer_list<Arg> args) {
    for (const Arg& a : args) m_args.push_back(a.value);
  }
  const std::vector<gx::MsgArg>& values() const { return m_args; }

 private:
  std::vector<gx::MsgArg> m_args;
};

// Message ids of the compiler.
enum : unsigned long {
  TIDL_MSG_USAGE_1 = 0x80390002,
  TIDL_MSG_USAGE_2 = 0x80390003,
  TIDL_MSG_USAGE_3 = 0x80390004,
  TIDL_MSG_USAGE_4 = 0x80390005,
  TIDL_MSG_WARNING_COUNT = 0x80390006,
  TIDL_MSG_ERROR_COUNT = 0x80390007,
  TIDL_MSG_INVALID_OPTION = 0x80390008,
  TIDL_MSG_CANNOT_OPEN_OUTPUT = 0x80390009,
  TIDL_MSG_CREATING = 0x8039000A,
  TIDL_MSG_READ_ERROR = 0x8039000D,
  TIDL_MSG_PARSER_MESSAGE = 0x8039000E,
  TIDL_MSG_ERROR = 0x8039000F,
  TIDL_MSG_WARNING = 0x80390011,
  TIDL_MSG_TOO_MANY_ERRORS = 0x80390013,
  TIDL_MSG_INTERNAL = 0x8039001E,
  TIDL_MSG_NO_PARAMETER_FOR_SPEC = 0x8039002B,
  TIDL_MSG_NO_INTERFACE_FOR_SPEC = 0x8039002D,
  TIDL_MSG_PREPROCESSOR = 0x80390030,
  TIDL_MSG_GENERATOR_MISSING = 0x80390031,
  TIDL_MSG_CANNOT_READ_INPUT = 0x80390032,
  TIDL_MSG_CANNOT_RUN_PREPROCESSOR = 0x80390033,
  TIDL_MSG_TEMP_FILES = 0x80390034,
  TIDL_MSG_BAD_FILE_NAME = 0x80390037,
  TIDL_MSG_PROJECT_MODE_CONFLICT = 0x80390038,
  TIDL_MSG_CONSTANT_FILE_AGAIN = 0x80390039,
  TIDL_MSG_NO_BEAN = 0x8039003A,
  TIDL_MSG_NO_SIBLING = 0x8039003B,
  TIDL_MSG_BEAN_INTERFACES = 0x8039003C,
  // The semantic phase.
  TIDL_MSG_JAVA_IMPL_WARNING = 0x80390015,
  TIDL_MSG_JAVA_IMPL_ERROR = 0x80390016,
  TIDL_MSG_CLASS_IMPL_WARNING = 0x80390017,
  TIDL_MSG_CLASS_IMPL_ERROR = 0x80390018,
  TIDL_MSG_PARAMETER_SPEC_WARNING = 0x80390019,
  TIDL_MSG_PARAMETER_SPEC_ERROR = 0x8039001A,
  TIDL_MSG_UNKNOWN_INTERFACE = 0x8039001B,
  TIDL_MSG_METHOD_SPEC_WARNING = 0x8039001C,
  TIDL_MSG_METHOD_SPEC_ERROR = 0x8039001D,
  TIDL_MSG_UNKNOWN_SUPER = 0x8039002F,
  TIDL_MSG_UNKNOWN_BASE_COCLASS = 0x80390040,
  TIDL_MSG_NO_GXCOM = 0x80390041,
  TIDL_MSG_UNRESOLVED_TYPE = 0x80390042,
  TIDL_MSG_INTERFACE_CYCLE = 0x80390043,
  TIDL_MSG_COCLASS_CYCLE = 0x80390044,
  TIDL_MSG_TOO_MANY_SPECS = 0x80390045,
  TIDL_MSG_DEFINED_TWICE = 0x8039003D,
  TIDL_MSG_NO_UUID = 0x8039003E,
  TIDL_MSG_UNNAMED_TYPE = 0x8039003F,
  TIDL_MSG_TYPEDEF_CYCLE = 0x80390035,
  TIDL_MSG_FILE_WRITTEN_TWICE = 0x80390046,
  TIDL_MSG_WALK_TOO_LONG = 0x80390036,
  TIDL_MSG_OUT_NEEDS_STATUS = 0x80390055,
  // The README texts of an extension's project tree.
  TIDL_MSG_README_MODULE_IDL = 0x80390020,
  TIDL_MSG_README_MODULE_CPP = 0x80390021,
  TIDL_MSG_README_MODULE_CPP_WRAP = 0x80390022,
  TIDL_MSG_README_JAVA_NATIVE = 0x80390023,
  TIDL_MSG_README_JAVA = 0x80390024,
  TIDL_MSG_README_JAVA_WRAP = 0x80390025,
  TIDL_MSG_README_TOP = 0x80390026,
  TIDL_MSG_README_UNIT_IDL = 0x80390027,
  TIDL_MSG_README_UNIT_CPP = 0x80390028,
  TIDL_MSG_README_ACCESSOR = 0x80390029,
  TIDL_MSG_README_UNIT_JAVA = 0x8039002A,
  TIDL_MSG_NEEDS_DECORATION = 0x80390060,
  TIDL_MSG_JAVA_PLACE_WARNING = 0x80390061,
  TIDL_MSG_JAVA_PLACE_ERROR = 0x80390062,
  TIDL_MSG_NO_WRAPPER_UUID = 0x80390047,
  TIDL_MSG_EXTENSION_LOCK_UNNAMED = 0x80390048,
  TIDL_MSG_POOLED_INPARAM = 0x80390049,
  TIDL_MSG_MODULE_WITHOUT_UUID = 0x8039004A,
  TIDL_MSG_KEEPING = 0x8039004B,
  TIDL_MSG_NO_ACCESSOR_INTERFACE = 0x8039004C,
  TIDL_MSG_NO_ORBIX_RESULT = 0x8039004D,
  TIDL_MSG_NO_ORBIX_JAVA_INOUT = 0x8039004E,
  TIDL_MSG_NO_ERROR_INTERFACE = 0x8039004F,
  TIDL_MSG_JAVA_NAME_TWO_SIGNATURES = 0x80390054,
  TIDL_MSG_BRIDGE_NEEDS_PACKAGE = 0x80390050,
  TIDL_MSG_BRIDGE_CANNOT_CARRY = 0x80390051,
  TIDL_MSG_QCP_NEEDS_REMOTE_EXCEPTION = 0x80390052,
  TIDL_MSG_QCP_CANNOT_MARSHAL = 0x80390053,
  TIDL_MSG_NO_JAVA_ACCESSOR_INTERFACE = 0x80390063,
  TIDL_MSG_NO_POOLED_INTROSPECTION = 0x80390064,
  TIDL_MSG_NO_ORBIX_JAVA_ATTRIBUTE = 0x80390065,
  TIDL_MSG_RESERVED_WORD = 0x80390066,
  TIDL_MSG_NO_INPUT_FILE = 0x80390067,
};

enum : long { TIDL_SEV_INFO = 1, TIDL_SEV_WARNING = 2, TIDL_SEV_ERROR = 4 };

// One row of the message table.
struct TidlMessage {
  unsigned long id;
  const char* text;
};
const std::vector<TidlMessage>& TidlMessages();

// The message database over the table. It lives for the whole process and
// ignores its reference count.
IGXMsgDB* TidlMsgDB();

// Writes the text to standard output unchanged.
void GXPrint(const char* text);
inline void GXPrint(const std::string& text) { GXPrint(text.c_str()); }

// The printf format of message `id` (its low 16 bits are the number) with the
// arguments; false, and `out` untouched, when the database or the number is
// missing.
bool FormatTidlMessage(IGXMsgDB* db, unsigned long id, const MsgArgs& args, std::string& out);

// Formats message `id` and writes it to `log` (WriteLog with the severity and
// flag), or to standard output without a log. A missing database or message
// writes nothing.
void GXLogMsgEL(IGXEventLog* log, IGXMsgDB* db, unsigned long id, long severity, unsigned long flag,
                const MsgArgs& args = {});

}  // namespace tidl
