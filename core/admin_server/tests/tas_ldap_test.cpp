// The LDAP backend settings through a running administration server
// (GETLDAP, SETLDAP: the password stored enciphered and never answered, a
// malformed request that changes nothing), and LOGIN against a real slapd.
#include <chrono>

#include "gx/gds.h"
#include "gx/ldap_backends.h"
#include "gx/ptr.h"
#include "install_key.h"
#include "plain_listener.h"
#include "ldap_settings.h"
#include "module_payloads.h"
#include "slapd_directory.h"
#include "stored_secret.h"
#include "tas_test_support.h"

namespace gx::tas::test {
namespace {

using gx::tas::client::Reply;
using gx::tas::client::TasClient;

// Apart from instance, password and port, the fields derive from the backend name. Two instances
// of one backend thus differ in little else, and a mix-up between backends shows in any path or
// host.
LdapEntry Entry(const std::string& backend, const std::string& instance, const std::string& password,
                uint32_t port = 1389) {
  LdapEntry e;
  e.backend = backend;
  e.instance = instance;
  e.groupPath = "ou=groups,dc=" + backend;
  e.userPath = "ou=people,dc=" + backend;
  e.host = "ldap." + backend + ".test";
  e.password = password;
  e.user = "uid=reader,dc=" + backend;
  e.port = port;
  return e;
}

// Instances lie two levels below the backends key, for example corp\main, which is why a backslash
// inside a name has to be refused.
std::string InstanceKey(const std::string& backend, const std::string& instance) {
  return std::string(kLdapBackendsKey) + "\\" + backend + "\\" + instance;
}

// Each test runs a server of its own. It is started by Begin and not by SetUp because a test may
// have to add configuration first; Begin also logs the client in.
class TasLdapSettingsTest : public ::testing::Test {
 protected:
  void Begin(const TasOptions& options = {}) {
    ASSERT_TRUE(m_run.StartListening(options)) << m_run.Log();
    m_started = true;
    ASSERT_EQ(m_client.Connect(kLoopback, m_run.Port()), GX_OK);
    ASSERT_EQ(m_client.Login("admin", "admin secret"), GX_OK);
  }
  void TearDown() override {
    // A test that failed before the server was up has nothing to stop. Otherwise an exit code
    // other than 0 fails the test.
    if (m_started) {
      EXPECT_EQ(m_run.Stop(), 0);
    }
  }

  // The entries are parsed whatever the status is, since status 1 can still come with usable
  // entries.
  std::vector<LdapEntry> Get(uint8_t expectStatus) {
    Reply reply;
    EXPECT_EQ(m_client.Call(500, {}, &reply), GX_OK);
    EXPECT_EQ(reply.status, expectStatus) << reply.text;
    std::vector<LdapEntry> entries;
    EXPECT_TRUE(ReadLdapEntries(reply.data.data(), reply.data.size(), false, &entries));
    return entries;
  }
  uint8_t Set(const std::vector<uint8_t>& payload) {
    Reply reply;
    EXPECT_EQ(m_client.Call(501, payload, &reply), GX_OK);
    return reply.status;
  }
  // The stored "Password" of an instance, as the configuration holds it.
  std::string Stored(const std::string& backend, const std::string& instance) {
    // The server is another process and rewrites the file, so this process has to point at it and
    // refresh before reading, or it could see an older state. A missing key gives an empty string,
    // which the tests use as proof that an instance is gone.
    GXGDSSetConfigFile(m_run.Dir().File("gx.conf").c_str());
    GXGDSRefresh();
    GXPtr<IGXGDSKey> key;
    std::string text;
    if (GXGDSOpenKey(InstanceKey(backend, instance).c_str(), key.put()) == GX_OK)
      GXGDSGetKeyValueText(key.get(), kLdapPassword, &text);
    return text;
  }
  // Reads the key from the run's gx.key, so success also shows that the server enciphered with
  // that key.
  std::string Deciphered(const std::string& stored) {
    std::vector<uint8_t> key;
    std::string problem;
    EXPECT_EQ(gx::conn::LoadInstallKey(m_run.Dir().File("gx.key"), &key, &problem), GX_OK) << problem;
    char clear[gx::conn::kStoredSecretArea] = {};
    EXPECT_EQ(gx::conn::DecipherSecret(key, stored.c_str(), clear, sizeof clear), GX_OK) << stored;
    return clear;
  }

