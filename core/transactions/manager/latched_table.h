// The transaction manager's tables: a hash table with a fixed number of
// buckets, each guarded by its own latch, and a plain singly linked list.
// Every table operation takes a latch mode:
//   0  no latching (the caller holds the bucket's latch, or needs none)
//   1  lock the bucket's latch and hand it to the caller through `latch`,
//      who unlocks it (also when nothing was found)
//   2  release the bucket's latch at the end (the caller locked it before)
//   3  lock at the start and release at the end
// A table owns the elements in it (clear and its destructor delete them);
// removeElt only unlinks and returns the element to its caller.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

// The latch of one bucket.
class BvLatch {
 public:
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }

 private:
  std::mutex m_mutex;
};

// A key: kind 1 an integer, 2 a text, 3 a block of bytes (texts and bytes
// copied when asked and then owned); derived keys use kinds of their own
// and override hash and equals.
class BvHtKey {
 public:
  enum Kind { kInteger = 1, kText = 2, kBytes = 3 };

  explicit BvHtKey(int32_t value);
  BvHtKey(const char* text, bool copy);
  BvHtKey(const void* bytes, int length, bool copy);
  virtual ~BvHtKey();
  BvHtKey(const BvHtKey&) = delete;
  BvHtKey& operator=(const BvHtKey&) = delete;

  virtual int32_t hash() const;
  virtual bool equals(const BvHtKey* other) const;

  // h = 5h + c from 1000003, each character or byte taken as signed.
  static int32_t hashStr(const char* text);
  static int32_t hashPtr(const void* bytes, int length);

  int kind() const { return m_kind; }

 protected:
  struct Derived {
    int kind;
  };
  explicit BvHtKey(Derived derived) : m_kind(derived.kind) {}

 private:
  int m_kind;
  bool m_owned = false;
  int32_t m_value = 0;
  const char* m_text = nullptr;
  const void* m_bytes = nullptr;
  int m_length = 0;
};

class BvHashTable;
struct BvHtBkt;

// The base of every table element.
class BvHtElt {
 public:
  virtual ~BvHtElt() = default;
  virtual BvHtKey* getKey() = 0;

 private:
  friend class BvHashTable;
  BvHtElt* m_next = nullptr;
  BvHtElt* m_prev = nullptr;
  BvHtBkt* m_bucket = nullptr;
  int32_t m_hash = 0;  // its key's, kept at insertion: equal keys hash alike
};

struct BvHtBkt {
  BvHtElt* head = nullptr;
  BvHtElt* tail = nullptr;
  int count = 0;
  BvLatch latch;
};

// An operation applied to elements; 0 stops the walk.
class BvHashTableOp {
 public:
  virtual ~BvHashTableOp() = default;
  virtual int performOp(BvHtElt* element) = 0;
};

class BvHashTable {
 public:
  explicit BvHashTable(int buckets);
  virtual ~BvHashTable();
  BvHashTable(const BvHashTable&) = delete;
  BvHashTable& operator=(const BvHashTable&) = delete;

  // At the head of its key's bucket; no check for an equal key.
  virtual void insertElt(BvHtElt* element, int mode, BvLatch** latch);
  // The element inserted last whose key equals `key`, else null.
  virtual BvHtElt* lookupElt(BvHtKey* key, int mode, BvLatch** latch);
  virtual BvHtElt* removeElt(BvHtElt* element, int mode, BvLatch** latch);
  virtual BvHtElt* removeElt(BvHtKey* key, int mode, BvLatch** latch);
  // Buckets in order, each from its head; 0 when an operation stopped the walk, else 1.
  virtual int applyOp(BvHashTableOp* op, int mode, BvLatch** latch);
  virtual void clear(int mode, BvLatch** latch);

  int bucketCount() const { return static_cast<int>(m_buckets.size()); }
  // The bucket a key lands in.
  int bucketOf(const BvHtKey* key) const;

 private:
  BvHtBkt& BucketOf(int32_t hash) { return m_buckets[static_cast<size_t>(IndexOf(hash))]; }
  int IndexOf(int32_t hash) const;
  static void Enter(BvHtBkt& b, int mode, BvLatch** latch);
  static void Leave(BvHtBkt& b, int mode);
  static BvHtElt* Find(BvHtBkt& b, BvHtKey* key, int32_t hash);
  static void Unlink(BvHtBkt& b, BvHtElt* e);

  std::vector<BvHtBkt> m_buckets;
};

// A plain singly linked list; it deletes its elements.
class BvListElt {
 public:
  virtual ~BvListElt() = default;
  BvListElt* next = nullptr;
};

class BvList {
 public:
  BvList() = default;
  ~BvList();
  BvList(const BvList&) = delete;
  BvList& operator=(const BvList&) = delete;

  void prepend(BvListElt* element) {
    element->next = head;
    head = element;
  }
  // The element when it is in the list (by identity), else null.
  BvListElt* locateElt(BvListElt* element) const;
  // Unlinks the element; false when it is not in the list.
  bool remove(BvListElt* element);

  BvListElt* head = nullptr;
};
