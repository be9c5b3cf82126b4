// The registry text of a class id for code that writes the same class's
// text on every request: each thread keeps the last class it wrote, so a
// thread that runs requests of one class after another makes the text once.
#pragma once

#include <cstring>

#include "gx/types.h"
#include "gx/value.h"

// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and a NUL into `text`.
inline void GXClassIdText(const GUID& classId, char (&text)[GX_GUID_STRING_SIZE]) {
  thread_local GUID last{};
  thread_local char lastText[GX_GUID_STRING_SIZE] = "";
  if (!lastText[0] || !(classId == last)) {
    GXGUIDToString(&classId, lastText, sizeof lastText);
    last = classId;
  }
  std::memcpy(text, lastText, sizeof text);
}
