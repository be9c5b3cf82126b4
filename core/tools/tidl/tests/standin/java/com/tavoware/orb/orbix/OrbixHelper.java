package com.tavoware.orb.orbix;

// The bridge helpers the proxies call: the delegate of a Java object and
// the conversions of the proxy data (without a kind, and of the test
// fixture's kind Bar) and of a GUID.
public class OrbixHelper {
  public static java.lang.Object getDelegateSynced(java.lang.Object object, int side, int flags) { return null; }
  public static corba_GXOCLPROXYDATA JavaToOrbixGXOCLPROXYDATA(com.tavoware.types.GXOCLPROXYDATA data) { return null; }
  public static com.tavoware.types.GXOCLPROXYDATA OrbixToJavaGXOCLPROXYDATA(corba_GXOCLPROXYDATA data) { return null; }
  public static corba_GXOCLPROXYDATA JavaToOrbixGXOCLPROXYDATA_Bar(com.tavoware.types.GXOCLPROXYDATA data) { return null; }
  public static com.tavoware.types.GXOCLPROXYDATA OrbixToJavaGXOCLPROXYDATA_Bar(corba_GXOCLPROXYDATA data) { return null; }
  public static corba_REFIID JavaToOrbixGUID(com.tavoware.types.GUID id) { return null; }
}
