package com.tavoware.orb.orbix;

public interface _corba_GXFooRef extends _corba_IShapeRef, _corba_IGXOCLProxyDataRef {}
