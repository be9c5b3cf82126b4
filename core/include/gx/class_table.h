// The class table: which AppLogics exist, read from the configuration
// directory (gds.h), and how a request text names the AppLogic to run.
//
// Each AppLogic has a key GX_GDS_CLASSIMP_ROOT\{class id}\1.0 (the class id
// as braced GUID text) with the values of kClassImpRows. The table is kept in memory and built again when the file
// changes. Keys whose name is not a braced GUID and class ids without a "1.0" key are not AppLogics. Two class ids with
// the same name: the one first in the file wins.
#pragma once

#include "gx/context.h"
#include "gx/gds.h"
#include "gx/setting_rows.h"
#include "gx/types.h"

#define GX_CLASSIMP_VERSION "1.0"
#define GX_CLASSIMP_NAME "Name"
#define GX_CLASSIMP_LIBRARY "Library"
#define GX_CLASSIMP_JAVACLASS "JavaClass"
#define GX_CLASSIMP_APPLICATION "Application"
#define GX_CLASSIMP_TYPE "Type"

constexpr unsigned long GX_CLASS_TYPE_JAVA = 1000;
constexpr unsigned long GX_CLASS_TYPE_CPP = 3000;

inline constexpr char kClassImpPath[] = GX_GDS_CLASSIMP_ROOT "\\{class id}\\" GX_CLASSIMP_VERSION;
inline constexpr GXSettingRow kClassImpRows[] = {
    {.path = kClassImpPath,
     .name = GX_CLASSIMP_NAME,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "the AppLogic's name, as requests name it (exact case)",
     .defaultText = ""},
    {.path = kClassImpPath,
     .name = GX_CLASSIMP_LIBRARY,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "its library file, for the engine's default binder",
     .defaultText = ""},
    {.path = kClassImpPath,
     .name = GX_CLASSIMP_JAVACLASS,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "instead of a library, for a class of Type 1000: the binary name of its Java class (a subclass "
                    "of com.tavoware.applogic.AppLogic)",
     .defaultText = ""},
    {.path = kClassImpPath,
     .name = GX_CLASSIMP_APPLICATION,
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::EachUse,
     .description = "the application it belongs to",
     .defaultText = ""},
    {.path = kClassImpPath,
     .name = GX_CLASSIMP_TYPE,
     .defaultValue = GX_CLASS_TYPE_CPP,
     .min = 0,
     .max = 0xFFFFFFFFll,
     .effect = GXSettingEffect::EachUse,
     .description = "the engine that runs it: 1000 a Java engine, 3000 (or 2000) a C++ engine; it also picks the "
                    "sticky cookie the load balancer follows"},
};

// The context arguments may be null (the table is per process).

// Name to class id. Not found: *out is IID_INULL and GXE_GDS_NOTFOUND.
HRESULT GXGetAppLogicGUID(IGXContext* context, const char* name, GUID* out);

// The application of a class id, copied with its zero (requestInput is not
// used). Unknown class: GXE_GDS_NOTFOUND; a buffer too small for it:
// GXE_GDS_TOOSMALL; the buffer then holds the empty text.
HRESULT GXGetAppLogicApplicationName(IGXContext* context, const GUID* classId,
                                     IGXObject* requestInput, char* buffer, unsigned long size);

// The AppLogic name of a class id, as GXGetAppLogicApplicationName copies.
HRESULT GXGetAppLogicName(IGXContext* context, const GUID* classId, char* buffer, unsigned long size);
// The braced class id text (38 characters and a zero, see GXGUIDToString)
// of the AppLogic of that name; GXE_GDS_NOTFOUND (and an empty text) when the
// table has none, GXE_GDS_TOOSMALL for a buffer under 39 bytes.
HRESULT TXNameToGUIDString(const char* name, char* buffer, unsigned long size);
// The library file of a class id, as GXGetAppLogicApplicationName copies.
HRESULT GXGetAppLogicLibrary(IGXContext* context, const GUID* classId, char* buffer,
                             unsigned long size);
// The Java class of a class id of Type 1000, as GXGetAppLogicApplicationName
// copies; GXE_GDS_NOTFOUND also for a class of another type (an empty text
// for a Java class that names none).
HRESULT GXGetAppLogicJavaClass(IGXContext* context, const GUID* classId, char* buffer, unsigned long size);

// The name of the E token (a name=value pair of the connector's environment)
// through which a request text names its AppLogic.
#define GX_APPLOGIC_TOKEN "AppLogic"

// Finds the class id a raw request text names and writes it to *out; returns
// nonzero when found, 0 (and *out untouched) when not.
//
// The text is read token by token exactly as the request reader reads it
// ("[THDR]" followed by E, F, V or B; a B token's bytes are skipped by their
// length, so they can never pose as a token), never past size bytes and
// stopping at the first malformed token. The first E token named
// GX_APPLOGIC_TOKEN (exact case) decides: its value (up to the next "[THDR]"
// or the end, its last character, the newline, dropped) is either a braced
// class id, taken as it is, or an AppLogic name, looked up in the class
// table. The
// writer of the text puts this token before any token that carries
// client-supplied data.
int CrackRequestGuid(IGXContext* context, const char* text, unsigned long size, GUID* out);
// The same over the text's tokens, where its writer handed them over
// (gx/request_tokens.h).
struct GXRequestToken;
int CrackRequestGuidOfTokens(const GXRequestToken* tokens, size_t count, GUID* out);
