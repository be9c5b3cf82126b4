// Template data and maps written in Java under the template generator: a
// 100-row tile from a thread the VM did not make, what a throwing Java
// method gives, a wrap whose Java object was collected, and the codes of
// the wraps' null pointers; the template natives that load a buffer.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "java_calls.h"
#include "template_test_support.h"

namespace {

class JavaTemplateData : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  void TearDown() override { EndJava(); }

  HObject* NewRows(int count) {
    return Keep(GXJvmHandle<HObject>(Env()->NewObject(Env()->FindClass("gxtmpltest/Rows"),
                                                      Env()->GetMethodID(Env()->FindClass("gxtmpltest/Rows"), "<init>", "(I)V"),
                                                      count)));
  }
  HObject* NewNames() { return Keep(GXJavaConstructor("gxtmpltest/Names")); }
  // The native face of a Java wrap.
  template <class I>
  GXPtr<I> Face(HObject* o, const GUID& iid) {
    return GXPtr<I>::Adopt(static_cast<I*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(o), iid)));
  }
  void SetFail(HObject* o, const char* method) {
    Env()->SetObjectField(o, Env()->GetFieldID(Env()->GetObjectClass(o), "fail", "Ljava/lang/String;"), S(method));
  }
  static std::string Expected(int rows) {
    std::string page = "<h1>Accounts</h1>\n";
    for (int i = 0; i < rows; ++i)
      page += "<tr><td>" + std::to_string(1000 + i) + "</td><td>Customer " + std::to_string(i) + "</td><td>" +
              (i % 2 == 0 ? "Lyon" : "Graz") + "</td></tr>\n";
    return page + "end\n";
  }
};

constexpr const char* kPage =
    "<h1><gx!title!></h1>\n<gx type=tile id=rows><tr><td><gx!id!></td><td><gx!name!></td><td><gx!city!></td></tr>\n"
    "</gx>end\n";

TEST_F(JavaTemplateData, ATileOfJavaRowsFromAThreadTheVmDidNotMake) {
  HObject* rows = NewRows(100);
  HObject* names = NewNames();
  ASSERT_TRUE(rows && names);
  GXPtr<IGXTemplateData> data = Face<IGXTemplateData>(rows, IID_IGXTemplateData);
  GXPtr<IGXTemplateMap> map = Face<IGXTemplateMap>(names, IID_IGXTemplateMap);
  ASSERT_TRUE(data && map);
  GXPtr<GXTemplate> page = tmpltest::Parse(kPage);
  tmpltest::Rendered got{};
  std::thread([&] { got = tmpltest::Render(page.get(), map.get(), data.get()); }).join();
  EXPECT_EQ(got.result, GX_OK);
  EXPECT_EQ(got.text, Expected(100));
  EXPECT_EQ(IntField(rows, "row"), 100);
}

TEST_F(JavaTemplateData, JavaExceptionsAreTakenAndNothingStaysPending) {
  HObject* rows = NewRows(3);
  GXPtr<IGXTemplateData> data = Face<IGXTemplateData>(rows, IID_IGXTemplateData);
  ASSERT_TRUE(data);
  char empty = 0;
  SetFail(rows, "isEmpty");
  EXPECT_EQ(data->IsEmpty("rows", &empty), GXE_NOTAVAILABLE);
  EXPECT_EQ(empty, 1);
  EXPECT_FALSE(Env()->ExceptionCheck());
  SetFail(rows, "moveNext");
  EXPECT_EQ(data->MoveNext("rows"), GXE_NOTAVAILABLE);
  SetFail(rows, "getValuewrap");
  GXPtr<IGXBuffer> value;
  EXPECT_EQ(data->GetValue("id", value.put()), GX_OK);
  EXPECT_FALSE(value);
  EXPECT_FALSE(Env()->ExceptionCheck());
  // A page whose data throws in isEmpty: the tile is left out, the rest is there.
  SetFail(rows, "isEmpty");
  GXPtr<GXTemplate> page = tmpltest::Parse(kPage);
  tmpltest::Rendered got{};
  std::thread([&] { got = tmpltest::Render(page.get(), nullptr, data.get()); }).join();
  EXPECT_EQ(got.text, "<h1></h1>\nend\n");
  // MoveNext answers what Java answered: 0 is success.
  SetFail(rows, "");
  EXPECT_EQ(data->MoveNext("rows"), GX_OK);
  EXPECT_EQ(data->MoveNext("rows"), GX_OK);
  EXPECT_EQ(data->MoveNext("rows"), static_cast<HRESULT>(0xFFFFFFFFu));

  HObject* names = NewNames();
  GXPtr<IGXTemplateMap> map = Face<IGXTemplateMap>(names, IID_IGXTemplateMap);
  Env()->SetBooleanField(names, Env()->GetFieldID(Env()->GetObjectClass(names), "fail", "Z"), JNI_TRUE);
  EXPECT_EQ(map->Get("title", nullptr, nullptr, value.put()), GX_OK);
  EXPECT_FALSE(value);
  EXPECT_FALSE(Env()->ExceptionCheck());
}

