package android.content;

import cn.qbex.vandrel.testhost.Host;

/** Stand-in for the Android context: only what the driver calls. */
public class Context {
  public String getPackageName() {
    return (String) Host.call("Context", "getPackageName");
  }
}
