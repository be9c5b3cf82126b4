// The transaction service context: its stream form (local and kit data,
// with and without a message), who destroys which kit value, the factory,
// and streams that are short, oversized or of a wrong kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/ptr.h"
#include "kit_calls.h"
#include "txn_service_ctx.h"

namespace {

// Builds service contexts through the factory or from kit values, compares their stream byte for
// byte, and reads the stream back into an empty context. Ownership is followed with two counters:
// this one for buffers that the test gave to the kit, and GXTxnDeletedBuffers for those that a
// context made while reading. The kit has to be loaded before a context or a kit call is used, so
// the fixture does that first.
int g_released = 0;  // buffers handed to the kit with CountRelease and freed
// The cast matters: the buffer came from new uint8_t[] in Copy, and delete[] has to be given the
// same type.
void CountRelease(void* data) {
  ++g_released;
  delete[] static_cast<uint8_t*>(data);
}

// The copy has no terminating zero, so its length must be passed along with it. Once handed to the
// kit, it is freed through CountRelease.
uint8_t* Copy(const std::string& text) {
  auto* bytes = new uint8_t[text.size()];
  std::copy(text.begin(), text.end(), bytes);
  return bytes;
}

std::string Text(const void* data, unsigned length) {
  return data ? std::string(static_cast<const char*>(data), length) : std::string();
}

// Most significant byte first, as the stream stores its numbers: 0x01020304 becomes 1, 2, 3, 4.
std::vector<uint8_t> Int(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

class ServiceCtx : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path;
    ASSERT_TRUE(GXLoadKit(GX_TXN_LIB_DIR, &path)) << path;
    g_released = 0;
    factory = GXPtr<GXCFTxnServiceCtx>::Adopt(new GXCFTxnServiceCtx());
  }
  GXPtr<IGXTxnServiceCtx> Empty() {
    GXPtr<IGXTxnServiceCtx> ctx;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGXTxnServiceCtx, ctx.put_void()), GX_OK);
    return ctx;
  }
  static std::vector<uint8_t> Bytes(IGXTxnServiceCtx* ctx) {
    auto out = GXPtr<GXBufferOutputStream>::Adopt(new GXBufferOutputStream());
    EXPECT_EQ(ctx->Serialize(out.get()), GX_OK);
    return out->bytes;
  }
  // Returns the result unchecked, because the tests for bad streams expect it to fail.
  static HRESULT Read(IGXTxnServiceCtx* ctx, const std::vector<uint8_t>& bytes) {
    auto in = GXPtr<GXBufferInputStream>::Adopt(new GXBufferInputStream(bytes.data(), bytes.size()));
    return ctx->Unserialize(in.get());
  }
  // The getters return the address of the handle inside the context. These helpers copy the handle
  // only; the value behind it still belongs to its owner and must not be destroyed through the
  // copy.
  static tran_message_t Message(IGXTxnServiceCtx* ctx) { return *static_cast<tran_message_t*>(ctx->GetTranMesg()); }
  static tran_address_t Address(IGXTxnServiceCtx* ctx) { return *static_cast<tran_address_t*>(ctx->GetAddress()); }
  static tran_applId_t ApplId(IGXTxnServiceCtx* ctx) { return *static_cast<tran_applId_t*>(ctx->GetApplId()); }

  GXPtr<GXCFTxnServiceCtx> factory;
};

// The third byte tells the two forms apart: 1 means local data, followed by the four bytes of the
// tid, which makes 7 bytes in all. After reading such a stream the three kit values are still
// null.
TEST_F(ServiceCtx, ALocalContextIsThreeBytesAndATid) {
  GXPtr<IGXTxnServiceCtx> ctx = Empty();
  ctx->SetLocalCtx(1);
  ctx->SetLocalTid(0x01020304);
  const std::vector<uint8_t> bytes = Bytes(ctx.get());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 1, 1, 2, 3, 4}));
  GXPtr<IGXTxnServiceCtx> back = Empty();
  std::vector<uint8_t> other = bytes;
  other[0] = 0x7F, other[1] = 0xEE;  // the first two bytes are not checked
  ASSERT_EQ(Read(back.get(), other), GX_OK);
  EXPECT_EQ(back->GetLocalCtx(), 1);
  EXPECT_EQ(back->GetLocalTid(), 0x01020304u);
  EXPECT_EQ(Message(back.get()), TRAN_MESSAGE_NULL);
  EXPECT_EQ(Address(back.get()), TRAN_ADDRESS_NULL);
  EXPECT_EQ(ApplId(back.get()), TRAN_APPL_ID_NULL);
}

