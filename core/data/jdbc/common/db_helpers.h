// Small helpers that the drivers share: a qualified name split at its first
// dot, the calling thread's global transaction as text, the SQL text a
// trace line shows, and a connect property read whole.
#pragma once

#include <cstring>
#include <string>

#include "gx/context.h"
#include "gx/types.h"
#include "gx/value.h"
#include "jdbc/common/dbcommon_export.h"

// Splits `name` at its first dot: the part before it into `first`, the rest
// (further dots included) into `second`; without a dot the whole name into
// `first` and an empty `second`. Each part is cut to fit its buffer and
// terminated. 0; GXE_POINTER for a null or empty name or a null or
// zero-size buffer (nothing written).
GX_DBCOMMON_API HRESULT GXParseSchemaName(const char* name, char* first, unsigned long firstSize, char* second,
                                          unsigned long secondSize);

// Writes the id of the calling thread's global transaction, from the
// transaction manager registered in `context` as "IID_IGXTxnMgrModule", as a
// signed decimal (an id of 2^31 or more prints negative), cut to the buffer
// and terminated; the text 0 when the thread has none. Without a
// transaction manager in the context (or without its service) 0 and the
// buffer untouched. GXE_POINTER for a null context, a null buffer or size 0;
// a failing call's result otherwise (GetTid's is returned after the write).
GX_DBCOMMON_API HRESULT GXGetCurrentTxnTid(IGXContext* context, char* buffer, unsigned long size);

// The SQL text that a driver's trace line shows: the text itself, or
// "<UNPRINTABLE QUERY>" when it holds a '%'. The trace passes it to the log
// as an argument, never as a format.
inline const char* GXTraceSQLText(const char* sql) {
  if (!sql) return "";
  return std::strchr(sql, '%') ? "<UNPRINTABLE QUERY>" : sql;
}

// A connect property's text ("" when missing or not a text); false when it
// is longer than `max` bytes: a property is refused, never cut (a cut name
// could log in as another user or pick another cached login).
inline bool GXConnectProperty(IGXValList* properties, const char* name, size_t max, std::string* out) {
  const char* text = nullptr;
  out->clear();
  if (GXGetValListString(properties, name, &text) != GX_OK || !text) return true;
  const size_t n = strnlen(text, max + 1);
  if (n > max) return false;
  out->assign(text, n);
  return true;
}
