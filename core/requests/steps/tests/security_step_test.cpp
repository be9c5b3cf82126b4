// The security step's decision: the authorizor's answers and failures, the
// lookups on the way to the caller's principal, and the default access levels.
#include <optional>

#include "step_test_support.h"

using namespace steptest;

namespace {

constexpr char kApplication[] = "shop";
// The key under which the session id goes into the input list. It ends in the application's name,
// so it has to change together with kApplication.
constexpr char kSessionValue[] = "gx_session_id_shop";
constexpr char kSessionId[] = "S1";
constexpr HRESULT kAuthorizorFailure = 0x80990001;

// One row of the table. The defaults describe a request that gets as far as the authorizor and is
// allowed, an answer of 0 being the yes, so a row names just what differs from that.
struct Decision {
  const char* name;
  bool authorizor = true;
  bool knownApplication = true;
  HRESULT aclResult = GX_OK;
  char governs = 1;
  bool sessionId = true;
  bool principal = true;
  HRESULT checkResult = GX_OK;
  unsigned long answer = 0;
  std::optional<unsigned long> requestLevel = std::nullopt;  // "DefaultAccess" under SECURITY\REQUEST
  std::optional<unsigned long> groupLevel = std::nullopt;    // ... under SECURITY\REQUEST\GROUPS\shop
  bool refused = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Decision. A failure then shows the row's name instead of the bytes of the struct.
void PrintTo(const Decision& d, std::ostream* os) { *os << d.name; }

std::string Configuration(const Decision& d) {
  std::string text = d.knownApplication ? ClassEntry(kApplication) : "";
  if (d.requestLevel)
    text += InstanceSection("SECURITY\\REQUEST", "DefaultAccess = " + std::to_string(*d.requestLevel) + "\n");
  // Asks whether a level is present, not whether it is nonzero. GroupZeroFallsBack therefore
  // writes a group section with DefaultAccess = 0, which is a different input from no group
  // section at all.
  if (d.groupLevel)
    text += InstanceSection(std::string("SECURITY\\REQUEST\\GROUPS\\") + kApplication,
                            "DefaultAccess = " + std::to_string(*d.groupLevel) + "\n");
  return text;
}

// Fields in declaration order, as designated initializers want them.
const Decision kDecisions[] = {
    // Answers of the authorizor.
    {.name = "Allowed", .requestLevel = 2},
    {.name = "Refused", .answer = GXAUTH_REFUSED, .refused = true},
    {.name = "NoDecisionWithoutLevel", .answer = GXAUTH_NO_DECISION, .refused = true},
    {.name = "NoDecisionLevel1", .answer = GXAUTH_NO_DECISION, .requestLevel = 1, .refused = true},
    {.name = "NoDecisionLevel2", .answer = GXAUTH_NO_DECISION, .requestLevel = 2, .refused = true},
    {.name = "NoDecisionGroupLevel4", .answer = GXAUTH_NO_DECISION, .requestLevel = 1, .groupLevel = 4},
    // A failing authorizor call refuses, whatever the level.
    {.name = "CheckFails", .checkResult = kAuthorizorFailure, .refused = true},
    {.name = "CheckFailsLevel4", .checkResult = kAuthorizorFailure, .requestLevel = 4, .refused = true},
    {.name = "AclLookupFails", .aclResult = kAuthorizorFailure, .refused = true},
    // No decision can be made: bit value 2 of the level decides.
    {.name = "NoAuthorizor", .authorizor = false},
    {.name = "NoAuthorizorLevel1", .authorizor = false, .requestLevel = 1},
    {.name = "NoAuthorizorLevel2", .authorizor = false, .requestLevel = 2, .refused = true},
    {.name = "NoAuthorizorGroupLevel2", .authorizor = false, .groupLevel = 2, .refused = true},
    {.name = "UnknownApplication", .knownApplication = false, .answer = GXAUTH_REFUSED},
    {.name = "UnknownApplicationLevel2", .knownApplication = false, .answer = GXAUTH_REFUSED, .requestLevel = 2,
     .refused = true},
    {.name = "NoAcl", .governs = 0, .answer = GXAUTH_REFUSED},
    {.name = "NoAclLevel2", .governs = 0, .requestLevel = 2, .refused = true},
    {.name = "NoSessionId", .sessionId = false, .answer = GXAUTH_REFUSED},
    {.name = "NoSessionIdLevel2", .sessionId = false, .requestLevel = 2, .refused = true},
    {.name = "NoPrincipal", .principal = false, .answer = GXAUTH_REFUSED},
    {.name = "NoPrincipalLevel6", .principal = false, .requestLevel = 6, .refused = true},
    // A group level of 0 is not set: the request level decides; any other wins.
    {.name = "GroupZeroFallsBack", .sessionId = false, .requestLevel = 2, .groupLevel = 0, .refused = true},
    {.name = "GroupWins", .sessionId = false, .requestLevel = 2, .groupLevel = 1},
};

class SecurityDecisionTest : public ::testing::TestWithParam<Decision> {};

// Two bits of the level matter here. Bit value 4 lets a request pass when the authorizor answers
// "no decision": levels 1 and 2 are refused, group level 4 passes. Bit value 2 refuses when the
// authorizor cannot be asked, so level 6 (4 + 2) without a principal is refused. Rows that pass
// although the answer is GXAUTH_REFUSED, such as NoAcl, prove that this answer was never used.
TEST_P(SecurityDecisionTest, DecidesAsTheAclAndTheLevelsSay) {
  const Decision& d = GetParam();
  StepContext ctx(Configuration(d));
  auto authorizor = GXPtr<FakeAuthorizor>::Adopt(new FakeAuthorizor());
  authorizor->aclResult = d.aclResult;
  authorizor->governs = d.governs;
  authorizor->checkResult = d.checkResult;
  authorizor->answer = d.answer;
  // Without the registration the fake still exists, so its counter can be read below and stays at
  // 0.
  if (d.authorizor) ctx.Register(GX_AUTHORIZOR_NAME, authorizor.get());
  auto sessions = GXPtr<FakeSessions>::Adopt(new FakeSessions(kApplication, kSessionId));
  sessions->withPrincipal = d.principal;
  // FakeSessions reaches IGXObject through three bases, so the cast has to pick one. The same
  // object serves both names, and its QueryInterface hands out the interface that is asked for.
  ctx.Register(GX_SESSION_MODULE_NAME, static_cast<IGXModuleSession*>(sessions.get()));
  ctx.Register(GX_PRINCIPAL_MODULE_NAME, static_cast<IGXModuleSession*>(sessions.get()));
  auto module = ctx.StartSecurityModule();

  auto input = NewList();
  if (d.sessionId) GXSetValListString(input.get(), kSessionValue, kSessionId);
  auto request = NewRequest(kClassId, input.get(), NewList().get());
  EXPECT_EQ(ctx.Step(GXREQ_STEP_SECURITY)->ExecStep(request.get()), d.refused ? GXE_NOTAVAILABLE : GX_OK);

  std::vector<GXLogRecord> refusals = ctx.log->RecordsOf(GXMSG_REQSTEP_REFUSED);
  // Fatal on a mismatch because refusals[0] is read next.
  ASSERT_EQ(refusals.size(), d.refused ? 1u : 0u);
  if (d.refused) {
    EXPECT_EQ(refusals[0].text, std::string("Access to the AppLogic ") + kClassText + " refused");
  }
  // HasACL writes `seen` as well, so the count of CheckAccess calls decides whether there is
  // anything to compare. The text is domain, ACL and right joined by bars.
  if (authorizor->checks > 0) {
    EXPECT_EQ(authorizor->seen, std::string("tavo:acl,logic|") + kClassText + "|EXECUTE");
    EXPECT_EQ(authorizor->seenPrincipal, sessions->principal.get());
  }
}

// The row's name becomes the last part of the test's name, as in
// Decisions/SecurityDecisionTest.DecidesAsTheAclAndTheLevelsSay/NoAcl. Names must therefore be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Decisions, SecurityDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const auto& info) { return std::string(info.param.name); });

// Level 2 and a refusing authorizor are both in place, so a request that got as far as a decision
// would be refused. Passing shows that the step left before that.
TEST(SecurityStep, ARequestWithoutClassOrInputPassesWithoutLookups) {
  StepContext ctx(ClassEntry(kApplication) + InstanceSection("SECURITY\\REQUEST", "DefaultAccess = 2\n"));
  auto authorizor = GXPtr<FakeAuthorizor>::Adopt(new FakeAuthorizor());
  authorizor->answer = GXAUTH_REFUSED;
  ctx.Register(GX_AUTHORIZOR_NAME, authorizor.get());
  auto module = ctx.StartSecurityModule();
  GXPtr<IGXRequestStep> step = ctx.Step(GXREQ_STEP_SECURITY);

  EXPECT_EQ(step->ExecStep(NewRequest(IID_INULL, NewList().get(), nullptr).get()), GX_OK);
  EXPECT_EQ(step->ExecStep(NewRequest(kClassId, nullptr, nullptr).get()), GX_OK);
  EXPECT_EQ(step->ExecStep(nullptr), GX_OK);
  // Both HasACL and CheckAccess fill `seen`, so an empty text means that neither was called.
  EXPECT_TRUE(authorizor->seen.empty());
  EXPECT_TRUE(ctx.log->RecordsOf(GXMSG_REQSTEP_REFUSED).empty());
}

// With no authorizor and no level the first request passes. Write then replaces the whole file and
// refreshes the store, and the same step refuses the same request, so the level cannot have been
// remembered from the first run.
TEST(SecurityStep, AChangedLevelTakesEffectAtTheNextRequest) {
  StepContext ctx;
  auto module = ctx.StartSecurityModule();
  GXPtr<IGXRequestStep> step = ctx.Step(GXREQ_STEP_SECURITY);
  auto request = NewRequest(kClassId, NewList().get(), nullptr);
  EXPECT_EQ(step->ExecStep(request.get()), GX_OK);
  ctx.config.Write(InstanceSection("SECURITY\\REQUEST", "DefaultAccess = 2\n"));
  EXPECT_EQ(step->ExecStep(request.get()), GXE_NOTAVAILABLE);
}

}  // namespace
