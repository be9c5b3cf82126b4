package com.tavoware.loadq;

import com.tavoware.data.Query;
import com.tavoware.datap.HierQuery;
import com.tavoware.types.COM;

/** A Java object holding the query file loader (IGXModuleLoadQuery, IGXDataConnSetFactory). */
public class LoadQueryModule extends COM {
  static {
    System.loadLibrary("jbloadq");
  }

  public LoadQueryModule() {}

  public native DataConnSet createDataConnSetnative(int i1);
  public native HierQuery loadHierQuerynative(String s1, COM com1, int i1, COM com2);
  public native Query loadQuerynative(String s1, String s2, int i1, COM com1);
}
