package com.tavoware;

public class TETPoolObject {
  public void setPoolObjectDirty() {}
  public boolean isDirty() { return false; }
}
