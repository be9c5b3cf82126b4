package com.tavoware.sqlparse;

import com.tavoware.types.COM;

/** A Java object holding the SQL parser (IGXSQLParser). */
public class SQLParser extends COM {
  static {
    System.loadLibrary("jbsqlparser");
  }

  public SQLParser() {}

  public native String tavosqlToNativeSQLnative(String s1, String s2, String s3);
  public native String nativeSQLToTavoSQLnative(String s1, String s2, String s3);
}
