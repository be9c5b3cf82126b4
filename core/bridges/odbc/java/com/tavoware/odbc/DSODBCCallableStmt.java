package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding a stored procedure call of the ODBC driver (its natives are not in this library). */
public class DSODBCCallableStmt extends COM {
  public DSODBCCallableStmt() {}
}
