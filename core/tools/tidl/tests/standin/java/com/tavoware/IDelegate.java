package com.tavoware;

// An object that stands for another: it hands out and lets go its delegate.
public interface IDelegate {
  java.lang.Object getDelegate(int dwReserved);
  int releaseDelegate();
}
