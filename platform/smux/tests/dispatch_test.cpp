// The dispatch of a master agent's requests over the test MIB, without a
// master agent: the SNMPv1 answers, the walk order and its check, the two
// steps of a SET, the variables of a trap.
#include <gtest/gtest.h>

#include <string>

#include "dispatch.h"
#include "test_group.h"

namespace gxsmux {
namespace {

using smuxtest::TestMib;

// Appends an object and its instance to a group's base: {1, 0} names scalar 1, whose instance is
// 0, and {2, 20} names column 2 in the row with index 20.
Oid Name(const Oid& base, std::initializer_list<uint32_t> tail) {
  Oid oid = base;
  oid.insert(oid.end(), tail);
  return oid;
}

// Does not check the number against the type, so the SET tests can build values that must be
// refused.
mgmt_value Int(int64_t n, uint8_t type = MGMT_INTEGER) {
  mgmt_value v;
  v.type = type;
  v.number = n;
  return v;
}

mgmt_value Str(std::string text) {
  mgmt_value v;
  v.type = MGMT_OCTETS;
  v.text = std::move(text);
  return v;
}

// Decodes an answer from its bytes, so every test that uses it also covers the encoding. The
// checks are EXPECTs because gtest's fatal ASSERTs cannot be used in a function that returns a
// value. After a failure the caller gets whatever was filled in so far.
SnmpPdu Response(const std::vector<uint8_t>& bytes) {
  SnmpPdu pdu;
  BerReader top(bytes.data(), bytes.size(), 0);
  BerReader body(nullptr, 0);
  const char* why = "";
  EXPECT_TRUE(top.Enter(kTagGetResponse, body));
  EXPECT_TRUE(DecodePduBody(body, pdu, why)) << why;
  return pdu;
}

// Joins the test MIB, a tree of its groups and a dispatcher over that tree. Each test gets a new
// set of all three, so levels, rows and kept SETs do not leak from one test into the next.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.Add(&mib.scalars, &mib);
    tree.Add(&mib.table, &mib);
  }
  // Sends one request through the dispatcher and gives the decoded answer. The id rises with each
  // call and must come back unchanged, so an answer that belongs to an earlier request is noticed.
  SnmpPdu Ask(uint8_t tag, std::vector<VarBind> vars) {
    SnmpPdu request;
    request.tag = tag;
    request.request_id = ++id;
    request.vars = std::move(vars);
    SnmpPdu answer = Response(dispatch.Answer(request));
    EXPECT_EQ(answer.request_id, id);
    return answer;
  }
  SnmpPdu Get(const Oid& name) { return Ask(kTagGetRequest, {{name, {}}}); }
  SnmpPdu Next(const Oid& name) { return Ask(kTagGetNextRequest, {{name, {}}}); }
  // Only checks and keeps the values. They reach the MIB through a later CommitOrRollback(true).
  SnmpPdu Set(std::vector<VarBind> vars) { return Ask(kTagSetRequest, std::move(vars)); }
  // The names and values a GETNEXT walk from `from` gives until it fails.
  std::vector<std::string> Walk(const Oid& from) {
    std::vector<std::string> seen;
    Oid at = from;
    // The bound ends the walk even if a broken GETNEXT keeps returning the same name.
    for (int i = 0; i < 100; ++i) {
      SnmpPdu answer = Next(at);
      if (answer.error_status != 0) {
        seen.push_back("status " + std::to_string(answer.error_status));
        break;
      }
      // at() throws on an answer without variables. The plain index below relies on this check.
      at = answer.vars.at(0).name;
      const mgmt_value& v = answer.vars[0].value;
      // Cuts the common prefix off the name, so .1.3.6.1.4.1.32473.9.5.1.2.10 with the number 100
      // becomes ".5.1.2.10=100".
      seen.push_back(OidText(at).substr(std::string(".1.3.6.1.4.1.32473.9").size()) + "=" +
                     (v.type == MGMT_OCTETS ? v.text : std::to_string(v.number)));
    }
    return seen;
  }

  // Members are built in this order and destroyed in reverse. The dispatcher is made from the
  // tree, and the tree is given pointers to the groups of the MIB, so the MIB comes first and goes
  // last.
  TestMib mib;
  MibTree tree;
  Dispatcher dispatch{tree};
  int64_t id = 100;
};

