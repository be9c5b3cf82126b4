#include "own_settings.h"

#include <cstring>

#include "admin_messages.h"
#include "gx/bigendian.h"
#include "tas_engine.h"
#include "tas_messages.h"
#include "tas_state.h"

namespace gx::tas {
namespace {

struct Row {
  uint16_t id;
  uint8_t tag;
  uint32_t TasSettings::*number;  // null: the text or the engines' flag
  const char* stored;             // value name under Admin; null for 50
};

const Row kRows[] = {
    {10, kTagLong, &TasSettings::connRetries, "EngineConnRetries"},
    {20, kTagLong, &TasSettings::maxRestarts, "EngineMaxRestarts"},
    {30, kTagByte, &TasSettings::autoStart, "AutoStart"},
    {40, kTagText, nullptr, "RedirectLogBaseDir"},
    {50, kTagByte, nullptr, nullptr},
    {60, kTagByte, &TasSettings::noEntAdmin, "DisableEntWideAdminFromHere"},
    {70, kTagShort, &TasSettings::heartbeatInterval, "HeartbeatInterval"},
};

const Row* Find(uint16_t id) {
  for (const Row& row : kRows)
    if (row.id == id) return &row;
  return nullptr;
}

uint32_t StoredNumber(const char* name) {
  unsigned long type = 0, size = 4;
  uint32_t value = 0;
  if (!g_tas.keyAdmin || g_tas.keyAdmin->GetValue(name, &type, &value, &size) != GX_OK || type != GX_GDS_TYPE_NUMBER)
    return 0;
  return value;
}

std::string StoredText(const char* name) {
  char buffer[kMaxOwnText + 1] = {};
  unsigned long type = 0, size = sizeof buffer;
  if (!g_tas.keyAdmin || g_tas.keyAdmin->GetValue(name, &type, buffer, &size) != GX_OK || type != GX_GDS_TYPE_TEXT)
    return {};
  buffer[kMaxOwnText] = '\0';
  return buffer;
}

}  // namespace

unsigned long ReadOwnParams(const uint8_t* data, size_t length, uint16_t count, std::vector<OwnParam>* entries) {
  gx::be::Reader reader(data, length);
  for (uint16_t i = 0; i < count; ++i) {
    OwnParam entry{};
    if (!reader.u16(entry.id) || !reader.u8(entry.tag)) return MSG_TAS_SHORT_REQUEST;
    const Row* row = Find(entry.id);
    if (!row || row->tag != entry.tag) return MSG_TAS_BAD_PARAMETER;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    switch (entry.tag) {
      case kTagLong:
        if (!reader.u32(entry.number)) return MSG_TAS_SHORT_REQUEST;
        break;
      case kTagShort:
        if (!reader.u16(u16)) return MSG_TAS_SHORT_REQUEST;
        entry.number = u16;
        break;
      case kTagByte:
        if (!reader.u8(u8)) return MSG_TAS_SHORT_REQUEST;
        entry.number = u8;
        break;
      default: {
        // Up to the next zero, which is left for the next entry.
        const uint8_t* at = reader.position();
        const size_t left = reader.remaining();
        const void* zero = std::memchr(at, 0, left < kMaxOwnText + 1 ? left : kMaxOwnText + 1);
        if (!zero) return left > kMaxOwnText ? MSG_TAS_BAD_PARAMETER : MSG_TAS_SHORT_REQUEST;
        const size_t n = static_cast<size_t>(static_cast<const uint8_t*>(zero) - at);
        entry.text.assign(reinterpret_cast<const char*>(at), n);
        const uint8_t* skipped = nullptr;
        reader.bytes(skipped, n);
      }
    }
    entries->push_back(std::move(entry));
  }
  return 0;
}

void ApplyOwnParam(const OwnParam& param, bool store, GXEng* const* engines, uint16_t engineCount) {
  const Row* row = Find(param.id);
  if (!row) return;
  if (param.id == 50) {
    for (uint16_t i = 0; i < engineCount; ++i)
      if (engines[i]) engines[i]->SetNewConsole(param.number, !store);
    return;
  }
  if (row->number) {
    WriteSetting(g_tas.settings.*(row->number), param.number);
    if (store && g_tas.keyAdmin) g_tas.keyAdmin->SetValue(row->stored, GX_GDS_TYPE_NUMBER, &param.number, 4);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g_tas.settingsLock);
    g_tas.settings.redirectLogBaseDir = param.text;
  }
  if (store && g_tas.keyAdmin)
    g_tas.keyAdmin->SetValue(row->stored, GX_GDS_TYPE_TEXT, param.text.c_str(),
                             static_cast<unsigned long>(param.text.size() + 1));
}

bool ReportOwnParams(const uint8_t* ids, uint16_t count, bool current, GXEng* engine, std::vector<uint8_t>* out) {
  for (uint16_t i = 0; i < count; ++i) {
    const Row* row = Find(gx::be::get16(ids + 2 * i));
    if (!row) return false;
    uint32_t number = 0;
    std::string text;
    if (row->id == 50) {
      number = engine ? engine->GetNewConsole(current) : 0;
    } else if (row->number) {
      number = current ? ReadSetting(g_tas.settings.*(row->number)) : StoredNumber(row->stored);
    } else {
      text = current ? LogBaseDir() : StoredText(row->stored);
    }
    Append8(out, row->tag);
    switch (row->tag) {
      case kTagLong:
        Append32(out, number);
        break;
      case kTagShort:
        Append16(out, static_cast<uint16_t>(number));
        break;
      case kTagByte:
        Append8(out, static_cast<uint8_t>(number));
        break;
      default:
        AppendText(out, text.c_str());
    }
  }
  return true;
}

}  // namespace gx::tas
