// The decorations wrapper, and the error state and proxy every wrapper
// shares.
#include "initialised.h"
#include "model/decorations.h"

namespace tidlobjtest {
namespace {

using tidl::C_Decorations;

// The decorations wrapper over a model object of the parser's state.
struct Decorated : Initialised {
  // The state is made active before the model object is created and stays so until the constructor
  // ends. The wrapper does not own the model; this fixture does, and deletes it in the destructor.
  Decorated() {
    tidlobj::ActiveState active(parser->State());
    model = new C_Decorations();
    wrapper = GXPtr<IGXDecorations>::Adopt(tidlobj::Get_IGXDecorations(model, state(), parser.get()));
  }
  // The wrapper goes first, while the object it stands for still exists. The delete then runs
  // under the same active state as the creation did. Initialised, and with it the parser, is
  // destroyed only after this body.
  ~Decorated() {
    wrapper.reset();
    tidlobj::ActiveState active(parser->State());
    delete model;
  }
  tidlobj::StatePtr state() { return parser->SharedState(); }
  // A getter that returned GX_OK without writing would give "unwritten" here, which tells an
  // untouched buffer from an absent text, read as "".
  std::string Get(HRESULT (IGXDecorations::*get)(char*, unsigned long)) {
    char buffer[128] = "unwritten";
    EXPECT_EQ((wrapper.get()->*get)(buffer, sizeof buffer), GX_OK);
    return buffer;
  }
  C_Decorations* model;
  GXPtr<IGXDecorations> wrapper;
};

using Setter = HRESULT (IGXDecorations::*)(char*);
using Getter = HRESULT (IGXDecorations::*)(char*, unsigned long);
using Text = C_Decorations::Text C_Decorations::*;

TEST(TidlObjDecorations, TextsReachTheirFields) {
  Decorated d;
  struct Row {
    const char* name;
    Setter set;
    Getter get;
    Text field;
    // What an empty text does: true keeps it as a present "", false clears the field as null
    // would. The getter gives "" in both cases, so the difference shows only in the model's field.
    bool emptyKept;
  };
  using D = IGXDecorations;
  using C = C_Decorations;
  const Row rows[] = {
      {"UUID", &D::SetUUID, &D::GetUUID, &C::uuid, false},
      {"WrapperUUID", &D::SetWrapperUUID, &D::GetWrapperUUID, &C::wrapperUuid, true},
      {"Package", &D::SetPackage, &D::GetPackage, &C::package, false},
      {"SmartProxyData", &D::SetSmartProxyData, &D::GetSmartProxyData, &C::smartProxyData, false},
      {"CoClassImpl", &D::SetCoClassImpl, &D::GetCoClassImpl, &C::coClassImpl, false},
      {"WrapperClassImpl", &D::SetWrapperClassImpl, &D::GetWrapperClassImpl, &C::wrapperClassImpl, false},
      {"HelpString", &D::SetHelpString, &D::GetHelpString, &C::helpString, true},
      {"Version", &D::SetVersion, &D::GetVersion, &C::version, true},
      {"CallAs", &D::SetCallAs, &D::GetCallAs, &C::callAs, false},
      {"IID_Is", &D::SetIID_Is, &D::GetIID_Is, &C::iidIs, false},
      {"Size_Is", &D::SetSize_Is, &D::GetSize_Is, &C::sizeIs, false},
      {"Length_Is", &D::SetLength_Is, &D::GetLength_Is, &C::lengthIs, false},
      {"Endpoint", &D::SetEndpoint, &D::GetEndpoint, &C::endpoint, true},
      {"DefaultValue", &D::SetDefaultValue, &D::GetDefaultValue, &C::defaultValue, true},
      {"JavaClass", &D::SetJavaClass, &D::GetJavaClass, &C::javaClass, true},
      {"NameAttr", &D::SetNameAttr, &D::GetNameAttr, &C::nameAttr, true},
      {"ProjectFile", &D::SetProjectFile, &D::GetProjectFile, &C::projectFile, false},
      {"ImportFile", &D::SetImportFile, &D::GetImportFile, &C::importFile, false},
      {"PooledObjectName", &D::SetPooledObjectName, &D::GetPooledObjectName, &C::pooledObjectName, false},
      {"ObjectPoolName", &D::SetObjectPoolName, &D::GetObjectPoolName, &C::objectPoolName, false},
      {"ObjectPoolConfig", &D::SetObjectPoolConfig, &D::GetObjectPoolConfig, &C::objectPoolConfig, false},
      {"UsesPooledObject", &D::SetUsesPooledObject, &D::GetUsesPooledObject, &C::usesPooledObject, false},
      {"PooledInparam", &D::SetPooledInparam, &D::GetPooledInparam, &C::pooledInparam, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(d.Get(r.get), "") << r.name << " starts absent";
    // The value holds the row's name, so a setter or getter joined to another field would show up
    // as the wrong text.
    std::string value = std::string("value of ") + r.name;
    EXPECT_EQ((d.wrapper.get()->*r.set)(value.data()), GX_OK) << r.name;
    ASSERT_TRUE(d.model->*r.field) << r.name << " reaches another field";
    EXPECT_STREQ((d.model->*r.field)->c_str(), value.c_str()) << r.name;
    EXPECT_EQ(d.Get(r.get), value) << r.name;
    char empty[] = "";
    EXPECT_EQ((d.wrapper.get()->*r.set)(empty), GX_OK);
    EXPECT_EQ(bool(d.model->*r.field), r.emptyKept) << r.name << ": an empty text";
    EXPECT_EQ(d.Get(r.get), "") << r.name;
    EXPECT_EQ((d.wrapper.get()->*r.set)(nullptr), GX_OK);
    EXPECT_FALSE(d.model->*r.field) << r.name << ": null makes it absent";
  }
  char flag = 9;
  // Every text setter in the table has run by now, SetUUID included, yet DEC_uuid is clear: a
  // caller who wants the attribute sets the flag as well.
  EXPECT_EQ(d.wrapper->IsSet(tidl::DEC_uuid, &flag), GX_OK);
  EXPECT_EQ(flag, 0) << "a value never sets its flag";
}

TEST(TidlObjDecorations, NumbersFlagsAndTheirOwnRules) {
  Decorated d;
  using D = IGXDecorations;
  struct Number {
    const char* name;
    HRESULT (D::*set)(unsigned long);
    HRESULT (D::*get)(unsigned long*);
    int32_t C_Decorations::*field;
    // The fields are signed 32-bit, so an initial -1 is read as 0xFFFFFFFF and is not widened with
    // its sign where unsigned long has 64 bits.
    unsigned long initial;
  };
  const Number numbers[] = {
      {"HelpContext", &D::SetHelpContext, &D::GetHelpContext, &C_Decorations::helpContext, 0xFFFFFFFF},
      {"PointerDefault", &D::SetPointerDefault, &D::GetPointerDefault, &C_Decorations::pointerDefault, 1},
      {"PointerType", &D::SetPointerType, &D::GetPointerType, &C_Decorations::pointerType, 1},
      {"Language", &D::SetLanguage, &D::GetLanguage, &C_Decorations::language, 2},
      {"SynchLevel", &D::SetSynchLevel, &D::GetSynchLevel, &C_Decorations::synchLevel, 0xFFFFFFFF},
  };
  for (const Number& n : numbers) {
    unsigned long value = 0;
    EXPECT_EQ((d.wrapper.get()->*n.get)(&value), GX_OK);
    EXPECT_EQ(value, n.initial) << n.name;
    // 4000000000 is above the int32_t maximum of 2147483647: the field holds -294967296, and
    // reading it as uint32_t gives 4000000000 back.
    EXPECT_EQ((d.wrapper.get()->*n.set)(4000000000ul), GX_OK);
    EXPECT_EQ(static_cast<uint32_t>(d.model->*n.field), 4000000000u) << n.name;
    EXPECT_EQ((d.wrapper.get()->*n.get)(nullptr), 0x8024000Du) << n.name;
    (d.wrapper.get()->*n.set)(n.initial);
  }

  for (unsigned long n = 0; n < 88; ++n) {
    if (n == 58) continue;
    char set = 9;
    ASSERT_EQ(d.wrapper->IsSet(n, &set), GX_OK) << n;
    EXPECT_EQ(set, 0) << n;
    // Only the lowest bit of the value counts: 1 and 3 set the flag, 2 and 0 clear it. Ending with
    // 0 leaves each flag clear for the checks below.
    for (char value : {1, 2, 3, 0}) {
      EXPECT_EQ(d.wrapper->SetFlag(n, value), GX_OK);
      EXPECT_EQ(d.model->IsSet(static_cast<int>(n)), value & 1) << n;
    }
  }
  // 58 and every number from 88 up are the model's internal error.
  for (unsigned long n : {58ul, 88ul, 0x100000005ul}) {
    char set = 9;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.wrapper->IsSet(n, &set), 0x8024000Du) << n;
    EXPECT_EQ(d.wrapper->SetFlag(n, 1), 0x8024000Du) << n;
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(set, 9) << n;
    EXPECT_FALSE(ErrorOf(d.wrapper.get()).message.empty()) << n;
  }
  // 0x100000005 cut to 32 bits is 5, so a range check made after narrowing would have set flag 5.
  EXPECT_FALSE(d.model->IsSet(5)) << "a number past the flags never wraps onto one";
  char set = 0;
  EXPECT_EQ(d.wrapper->IsSet(3, nullptr), 0x8024000Du);
  // One good call clears the message the failed one left, so an error has to be read before the
  // next call on the wrapper.
  EXPECT_EQ(d.wrapper->IsSet(3, &set), GX_OK) << "a success after a failure";
  EXPECT_EQ(ErrorOf(d.wrapper.get()).message, "");

  char javaName[] = "com.example.Cart";
  // One dotted name yields three texts: itself, the slashed form com/example/Cart, and the part
  // after the last dot, Cart.
  EXPECT_EQ(d.wrapper->SetJavaImpl(javaName), GX_OK);
  EXPECT_EQ(d.Get(&D::GetJavaDotImpl), "com.example.Cart");
  EXPECT_EQ(d.Get(&D::GetJavaImpl), "com/example/Cart");
  EXPECT_STREQ(d.model->javaImplBase->c_str(), "Cart");
  char empty[] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(d.wrapper->SetJavaImpl(empty), 0x8024000Du);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(d.Get(&D::GetJavaDotImpl), "com.example.Cart") << "a refused name changes nothing";

  char cached = 0;
  EXPECT_EQ(d.wrapper->CacheGUID(javaName, &cached), GX_OK);
  EXPECT_EQ(cached, 1);
  EXPECT_EQ(d.wrapper->CacheGUID(javaName, nullptr), 0x8024000Du);
  // Caching a name does not give these decorations a GUID. That takes FormatGUID, called here once
  // the uuid text and DEC_uuid are both in place and with the state active.
  EXPECT_EQ(d.Get(&D::GetGUID), "");
  char uuid[] = "11111111-2222-3333-4444-555555555555";
  d.wrapper->SetUUID(uuid);
  d.wrapper->SetFlag(tidl::DEC_uuid, 1);
  {
    tidlobj::ActiveState active(d.parser->State());
    d.model->FormatGUID();
  }
  std::string guid = d.Get(&D::GetGUID);
  EXPECT_NE(guid, "");
  char other[] = "99999999-2222-3333-4444-555555555555";
  // The formatted GUID is not made again when the uuid changes, so the uuid has to be final before
  // FormatGUID runs.
  d.wrapper->SetUUID(other);
  EXPECT_EQ(d.Get(&D::GetGUID), guid) << "a form made stays";

  struct Dir {
    const char* in;
    const char* out;
  };
  // A slash is added only where one is lacking. The empty text has to stay last, as the check
  // after the loop looks at what it left in the field.
  for (const Dir& g : {Dir{"gen", "gen/"}, Dir{"gen/", "gen/"}, Dir{"", ""}}) {
    std::string in = g.in;
    EXPECT_EQ(d.wrapper->SetGenerationDir(in.data()), GX_OK);
    EXPECT_EQ(d.Get(&D::GetGenerationDir), g.out) << g.in;
  }
  EXPECT_FALSE(d.model->generationDir) << "empty clears";

  // Buffers: cut to size - 1, size 0 and null buffers get nothing.
  char value[] = "abcdef";
  d.wrapper->SetPackage(value);
  // Four bytes hold three characters and the terminating null, so "abcdef" comes back as "abc"
  // with GX_OK: the result code does not report the cut.
  char small[4] = "xyz";
  EXPECT_EQ(d.wrapper->GetPackage(small, 4), GX_OK);
  EXPECT_STREQ(small, "abc");
  char untouched[4] = "xyz";
  EXPECT_EQ(d.wrapper->GetPackage(untouched, 0), GX_OK);
  EXPECT_STREQ(untouched, "xyz");
  EXPECT_EQ(d.wrapper->GetPackage(nullptr, 8), 0x8024000Du);

  // A second wrapper of the same object sees the first one's change.
  GXPtr<IGXDecorations> second =
      GXPtr<IGXDecorations>::Adopt(tidlobj::Get_IGXDecorations(d.model, d.state(), d.parser.get()));
  char renamed[] = "other.pkg";
  second->SetPackage(renamed);
  EXPECT_EQ(d.Get(&D::GetPackage), "other.pkg");
}

TEST(TidlObjDecorations, WithoutAModelObjectEveryCallIsRefused) {
  Initialised m;
  GXPtr<IGXDecorations> none = GXPtr<IGXDecorations>::Adopt(
      tidlobj::Get_IGXDecorations(nullptr, std::shared_ptr<tidlobj::CompilerState>(), m.parser.get()));
  char buffer[8] = "keep", set = 4;
  EXPECT_EQ(none->GetUUID(buffer, sizeof buffer), 0x8024000Du);
  EXPECT_EQ(none->IsSet(3, &set), 0x8024000Du);
  EXPECT_STREQ(buffer, "keep");
  char code[16];
  GXPtr<IGXError> error = none.as<IGXError>(IID_IGXError);
  ASSERT_TRUE(error);
  error->GetErrorCode(code, sizeof code);
  // The code is written as a signed decimal: 0x8024000D is 2149842957 unsigned, and less
  // 4294967296 that is -2145124339. With its null it takes 12 of the 16 bytes.
  EXPECT_STREQ(code, "-2145124339");
  char one[1] = {'x'};
  error->GetErrorMessage(nullptr, one, 1);
  EXPECT_EQ(one[0], 0);
  GXPtr<IGXProxy> proxy = none.as<IGXProxy>(IID_IGXProxy);
  ASSERT_TRUE(proxy);
  // The variable starts non-null, holding its own address, so the null found afterwards must have
  // been written by the call. Asking for the proxy succeeds even without a model; null is the
  // answer.
  void* model = &model;
  EXPECT_EQ(proxy->GetVoidProxy(&model), GX_OK);
  EXPECT_EQ(model, nullptr);
  GXPtr<IUnknown> com;
  EXPECT_EQ(proxy->GetCOMProxy(com.put()), GX_OK);
  EXPECT_FALSE(com);
  EXPECT_EQ(proxy->GetInterfaceProxy(IID_IGXObject, model ? &model : &model), 0x8024000Du);
  EXPECT_EQ(tidlobj::G_GetVoidProxy(none.get()), nullptr);
}

}  // namespace
}  // namespace tidlobjtest
