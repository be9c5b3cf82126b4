// Streams: the memory stream buffer, the capturing chain the result cache
// puts in front of a reply, and the buffering stream over a connection stream.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/stream.h"
#include "gx/value.h"

namespace {

using namespace std::string_literals;

// A target that records every Send as one piece, so tests see both the bytes
// and where one message ends; it can be told to refuse writes.
class RecordingStream final : public IGXStream {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXStream, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Send(unsigned long flags, const char* data, unsigned long length) override {
    // A refusal returns before anything is recorded, so pieces and lastFlags describe only the
    // writes this target accepted. GX_OK in refuse tests as zero and lets the write through.
    if (refuse) return refuse;
    // Copies exactly length bytes, so zero bytes inside a reply survive and the sender may reuse
    // its memory afterwards.
    pieces.emplace_back(data, length);
    lastFlags = flags;
    return GX_OK;
  }
  // Goes through Send, so a buffer obeys refuse as well and is recorded as one piece, just like a
  // plain write.
  HRESULT SendBuffer(unsigned long flags, IGXBuffer* buffer) override {
    return Send(flags, reinterpret_cast<const char*>(buffer->GetAddress()), buffer->GetSize());
  }
  // Succeeds even while refuse is set. When a test sees a flush fail, the error therefore comes
  // from bytes that had to be sent first, not from this call.
  HRESULT Flush() override { ++flushes; return GX_OK; }
  HRESULT Close() override { ++closes; return GX_OK; }
  HRESULT GetBuffer(unsigned long*, IGXBuffer**) override { return GXE_NOTAVAILABLE; }
  // The answer depends on the attribute asked for, so a test can tell that its own request
  // arrived: attribute 4 gives 40.
  HRESULT GetAttributes(unsigned long attribute, unsigned long* value) override {
    *value = attribute * 10;
    return GX_OK;
  }
  HRESULT SetAttributes(unsigned long, unsigned long*) override { return GX_OK; }

  // Joins the pieces for tests that care about the bytes but not about where one write ended.
  // Tests of message boundaries compare pieces directly.
  std::string All() const {
    std::string all;
    for (const std::string& p : pieces) all += p;
    return all;
  }

  std::vector<std::string> pieces;
  unsigned long lastFlags = 0;
  int flushes = 0;
  int closes = 0;
  // The result that Send hands back while it is not GX_OK. Tests switch it on and off in the
  // middle of a run.
  HRESULT refuse = GX_OK;

 private:
  // Private, so a recorder cannot live on the stack or be deleted by a test; it goes away through
  // its reference count, which is why tests hold it in a GXPtr.
  ~RecordingStream() = default;
  GXBasic m_ref;
};

GXPtr<RecordingStream> NewRecorder() { return GXPtr<RecordingStream>::Adopt(new RecordingStream()); }

// Without a next stream the buffer only collects; with one it also passes each call on.
GXPtr<IGXStreamBuffer> NewStreamBuffer(IGXStream* next = nullptr) {
  return GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(next));
}

// Asks for the size first and then reads that many bytes from offset 0, checking that the count
// read agrees. An empty buffer works too: it is a read of 0 bytes at offset 0, which has to
// succeed.
std::string Contents(IGXStreamBuffer* buffer) {
  unsigned long size = 0;
  EXPECT_EQ(buffer->GetSize(&size), GX_OK);
  std::string bytes(size, '\0');
  unsigned long read = 0;
  EXPECT_EQ(buffer->Read(0, reinterpret_cast<uint8_t*>(bytes.data()), size, &read), GX_OK);
  EXPECT_EQ(read, size);
  return bytes;
}

// Passes the string's own size instead of relying on a terminating zero, so binary text such as
// kBinary goes out whole.
HRESULT SendText(IGXStream* stream, const std::string& text) {
  return stream->Send(0, text.data(), text.size());
}

GXPtr<IGXBuffer> BufferOf(const std::string& bytes) {
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  EXPECT_EQ(buffer->Alloc(bytes.size()), GX_OK);
  // Skipped for empty input, so the helper does not depend on what address a buffer of size 0
  // reports.
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), buffer->GetAddress());
  return buffer;
}

