package com.tavoware.types;

public class COM {
  public int COMGet() { return 0; }
  public void COMClear() {}
  public void finalize() {}
}
