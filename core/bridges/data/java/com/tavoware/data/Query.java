package com.tavoware.data;

import com.tavoware.types.COM;
import com.tavoware.util.Buffer;

/** A Java object holding a query (IGXQuery). */
public class Query extends COM {
  static {
    System.loadLibrary("jbdata");
  }

  public Query() {}

  public native String getNamenative();
  public native int setNamenative(String s1);
  public native Buffer getTablesnative();
  public native int setTablesnative(String s1);
  public native Buffer getFieldsnative();
  public native int setFieldsnative(String s1);
  public native Buffer getWherenative();
  public native int setWherenative(String s1);
  public native Buffer getOrderBynative();
  public native int setOrderBynative(String s1);
  public native Buffer getGroupBynative();
  public native int setGroupBynative(String s1);
  public native Buffer getHavingnative();
  public native int setHavingnative(String s1);
  public native Buffer getSQLnative();
  public native int setSQLnative(String s1);
  public native Buffer getJoinnative();
  public native int setJoinnative(String s1);
}
