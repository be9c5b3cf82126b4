package gxbench;

import com.tavoware.gms.GMSGroup;

// The Java loop of jbgms_bench: n sends of the payload to one host of the
// group, its first eight bytes changed for each.
public final class JbgmsBench {
  private JbgmsBench() {}

  private static long counter;

  public static int sends(GMSGroup group, byte[] payload, int host, int n) {
    int failures = 0;
    for (int i = 0; i < n; ++i) {
      long c = ++counter;
      for (int b = 0; b < 8; ++b) payload[b] = (byte) (c >>> (8 * b));
      if (group.sendnative(4, 0x05010001, payload, payload.length, host, 1) != host) ++failures;
    }
    return failures;
  }
}
