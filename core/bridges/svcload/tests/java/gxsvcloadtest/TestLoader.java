package gxsvcloadtest;

import com.tavoware.svcload.ServiceLoaderJ;
import com.tavoware.types.GUID;

/**
 * A Java loader for the tests: "java-known" is loaded, "boom" throws; class
 * ids with Data1 1 load, 2 throw, any other is refused.
 */
public class TestLoader extends ServiceLoaderJ {
  public int checks;
  public int loads;

  @Override
  public boolean checkIfLoaded(String contextName) {
    synchronized (this) {
      ++checks;
    }
    if ("boom".equals(contextName)) throw new IllegalStateException("no such loader");
    return "java-known".equals(contextName);
  }

  @Override
  public boolean loadService(GUID classId) {
    synchronized (this) {
      ++loads;
    }
    if (classId.Data1 == 2) throw new IllegalArgumentException("cannot load");
    return classId.Data1 == 1;
  }
}
