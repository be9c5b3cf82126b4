package com.tavoware;

public interface IJavaVolatile {
  int autoClean();
  int setNoAutoClean();
  boolean autoCleanable();
  int addGRef();
  int releaseGRef();
}
