package com.tavoware.req;

public interface IOther extends IShared {
  int other();
  int common();
}
