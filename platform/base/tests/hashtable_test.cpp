// Hash tables of the base library: GXHashTable/GXPLHashTable with text,
// number and class-id keys, and GXHash2Table with byte-string keys.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gx/hash.h"
#include "gx/hash2.h"

namespace {

// An entry that counts its destructions, so a test sees who deleted what.
class CountedEl : public GXHashEl {
 public:
  CountedEl(const GXHashKey& key, int* deaths) : GXHashEl(key), m_deaths(deaths) {}
  ~CountedEl() override { ++*m_deaths; }

 private:
  int* m_deaths;
};

// Three keys of one kind that sit close together: a comparison that looks at
// too little of the key (case, a prefix, the low 32 bits, the first bytes)
// would mix them up.
struct KeyKindCase {
  const char* name;
  unsigned long kind;
  GXHashKey keys[3];
  GXHashKey otherKind;  // a key of another kind, which must find nothing
};

const GUID kGuidA = GX_GUID(0x2F522100, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);
const GUID kGuidB = GX_GUID(0x2F522100, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x66);
const GUID kGuidC = GX_GUID(0x2F522101, 0x60D5, 0x11CF, 0x96, 0xFB, 0x00, 0x20, 0xAF, 0xED, 0x9A, 0x65);

const KeyKindCase kKeyKinds[] = {
    {"text", GX_HASHKEY_TEXT, {"alpha", "Alpha", "alpha "}, 1ul},
    {"number", GX_HASHKEY_NUMBER, {1ul, 0x100000001ul, 0xFFFFFFFFul}, "1"},
    {"guid", GX_HASHKEY_GUID, {kGuidA, kGuidB, kGuidC}, 0ul},
};

class HashTableKeyKind : public testing::TestWithParam<KeyKindCase> {};

TEST_P(HashTableKeyKind, ReplaceRemoveAndLookupKeepKeysApart) {
  const KeyKindCase& c = GetParam();
  int deaths = 0;
  {
    GXHashTable table(c.kind, 7, 1);
    GXHashEl* first[3];
    for (int i = 0; i < 3; ++i) {
      first[i] = new CountedEl(c.keys[i], &deaths);
      EXPECT_EQ(table.insert(first[i]), nullptr);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(table.lookup(c.keys[i]), first[i]) << i;
    EXPECT_EQ(table.lookup(c.otherKind), nullptr);

    auto* replacement = new CountedEl(c.keys[0], &deaths);
    EXPECT_EQ(table.insert(replacement), first[0]);
    delete first[0];
    EXPECT_EQ(table.lookup(c.keys[0]), replacement);
    EXPECT_EQ(table.count(), 3u);

    EXPECT_EQ(table.remove(c.keys[1]), first[1]);
    delete first[1];
    EXPECT_EQ(table.remove(c.keys[1]), nullptr);
    EXPECT_EQ(table.lookup(c.keys[1]), nullptr);
    EXPECT_EQ(table.lookup(c.keys[2]), first[2]);
    EXPECT_EQ(table.count(), 2u);
    EXPECT_EQ(deaths, 2);
  }
  EXPECT_EQ(deaths, 4) << "the owning table deletes the two entries it still holds";
}

INSTANTIATE_TEST_SUITE_P(AllKinds, HashTableKeyKind, testing::ValuesIn(kKeyKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HashTable, EntryKeepsItsOwnCopyOfATextKey) {
  GXHashTable table(GX_HASHKEY_TEXT, 41, 1);
  auto text = std::make_unique<char[]>(32);
  std::strcpy(text.get(), "templates/a.html");
  GXHashEl* entry = new GXHashEl(text.get());
  table.insert(entry);
  std::strcpy(text.get(), "overwritten");
  text.reset();
  EXPECT_EQ(table.lookup("templates/a.html"), entry);
  EXPECT_STREQ(entry->getKey().text(), "templates/a.html");
}

TEST(HashTable, OwningFlagDecidesWhoDeletesTheRemainingEntries) {
  struct Case {
    const char* name;
    std::unique_ptr<GXHashTable> (*make)();
    bool owns;
  };
  const Case cases[] = {
      {"plain flag 0", [] { return std::make_unique<GXHashTable>(2, 41, 0); }, false},
      {"plain flag 1", [] { return std::make_unique<GXHashTable>(2, 41, 1); }, true},
      {"PL (2,401,0,0)", []() -> std::unique_ptr<GXHashTable> { return std::make_unique<GXPLHashTable>(2, 401, 0, 0); },
       false},
      {"PL flag 1", []() -> std::unique_ptr<GXHashTable> { return std::make_unique<GXPLHashTable>(2, 401, 1, 0); },
       true},
  };
  for (const Case& c : cases) {
    int deaths = 0;
    std::vector<GXHashEl*> entries;
    auto table = c.make();
    for (unsigned long k = 0; k < 5; ++k) {
      entries.push_back(new CountedEl(k, &deaths));
      table->insert(entries.back());
    }
    table.reset();
    EXPECT_EQ(deaths, c.owns ? 5 : 0) << c.name;
    if (!c.owns) {
      for (GXHashEl* e : entries) delete e;
    }
  }
}

// A caller that re-inserts an entry it already stored and deletes what comes
// back must not destroy the entry the table still holds.
TEST(HashTable, ReinsertingAStoredEntryDisplacesNothing) {
  GXHashTable table(GX_HASHKEY_TEXT, 41, 1);
  GXHashEl* entry = new GXHashEl("key");
  EXPECT_EQ(table.insert(entry), nullptr);
  EXPECT_EQ(table.insert(entry), nullptr);
  EXPECT_EQ(table.count(), 1u);
  EXPECT_EQ(table.lookup("key"), entry);
}

TEST(HashTable, NullArgumentsFindNothing) {
  GXHashTable table(GX_HASHKEY_TEXT, 0, 1);  // 0 buckets still makes a usable table
  EXPECT_EQ(table.insert(nullptr), nullptr);
  GXHashEl* empty = new GXHashEl(static_cast<const char*>(nullptr));
  table.insert(empty);
  EXPECT_EQ(table.lookup(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(table.remove(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(table.lookup(""), empty) << "a null text key is kept as the empty text";
  EXPECT_EQ(table.count(), 1u);
}

// The result cache refines the comparison of its entries; the table must ask
// the entry rather than compare keys itself.
TEST(HashTable, LookupAsksTheEntrysOwnComparison) {
  class RetirableEl : public GXHashEl {
   public:
    explicit RetirableEl(const GUID& id) : GXHashEl(id) {}
    int compareKeys(const GXHashKey& key) const override { return retired ? 1 : GXHashEl::compareKeys(key); }
    bool retired = false;
  };
  GXPLHashTable table(GX_HASHKEY_GUID, 401, 1, 0);
  auto* entry = new RetirableEl(kGuidA);
  table.insert(entry);
  EXPECT_EQ(table.lookup(kGuidA), entry);
  entry->retired = true;
  EXPECT_EQ(table.lookup(kGuidA), nullptr);
}

// Walks the table and counts how often each number key is visited.
std::map<unsigned long, int> Walk(GXHashTable& table) {
  std::map<unsigned long, int> seen;
  table.resetPosition();
  while (GXHashEl* e = table.getNextElement()) ++seen[e->getKey().number()];
  return seen;
}

TEST(HashTable, IterationVisitsEveryEntryOnceAfterInsertsAndRemoves) {
  GXHashTable table(GX_HASHKEY_NUMBER, 13, 1);
  std::map<unsigned long, int> expected;
  for (unsigned long k = 0; k < 500; ++k) table.insert(new GXHashEl(k));
  for (unsigned long k = 0; k < 500; k += 3) delete table.remove(k);
  for (unsigned long k = 1000; k < 1050; ++k) table.insert(new GXHashEl(k));
  for (unsigned long k = 1; k < 100; k += 3) delete table.insert(new GXHashEl(k));
  for (unsigned long k = 0; k < 500; ++k) {
    if (k % 3 != 0) expected[k] = 1;
  }
  for (unsigned long k = 1000; k < 1050; ++k) expected[k] = 1;

  EXPECT_EQ(Walk(table), expected);
  EXPECT_EQ(table.count(), expected.size());
  EXPECT_EQ(table.getNextElement(), nullptr) << "stays at the end";
  EXPECT_EQ(Walk(table), expected) << "resetPosition starts a fresh walk";
}

// The cleaners' pattern: walk the table and remove entries on the way, both
// the one just returned and ones not reached yet.
TEST(HashTable, RemovingDuringAWalkNeitherSkipsNorRepeats) {
  GXHashTable table(GX_HASHKEY_NUMBER, 5, 1);
  for (unsigned long k = 0; k < 200; ++k) table.insert(new GXHashEl(k));

  std::map<unsigned long, int> seen;
  std::set<unsigned long> removedAhead;
  table.resetPosition();
  while (GXHashEl* e = table.getNextElement()) {
    const unsigned long k = e->getKey().number();
    ++seen[k];
    if (seen.size() == 1) {  // at the first entry, drop every multiple of 7 not yet seen
      for (unsigned long m = 0; m < 200; m += 7) {
        if (m != k) {
          delete table.remove(m);
          removedAhead.insert(m);
        }
      }
    }
    if (k % 2 == 0) delete table.remove(k);
  }
  for (unsigned long k = 0; k < 200; ++k) {
    const bool gone = removedAhead.count(k) != 0;
    EXPECT_EQ(seen[k], gone ? 0 : 1) << k;
    EXPECT_EQ(table.lookup(k) != nullptr, !gone && k % 2 == 1) << k;
  }
}

std::string Bytes(const GXHash2El* e) {
  unsigned long length = 0;
  const unsigned char* key = e->GetKey(&length);
  return std::string(reinterpret_cast<const char*>(key), length);
}

TEST(Hash2Table, BinaryKeysWithZeroBytesAreDistinct) {
  using namespace std::string_literals;
  const std::string keys[] = {"a\0b"s, "a\0c"s, "a"s, "a\0"s, ""s, "\0\0"s, "\0"s};
  GXHash2Table table(4 * 2, 1);
  std::map<std::string, GXHash2El*> stored;
  for (const std::string& k : keys) {
    stored[k] = new GXHash2El(k.data(), k.size());
    EXPECT_EQ(table.insert(stored[k]), nullptr) << testing::PrintToString(k);
  }
  for (const std::string& k : keys) {
    std::string copy = k;  // lookups use other buffers than the entry's key
    EXPECT_EQ(table.lookup(copy.data(), copy.size()), stored[k]) << testing::PrintToString(k);
    EXPECT_EQ(Bytes(stored[k]), k);
  }
  EXPECT_EQ(table.count(), std::size(keys));

  auto* replacement = new GXHash2El("a\0b", 3);
  EXPECT_EQ(table.insert(replacement), stored["a\0b"s]);
  delete stored["a\0b"s];
  EXPECT_EQ(table.remove("a\0", 2), stored["a\0"s]);
  delete stored["a\0"s];
  EXPECT_EQ(table.lookup("a\0b", 3), replacement);
  EXPECT_EQ(table.lookup("a", 1), stored["a"s]);
  EXPECT_EQ(table.lookup("a\0", 2), nullptr);

  std::map<std::string, int> seen;
  table.resetPosition();
  while (GXHash2El* e = table.getNextElement()) ++seen[Bytes(e)];
  EXPECT_EQ(seen.size(), std::size(keys) - 1);
  for (const auto& [key, times] : seen) EXPECT_EQ(times, 1) << testing::PrintToString(key);

  EXPECT_EQ(table.lookup(nullptr, 3), nullptr);
  EXPECT_EQ(table.lookup(nullptr, 0), stored[""s]) << "no bytes is the empty key";
}

}  // namespace
