#include "mcp/screens/budget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/writer.h"

namespace {

// A screen's row and a reply that lists such rows, for the written forms.
struct BudgetRow {
  std::string text;
  std::uint64_t n = 0;
};
struct BudgetReply {
  screen::Rows<BudgetRow> rows;
  std::uint64_t more = 0;
};

}  // namespace

template <>
struct json::Record<BudgetRow> {
  using R = BudgetRow;
  static constexpr std::string_view name = "BudgetRow";
  static constexpr auto fields = std::tuple{json::required("text", &R::text), json::required("n", &R::n)};
};

template <>
struct json::Record<BudgetReply> {
  using R = BudgetReply;
  static constexpr std::string_view name = "BudgetReply";
  static constexpr auto fields = std::tuple{json::required("rows", &R::rows), json::required("more", &R::more)};
};

namespace {

// A row whose compact text is exactly `bytes` long: {"t":"xx..."} is 8
// bytes around the text.
json::Value row_of(std::size_t bytes) {
  json::Object row;
  row.push_back("t", std::string(bytes - 8, 'x'));
  return row;
}

json::Array rows_of(const std::vector<std::size_t>& sizes) {
  json::Array rows;
  for (std::size_t size : sizes) rows.push_back(row_of(size));
  return rows;
}

TEST(ReplyBudget, FitsRowsByTheRule) {
  struct Case {
    std::vector<std::size_t> sizes;
    std::size_t budget;
    std::size_t kept;
    std::uint64_t more;
    std::size_t left;
  };
  const Case cases[] = {
      {{}, 14336, 0, 0, 14336},
      {std::vector<std::size_t>(45, 10), 14336, 30, 15, 14336 - 30 * 11},
      {{99}, 100, 1, 0, 0},
      {{100}, 100, 0, 1, 100},
      {{99, 9}, 100, 1, 1, 0},
      // The second row ends the list; the third would fit but is dropped.
      {{100, 900, 50}, 500, 1, 2, 399},
      {{14336, 10}, 14336, 0, 2, 14336},
      {{10, 10}, 0, 0, 2, 0},
  };
  for (const auto& c : cases) {
    std::size_t budget = c.budget;
    const auto fitted = screen::fit_rows(rows_of(c.sizes), budget);
    EXPECT_EQ(fitted.rows.size(), c.kept) << c.sizes.size() << " rows, " << c.budget;
    EXPECT_EQ(fitted.more, c.more) << c.sizes.size() << " rows, " << c.budget;
    EXPECT_EQ(budget, c.left) << c.sizes.size() << " rows, " << c.budget;
  }
}

TEST(ReplyBudget, CountsBytesNotCharacters) {
  json::Object row;
  row.push_back("t", "ą");  // {"t":"ą"} is 10 bytes
  ASSERT_EQ(json::write_compact(row).size(), 10u);
  std::size_t budget = 11;
  EXPECT_EQ(screen::fit_rows(json::Array{row}, budget).rows.size(), 1u);
  EXPECT_EQ(budget, 0u);
  budget = 10;
  EXPECT_EQ(screen::fit_rows(json::Array{row}, budget).more, 1u);
}

TEST(ReplyBudget, ALaterListSeesWhatTheFirstLeft) {
  std::size_t budget = 100;
  const auto first = screen::fit_rows(rows_of({50, 40}), budget);
  EXPECT_EQ(first.rows.size(), 2u);
  EXPECT_EQ(budget, 8u);
  const auto second = screen::fit_rows(rows_of({8, 8}), budget);
  EXPECT_TRUE(second.rows.empty());
  EXPECT_EQ(second.more, 2u);
}

TEST(ReplyBudget, RowsNotMadeAreCountedAsLeftOut) {
  std::size_t budget = 14336;
  const auto fitted = screen::fit_rows(rows_of(std::vector<std::size_t>(30, 10)), 500, budget);
  EXPECT_EQ(fitted.rows.size(), 30u);
  EXPECT_EQ(fitted.more, 470u);
}

// A row is made only when the list has taken every row before it: the first
// that does not fit is the last one made, so rows never shown mask nothing.
TEST(ReplyBudget, FitEachMakesRowsUntilTheFirstThatDoesNotFit) {
  struct Case {
    std::vector<std::size_t> sizes;
    std::size_t budget;
    std::size_t kept;
    std::size_t made;
    std::uint64_t more;
  };
  const Case cases[] = {
      {{}, 100, 0, 0, 0},
      {{100, 900, 50}, 500, 1, 2, 2},
      {{10, 10, 10}, 100, 3, 3, 0},
      {{10, 10}, 0, 0, 1, 2},
      {std::vector<std::size_t>(45, 10), 14336, 30, 30, 15},
  };
  for (const auto& c : cases) {
    std::size_t budget = c.budget;
    std::size_t made = 0;
    const auto fitted = screen::fit_each(c.sizes, budget, [&](std::size_t size) {
      ++made;
      return row_of(size);
    });
    EXPECT_EQ(fitted.rows.size(), c.kept) << c.sizes.size() << " rows, " << c.budget;
    EXPECT_EQ(made, c.made) << c.sizes.size() << " rows, " << c.budget;
    EXPECT_EQ(fitted.more, c.more) << c.sizes.size() << " rows, " << c.budget;
  }
}

// A reply given up is written as a copy of it is, and its rows' texts are
// handed over, not copied again.
TEST(ReplyBudget, AMovedListWritesAsACopiedOne) {
  for (const std::size_t count : {0, 1, 3}) {
    std::size_t budget = screen::kReplyBudget;
    std::vector<std::size_t> items(count);
    for (std::size_t i = 0; i < count; ++i) items[i] = i;
    BudgetReply reply{.rows = screen::fit_each(items, budget,
                                               [](std::size_t i) {
                                                 return BudgetRow{std::string(40 + i, 'a' + static_cast<char>(i)), i};
                                               }).rows,
                      .more = 0};
    std::vector<const char*> buffers;
    for (const json::Value& row : reply.rows.values())
      buffers.push_back(row.as_object()->find("text")->as_string()->data());

    const std::string copied = json::write_compact(json::to_value(reply));
    const json::Value moved = json::to_value(std::move(reply));
    EXPECT_EQ(json::write_compact(moved), copied) << count << " rows";
    const json::Array& written = *moved.as_object()->find("rows")->as_array();
    ASSERT_EQ(written.size(), count);
    for (std::size_t i = 0; i < count; ++i)
      EXPECT_EQ(written[i].as_object()->find("text")->as_string()->data(), buffers[i]) << "row " << i;
  }
}

}  // namespace
