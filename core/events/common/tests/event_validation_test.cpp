// Checking an event definition: each fault with its code, its log record
// (level and name) and the cleaned copy kept at registration.
#include <string>

#include "event_test_support.h"
#include "event_validation.h"
#include "gx/eventlog.h"
#include "gx/msgdb.h"

namespace {

class ValidationTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GXLoadMsgDB(nullptr, "gxappevent2", 0, m_db.put()), GX_OK); }
  void TearDown() override { GXUnloadMsgDB(nullptr, "gxappevent2"); }

  // An event named "ev" with the attributes (texts; "#n" for a number) and the actions given.
  GXPtr<GXAppEventObj> Event(Texts attributes, std::initializer_list<Texts> actions) {
    GXPtr<GXAppEventObj> e = EventNamed("ev");
    GXPtr<IGXValList> list;
    e->GetAttributes(list.put());
    for (const auto& [name, text] : attributes) {
      if (text[0] == '#') GXSetValListInt(list.get(), name, std::stoi(text + 1));
      else GXSetValListString(list.get(), name, text);
    }
    for (Texts action : actions) e->AddAction(ListOf(action).get());
    return e;
  }

  HRESULT Validate(IGXAppEventObj* e, GXPtr<GXAppEventObj>* cleaned = nullptr) {
    m_log->Clear();
    GXAppEventObj* out = nullptr;
    HRESULT r = GXAEValidateEvent(e, m_log.get(), m_db.get(), cleaned ? &out : nullptr);
    if (cleaned) *cleaned = GXPtr<GXAppEventObj>::Adopt(out);
    return r;
  }

  GXPtr<GXEventLogCapture> m_log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  GXPtr<IGXMsgDB> m_db;
};

const Texts kRequest = {{"NewReq", "GUIDGX-{191261DC-1D86-1413-8ED7-0800208055C0}"}};

TEST_F(ValidationTest, FaultsAreRefusedWithTheirCodeAndLogged) {
  const std::string longTime = "0:0:0 */*/* " + std::string(GXAE_TIME_MAX, 'x');
  struct Case {
    const char* what;
    GXPtr<GXAppEventObj> event;
    HRESULT code;
    long level;
  } cases[] = {
      {"Enable 2", Event({{"Enable", "#2"}}, {kRequest}), GXE_AE2_BADENABLE, GX_SEV_WARNING},
      {"Enable a text", Event({{"Enable", "1"}}, {kRequest}), GXE_AE2_BADENABLE, GX_SEV_WARNING},
      {"ActionMode -1", Event({{"ActionMode", "#-1"}}, {kRequest}), GXE_AE2_BADACTIONMODE, GX_SEV_ERROR},
      {"a malformed Time", Event({{"Time", "0:0:0 */*/13"}}, {kRequest}), GXE_AE2_BADTIME, GX_SEV_WARNING},
      {"a Time over the limit", Event({{"Time", longTime.c_str()}}, {kRequest}), GXE_AE2_BADTIME, GX_SEV_WARNING},
      {"a Time that is a number", Event({{"Time", "#5"}}, {kRequest}), GXE_AE2_BADTIME, GX_SEV_WARNING},
      {"a Time that never fires", Event({{"Time", "0:0:0 */30/2"}}, {kRequest}), GXE_AE2_BADTIME, GX_SEV_WARNING},
      {"a class id without the prefix",
       Event({}, {kRequest, {{"NewReq", "{191261DC-1D86-1413-8ED7-0800208055C0}"}}}), GXE_AE2_BADNEWREQ, GX_SEV_ERROR},
      {"a MailFile without MailHost",
       Event({}, {{{"MailFile", "m"}, {"SenderAddr", "s@x"}, {"MailTo", "t@x"}}}), GXE_AE2_MAILINCOMPLETE,
       GX_SEV_ERROR},
      {"a MailFile without MailTo", Event({}, {{{"MailFile", "m"}, {"SenderAddr", "s@x"}, {"MailHost", "h"}}}),
       GXE_AE2_MAILINCOMPLETE, GX_SEV_ERROR},
  };
  for (Case& c : cases) {
    GXPtr<GXAppEventObj> cleaned;
    EXPECT_EQ(Validate(c.event.get(), &cleaned), c.code) << c.what;
    EXPECT_FALSE(cleaned) << c.what;
    std::vector<GXLogRecord> records = m_log->Records();
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].id, c.code) << c.what;
    EXPECT_EQ(records[0].severity, c.level) << c.what;
    EXPECT_NE(records[0].text.find("event ev"), std::string::npos) << records[0].text;
  }
}

