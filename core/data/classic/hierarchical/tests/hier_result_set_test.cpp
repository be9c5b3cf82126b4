// Resolving and walking a tree of customers, their orders and the orders'
// items: children follow their parent's row, empty parents empty their
// subtree without running it, parent values reach the child's SQL as values.
#include "hier_test_support.h"

#include "gx/stream.h"
#include "gx/template_data.h"
#include "hier_node.h"

namespace hiertest {
namespace {

TEST_F(HierTest, ChildrenFollowTheirParentsRow) {
  GXPtr<IGXHierResultSet> rs = Run(ThreeLevels().get());
  ASSERT_TRUE(rs);
  // Customers by id: 1 Ann (orders 10, 11), 2 Bob (20), 3 O'Brien (30, 31), 5 and 42 (420).
  EXPECT_EQ(Text(rs.get(), "customers", "name"), "Ann");
  EXPECT_EQ(Text(rs.get(), "orders", "what"), "tea");
  // Items are ordered by name, so black comes first although green was inserted first. Column also
  // walks items past its last row; the next move of orders gives it fresh rows.
  EXPECT_EQ(Column(rs.get(), "items", "name"), "black,green");

  // The driver's query count only grows, so the checks below are running totals from here: 1 after
  // the move to order 11, 3 after Bob (orders and items), 5 after the return to Ann.
  const unsigned long before = Queries();
  EXPECT_EQ(rs->MoveNext("orders"), GX_OK);  // order 11: its items run again
  EXPECT_EQ(Queries() - before, 1u);
  EXPECT_EQ(Column(rs.get(), "items", "name"), "blue");

  EXPECT_EQ(rs->MoveNext("customers"), GX_OK);  // Bob: orders, and items of order 20
  EXPECT_EQ(Queries() - before, 3u);
  EXPECT_EQ(Text(rs.get(), "orders", "what"), "pot");
  EXPECT_EQ(Text(rs.get(), "items", "name"), "brown");

  EXPECT_EQ(rs->MoveTo("customers", 1), GX_OK);  // back to Ann: both levels run again
  EXPECT_EQ(Queries() - before, 5u);
  // Reading the whole column moves orders, and each such move runs items again, so this has to
  // come after the last query count.
  EXPECT_EQ(Column(rs.get(), "orders", "what"), "tea,cups");

  unsigned long row = 0, count = 0;
  // Row numbers start at 1. The five customers are Ann, Bob and O'Brien plus the two that the
  // fixture adds.
  EXPECT_EQ(rs->GetRowNumber("customers", &row), GX_OK);
  EXPECT_EQ(rs->Count("customers", &count), GX_OK);
  EXPECT_EQ(row, 1u);
  EXPECT_EQ(count, 5u);
}

TEST_F(HierTest, AParentWithoutRowsEmptiesItsSubtreeWithoutRunningIt) {
  const unsigned long before = Queries();
  GXPtr<IGXHierResultSet> rs = Run(ThreeLevels("id = 999").get());
  ASSERT_TRUE(rs);
  // Only the customers query runs. With no parent row there are no values for the join of orders,
  // and so none for items either.
  EXPECT_EQ(Queries() - before, 1u);
  for (const char* node : {"customers", "orders", "items"}) {
    GXPtr<IGXTemplateData> data;
    ASSERT_EQ(rs->QueryInterface(IID_IGXTemplateData, data.put_void()), GX_OK);
    char empty = 0;
    EXPECT_EQ(data->IsEmpty(node, &empty), GX_OK);
    EXPECT_EQ(empty, 1) << node;
    // Text gives the code in angle brackets when a read fails, so this checks that reading an
    // empty node answers GXE_CF_FAIL and not an empty value.
    EXPECT_EQ(Text(rs.get(), node, "id"), "<" + std::to_string(GXE_CF_FAIL) + ">") << node;
  }
}

TEST_F(HierTest, PastTheLastRowAndOnTheRoot) {
  GXPtr<IGXHierResultSet> rs = Run(ThreeLevels("id = 1").get());
  ASSERT_TRUE(rs);
  GXPtr<IGXTemplateData> data;
  ASSERT_EQ(rs->QueryInterface(IID_IGXTemplateData, data.put_void()), GX_OK);
  // Ann is the only row. Moving past her empties the children, since they have no parent row to
  // follow, while customers itself does not count as empty.
  EXPECT_EQ(rs->MoveNext("customers"), GX_DA_NOMOREROWS);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  char empty = 1;
  EXPECT_EQ(data->IsEmpty("customers", &empty), GX_OK);
  EXPECT_EQ(empty, 0);  // its result set stays attached
  for (const char* node : {"orders", "items"}) {
    EXPECT_EQ(data->IsEmpty(node, &empty), GX_OK);
    EXPECT_EQ(empty, 1) << node;
    char value[16];
    EXPECT_EQ(rs->GetValue(node, "id", value, sizeof value), GXE_CF_FAIL) << node;
  }

  // A fresh run is needed because the first one already stands past its last customer.
  GXPtr<IGXHierResultSet> again = Run(ThreeLevels("id = 1").get());
  // An empty name means the root, unlike a null name, which is refused and logged. The call
  // reports failure and still has an effect: all three nodes lose their result sets.
  EXPECT_EQ(again->MoveNext(""), GXE_CF_FAIL);  // the root: everything below it empties
  for (const char* node : {"customers", "orders", "items"}) {
    GXPtr<IGXResultSet> nodeRS;
    EXPECT_EQ(again->GetResultSet(node, nodeRS.put()), GX_OK);
    EXPECT_FALSE(nodeRS) << node;
  }
  EXPECT_EQ(again->MoveNext(nullptr), GXE_CF_POINTER);
  EXPECT_EQ(Logged(GXM_DP_NONODENAME), 1u);
  EXPECT_EQ(again->MoveNext("nobody"), GXE_CF_FAIL);
}

TEST_F(HierTest, TypedReadsLeaveTheOutputAloneForOtherTypes) {
  GXPtr<IGXHierResultSet> rs = Run(ThreeLevels().get());
  ASSERT_TRUE(rs);
  // Each output starts with a value that no row holds (77, -1, "keep"). A read of the wrong type
  // answers GX_OK without writing, so the return code alone does not tell a caller whether it got
  // a value.
  unsigned long number = 77;
  EXPECT_EQ(rs->GetValueInt("customers", "name", &number), GX_OK);
  EXPECT_EQ(number, 77u);
  EXPECT_EQ(rs->GetValueInt("customers", "id", &number), GX_OK);
  EXPECT_EQ(number, 1u);
  double balance = -1;
  // An integer column is not converted to double: id is 1, yet balance stays -1.
  EXPECT_EQ(rs->GetValueDouble("customers", "id", &balance), GX_OK);
  EXPECT_EQ(balance, -1);
  EXPECT_EQ(rs->GetValueDouble("customers", "balance", &balance), GX_OK);
  EXPECT_EQ(balance, 10.5);
  char text[8] = "keep";
  EXPECT_EQ(rs->GetValueString("customers", "id", text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "keep");
  // Three bytes hold two characters and the terminator, so "Ann" is cut to "An", and the cut is
  // not reported as an error.
  char small[3];
  EXPECT_EQ(rs->GetValueString("customers", "name", small, sizeof small), GX_OK);
  EXPECT_STREQ(small, "An");
  EXPECT_EQ(rs->GetValueInt("customers", "id", nullptr), GXE_CF_FAIL);
}

TEST_F(HierTest, TheTemplateDataReadsNodeDotColumn) {
  GXPtr<IGXHierResultSet> rs = Run(ThreeLevels().get());
  GXPtr<IGXTemplateData> data;
  ASSERT_EQ(rs->QueryInterface(IID_IGXTemplateData, data.put_void()), GX_OK);
  GXPtr<IGXBuffer> value;
  EXPECT_EQ(data->GetValue("customers.name", value.put()), GX_OK);
  ASSERT_TRUE(value);
  EXPECT_STREQ(reinterpret_cast<const char*>(value->GetAddress()), "Ann");
  // The name is split into node and column at the dot, so a name without one fails. It does not
  // log GXM_DP_TDNONAME: the count of 1 below comes from the empty name.
  EXPECT_EQ(data->GetValue("name", value.put()), GXE_CF_FAIL);
  EXPECT_EQ(data->GetValue("", value.put()), GXE_CF_POINTER);
  EXPECT_EQ(data->GetValue("customers.name", nullptr), GXE_CF_POINTER);
  EXPECT_EQ(Logged(GXM_DP_TDNONAME), 1u);
  EXPECT_EQ(Logged(GXM_DP_TDVALUENOOUT), 1u);
  // The face is the result set's.
  GXPtr<IGXHierResultSet> back;
  EXPECT_EQ(data->QueryInterface(IID_IGXHierResultSet, back.put_void()), GX_OK);
  // Both interfaces must lead back to the same object, so asking the template data for the result
  // set gives the pointer it was obtained from.
  EXPECT_EQ(back.get(), rs.get());
}

// Parent values are values: a text value is a literal whatever it holds, and
// a number column gives only numbers.
TEST_F(HierTest, ParentValuesReachTheChildAsValues) {
  // In the first case customer 42 turns the join into "cust_id = 42", which finds order 420,
  // "milk". For O'Brien the literal becomes 'O''Brien', which finds order 30 but not 31. Written
  // without quotes, the name "1 OR 1=1" would become part of the condition and match every order.
  struct Case {
    const char* customer;   // condition of the parent query
    const char* join;       // condition of the child
    const char* expected;   // the child's "what" column over its rows, "-" for an empty node
  } cases[] = {
      {"id = 42", "orders.cust_id = customers.id", "milk"},
      {"id = 3", "orders.cust_name = customers.name", "jam"},            // O'Brien, not O'Brien x
      {"id = 3", "orders.cust_name = 'customers.name'", "jam"},          // quoted by the condition
      {"id = 5", "orders.cust_name = customers.name", "-"},              // '1 OR 1=1' stays a literal
      {"id = 1", "orders.cust_id != customers.id", "-"},                  // "!" of its own: no substitution
      {"id = 1", "orders.cust_id = customers.name", "-"},                 // 'Ann' matches no number
      {"id = 1", "orders.cust_id = customers.nosuch", "-"},               // no such column
  };
  for (const Case& c : cases) {
    GXPtr<IGXHierQuery> hq = NewHierQuery();
    ASSERT_EQ(hq->AddQuery(Table("customers", c.customer).get(), conn.get(), "customers", nullptr, nullptr), GX_OK);
    ASSERT_EQ(hq->AddQuery(Table("orders", nullptr, "id").get(), conn.get(), "orders", "customers", c.join), GX_OK);
    GXPtr<IGXHierResultSet> rs = Run(hq.get());
    ASSERT_TRUE(rs);
    // Column gives "-" when the node has no result set. A join that ran and found nothing, such as
    // cust_id = 'Ann', looks the same here as one that could not be built.
    EXPECT_EQ(Column(rs.get(), "orders", "what"), c.expected) << c.customer << " / " << c.join;
  }
}

TEST_F(HierTest, TheJoinTextFollowsTheQuerysOwnJoinAndFitsItsLimit) {
  GXPtr<IGXQuery> parent = Table("customers", "id = 42");
  GXPtr<IGXResultSet> parentRS;
  // Gives the join a real parent row to read: id 42 and name Dora. The id is written bare and the
  // name as a quoted literal.
  ASSERT_EQ(conn->ExecuteQuery(0, parent.get(), nullptr, nullptr, parentRS.put()), GX_OK);
  // The query's own join comes first, then AND and the condition. With 42 filled in, the two
  // padded conditions come to 17 + 500 + 5 = 522 and 17 + 460 + 5 = 482 bytes: the first is
  // refused, the second fits.
  struct Case {
    const char* ownJoin;
    std::string condition;
    HRESULT result;
    const char* clause;
  } cases[] = {
      {nullptr, "orders.cust_id = customers.id", GX_OK, "cust_id = 42"},
      {"what <> 'x'", "orders.cust_id = customers.id", GX_OK, "what <> 'x' AND cust_id = 42"},
      {nullptr, "orders.cust_id=customers.id AND orders.cust_name=customers.name", GX_OK,
       "cust_id=42 AND cust_name='Dora'"},
      {nullptr, "orders.cust_id = customers.id AND " + std::string(500, ' ') + "1 = 1", GXE_CF_FAIL, ""},
      {nullptr, "orders.cust_id = customers.id AND " + std::string(460, ' ') + "1 = 1", GX_OK, nullptr},
  };
  for (const Case& c : cases) {
    GXPtr<IGXQuery> child = Table("orders");
    if (c.ownJoin) child->SetJoin(c.ownJoin);
    // The nodes are built by hand, outside any tree, so that JoinClause can be called alone.
    // parentNode is declared first and so is released after the child that was given its pointer.
    GXPtr<GXHierQueryRS> parentNode = GXPtr<GXHierQueryRS>::Adopt(
        new GXHierQueryRS(datap.get(), "customers", "", Table("customers"), conn.get(), nullptr, nullptr));
    GXPtr<GXHierQueryRS> node = GXPtr<GXHierQueryRS>::Adopt(
        new GXHierQueryRS(datap.get(), "orders", c.condition, child, conn.get(), parentNode.get(), nullptr));
    // Old content must not survive: a good call replaces it and a refused one leaves the string
    // empty. A null `clause` in the table means that only the result and the length are checked.
    std::string clause = "junk";
    EXPECT_EQ(node->JoinClause(parentRS.get(), clause), c.result) << c.condition;
    if (c.clause) {
      EXPECT_EQ(clause, c.clause);
    }
    EXPECT_LE(clause.size(), GX_HIER_JOIN_MAX);
  }
}

TEST_F(HierTest, ANestedTileTemplateWalksTheTree) {
  // The fixture does not load the template module. It has to be loaded and initialised in the same
  // context before the evaluator can be looked up there by name; TearDown uninitialises it.
  templates = LoadModule(GX_TEMPLATES_LIBRARY, CLSID_GXModuleTemplate_Basic);
  ASSERT_TRUE(templates);
  templates->Init(context.get());
  GXPtr<IGXEvalTemplate> eval;
  ASSERT_EQ(GXContextGetObject(context.get(), GX_EVAL_TEMPLATE_NAME, IID_IGXEvalTemplate, eval.put_void()), GX_OK);

  GXPtr<IGXHierResultSet> rs = Run(ThreeLevels("id <= 2").get());
  GXPtr<IGXTemplateData> data;
  ASSERT_EQ(rs->QueryInterface(IID_IGXTemplateData, data.put_void()), GX_OK);
  // The tiles are nested like the nodes, so each step of an outer tile must give the inner one new
  // rows. The blank that opens the orders tile is part of its body, which is why it precedes every
  // order: "Ann:" is followed by " tea(...)" and then " cups(...)".
  const std::string text =
      "<ul><gx type=tile id=customers><li><gx type=cell id=customers.name></gx>:"
      "<gx type=tile id=orders> <gx type=cell id=orders.what></gx>("
      "<gx type=tile id=items><gx type=cell id=items.name></gx>;</gx>)</gx></li></gx></ul>";
  auto* bytes = new unsigned char[text.size() + 1];
  std::memcpy(bytes, text.data(), text.size());
  GXPtr<IGXStreamBuffer> out = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  ASSERT_EQ(eval->EvalTemplateBuffer(bytes, text.size(), data.get(), nullptr, out.get(), nullptr), GX_OK);
  unsigned long size = 0, read = 0;
  out->GetSize(&size);
  // The string gets its full size first, since Read writes straight into its characters.
  std::string html(size, '\0');
  out->Read(0, reinterpret_cast<uint8_t*>(html.data()), size, &read);
  EXPECT_EQ(html, "<ul><li>Ann: tea(black;green;) cups(blue;)</li><li>Bob: pot(brown;)</li></ul>");
}

}  // namespace
}  // namespace hiertest
