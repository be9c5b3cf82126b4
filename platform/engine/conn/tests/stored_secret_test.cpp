// Secrets stored enciphered under the installation key: what goes in comes
// back, the stored form shows nothing of it, fits its area or is refused,
// and any changed byte or another key is noticed.
#include "stored_secret.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gx::conn {
namespace {

const std::vector<uint8_t> kKey(32, 0x5A);

std::string Encipher(const std::string& clear, const std::vector<uint8_t>& key = kKey) {
  char stored[kStoredSecretArea] = {};
  EXPECT_EQ(EncipherSecret(key, clear.c_str(), stored, sizeof stored), GX_OK) << clear.size();
  return stored;
}

TEST(StoredSecretTest, RoundTripsAndHidesTheText) {
  const std::string cases[] = {"", "x", std::string(150, 'p'), "p\xC3\xA4ss\xE2\x82\xAC\xFFw\x01rd",
                               std::string(kMaxStoredSecretClear, 'm')};
  for (const std::string& clear : cases) {
    const std::string stored = Encipher(clear);
    ASSERT_EQ(stored.rfind("v1:", 0), 0u) << stored;
    EXPECT_LT(stored.size(), kStoredSecretArea);
    if (clear.size() > 2) EXPECT_EQ(stored.find(clear), std::string::npos);
    char back[kStoredSecretArea] = {'?'};
    ASSERT_EQ(DecipherSecret(kKey, stored.c_str(), back, sizeof back), GX_OK) << clear.size();
    EXPECT_EQ(std::string(back), clear);
    // A new nonce each time: the same text is never stored alike.
    EXPECT_NE(Encipher(clear), stored);
  }
}

TEST(StoredSecretTest, TooLongForTheAreaIsRefused) {
  char stored[kStoredSecretArea] = {'?'};
  const std::string longest(kMaxStoredSecretClear + 1, 'm');
  EXPECT_EQ(EncipherSecret(kKey, longest.c_str(), stored, sizeof stored), GXE_CONN_SECRET);
  EXPECT_STREQ(stored, "");
  // A clear text that does not fit the caller's area.
  const std::string form = Encipher("twelve chars");
  char small[12] = {'?'};
  EXPECT_EQ(DecipherSecret(kKey, form.c_str(), small, sizeof small), GXE_CONN_SECRET);
  EXPECT_STREQ(small, "");
  EXPECT_EQ(EncipherSecret({}, "x", stored, sizeof stored), GXE_CONN_SECRET) << "no key";
}

TEST(StoredSecretTest, ChangedFormsAndOtherKeysFail) {
  const std::string form = Encipher("directory secret");
  char back[kStoredSecretArea];
  // Every character of the stored form changed in turn.
  for (size_t i = 0; i < form.size(); ++i) {
    std::string changed = form;
    changed[i] = changed[i] == 'A' ? 'B' : 'A';
    EXPECT_NE(DecipherSecret(kKey, changed.c_str(), back, sizeof back), GX_OK) << i;
    EXPECT_STREQ(back, "");
  }
  std::vector<uint8_t> other = kKey;
  other[7] ^= 1;
  EXPECT_EQ(DecipherSecret(other, form.c_str(), back, sizeof back), GXE_CONN_SECRET);
  for (const char* bad : {"", "v1:", "v1:====", "v2:" "AAAA", "plain text", "v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"})
    EXPECT_EQ(DecipherSecret(kKey, bad, back, sizeof back), GXE_CONN_SECRET) << bad;
  const std::string cut = form.substr(0, form.size() - 4);
  EXPECT_EQ(DecipherSecret(kKey, cut.c_str(), back, sizeof back), GXE_CONN_SECRET);
}

}  // namespace
}  // namespace gx::conn
