// The first generation of events in one process: this process is the main
// engine (engine 0, "ID" 0) with the new-request service that records, the
// mailbox module and an SMTP server (aiosmtpd) that delivers into a
// Maildir. Registration and its checks, what SetEvent runs for each flag and
// set of values, loading, timed events on the service's own thread, and a
// forwarding service (engine 1) whose kind-9 calls reach this one.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "appevent_module.h"
#include "gx/bigendian.h"
#include "gx/mailbox.h"
#include "loop_conn.h"
#include "mailbox_module.h"
#include "manager_test_support.h"

namespace aetest {
namespace {

using gx::ae1::GXAppEvent;

GXPtr<IGXValList> List(std::initializer_list<std::pair<const char*, const char*>> texts, int enable = -1) {
  GXPtr<IGXValList> list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  if (enable >= 0) GXSetValListInt(list.get(), "Enable", enable);
  for (const auto& [n, v] : texts) GXSetValListString(list.get(), n, v);
  return list;
}

const std::string kPingReq = std::string("GUIDGX-") + kPingId + "?a=1";

// The world of the second generation's tests, with EVENTS (its MPATH, stored
// events), engine 1 and the mail servers; the first-generation module on it.
struct FirstWorld {
  TempDir servers{"events_first_mail"};
  mailtest::SmtpSink smtp{servers};
  EventsWorld world;
  GXPtr<GXMailboxModule> mailbox;
  GXPtr<GXAppEventModule> module;
  GXPtr<GXAppEvent> service;

