package cn.qbex.vandrel.bench;

/**
 * The request texts of the job benchmarks: an order with as many items as
 * reach the wanted size. Made the same way as bench/request_text.h.
 */
final class Requests {
  private Requests() {}

  static String item(int i) {
    return "{\"id\":" + i + ",\"sku\":\"sku-" + i + "\",\"name\":\"gem pack " + i
        + "\",\"price\":" + (600 + i * 7 % 1000) + ",\"count\":" + (1 + i % 5)
        + ",\"tags\":[\"event\",\"bundle\"]}";
  }

  /** A JSON object of about {@code size} bytes (within one item of it). */
  static String text(int size) {
    StringBuilder text = new StringBuilder(
        "{\"action\":\"pay.order\",\"uid\":10086,\"role\":\"knight-42\",\"server\":7,"
            + "\"ts\":1734567890,\"session\":\"9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a9c\",\"items\":[");
    for (int i = 0; ; ++i) {
      String item = item(i);
      if (i > 0 && text.length() + item.length() + 3 > size) break;
      if (i > 0) text.append(',');
      text.append(item);
    }
    return text.append("]}").toString();
  }
}
