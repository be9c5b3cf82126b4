// com.tavoware.gms from Java over two members of one group on loopback
// (127.0.0.1:7001 and 127.0.0.2:7002, the two engines of the group's
// configured servers, each with its own module in its own context): joined
// from Java, bytes sent from Java arrive at the other with their sender,
// class and type in getNextBuffernative's holder, a length beyond the array
// sends nothing, the server table walked from Java lists both, a group not
// joined is not found, and the module's holders keep what Java gives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_object.h"
#include "gms_member.h"
#include "gms_test_support.h"
#include "java_calls.h"

namespace {

using gmstest::WaitFor;

constexpr uint32_t kTypeOfTest = 0x05010001;
constexpr uint32_t kHostA = 0x7F000001, kHostB = 0x7F000002;
constexpr uint32_t kPortA = 7001, kPortB = 7002;
constexpr char kJoin[] = "(Ljava/lang/String;IIIIIII)Lcom/tavoware/gms/GMSGroup;";
constexpr char kNext[] = "(II)Lcom/tavoware/types/getNextBufferIGMSGroup;";
constexpr char kSend[] = "(II[BIII)I";

class GroupFromJava : public ::testing::Test, protected GXJavaCalls {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "jbgms_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    const std::string instance = gmstest::kInstanceKey;
    std::ofstream(m_dir + "/gx.conf") << "[" << instance << "]\n[" << instance << "\\ENG]\nMain = \"0\"\n[" << instance
                                      << "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 9100\n[" << instance
                                      << "\\GMS\\T]\nUDPEchoPort = 0\n[" << instance
                                      << "\\GMS\\T\\SERVERS]\n127.0.0.1:7001 = 1\n127.0.0.2:7002 = 1\n";
    std::vector<uint8_t> key(32);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 3);
    gmstest::GMSWorld::WriteKey(m_dir + "/gx.key", key);
    GXGDSSetConfigFile((m_dir + "/gx.conf").c_str());
    GXGDSRefresh();
    GXSetEngineIdentity("CCS0", 0);
    m_a = std::make_unique<GMSMember>();
    m_b = std::make_unique<GMSMember>();
    StartJava();
  }
  void TearDown() override {
    EndJava();
    m_a.reset();
    m_b.reset();
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  HObject* JavaModule(GMSMember& m) {
    return Keep(GXJavaConstructorCOM("com/tavoware/gms/GMSModule", static_cast<IGXModuleGMS*>(m.module.get())));
  }
  // The holder of the client's next message (waiting for one for a few
  // seconds, or not at all): its payload, sender, class and type, or "none".
  std::string Next(HObject* group, jint client, bool wait = true) {
    jobject held = nullptr;
    auto take = [&] {
      held = reinterpret_cast<jobject>(execute_java_dynamic_method(m_ee, group, "getNextBuffernative", kNext, client,
                                                                   static_cast<jint>(GX_GMS_NOWAIT)));
      return held != nullptr;
    };
    if (wait) WaitFor(take, std::chrono::seconds(20));
    else take();
    if (!held) return "none";
    JNIEnv* env = Env();
    jclass cls = env->GetObjectClass(held);
    jobject buffer = env->GetObjectField(held, env->GetFieldID(cls, "buffer", "Lcom/tavoware/util/Buffer;"));
    std::string payload = "(null)";
    if (buffer) {
      auto b = GXPtr<IGXBuffer>::Adopt(
          static_cast<IGXBuffer*>(GXJavaGetInterface(GXJvmHandle<Hcom_tavoware_types_COM>(buffer), IID_IGXBuffer)));
      payload = b ? std::string(reinterpret_cast<const char*>(b->GetAddress()), b->GetSize()) : "(no buffer)";
      Keep(GXJvmHandle<HObject>(buffer));
    }
    char from[64];
    std::snprintf(from, sizeof from, " from %08x:%d class %d type %08x", static_cast<unsigned>(IntField(held, "host")),
                  IntField(held, "port"), IntField(held, "classMask"), static_cast<unsigned>(IntField(held, "type")));
    return payload + from;
  }

  std::string m_dir;
  std::unique_ptr<GMSMember> m_a, m_b;
};

