package com.tavoware;

public interface ICOMCleaner {
  void comClearDefer(Object obj);
}
