// The helper set's records and values, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "counting_object.h"
#include "gx/iids.h"
#include "gxjb_test_vm.h"

namespace {

class KitRecords : public BridgeTest {
 protected:
  template <class Record>
  static std::unique_ptr<Record> Own(Record* r) {
    return std::unique_ptr<Record>(r);
  }
};

TEST_F(KitRecords, RecordsRoundTrip) {
  GUID guid = GX_GUID(0xE6976EE0, 0xFB75, 0x11D1, 0x98, 0xF2, 0x00, 0x60, 0x08, 0x2D, 0xAC, 0xBE);
  auto guidBack = Own(GXJavaGetGUID(GXMakeJavaGUID(&guid)));
  ASSERT_TRUE(guidBack);
  EXPECT_EQ(*guidBack, guid);

  tagGXRequestID id{0xFFFFFFFFu, 7};
  auto idBack = Own(GXJavaGetGXRequestID(GXMakeJavaGXRequestID(&id)));
  EXPECT_EQ(std::memcmp(idBack.get(), &id, sizeof id), 0);
  tagGXMessageHdr header{{1, 0x80000000u, 3, 4}};
  auto headerBack = Own(GXJavaGetGXMessageHdr(GXMakeJavaGXMessageHdr(&header)));
  EXPECT_EQ(std::memcmp(headerBack.get(), &header, sizeof header), 0);
  tagGXDate date{2026, 12, 28};
  auto dateBack = Own(GXJavaGetGXDate(GXMakeJavaGXDate(&date)));
  EXPECT_EQ(std::memcmp(dateBack.get(), &date, sizeof date), 0);
  tagGXTime time{23, 59, 58};
  auto timeBack = Own(GXJavaGetGXTime(GXMakeJavaGXTime(&time)));
  EXPECT_EQ(std::memcmp(timeBack.get(), &time, sizeof time), 0);
  tagGXTimestamp stamp{126, 0, 1, 2, 3, 4, 999999999};
  auto stampBack = Own(GXJavaGetGXTimestamp(GXMakeJavaGXTimestamp(&stamp)));
  EXPECT_EQ(std::memcmp(stampBack.get(), &stamp, sizeof stamp), 0);

  // Every field signed: -1 is "unset".
  tagGXDATETIME datetime{-1, 12, -1, 23, -1, 0, 999, -5};
  HObject* javaDatetime = GXMakeJavaGXDATETIME(&datetime);
  jclass cls = Env()->FindClass("com/tavoware/types/GXDATETIME");
  EXPECT_EQ(Env()->GetIntField(javaDatetime, Env()->GetFieldID(cls, "year", "I")), -1);
  EXPECT_EQ(Env()->GetIntField(javaDatetime, Env()->GetFieldID(cls, "zone", "I")), -5);
  auto datetimeBack = Own(GXJavaGetGXDATETIME(GXJvmHandle<Hcom_tavoware_types_GXDATETIME>(javaDatetime)));
  EXPECT_EQ(std::memcmp(datetimeBack.get(), &datetime, sizeof datetime), 0);

  tagGXGlobalTid tid{};
  tid.length = 3;
  std::memcpy(tid.data, "xyz", 3);
  HObject* javaTid = GXMakeJavaGXGlobalTid(&tid);
  jclass tidClass = Env()->FindClass("com/tavoware/types/GXGlobalTid");
  EXPECT_EQ(Env()->GetIntField(javaTid, Env()->GetFieldID(tidClass, "length", "I")), 3);
  auto data = static_cast<jbyteArray>(Env()->GetObjectField(javaTid, Env()->GetFieldID(tidClass, "data", "[B")));
  EXPECT_EQ(Env()->GetArrayLength(data), 3);
  tid.length = 5000;  // beyond the record: cut to its bytes
  javaTid = GXMakeJavaGXGlobalTid(&tid);
  EXPECT_EQ(Env()->GetIntField(javaTid, Env()->GetFieldID(tidClass, "length", "I")), 128);

  EXPECT_EQ(GXJavaGetGUID(nullptr), nullptr);
  EXPECT_EQ(GXMakeJavaGUID(nullptr), nullptr);
  EXPECT_EQ(GXMakeJavaGXDATETIME(nullptr), nullptr);
}

TEST_F(KitRecords, GuidWithoutEightBytesOfData4IsNoGuid) {
  for (int length : {-1, 0, 7}) {
    auto* object = CallObject<Hcom_tavoware_types_GUID>("gxkittest/KitProbe", "guidWithData4", "(I)Lcom/tavoware/types/GUID;", length);
    EXPECT_EQ(GXJavaGetGUID(object), nullptr) << length;
  }
  auto longer = Own(GXJavaGetGUID(CallObject<Hcom_tavoware_types_GUID>("gxkittest/KitProbe", "guidWithData4", "(I)Lcom/tavoware/types/GUID;", 12)));
  EXPECT_TRUE(longer);
}

// Each listed type code to Java and back, its flag bits dropped on the way.
TEST_F(KitRecords, ValuesOfEveryListedTypeRoundTrip) {
  CountingObject object;
  char text[] = "text";
  uint8_t bytes[] = {1, 2, 3, 0, 5};
  auto value = [](uint16_t vt) {
    tagGXVAL v{};
    v.vt = vt;
    return v;
  };
  std::vector<tagGXVAL> values;
  values.push_back(value(0));
  values.push_back(value(1));
  tagGXVAL v = value(2 | 0x1000); v.iVal = -2; values.push_back(v);
  v = value(18); v.uiVal = 65535; values.push_back(v);
  v = value(3); v.lVal = -70000; values.push_back(v);
  v = value(19); v.ulVal = 0xFFFFFFFFu; values.push_back(v);
  v = value(10); v.codeVal = GXE_NOTAVAILABLE; values.push_back(v);
  v = value(24 | 0x8000); v.pvoidVal = reinterpret_cast<void*>(0x123456789ABCull); values.push_back(v);
  v = value(4); v.fltVal = 0.1f; values.push_back(v);
  v = value(5); v.dblVal = -1e300; values.push_back(v);
  v = value(11); v.boolVal = -1; values.push_back(v);
  v = value(16); v.cVal = -3; values.push_back(v);
  v = value(17); v.bVal = 250; values.push_back(v);
  v = value(13); v.punkVal = &object; values.push_back(v);
  v = value(30); v.pstrVal = text; values.push_back(v);
  v = value(65); v.pbyteVal = bytes; v.wReserved1 = sizeof bytes; values.push_back(v);
  for (const tagGXVAL& in : values) {
    SCOPED_TRACE(in.vt);
    tagGXVAL copy = in;
    HObject* java = GXMakeJavaGXVAL(&copy);
    ASSERT_NE(java, nullptr);
    std::unique_ptr<tagGXVAL> back(GXJavaGetGXVAL(GXJvmHandle<Hcom_tavoware_types_GXVAL>(java)));
    ASSERT_TRUE(back);
    const uint16_t type = in.vt & GXVT_TYPEMASK;
    EXPECT_EQ(back->vt, type);
    switch (type) {
      case 2: EXPECT_EQ(back->iVal, -2); break;
      case 18: EXPECT_EQ(back->uiVal, 65535); break;
      case 3: EXPECT_EQ(back->lVal, -70000); break;
      case 19: EXPECT_EQ(back->ulVal, 0xFFFFFFFFu); break;
      case 10: EXPECT_EQ(back->codeVal, GXE_NOTAVAILABLE); break;
      case 24: EXPECT_EQ(back->pvoidVal, in.pvoidVal) << "64-bit pointers"; break;
      case 4: EXPECT_EQ(back->fltVal, 0.1f); break;
      case 5: EXPECT_EQ(back->dblVal, -1e300); break;
      case 11: EXPECT_EQ(back->boolVal, 1); break;
      case 16: EXPECT_EQ(back->cVal, -3); break;
      case 17: EXPECT_EQ(back->bVal, 250); break;
      case 13: EXPECT_EQ(back->punkVal, &object); break;
      case 30: EXPECT_STREQ(back->pstrVal, "text"); break;
      case 65:
        EXPECT_EQ(back->wReserved1, sizeof bytes);
        EXPECT_EQ(std::memcmp(back->pbyteVal, bytes, sizeof bytes), 0);
        break;
      default: break;
    }
    GXJavaClearGXVAL(back.get());
  }
  // The Java COM of the type-13 value still holds its one reference.
  EXPECT_EQ(object.refs, 2);
}

TEST_F(KitRecords, ValuesThatAreNotListedOrHaveNoValueAreNull) {
  for (uint16_t type : {7, 66, 31, 72, 0x0FFF}) {
    tagGXVAL v{};
    v.vt = type;
    EXPECT_EQ(GXMakeJavaGXVAL(&v), nullptr) << type;
  }
  EXPECT_EQ(GXMakeJavaGXVAL(nullptr), nullptr);
  EXPECT_EQ(GXJavaGetGXVAL(nullptr), nullptr);
  EXPECT_EQ(GXJavaGetGXVAL(CallObject<Hcom_tavoware_types_GXVAL>("gxkittest/KitProbe", "withoutValue", "()Lcom/tavoware/types/GXVAL;")), nullptr);

  // A type-13 value of an object that is no COM holds no pointer.
  HObject* plain = CallObject("gxkittest/KitProbe", "plainObject", "()Ljava/lang/Object;");
  std::unique_ptr<tagGXVAL> unknown(GXJavaGetGXVAL(CallObject<Hcom_tavoware_types_GXVAL>(
      "gxkittest/KitProbe", "unknownOf", "(Ljava/lang/Object;)Lcom/tavoware/types/GXVAL;", plain)));
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->vt, 13);
  EXPECT_EQ(unknown->punkVal, nullptr);
}