  explicit FirstWorld(const std::string& stored = "")
      : world("ForwardTimeoutSeconds = 5", std::string("[") + kInstance + "\\MAILBOX]\nSMTPPort = " + std::to_string(smtp.Port()) +
                      "\nTimeoutSeconds = 20\n[" + kInstance +
                      "\\ENG\\1]\nHost = \"127.0.0.1\"\nPort = 9101\nID = 3000\n") {
    std::ofstream(world.dir / "gx.conf", std::ios::app)
        << "[" << kInstance << "\\EVENTS]\nMPATH = \"" << world.mailDir << "\"\n"
        << stored;
    GXGDSRefresh();
    mailbox = GXPtr<GXMailboxModule>::Adopt(new GXMailboxModule());
    mailbox->Init(world.context.get());
  }
  ~FirstWorld() {
    Stop();
    mailbox->Uninit(world.context.get());
    world.context->SetObject(GX_MODULEMAILBOX_NAME, 0, 0, 0, nullptr, 0, 0, 0);
  }
  void Start() {
    module = GXPtr<GXAppEventModule>::Adopt(new GXAppEventModule());
    module->SetClock(world.clock);
    module->Init(world.context.get());
    service = module->Service();
    ASSERT_TRUE(service);
  }
  void Stop() {
    if (!module) return;
    world.requests->ReleaseAll();
    module->Uninit(world.context.get());
    service.reset();
    module.reset();
  }
  std::string Stored(const std::string& event, const char* value) {
    GXPtr<IGXGDSKey> key;
    if (GXGDSOpenKey((std::string(kInstance) + "\\EVENTS\\" + event).c_str(), key.put()) != GX_OK) return "-";
    unsigned long number = 0;
    if (GXGDSGetKeyValueLong(key.get(), value, &number) == GX_OK) return "#" + std::to_string(number);
    std::string text;
    if (GXGDSGetKeyValueText(key.get(), value, &text) == GX_OK) return text;
    return "-";
  }
  std::vector<std::string> Delivered() {
    std::vector<std::string> texts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(servers / "Maildir/new", ec))
      texts.push_back(ReadFile(entry.path().string()));
    return texts;
  }
  // A forwarding service (engine 1) whose calls reach this one.
  GXPtr<GXAppEvent> Forwarding(GXPtr<LoopConn>* conn) {
    *conn = GXPtr<LoopConn>::Adopt(new LoopConn(world.events.get(), service->Protocol(), 9));
    auto connections = GXPtr<LoopConnMgr>::Adopt(new LoopConnMgr(conn->get()));
    GXSetEngineIdentity("CCS0", 1);
    GXPtr<IGXObject> made;
    module->CreateAppEvent(made.put());
    auto forwarding = GXPtr<GXAppEvent>::Share(static_cast<GXAppEvent*>(static_cast<IGXAppEvent*>(made.get())));
    forwarding->Init();
    GXSetEngineIdentity("CCS0", 0);
    forwarding->SetConnMgr(static_cast<IGXConnMgr*>(connections.get()));
    return forwarding;
  }
  std::vector<std::pair<const char*, const char*>> Mail(const char* file, const char* to) {
    return {{"MailFile", file}, {"SenderAddr", "events@example.com"}, {"MailHost", "127.0.0.1"}, {"MailTo", to}};
  }
};

TEST(FirstGenerationEvents, RegistrationChecksTheListAndNeverReplaces) {
  FirstWorld first;
  first.Start();
  GXAppEvent& s = *first.service.get();
  struct {
    const char* what;
    GXPtr<IGXValList> list;
    HRESULT result;
  } cases[] = {
      {"no Enable", List({{"NewReq", kPingReq.c_str()}}), GXE_AE1_BADENABLE},
      {"Enable 2", List({}, 2), GXE_AE1_BADENABLE},
      {"a Name of another event", List({{"Name", "other"}}, 1), GXE_AE1_BADNAMEENTRY},
      {"a Time that never fires", List({{"Time", "0:0:0 */31/2"}}, 1), GXE_AE1_BADTIME},
      {"a NewReq without its prefix", List({{"NewReq", kPingId}}, 1), GXE_AE1_BADNEWREQ},
      {"a MailFile without MailTo", List({{"MailFile", "m.txt"}, {"SenderAddr", "a@b"}, {"MailHost", "h"}}, 1),
       GXE_AE1_MAILINCOMPLETE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t logged = first.world.Logged(c.result);
    EXPECT_EQ(s.RegisterEvent("e", c.list.get()), c.result);
    EXPECT_EQ(first.world.Logged(c.result), logged + 1);
    EXPECT_EQ(first.Stored("e", "Enable"), "-");
  }
  EXPECT_EQ(s.RegisterEvent("a/b", List({}, 1).get()), GXE_NOTAVAILABLE);

  // Kept: Name, Enable and the texts it may use; a duplicate is refused until deleted.
  auto event = List({{"Name", "e"}, {"NewReq", kPingReq.c_str()}, {"Time", "3:0:0 */*/*"}, {"Other", "x"}}, 1);
  ASSERT_EQ(s.RegisterEvent("e", event.get()), GX_OK);
  EXPECT_EQ(first.Stored("e", "NewReq"), kPingReq);
  EXPECT_EQ(s.RegisterEvent("e", List({}, 0).get()), GXE_AE1_STORED);
  GXPtr<IGXValList> kept;
  ASSERT_EQ(s.QueryEvent("e", kept.put()), GX_OK);
  EXPECT_EQ(Entries(kept.get()), "Enable=#1 Name=e NewReq=" + kPingReq + " Time=3:0:0 */*/*");
  GXPtr<IGXValList> none;
  EXPECT_EQ(s.QueryEvent("nothing", none.put()), GXE_AE1_UNKNOWN);
  EXPECT_FALSE(none);
  ASSERT_EQ(s.DeleteEvent("e"), GX_OK);
  EXPECT_EQ(first.Stored("e", "Enable"), "-");
  EXPECT_EQ(s.RegisterEvent("e", List({}, 0).get()), GX_OK);
  EXPECT_EQ(s.DeleteEvent("nothing"), GXE_AE1_UNKNOWN);
}

TEST(FirstGenerationEvents, StoredEventsLoadAndAStoredEventWithoutEnableIsOff) {
  const std::string events = std::string("[") + kInstance + "\\EVENTS";
  FirstWorld first(events + "\\quiet]\nNewReq = \"" + kPingReq + "\"\n" + events +
                   "\\broken]\nEnable = 1\nTime = 5\n" + events + "\\on]\nEnable = 1\nToList = \"x@y\"\n");
  first.Start();
  GXPtr<IGXValList> quiet, on, broken;
  ASSERT_EQ(first.service->QueryEvent("quiet", quiet.put()), GX_OK);
  EXPECT_EQ(Entries(quiet.get()), "Enable=#0 Name=quiet NewReq=" + kPingReq);
  EXPECT_EQ(first.service->SetEvent("quiet", 0, nullptr), GXE_AE1_DISABLED);
  ASSERT_EQ(first.service->QueryEvent("on", on.put()), GX_OK);
  EXPECT_EQ(Entries(on.get()), "Enable=#1 Name=on") << "a MailTo without its MailFile is not kept";
  EXPECT_EQ(first.service->QueryEvent("broken", broken.put()), GXE_AE1_UNKNOWN);
  EXPECT_EQ(first.world.Logged(0x80350016), 1u) << "a stored Time that is no text";
  GXPtr<IGXEnumObject> all;
  ASSERT_EQ(first.service->EnumEvents(all.put()), GX_OK);
  EXPECT_EQ(all->EnumCount(), 2u);
}

// What each set runs: the request (always waited, its input only the pairs
// of its text), the mail, both or neither, and the values' entries over the
// event's.
TEST(FirstGenerationEvents, SetEventRunsWhatItsFlagsAndValuesSay) {
  FirstWorld first;
  first.Start();
  WriteFile(first.world.mailDir + "/note.txt", "Subject: note\r\n\r\nfrom the event\r\n");
  WriteFile(first.world.mailDir + "/other.txt", "Subject: other\r\n\r\nfrom the values\r\n");
  auto entries = first.Mail("note.txt", "first@localhost");
  entries.push_back({"NewReq", kPingReq.c_str()});
  GXPtr<IGXValList> event = List({}, 1);
  for (const auto& [n, v] : entries) GXSetValListString(event.get(), n, v);
  ASSERT_EQ(first.service->RegisterEvent("both", event.get()), GX_OK);
  const std::string otherReq = std::string("GUIDGX-") + kCartId + "?b=2";
  struct {
    const char* what;
    unsigned long flags;
    GXPtr<IGXValList> values;
    const char* request;  // the request made, "" for none
    const char* input;
    const char* mail;     // a line the delivered mail holds, "" for none
  } cases[] = {
      {"flags 0: both", 0, {}, "Ping", "a=1", "from the event"},
      {"flags 1: the request only", 1, {}, "Ping", "a=1", ""},
      {"flags 2: the mail only", 2, {}, "", "", "from the event"},
      {"flags 3: nothing", 3, {}, "", "", ""},
      {"values name another request and another mail", 0,
       List({{"NewReq", otherReq.c_str()}, {"MailFile", "other.txt"}, {"MailTo", "second@localhost"}, {"x", "y"}}),
       "AppLogic Servlet shop_cart", "b=2", "from the values"},
  };
  size_t delivered = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = first.world.requests->Calls().size();
    EXPECT_EQ(first.service->SetEvent("both", c.flags, c.values.get()), GX_OK) << first.world.LogText();
    const auto calls = first.world.requests->Calls();
    if (*c.request) {
      ASSERT_EQ(calls.size(), before + 1);
      EXPECT_EQ(calls.back().name, c.request);
      EXPECT_EQ(calls.back().input, c.input);
      EXPECT_TRUE(calls.back().waited);
    } else {
      EXPECT_EQ(calls.size(), before);
    }
    if (*c.mail) ++delivered;
    std::vector<std::string> mails;
    mailtest::WaitUntil([&] { return (mails = first.Delivered()).size() >= delivered; }, 10);
    ASSERT_EQ(mails.size(), delivered);
    if (*c.mail) {
      bool found = false;
      for (const std::string& m : mails) found |= m.find(c.mail) != std::string::npos && m.find(c.values ? "second@" : "first@") != std::string::npos;
      EXPECT_TRUE(found);
    }
  }
  ASSERT_EQ(first.service->DisableEvent("both"), GX_OK);
  EXPECT_EQ(first.Stored("both", "Enable"), "#0");
  EXPECT_EQ(first.service->SetEvent("both", 3, nullptr), GXE_AE1_DISABLED) << "flags 3 still look at Enable";
  EXPECT_EQ(first.service->SetEvent("nothing", 0, nullptr), GXE_AE1_UNKNOWN);
}

TEST(FirstGenerationEvents, ATimedEventThatBlocksHoldsUpNoOtherTimer) {
  FirstWorld first;
  first.Start();
  ASSERT_EQ(first.service->RegisterEvent("slow", List({{"NewReq", kPingReq.c_str()}, {"Time", "*:*:* */*/*"}}, 1).get()),
            GX_OK);
  first.world.requests->Hold();  // the timed request stays running
  first.world.clock->Advance(1s);
  ASSERT_TRUE(first.world.requests->AwaitCalls(1));

  // Another module's timer, due a second later, still fires.
  struct Count final : IGXEventTimerCallback {
    HRESULT QueryInterface(const GUID& iid, void** out) override {
      return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}});
    }
    GX_REFCOUNTED_IMPL(m_ref)
    HRESULT Execute() override {
      fired = true;
      return GX_OK;
    }
    GXBasic m_ref;
    std::atomic<bool> fired{false};
  };
  auto count = GXPtr<Count>::Adopt(new Count());
  GXPtr<IGXEvent> timer;
  const unsigned long at = static_cast<unsigned long>(first.world.clock->WallMs() / 1000 + 1);
  ASSERT_EQ(first.world.events->CreateTimer(GX_TIMER_AT, at, count.get(), timer.put()), GX_OK);
  first.world.clock->Advance(1s);
  EXPECT_TRUE(mailtest::WaitUntil([&] { return count->fired.load(); }, 5));
  EXPECT_EQ(first.world.requests->InFlight(), 1) << "the timed request is still held";
  first.world.requests->ReleaseAll();
}

