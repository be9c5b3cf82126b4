// The record's defaults, now made from the reader's rows: each word in its
// place, as the drivers and the connection cache take them.
#include <gtest/gtest.h>

#include <cstring>

#include "jdbc/common/dad_config.h"

TEST(DadConfig, DefaultsAreTheRecordsWordsInOrder) {
  const uint32_t expected[] = {60, 64, 16, 1, 120, 120, 32, 100, 32768, 25, 65536000, 0, 0, 1};
  const dad_config_params defaults = GXDadConfigDefaults();
  uint32_t words[14];
  static_assert(sizeof words == sizeof defaults);
  std::memcpy(words, &defaults, sizeof words);
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(words[i], expected[i]) << "word " << i;
}
