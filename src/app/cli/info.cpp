#include <ostream>

#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/headless.h"
#include "app/info_json.h"
#include "output/card_notes.h"
#include "output/image_file.h"

namespace gc::cli {

int runInfo(const Options& given, std::ostream& out, std::ostream& err) {
    Options o = given;
    int scale = 1;
    if (o.from) {
        const ReadImageNotes notes = readImageNotes(*o.from, cardNoteKeys());
        if (!notes.notes) {
            report(err, "cannot read '" + *o.from + "' as a card: " + *notes.problem);
            return 2;
        }
        const NotesResult read = readCardNotes(*notes.notes);
        if (!read.notes) {
            report(err, "'" + *o.from + "' cannot be made again: " + *read.problem);
            return 2;
        }
        o.name = read.notes->name;
        // A greeting given here still has the last word, as --set does.
        if (!given.greeting) o.greeting = read.notes->greeting;
        // The card's own parameters first; --set given here still has the last word.
        o.settings = read.notes->settings;
        o.settings.insert(o.settings.end(), given.settings.begin(), given.settings.end());
        scale = read.notes->scale;
    }
    HeadlessCard headless(o.name, o.settings);
    std::string json = infoJson(headless.card(), o.greeting);
    // A card read back also tells the scale it was painted at, for render's
    // --scale.
    if (o.from) json.insert(json.rfind('}'), ", \"scale\": " + std::to_string(scale));
    out << json;
    return 0;
}

}  // namespace gc::cli
