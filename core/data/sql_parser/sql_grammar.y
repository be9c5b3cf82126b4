/* The grammar of the portable SQL dialect. The parse builds nothing: it only
   decides whether a statement is accepted and counts the outer-join markers
   of each kind, which pick the rewrites. The parser is pure (its state lives
   in the caller's SqlParse), so any number of threads parse at once; its
   stacks hold at most 500 entries, so nesting cannot drive it deep. */
%require "3.8"
%define api.pure full
%define api.prefix {gxsql_}
%define api.token.prefix {TOK_}
%define api.value.type {int}
%param {gx::sqlparse::SqlParse& parse}

%code requires {
namespace gx::sqlparse { struct SqlParse; }
}

%code {
#include "sql_parse.h"

#define YYINITDEPTH 500
#define YYMAXDEPTH 500

static int gxsql_lex(GXSQL_STYPE* value, gx::sqlparse::SqlParse& parse) {
  *value = 0;
  return parse.scanner.Next();
}

/* A refused statement is passed on unchanged; there is nothing to report. */
static void gxsql_error(gx::sqlparse::SqlParse&, const char*) {}
}

%token DOT COMMA LPAREN RPAREN SEMI SQUOTE EQ NE LT GT LE GE ADD SUB MUL DIV
%token IDENTIFIER INTEGER_CONST REAL_CONST STRING_CONST
%token ALL AND ANY AS ASC AUTHORIZATION BETWEEN BY CHAR CHECK CLOSE COMMIT COBOL
%token CREATE CURRENT CURSOR DECIMAL DECLARE DELETE DESC DISTINCT ESCAPE EXISTS
%token FETCH FOR FORTRAN FROM GRANT GROUP HAVING IN INDICATOR INSERT INTO IS
%token LANGUAGE LIKE MODULE NOT NULL OF ON OPEN OPTION OR ORDER PASCAL PL1
%token PRIVILEGES PROCEDURE PUBLIC ROLLBACK SCHEMA SELECT SET SOME SQLCODE TABLE
%token TO VALUES VIEW UNION UNIQUE UPDATE USER WHERE WITH WORK AVG MAX MIN SUM
%token COUNT INTEGER REAL STRING DEFAULT REPLACE FORCE NOFORCE CONSTRAINT ALTER
%token EXECUTE INDEX REFERENCES BODY END EXCEPTION EXCEPTIONS RETURN FUNCTION
%token USING ENABLE DISABLE PRIMARY KEY FOREIGN CASCADE CLUSTER TRIGGERS PCTFREE
%token PCTUSED INITRANS MAXTRANS TABLESPACE STORAGE INITIAL NEXT MINEXTENTS
%token MAXEXTENTS PCTINCREASE OPTIMAL FREELIST FREELISTS GROUPS VARCHAR2 NUMBER
%token LONG DATE RAW ROWID MLSLABEL CHARACTER VARYING NUMERIC DEC INT SMALLINT
%token FLOAT DOUBLE PRECISION VARCHAR PACKAGE BEGIN
/* Never produced by the scanner. */
%token NEG POS K M

%left UNION
%left OR
%left AND
%right NOT
%nonassoc EQ NE LT GT LE GE
%left ADD SUB
%left MUL DIV

/* Shift/reduce conflicts, all resolved by shifting:
   - a column followed by NOT: "a NOT LIKE" shifts, so "a NOT BETWEEN" and
     "a NOT IN" are refused after a plain column (two states);
   - ORDER BY after a cursor's query belongs to the query;
   - DISABLE after an ENABLE clause is that clause's constraint parameter
     (three states);
   - a "(" after INSERT, UPDATE or REFERENCES in a grant is their column list
     (three states), and a "(" after REFERENCES in a table constraint before
     the column list is the referenced columns. */
%expect 9

%%

sql_prog: schema | module | package | statement | queryspec ;

/* Schemas, tables, views, grants. */
schema: CREATE SCHEMA AUTHORIZATION IDENTIFIER schemaelements ;
schemaelements: %empty | schemaelements schemaelement ;
schemaelement:
    CREATE TABLE object_name opt_table_constraint LPAREN basetableelements RPAREN opt_table_clauses
  | view
  | privilege ;