// Kit data round trips with and without a message; a context made from
// parts destroys only its message, one filled by Unserialize all three.
TEST_F(ServiceCtx, KitDataRoundTripsAndEachValueIsDestroyedByItsOwner) {
  const GXKitCalls& kit = GXKit();
  for (bool withMessage : {true, false}) {
    SCOPED_TRACE(withMessage ? "with a message" : "without a message");
    g_released = 0;
    tran_address_t address = TRAN_ADDRESS_NULL;
    tran_applId_t applId = TRAN_APPL_ID_NULL;
    tran_message_t message = TRAN_MESSAGE_NULL;
    // The length is given because the text ends in a zero byte that belongs to the address: 15
    // characters and the zero make 16.
    ASSERT_EQ(kit.tran_AddressCons(Copy(std::string("2130706433 5001\0", 16)), 16, CountRelease, &address), 0u);
    ASSERT_EQ(kit.tran_ApplIdCons(Copy("appl-id-1234"), 12, CountRelease, &applId), 0u);
    if (withMessage) {
      ASSERT_EQ(kit.tran_MessageCons(Copy("TRAN message"), 12, CountRelease, &message), 0u);
    }
    std::vector<uint8_t> bytes;
    {
      // The inner block destroys this context before the counter is checked. The address and the
      // application id must survive it, since they are compared and destroyed further down.
      auto made = GXPtr<GXTxnServiceCtx>::Adopt(new GXTxnServiceCtx(message, address, applId));
      bytes = Bytes(made.get());
    }
    EXPECT_EQ(g_released, withMessage ? 1 : 0) << "only the message is the context's";
    // Three header bytes, then the application id, the address and the message, each after a
    // four-byte length. With a message that is 3 + 16 + 20 + 16 = 55 bytes; without one the
    // message is just a length of 0, and the total is 43.
    std::vector<uint8_t> expected = {1, 0, 0};
    for (const std::string& item : {std::string("appl-id-1234"), std::string("2130706433 5001\0", 16),
                                    std::string(withMessage ? "TRAN message" : "")}) {
      for (uint8_t b : Int(static_cast<uint32_t>(item.size()))) expected.push_back(b);
      expected.insert(expected.end(), item.begin(), item.end());
    }
    EXPECT_EQ(bytes, expected);

    GXPtr<IGXTxnServiceCtx> back = Empty();
    ASSERT_EQ(Read(back.get(), bytes), GX_OK);
    EXPECT_EQ(back->GetLocalCtx(), 0);
    EXPECT_TRUE(kit.tran_ApplIdEqual(ApplId(back.get()), applId));
    EXPECT_TRUE(kit.tran_AddressEqual(Address(back.get()), address));
    if (withMessage) {
      EXPECT_EQ(Text(kit.tran_MessageData(Message(back.get())), kit.tran_MessageLength(Message(back.get()))),
                "TRAN message");
    } else {
      EXPECT_EQ(Message(back.get()), TRAN_MESSAGE_NULL);
    }
    // Setting an id on a context that made its own destroys that one first.
    const unsigned long deletedBefore = GXTxnDeletedBuffers();
    // The context now refers to the test's id without owning it. Its own id is gone at once, so
    // the count rises by 1 here and by the address and any message when the context goes: 3 in
    // all, or 2 without a message.
    back->SetApplId(&applId);
    EXPECT_EQ(GXTxnDeletedBuffers(), deletedBefore + 1);
    back.reset();
    EXPECT_EQ(GXTxnDeletedBuffers(), deletedBefore + (withMessage ? 3 : 2)) << "its address and message";
    EXPECT_EQ(g_released, withMessage ? 1 : 0) << "the borrowed id stays its owner's";
    EXPECT_TRUE(kit.tran_ApplIdLength(applId) == 12u);
    // The test made these two and so has to destroy them. That raises g_released again, which is
    // why each round starts by setting it to 0.
    kit.tran_AddressDestroy(address);
    kit.tran_ApplIdDestroy(applId);
  }
}