TEST(FirstGenerationEvents, AForwardingEnginesCallsRunOnTheMainEngine) {
  FirstWorld first;
  first.Start();
  GXPtr<LoopConn> conn;
  GXPtr<GXAppEvent> forwarding = first.Forwarding(&conn);
  ASSERT_FALSE(forwarding->IsMain());
  ASSERT_EQ(forwarding->RegisterEvent("ping", List({{"NewReq", kPingReq.c_str()}}, 1).get()), GX_OK);
  EXPECT_EQ(first.Stored("ping", "NewReq"), kPingReq);
  EXPECT_EQ(forwarding->RegisterEvent("ping", List({}, 1).get()), GXE_AE1_STORED);

  // A set: run on the main engine, the caller's list left without ORFlag.
  GXPtr<IGXValList> values = List({{"x", "y"}});
  EXPECT_EQ(forwarding->SetEvent("ping", 2, values.get()), GX_OK) << "the mail only: there is none";
  EXPECT_EQ(first.world.requests->Calls().size(), 0u);
  EXPECT_EQ(forwarding->SetEvent("ping", 0, values.get()), GX_OK);
  EXPECT_EQ(first.world.requests->Calls().size(), 1u);
  EXPECT_EQ(Entries(values.get()), "x=y");
  EXPECT_EQ(forwarding->SetEvent("ping", 0, nullptr), GX_OK);

  GXPtr<IGXValList> kept;
  ASSERT_EQ(forwarding->QueryEvent("ping", kept.put()), GX_OK);
  EXPECT_EQ(Entries(kept.get()), "Enable=#1 Name=ping NewReq=" + kPingReq);
  GXPtr<IGXValList> none;
  EXPECT_EQ(forwarding->QueryEvent("nothing", none.put()), GXE_AE1_UNKNOWN);
  EXPECT_EQ(first.world.Logged(GXE_AE1_UNKNOWN), 0u) << "a forwarded query is answered unlogged";
  EXPECT_EQ(forwarding->DisableEvent("ping"), GX_OK);
  EXPECT_EQ(first.Stored("ping", "Enable"), "#0");
  EXPECT_EQ(forwarding->SetEvent("ping", 0, nullptr), GXE_AE1_DISABLED);
  EXPECT_EQ(forwarding->EnableEvent("ping"), GX_OK);
  GXPtr<IGXEnumObject> all;
  ASSERT_EQ(forwarding->EnumEvents(all.put()), GX_OK);
  EXPECT_EQ(all->EnumCount(), 1u);
  EXPECT_EQ(forwarding->DeleteEvent("ping"), GX_OK);
  all.reset();
  ASSERT_EQ(forwarding->EnumEvents(all.put()), GX_OK);
  EXPECT_EQ(all->EnumCount(), 0u);

  // Requests a peer may send: answered with GXE_NOTAVAILABLE, nothing registered or run.
  const std::string z(1, '\0');
  GXPtr<IGXValList> flagless = List({{"a", "b"}});
  std::string marshalled(4096, '\0');
  unsigned long size = 0;
  GXMarshalValList(flagless.get(), reinterpret_cast<uint8_t*>(marshalled.data()), 4096, &size);
  marshalled.resize(size);
  ASSERT_EQ(forwarding->RegisterEvent("ping", List({{"NewReq", kPingReq.c_str()}}, 1).get()), GX_OK);
  struct {
    const char* what;
    unsigned long subtype;
    std::string bytes;
  } bad[] = {
      {"a name without its zero", 3, "ping"},
      {"a value list that does not read", 1, "fresh" + z + "\x01\x02"},
      {"a list cut short", 1, "fresh" + z + marshalled.substr(0, marshalled.size() - 1)},
      {"a set without ORFlag", 2, "ping" + z + marshalled},
      {"a set without values", 2, "ping" + z},
  };
  const size_t runs = first.world.requests->Calls().size();
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    std::vector<LoopConn::Reply> replies = conn->Raw(c.subtype, c.bytes);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].bytes.size(), 4u);
    EXPECT_EQ(gx::be::get32(reinterpret_cast<const uint8_t*>(replies[0].bytes.data())), GXE_NOTAVAILABLE);
  }
  EXPECT_EQ(first.Stored("fresh", "Enable"), "-");
  EXPECT_EQ(first.world.requests->Calls().size(), runs);
  forwarding->Shutdown();
}

}  // namespace
}  // namespace aetest
