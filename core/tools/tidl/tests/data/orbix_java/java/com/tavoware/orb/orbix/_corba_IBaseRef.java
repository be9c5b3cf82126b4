package com.tavoware.orb.orbix;

public interface _corba_IBaseRef extends _corba_IUnknownRef {
  int Ping();
}
