// The configuration directory: a tree of keys with named values, addressed by
// backslash paths ("SOFTWARE\Brevanta\Application Server\4.0\CCS0\REQ").
//
// Storage. One text file per installation holds the whole tree. Its path is,
// in this order: the one given to GXGDSSetConfigFile, the environment variable
// GX_CONF, ./gx.conf (made absolute when first used). The file form:
//
//   # a comment line
//   [SOFTWARE\Brevanta\Application Server\4.0\CCS0\REQ]
//   ThreadMax = 64
//   Banner = "say \"hi\"\n"
//
// Each header names a key by its full path; value lines below it belong to it.
// A value is an unsigned 32-bit decimal number (type 4) or a quoted text
// (type 1) with the escapes \" \\ \n \r \t. A missing file is an empty tree.
//
// Names. Key and value names are found ignoring ASCII case and keep the case
// they were first written with. A key name may not hold a backslash; neither
// kind may be empty, hold control characters or begin or end with a space; a
// value name may not hold '=' nor begin with '[' or '#'. A path holds at most
// 64 key names (a deeper header is a damaged line).
//
// Sharing. The directory is per process and safe to use from any thread.
// Reads look (one stat) whether the file changed at most once a second, and
// re-read a changed file without holding up other readers, who go on with
// the tree they have; GXGDSRefresh and every administration command
// (IGXAdmin::Execute) look at once, and this process's own writes show at
// once.
// Every write takes the lock file "<file>.lock" (flock), re-reads the file
// under it, applies its one change, writes a temporary file, flushes it and
// renames it into place: a value written by another process is never lost
// and readers see either the old or the new file.
//
// Damage. A line that cannot be read, and a last line without its line end
// (the file was caught while being written), are reported with the file and
// its line number: through the reporter (GXGDSSetReporter; standard error
// until one is set), once per version of the file, and by GXGDSGetLastError.
// Reads go on with every line that could be read; writes are refused
// (GXE_GDS_FILE) and leave the file as it is, so no bad line is ever dropped
// by a rewrite. Once a process has read the file, a version that is damaged,
// empty, or no longer holds the process's instance and engine keys is not
// taken: the settings read before stay in use.
//
// Paths. A relative path may begin or end with one backslash; an empty path
// names the key itself.
#pragma once

#include <cstdint>
#include <string>

#include "gx/context.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/types.h"
#include "gx/unknown.h"

// Value types.
constexpr unsigned long GX_GDS_TYPE_TEXT = 1;    // text; its size counts the terminating zero
constexpr unsigned long GX_GDS_TYPE_NUMBER = 4;  // unsigned 32-bit number, host order, size 4

// Result codes (besides 0 and GXE_POINTER for a null required argument):
//   NOTFOUND   no such key or value; the end of an enumeration
//   INVALID    a bad name or path, an unsupported type or size
//   WRONGTYPE  the value is not of the type the call reads
//   TOOSMALL   the caller's buffer is too small (the size needed is returned)
//   FILE       the file is damaged or cannot be read or written
constexpr HRESULT GXE_GDS_NOTFOUND = GXE_NOTAVAILABLE;
constexpr HRESULT GXE_GDS_INVALID = 0x80240006;
constexpr HRESULT GXE_GDS_WRONGTYPE = GXE_WRONGTYPE;
constexpr HRESULT GXE_GDS_TOOSMALL = GXE_OUTOFMEMORY;
constexpr HRESULT GXE_GDS_FILE = GXE_FILE;

// Absolute key paths.
#define GX_GDS_GLOBAL_ROOT "SOFTWARE\\Brevanta\\Application Server"
#define GX_GDS_SERVER_ROOT GX_GDS_GLOBAL_ROOT "\\4.0"  // one key per server instance
#define GX_GDS_CLASSIMP_ROOT GX_GDS_GLOBAL_ROOT "\\ClassImp"
#define GX_GDS_CLASSDEF_ROOT GX_GDS_GLOBAL_ROOT "\\ClassDef"

// Layout of a server instance below GX_GDS_SERVER_ROOT\<instance>:
//   ENG              value "Main" (text, decimal engine number of the main
//                    engine; "0" when missing), "MaxEngines" (number)
//   ENG\<n>          one key per engine: "Host" (text), "Port", "ID" (engine
//                    type: 0, 1000 Java, 3000 C++), "Disable", "NewConsole"
//   TXNMGR, REQ, ... module settings, read relative to the instance key.

