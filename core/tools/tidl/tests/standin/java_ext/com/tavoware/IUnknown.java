package com.tavoware;

public interface IUnknown {
  default void release() {}
}