TEST_F(ValidationTest, WhatPasses) {
  for (const char* newReq : {"GUIDGX-{x}", "guidgx-{x}", "GuidGx-{x}?a=1&b"}) {
    EXPECT_EQ(Validate(Event({}, {{{"NewReq", newReq}}}).get()), GX_OK) << newReq;
  }
  EXPECT_EQ(Validate(Event({{"Enable", "#0"}, {"ActionMode", "#1"}, {"Time", " 0:0:0 */29/2 leap days"}},
                           {{{"ServletReq", "shop/cart"}}, {}})
                         .get()),
            GX_OK);
  EXPECT_EQ(m_log->Count(), 0u);

  // No actions at all: refused, not logged.
  EXPECT_EQ(Validate(Event({}, {}).get()), GXE_NOTAVAILABLE);
  EXPECT_EQ(m_log->Count(), 0u);

  // No attribute list: an empty one is used, and that is logged.
  GXPtr<GXAppEventObj> bare = Event({}, {kRequest});
  bare->SetAttributes(nullptr);
  GXPtr<GXAppEventObj> cleaned;
  EXPECT_EQ(Validate(bare.get(), &cleaned), GX_OK);
  EXPECT_EQ(m_log->RecordsOf(GXMSG_AE2_NOATTRIBUTES).size(), 1u);
  GXPtr<IGXValList> attributes;
  cleaned->GetAttributes(attributes.put());
  EXPECT_EQ(Entries(attributes.get()), "Enable=#1");
}

TEST_F(ValidationTest, TheCleanedCopyKeepsOnlyWhatTheManagerUses) {
  GXPtr<GXAppEventObj> e =
      Event({{"Time", "12:0:0 */*/*"}, {"Colour", "blue"}, {"ActionMode", "#1"}},
            {{{"NewReq", "GUIDGX-{x}"}, {"ServletReq", "app/s"}, {"Extra", "x"}, {"MailTo", "stray@x"}},
             {{"MailFile", "m.txt"}, {"SenderAddr", "s@x"}, {"MailHost", "h"}, {"MailTo", "a@x,b@x"}, {"Other", "o"}},
             {{"Nothing", "here"}}});
  GXPtr<GXAppEventObj> cleaned;
  ASSERT_EQ(Validate(e.get(), &cleaned), GX_OK);
  EXPECT_STREQ(cleaned->Name(), "ev");
  GXPtr<IGXValList> attributes;
  cleaned->GetAttributes(attributes.put());
  EXPECT_EQ(Entries(attributes.get()), "Enable=#1 ActionMode=#1 Time=12:0:0 */*/*");
  EXPECT_EQ(ActionsOf(cleaned.get()),
            (std::vector<std::string>{"NewReq=GUIDGX-{x} ServletReq=app/s",
                                      "MailFile=m.txt SenderAddr=s@x MailHost=h MailTo=a@x,b@x", ""}));

  // Enable is kept as given; ActionMode and Time only when present.
  ASSERT_EQ(Validate(Event({{"Enable", "#0"}}, {kRequest}).get(), &cleaned), GX_OK);
  cleaned->GetAttributes(attributes.put());
  EXPECT_EQ(Entries(attributes.get()), "Enable=#0");
}

}  // namespace
