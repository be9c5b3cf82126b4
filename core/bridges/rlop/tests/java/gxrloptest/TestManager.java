package gxrloptest;

import com.tavoware.rlop.ObjectPoolManager;
import java.util.ArrayList;
import java.util.List;

/** The store, with every id it was given, in order. */
public class TestManager extends ObjectPoolManager {
  private final List<Integer> ids = new ArrayList<>();

  @Override
  public void insert(int id, Object object) {
    synchronized (ids) {
      ids.add(id);
    }
    super.insert(id, object);
  }

  /** The ids inserted so far, in order. */
  public int[] ids() {
    synchronized (ids) {
      int[] out = new int[ids.size()];
      for (int i = 0; i < out.length; ++i) out[i] = ids.get(i);
      return out;
    }
  }
}