  TasRun m_run;
  TasClient m_client;
  bool m_started = false;
};

TEST_F(TasLdapSettingsTest, SetAndGetKeepThePasswordEncipheredAndUnanswered) {
  Begin();
  // No backend key yet.
  Reply reply;
  ASSERT_EQ(m_client.Call(500, {}, &reply), GX_OK);
  EXPECT_EQ(reply.status, 1);
  EXPECT_EQ(reply.data, std::vector<uint8_t>(4, 0)) << "count 0 and no entries";

  const std::vector<LdapEntry> first = {Entry("corp", "main", "first secret"), Entry("corp", "spare", "spare secret"),
                                        Entry("lab", "one", "lab secret", 389)};
  ASSERT_EQ(Set(client::LdapSettingsPayload(first)), 0);
  std::vector<LdapEntry> got = Get(0);
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(first[i].instance);
    EXPECT_EQ(got[i].backend, first[i].backend);
    EXPECT_EQ(got[i].instance, first[i].instance);
    EXPECT_EQ(got[i].groupPath, first[i].groupPath);
    EXPECT_EQ(got[i].userPath, first[i].userPath);
    EXPECT_EQ(got[i].host, first[i].host);
    EXPECT_EQ(got[i].user, first[i].user);
    EXPECT_EQ(got[i].port, first[i].port);
    EXPECT_EQ(got[i].password, "") << "the password is never answered";
  }
  const std::string stored = Stored("corp", "main");
  // Stored values begin with the marker "v1:"; a password kept as plain text would fail here
  // already.
  EXPECT_EQ(stored.rfind("v1:", 0), 0u) << stored;
  EXPECT_EQ(Deciphered(stored), "first secret");
  // Neither the configuration file nor the server's log may contain a password in the clear.
  const std::string conf = ReadFile(m_run.Dir().File("gx.conf"));
  for (const char* secret : {"first secret", "spare secret", "lab secret"}) {
    EXPECT_EQ(conf.find(secret), std::string::npos) << secret;
    EXPECT_EQ(m_run.Log().find(secret), std::string::npos) << secret;
  }

