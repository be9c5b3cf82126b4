package com.tavoware.session;

import com.tavoware.types.COM;

/** A Java object holding a native object of this package (its natives come with its bridge). */
public class Session2wrap extends COM {
  public Session2wrap() {}
}
