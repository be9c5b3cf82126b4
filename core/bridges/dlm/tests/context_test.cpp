// The static natives of com.tavoware.dlm.GXContext over a context with an
// event log, the evaluator and the template module: each one call of its
// context function, its result as the form says (a text of up to 4095
// characters, a count, a result code), template data built in Java rendered
// by the module, lengths beyond an array refused.
#include <gtest/gtest.h>

#include <string>

#include "eval_module.h"
#include "eval_test_support.h"
#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/stream.h"
#include "gx/value.h"
#include "java_calls.h"
#include "template_module.h"

namespace {

// Calls the static context natives from Java against a real context and checks what comes back in
// each result form. SetUp puts an event log and an evaluator into the context and starts the
// template module on it; services left out, such as sessions and transactions, serve the tests of
// empty answers. Calls go through Static, or through StaticObj when the answer is an object.
// Rendered text gathers in one stream buffer that a test reads with Written.
constexpr const char* kClass = "com/tavoware/dlm/GXContext";
// The answer of a native with the Code form when a length check stops the call before the context
// function.
constexpr jint kRefused = static_cast<jint>(GXE_NOTAVAILABLE);
constexpr const char* kCom = "Lcom/tavoware/types/COM;";

// Holds the context and the modules used with it. The evaluator pointer stays empty until SetUp
// makes it from the evaluator module; the other native objects exist from construction.
class ContextFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override {
    StartJava();
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    evaluator = evaltest::MakeEvaluator(evalModule.get());
    context->SetObject(GX_EVAL_MGR_NAME, 0, 0, 0, static_cast<IGXEvalMgr*>(evaluator.get()), 0, 0, 0);
    // Init comes after both SetObject calls, so the context it receives already holds the log and
    // the evaluator.
    ASSERT_EQ(templates->Init(context.get()), GX_OK);
    javaContext = Keep(GXJavaConstructorCOM("com/tavoware/types/COM", context.get()));
  }
  void TearDown() override {
    // Java ends first, then the template module is shut down; the native pointers are members and
    // are released only after TearDown.
    EndJava();
    templates->Uninit(nullptr);
  }
  template <class... A>
  jlong Static(const char* name, const char* sig, A... a) {
    // javaContext goes in ahead of the caller's arguments, so a signature lists one more parameter
    // than the call shows: lognative's has four, and the test passes three. The arguments are
    // variadic and the compiler does not check them against the signature.
    return execute_java_static_method(m_ee, FindClass(m_ee, kClass, 1), name, sig, javaContext, a...);
  }
  template <class... A>
  HObject* StaticObj(const char* name, const char* sig, A... a) {
    // The result arrives as a jlong and is turned back into an object handle. COM objects go to
    // Keep like those the tests build; others, such as strings, are returned as they are.
    HObject* r = GXJvmHandle<HObject>(reinterpret_cast<jobject>(Static(name, sig, a...)));
    return Is(r, "com/tavoware/types/COM") ? Keep(r) : r;
  }
  HObject* Com(IUnknown* o, const char* cls = "com/tavoware/types/COM") { return Keep(GXJavaConstructorCOM(cls, o)); }
  std::string Written() { return GXStreamBufferText(stream.get()); }

  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<GXEventLogCapture> log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  GXPtr<GXEvalModule> evalModule = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
  GXPtr<GXEvalMgr> evaluator;
  GXPtr<GXTemplateModule> templates = GXPtr<GXTemplateModule>::Adopt(new GXTemplateModule);
  GXPtr<IGXStreamBuffer> stream = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  HObject* javaContext = nullptr;
};

TEST_F(ContextFromJava, LogAndExpressionsTextUpTo4095Characters) {
  EXPECT_EQ(Static("lognative", "(Lcom/tavoware/types/COM;IILjava/lang/String;)I", GX_SEV_WARNING, 7, S("from Java")),
            0);
  ASSERT_EQ(log->Records().size(), 1u);
  EXPECT_EQ(log->Records()[0].text, "from Java");
  // A null text is refused with a result code, which the Code form passes to Java unchanged.
  EXPECT_EQ(Static("lognative", "(Lcom/tavoware/types/COM;IILjava/lang/String;)I", 1, 0, nullptr),
            static_cast<jint>(GXE_POINTER));

  auto data = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(data.get(), "price", 5);
  GXVALUE ratio{};
  // The member filled must fit the type tag given to GXSetValList: dblVal goes with GXVT_R8, iVal
  // with GXVT_I2 below.
  ratio.dblVal = 1.25;
  GXSetValList(data.get(), "ratio", GXVT_R8, ratio);
  GXVALUE small{};
  small.iVal = -7;
  GXSetValList(data.get(), "small", GXVT_I2, small);
  // These two values lie on either side of the limit: 4095 characters and a terminator make 4096
  // and fit, 4096 characters would need 4097.
  GXSetValListString(data.get(), "fits", std::string(4095, 'a').c_str());
  GXSetValListString(data.get(), "over", std::string(4096, 'b').c_str());
  HObject* javaData = Com(data.get(), "com/tavoware/util/ValList");
  const std::string sig = std::string("(") + kCom + "Ljava/lang/String;I" + kCom + kCom + ")Ljava/lang/String;";
  const struct {
    const char* expression;
    std::string text;
  } cases[] = {
      {"price, format(0.0)", "5.0"},
      {"price", "5"},  // a number's value as its text
      {"ratio, format(0.00)", "1.25"},
      {"small", "-7"},
      {"fits", std::string(4095, 'a')},
      {"over", "(null)"},      // one more than the 4096-byte buffer holds
      {"missing", "(null)"},   // the evaluator fails
  };
  for (const auto& c : cases) {
    // Names the expression in a failure message, since all cases share one check.
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Str(StaticObj("evalExpressionnative", sig.c_str(), S(c.expression), 1, javaData, nullptr)), c.text);
  }
  // Without data the inputs' values are the names read.
  EXPECT_EQ(Str(StaticObj("evalExpressionnative", sig.c_str(), S("price"), 1, nullptr, javaData)), "5");
  // With neither data nor input values there is nothing to read price from, so no text comes back.
  EXPECT_EQ(Str(StaticObj("evalExpressionnative", sig.c_str(), S("price"), 1, nullptr, nullptr)), "(null)");
}