  // A read-modify-write round trip (empty passwords) keeps what is stored;
  // a new password replaces it; an instance left out is gone.
  std::vector<LdapEntry> again = {Entry("corp", "main", ""), Entry("lab", "one", "new lab secret", 389)};
  // The host changes while the password is left empty, which shows that an empty password keeps
  // the stored one without blocking changes to the other fields.
  again[0].host = "ldap2.corp.test";
  ASSERT_EQ(Set(client::LdapSettingsPayload(again)), 0);
  got = Get(0);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].host, "ldap2.corp.test");
  EXPECT_EQ(Deciphered(Stored("corp", "main")), "first secret");
  EXPECT_EQ(Deciphered(Stored("lab", "one")), "new lab secret");
  // SETLDAP replaces the whole set: spare was not in the second request, so its key no longer
  // exists.
  EXPECT_EQ(Stored("corp", "spare"), "");

  // Malformed payloads change nothing: each ends early or breaks a bound.
  const std::vector<uint8_t> good = client::LdapSettingsPayload({Entry("corp", "other", "x")});
  // Port 70000 is above 65535, the highest there is. The two long passwords are a fixed 256
  // characters and one more than kMaxStoredSecretClear.
  std::vector<std::vector<uint8_t>> bad = {
      {},                                                   // no count
      std::vector<uint8_t>(good.begin(), good.end() - 1),  // the port cut
      std::vector<uint8_t>(good.begin(), good.begin() + 10),
      client::LdapSettingsPayload({Entry("corp", "a\\b", "x")}),        // a name of two keys
      client::LdapSettingsPayload({Entry("", "main", "x")}),            // no backend name
      client::LdapSettingsPayload({Entry("corp", "main", "x", 70000)}),  // no port
      client::LdapSettingsPayload({Entry("corp", "main", std::string(256, 'p'))}),
      client::LdapSettingsPayload({Entry("corp", "main", std::string(gx::conn::kMaxStoredSecretClear + 1, 'p'))}),
  };
  bad.push_back(good);
  // The count is a big-endian 32-bit number at the front: changing byte 3 turns 1 into 2.
  bad.back()[3] = 2;  // two entries counted, one given
  bad.push_back(good);
  // Byte 0 is the highest, so the count becomes 0xFF000001, over four billion. It must be refused
  // from the payload's length, not used to size or fill a list.
  bad.back()[0] = 0xFF;  // a count far past the payload
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_EQ(Set(bad[i]), 1) << i;
  // Number of instances and stored password are as before, so no bad request was applied in part.
  EXPECT_EQ(Get(0).size(), 2u);
  EXPECT_EQ(Deciphered(Stored("corp", "main")), "first secret");

  // Count 0 removes every instance; the backend keys stay, empty.
  ASSERT_EQ(Set(client::LdapSettingsPayload({})), 0);
  // Status 0 with an empty list differs from the start of the test, where no backend key existed
  // and the status was 1.
  EXPECT_TRUE(Get(0).empty());
  GXPtr<IGXGDSKey> backend;
  EXPECT_EQ(GXGDSOpenKey((std::string(kLdapBackendsKey) + "\\corp").c_str(), backend.put()), GX_OK);
}

TEST_F(TasLdapSettingsTest, MissingValuesAreReportedWithTheirDefaults) {
  // An instance written by hand with nothing but its host.
  TasOptions options;
  options.moreSections = engine::test::ConfText().Key(InstanceKey("hand", "made")).Text(kLdapHost, "ldap.hand.test").Str();
  Begin(options);
  // Status 1 reports that values were missing, yet the entry is still returned, filled with
  // defaults.
  const std::vector<LdapEntry> got = Get(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].host, "ldap.hand.test");
  EXPECT_EQ(got[0].port, 389u);
  EXPECT_EQ(got[0].user, "Undefined");
  EXPECT_EQ(got[0].userPath, "Undefined");
  // A missing password is answered as empty and not as "Undefined", just like one that is stored.
  EXPECT_EQ(got[0].password, "");
}

// LOGIN with AUTH "Backend" "ldap" against slapd.
class TasLdapLoginTest : public ::testing::Test {
 protected:
  // The directory has to run first, because its port goes into the server's configuration.
  void SetUp() override {
    std::string problem;
    ASSERT_TRUE(m_slapd.Start(&problem)) << problem;
  }
  void TearDown() override {
    if (m_started) {
      EXPECT_EQ(m_run.Stop(), 0);
    }
  }
  // The port is a parameter so that a test can point the server at something other than slapd.
  void StartTas(uint16_t directoryPort) {
    // Has to equal the run's key byte for byte, otherwise the server could not decipher the
    // reader's password. That password goes into the configuration in its enciphered form.
    std::vector<uint8_t> key(32, 'k');  // the run's gx.key
    char stored[gx::conn::kStoredSecretArea] = {};
    ASSERT_EQ(gx::conn::EncipherSecret(key, m_slapd.readerPassword.c_str(), stored, sizeof stored), GX_OK);
    TasOptions options;
    options.authTexts = {{kAuthBackendValue, "ldap"}};
    // Two seconds for the directory to answer; the time checks in the tests below depend on this
    // value.
    options.authNumbers = {{kAuthLdapTimeoutValue, 2}};
    engine::test::ConfText backend;
    options.moreSections = gx::test::SlapdDirectory::Backend(backend, directoryPort, stored).Str();
    ASSERT_TRUE(m_run.StartListening(options)) << m_run.Log();
    m_started = true;
  }
  // Each attempt uses a new connection, so an earlier login cannot influence the next result.
  HRESULT Login(const std::string& user, const std::string& password) {
    TasClient client;
    EXPECT_EQ(client.Connect(kLoopback, m_run.Port()), GX_OK);
    return client.Login(user, password);
  }

