// The evaluator and the result cache from Java, and the holders of the
// template module, the evaluator and the cache on their real owners.
#include <gtest/gtest.h>

#include <string>

#include "eval_module.h"
#include "eval_test_support.h"
#include "gx/eventmgr.h"
#include "gx/value.h"
#include "gx_reposit.h"
#include "java_calls.h"
#include "template_module.h"

namespace {

class ServicesFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override { StartJava(); }
  void TearDown() override { EndJava(); }
  HObject* List(IGXValList* list) { return Keep(GXJavaConstructorCOM("com/tavoware/util/ValList", list)); }
  HObject* Guid(GUID id) { return GXJvmHandle<HObject>(GXJvmRef(GXMakeJavaGUID(&id))); }
  static std::string Text(IGXValList* list, const char* name) {
    const char* text = nullptr;
    return GXGetValListString(list, name, &text) == GX_OK ? text : "(none)";
  }
};

TEST_F(ServicesFromJava, EvaluatorTakesTheLow16BitsOfTheTypeAndNoInputWord) {
  auto module = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
  HObject* javaModule = Keep(GXJavaConstructorCOM("com/tavoware/eval/EvalModule", static_cast<IGXModuleEval*>(module.get())));
  HObject* made = Obj(javaModule, "createEvalMgrnative", "()Lcom/tavoware/types/COM;");
  ASSERT_TRUE(Is(made, "com/tavoware/types/COM"));
  // An evaluator with the formatting functions, as the module's own has them.
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator(module.get());
  HObject* eval = Keep(GXJavaConstructorCOM("com/tavoware/eval/EvalMgr", static_cast<IGXEvalMgr*>(mgr.get())));
  auto data = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(data.get(), "price", 5);
  const char* sig =
      "(Ljava/lang/String;IIILcom/tavoware/types/COM;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;IIII)I";
  const struct {
    const char* what;
    jint wantedType;
    jint inputs;
    jint result;
    const char* res0;
  } cases[] = {
      {"as text", GXVT_STR, 0, 0, "5.0"},
      {"as text, high bits set", 0x10000 + GXVT_STR, 0, 0, "5.0"},
      {"a type the value is not", GXVT_I4, 0, static_cast<jint>(GXE_NOTAVAILABLE), "(none)"},
      {"an input word", GXVT_STR, 1, static_cast<jint>(GXE_NOTAVAILABLE), "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto out = GXPtr<IGXValList>::Adopt(GXCreateValList());
    EXPECT_EQ(Int(eval, "evalnative", sig, S("price, format(0.0)"), 1, 0, c.wantedType, List(data.get()), List(out.get()), nullptr,
                  0, c.inputs, 0, 0),
              c.result);
    EXPECT_EQ(Text(out.get(), "res0"), c.res0);
  }
  EXPECT_EQ(Obj(eval, "getAdminnative", "(Lcom/tavoware/types/COM;)Lcom/tavoware/types/COM;", nullptr), nullptr);
}

TEST_F(ServicesFromJava, ResultCacheEntriesFromJava) {
  auto cache = GXPtr<GXReposit>::Adopt(new GXReposit(nullptr, nullptr));
  HObject* reposit = Keep(GXJavaConstructorCOM("com/tavoware/reposit/Reposit", static_cast<IGXReposit*>(cache.get())));
  constexpr GUID kLogic = GX_GUID(0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01);
  HObject* id = Guid(kLogic);
  ASSERT_NE(id, nullptr);
  const char* create = "(Lcom/tavoware/types/GUID;IILjava/lang/String;)I";
  ASSERT_EQ(Int(reposit, "createEntrynative", create, id, 60, 10, S("qty")), 0);
  EXPECT_EQ(Int(reposit, "createEntrynative", create, id, 60, 10, S("qty")),
            static_cast<jint>(cache->CreateEntry(&kLogic, 60, 10, "qty")));

  auto inputs = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(inputs.get(), "qty", 1);
  auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(output.get(), GX_REPOSIT_PERSIST, "qty");
  GXSetValListInt(output.get(), GX_REPOSIT_PERSIST_TIMEOUT, 60);
  GXSetValListInt(output.get(), GX_REPOSIT_PERSIST_CACHESIZE, 10);
  GXSetValListString(output.get(), "run", "first");
  EXPECT_EQ(Int(reposit, "addnative", "(Lcom/tavoware/types/GUID;Lcom/tavoware/types/COM;Lcom/tavoware/types/COM;)I", id,
                List(inputs.get()), List(output.get())),
            1);

  auto lookup = [&](IGXValList* in) {
    jobject holder = reinterpret_cast<jobject>(execute_java_dynamic_method(
        m_ee, reposit, "getnative", "(Lcom/tavoware/types/GUID;Lcom/tavoware/types/COM;)Lcom/tavoware/types/getIReposit;",
        id, List(in)));
    EXPECT_NE(holder, nullptr);
    if (!holder) return std::string("(no holder)");
    jclass cls = Env()->GetObjectClass(holder);
    const jint hit = Env()->GetIntField(holder, Env()->GetFieldID(cls, "hit", "I"));
    auto* object = Keep(GXJvmHandle<HObject>(
        Env()->GetObjectField(holder, Env()->GetFieldID(cls, "object", "Lcom/tavoware/types/COM;"))));
    EXPECT_EQ(hit != 0, object != nullptr);
    if (!object) return std::string("miss");
    auto list = GXPtr<IGXValList>::Adopt(
        static_cast<IGXValList*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(object), IID_IGXValList)));
    return std::to_string(hit) + " " + (list ? Text(list.get(), "run") : "(no list)");
  };
  EXPECT_EQ(lookup(inputs.get()), "1 first");
  auto other = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(other.get(), "qty", 2);
  EXPECT_EQ(lookup(other.get()), "miss");
  EXPECT_EQ(Int(reposit, "purgeEntrynative", "(Lcom/tavoware/types/GUID;)I", id), 0);
  EXPECT_EQ(lookup(inputs.get()), "miss");
  // A null GUID is passed as a null class id, for the cache to answer.
  EXPECT_EQ(Int(reposit, "purgeEntrynative", "(Lcom/tavoware/types/GUID;)I", nullptr),
            static_cast<jint>(cache->PurgeEntry(nullptr)));
  EXPECT_EQ(Int(reposit, "deleteEntrynative", "(Lcom/tavoware/types/GUID;)I", id), 0);
}

TEST_F(ServicesFromJava, HoldersOnTheirOwners) {
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
  GXPtr<IGXEventMgr> events;
  ASSERT_EQ(GXCreateEventMgr(events.put()), GX_OK);
  auto templates = GXPtr<GXTemplateModule>::Adopt(new GXTemplateModule);
  auto evalModule = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
  auto cache = GXPtr<GXReposit>::Adopt(new GXReposit(nullptr, nullptr));
  const struct {
    const char* cls;
    IUnknown* owner;
    IGXObject* service;
  } cases[] = {
      {"com/tavoware/tmpl/TemplateModuleELC", static_cast<IGXModuleTemplate*>(templates.get()), log.get()},
      {"com/tavoware/eval/EvalModuleELC", static_cast<IGXModuleEval*>(evalModule.get()), log.get()},
      {"com/tavoware/reposit/RepositELC", static_cast<IGXReposit*>(cache.get()), log.get()},
      {"com/tavoware/reposit/RepositEMC", static_cast<IGXReposit*>(cache.get()), events.get()},
  };
  for (const auto& c : cases) CheckHolderNatives(c.cls, c.owner, c.service);
}

}  // namespace
