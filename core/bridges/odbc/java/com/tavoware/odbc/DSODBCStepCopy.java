package com.tavoware.odbc;

import com.tavoware.types.COM;

/** A Java object holding the copy face of an ODBC request step (IGXCopy). */
public class DSODBCStepCopy extends COM {
  static {
    System.loadLibrary("jbodbc");
  }

  public DSODBCStepCopy() {}

  public native COM copynative(int i1);
  public native COM copyDeepnative(int i1);
}
