package com.tavoware.bind;

public class BinderBase extends com.tavoware.types.COM {
  public int init(com.tavoware.IObject obj) { return 0; }
}
