package com.tavoware.orb.orbix;

// The ORB's references of the fixture's CORBA interfaces (shapes.idl with
// base.idl), by hand: the operations the proxies call.
public interface _corba_IUnknownRef {
  int Release();
}
