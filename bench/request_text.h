// The request texts of the job benchmarks, made the same way as JobBench's
// (bench/jvm/.../JobBench.java, Requests): an order with as many items as
// reach the wanted size.
#ifndef VANDREL_BENCH_REQUEST_TEXT_H
#define VANDREL_BENCH_REQUEST_TEXT_H

#include <cstddef>
#include <string>

namespace bench {

inline std::string Item(std::size_t i) {
  const std::string n = std::to_string(i);
  return "{\"id\":" + n + ",\"sku\":\"sku-" + n + "\",\"name\":\"gem pack " + n +
         "\",\"price\":" + std::to_string(600 + i * 7 % 1000) +
         ",\"count\":" + std::to_string(1 + i % 5) + ",\"tags\":[\"event\",\"bundle\"]}";
}

// An order-like item: nested arrays and objects, a third of the names in
// CJK, and a real ("discount":0.85) in every fourth item.
inline std::string OrderItem(std::size_t i) {
  const std::string n = std::to_string(i);
  return "{\"id\":" + n + ",\"sku\":\"sku-" + n + "\",\"名称\":\"宝石礼包 " + n +
         "\",\"price\":" + std::to_string(600 + i * 7 % 1000) +
         ",\"数量\":" + std::to_string(1 + i % 5) + ",\"tags\":[\"event\",[\"bundle\"," +
         std::to_string(i % 3) + "]],\"属性\":{\"level\":" + std::to_string(i % 9) +
         ",\"颜色\":\"red\"}" + (i % 4 == 0 ? ",\"discount\":0.85" : "") + "}";
}

// A JSON object of about `size` bytes (within one item of it), of ASCII
// items or of order-like ones.
inline std::string RequestText(std::size_t size, bool order = false) {
  std::string text =
      "{\"action\":\"pay.order\",\"uid\":10086,\"role\":\"knight-42\",\"server\":7,"
      "\"ts\":1734567890,\"session\":\"9f2c4e6a8b0d1f3e5a7c9e1b3d5f7a9c\",\"items\":[";
  for (std::size_t i = 0;; ++i) {
    const std::string item = order ? OrderItem(i) : Item(i);
    if (i > 0 && text.size() + item.size() + 3 > size) break;
    if (i > 0) text += ',';
    text += item;
  }
  text += "]}";
  return text;
}

}  // namespace bench

#endif  // VANDREL_BENCH_REQUEST_TEXT_H
