package com.tavoware.datap;

import com.tavoware.types.COM;
import com.tavoware.util.Buffer;

/** A Java object holding the template-data face of a hierarchical result set (IGXTemplateData). */
public class HierResultSetTD extends COM {
  static {
    System.loadLibrary("jbdatap");
  }

  public HierResultSetTD() {}

  public native boolean isEmptynative(String s1);
  public native int moveNextnative(String s1);
  public native Buffer getValuenative(String s1);
  public native int setHintnative(String s1, int i1, int i2, COM com1);
}