// OID order runs through a table column by column: all rows of column 2 come before the first row
// of column 3. The walk ends with status 2, noSuchName.
const std::vector<std::string> kFullWalk{".1.0=7",       ".2.0=kit",       ".5.1.2.10=100",    ".5.1.2.20=200",
                                         ".5.1.2.30=300", ".5.1.3.10=ten", ".5.1.3.20=twenty", ".5.1.3.30=thirty",
                                         "status 2"};

TEST_F(DispatchTest, Get) {
  struct Case {
    Oid name;
    int status;
    int64_t number;
  };
  const Case cases[] = {
      {Name(smuxtest::kScalars, {1, 0}), 0, 7},
      {Name(smuxtest::kTable, {2, 20}), 0, 200},
      {Name(smuxtest::kScalars, {1, 1}), MGMT_NO_SUCH_NAME, 0},       // a scalar's instance is .0
      {Name(smuxtest::kScalars, {1}), MGMT_NO_SUCH_NAME, 0},
      {Name(smuxtest::kTable, {2, 40}), MGMT_NO_SUCH_NAME, 0},        // no such row
      {Name(smuxtest::kTable, {2, 10, 1}), MGMT_NO_SUCH_NAME, 0},     // an index too long
      {Name(smuxtest::kTable, {2}), MGMT_NO_SUCH_NAME, 0},
      {Name(smuxtest::kTable, {9, 10}), MGMT_NO_SUCH_NAME, 0},        // no such column
      {Name(smuxtest::kScalars, {4, 0}), MGMT_NO_SUCH_NAME, 0},       // no such object
      {{1, 3, 6, 1, 2, 1, 1, 3, 0}, MGMT_NO_SUCH_NAME, 0},            // outside every group
  };
  for (const Case& c : cases) {
    SnmpPdu answer = Get(c.name);
    EXPECT_EQ(answer.error_status, c.status) << OidText(c.name);
    if (c.status == 0) {
      ASSERT_EQ(answer.vars.size(), 1u);
      EXPECT_EQ(answer.vars[0].name, c.name);
      EXPECT_EQ(answer.vars[0].value.number, c.number);
    } else {
      EXPECT_EQ(answer.error_index, 1);
    }
  }
  // Several variables: the first failure answers, with its position and the
  // request's own variables.
  SnmpPdu answer = Ask(kTagGetRequest, {{Name(smuxtest::kScalars, {2, 0}), {}},
                                        {Name(smuxtest::kTable, {3, 10}), {}},
                                        {Name(smuxtest::kTable, {3, 11}), {}}});
  // The third name asks for row 11, which does not exist. Positions count from 1, hence index 3.
  // The first variable could have been read, but its value is still NULL in the answer: a failed
  // request gives no partial results.
  EXPECT_EQ(answer.error_status, MGMT_NO_SUCH_NAME);
  EXPECT_EQ(answer.error_index, 3);
  ASSERT_EQ(answer.vars.size(), 3u);
  EXPECT_EQ(answer.vars[0].value.type, MGMT_NULL);
  // A failing get is genErr.
  mib.fail_gets = true;
  answer = Get(Name(smuxtest::kScalars, {1, 0}));
  EXPECT_EQ(answer.error_status, MGMT_GEN_ERR);
  EXPECT_EQ(answer.error_index, 1);
}

