/*
 * A table of note rows drives both writing and reading a card's notes: each row pairs a key with a
 * writer, which turns the picture state, version, greeting and scale into text or into no note,
 * and a reader, which checks that text and stores it in ReadNotes. cardNotes walks the rows in
 * table order to produce key and value pairs, and cardNoteKeys lists the same keys. readCardNotes
 * first requires at least one known key. It then rejects, row by row, a duplicated note, a missing
 * required note and a bad value, and finally checks the seed against the name.
 */
#include "output/card_notes.h"

#include <charconv>

#include "output/greeting.h"
#include "runtime/number_text.h"
#include "runtime/utf8.h"
#include "seed/name.h"

namespace gc {

namespace {

// Each reader takes a note's text into what is read and says what is wrong
// with it, if anything.
Problem takeName(const std::string& text, ReadNotes& out) {
    // The reader's message is appended to "its name note ", so a failure reads "its name note is
    // not a name: …".
    if (const auto problem = nameProblem(text)) return "is not a name: " + *problem;
    out.name = text;
    return {};
}

Problem takeSeed(const std::string& text, ReadNotes& out) {
    const char* end = text.data() + text.size();
    // The seed is parsed as a std::int32_t, and a leading minus sign is accepted.
    const auto [ptr, ec] = std::from_chars(text.data(), end, out.seed);
    // The condition rejects empty text, a value out of range and anything after the digits: for
    // "12x", parsing stops at 'x', so ptr is not end.
    if (text.empty() || ec != std::errc() || ptr != end) return "is not a whole number: '" + printableText(text) + "'";
    return {};
}

Problem takeParams(const std::string& text, ReadNotes& out) {
    // Settings are separated by single spaces, and the empty pieces left by doubled or trailing
    // spaces are skipped. For example, "a=1  b=2" yields "a=1", "" and "b=2".
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view setting(text.data() + start, end - start);
        start = end + 1;
        if (setting.empty()) continue;
        const ParsedSetting p = parseParamSetting(setting);
        if (!p.setting) return "is damaged: " + *p.problem;
        // Slots are compared as pointers into paramSlots, so two spellings that parse to the same
        // slot count as a repeat.
        for (const ParamSetting& earlier : out.settings)
            if (earlier.slot == p.setting->slot) return "sets " + std::string(earlier.slot->name) + " twice";
        out.settings.push_back(*p.setting);
    }
    return {};
}

Problem takeVersion(const std::string& text, ReadNotes& out) {
    out.version = text;
    return {};
}

Problem takeGreeting(const std::string& text, ReadNotes& out) {
    if (const auto problem = greetingProblem(text)) return "is not a greeting: " + *problem;
    out.greeting = text;
    return {};
}

Problem takeScale(const std::string& text, ReadNotes& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out.scale);
    // Only scales from 1 to maxNotedScale are accepted, which is the same range that
    // pixelsPerMetre clamps to when it writes a PNG.
    if (text.empty() || ec != std::errc() || ptr != end || out.scale < 1 || out.scale > maxNotedScale)
        return "is not a scale from 1 to " + std::to_string(maxNotedScale) + ": '" + printableText(text) + "'";
    return {};
}

// What a card is made of, for the rows that write its notes.
struct Made {
    // The fields are references, so a Made lives only for the one cardNotes call that builds it.
    const PictureState& s;
    const std::string& version;
    const std::optional<std::string>& greeting;
    int scale;
};

struct NoteRow {
    const char* key;
    const char* what;  // in messages: "its name note"
    bool required;
    // When the writer returns nullopt, cardNotes leaves this key out entirely.
    std::optional<std::string> (*write)(const Made& m);  // nullopt: no such note
    Problem (*read)(const std::string& text, ReadNotes& out);
};

// One row a note. Cards of every version so far carry the first three.
const NoteRow noteRows[] = {
    {noteName, "name", true, [](const Made& m) -> std::optional<std::string> { return m.s.t; }, takeName},
    {noteSeed, "seed", true, [](const Made& m) -> std::optional<std::string> { return numberText(m.s.seed); }, takeSeed},
    {noteParams, "parameter", true,
     [](const Made& m) -> std::optional<std::string> {
         std::string params;
         for (const ParamSlot& p : paramSlots) {
             // The result is "name=value" pairs in paramSlots order, joined by single spaces;
             // takeParams splits this text again on spaces.
             if (!params.empty()) params += ' ';
             params.append(p.name).append("=").append(numberText(m.s.*(p.slot)));
         }
         return params;
     },
     takeParams},
    {noteVersion, "version", false, [](const Made& m) -> std::optional<std::string> { return m.version; }, takeVersion},
    {noteGreeting, "greeting", false, [](const Made& m) { return m.greeting; }, takeGreeting},
    {noteScale, "scale", false,
     [](const Made& m) { return m.scale > 1 ? std::optional(std::to_string(m.scale)) : std::nullopt; }, takeScale},
};

}  // namespace

CardNotes cardNotes(const PictureState& s, const std::string& version, const std::optional<std::string>& greeting,
                    int scale) {
    const Made made{s, version, greeting, scale};
    CardNotes notes;
    for (const NoteRow& row : noteRows)
        if (auto text = row.write(made)) notes.emplace_back(row.key, std::move(*text));
    return notes;
}

std::vector<std::string_view> cardNoteKeys() {
    std::vector<std::string_view> keys;
    for (const NoteRow& row : noteRows) keys.emplace_back(row.key);
    return keys;
}

NotesResult readCardNotes(const CardNotes& notes) {
    const auto fail = [](std::string why) { return NotesResult{std::nullopt, std::move(why)}; };
    bool any = false;
    for (const NoteRow& row : noteRows)
        for (const auto& [key, value] : notes) any = any || key == row.key;
    if (!any) return fail("it carries no card notes (only PNG cards written by greetcard-cli render do)");

    ReadNotes out;
    for (const NoteRow& row : noteRows) {
        const std::string* text = nullptr;
        for (const auto& [key, value] : notes) {
            if (key != row.key) continue;
            // A second note with the same key fails, even when both notes carry the same text.
            if (text) return fail("it carries two " + std::string(row.what) + " notes");
            text = &value;
        }
        if (!text) {
            // A missing optional note leaves the ReadNotes default in place: an empty version, no
            // greeting and a scale of 1.
            if (row.required) return fail("its " + std::string(row.what) + " note is missing");
            continue;
        }
        if (const Problem why = row.read(*text, out)) return fail("its " + std::string(row.what) + " note " + *why);
    }
    // The check runs after every row has been read; the name and seed rows are required, so both
    // values are present here.
    if (out.seed != nameSeed(out.name))
        return fail("its seed note says " + std::to_string(out.seed) + " but its name gives the seed " +
                    std::to_string(nameSeed(out.name)));
    return {std::move(out), {}};
}

}  // namespace gc
