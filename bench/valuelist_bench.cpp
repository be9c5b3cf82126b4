// Value lists beside the obvious alternative, a
// std::unordered_map<std::string, std::variant<...>>, doing the same work on a
// 20-entry list of mixed numbers and texts: filling a new list, replacing
// every value, reading every value, and a marshal plus unmarshal round trip
// (for the map, a plain big-endian serialisation of the same shape). The
// second peer (`FastMap`) is the same map with a cheap hash (FNV-1a) and room
// reserved for the entries up front.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "gx/bigendian.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

constexpr int kEntries = 20;

// The shared test data: even entries are numbers and odd ones texts, ten of each. Entry 3 is
// "FIELD_03" with "text value 03"; entry 0 has the name "GX_stream" instead of "FIELD_00". A text
// is built for even entries too, but the fill functions do not use it.
struct Fields {
  std::vector<std::string> names;
  std::vector<std::string> texts;
  Fields() {
    char buf[32];
    for (int i = 0; i < kEntries; ++i) {
      std::snprintf(buf, sizeof buf, "FIELD_%02d", i);
      names.emplace_back(i == 0 ? "GX_stream" : buf);
      std::snprintf(buf, sizeof buf, "text value %02d", i);
      texts.emplace_back(buf);
    }
  }
  bool IsText(int i) const { return i % 2 == 1; }
};
// Built once, at the first call; later calls only return the reference, so formatting the names
// does not recur in each iteration.
const Fields& F() {
  static const Fields f;
  return f;
}

// ---- the value list ----

void FillList(IGXValList* list, int salt) {
  const Fields& f = F();
  for (int i = 0; i < kEntries; ++i) {
    if (f.IsText(i)) {
      GXSetValListString(list, f.names[i].c_str(), f.texts[i].c_str());
    } else {
      GXSetValListInt(list, f.names[i].c_str(), i + salt);
    }
  }
}

// Adopt takes over the reference that GXCreateValList returned, so callers need no Release of
// their own.
GXPtr<IGXValList> FilledList() {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  FillList(list.get(), 0);
  return list;
}

// Creating and releasing the list are inside the timed loop, as the map's construction and
// destruction are in BM_Map_Fill.
void BM_ValList_Fill(benchmark::State& state) {
  for (auto _ : state) {
    IGXValList* list = GXCreateValList();
    FillList(list, 0);
    benchmark::DoNotOptimize(list);
    list->Release();
  }
}

void BM_ValList_Replace(benchmark::State& state) {
  auto list = FilledList();
  int salt = 0;
  // A new salt for each pass changes the numbers (entry 2 with salt 5 becomes 7), while names and
  // texts stay the same.
  for (auto _ : state) FillList(list.get(), ++salt);
}

