package com.tavoware.trans;

import com.tavoware.types.COM;

/** A Java object holding a native object of this package (its natives come with its bridge). */
public class Trans extends COM {
  public Trans() {}
}
