// The rows of the server's own requests (tas_commands.h), which the settings
// reference shows, against the command index that runs them: the same
// numbers and names in the same order, each row naming the right its
// request needs.
#include <gtest/gtest.h>

#include <string>

#include "request_frame.h"
#include "tas_commands.h"

namespace gx::tas {
namespace {

const char* RightText(Right right) {
  switch (right) {
    case kRightNone: return "(no right needed)";
    case kRightAdmin: return "(ADMIN)";
    case kRightDeploy: return "(DEPLOY)";
    case kRightEither: return "(ADMIN or DEPLOY)";
  }
  return "";
}

TEST(CommandRows, AreTheCommandIndex) {
  const std::vector<Command>& index = CommandIndex();
  ASSERT_EQ(index.size(), std::size(kTasCommands)) << "a request without its row, or a row without its request";
  for (size_t i = 0; i < index.size(); ++i) {
    const GXCommandRow& row = kTasCommands[i];
    SCOPED_TRACE(index[i].name);
    EXPECT_EQ(row.id, index[i].number);
    EXPECT_STREQ(row.name, index[i].name);
    EXPECT_FALSE(row.specific);
    const std::string description = row.description;
    const std::string right = RightText(index[i].right);
    EXPECT_EQ(description.rfind(right), description.size() - right.size()) << "the row names the request's right";
  }
}

}  // namespace
}  // namespace gx::tas
