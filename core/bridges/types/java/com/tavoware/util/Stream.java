package com.tavoware.util;

import com.tavoware.types.COM;

/** A Java object holding an output stream (IGXStream). */
public class Stream extends COM {
  public Stream() {}
}
