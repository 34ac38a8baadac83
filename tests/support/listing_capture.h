#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "frame/listing.h"

namespace quirval::test {

/// Collects the listing, in the given language, for as long as it lives.
class ListingCapture {
 public:
  explicit ListingCapture(Language language = Language::english);
  ~ListingCapture();
  ListingCapture(const ListingCapture&) = delete;
  ListingCapture& operator=(const ListingCapture&) = delete;

  const std::string& text() const { return text_; }
  bool contains(std::string_view part) const { return text_.find(part) != std::string::npos; }

 private:
  std::string text_;
  std::string* outer_sink_;
  Language outer_language_;
};

/// `EXPECT_TRUE(stops_with("TEXT", action))`: the action ends in an error stop, and the listing holds the text.
testing::AssertionResult stops_with(std::string_view message, const std::function<void()>& action,
                                    Language language = Language::english);

}  // namespace quirval::test
