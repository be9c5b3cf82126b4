// The parser's string interning: the pool's blocks and limits, the hash
// table's buckets and its cache of the last answer, and atoms, on a table
// of their own and through the parser that is one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/atoms.h"
#include "driver/session.h"
#include "parse/oml_parser.h"

namespace {

using namespace tidl;

// Each request against a pool that has `used` words taken from its first
// block: the block it lands in, and whether it is refused.
TEST(MemoryPool, BlocksAndLimits) {
  struct Case {
    const char* what;
    unsigned used;
    unsigned words;
    int block;  // the current entry afterwards; -1: refused
  };
  const Case cases[] = {
      {"fits the first block", 0, 100, 0},
      {"fills the first block exactly", 0, MemoryPool::kBlockWords, 0},
      {"a whole block opens a new one when the first is partly used", 10, MemoryPool::kBlockWords, 1},
      {"the rest of a block fits in it", 10, MemoryPool::kBlockWords - 10, 0},
      {"one word more than a block is refused", 0, MemoryPool::kBlockWords + 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPool pool;
    if (c.used) pool.LAllocate(c.used);
    unsigned long before = pool.TotalWords();
    if (c.block < 0) {
      testing::internal::CaptureStderr();
      EXPECT_THROW(pool.LAllocate(c.words), InternalError);
      EXPECT_NE(testing::internal::GetCapturedStderr().find("Internal compiler error"), std::string::npos);
      EXPECT_EQ(pool.TotalWords(), before);
      continue;
    }
    auto* at = static_cast<char*>(pool.LAllocate(c.words));
    std::memset(at, 0xAB, size_t{c.words} * 4);  // the words are there to be written
    EXPECT_EQ(pool.CurrentIndex(), c.block);
    EXPECT_EQ(pool.TotalWords(), before + c.words);
  }
}

TEST(MemoryPool, TheHundredTwentyNinthBlockIsRefused) {
  MemoryPool pool;
  for (int i = 1; i < MemoryPool::kMaxBlocks; ++i) EXPECT_EQ(pool.NewPool(), i);
  pool.LAllocate(MemoryPool::kBlockWords);  // the last block full
  testing::internal::CaptureStderr();
  EXPECT_THROW(pool.LAllocate(2), InternalError);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(pool.CurrentIndex(), MemoryPool::kMaxBlocks - 1);
}

TEST(HashTable, HashesBucketsAndAnswers) {
  AtomTable atoms;
  HashTable& table = *atoms.Table();
  // The first 8 characters make the hash: the two names share a bucket
  // and stay two strings.
  const char* a = table.Add("LongName1");
  const char* b = table.Add("LongName2");
  EXPECT_NE(a, b);
  EXPECT_STREQ(a, "LongName1");
  EXPECT_STREQ(b, "LongName2");
  EXPECT_EQ(table.BucketOf("LongName1"), table.BucketOf("LongName2"));
  EXPECT_EQ(HashLink::GetHash("LongName1"), HashLink::GetHash("LongName"));
  EXPECT_EQ(HashLink::GetHash(""), 0u);
  EXPECT_EQ(HashLink::GetHash("ab"), uint32_t{'a'} * 33 + 'b');
  EXPECT_EQ(HashLink::GetHash("\xff"), static_cast<uint32_t>(-1)) << "characters are signed bytes";

  // An equal text answers the same copy; the copy answered last is
  // answered again as it is, and the table grows by nothing.
  std::string again = "LongName1";
  EXPECT_EQ(table.Add(again.c_str()), a);
  unsigned long total = atoms.TotalWords();
  EXPECT_EQ(table.Add(a), a);
  EXPECT_EQ(atoms.TotalWords(), total);
  uint32_t hash = 0;
  EXPECT_EQ(table.Find("LongName3", hash), nullptr);
  EXPECT_EQ(hash, HashLink::GetHash("LongName3"));
  ASSERT_NE(table.Find("LongName2", hash), nullptr);

  testing::internal::CaptureStderr();
  EXPECT_THROW(table.Add(nullptr), InternalError);
  EXPECT_THROW(table.Find(nullptr, hash), InternalError);
  testing::internal::GetCapturedStderr();
}

TEST(Atom, SetExistAndConcatenate) {
  AtomTable atoms;
  ASSERT_EQ(theAtomTable, &atoms);
  ASSERT_EQ(theAllocator, &atoms);
  EXPECT_FALSE(Atom::Exist("Widget"));
  Atom widget;
  widget.Set(nullptr);
  EXPECT_EQ(widget.Text(), nullptr);
  widget.Set("Widget");
  EXPECT_TRUE(Atom::Exist("Widget"));
  Atom other;
  GXString text("Widget");
  other.Set(text);
  EXPECT_EQ(other.Text(), widget.Text());
  widget.Set(nullptr);
  EXPECT_STREQ(widget.Text(), "Widget") << "a null text leaves the atom";

  Atom joined = (widget += "Box");
  EXPECT_STREQ(widget.Text(), "WidgetBox");
  EXPECT_EQ(joined.Text(), widget.Text());
  EXPECT_TRUE(Atom::Exist("WidgetBox"));
  Atom empty;
  empty += GXString("Alone");
  EXPECT_STREQ(empty.Text(), "Alone");
}

// Many texts, longer than a block holds: every answer stays readable.
TEST(Atom, ManyTextsOverSeveralBlocks) {
  AtomTable atoms;
  std::vector<const char*> answers;
  for (int i = 0; i < 40000; ++i) answers.push_back(atoms.AddAtom(("name_" + std::to_string(i)).c_str()));
  EXPECT_GT(atoms.CurrentIndex(), 0);
  for (int i = 0; i < 40000; ++i) ASSERT_STREQ(answers[i], ("name_" + std::to_string(i)).c_str());
  EXPECT_EQ(atoms.AddAtom("name_17"), answers[17]);
}

// The parser is the table: building it sets both pointers, and they are
// cleared when it goes.
TEST(Atom, TheParserIsTheTable) {
  {
    SessionScope scope;
    auto* parser = new OMLParser;
    scope.session().parser.reset(parser);
    EXPECT_EQ(theAtomTable, static_cast<AtomTable*>(parser));
    EXPECT_EQ(theAllocator, static_cast<MemoryPool*>(parser));
    Atom name;
    name.Set("IShape");
    EXPECT_TRUE(Atom::Exist("IShape"));
  }
  EXPECT_EQ(theAtomTable, nullptr);
  EXPECT_EQ(theAllocator, nullptr);
}

}  // namespace
