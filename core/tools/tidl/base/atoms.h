// The parser's string interning: a memory pool that hands out 32-bit words
// from 256 KiB blocks and is freed only as a whole, a hash table of 8011
// buckets whose links and strings live in that pool, and Atom, a handle to
// an interned string. The parser derives from AtomTable, so building it
// makes the pool and the table the thread's theAllocator and theAtomTable;
// interned strings stay valid until the parser goes.
#pragma once

#include <cstdint>

#include "base/gx_string.h"

namespace tidl {

class MemoryPool {
 public:
  static constexpr unsigned kBlockWords = 65536;  // 262144 bytes
  static constexpr int kMaxBlocks = 128;

  MemoryPool();
  virtual ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // The address of `words` free words, from the current block or, when it
  // has fewer free, from the next new one. A request above a block, or a
  // 129th block, is an internal error. Requests are taken in pairs of
  // words, so that every address is fit for a pointer.
  void* LAllocate(unsigned words);
  // Moves to the next entry with a new block; its index.
  int NewPool();

  int CurrentIndex() const { return m_index; }
  unsigned long TotalWords() const { return m_total; }
  unsigned FreeWords() const { return m_entries[m_index].free; }
  unsigned UsedWords() const { return m_entries[m_index].used; }

 private:
  struct Entry {
    uint32_t* block = nullptr;
    unsigned capacity = 0;
    unsigned used = 0;
    unsigned free = 0;
  };
  Entry m_entries[kMaxBlocks];
  int m_index = 0;
  unsigned long m_total = 0;
};

class PoolProvider : public MemoryPool {
 public:
  ~PoolProvider() override = default;
};

// One interned string of a bucket's chain.
struct HashLink {
  HashLink() = default;
  // Copies `name` (with its terminating zero, in whole words) into the
  // pool; `hash` 0 means: compute it.
  HashLink(const char* name, uint32_t hash);
  ~HashLink();
  bool IsEqual(const char* text) const;
  // The hash of the first 8 characters (fewer for a shorter text): h * 33
  // + character, the characters as signed bytes, unsigned 32-bit.
  static uint32_t GetHash(const char* text);

  uint32_t m_hash = 0;
  HashLink* m_next = nullptr;
  char* m_name = nullptr;
};

class HashTable {
 public:
  static constexpr unsigned kBuckets = 8011;

  HashTable();
  // Unlinks every chain (links and strings stay in the pool).
  ~HashTable();
  // The interned copy of `text`: equal texts answer one pointer.
  const char* Add(const char* text);
  // The link holding a text equal to `text`, or null; `hash` gets its hash.
  HashLink* Find(const char* text, uint32_t& hash);
  unsigned BucketOf(const char* text) const { return HashLink::GetHash(text) % kBuckets; }

 private:
  HashLink* m_buckets[kBuckets];
  const char* m_last = nullptr;  // the previous answer of Add
};

class AtomTable : public PoolProvider {
 public:
  // Builds the pool with the zeroed table in it and makes both the
  // thread's theAllocator and theAtomTable.
  AtomTable();
  ~AtomTable() override;
  const char* AddAtom(const char* text);
  HashTable* Table() { return m_table; }

 private:
  HashTable* m_table = nullptr;
};

// The pool and the table of the parser built last on this thread (null
// before one, and once it is gone).
extern thread_local MemoryPool* theAllocator;
extern thread_local AtomTable* theAtomTable;

class Atom {
 public:
  Atom() = default;
  const char* Text() const { return m_text; }
  // A null text (or a string without one) leaves the atom as it is; any
  // other becomes its interned copy.
  void Set(const char* text);
  void Set(GXString& text);
  // Whether `text` is interned already.
  static bool Exist(const char* text);
  // The atom becomes the interned concatenation of its text and `text`;
  // answers a new atom of the same string.
  Atom operator+=(const char* text);
  Atom operator+=(const GXString& text);

 private:
  const char* m_text = nullptr;
};

}  // namespace tidl