TEST_F(GroupFromJava, BytesSentFromJavaArriveAtTheOtherMember) {
  const jint port = FreeUdpPort();
  HObject* moduleA = JavaModule(*m_a);
  HObject* moduleB = JavaModule(*m_b);
  HObject* a = Obj(moduleA, "joinGMSGroupnative", kJoin, S("T"), 0, 0, port, 0, 0, static_cast<jint>(kHostA),
                   static_cast<jint>(kPortA));
  HObject* b = Obj(moduleB, "joinGMSGroupnative", kJoin, S("T"), 0, 0, port, 0, 0, static_cast<jint>(kHostB),
                   static_cast<jint>(kPortB));
  ASSERT_TRUE(Is(a, "com/tavoware/gms/GMSGroup"));
  ASSERT_TRUE(Is(b, "com/tavoware/gms/GMSGroup"));
  EXPECT_TRUE(Is(Obj(moduleA, "lookupGMSGroupnative", "(Ljava/lang/String;)Lcom/tavoware/gms/GMSGroup;", S("T")),
                 "com/tavoware/gms/GMSGroup"));
  EXPECT_EQ(Obj(moduleA, "lookupGMSGroupnative", "(Ljava/lang/String;)Lcom/tavoware/gms/GMSGroup;", S("not joined")),
            nullptr);

  const jint client = Int(b, "registerClientnative", "(I)I", 4);
  EXPECT_EQ(Next(b, client, false), "none");

  // A length past the array sends nothing; the message after it is what arrives.
  EXPECT_EQ(Int(a, "sendnative", kSend, 4, static_cast<jint>(kTypeOfTest), Bytes("abc"), 4, static_cast<jint>(kHostB), 1),
            static_cast<jint>(GXE_NOTAVAILABLE));
  const std::string payload = "bytes from Java";
  EXPECT_EQ(Int(a, "sendnative", kSend, 4, static_cast<jint>(kTypeOfTest), Bytes(payload), static_cast<jint>(payload.size()),
                static_cast<jint>(kHostB), 1),
            static_cast<jint>(kHostB));
  EXPECT_EQ(Next(b, client), payload + " from 7f000001:7001 class 4 type 05010001");
  EXPECT_EQ(Next(b, client, false), "none");

  // The table walked from Java: both servers, then 0:0.
  std::vector<std::string> servers;
  jobject held = reinterpret_cast<jobject>(
      execute_java_dynamic_method(m_ee, b, "enumServersnative", "()Lcom/tavoware/types/enumServersIGMSGroup;"));
  for (int i = 0; held && i < 10; ++i) {
    if (IntField(held, "host") == 0) break;
    char text[32];
    std::snprintf(text, sizeof text, "%08x:%d", static_cast<unsigned>(IntField(held, "host")), IntField(held, "port"));
    servers.push_back(text);
    held = reinterpret_cast<jobject>(execute_java_dynamic_method(
        m_ee, b, "enumServersFromnative", "(I)Lcom/tavoware/types/enumServersIGMSGroup;", IntField(held, "cursor")));
  }
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(IntField(held, "port"), 0);
  EXPECT_EQ(servers, (std::vector<std::string>{"7f000001:7001", "7f000002:7002"}));
  jobject seen = reinterpret_cast<jobject>(execute_java_dynamic_method(
      m_ee, b, "lookupServernative", "(II)Lcom/tavoware/types/lookupServerIGMSGroup;", static_cast<jint>(kHostA),
      static_cast<jint>(kPortA)));
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(IntField(seen, "state") & GX_GMS_AVAILABLE, static_cast<jint>(GX_GMS_AVAILABLE));
  EXPECT_GT(IntField(seen, "lastHeard"), 0) << "heard from just now";
  EXPECT_EQ(execute_java_dynamic_method(m_ee, b, "lookupServernative", "(II)Lcom/tavoware/types/lookupServerIGMSGroup;",
                                        static_cast<jint>(kHostA), 9),
            0)
      << "a server not in the table";
  EXPECT_EQ(Int(b, "removeClientnative", "(II)I", 4, client), 0);
}

TEST_F(GroupFromJava, TheModulesHoldersKeepWhatJavaGivesThem) {
  ServiceStandIn service;
  for (const char* cls : {"com/tavoware/gms/GMSModuleELC", "com/tavoware/gms/GMSModuleEMC", "com/tavoware/gms/GMSModuleTC"})
    CheckHolderNatives(cls, static_cast<IGXModuleGMS*>(m_a->module.get()), service.Identity());
}

}  // namespace