// One key of the directory. A key object names its path: it stays usable
// while other processes rewrite the file, and its operations fail with
// GXE_GDS_NOTFOUND while the key does not exist. The caller releases every
// key it gets. The operations keep this slot order.
struct IGXGDSKey : IGXObject {
  // Reads one value. *type receives its type. *size is the buffer size in and
  // the value's size out (4 for a number, length + 1 for a text). A buffer
  // that is too small is not written past (a text buffer gets an empty text)
  // and gives GXE_GDS_TOOSMALL with the size needed; a null data pointer only
  // asks for type and size (0).
  virtual HRESULT GetValue(const char* name, unsigned long* type, void* data,
                           unsigned long* size) = 0;
  // Writes or replaces a value: type 1 takes the text up to its zero or to
  // size bytes, type 4 the first 4 bytes (size at least 4). Other types give
  // GXE_GDS_INVALID.
  virtual HRESULT SetValue(const char* name, unsigned long type, const void* data,
                           unsigned long size) = 0;
  // Enumeration by index from 0, in file order; GXE_GDS_NOTFOUND past the
  // last. An index counts against the file as it is at each call: when the
  // file changes between calls, entries may be skipped or seen twice.
  // Names: *size is the buffer size in; out, the name's length without its
  // zero, or on GXE_GDS_TOOSMALL the size needed with it.
  virtual HRESULT EnumSubKeys(unsigned long index, char* name, unsigned long* size) = 0;
  // As EnumSubKeys for the name; type, data and dataSize may be null, and the
  // data is read as GetValue reads it.
  virtual HRESULT EnumValues(unsigned long index, char* name, unsigned long* nameSize,
                             unsigned long* type, void* data, unsigned long* dataSize) = 0;
  // Opens the key at the path, making every missing key on the way. The class
  // text and the options are not used. out may be null.
  virtual HRESULT CreateSubKey(const char* path, const char* className, unsigned long options,
                               IGXGDSKey** out) = 0;
  // Opens an existing key.
  virtual HRESULT GetSubKey(const char* path, IGXGDSKey** out) = 0;
  // Deletes the key at the path with every key and value below it. An empty
  // path (the key itself) gives GXE_GDS_INVALID.
  virtual HRESULT DeleteKey(const char* path) = 0;
  virtual HRESULT DeleteValue(const char* name) = 0;
  // A word kept with this key object for its user; the directory does not
  // interpret it.
  virtual HRESULT GetOptions(unsigned long* options) = 0;
  virtual HRESULT SetOptions(unsigned long options) = 0;

 protected:
  ~IGXGDSKey() = default;
};

// The directory's module object. Its Init registers it in the context as
// "IID_IGXModuleGDS" (first call; later calls count), Uninit counts down.
// GetLocalRoot is GXGDSGetLocalRoot, InitCache is GXGDSRefresh.
struct IGXModuleGDS : IGXModule {
  virtual HRESULT GetLocalRoot(IGXGDSKey** out) = 0;
  virtual HRESULT InitCache() = 0;

 protected:
  ~IGXModuleGDS() = default;
};

// A new module object with one reference for the caller (null when memory
// runs out); it answers IID_IGXModule and IID_IGXModuleGDS.
IGXModuleGDS* GXCreateModuleGDS();

// --- The file -------------------------------------------------------------

// Chooses the file (null or empty: back to GX_CONF, then ./gx.conf). The next
// access reads it.
HRESULT GXGDSSetConfigFile(const char* path);
// The path in use, with its zero; GXE_GDS_TOOSMALL when it does not fit.
HRESULT GXGDSGetConfigFile(char* buffer, unsigned long size);
// Checks the file now: 0, or GXE_GDS_FILE when it is damaged or unreadable.
HRESULT GXGDSRefresh();
// The outcome of the latest read or write of the file: 0, or GXE_GDS_FILE
// with the message ("<file>:<line>: <what>" for a damaged file), copied and
// cut to the buffer. buffer may be null.
HRESULT GXGDSGetLastError(char* buffer, unsigned long size);

// Receives every problem of the file: damage (once per version of the file)
// and failed writes. Called without any lock of the directory held, from the
// thread that met the problem. Null restores the default (standard error).
using GXGDSReporter = void (*)(HRESULT code, const char* message);
void GXGDSSetReporter(GXGDSReporter reporter);

// A number that changes whenever the settings in use change (a reload, a
// write, another file): an answer worked out from the settings may be kept
// for as long as it stays the same.
uint64_t GXGDSGeneration();

// --- Keys -----------------------------------------------------------------

// The root of the tree, from which absolute paths are opened. It holds no
// values of its own (SetValue gives GXE_GDS_INVALID).
HRESULT GXGDSGetLocalRoot(IGXGDSKey** out);
// An existing key by absolute path.
HRESULT GXGDSOpenKey(const char* absolutePath, IGXGDSKey** out);

