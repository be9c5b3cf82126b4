package com.tavoware.data;

import com.tavoware.types.COM;

/** A Java object holding the copy face of a query (IGXCopy). */
public class QueryCopy extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public QueryCopy() {}

  public native COM copynative(int i1);
  public native COM copyDeepnative(int i1);
}