basetableelements: basetableelement | basetableelements COMMA basetableelement ;
basetableelement: table_constraint | column ;
column: IDENTIFIER type opt_default opt_column_constraint ;
opt_default: %empty | DEFAULT expr ;
opt_column_constraint: %empty | column_constraint ;
opt_table_constraint: %empty | table_constraint ;

opt_table_clauses: %empty | table_clauses ;
table_clauses:
    cluster_space_list
  | cluster_space_list enable_disable_list
  | cluster_space_list enable_disable_list as_query
  | cluster_space_list as_query
  | enable_disable_list
  | enable_disable_list as_query
  | as_query ;

view: CREATE VIEW opt_view_option object_name opt_identifiers as_query opt_check_option ;
opt_view_option: %empty | OR REPLACE | OR REPLACE FORCE | OR REPLACE NOFORCE | FORCE | NOFORCE ;
opt_check_option: %empty | WITH CHECK OPTION | WITH CHECK OPTION CONSTRAINT IDENTIFIER ;

privilege: GRANT privileges opt_identifiers ON object_name TO grantee_list opt_grant_option ;
privileges: ALL PRIVILEGES | ALL | operations ;
operations: operation | operations COMMA operation ;
operation:
    SELECT | INSERT opt_identifiers | DELETE | UPDATE opt_identifiers
  | ALTER | EXECUTE | INDEX | REFERENCES opt_identifiers ;
grantee_list: grantee | grantee_list grantee | grantee_list COMMA grantee ;
grantee: PUBLIC | IDENTIFIER ;
opt_grant_option: %empty | WITH GRANT OPTION ;

/* Packages. */
package:
    CREATE PACKAGE object_name is_as plsql_specs END object_name
  | CREATE OR REPLACE PACKAGE object_name is_as plsql_spec END object_name
  | CREATE PACKAGE BODY object_name is_as plsql_bodies END object_name
  | CREATE OR REPLACE PACKAGE BODY object_name is_as plsql_body END object_name ;
is_as: IS | AS ;
plsql_specs: plsql_spec | plsql_specs plsql_spec ;
plsql_spec:
    PROCEDURE IDENTIFIER LPAREN parameter_list RPAREN SEMI
  | FUNCTION IDENTIFIER LPAREN parameter_list RPAREN RETURN type SEMI
  | IDENTIFIER EXCEPTION SEMI ;
plsql_bodies: plsql_body | plsql_bodies plsql_body ;
plsql_body:
    IDENTIFIER type SEMI
  | FUNCTION IDENTIFIER LPAREN parameter_list RPAREN RETURN type is_as plsql_block
  | PROCEDURE IDENTIFIER LPAREN parameter_list RPAREN is_as plsql_block ;
plsql_block: BEGIN statements END SEMI ;

/* Modules. */
module: MODULE opt_identifier LANGUAGE language opt_cursor PROCEDURE IDENTIFIER parameter_list SEMI statements SEMI ;
opt_identifier: %empty | IDENTIFIER ;
language: COBOL | FORTRAN | PASCAL | PL1 ;
opt_cursor: %empty | cursor ;
cursor:
    DECLARE IDENTIFIER CURSOR FOR queryexpr
  | DECLARE IDENTIFIER CURSOR FOR queryexpr ORDER BY orderspecs ;
parameter_list: parameter | parameter_list parameter ;
parameter: IDENTIFIER type | SQLCODE ;

/* Statements. */
statements: statement | statements statement ;
statement:
    OPEN IDENTIFIER
  | CLOSE IDENTIFIER
  | FETCH IDENTIFIER INTO pathvars
  | COMMIT WORK
  | ROLLBACK WORK
  | delete_stmt
  | insert_stmt
  | select_stmt
  | update_stmt ;
delete_stmt:
    DELETE FROM object_name WHERE CURRENT OF IDENTIFIER
  | DELETE FROM object_name WHERE cond ;
insert_stmt:
    INSERT INTO object_name opt_identifiers VALUES LPAREN atomnulls RPAREN
  | INSERT INTO object_name opt_identifiers queryspec ;
atomnulls: atomnull | atomnulls COMMA atomnull ;
atomnull: atom | NULL ;
select_stmt: SELECT opt_distinct selection INTO pathvars tableexpr ;
update_stmt:
    UPDATE object_name SET assignments
  | UPDATE object_name SET assignments WHERE CURRENT OF IDENTIFIER
  | UPDATE object_name SET assignments WHERE cond ;
