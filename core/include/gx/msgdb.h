// Message databases: the texts of the message ids that modules log and report.
//
// A database is one text file per name ("gxreq", "gxprot", ...), called
// <name>.msg, in the message directory. Each line is
//
//     0x800B000C<TAB>Request %s ended after %d steps
//
// (a hex id of at most eight digits, one TAB, the format to the end of the
// line); blank lines and lines starting with '#' are ignored. A malformed line
// is reported with its line number and skipped; the good lines still load.
//
// Formats use printf conversions (%s %d %u %x %ld %lu %c %f ...), but the
// values come as typed (type, value) pairs closed by GX_MSGARG_END and are
// matched to the conversions here, never by the C library's varargs walk: a
// %s given a number prints the number, a number conversion given a string
// prints the string, a conversion without an argument prints nothing, and
// %n writes nothing. A bad database line therefore cannot crash the server.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "gx/context.h"
#include "gx/results.h"
#include "gx/unknown.h"

// Argument pair types. Strings are `const char*` (null prints "(null)").
// Numbers are read as `long`: pass a long or unsigned long; a plain int is
// fine for the conversions without 'l' (%d %u %x %c), which use its low 32 bits.
enum : int {
  GX_MSGARG_STRING = 0,
  GX_MSGARG_NUMBER = 2,
  GX_MSGARG_NUMBER4 = 4,  // same as GX_MSGARG_NUMBER
  GX_MSGARG_END = -1,
};

struct IGXMsgDB : IGXObject {
  // The format of a message. An id above 0xFFFF must match exactly; an id of
  // at most 0xFFFF is a 16-bit message number matched against the low half of
  // the ids. Not found: nonzero and *text null. The text stays owned by the
  // database and lives as long as it does.
  virtual HRESULT GetMessageText(unsigned long id, const char** text) = 0;
  // The database's prefix text (its name in capitals), owned by the database.
  virtual HRESULT GetPrefix(const char** prefix) = 0;

 protected:
  ~IGXMsgDB() = default;
};

// The message directory: the directory set here (null or "" clears it), else
// the environment's GX_MSGDB_DIR, else share/gx/msg beside the library
// directory that holds libgxbase. Databases already loaded stay as they are.
void GXSetMsgDBDir(const char* directory);
std::string GXGetMsgDBDir();

// Loads the database `databaseName` from the message directory, or shares the
// copy already loaded in this process. 0 and one reference in *out (which may
// be null when the caller wants none); a missing file or an invalid name gives
// nonzero and a null *out. The context and flags are not used.
HRESULT GXLoadMsgDB(IGXContext* context, const char* databaseName, unsigned long flags, IGXMsgDB** out);

// Pairs with GXLoadMsgDB: every load keeps the database loaded until its
// unload. Handles already handed out stay valid until their own Release; a
// database whose handles are all gone and whose loads are all undone is
// freed, and a later load reads its file again. Nonzero when the name is not
// loaded. The context and the trailing numbers are not used.
HRESULT GXUnloadMsgDB(IGXContext* context, const char* databaseName, unsigned long flags = 0,
                      unsigned long reserved = 0);

// The formatted text of `id` with the argument pairs closed by -1, as a new
// NUL-terminated string that the caller frees with delete[]. An id that the
// database does not hold, or a null database, gives "message 0x%08X" followed
// by the arguments (": a, 42"). Null only when memory runs out.
char* GXGetMsgStr(IGXMsgDB* database, unsigned long id, ...);
char* GXGetMsgStrVaArg(IGXMsgDB* database, unsigned long id, va_list args);
// The same text for a log record of `severity` (and `flag`, not read), but
// only when the database holds the id: null for a null database, an id it
// does not hold, or memory running out.
char* GXGetLogMsgVaArg(IGXMsgDB* database, unsigned long id, unsigned long severity,
                       unsigned long flag, va_list args);

// The database name of a facility (0x0B gives "gxreq"), or null when the
// facility has none.
const char* GXMsgDBNameOfFacility(unsigned long facility);

// The national-language module ("IID_IGXModuleNLS" in the context). The part
// kept here hands out the message database of a facility.
struct IGXModuleNLS : IGXObject {
  // The message database of `facility` (bits 16 to 26 of a message id; a
  // value above 0xFFFF is taken as a whole message id). 0 and one reference
  // in *out; a facility without a database or a missing file gives nonzero
  // and a null *out.
  virtual HRESULT GetMsgDB(unsigned long facility, IGXMsgDB** out) = 0;

 protected:
  ~IGXModuleNLS() = default;
};

// Creates the NLS module object that the engine registers in its context.
HRESULT GXCreateModuleNLS(IGXModuleNLS** out);

namespace gx {

// One message argument as taken from a (type, value) pair.
struct MsgArg {
  enum class Kind { String, Number };
  Kind kind;
  const char* text;  // Kind::String (may be null)
  long number;       // Kind::Number

  static MsgArg String(const char* s) { return {Kind::String, s, 0}; }
  static MsgArg Number(long n) { return {Kind::Number, nullptr, n}; }
};

// Reads pairs from `args` up to GX_MSGARG_END. An unknown type also ends the
// list (its value's size is unknown), and so does the 64th pair.
std::vector<MsgArg> CollectMsgArgs(va_list args);

// Formats `format` with `args` under the rules at the top of this file.
std::string FormatMessageText(std::string_view format, const std::vector<MsgArg>& args);

// The text of a message id from a database (null, or without the id: the
// "message 0x..." form).
std::string FormatMessageById(IGXMsgDB* database, unsigned long id, const std::vector<MsgArg>& args);

// The parsed form of a database file.
struct MsgDBLineError {
  int line;  // 1-based
  std::string reason;
};
struct MsgDBContents {
  std::map<uint32_t, std::string> messages;
  std::vector<MsgDBLineError> errors;
};
MsgDBContents ParseMsgDB(std::string_view text);

}  // namespace gx