TEST_F(ContextFromJava, TemplateDataBuiltInJavaIsRenderedByTheModule) {
  // This object is made by its Java constructor through JNI, because it is a Java implementation
  // of template data and not a wrapper around an existing native pointer.
  jclass dataClass = Env()->FindClass("com/tavoware/applogic/TemplateDataBasic");
  jmethodID make = Env()->GetMethodID(dataClass, "<init>", "(Ljava/lang/String;)V");
  HObject* rows = Keep(GXJvmHandle<HObject>(Env()->NewObject(dataClass, make, S("rows"))));
  ASSERT_NE(rows, nullptr);
  // Each string is one row of name=value pairs split by semicolons; the cell rows.name below reads
  // the name column.
  for (const char* row : {"id=1;name=Ann", "id=2;name=Bob"})
    ASSERT_EQ(Int(rows, "rowAppendnative", "(Ljava/lang/String;)I", S(row)), 0);
  HObject* javaStream = Com(static_cast<IGXStream*>(stream.get()), "com/tavoware/util/Stream");
  // The tile's body is repeated for each row and the cell's x gives way to the value, so two rows
  // make [Ann][Bob].
  const std::string text = "<gx type=tile id=rows>[<gx type=cell id=rows.name>x</gx>]</gx>";
  const std::string sig = std::string("(") + kCom + "[BI" + kCom + kCom + kCom + kCom + ")I";
  // A length equal to the array's size is the largest one accepted.
  EXPECT_EQ(Static("evalTemplateBuffernative", sig.c_str(), Bytes(text), static_cast<jint>(text.size()), rows, nullptr,
                   javaStream, nullptr),
            0);
  EXPECT_EQ(Written(), "[Ann][Bob]");
  // A length beyond the array calls nothing.
  EXPECT_EQ(Static("evalTemplateTileBuffernative", sig.c_str(), Bytes(text), static_cast<jint>(text.size() + 1), rows,
                   nullptr, javaStream, nullptr),
            kRefused);
  // The stream is never emptied, so unchanged text shows that the refused call rendered nothing.
  EXPECT_EQ(Written(), "[Ann][Bob]");
}

// The answer for a missing service depends on the form: 0 from the two Value natives, null from
// the two Wrap natives.
TEST_F(ContextFromJava, ServicesNotRegisteredGiveNullOrZero) {
  EXPECT_EQ(Static("getSessionCountnative", "(Lcom/tavoware/types/COM;ILjava/lang/String;)I", 0, S("shop")), 0);
  EXPECT_EQ(StaticObj("createTransnative", "(Lcom/tavoware/types/COM;)Lcom/tavoware/trans/Trans;"), nullptr);
  EXPECT_EQ(StaticObj("getAppEventMgrnative", "(Lcom/tavoware/types/COM;)Lcom/tavoware/appevent2/AppEventMgr;"),
            nullptr);
  const std::string sig = std::string("(") + kCom + "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II" +
                          kCom + kCom + ")I";
  EXPECT_EQ(Static("isAuthorizednative", sig.c_str(), S("d"), S("acl"), S("read"), 0, 0, nullptr, nullptr), 0);
  // A password length beyond its array calls nothing.
  const std::string auth = std::string("(") + kCom + "Ljava/lang/String;IILjava/lang/String;[BI)" +
                           "Lcom/tavoware/security/Cred;";
  // The array has two bytes and the length says 3. The form here is Wrap, so the refusal shows as
  // null and not as kRefused.
  EXPECT_EQ(StaticObj("authenticatenative", auth.c_str(), S("ann"), 0, 0, S("password"), Bytes("pw"), 3), nullptr);
}

}  // namespace
