package com.tavoware.types;

// A wrapper whose constructor takes a pointer of its own, as a builder class
// makes its native object while it is built: it takes over what `source`
// holds (the helper tests set it), which is then left holding nothing.
public class SelfHeld extends COM {
  public static COM source;

  public SelfHeld() {
    if (source == null) return;
    pointer = source.pointer;
    held.pointer = source.held.pointer;
    held.count = source.held.count;
    source.pointer = 0;
    source.held.pointer = 0;
    source.held.count = 0;
  }
}