  gx::test::SlapdDirectory m_slapd;
  TasRun m_run;
  bool m_started = false;
};

TEST_F(TasLdapLoginTest, DirectoryUsersNeedBothGroups) {
  StartTas(m_slapd.port);
  EXPECT_EQ(Login("alice", m_slapd.alicePassword), GX_OK);
  EXPECT_NE(Login("bob", m_slapd.bobPassword), GX_OK) << "bob holds ADMIN only";
  EXPECT_NE(Login("alice", "wrong"), GX_OK);
  // This name and the next would change the meaning of an LDAP search filter if inserted
  // unescaped: "*" matches any uid, and the other closes the term and opens a new one. The
  // password is alice's real one, so the refusal has to come from the name.
  EXPECT_NE(Login("*", m_slapd.alicePassword), GX_OK);
  EXPECT_NE(Login("a)(uid=*", m_slapd.alicePassword), GX_OK);
  EXPECT_NE(Login("admin", "admin secret"), GX_OK) << "the password file is not asked";
  // LDAP treats a simple bind with a name and no password as unauthenticated, and a directory may
  // answer it with success. The count must therefore stay the same: the login is refused before
  // the directory is asked.
  const size_t binds = m_slapd.Binds(gx::test::SlapdDirectory::Dn("alice"));
  EXPECT_NE(Login("alice", ""), GX_OK);
  EXPECT_EQ(m_slapd.Binds(gx::test::SlapdDirectory::Dn("alice")), binds) << "no bind without a password";

  // The directory gone: the login fails at once, and the server serves on.
  m_slapd.Stop();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(Login("alice", m_slapd.alicePassword), GX_OK);
  // Nothing listens on the port any more, so the connection is refused at once and the two-second
  // limit is not used up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  TasClient other;
  // This client does not log in; command 20 is answered without it and serves as a sign of life.
  ASSERT_EQ(other.Connect(kLoopback, m_run.Port()), GX_OK);
  Reply reply;
  ASSERT_EQ(other.Call(20, {}, &reply), GX_OK);
  EXPECT_EQ(reply.status, 0);
  for (const std::string* secret : {&m_slapd.alicePassword, &m_slapd.bobPassword, &m_slapd.readerPassword})
    EXPECT_EQ(m_run.Log().find(*secret), std::string::npos);
}

TEST_F(TasLdapLoginTest, ASilentDirectoryHoldsTheServerNoLongerThanTheTimeOut) {
  // Takes the directory's place but gives no LDAP answer, so just the time limit can end the
  // login.
  engine::test::PlainListener silent;
  StartTas(silent.Port());
  const auto start = std::chrono::steady_clock::now();
  // Login blocks until the server gives up on the directory, so it runs beside the second client.
  std::thread login([&] { EXPECT_NE(Login("alice", m_slapd.alicePassword), GX_OK); });
  // A request that comes meanwhile waits for the login, then is served.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TasClient other;
  ASSERT_EQ(other.Connect(kLoopback, m_run.Port()), GX_OK);
  Reply reply;
  // Returns once the server is free again, which makes this call part of the measured time.
  ASSERT_EQ(other.Call(20, {}, &reply), GX_OK);
  EXPECT_EQ(reply.status, 0);
  // Joined before the clock is read, so the time covers the login as well as the waiting request.
  login.join();
  // Five seconds leave slack over the limit of two for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "LdapTimeoutSeconds is 2";
}

}  // namespace
}  // namespace gx::tas::test
