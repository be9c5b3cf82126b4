package com.tavoware.appevent;

import com.tavoware.types.COM;

/** A Java object holding a native object of this package (its natives come with its bridge). */
public class AppEvent extends COM {
  public AppEvent() {}
}
