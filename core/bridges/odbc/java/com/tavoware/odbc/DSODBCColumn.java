package com.tavoware.odbc;

import com.tavoware.data.Table;
import com.tavoware.types.COM;

/** A Java object holding a column of the ODBC driver (IGXColumn). */
public class DSODBCColumn extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCColumn() {}

  public native Table getTablenative();
  public native String getNamenative();
  public native int getTypenative();
  public native int getSizenative();
  public native int getScalenative();
  public native int getPrecisionnative();
  public native boolean getNullsAllowednative();
}