TEST_F(DispatchTest, GetNextWalksInOidOrder) {
  EXPECT_EQ(Walk(smuxtest::kScalars), kFullWalk);
  // From before every group, and from names between rows and columns.
  EXPECT_EQ(Walk({1, 3, 6, 1}), kFullWalk);
  // The given name need not exist. Index 15 lies between rows 10 and 20, so row 20 follows.
  EXPECT_EQ(Next(Name(smuxtest::kTable, {2, 15})).vars.at(0).name, Name(smuxtest::kTable, {2, 20}));
  // 2.30.0 is longer than 2.30 and so sorts after it. No row is left in the column, and the walk
  // moves to the first row of column 3.
  EXPECT_EQ(Next(Name(smuxtest::kTable, {2, 30, 0})).vars.at(0).name, Name(smuxtest::kTable, {3, 10}));
  // The largest possible index must not wrap around to a small one and start the column again.
  EXPECT_EQ(Next(Name(smuxtest::kTable, {2, 0xFFFFFFFFu})).vars.at(0).name, Name(smuxtest::kTable, {3, 10}));
  // A name below an existing instance is past that instance, so the next scalar follows and not
  // the same one again.
  EXPECT_EQ(Next(Name(smuxtest::kScalars, {1, 0, 5})).vars.at(0).name, Name(smuxtest::kScalars, {2, 0}));
  EXPECT_EQ(Next(Name(smuxtest::kTable, {3, 30})).error_status, MGMT_NO_SUCH_NAME);   // past the last object
  EXPECT_EQ(Next({1, 3, 6, 1, 4, 1, 32474}).error_status, MGMT_NO_SUCH_NAME);
  // A row whose get fails is genErr at that variable.
  mib.fail_gets = true;
  EXPECT_EQ(Next(smuxtest::kScalars).error_status, MGMT_GEN_ERR);
}

TEST_F(DispatchTest, AnInstanceARowLacksIsPassedOver) {
  // Rows 10 and 20 have no value: a GET answers noSuchName, a walk goes on
  // to the next row that has one, then to the next column.
  mib.rows.at(10).absent = true;
  // absent affects column 2 alone here: column 3 still shows all three rows in the walk below.
  mib.rows.at(20).absent = true;
  EXPECT_EQ(Get(Name(smuxtest::kTable, {2, 20})).error_status, MGMT_NO_SUCH_NAME);
  EXPECT_EQ(Walk(smuxtest::kScalars),
            (std::vector<std::string>{".1.0=7", ".2.0=kit", ".5.1.2.30=300", ".5.1.3.10=ten", ".5.1.3.20=twenty",
                                      ".5.1.3.30=thirty", "status 2"}));
  // With every row lacking column 2, the search has to run through the whole column and on into
  // the next within one request.
  mib.rows.at(30).absent = true;
  EXPECT_EQ(Next(Name(smuxtest::kTable, {2})).vars.at(0).name, Name(smuxtest::kTable, {3, 10}));
}

TEST_F(DispatchTest, NotAccessibleObjectsAreSkipped) {
  MibTree own;
  Dispatcher d(own);
  // Works on a copy in a tree of its own, so that the fixture's table keeps its base and its
  // columns.
  mgmt_group table = mib.table;
  table.base = {1, 3, 6, 1, 4, 1, 32473, 11, 1};
  // Placed at the front so that the sub-ids stay in ascending order, 1, 2, 3. It has a working
  // get, so only the access setting can keep it out of the answers.
  table.objects.insert(table.objects.begin(), {.subid = 1, .type = MGMT_INTEGER, .access = MGMT_NOT_ACCESSIBLE,
                                                .get = TestMib::GetValue});
  own.Add(&table, &mib);
  SnmpPdu request;
  request.tag = kTagGetNextRequest;
  request.vars = {{table.base, {}}};
  SnmpPdu answer = Response(d.Answer(request));
  // Starting at the base, column 1 with its rows is skipped and the first answer is row 10 of
  // column 2.
  EXPECT_EQ(answer.vars.at(0).name, Name(table.base, {2, 10}));
  request.tag = kTagGetRequest;
  request.vars = {{Name(table.base, {1, 10}), {}}};
  // A direct GET is refused in the same way as an object that does not exist.
  EXPECT_EQ(Response(d.Answer(request)).error_status, MGMT_NO_SUCH_NAME);
}

// The log callback receives nothing but the line, so the lines it collects have to live outside
// the test.
std::vector<std::string> g_log;
void Capture(const char* line) { g_log.emplace_back(line); }