TEST_F(JavaTemplateData, NullPointersEmptyNamesAndAnObjectThatIsGone) {
  HObject* rows = NewRows(1);
  HObject* names = NewNames();
  GXPtr<IGXTemplateData> data = Face<IGXTemplateData>(rows, IID_IGXTemplateData);
  GXPtr<IGXTemplateMap> map = Face<IGXTemplateMap>(names, IID_IGXTemplateMap);
  ASSERT_TRUE(data && map);
  char empty = 0;
  GXPtr<IGXBuffer> value;
  EXPECT_EQ(data->QueryInterface(IID_IGXTemplateData, nullptr), GXE_CF_POINTER);
  void* other = &empty;
  EXPECT_EQ(data->QueryInterface(IID_IGXTemplateMap, &other), GXE_CF_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(data->IsEmpty("rows", nullptr), GXE_CF_POINTER);
  EXPECT_EQ(data->IsEmpty(nullptr, &empty), GXE_CF_POINTER);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(data->MoveNext(nullptr), GXE_CF_POINTER);
  EXPECT_EQ(data->GetValue(nullptr, value.put()), GXE_CF_POINTER);
  EXPECT_EQ(data->GetValue("id", nullptr), GXE_CF_POINTER);
  EXPECT_EQ(map->Get("title", nullptr, nullptr, nullptr), GXE_POINTER);
  EXPECT_EQ(map->Get("", nullptr, nullptr, value.put()), GX_OK);
  EXPECT_EQ(map->Get(nullptr, nullptr, nullptr, value.put()), GX_OK);
  EXPECT_EQ(IntField(names, "calls"), 0) << "an empty name calls no Java";
  EXPECT_EQ(map->Get("title", nullptr, nullptr, value.put()), GX_OK);
  ASSERT_TRUE(value);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value->GetAddress()), value->GetSize()), "Accounts");

  // The Java object gives its pointer back: the wrap answers 0x80240011.
  Int(rows, "COMClear", "()I");
  EXPECT_EQ(data->IsEmpty("rows", &empty), GXE_CF_FAIL);
  EXPECT_EQ(data->MoveNext("rows"), GXE_CF_FAIL);
  // The Java object is collected while the engine still holds its wrap.
  m_kept.erase(std::remove(m_kept.begin(), m_kept.end(), names), m_kept.end());
  Env()->DeleteLocalRef(names);
  HRESULT hr = GX_OK;
  for (int i = 0; i < 50 && hr != GXE_CF_FAIL; ++i) {
    execute_java_static_method(m_ee, FindClass(m_ee, "java/lang/System", 1), "gc", "()V");
    hr = map->Get("title", nullptr, nullptr, value.put());
  }
  EXPECT_EQ(hr, GXE_CF_FAIL);
}

TEST_F(JavaTemplateData, BuffersAreCopiedForTheTemplateAndLengthsChecked) {
  auto made = GXPtr<IGXTemplate>::Adopt(GXCreateTemplate());
  HObject* t = Keep(GXJavaConstructorCOM("com/tavoware/tmpl/Template", made.get()));
  const std::string text = "a <gx!x!>b</gx> c";
  jbyteArray bytes = Env()->NewByteArray(static_cast<jsize>(text.size()));
  Env()->SetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<const jbyte*>(text.data()));
  const char* load = "(I[BI)I";
  EXPECT_EQ(Int(t, "loadFromBuffernative", load, 0, bytes, static_cast<jint>(text.size() + 1)),
            static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(Int(t, "loadFromBuffernative", load, 0, bytes, -1), static_cast<jint>(GXE_NOTAVAILABLE));
  EXPECT_EQ(Int(t, "loadFromBuffernative", load, 0, bytes, static_cast<jint>(text.size())), 0);
  EXPECT_EQ(Str(Obj(t, "getTemplateSourcenative", "(I)Ljava/lang/String;", 0)), text);
  unsigned long tags = 0;
  ASSERT_EQ(made->GetTemplateTagCount(&tags), GX_OK);
  ASSERT_GT(tags, 1u);
  EXPECT_EQ(Int(t, "getTemplateTagCountnative", "()I"), static_cast<jint>(tags));
  const char* tag = "(I)Lcom/tavoware/tmpl/TemplateTag;";
  EXPECT_TRUE(Is(Obj(t, "getTemplateTagnative", tag, static_cast<jint>(tags - 1)), "com/tavoware/tmpl/TemplateTag"));
  EXPECT_EQ(Obj(t, "getTemplateTagnative", tag, static_cast<jint>(tags)), nullptr);
  // A part of the array: the template's text ends at the length.
  EXPECT_EQ(Int(t, "loadFromBuffernative", load, 0, bytes, 1), 0);
  EXPECT_EQ(Str(Obj(t, "getTemplateSourcenative", "(I)Ljava/lang/String;", 0)), "a");
  EXPECT_EQ(Int(t, "loadFromBuffernative", load, 0, nullptr, 0), static_cast<jint>(made->LoadFromBuffer(0, nullptr, 0)));
  EXPECT_EQ(Int(t, "setTagPrefixnative", "(Ljava/lang/String;)I", S("my")), 0);
  EXPECT_EQ(Str(Obj(t, "getTagPrefixnative", "()Ljava/lang/String;")), "my");
}

}  // namespace
