/*
 * Turns a message number and its arguments into text and sends it to a log or to standard output.
 * The rows of the message table are indexed once, by number, in a single database object.
 * FormatTidlMessage fetches the format from a database and fills it in, and GXLogMsgEL delivers
 * the result.
 */
#include "diag/messages.h"

#include <iostream>
#include <unordered_map>

#include "gx/iids.h"
#include "gx/object.h"

namespace tidl {
namespace {

class BuiltinMsgDB final : public IGXMsgDB {
 public:
  BuiltinMsgDB() {
    // Only the pointer to the text is kept, and emplace lets the first row win if two share a
    // number.
    for (const TidlMessage& m : TidlMessages()) m_byNumber.emplace(m.id & 0xFFFF, m.text);
  }
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
  HRESULT GetMessageText(unsigned long id, const char** text) override {
    if (!text) return GXE_POINTER;
    *text = nullptr;
    // A bare number and a full id both work: 6 and 0x80390006 find the same row, while 0x80040006
    // has another upper half and is refused.
    if (id > 0xFFFF && (id & 0xFFFF0000) != 0x80390000) return GXE_NOTAVAILABLE;
    auto it = m_byNumber.find(id & 0xFFFF);
    if (it == m_byNumber.end()) return GXE_NOTAVAILABLE;
    *text = it->second;
    return GX_OK;
  }
  HRESULT GetPrefix(const char** prefix) override {
    if (!prefix) return GXE_POINTER;
    *prefix = "TIDL";
    return GX_OK;
  }

 private:
  std::unordered_map<unsigned long, const char*> m_byNumber;
};

}  // namespace

IGXMsgDB* TidlMsgDB() {
  static BuiltinMsgDB db;
  return &db;
}

void GXPrint(const char* text) {
  if (text) std::cout << text << std::flush;
}

bool FormatTidlMessage(IGXMsgDB* db, unsigned long id, const MsgArgs& args, std::string& out) {
  const char* format = nullptr;
  if (!db || db->GetMessageText(id & 0xFFFF, &format) != GX_OK || !format) return false;
  out = gx::FormatMessageText(format, args.values());
  return true;
}

void GXLogMsgEL(IGXEventLog* log, IGXMsgDB* db, unsigned long id, long severity, unsigned long flag,
                const MsgArgs& args) {
  std::string text;
  if (!FormatTidlMessage(db, id, args, text)) return;
  if (log) {
    log->WriteLog(severity, flag, text.c_str());
  } else {
    GXPrint(text);
  }
}

}  // namespace tidl