// A GETNEXT walk can only end if names keep growing. A row function that gives a smaller index
// would send the manager back, so the dispatcher ends the column there and logs it.
TEST_F(DispatchTest, RowsThatDoNotIncreaseEndTheColumn) {
  // Rows given in the order they were made (30, 10, 20), not by index.
  static const uint32_t order[] = {30, 10, 20};
  mgmt_group table = mib.table;
  // A null index asks for the first row. Otherwise the row after the given one is stored, with 0
  // as the result, and 2 says that there is none. After 20, the last in this order, or for an
  // unknown index, the loop finds nothing and the result is 2.
  table.next = [](void*, mgmt_index* index) -> int {
    if (!index[0]) {
      index[0] = &order[0];
      return 0;
    }
    for (int i = 0; i < 2; ++i)
      if (*index[0] == order[i]) {
        index[0] = &order[i + 1];
        return 0;
      }
    return 2;
  };
  MibTree own;
  Dispatcher d(own);
  own.Add(&table, &mib);
  g_log.clear();
  mgmt_set_log(Capture);
  Oid at = smuxtest::kTable;
  std::vector<Oid> seen;
  // Two answers are expected before the walk fails. The bound keeps a walk that goes in circles
  // from running on.
  for (int i = 0; i < 10; ++i) {
    SnmpPdu request;
    request.tag = kTagGetNextRequest;
    request.vars = {{at, {}}};
    SnmpPdu answer = Response(d.Answer(request));
    if (answer.error_status != 0) break;
    at = answer.vars.at(0).name;
    seen.push_back(at);
  }
  // Taken out before the checks, so that later tests do not write into this log.
  mgmt_set_log(nullptr);
  // Each column gives its first row, then ends at the step down to 10.
  EXPECT_EQ(seen, (std::vector<Oid>{Name(smuxtest::kTable, {2, 30}), Name(smuxtest::kTable, {3, 30})}));
  // Fatal, because the next line reads the first entry.
  ASSERT_FALSE(g_log.empty());
  EXPECT_NE(g_log[0].find("row .10 comes after row .30, not above it"), std::string::npos) << g_log[0];
}

TEST_F(DispatchTest, GetNextOfARowThatCannotBeLocatedIsGenErr) {
  mgmt_group table = mib.table;
  // The table's next still names rows that locate then fails to find. This is a fault in the group
  // and not a missing instance, so it must not be passed over in silence as an absent value is.
  table.locate = [](void*, mgmt_index*, int) -> void* { return nullptr; };
  MibTree own;
  Dispatcher d(own);
  own.Add(&table, &mib);
  SnmpPdu request;
  request.tag = kTagGetNextRequest;
  request.vars = {{smuxtest::kTable, {}}};
  EXPECT_EQ(Response(d.Answer(request)).error_status, MGMT_GEN_ERR);
}

TEST_F(DispatchTest, SetChecks) {
  // A writable text with a size, for the length check.
  static std::string note;
  mgmt_group notes{{1, 3, 6, 1, 4, 1, 32473, 12},
                   {{.subid = 1, .type = MGMT_OCTETS, .access = MGMT_READ_WRITE, .min = 1, .max = 4,
                     .get = [](void*, mgmt_index*, mgmt_value* v) {
                       v->text = note;
                       return 0;
                     },
                     .set = [](void*, mgmt_index*, const mgmt_value* v) {
                       note = v->text;
                       return 0;
                     }}}};
  tree.Add(&notes, nullptr);
  const Oid level = Name(smuxtest::kScalars, {1, 0});
  const Oid value10 = Name(smuxtest::kTable, {2, 10});
  const Oid text = Name(notes.base, {1, 0});
  struct Case {
    const char* what;
    Oid name;
    mgmt_value value;
    int status;
  };
  // The level accepts 100 but neither 101 nor -1. The table's value must fit a signed 32-bit
  // integer: 2^31 is one too many, INT_MIN just fits. 13 and 99 pass those checks and are refused
  // by the object's own test, and a status that SNMPv1 does not know is sent as badValue. For
  // text, min and max bound the length, here 1 to 4. An object that cannot be written answers
  // noSuchName, not readOnly.
  const Case cases[] = {
      {"in range", level, Int(100), 0},
      {"above the range", level, Int(101), MGMT_BAD_VALUE},
      {"below the range", level, Int(-1), MGMT_BAD_VALUE},
      {"wrong type", level, Int(5, MGMT_GAUGE), MGMT_BAD_VALUE},
      {"beyond 32 bits", value10, Int(int64_t{1} << 31), MGMT_BAD_VALUE},
      {"INT_MIN", value10, Int(INT32_MIN), 0},
      {"refused by the test", value10, Int(13), MGMT_BAD_VALUE},
      {"a test status SNMPv1 lacks", value10, Int(99), MGMT_BAD_VALUE},
      {"read-only", Name(smuxtest::kScalars, {2, 0}), Str("x"), MGMT_NO_SUCH_NAME},
      {"no such row", Name(smuxtest::kTable, {2, 40}), Int(1), MGMT_NO_SUCH_NAME},
      {"no such instance", Name(smuxtest::kScalars, {1, 1}), Int(1), MGMT_NO_SUCH_NAME},
      {"no such object", Name(smuxtest::kScalars, {3, 0}), Int(1), MGMT_NO_SUCH_NAME},
      {"outside every group", {1, 3, 6, 1, 2, 1, 1, 5, 0}, Str("x"), MGMT_NO_SUCH_NAME},
      {"text in its size", text, Str("abcd"), 0},
      {"text too long", text, Str("abcde"), MGMT_BAD_VALUE},
      {"text too short", text, Str(""), MGMT_BAD_VALUE},
  };
  for (const Case& c : cases) {
    SnmpPdu answer = Set({{c.name, c.value}});
    EXPECT_EQ(answer.error_status, c.status) << c.what;
    EXPECT_EQ(answer.error_index, c.status ? 1 : 0) << c.what;
    // Drops what an accepted case left behind, so that no case carries a kept value into the next.
    dispatch.CommitOrRollback(false);
  }
  // Several cases were accepted, yet nothing may have been applied, since each one was rolled
  // back.
  EXPECT_EQ(mib.level_sets, 0);
  EXPECT_EQ(note, "");
}