void BM_ValList_Get(benchmark::State& state) {
  auto list = FilledList();
  const Fields& f = F();
  for (auto _ : state) {
    size_t sum = 0;
    for (int i = 0; i < kEntries; ++i) {
      if (f.IsText(i)) {
        const char* text = nullptr;
        GXGetValListString(list.get(), f.names[i].c_str(), &text);
        // Walking the text makes the benchmark read the characters and not just fetch a pointer;
        // BM_Map_Get does the same through c_str().
        sum += std::strlen(text);
      } else {
        sum += static_cast<size_t>(GXGetValListInt(list.get(), f.names[i].c_str()));
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ValList_MarshalUnmarshal(benchmark::State& state) {
  auto list = FilledList();
  auto m = list.as<IGXMarshal>(IID_IGXMarshal);
  for (auto _ : state) {
    unsigned long size = 0;
    m->MarshalSize(&size);
    std::vector<uint8_t> bytes(size);
    m->Marshal(bytes.data(), size);
    IGXValList* copy = GXCreateValList();
    IGXMarshal* cm = nullptr;
    // QueryInterface hands out a second reference to the copy, hence the two Release calls at the
    // end of the iteration.
    copy->QueryInterface(IID_IGXMarshal, reinterpret_cast<void**>(&cm));
    cm->Unmarshal(bytes.data(), size);
    benchmark::DoNotOptimize(copy->GetCount());
    cm->Release();
    copy->Release();
  }
}

// ---- the baseline ----

using Value = std::variant<int32_t, double, std::string, std::vector<uint8_t>>;
using Map = std::unordered_map<std::string, Value>;

// Each byte is XORed in before the multiplication, and the product wraps modulo 2^64. Going
// through unsigned char keeps bytes above 127 from being sign-extended.
struct CheapHash {
  size_t operator()(const std::string& text) const {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};
using FastMap = std::unordered_map<std::string, Value, CheapHash>;

template <class M>
M NewMap() {
  M map;
  // Room for 40 entries means that the 20 insertions cause no rehash. The plain Map skips this and
  // grows as it fills, which is part of what the two peers compare.
  if constexpr (std::is_same_v<M, FastMap>) map.reserve(2 * kEntries);
  return map;
}

// The template parameter hides the alias Map, so the FastMap instances really work on a FastMap.
// The same holds for the templates below.
template <class Map>
void FillMap(Map& map, int salt) {
  const Fields& f = F();
  for (int i = 0; i < kEntries; ++i) {
    if (f.IsText(i)) {
      map[f.names[i]] = f.texts[i];
    } else {
      // The explicit int32_t selects alternative 0 of the variant, whose index MapMarshal later
      // writes as the type word.
      map[f.names[i]] = int32_t{i + salt};
    }
  }
}

template <class Map>
void BM_Map_Fill(benchmark::State& state) {
  for (auto _ : state) {
    Map map = NewMap<Map>();
    FillMap(map, 0);
    benchmark::DoNotOptimize(map);
  }
}

template <class Map>
void BM_Map_Replace(benchmark::State& state) {
  Map map = NewMap<Map>();
  FillMap(map, 0);
  int salt = 0;
  for (auto _ : state) FillMap(map, ++salt);
}

template <class Map>
void BM_Map_Get(benchmark::State& state) {
  Map map = NewMap<Map>();
  FillMap(map, 0);
  const Fields& f = F();
  for (auto _ : state) {
    size_t sum = 0;
    for (int i = 0; i < kEntries; ++i) {
      auto it = map.find(f.names[i]);
      // The iterator is used without a check against end(), which relies on FillMap having stored
      // every name. With salt 0 the sum is 220: 90 from the even numbers 0 to 18 and 130 from ten
      // texts of 13 characters.
      if (const auto* s = std::get_if<std::string>(&it->second)) {
        sum += std::strlen(s->c_str());
      } else if (const auto* n = std::get_if<int32_t>(&it->second)) {
        sum += static_cast<size_t>(*n);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The same shape as the value list's form: count, then per entry the name
// with its size and NUL, a type word, three reserved words and the payload.
template <class Map>
size_t MapMarshalSize(const Map& map) {
  // Must agree byte for byte with what MapMarshal writes, since the buffer is allocated from it
  // and MapUnmarshal rejects leftover bytes. "FIELD_02" with a number takes 2 + 8 + 1 + 8 + 4 = 23
  // bytes, "FIELD_01" with its text 36, and the whole filled map 595.
  size_t size = 4;
  for (const auto& [name, value] : map) {
    size += 2 + name.size() + 1 + 8;
    switch (value.index()) {
      case 0: size += 4; break;
      case 1: size += 8; break;
      case 2: size += 4 + std::get<2>(value).size(); break;
      default: size += std::get<3>(value).size(); break;
    }
  }
  return size;
}

template <class Map>
void MapMarshal(const Map& map, uint8_t* out, size_t size) {
  gx::be::Writer w(out, size);
  w.u32(static_cast<uint32_t>(map.size()));
  for (const auto& [name, value] : map) {
    // The stored size counts the NUL, so "FIELD_02" is written as 9.
    w.u16(static_cast<uint16_t>(name.size() + 1));
    w.bytes(name.c_str(), name.size() + 1);
    // The type word is the variant's index, so reordering the alternatives of Value would change
    // the form and break the switches and the type tests in MapUnmarshal.
    w.u16(static_cast<uint16_t>(value.index()));
    w.u16(0), w.u16(0), w.u16(0);
    switch (value.index()) {
      case 0: w.u32(static_cast<uint32_t>(std::get<0>(value))); break;
      case 1: { uint64_t b; std::memcpy(&b, &std::get<1>(value), 8); w.u64(b); break; }
      case 2: w.u32(static_cast<uint32_t>(std::get<2>(value).size()));
              w.bytes(std::get<2>(value).data(), std::get<2>(value).size()); break;
      default: w.bytes(std::get<3>(value).data(), std::get<3>(value).size()); break;
    }
  }
}

// Returns false on truncated input, an empty name field, an unsupported type or trailing bytes;
// entries read before the failure stay in the map. A repeated name overwrites the earlier value.
template <class Map>
bool MapUnmarshal(const uint8_t* in, size_t size, Map& map) {
  gx::be::Reader r(in, size);
  uint32_t count;
  if (!r.u32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t nameSize, type, reserved;
    const uint8_t* name;
    // The reads depend on their order, as each one advances the reader. A size of 0 is refused
    // because the key's length is nameSize - 1; the reserved words are read but not examined.
    if (!r.u16(nameSize) || nameSize == 0 || !r.bytes(name, nameSize) || !r.u16(type) ||
        !r.u16(reserved) || !r.u16(reserved) || !r.u16(reserved)) {
      return false;
    }
    std::string key(reinterpret_cast<const char*>(name), nameSize - 1u);
    if (type == 0) {
      uint32_t n;
      if (!r.u32(n)) return false;
      map[std::move(key)] = static_cast<int32_t>(n);
    } else if (type == 2) {
      uint32_t n;
      const uint8_t* p;
      if (!r.u32(n) || !r.bytes(p, n)) return false;
      // Copies the payload into a string of its own, so the map does not depend on the input
      // buffer afterwards.
      map[std::move(key)] = std::string(reinterpret_cast<const char*>(p), n);
    } else {
      return false;  // the benchmark's map holds only numbers and texts
    }
  }
  return r.remaining() == 0;
}

template <class Map>
void BM_Map_MarshalUnmarshal(benchmark::State& state) {
  Map map = NewMap<Map>();
  FillMap(map, 0);
  for (auto _ : state) {
    size_t size = MapMarshalSize(map);
    std::vector<uint8_t> bytes(size);
    MapMarshal(map, bytes.data(), size);
    // Made through NewMap, so that FastMap has its room reserved on the unmarshal side as well.
    Map copy = NewMap<Map>();
    MapUnmarshal(bytes.data(), size, copy);
    benchmark::DoNotOptimize(copy.size());
  }
}

}  // namespace

// Registered operation by operation, with the list first and then the two maps, so that the
// figures to compare stand next to each other.
BENCHMARK(BM_ValList_Fill);
BENCHMARK_TEMPLATE(BM_Map_Fill, Map);
BENCHMARK_TEMPLATE(BM_Map_Fill, FastMap);
BENCHMARK(BM_ValList_Replace);
BENCHMARK_TEMPLATE(BM_Map_Replace, Map);
BENCHMARK_TEMPLATE(BM_Map_Replace, FastMap);
BENCHMARK(BM_ValList_Get);
BENCHMARK_TEMPLATE(BM_Map_Get, Map);
BENCHMARK_TEMPLATE(BM_Map_Get, FastMap);
BENCHMARK(BM_ValList_MarshalUnmarshal);
BENCHMARK_TEMPLATE(BM_Map_MarshalUnmarshal, Map);
BENCHMARK_TEMPLATE(BM_Map_MarshalUnmarshal, FastMap);

BENCHMARK_MAIN();