// Binary reply text with zero bytes in the middle and at the end.
const std::string kBinary = "GIF89a\0\x01\xff\0"s;

// Mixes the ways of writing, then reads the result back through Read, GetBuffer and SendTo, which
// must agree byte for byte.
TEST(StreamBuffer, KeepsEveryByteAndReadsThemBack) {
  GXPtr<IGXStreamBuffer> stream = NewStreamBuffer();
  ASSERT_TRUE(stream);
  ASSERT_EQ(SendText(stream.get(), "head "), GX_OK);
  ASSERT_EQ(stream->SendBuffer(0, BufferOf(kBinary).get()), GX_OK);
  // A null pointer is accepted when the length is 0 and adds nothing. With a length of 3 the same
  // pointer is refused, as RefusesNullArguments checks.
  ASSERT_EQ(stream->Send(0, nullptr, 0), GX_OK);
  ASSERT_EQ(SendText(stream.get(), " tail"), GX_OK);
  const std::string expected = "head " + kBinary + " tail";
  EXPECT_EQ(Contents(stream.get()), expected);

  uint8_t part[4];
  unsigned long read = 0;
  // The content is 5 + 10 + 5 = 20 bytes, so this read starts at 17. Only 3 bytes remain for the 4
  // asked for; the call still succeeds and reports 3.
  ASSERT_EQ(stream->Read(expected.size() - 3, part, sizeof part, &read), GX_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(part), read), "ail");
  // An offset equal to the size is the valid end position and gives 0 bytes, so a reader can loop
  // until nothing comes back. One byte further, offset 21, is a range error.
  EXPECT_EQ(stream->Read(expected.size(), part, sizeof part, &read), GX_OK);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(stream->Read(expected.size() + 1, part, sizeof part, &read), GXE_STREAM_RANGE);

  // Starts at a wrong value, so the check below passes only if GetBuffer really wrote the length.
  unsigned long length = 99;
  GXPtr<IGXBuffer> copy;
  ASSERT_EQ(stream->GetBuffer(&length, copy.put()), GX_OK);
  ASSERT_EQ(length, expected.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->GetAddress()), copy->GetSize()), expected);

  GXPtr<IGXStreamBuffer> other = NewStreamBuffer();
  ASSERT_EQ(stream->SendTo(other.get()), GX_OK);
  EXPECT_EQ(Contents(other.get()), expected);
}

// Close ends writing, not reading: Send, SendBuffer and Flush fail afterwards, while the bytes
// collected before stay available. A second Close is harmless and reports success.
TEST(StreamBuffer, RefusesWritesAfterCloseButStaysReadable) {
  GXPtr<IGXStreamBuffer> stream = NewStreamBuffer();
  ASSERT_EQ(SendText(stream.get(), "kept"), GX_OK);
  ASSERT_EQ(stream->Close(), GX_OK);
  EXPECT_EQ(SendText(stream.get(), "late"), GXE_STREAM_CLOSED);
  EXPECT_EQ(stream->SendBuffer(0, BufferOf("late").get()), GXE_STREAM_CLOSED);
  EXPECT_EQ(stream->Flush(), GXE_STREAM_CLOSED);
  EXPECT_EQ(stream->Close(), GX_OK);
  EXPECT_EQ(Contents(stream.get()), "kept");
}

TEST(StreamBuffer, RefusesNullArguments) {
  GXPtr<IGXStreamBuffer> stream = NewStreamBuffer();
  unsigned long n = 0;
  GXPtr<IGXBuffer> buffer;
  EXPECT_EQ(stream->Send(0, nullptr, 3), GXE_POINTER);
  EXPECT_EQ(stream->SendBuffer(0, nullptr), GXE_POINTER);
  EXPECT_EQ(stream->SendTo(nullptr), GXE_POINTER);
  EXPECT_EQ(stream->GetSize(nullptr), GXE_POINTER);
  EXPECT_EQ(stream->GetBuffer(nullptr, buffer.put()), GXE_POINTER);
  EXPECT_EQ(stream->Read(0, nullptr, 1, &n), GXE_POINTER);
  // The pointer is valid here. The call fails because attributes are answered by the next stream,
  // and this buffer has none.
  EXPECT_EQ(stream->GetAttributes(1, &n), GXE_STREAM_NOTARGET);
  // None of the refused calls may have left bytes behind.
  EXPECT_EQ(Contents(stream.get()), "");
}