TEST_F(ServiceCtx, BadStreamsAreRefused) {
  // Builds a stream from the declared lengths of the id, the address and the message, then drops
  // `cut` bytes from its end. A length over 16 is written without its bytes: kitData(3, 90, 0)
  // declares 90 address bytes with only the 4 of the last length behind them.
  auto kitData = [](uint32_t n, uint32_t m, uint32_t l, size_t cut = 0) {
    std::vector<uint8_t> b = {1, 0, 0};
    for (uint32_t length : {n, m, l}) {
      for (uint8_t x : Int(length)) b.push_back(x);
      b.insert(b.end(), length <= 16 ? length : 0, 'x');  // longer ones declared only
    }
    b.resize(b.size() - cut);
    return b;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"two bytes", {1, 0}},
      {"a local context without its tid", {1, 0, 1, 0, 0}},
      {"neither local nor kit data", {1, 0, 2, 0, 0, 0, 0}},
      {"an application id over 64 KiB", kitData(64 * 1024 + 1, 0, 0)},
      {"an address longer than the stream", kitData(3, 90, 0)},
      {"a message longer than the stream", kitData(3, 4, 99)},
      {"a negative length", kitData(0xFFFFFFFFu, 0, 0)},
      {"a message cut short", kitData(3, 4, 12, 1)},
      {"no message length", kitData(3, 4, 0, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXTxnServiceCtx> ctx = Empty();
    EXPECT_EQ(Read(ctx.get(), c.bytes), GXE_NOTAVAILABLE);
    // A refused stream must leave no message behind, even where the id and the address before it
    // were readable.
    EXPECT_EQ(Message(ctx.get()), TRAN_MESSAGE_NULL);
  }
  // 64 KiB is the most an item may hold, even when the stream has more.
  for (uint32_t n : {64u * 1024, 64u * 1024 + 1}) {
    // Here the bytes are really present, so 65537 is refused for its size alone and not because
    // the stream runs out, while 65536 passes. The two zero lengths that follow show that an empty
    // address and message are accepted.
    std::vector<uint8_t> b = {1, 0, 0};
    for (uint8_t x : Int(n)) b.push_back(x);
    b.insert(b.end(), n, 'a');
    for (int item = 0; item < 2; ++item)
      for (uint8_t x : Int(0)) b.push_back(x);
    EXPECT_EQ(Read(Empty().get(), b), n <= 64 * 1024 ? GX_OK : GXE_NOTAVAILABLE) << n;
  }
  EXPECT_EQ(Empty()->Unserialize(nullptr), GXE_POINTER);
  EXPECT_EQ(Empty()->Serialize(nullptr), GXE_POINTER);
}

TEST_F(ServiceCtx, TheFactory) {
  // Starts as a non-null value, to show that the refused aggregation sets the result to null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGXTxnServiceCtx, nullptr), GXE_POINTER);
  EXPECT_EQ(factory->CreateInstance(factory.get(), IID_IGXTxnServiceCtx, &out), GXE_CF_AGGREGATION);
  EXPECT_EQ(out, nullptr);
  // An interface that the context lacks is reported by CreateInstance as out of memory, whereas
  // QueryInterface on the factory answers GXE_NOINTERFACE.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGXTxnMgr, &out), GXE_OUTOFMEMORY);
  GXPtr<IGXSerializable> serializable;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IGXSerializable, serializable.put_void()), GX_OK);
  GXPtr<IClassFactory> classFactory;
  EXPECT_EQ(factory->QueryInterface(IID_IClassFactory, classFactory.put_void()), GX_OK);
  EXPECT_EQ(factory->QueryInterface(IID_IGXTxnMgr, &out), GXE_NOINTERFACE);
  EXPECT_EQ(factory->LockServer(1), GX_OK);
}

}  // namespace