TEST_F(DispatchTest, SetAppliesOnCommitOnly) {
  const Oid level = Name(smuxtest::kScalars, {1, 0});
  const Oid value20 = Name(smuxtest::kTable, {2, 20});
  SnmpPdu answer = Set({{level, Int(42)}, {value20, Int(21)}});
  EXPECT_EQ(answer.error_status, 0);
  EXPECT_EQ(answer.vars.size(), 2u);
  EXPECT_EQ(mib.level, 7);  // checked, not applied
  dispatch.CommitOrRollback(true);
  EXPECT_EQ(mib.level, 42);
  EXPECT_EQ(mib.rows.at(20).value, 21);
  dispatch.CommitOrRollback(true);  // a second SOut applies nothing again
  EXPECT_EQ(mib.level_sets, 1);
  EXPECT_EQ(mib.rows.at(20).sets, 1);

  // A rollback drops what was kept; a refused SET keeps nothing.
  Set({{level, Int(50)}});
  dispatch.CommitOrRollback(false);
  // The level alone would be accepted, but the test refuses 13 for the row. The request then
  // counts as a whole, so the 60 is not kept either, and the commit below finds nothing to apply.
  Set({{level, Int(60)}, {value20, Int(13)}});
  EXPECT_EQ(dispatch.KeptSets(), 0u);
  dispatch.CommitOrRollback(true);
  EXPECT_EQ(mib.level, 42);
  EXPECT_EQ(mib.level_sets, 1);

  // One SET per variable, as snmpd sends them, then its SOuts: all applied once.
  Set({{level, Int(1)}});
  // Does not push out the level kept by the request before it. Both wait until the first commit,
  // which applies them together, and the second commit finds nothing left.
  Set({{value20, Int(2)}});
  dispatch.CommitOrRollback(true);
  dispatch.CommitOrRollback(true);
  EXPECT_EQ(mib.level, 1);
  EXPECT_EQ(mib.rows.at(20).value, 2);
  // One set from the 42 at the start and one from the 1 here. The rolled back 50 and the refused
  // 60 never reached the MIB.
  EXPECT_EQ(mib.level_sets, 2);
}

