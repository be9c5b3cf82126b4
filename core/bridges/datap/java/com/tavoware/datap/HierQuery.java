package com.tavoware.datap;

import com.tavoware.types.COM;

/** A Java object holding a hierarchical query (IGXHierQuery). */
public class HierQuery extends COM {
  static {
    System.loadLibrary("jbdatap");
  }

  public HierQuery() {}

  public native int addQuerynative(COM com1, COM com2, String s1, String s2, String s3);
  public native int delQuerynative(String s1);
  public native HierResultSet executenative(int i1, int i2, COM com1);
  public native HierPreparedQuery preparenative(int i1, COM com1);
}
