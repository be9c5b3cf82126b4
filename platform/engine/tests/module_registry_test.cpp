/*
 * Parses a text of good and bad lines and tries to load a path that does not exist, checking the
 * entries kept and the problems reported. A bad line costs only itself: the lines after it are
 * still read.
 */
#include "module_registry.h"

#include <gtest/gtest.h>

#include "gx/value.h"

namespace gx::engine {
namespace {

GUID Id(const char* text) {
  GUID id{};
  EXPECT_EQ(GXStringToGUID(text, &id), GX_OK);
  return id;
}

TEST(ModuleRegistryTest, ReadsTheBuildsLinesAndReportsTheOthers) {
  std::vector<std::string> problems;
  ModuleRegistry registry = ModuleRegistry::Parse(
      "# class id, library file: written by the build\n"
      "{5A3E0001-1111-2222-3344-556677889901} libgxsample_inline.so\n"
      "\n"
      "  {5a3e0002-1111-2222-3344-556677889902}\tlibgxsample_cfdll.so  \r\n"
      "{5A3E0001-1111-2222-3344-556677889901} libsecond.so\n"
      "{not-a-class-id} libx.so\n"
      "{5A3E0003-1111-2222-3344-556677889903}\n"
      "{5A3E0004-1111-2222-3344-556677889904} liblast.so",
      &problems);

  // Five lines hold a usable id and library, but 0001 comes twice and counts once. Lower case, the
  // tab, trailing blanks and a missing last newline do no harm.
  ASSERT_EQ(registry.Size(), 3u);
  // The first line of an id wins; libsecond.so is dropped and is not among the problems.
  EXPECT_EQ(*registry.Find(Id("{5A3E0001-1111-2222-3344-556677889901}")), "libgxsample_inline.so");
  EXPECT_EQ(*registry.Find(Id("{5A3E0002-1111-2222-3344-556677889902}")), "libgxsample_cfdll.so");
  EXPECT_EQ(*registry.Find(Id("{5A3E0004-1111-2222-3344-556677889904}")), "liblast.so");
  EXPECT_EQ(registry.Find(Id("{5A3E0003-1111-2222-3344-556677889903}")), nullptr);

  // Line numbers count the comment and the blank line too.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("line 6:", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("line 7:", 0), 0u) << problems[1];
}

TEST(ModuleRegistryTest, AMissingFileIsReported) {
  std::vector<std::string> problems;
  ModuleRegistry registry;
  EXPECT_FALSE(ModuleRegistry::Load("/nonexistent/modules.txt", &registry, &problems));
  EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
}  // namespace gx::engine
