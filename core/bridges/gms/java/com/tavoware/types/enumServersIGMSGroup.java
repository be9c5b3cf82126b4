package com.tavoware.types;

/**
 * What GMSGroup.enumServersnative and enumServersFromnative give: the cursor of the next call and one server
 * (host and port 0 after the last).
 */
public class enumServersIGMSGroup {
  public int cursor;
  public int host;
  public int port;

  public enumServersIGMSGroup() {}
}
