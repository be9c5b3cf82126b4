// Byte buffers: zero-filled allocation, the null address of an empty buffer,
// refusal of absurd sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"

namespace {

// One buffer is carried through the whole test, so each step starts from the state left by the one
// before.
TEST(Buffer, AllocGivesZeroedBytesAndRefusesAbsurdSizes) {
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->GetSize(), 0u);
  EXPECT_EQ(buffer->GetAddress(), nullptr);

  // The first block is filled with 0xAB before the second Alloc, so old bytes carried into the
  // 200-byte block would fail the loop below.
  ASSERT_EQ(buffer->Alloc(100), GX_OK);
  std::memset(buffer->GetAddress(), 0xAB, 100);
  ASSERT_EQ(buffer->Alloc(200), GX_OK);
  ASSERT_EQ(buffer->GetSize(), 200u);
  for (unsigned long i = 0; i < 200; ++i) ASSERT_EQ(buffer->GetAddress()[i], 0) << i;

  buffer->GetAddress()[0] = 7;
  // One byte past the limit, then the largest unsigned long, where adding anything to the size
  // would wrap to a small number.
  EXPECT_EQ(buffer->Alloc(GX_BUFFER_MAX + 1), GXE_OUTOFMEMORY);
  EXPECT_EQ(buffer->Alloc(~0ul), GXE_OUTOFMEMORY);
  EXPECT_EQ(buffer->GetSize(), 200u);  // a refused Alloc keeps the old bytes
  EXPECT_EQ(buffer->GetAddress()[0], 7);

  ASSERT_EQ(buffer->Alloc(0), GX_OK);
  EXPECT_EQ(buffer->GetAddress(), nullptr);
}

TEST(Buffer, AnswersItsInterfaces) {
  GXPtr<IGXBuffer> buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  GXPtr<IGXBuffer> again = buffer.as<IGXBuffer>(IID_IGXBuffer);
  EXPECT_EQ(again.get(), buffer.get());
  EXPECT_FALSE(buffer.as<IGXValList>(IID_IGXValList));
  // buffer and again hold one reference each, so this is the third. It has to be given back before
  // the two pointers release theirs.
  EXPECT_EQ(buffer->AddRef(), 3u);
  EXPECT_EQ(buffer->Release(), 2u);
}

}  // namespace
