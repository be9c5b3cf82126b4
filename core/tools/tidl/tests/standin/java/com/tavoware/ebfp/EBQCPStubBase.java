package com.tavoware.ebfp;

public class EBQCPStubBase {
  public void finalize() {}
}
