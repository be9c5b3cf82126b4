package com.tavoware.orb.orbix;

public interface _corba_IMiddleRef extends _corba_IBaseRef {
  void Touch();
}
