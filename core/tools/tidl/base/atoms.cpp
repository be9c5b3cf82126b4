/*
 * Interns strings so that equal texts share one pointer for as long as their table lives.
 * Constructing an AtomTable sets the thread's two pointers, and Atom and HashLink work through
 * these, so a table must exist before an atom is set. A text goes from Atom through the table to a
 * hash lookup; on a miss, a link and a copy of the text are both placed in the pool. Objects in
 * the pool are therefore ended by explicit destructor calls, never by delete, and the blocks are
 * freed last, by the base class.
 */
#include "base/atoms.h"

#include <cstring>
#include <new>
#include <string>

#include "diag/ytoken.h"

namespace tidl {

thread_local MemoryPool* theAllocator = nullptr;
thread_local AtomTable* theAtomTable = nullptr;

namespace {

constexpr size_t kWordBytes = sizeof(uint32_t);

// Rounds up to whole words: 5 bytes give (5 + 3) / 4 = 2.
unsigned WordsFor(size_t bytes) { return static_cast<unsigned>((bytes + kWordBytes - 1) / kWordBytes); }

}  // namespace

MemoryPool::MemoryPool() {
  m_entries[0].block = new uint32_t[kBlockWords];
  m_entries[0].capacity = m_entries[0].free = kBlockWords;
}

MemoryPool::~MemoryPool() {
  for (int i = m_index; i >= 0; --i) delete[] m_entries[i].block;
}

int MemoryPool::NewPool() {
  TIDL_ASSERT(m_index + 1 < kMaxBlocks);
  Entry& next = m_entries[++m_index];
  next.block = new uint32_t[kBlockWords];
  next.capacity = next.free = kBlockWords;
  next.used = 0;
  return m_index;
}

void* MemoryPool::LAllocate(unsigned words) {
  TIDL_ASSERT(words <= kBlockWords);
  // Makes an odd count even, so 3 becomes 4. The block size is even too, so the largest request
  // still fits after rounding.
  words += words & 1;
  while (m_entries[m_index].free < words) NewPool();
  // Looked up after the loop, because NewPool moves m_index. Whatever was free in the block left
  // behind stays unused.
  Entry& entry = m_entries[m_index];
  void* at = entry.block + entry.used;
  entry.used += words;
  entry.free -= words;
  m_total += words;
  return at;
}

uint32_t HashLink::GetHash(const char* text) {
  TIDL_ASSERT(text != nullptr);
  uint32_t h = 0;
  // "AB" gives 65 * 33 + 66 = 2211. Names that share their first eight characters get the same
  // hash and one chain, where the full comparison tells them apart.
  for (int i = 0; i < 8 && text[i]; ++i) h = h * 33 + static_cast<uint32_t>(static_cast<signed char>(text[i]));
  return h;
}

HashLink::HashLink(const char* name, uint32_t hash) {
  TIDL_ASSERT(name != nullptr && theAllocator != nullptr);
  m_hash = hash ? hash : GetHash(name);
  size_t bytes = std::strlen(name) + 1;
  m_name = static_cast<char*>(theAllocator->LAllocate(WordsFor(bytes)));
  std::memcpy(m_name, name, bytes);
}

HashLink::~HashLink() {
  // The chain after a link goes with it; its memory stays in the pool. The
  // links are unlinked one after another, not by recursion (a chain is as
  // long as the input makes it).
  if (!m_name) return;
  HashLink* next = m_next;
  m_next = nullptr;
  while (next) {
    HashLink* after = next->m_next;
    next->m_next = nullptr;
    // Without a name, the destructor of this link returns at once if it is run later.
    next->m_name = nullptr;
    next = after;
  }
}

bool HashLink::IsEqual(const char* text) const { return m_name && text && std::strcmp(m_name, text) == 0; }

HashTable::HashTable() {
  for (HashLink*& bucket : m_buckets) bucket = nullptr;
}

HashTable::~HashTable() {
  for (HashLink*& bucket : m_buckets) {
    // Ending the first link also unlinks the rest of its chain.
    if (bucket) bucket->~HashLink();
    bucket = nullptr;
  }
}

HashLink* HashTable::Find(const char* text, uint32_t& hash) {
  TIDL_ASSERT(text != nullptr);
  hash = HashLink::GetHash(text);
  for (HashLink* link = m_buckets[hash % kBuckets]; link; link = link->m_next)
    if (link->m_hash == hash && link->IsEqual(text)) return link;
  return nullptr;
}

const char* HashTable::Add(const char* text) {
  // Compares pointers, not texts: handing back the string answered last skips the hashing.
  if (text && text == m_last) return m_last;
  TIDL_ASSERT(text != nullptr);
  uint32_t hash = 0;
  HashLink* link = Find(text, hash);
  if (!link) {
    TIDL_ASSERT(theAllocator != nullptr);
    void* at = theAllocator->LAllocate(WordsFor(sizeof(HashLink)));
    link = new (at) HashLink(text, hash);
    HashLink*& bucket = m_buckets[hash % kBuckets];
    link->m_next = bucket;
    bucket = link;
  }
  m_last = link->m_name;
  return m_last;
}

AtomTable::AtomTable() {
  theAllocator = this;
  theAtomTable = this;
  unsigned words = WordsFor(sizeof(HashTable));
  if (FreeWords() < words) NewPool();
  m_table = new (LAllocate(words)) HashTable();
}

AtomTable::~AtomTable() {
  if (m_table) m_table->~HashTable();
  m_table = nullptr;
  // Clears the pointer only if no later table has taken it over; an earlier table is not put back.
  if (theAllocator == this) theAllocator = nullptr;
  if (theAtomTable == this) theAtomTable = nullptr;
}

const char* AtomTable::AddAtom(const char* text) {
  if (!m_table) m_table = new (LAllocate(WordsFor(sizeof(HashTable)))) HashTable();
  return m_table->Add(text);
}

void Atom::Set(const char* text) {
  if (!text) return;
  TIDL_ASSERT(theAtomTable != nullptr);
  m_text = theAtomTable->AddAtom(text);
}

void Atom::Set(GXString& text) { Set(text.c_str()); }

bool Atom::Exist(const char* text) {
  if (!theAtomTable || !theAtomTable->Table()) return false;
  uint32_t hash = 0;
  return theAtomTable->Table()->Find(text, hash) != nullptr;
}

Atom Atom::operator+=(const char* text) {
  // A null text on either side counts as empty, so the atom has a text afterwards even if both
  // were null.
  std::string joined = std::string(m_text ? m_text : "") + (text ? text : "");
  TIDL_ASSERT(theAtomTable != nullptr);
  m_text = theAtomTable->AddAtom(joined.c_str());
  return *this;
}

Atom Atom::operator+=(const GXString& text) { return *this += text.c_str(); }

}  // namespace tidl