// The context argument of the calls below may be null: the directory and the
// engine identity (engine_identity.h) are per process.

// The current instance's key, GX_GDS_SERVER_ROOT\<instance>, or null when
// that key does not exist.
IGXGDSKey* GXGDSCurrent(IGXContext* context);
// This engine's key, <instance>\ENG\<engine number>, or null.
IGXGDSKey* GXGDSCurrentEngine(IGXContext* context);

// --- Values below the current keys ----------------------------------------
// subPath is relative to the instance key (null or "" for the key itself).
// Reads return 0 when the value was found; otherwise the default is in the
// out-value and the result is nonzero (GXE_GDS_NOTFOUND, GXE_GDS_WRONGTYPE,
// GXE_GDS_TOOSMALL, GXE_GDS_INVALID). Writes make the missing keys.

HRESULT GXGDSCurrentGetLong(IGXContext* context, const char* subPath, const char* valueName,
                            unsigned long* out, unsigned long def);
// A text that does not fit leaves the default, cut to the buffer, and gives
// GXE_GDS_TOOSMALL. A null default is the empty text.
HRESULT GXGDSCurrentGetString(IGXContext* context, const char* subPath, const char* valueName,
                              char* buffer, unsigned long size, const char* def);
// Hierarchy lookup: the value at subPath below this engine's key
// (<instance>\ENG\<n>) when that key holds the name, else the value below the
// instance key. The value that wins must be of the type read (a text below
// the engine's key where a number is read gives GXE_GDS_WRONGTYPE: it is not
// passed over for the instance's). The two numbers after the default are
// accepted and not interpreted (callers pass 0 and 0x201).
HRESULT GXGDSCurrentHierGetLong(IGXContext* context, const char* subPath, const char* valueName,
                                unsigned long* out, unsigned long def, unsigned long reserved,
                                unsigned long flags);
// The same for a text of any length; *out is untouched unless 0 is returned.
HRESULT GXGDSCurrentHierGetText(IGXContext* context, const char* subPath, const char* valueName,
                                std::string* out);
// The key at subPath below this engine's key when it exists, else below the
// instance key, with one reference for the caller; null when neither exists.
IGXGDSKey* GXGDSCurrentHierKey(IGXContext* context, const char* subPath);
// A number beyond 32 bits gives GXE_GDS_INVALID and writes nothing.
HRESULT GXGDSCurrentSetLong(IGXContext* context, const char* subPath, const char* valueName,
                            unsigned long value);
HRESULT GXGDSCurrentSetString(IGXContext* context, const char* subPath, const char* valueName,
                              const char* value);
// The same below this engine's own key.
HRESULT GXGDSCurrentEngineSetLong(IGXContext* context, const char* subPath, const char* valueName,
                                  unsigned long value);

// --- Values of a key ------------------------------------------------------
// Plain reads through IGXGDSKey::GetValue: 0 when the value is there, of the
// type and fits.
HRESULT GXGDSGetKeyValueString(IGXGDSKey* key, const char* valueName, char* buffer,
                               unsigned long size);
HRESULT GXGDSGetKeyValueLong(IGXGDSKey* key, const char* valueName, unsigned long* out);
// A text of any length (read again at its new size when another process
// rewrites it in between); *out is untouched unless 0 is returned.
HRESULT GXGDSGetKeyValueText(IGXGDSKey* key, const char* valueName, std::string* out);

// --- Trees and packed value lists ------------------------------------------

// Deletes the sub-key `name` of `parent` with every key and value below it.
// GXE_POINTER without a parent, a name, or such a sub-key;
// otherwise the result of the deletion.
HRESULT GXGDSDeleteTree(IGXGDSKey* parent, const char* name);

// A packed list of values, as administration clients send them for a new
// engine's key: u16 count, then per value its name and a NUL (1 to 99
// bytes, no "\"), a tag and the value: 10 a text and its NUL, 20 a u8, 30 a
// u16, 40 a u32 (numbers big-endian; every number is stored as a number).
// A list holds at most 256 values.
//
// Reads the list at *position (the bytes up to `end`) and writes its values
// into `key`; a null key only checks the list. The whole list is checked
// before the first value is written: a malformed one (a count, name or value
// that runs past `end`, an unknown tag, a bad name) gives GXE_NOTAVAILABLE
// (GXE_NOTAVAILABLE) and writes nothing. On success *position is advanced behind
// the list; a failed write returns its code (the values before it stay).
HRESULT GXRegisterValues(const uint8_t** position, const uint8_t* end, IGXGDSKey* key);
