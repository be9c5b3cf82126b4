// Sequences drawn from DUAL, the dictionary views over the database's
// schema, and triggers switched off and on.
#include "oci_test_support.h"

using namespace oci_test;

namespace {

// Runs DDL through s.run, which gives the positive error code or 0, and reads the outcome back
// through s.value, the first column of the first row as text or "<code>" on failure. Sequences,
// dictionary views and triggers are thus checked by what a later statement sees. Tests on state
// shared between logons open a second Session on the same database. s.value returns a single
// field, so longer results are packed into one text with group_concat.
class Schema : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(s.result(), 0); }
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Schema, SequencesCountFromTheirStartAndKeepCurrvalPerLogon) {
  // Draws run through the test as 10, 15, 20 (by the other logon) and 25 (by the INSERT), so an
  // added NEXTVAL shifts each later number.
  ASSERT_EQ(s.run("CREATE SEQUENCE orders_seq START WITH 10 INCREMENT BY 5 NOCACHE"), 0);
  EXPECT_EQ(s.value("SELECT orders_seq.CURRVAL FROM DUAL"), "<8002>");  // nothing drawn yet
  EXPECT_NE(s.error(8002).find("ORDERS_SEQ.CURRVAL is not yet defined"), std::string::npos);
  EXPECT_EQ(s.value("SELECT orders_seq.NEXTVAL FROM DUAL"), "10");
  EXPECT_EQ(s.value("SELECT ORDERS_SEQ.nextval FROM dual"), "15");
  EXPECT_EQ(s.value("SELECT scott.orders_seq.CURRVAL FROM DUAL"), "15");  // owner prefix
  // The owner prefix is checked, not dropped: under another owner the sequence does not exist.
  EXPECT_EQ(s.value("SELECT adams.orders_seq.NEXTVAL FROM DUAL"), "<2289>");
  Session other;
  // The other logon has drawn nothing itself, so CURRVAL is undefined for it although the sequence
  // stands at 15.
  EXPECT_EQ(other.value("SELECT orders_seq.CURRVAL FROM DUAL"), "<8002>");
  EXPECT_EQ(other.value("SELECT orders_seq.NEXTVAL FROM DUAL"), "20");
  // Still this logon's own last number, not the 20 drawn by the other.
  EXPECT_EQ(s.value("SELECT orders_seq.CURRVAL FROM DUAL"), "15");
  ASSERT_EQ(s.run("CREATE TABLE orders (id NUMBER)"), 0);
  // NEXTVAL works outside a query on DUAL as well.
  ASSERT_EQ(s.run("INSERT INTO orders VALUES (orders_seq.NEXTVAL)"), 0);
  EXPECT_EQ(s.value("SELECT id FROM orders"), "25");
  // The minimum is 1 by default and does not follow START WITH 10.
  EXPECT_EQ(s.value("SELECT MIN_VALUE || ',' || INCREMENT_BY || ',' || SEQUENCE_OWNER FROM ALL_SEQUENCES "
                    "WHERE SEQUENCE_NAME = 'ORDERS_SEQ'"),
            "1,5,SCOTT");
  EXPECT_EQ(s.run("CREATE SEQUENCE orders_seq"), 955);
  // Sequences and tables share one set of names.
  EXPECT_EQ(s.run("CREATE SEQUENCE orders"), 955);  // a table's name
  EXPECT_EQ(s.run("DROP SEQUENCE orders_seq"), 0);
  EXPECT_EQ(s.value("SELECT orders_seq.NEXTVAL FROM DUAL"), "<2289>");
  EXPECT_EQ(s.run("DROP SEQUENCE orders_seq"), 2289);
}

