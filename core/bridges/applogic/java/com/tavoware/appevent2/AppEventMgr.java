package com.tavoware.appevent2;

import com.tavoware.types.COM;

/** A Java object holding a native object of this package (its natives come with its bridge). */
public class AppEventMgr extends COM {
  public AppEventMgr() {}
}
