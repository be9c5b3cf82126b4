// Logins against an LDAP directory (a real slapd): the user is found by a
// search that its name cannot widen, its password proved by a bind as its
// entry, its rights read from its groups; an empty password is refused
// before any bind, and a directory that is gone or silent fails the login
// within the time-out. No password reaches the log.
#include <chrono>

#include "auth_test_support.h"
#include "gx/ldap_backends.h"
#include "install_key.h"
#include "plain_listener.h"
#include "slapd_directory.h"
#include "stored_secret.h"

namespace gx::auth::test {
namespace {

class LdapLoginTest : public AuthFixture {
 protected:
  void SetUp() override {
    AuthFixture::SetUp();
    std::string problem;
    ASSERT_TRUE(m_slapd.Start(&problem)) << problem;
    WriteConf(m_slapd.port, 2);
  }

  // gx.conf with the directory at `port` as the only backend instance, its
  // reader's password stored enciphered under the installation key.
  void WriteConf(uint16_t port, unsigned long timeoutSeconds) {
    const std::string keyFile = m_dir.File("gx.key");
    std::vector<uint8_t> key;
    std::string problem;
    ASSERT_EQ(gx::conn::LoadInstallKey(keyFile, &key, &problem), GX_OK) << problem;
    char stored[gx::conn::kStoredSecretArea] = {};
    ASSERT_EQ(gx::conn::EncipherSecret(key, m_slapd.readerPassword.c_str(), stored, sizeof stored), GX_OK);
    m_stored = stored;
    ConfText conf;
    conf.Key(kAuthKey)
        .Text(kAuthBackendValue, "ldap")
        .Number(kAuthLdapTimeoutValue, timeoutSeconds)
        .Key(gx::conn::kKeyFileKey)
        .Text("KeyFile", keyFile);
    gx::test::SlapdDirectory::Backend(conf, port, m_stored).WriteTo(m_dir.File("gx.conf"));
    GXGDSSetConfigFile(m_dir.File("gx.conf").c_str());
    GXGDSRefresh();
  }

  // No record holds a password of the run.
  void NoSecretLogged() {
    for (const GXLogRecord& r : m_log->Records())
      for (const std::string* secret : {&m_slapd.alicePassword, &m_slapd.bobPassword, &m_slapd.readerPassword})
        EXPECT_EQ(r.text.find(*secret), std::string::npos) << r.text;
  }

  gx::test::SlapdDirectory m_slapd;
  std::string m_stored;
};

TEST_F(LdapLoginTest, UsersPasswordsAndTheRightsOfTheirGroups) {
  Start();
  GXPtr<IGXCred> alice = Login("alice", m_slapd.alicePassword);
  ASSERT_TRUE(alice);
  EXPECT_TRUE(Admin(alice.get()));
  EXPECT_TRUE(Deploy(alice.get()));
  GXPtr<IGXCred> bob = Login("bob", m_slapd.bobPassword);
  ASSERT_TRUE(bob) << "the directory proves bob; the administration server wants both rights";
  EXPECT_TRUE(Admin(bob.get()));
  EXPECT_FALSE(Deploy(bob.get()));
  // The reader exists but is in no group: a login without rights.
  GXPtr<IGXCred> reader = Login("reader", m_slapd.readerPassword);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(Admin(reader.get()));

  const size_t refusedBefore = Logged(MSG_AUTH_LDAP_REFUSED);
  struct Case {
    std::string user, password;
  } refused[] = {
      {"alice", m_slapd.bobPassword},        // another's password
      {"alice", m_slapd.alicePassword + "x"},
      {"carol", m_slapd.alicePassword},      // nobody of that name
      {"*", m_slapd.alicePassword},          // a name that would match everyone
      {"a*", m_slapd.alicePassword},
      {"a)(uid=*", m_slapd.alicePassword},   // one that would widen the filter
      {"alice)(|(uid=*", m_slapd.alicePassword},
  };
  for (const Case& c : refused) EXPECT_FALSE(Login(c.user, c.password)) << c.user;
  EXPECT_EQ(Logged(MSG_AUTH_LDAP_REFUSED), refusedBefore + std::size(refused)) << "one record per refusal";

  // An empty password would be an anonymous bind, which succeeds: refused
  // before anything is sent.
  const size_t binds = m_slapd.Binds(gx::test::SlapdDirectory::Dn("alice"));
  const size_t readerBinds = m_slapd.Binds(gx::test::SlapdDirectory::kReaderDn);
  EXPECT_FALSE(Login("alice", ""));
  EXPECT_FALSE(Login("", m_slapd.alicePassword));
  EXPECT_EQ(m_slapd.Binds(gx::test::SlapdDirectory::Dn("alice")), binds);
  EXPECT_EQ(m_slapd.Binds(gx::test::SlapdDirectory::kReaderDn), readerBinds);
  NoSecretLogged();
}

TEST_F(LdapLoginTest, StoredPasswordOfAnotherKeyOrDamagedFails) {
  // The stored form under another installation key.
  std::vector<uint8_t> other(32, 0x11);
  char stored[gx::conn::kStoredSecretArea] = {};
  ASSERT_EQ(gx::conn::EncipherSecret(other, m_slapd.readerPassword.c_str(), stored, sizeof stored), GX_OK);
  std::string conf = ReadFile(m_dir.File("gx.conf"));
  conf.replace(conf.find(m_stored), m_stored.size(), stored);
  FILE* f = fopen(m_dir.File("gx.conf").c_str(), "w");
  ASSERT_TRUE(f);
  fputs(conf.c_str(), f);
  fclose(f);
  GXGDSRefresh();
  Start();
  EXPECT_FALSE(Login("alice", m_slapd.alicePassword));
  EXPECT_EQ(m_slapd.Binds(gx::test::SlapdDirectory::kReaderDn), 0u);
  EXPECT_EQ(Logged(MSG_AUTH_LDAP_REFUSED), 1u);
  NoSecretLogged();
}

TEST_F(LdapLoginTest, AStoppedOrSilentDirectoryFailsWithinTheTimeOut) {
  Start();
  ASSERT_TRUE(Login("alice", m_slapd.alicePassword));
  m_slapd.Stop();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Login("alice", m_slapd.alicePassword));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  // A directory that takes the connection and never answers.
  engine::test::PlainListener silent;
  WriteConf(silent.Port(), 1);
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Login("alice", m_slapd.alicePassword));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(900));
  EXPECT_LT(took, std::chrono::seconds(4)) << "one operation waits for its time-out, then the login ends";
  NoSecretLogged();
}

}  // namespace
}  // namespace gx::auth::test