assignments: assignment | assignments COMMA assignment ;
assignment: IDENTIFIER EQ expr | IDENTIFIER EQ NULL ;

/* Queries. */
queryexpr:
    queryspec
  | queryexpr UNION queryexpr
  | queryexpr UNION ALL queryexpr %prec UNION
  | LPAREN queryexpr RPAREN ;
queryspec: SELECT opt_distinct selection tableexpr ;
opt_distinct: %empty | DISTINCT | ALL ;
selection: MUL | select_items ;
select_items: select_item | select_items COMMA select_item ;
select_item: expr | expr AS IDENTIFIER ;
tableexpr: FROM table_ranges opt_where opt_group_by opt_order_by opt_having ;
table_ranges: table_range | table_ranges COMMA table_range ;
table_range: object_name | object_name IDENTIFIER ;
object_name: IDENTIFIER | IDENTIFIER DOT IDENTIFIER ;
opt_where: %empty | WHERE cond ;
opt_group_by: %empty | GROUP BY pathvars ;
opt_order_by: %empty | ORDER BY orderspecs ;
opt_having: %empty | HAVING cond ;
orderspecs: orderspec | orderspecs COMMA orderspec ;
orderspec: INTEGER opt_direction | pathvar opt_direction ;
opt_direction: %empty | ASC | DESC ;
subquery: LPAREN SELECT opt_distinct selection tableexpr RPAREN ;
as_query: AS subquery ;

/* Constraints. */
column_constraint:
    CONSTRAINT IDENTIFIER column_condition constraint_params
  | column_condition
  | column_condition constraint_params ;
table_constraint:
    CONSTRAINT IDENTIFIER table_condition constraint_params
  | table_condition
  | table_condition constraint_params ;
column_condition:
    NULL
  | NOT NULL
  | UNIQUE
  | PRIMARY KEY
  | REFERENCES object_name opt_referenced_column opt_on_delete
  | CHECK LPAREN cond RPAREN ;
opt_referenced_column: %empty | LPAREN column RPAREN ;
opt_on_delete: %empty | ON DELETE CASCADE ;
table_condition:
    UNIQUE LPAREN identifier_list RPAREN
  | PRIMARY KEY LPAREN identifier_list RPAREN
  | FOREIGN KEY LPAREN identifier_list RPAREN REFERENCES object_name opt_identifiers opt_on_delete
  | CHECK LPAREN cond RPAREN ;
constraint_params:
    USING INDEX space_clauses_1
  | USING INDEX space_clauses_1 EXCEPTIONS INTO object_name
  | EXCEPTIONS INTO object_name
  | DISABLE ;
opt_constraint_params: %empty | constraint_params ;

/* Storage and enabling clauses of a table. */
cluster_space_list: space_clauses_2 | CLUSTER IDENTIFIER LPAREN identifier_list RPAREN ;
enable_disable_list: enable_disable | enable_disable_list enable_disable ;
enable_disable: ENABLE enable_clause | DISABLE disable_clause ;
enable_clause:
    UNIQUE LPAREN identifier_list RPAREN opt_constraint_params
  | PRIMARY KEY opt_constraint_params
  | CONSTRAINT IDENTIFIER opt_constraint_params
  | ALL TRIGGERS ;
disable_clause:
    UNIQUE LPAREN identifier_list RPAREN opt_cascade
  | PRIMARY KEY opt_cascade
  | CONSTRAINT IDENTIFIER opt_cascade
  | ALL TRIGGERS ;
opt_cascade: %empty | CASCADE ;
space_clauses_1: space_clause_1 | space_clauses_1 space_clause_1 ;
space_clause_1:
    PCTFREE INTEGER_CONST
  | INITRANS INTEGER_CONST
  | MAXTRANS INTEGER_CONST
  | TABLESPACE IDENTIFIER
  | STORAGE LPAREN storage_clauses RPAREN ;
space_clauses_2: space_clause_2 | space_clauses_2 space_clause_2 ;
space_clause_2:
    PCTFREE INTEGER_CONST
  | INITRANS INTEGER_CONST
  | MAXTRANS INTEGER_CONST
  | TABLESPACE IDENTIFIER
  | STORAGE LPAREN storage_clauses RPAREN
  | PCTUSED INTEGER_CONST ;
