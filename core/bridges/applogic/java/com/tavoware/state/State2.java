package com.tavoware.state;

import com.tavoware.types.COM;

/** A Java object holding a native object of this package (its natives come with its bridge). */
public class State2 extends COM {
  public State2() {}
}
