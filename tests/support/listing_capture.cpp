/*
 * Diverts the listing into a string and puts back the previous sink and language on destruction,
 * so captures can nest if they end in reverse order.
 */
#include "support/listing_capture.h"

#include "frame/stop.h"

namespace quirval::test {

ListingCapture::ListingCapture(Language language) : outer_sink_(redirect_listing(&text_)), outer_language_(lng()) {
  set_language(language);
}

ListingCapture::~ListingCapture() {
  redirect_listing(outer_sink_);
  set_language(outer_language_);
}

// Looks at what the action itself wrote, in a fresh capture. A stop with status 0 counts as a
// failure, and exceptions other than Stop pass through after the capture has been undone.
testing::AssertionResult stops_with(std::string_view message, const std::function<void()>& action, Language language) {
  const ListingCapture listing(language);
  try {
    action();
  } catch (const Stop& stop) {
    if (stop.exit_status() != 0 && listing.contains(message)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "status " << stop.exit_status() << " after:\n" << listing.text();
  }
  return testing::AssertionFailure() << "no stop after:\n" << listing.text();
}

}  // namespace quirval::test