TEST_F(DispatchTest, AFailingSetEndsTheCommitOfItsRequest) {
  mgmt_group scalars = mib.scalars;
  scalars.base = {1, 3, 6, 1, 4, 1, 32473, 13};
  // Fails only when applied, after the check step has accepted the value. This is the one point at
  // which a commit can still go wrong.
  scalars.objects[0].set = [](void*, mgmt_index*, const mgmt_value*) { return 1; };
  scalars.objects[1].access = MGMT_READ_WRITE;
  scalars.objects[1].set = TestMib::SetLevel;  // counts as a set of the level
  scalars.objects[1].type = MGMT_INTEGER;
  tree.Add(&scalars, &mib);
  Set({{Name(scalars.base, {1, 0}), Int(5)}, {Name(scalars.base, {2, 0}), Int(6)}});
  // Values are applied in the order of the request. The first one fails, so the second, whose set
  // would have raised level_sets to 1, must not be tried.
  dispatch.CommitOrRollback(true);
  EXPECT_EQ(mib.level_sets, 0);
}

TEST_F(DispatchTest, TrapVariables) {
  std::vector<VarBind> vars;
  // The trap names columns of the table, and the row is looked up when the trap is built. With row
  // 20 that gives 2.20 and 3.20, in the order of the trap's objects.
  mib.trap_row = 20;
  ASSERT_TRUE(dispatch.TrapVariables(mib.trap, vars));
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[0].name, Name(smuxtest::kTable, {2, 20}));
  EXPECT_EQ(vars[0].value.number, 200);
  EXPECT_EQ(vars[1].name, Name(smuxtest::kTable, {3, 20}));
  EXPECT_EQ(vars[1].value.text, "twenty");
  mib.trap_row = 0;  // no row: no trap
  EXPECT_FALSE(dispatch.TrapVariables(mib.trap, vars));
  mgmt_trap_def unknown = mib.trap;
  unknown.objects = {2, 7};  // an object the group lacks
  // Back to an existing row, so that the refusal below can only come from object 7.
  mib.trap_row = 20;
  EXPECT_FALSE(dispatch.TrapVariables(unknown, vars));
  // Equal in content but a different object. A group is recognised by the pointer it was added
  // with, so this copy counts as not registered.
  mgmt_group unregistered = mib.table;
  // Starts again from the good definition, which leaves the group as its only fault.
  unknown = mib.trap;
  unknown.group = &unregistered;
  EXPECT_FALSE(dispatch.TrapVariables(unknown, vars));
}

TEST(MibTree, RegistrationsAndGroupChecks) {
  TestMib mib;
  MibTree tree;
  // A tree without groups encloses nothing.
  EXPECT_FALSE(tree.Encloses(smuxtest::kTable));
  tree.Add(&mib.scalars, &mib);
  EXPECT_TRUE(tree.Encloses(smuxtest::kTable));          // below the scalars' base
  EXPECT_FALSE(tree.Encloses({1, 3, 6, 1, 4, 1, 32473}));
  // The same group again (another context) adds a handle, not its objects.
  tree.Add(&mib.scalars, nullptr);
  Dispatcher d(tree);
  SnmpPdu request;
  request.tag = kTagGetRequest;
  request.vars = {{Name(smuxtest::kScalars, {1, 0}), {}}};
  // The answer still holds the level of mib, though the second registration came with a null
  // handle.
  EXPECT_EQ(Response(d.Answer(request)).vars.at(0).value.number, 7);

  // Check returns a text that says what is wrong, and an empty one when the group can be used.
  EXPECT_EQ(MibTree::Check(mib.table), "");
  mgmt_group bad = mib.table;
  bad.base = {1};
  EXPECT_NE(MibTree::Check(bad), "");
  // Each case starts from a fresh copy, so that exactly one thing is changed and an earlier fault
  // cannot hide a check that does nothing.
  bad = mib.table;
  bad.locate = nullptr;
  EXPECT_NE(MibTree::Check(bad), "");
  bad = mib.table;
  bad.index_count = MGMT_MAX_INDEX + 1;
  EXPECT_NE(MibTree::Check(bad), "");
  bad = mib.table;
  // 120 sub-identifiers of the base, one for the column and 8 for the index make 129, one more
  // than an OID may have.
  bad.base.assign(120, 1);
  bad.index_count = 8;
  EXPECT_NE(MibTree::Check(bad), "");
  bad = mib.scalars;
  // Two objects with the same sub-id would claim the same names.
  bad.objects.push_back(bad.objects[0]);
  EXPECT_NE(MibTree::Check(bad), "");
}

}  // namespace
}  // namespace gxsmux
