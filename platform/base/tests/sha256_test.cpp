// The shared SHA-256 against the standard's test vectors, including inputs
// that end at and across a block's padding boundary.
#include "gx/sha256.h"

#include <gtest/gtest.h>

TEST(Sha256, MatchesTheStandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) EXPECT_EQ(GXSha256::HexDigest(c.input), c.digest) << c.input.size();
  GXSha256 pieces;  // the same digest fed in uneven pieces
  const std::string text = cases[2].input;
  for (size_t at = 0; at < text.size(); at += 7) pieces.Update(text.data() + at, std::min<size_t>(7, text.size() - at));
  const auto d = pieces.Finish();
  EXPECT_EQ(d, GXSha256::Digest(text));
}
