package com.tavoware.svcload;

import com.tavoware.types.COM;
import com.tavoware.types.GUID;

/**
 * A service loader written in Java. {@link #initCoreInt} makes the native
 * module that answers the engine's service loader interface by calling this
 * object: {@link #checkIfLoaded} for a context name, {@link #loadService}
 * for a class id. This class knows no service; a site's loader derives from
 * it. The native module holds this object weakly: keep the loader reachable
 * while the module serves.
 */
public class ServiceLoaderJ extends COM {
  static {
    System.loadLibrary("jbsvcload");
  }

  /** Makes the native module for this loader once; later calls do nothing. */
  public native void initCoreInt();

  /** Whether a service is present under the context name. */
  public boolean checkIfLoaded(String contextName) {
    return false;
  }

  /** Loads the service of the class id: true when it was loaded. */
  public boolean loadService(GUID classId) {
    return false;
  }
}
