/*
 * Reads SOURCE_DATE_EPOCH into the clock a headless card uses, and builds that card. The surface
 * is picked by scale and the platform parts are bound into the card. Then the name is checked, and
 * set-up, naming and palette run in that order.
 */
#include "app/headless.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string_view>

#include "runtime/os.h"
#include "runtime/utf8.h"

namespace gc {

SourceDate readSourceDate(const char* text) {
    if (!text || !*text) return {};
    const std::string_view given(text);
    std::int64_t seconds = 0;
    // The end is compared with the text's end too, so "12x" is refused instead of read as 12.
    const auto [end, ec] = std::from_chars(given.data(), given.data() + given.size(), seconds);
    // from_chars takes no '+' and no spaces, but a '-'.
    if (ec != std::errc() || end != given.data() + given.size() || seconds < 0 || seconds > lastSourceDate)
        return {std::nullopt, "SOURCE_DATE_EPOCH must be a whole number of seconds from 0 to " +
                                  std::to_string(lastSourceDate) + " (the years 1970 to 9999), got '" +
                                  printableText(given) + "'"};
    return {seconds, {}};
}

std::unique_ptr<Clock> headlessClock() {
    const SourceDate date = readSourceDate(std::getenv("SOURCE_DATE_EPOCH"));
    if (date.problem) throw std::invalid_argument(*date.problem);
    // Unset or empty gives no seconds and no problem, so the system clock is used.
    if (!date.seconds) return std::make_unique<SystemClock>();
    const auto t = static_cast<std::time_t>(*date.seconds);
    const std::tm parts = utcTime(t);
    char dateText[32], timeText[32];
    // Both texts come from the one UTC moment: 0 gives 01-01-1970 and 00:00:00.
    std::strftime(dateText, sizeof dateText, "%m-%d-%Y", &parts);
    std::strftime(timeText, sizeof timeText, "%H:%M:%S", &parts);
    return std::make_unique<FixedClock>(dateText, timeText);
}

HeadlessCard::HeadlessCard(const std::string& name, std::vector<ParamSetting> overrides, int scale)
    : picture_(scale > 1 ? nullptr : std::make_unique<ImageSurface>(pictureWidth, pictureHeight)),
      scaled_(scale > 1 ? std::make_unique<ScaledSurface>(pictureWidth, pictureHeight, scale) : nullptr),
      dialog_(name),
      clock_(headlessClock()),
      card_(Platform{scaled_ ? static_cast<Surface&>(*scaled_) : *picture_, copy_, window_, host_, dialog_, *clock_}) {
    // The card is already built by now, but a refused name throws before setup runs.
    if (const auto problem = nameProblem(name)) throw std::invalid_argument(*problem);
    card_.setOverrides(std::move(overrides));
    card_.setup();
    card_.askname();
    card_.makepalette();
}

}  // namespace gc
