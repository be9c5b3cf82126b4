// Bounded rings of whole text lines between the threads that log and the
// log's output.
//
// The logging threads are spread over a few lanes, each a ring of its own; a
// thread always uses the same lane. A thread takes room for its line in its
// lane with one atomic add, copies the line in and marks it complete; none
// waits for another unless its lane is full, and a thread stopped halfway
// (preempted) holds up only its own lane. The thread that finds no one
// writing becomes the writer: it copies the complete lines at the head of
// every lane into one batch, hands the batch to the output in one call, and
// goes on while complete lines wait. Each lane's lines leave in the order
// their room was taken, so each thread's lines keep their order; lines of
// threads on different lanes may change places within a batch. A line is
// never dropped (a full lane makes the logging thread wait for room), never
// split between batches and never mixed with another.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace gx {

class LogRing {
 public:
  // Where the lines go. Called by one thread at a time, with whole lines,
  // each lane's in their order; it must not throw.
  struct Output {
    virtual void Write(std::string_view lines) = 0;

   protected:
    ~Output() = default;
  };

  // Room is taken in slots of this many bytes: a line takes the slots that
  // hold it and a word of 8 bytes before it, and starts a slot of its own,
  // so two threads rarely write to one cache line.
  static constexpr size_t kSlot = 64;
  static constexpr size_t kMostLanes = 64;

  // `lanes`: 1 to kMostLanes. `bytes`: each lane's size (rounded up to a
  // power of two of slots, at least 4 slots). Lines longer than `directMax`
  // (clamped to a quarter of a lane) are kept aside and take one slot.
  // `batchBytes`: the most handed to the output in one call, but a longer
  // line goes out alone (at least `directMax`).
  LogRing(Output& output, size_t lanes, size_t bytes, size_t directMax, size_t batchBytes);
  // Writes out what is left. No thread may still be putting lines in.
  ~LogRing();
  LogRing(const LogRing&) = delete;
  LogRing& operator=(const LogRing&) = delete;

  // Copies `line` in whole (an empty line is nothing). Waits while the
  // thread's lane is full. The line reaches the output before this returns
  // (this thread writes it) or right after, by the thread writing now.
  // Throws only std::bad_alloc, for a line kept aside, before anything is
  // taken.
  void Put(std::string_view line);

  // Returns once every line put before the call is handed to the output.
  void Flush();

 private:
  // The first word of the slot where a line starts is its mark: nonzero
  // once the line is complete (its length, and whether it is kept aside).
  // The writer clears the first word of every slot it frees.
  struct alignas(kSlot) Slot {
    uint64_t mark;
    char rest[kSlot - sizeof(uint64_t)];
  };
  struct alignas(kSlot) Position {
    std::atomic<uint64_t> value{0};
  };
  struct Lane {
    Position reserved;  // slots taken by the threads logging
    Position taken;     // slots the writer has copied out (free again)
    Position written;   // slots whose lines the output has
    std::unique_ptr<Slot[]> ring;
  };

  size_t LaneOfThisThread() const;
  std::atomic_ref<uint64_t> Mark(Lane& lane, uint64_t slot) {
    return std::atomic_ref<uint64_t>(lane.ring[slot & m_mask].mark);
  }
  void WaitForRoom(Lane& lane, uint64_t end);
  void CopyIn(Lane& lane, uint64_t first, const void* data, size_t size);
  void CopyOut(Lane& lane, uint64_t first, size_t size);
  // Becomes the writer unless someone is, and writes while complete lines
  // wait at the head of a lane.
  void TryWrite();
  // The writer's work: the complete lines at the heads of the lanes marked
  // in m_waiting, in batches.
  void WriteComplete();
  // Takes the complete lines at the head of lane `index` into the batch;
  // the slots taken out.
  uint64_t TakeComplete(size_t index);
  void Deliver(std::string_view lines);
  template <class Ready>
  void Sleep(Ready ready);
  void Wake();

  Output& m_output;
  const size_t m_laneCount;
  const uint64_t m_slots;  // per lane; a power of two
  const uint64_t m_mask;
  const size_t m_directMax;
  const size_t m_batchBytes;
  std::unique_ptr<Lane[]> m_lanes;
  // Read by every logging thread, written by the writers: one cache line.
  struct alignas(kSlot) {
    std::atomic<bool> writing{false};
    // A bit per lane: a line in it was completed since the writer last
    // looked (set by the thread that completed it, unless already set).
    std::atomic<uint64_t> waiting{0};
  } m_state;
  uint64_t m_touched = 0;  // the writer's: lanes taken out of since the last delivery
  std::atomic<int> m_sleepers{0};
  std::mutex m_sleepMutex;
  std::condition_variable m_wake;
  std::string m_batch;  // the writer's
};

}  // namespace gx