storage_clauses: storage_clause | storage_clauses storage_clause ;
storage_clause:
    INITIAL INTEGER_CONST opt_size_unit
  | NEXT INTEGER_CONST opt_size_unit
  | MINEXTENTS INTEGER_CONST
  | MAXEXTENTS INTEGER_CONST
  | PCTINCREASE INTEGER_CONST
  | OPTIMAL INTEGER_CONST opt_size_unit
  | OPTIMAL NULL
  | FREELISTS INTEGER_CONST
  | FREELIST GROUPS INTEGER_CONST ;
opt_size_unit: %empty | K | M ;

/* Conditions. */
cond:
    pred
  | NOT cond
  | cond AND cond
  | cond OR cond
  | LPAREN cond RPAREN ;
pred:
    lojoin
  | rojoin
  | compare
  | between
  | like
  | null
  | in
  | ALL
  | ANY
  | SOME
  | EXISTS subquery ;
lojoin: expr EQ expr LPAREN ADD RPAREN { ++parse.leftMarkers; } ;
rojoin: expr LPAREN ADD RPAREN EQ expr { ++parse.rightMarkers; } ;
compare:
    expr EQ expr
  | expr relop expr
  | expr EQ subquery
  | expr relop subquery
  | expr EQ quantifier subquery
  | expr relop quantifier subquery ;
relop: NE | LT | GT | LE | GE ;
quantifier: ALL | ANY | SOME ;
between: expr BETWEEN expr AND expr | expr NOT BETWEEN expr AND expr ;
like:
    pathvar LIKE atom
  | pathvar NOT LIKE atom
  | pathvar LIKE atom ESCAPE atom
  | pathvar NOT LIKE atom ESCAPE atom ;
null: pathvar IS NULL | pathvar IS NOT NULL ;
in:
    expr IN subquery
  | expr NOT IN subquery
  | expr IN atoms
  | expr NOT IN atoms ;
atoms: atom | atoms COMMA atom ;

/* Expressions. */
expr:
    primexpr
  | expr ADD expr
  | expr SUB expr
  | expr MUL expr
  | expr DIV expr ;
primexpr: atom | funcref | LPAREN expr RPAREN ;
atom: pathvar | INTEGER_CONST | REAL_CONST | STRING_CONST | USER ;
funcref:
    fname LPAREN MUL RPAREN
  | fname LPAREN DISTINCT pathvar RPAREN
  | fname LPAREN ALL expr RPAREN
  | fname LPAREN expr RPAREN ;
fname: AVG | MAX | MIN | SUM | COUNT ;

/* Names and types. */
identifier_list: IDENTIFIER | identifier_list COMMA IDENTIFIER ;
opt_identifiers: %empty | LPAREN identifier_list RPAREN ;
pathvars: pathvar | pathvars COMMA pathvar ;
pathvar: quoted_ident | pathvar DOT quoted_ident ;
quoted_ident: SQUOTE IDENTIFIER SQUOTE | IDENTIFIER ;
type:
    INTEGER
  | REAL
  | STRING
  | CHAR LPAREN INTEGER_CONST RPAREN
  | DECIMAL LPAREN INTEGER_CONST RPAREN
  | VARCHAR2 LPAREN INTEGER_CONST RPAREN
  | NUMBER LPAREN INTEGER_CONST COMMA INTEGER_CONST RPAREN
  | LONG
  | DATE
  | RAW LPAREN INTEGER_CONST RPAREN
  | LONG RAW
  | ROWID
  | MLSLABEL
  | CHARACTER LPAREN INTEGER_CONST RPAREN
  | CHARACTER VARYING LPAREN INTEGER_CONST RPAREN
  | CHAR VARYING LPAREN INTEGER_CONST RPAREN
  | NUMERIC LPAREN INTEGER_CONST COMMA INTEGER_CONST RPAREN
  | DECIMAL LPAREN INTEGER_CONST COMMA INTEGER_CONST RPAREN
  | DEC LPAREN INTEGER_CONST COMMA INTEGER_CONST RPAREN
  | INT
  | SMALLINT
  | FLOAT LPAREN INTEGER_CONST RPAREN
  | DOUBLE PRECISION
  | VARCHAR LPAREN INTEGER_CONST RPAREN
  | LONG VARCHAR ;

%%

namespace gx::sqlparse {

bool ParseStatement(SqlParse& parse) { return gxsql_parse(parse) == 0; }

}  // namespace gx::sqlparse