TEST(StreamBuffer, PassesWritesOnToTheNextStream) {
  GXPtr<RecordingStream> next = NewRecorder();
  GXPtr<IGXStreamBuffer> stream = NewStreamBuffer(next.get());
  ASSERT_EQ(stream->Send(7, "a", 1), GX_OK);
  EXPECT_EQ(next->lastFlags, 7u);
  ASSERT_EQ(stream->Flush(), GX_OK);
  unsigned long value = 0;
  ASSERT_EQ(stream->GetAttributes(4, &value), GX_OK);
  EXPECT_EQ(value, 40u);

  // The caller gets the next stream's error, yet the byte is stored all the same. A failed Send on
  // this class therefore does not mean that nothing was kept, unlike on GXStream_BufferAuto, which
  // does not take a write it reports as failed.
  next->refuse = GXE_NOTAVAILABLE;
  EXPECT_EQ(SendText(stream.get(), "b"), GXE_NOTAVAILABLE);
  next->refuse = GX_OK;
  ASSERT_EQ(stream->Close(), GX_OK);

  EXPECT_EQ(next->All(), "a");
  EXPECT_EQ(Contents(stream.get()), "ab");  // kept although the next stream refused it
  EXPECT_EQ(next->flushes, 1);
  EXPECT_EQ(next->closes, 1);
}

// The target must see the same three writes with the same boundaries, neither joined nor split,
// which is why pieces is compared here and not All(). The copy only has to hold the same bytes in
// a row.
TEST(StreamChain, ForwardsEachWriteAndKeepsAnExactCopy) {
  GXPtr<RecordingStream> target = NewRecorder();
  GXPtr<IGXStreamChain> chain = GXPtr<IGXStreamChain>::Adopt(new GXStream_Chain(target.get()));
  ASSERT_EQ(SendText(chain.get(), "<html>"), GX_OK);
  ASSERT_EQ(chain->SendBuffer(0, BufferOf(kBinary).get()), GX_OK);
  ASSERT_EQ(SendText(chain.get(), "</html>"), GX_OK);
  ASSERT_EQ(chain->Flush(), GX_OK);

  EXPECT_EQ(target->pieces, (std::vector<std::string>{"<html>", kBinary, "</html>"}));
  EXPECT_EQ(target->flushes, 1);

  GXPtr<IGXStreamBuffer> copy;
  ASSERT_EQ(chain->GetCopy(copy.put()), GX_OK);
  EXPECT_EQ(Contents(copy.get()), "<html>" + kBinary + "</html>");

  // The copy is frozen: later writes to the chain do not reach it, and it
  // takes no writes of its own.
  ASSERT_EQ(SendText(chain.get(), "more"), GX_OK);
  EXPECT_EQ(SendText(copy.get(), "x"), GXE_STREAM_CLOSED);
  EXPECT_EQ(Contents(copy.get()), "<html>" + kBinary + "</html>");
}

// The inner block drops both the target and the chain, so afterwards the copy lives on its own
// reference alone. It is also taken after Close, which must stop further writes but not GetCopy.
TEST(StreamChain, CopyOutlivesTheClosedTargetAndTheChain) {
  GXPtr<IGXStreamBuffer> copy;
  {
    GXPtr<RecordingStream> target = NewRecorder();
    GXPtr<IGXStreamChain> chain = GXPtr<IGXStreamChain>::Adopt(new GXStream_Chain(target.get()));
    ASSERT_EQ(SendText(chain.get(), kBinary), GX_OK);
    ASSERT_EQ(chain->Close(), GX_OK);
    EXPECT_EQ(target->closes, 1);
    EXPECT_EQ(SendText(chain.get(), "late"), GXE_STREAM_CLOSED);
    ASSERT_EQ(chain->GetCopy(copy.put()), GX_OK);
  }
  GXPtr<RecordingStream> later = NewRecorder();
  ASSERT_EQ(copy->SendTo(later.get()), GX_OK);
  // The replay arrives as a single piece with its zero bytes intact.
  EXPECT_EQ(later->pieces, std::vector<std::string>{kBinary});
}

