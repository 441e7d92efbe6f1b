#pragma once

// The controls of the demo's 订单录入 (demo/forms/22_orders.xml), by their
// description ids.
namespace OrderDemo {
constexpr int OrderNo = 50;
constexpr int Customer = 51;
constexpr int Note = 53;
constexpr int RecordNo = 55;
constexpr int Lines = 7;
constexpr int AddRow = 10;
constexpr int DeleteRow = 11;
constexpr int SaveNew = 12;
constexpr int SaveChanges = 13;
constexpr int OpenOrder = 14;
} // namespace OrderDemo
