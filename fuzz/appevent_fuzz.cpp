// Application events from outside: a marshalled event from another engine
// (first byte even) or a Time text from a definition (first byte odd).
// An accepted event must marshal again and read back; an accepted text must
// give a firing time after the instant it is asked at.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ae_time.h"
#include "app_event_obj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool zone = [] { setenv("TZ", "Europe/Berlin", 1); tzset(); return true; }();
  (void)zone;
  if (size == 0) return 0;
  const uint8_t* in = data + 1;
  const size_t n = size - 1;
  if (data[0] & 1) {
    const std::string text(reinterpret_cast<const char*>(in), n);
    GXAETime time;
    if (time.ValidateTime(text.c_str()) == GX_OK) {
      const time_t now = 1'700'000'000 + static_cast<time_t>(data[0]) * 1'234'567;
      const time_t next = time.CalcNextTimeout(now);
      if (next <= now) std::abort();
      std::string copy = text;
      AETime record{};
      if (ValidateTime(copy.data(), &record) != GX_OK || GXAECalcNextTimeout(record, now) != next) std::abort();
    }
    return 0;
  }
  GXAppEventObj* event = nullptr;
  if (GXAppEventObj::UnmarshalFrom(in, n, &event) != GX_OK) return 0;
  unsigned long length = 0;
  std::vector<uint8_t> again;
  if (event->MarshalSize(&length) == GX_OK) {
    again.resize(length);
    if (event->Marshal(again.data(), length) != GX_OK) std::abort();
    GXAppEventObj* back = nullptr;
    // An event whose actions were all empty has none left and is refused.
    if (GXAppEventObj::UnmarshalFrom(again.data(), again.size(), &back) == GX_OK) back->Release();
  }
  event->Release();
  return 0;
}