// The writer learns of the target's refusal, but the captured reply stays complete, so what the
// cache stores does not depend on whether the first client stayed to the end.
TEST(StreamChain, KeepsWhatTheTargetRefused) {
  GXPtr<RecordingStream> target = NewRecorder();
  target->refuse = GXE_NOTAVAILABLE;  // the client went away mid-reply
  GXPtr<IGXStreamChain> chain = GXPtr<IGXStreamChain>::Adopt(new GXStream_Chain(target.get()));
  EXPECT_EQ(SendText(chain.get(), "whole reply"), GXE_NOTAVAILABLE);
  GXPtr<IGXStreamBuffer> copy;
  ASSERT_EQ(chain->GetCopy(copy.put()), GX_OK);
  EXPECT_EQ(Contents(copy.get()), "whole reply");
}

// The cache steps' round: the chain travels in the input list as "GX_stream",
// its copy in the output list as "GX_resstream", and a later hit sends the
// copy to the next request's stream.
TEST(StreamChain, CapturedReplyTravelsThroughValueListsToALaterRequest) {
  GXPtr<RecordingStream> first = NewRecorder();
  GXPtr<IGXValList> input = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXPtr<IGXValList> output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  {
    // The block ends the test's own reference to the chain. From then on the input list alone
    // keeps it alive, as it would between two separate steps.
    GXPtr<IGXStreamChain> chain = GXPtr<IGXStreamChain>::Adopt(new GXStream_Chain(first.get()));
    GXVALUE v{};
    v.punkVal = chain.get();
    ASSERT_EQ(GXSetValList(input.get(), "GX_stream", GXVT_UNKNOWN, v), GX_OK);
  }
  uint16_t type = 0;
  GXVALUE v{};
  ASSERT_EQ(GXGetValList(input.get(), "GX_stream", &type, &v), GX_OK);
  // The pointer read from the list is treated as borrowed, so Share takes a reference of its own
  // here; Adopt would give back one that belongs to the list.
  GXPtr<IGXStream> written = GXPtr<IUnknown>::Share(v.punkVal).as<IGXStream>(IID_IGXStream);
  ASSERT_TRUE(written);
  ASSERT_EQ(SendText(written.get(), kBinary), GX_OK);

  // Asks the plain stream pointer for its chain interface, which is how a later step can recognise
  // that the reply was being captured.
  GXPtr<IGXStreamChain> chain = written.as<IGXStreamChain>(IID_IGXStreamChain);
  ASSERT_TRUE(chain);
  GXPtr<IGXStreamBuffer> copy;
  ASSERT_EQ(chain->GetCopy(copy.put()), GX_OK);
  v.punkVal = copy.get();
  ASSERT_EQ(GXSetValList(output.get(), "GX_resstream", GXVT_UNKNOWN, v), GX_OK);
  // These resets drop the references left from the first request, so the copy has to survive
  // through the output list alone.
  copy.reset();
  chain.reset();
  written.reset();
  input.reset();  // the first request ends

  ASSERT_EQ(GXGetValList(output.get(), "GX_resstream", &type, &v), GX_OK);
  GXPtr<IGXStreamBuffer> cached = GXPtr<IUnknown>::Share(v.punkVal).as<IGXStreamBuffer>(IID_IGXStreamBuffer);
  ASSERT_TRUE(cached);
  GXPtr<RecordingStream> second = NewRecorder();
  ASSERT_EQ(cached->SendTo(second.get()), GX_OK);
  EXPECT_EQ(second->All(), kBinary);
  EXPECT_EQ(first->All(), kBinary);
}

