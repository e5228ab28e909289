/*
 * Finds the named parameter slots and turns "SLOT=VALUE" text into a setting that writes one
 * PictureState member through its member pointer. parseParamSetting checks the form, the name, the
 * number and its fit to the slot's kind in that order, and returns the first problem it meets.
 */
#include "generator/param_slots.h"

#include <cmath>

#include "runtime/decimal_text.h"

namespace gc {

const ParamSlot* findParamSlot(std::string_view name) {
    // The names are matched exactly and in table order.
    for (const ParamSlot& p : paramSlots)
        if (name == p.name) return &p;
    return nullptr;
}

namespace {
std::string slotList() {
    std::string list;
    for (const ParamSlot& p : paramSlots) list += (list.empty() ? "" : ", ") + std::string(p.name);
    return list;
}
}  // namespace

ParsedSetting parseParamSetting(std::string_view text) {
    // The split is at the first '=': "fi0=1=2" gives the name fi0 and the value "1=2", which then
    // fails as a number.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return {std::nullopt, "--set needs SLOT=VALUE, got '" + std::string(text) + "'"};
    const std::string_view name = text.substr(0, eq), number = text.substr(eq + 1);
    const ParamSlot* slot = findParamSlot(name);
    if (!slot)
        return {std::nullopt, "unknown slot '" + std::string(name) + "'; the slots that can be set are " + slotList()};
    double v = 0;
    // Infinite and NaN values are refused even where readDecimal reads them.
    if (!readDecimal(number, v) || !std::isfinite(v))
        return {std::nullopt, "'" + std::string(number) + "' is not a number (for " + slot->name +
                                  "); write a decimal such as 3, -0.5 or 1e9"};
    // nullopt from narrow is reported as the value not fitting the slot's kind.
    const auto value = Value::narrow(v, slot->kind);
    if (!value)
        return {std::nullopt, "'" + std::string(number) + "' does not fit " + slot->name + ", which holds a " +
                                  kindName(slot->kind) + "-precision number"};
    return {ParamSetting{slot, *value}, {}};
}

void applySetting(PictureState& s, const ParamSetting& setting) { s.*(setting.slot->slot) = setting.value; }

}  // namespace gc