TEST_F(Schema, ASequenceQueryHoldsNoLockOnceItsRowIsOut) {
  ASSERT_EQ(s.run("CREATE SEQUENCE ids"), 0);
  ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER)"), 0);
  // Stays open to the end of the test. An s.value call would close its cursor and hide a lock that
  // is still held.
  Cursor next(s);
  int32_t id = 0;
  ASSERT_EQ(next.parse("SELECT ids.NEXTVAL FROM DUAL"), 0);
  ASSERT_EQ(odefin(&next.cda, 1, &id, 4, 3, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
  ASSERT_EQ(oexfet(&next.cda, 1, 0, 0), 0);  // neither exact nor cancelled: the cursor stays as it is
  EXPECT_EQ(id, 1);
  Session other;
  EXPECT_EQ(other.run("INSERT INTO t VALUES (1)"), 0);  // would wait out the busy timeout under a held lock
  // The number drawn by the open query is already visible to the other logon, so this one gets 2.
  EXPECT_EQ(other.value("SELECT ids.NEXTVAL FROM DUAL"), "2");
  // The end of the query is reported on this fetch, and no second number is drawn into id.
  EXPECT_EQ(ofen(&next.cda, 1), -1403);
}

TEST_F(Schema, SequenceLimitsCycleOrStop) {
  ASSERT_EQ(s.run("CREATE SEQUENCE c START WITH 2 MAXVALUE 3 MINVALUE 1 CYCLE"), 0);
  ASSERT_EQ(s.run("CREATE SEQUENCE n INCREMENT BY -1 START WITH 1 MAXVALUE 1 MINVALUE 0"), 0);
  // After 3 the cycle goes on from MINVALUE 1, not from START WITH 2.
  const char* c_values[] = {"2", "3", "1", "2"};
  for (const char* v : c_values) EXPECT_EQ(s.value("SELECT c.NEXTVAL FROM DUAL"), v);
  EXPECT_EQ(s.value("SELECT n.NEXTVAL FROM DUAL"), "1");
  EXPECT_EQ(s.value("SELECT n.NEXTVAL FROM DUAL"), "0");
  // Counting down without CYCLE, the next number would be -1, below MINVALUE 0.
  EXPECT_EQ(s.value("SELECT n.NEXTVAL FROM DUAL"), "<8004>");
  // A step of 0 and a start above the maximum are refused when the sequence is created. Neither
  // leaves a sequence behind, so the name serves twice.
  EXPECT_EQ(s.run("CREATE SEQUENCE bad INCREMENT BY 0"), 900);
  EXPECT_EQ(s.run("CREATE SEQUENCE bad START WITH 5 MAXVALUE 3"), 900);
}

TEST_F(Schema, DictionaryViewsFollowTheSchema) {
  ASSERT_EQ(s.run("CREATE TABLE items (id NUMBER(10) NOT NULL, label VARCHAR2(30), price NUMBER(8,2), "
                  "added DATE, body LONG)"),
            0);
  ASSERT_EQ(s.run("CREATE VIEW cheap AS SELECT id FROM items WHERE price < 10"), 0);
  ASSERT_EQ(s.run("CREATE TABLE audit (id NUMBER)"), 0);
  // The trigger is written with Oracle's :new, which SQLite would not take as it stands. The count
  // in audit further down shows that it fires.
  ASSERT_EQ(s.run("CREATE TRIGGER items_audit AFTER INSERT ON items FOR EACH ROW "
                  "BEGIN INSERT INTO audit VALUES (:new.id); END;"),
            0);
  EXPECT_EQ(s.value("SELECT object_type FROM all_objects WHERE UPPER(object_name) = UPPER('items')"), "TABLE");
  EXPECT_EQ(s.value("SELECT object_type FROM all_objects WHERE UPPER(object_name) = UPPER('cheap')"), "VIEW");
  // The library keeps tables of its own in the same file, such as gxoci_users, and these must stay
  // out of the views, as must SQLite's.
  EXPECT_EQ(s.value("SELECT count(*) FROM all_objects WHERE object_name LIKE 'GXOCI%' OR object_name LIKE 'SQLITE%'"),
            "0");
  // The inner query sorts before group_concat joins the names. The view cheap is not among the
  // tables.
  EXPECT_EQ(s.value("SELECT group_concat(table_name, ',') FROM (SELECT table_name FROM all_tables "
                    "WHERE owner LIKE 'SCOTT' ORDER BY 1)"),
            "AUDIT,ITEMS");
  // ifnull is needed because || with a null gives null, and group_concat would then leave the
  // column out. NUMBER(10) comes out as 22:10:0, its scale being 0 and not null; LABEL has neither
  // precision nor scale.
  EXPECT_EQ(s.value("SELECT group_concat(column_name || ':' || data_type || ':' || data_length || ':' || "
                    "ifnull(data_precision, '-') || ':' || ifnull(data_scale, '-') || ':' || nullable, ' ') "
                    "FROM (SELECT * FROM all_tab_columns WHERE table_name = 'ITEMS' ORDER BY column_id)"),
            "ID:NUMBER:22:10:0:N LABEL:VARCHAR2:30:-:-:Y PRICE:NUMBER:22:8:2:Y ADDED:DATE:7:-:-:Y BODY:LONG:0:-:-:Y");
  EXPECT_EQ(s.value("SELECT table_name || ' ' || status FROM all_triggers WHERE UPPER(trigger_name) = "
                    "UPPER('items_audit')"),
            "ITEMS ENABLED");
  // a LONG column keeps text that looks like a number as written
  ASSERT_EQ(s.run("INSERT INTO items (id, body) VALUES (1, '007')"), 0);
  EXPECT_EQ(s.value("SELECT body FROM items"), "007");
  EXPECT_EQ(s.value("SELECT id FROM audit"), "1");
  EXPECT_EQ(s.run("SELECT * FROM missing_table"), 942);
}

TEST_F(Schema, TriggersCanBeDisabledAndEnabled) {
  ASSERT_EQ(s.run("CREATE TABLE t (id NUMBER)"), 0);
  ASSERT_EQ(s.run("CREATE TABLE log (id NUMBER)"), 0);
  ASSERT_EQ(s.run("CREATE TRIGGER t_log AFTER INSERT ON t BEGIN INSERT INTO log VALUES (NEW.id); END"), 0);
  // Asks the view anew at each call, so it can be used after every change.
  auto status = [&] { return s.value("SELECT status FROM all_triggers WHERE trigger_name = 'T_LOG'"); };
  ASSERT_EQ(s.run("ALTER TRIGGER t_log DISABLE"), 0);
  EXPECT_EQ(status(), "DISABLED");
  // Goes in while the trigger is off and must not reach log, not even once the trigger is on
  // again.
  ASSERT_EQ(s.run("INSERT INTO t VALUES (1)"), 0);
  ASSERT_EQ(s.run("ALTER TABLE t ENABLE ALL TRIGGERS"), 0);
  EXPECT_EQ(status(), "ENABLED");
  ASSERT_EQ(s.run("INSERT INTO t VALUES (2)"), 0);
  ASSERT_EQ(s.run("ALTER TRIGGER t_log ENABLE"), 0);  // already enabled
  // Just the row inserted after the trigger was enabled was logged.
  EXPECT_EQ(s.value("SELECT group_concat(id) FROM log"), "2");
  ASSERT_EQ(s.run("ALTER TABLE t DISABLE ALL TRIGGERS"), 0);
  ASSERT_EQ(s.run("DROP TRIGGER t_log"), 0);  // a disabled trigger drops too
  EXPECT_EQ(s.value("SELECT count(*) FROM all_triggers"), "0");
  // An unknown trigger answers 4080, an unknown table 942.
  EXPECT_EQ(s.run("ALTER TRIGGER t_log ENABLE"), 4080);
  EXPECT_EQ(s.run("ALTER TABLE missing_table DISABLE ALL TRIGGERS"), 942);
  // OR REPLACE has to work both when the view does not exist and, on the next line, when it does.
  ASSERT_EQ(s.run("CREATE OR REPLACE VIEW v AS SELECT 1 AS one FROM DUAL"), 0);
  ASSERT_EQ(s.run("CREATE OR REPLACE VIEW v AS SELECT 2 AS one FROM DUAL"), 0);
  EXPECT_EQ(s.value("SELECT one FROM v"), "2");
}