// A chain can be built without a target; its writes then succeed and are merely captured. Asking
// for an interface it does not have must give an empty pointer.
TEST(StreamChain, AnswersItsInterfaces) {
  GXPtr<IGXStreamChain> chain = GXPtr<IGXStreamChain>::Adopt(new GXStream_Chain(nullptr));
  EXPECT_TRUE(chain.as<IGXStream>(IID_IGXStream));
  EXPECT_TRUE(chain.as<IUnknown>(IID_IUnknown));
  EXPECT_FALSE(chain.as<IGXBuffer>(IID_IGXBuffer));
  EXPECT_EQ(SendText(chain.get(), "no target"), GX_OK);  // captured only
  GXPtr<IGXStreamBuffer> copy;
  ASSERT_EQ(chain->GetCopy(copy.put()), GX_OK);
  EXPECT_EQ(Contents(copy.get()), "no target");
  EXPECT_EQ(chain->GetCopy(nullptr), GXE_POINTER);
}

// The capacity is in bytes. Tests choose it small when they want held bytes to spill at a known
// write, and large when nothing may leave before Flush or Close.
GXPtr<IGXStream> NewAuto(IGXStream* target, unsigned long capacity) {
  return GXPtr<IGXStream>::Adopt(new GXStream_BufferAuto(target, capacity));
}

TEST(StreamBufferAuto, PassesPiecesInOrderAndItsRemainderOnClose) {
  GXPtr<RecordingStream> target = NewRecorder();
  GXPtr<IGXStream> stream = NewAuto(target.get(), 8);
  // The s suffix on the last string keeps the zero byte and the y behind it; a plain literal would
  // end at the zero.
  const std::vector<std::string> writes = {"abc", "defgh", "i", "01234567", "x\0y"s};
  for (const std::string& w : writes) ASSERT_EQ(SendText(stream.get(), w), GX_OK) << w;

  // "abc"+"defgh" fill the buffer exactly, "i" needs room, a write of the
  // whole capacity goes straight through behind it, the rest waits for Close.
  EXPECT_EQ(target->pieces, (std::vector<std::string>{"abcdefgh", "i", "01234567"}));
  // Close has to send the 3 bytes still held before it closes the target. They become the fourth
  // piece, and the second Close below adds neither a piece nor another close.
  ASSERT_EQ(stream->Close(), GX_OK);
  EXPECT_EQ(target->pieces.back(), "x\0y"s);
  EXPECT_EQ(target->All(), "abcdefghi01234567x\0y"s);
  EXPECT_EQ(target->closes, 1);

  EXPECT_EQ(SendText(stream.get(), "late"), GXE_STREAM_CLOSED);
  EXPECT_EQ(stream->SendBuffer(0, BufferOf("late").get()), GXE_STREAM_CLOSED);
  EXPECT_EQ(stream->Flush(), GXE_STREAM_CLOSED);
  EXPECT_EQ(stream->Close(), GX_OK);
  EXPECT_EQ(target->pieces.size(), 4u);
  EXPECT_EQ(target->closes, 1);
}

// Five bytes stay far below the capacity of 64, so nothing reaches the target until Flush sends
// them and then flushes the target itself.
TEST(StreamBufferAuto, FlushPassesWhatIsHeldAndFlushesTheTarget) {
  GXPtr<RecordingStream> target = NewRecorder();
  GXPtr<IGXStream> stream = NewAuto(target.get(), 64);
  ASSERT_EQ(stream->SendBuffer(0, BufferOf("chunk").get()), GX_OK);
  EXPECT_TRUE(target->pieces.empty());
  ASSERT_EQ(stream->Flush(), GX_OK);
  EXPECT_EQ(target->pieces, std::vector<std::string>{"chunk"});
  EXPECT_EQ(target->flushes, 1);
  ASSERT_EQ(stream->Flush(), GX_OK);  // nothing held: no empty piece
  EXPECT_EQ(target->pieces.size(), 1u);
}

