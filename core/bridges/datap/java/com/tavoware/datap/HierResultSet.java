package com.tavoware.datap;

import com.tavoware.data.Column;
import com.tavoware.data.ResultSet;
import com.tavoware.types.COM;
import com.tavoware.util.Buffer;

/** A Java object holding the result of a hierarchical query (IGXHierResultSet, IGXTemplateData). */
public class HierResultSet extends COM {
  static {
    System.loadLibrary("jbdatap");
  }

  public HierResultSet() {}

  public native int getRowNumbernative(String s1);
  public native int moveNextnative(String s1);
  public native int moveTonative(String s1, int i1);
  public native int countnative(String s1);
  public native String getValuenative(String s1, String s2);
  public native Buffer getValueBuffnative(String s1, String s2);
  public native int getValueIntnative(String s1, String s2);
  public native double getValueDoublenative(String s1, String s2);
  public native String getValueStringnative(String s1, String s2);
  public native String getValueDateStringnative(String s1, String s2);
  public native Column getColumnnative(String s1, String s2);
  public native Column getColumnByOrdnative(String s1, int i1);
  public native ResultSet getResultSetnative(String s1);
  public native boolean isEmptynative(String s1);
  public native int setHintnative(String s1, int i1, int i2, COM com1);
}