// A block's byte count lives in the first two reserved words.
TEST_F(KitRecords, LargeBlocksKeepTheirCountInTwoWords) {
  auto* java = CallObject<Hcom_tavoware_types_GXVAL>("gxkittest/KitProbe", "blob", "(I)Lcom/tavoware/types/GXVAL;", 70000);
  std::unique_ptr<tagGXVAL> block(GXJavaGetGXVAL(java));
  ASSERT_TRUE(block);
  EXPECT_EQ(block->vt, 65);
  EXPECT_EQ(block->wReserved1, 4464);
  EXPECT_EQ(block->wReserved2, 1);
  EXPECT_EQ(block->pbyteVal[69999], 69999 & 0x7f);
  HObject* back = GXMakeJavaGXVAL(block.get());
  EXPECT_EQ(execute_java_static_method(m_ee, Class("gxkittest/KitProbe"), "blobLength", "(Lcom/tavoware/types/GXVAL;)I", back), 70000);
  GXJavaClearGXVAL(block.get());

  tagGXVAL empty{};
  empty.vt = 65;
  empty.wReserved1 = 9;  // a count without bytes
  EXPECT_EQ(execute_java_static_method(m_ee, Class("gxkittest/KitProbe"), "blobLength", "(Lcom/tavoware/types/GXVAL;)I",
                                       GXMakeJavaGXVAL(&empty)),
            -1);
}

}  // namespace