TEST(StreamBufferAuto, ARefusedPieceStaysHeldUntilTheTargetTakesIt) {
  GXPtr<RecordingStream> target = NewRecorder();
  GXPtr<IGXStream> stream = NewAuto(target.get(), 4);
  // Three of the 4 bytes are now in use. The 2 bytes of "de" do not fit behind them, so the next
  // write must first pass "abc" on, and that is the step the target refuses.
  ASSERT_EQ(SendText(stream.get(), "abc"), GX_OK);
  target->refuse = GXE_NOTAVAILABLE;
  EXPECT_EQ(SendText(stream.get(), "de"), GXE_NOTAVAILABLE);  // not taken
  EXPECT_EQ(stream->Flush(), GXE_NOTAVAILABLE);
  target->refuse = GX_OK;
  // The caller repeats "de" because the failed call did not take it. Had it been taken after all,
  // the target would end up with these bytes twice.
  ASSERT_EQ(SendText(stream.get(), "de"), GX_OK);
  ASSERT_EQ(stream->Close(), GX_OK);
  EXPECT_EQ(target->pieces, (std::vector<std::string>{"abc", "de"}));
}

TEST(StreamBufferAuto, ReleaseWithoutClosePassesWhatIsHeld) {
  GXPtr<RecordingStream> target = NewRecorder();
  // The temporary pointer lets go at the end of this statement, which drops the last reference.
  // The held bytes must be sent then, but the target is not closed, since nobody asked for that.
  NewAuto(target.get(), 64)->Send(0, "tail", 4);
  EXPECT_EQ(target->pieces, std::vector<std::string>{"tail"});
  EXPECT_EQ(target->closes, 0);
}

TEST(StreamBufferAuto, WithoutTargetRefusesWrites) {
  GXPtr<IGXStream> stream = NewAuto(nullptr, 0);
  EXPECT_EQ(SendText(stream.get(), "x"), GXE_STREAM_NOTARGET);
  EXPECT_EQ(stream->Flush(), GXE_STREAM_NOTARGET);
  // A bad pointer is reported as such even when there is no target either, so the argument check
  // comes before the target check.
  EXPECT_EQ(stream->Send(0, nullptr, 1), GXE_POINTER);
  EXPECT_EQ(stream->SendBuffer(0, nullptr), GXE_POINTER);
  EXPECT_EQ(stream->Close(), GX_OK);
}

// Writers on several threads: every write arrives whole, each thread's writes
// in its own order, none lost.
TEST(StreamBufferAuto, ConcurrentWritersLoseNothing) {
  // The recorder has no lock of its own, so this test also depends on the stream calling its
  // target from one thread at a time.
  GXPtr<RecordingStream> target = NewRecorder();
  GXPtr<IGXStream> stream = NewAuto(target.get(), 100);
  constexpr int kThreads = 4, kWrites = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      // Each write names its thread and its running number, such as "2:17;", so the joined text
      // can be taken apart again wherever the pieces were cut.
      for (int i = 0; i < kWrites; ++i) SendText(stream.get(), std::to_string(t) + ":" + std::to_string(i) + ";");
    });
  }
  // All writers must be done before Close, or their late writes would be refused and counted as
  // lost.
  for (std::thread& w : writers) w.join();
  ASSERT_EQ(stream->Close(), GX_OK);

  // Holds, for each thread, the number its next write must carry.
  std::vector<int> next(kThreads, 0);
  std::string all = target->All();
  for (size_t pos = 0; pos < all.size();) {
    size_t colon = all.find(':', pos), end = all.find(';', pos);
    ASSERT_NE(end, std::string::npos);
    int t = std::stoi(all.substr(pos, colon - pos));
    // For "2:17;" this compares 17 with next[2] and then raises it to 18. A lost, repeated or
    // reordered write of that thread breaks the sequence.
    ASSERT_EQ(std::stoi(all.substr(colon + 1, end - colon - 1)), next[t]++);
    pos = end + 1;
  }
  // Catches writes missing at a thread's end, which leave no gap for the loop above to notice.
  for (int n : next) EXPECT_EQ(n, kWrites);
}

}  // namespace
