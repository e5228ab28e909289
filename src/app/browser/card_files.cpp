// greetcard-card-files: makes whole cards with the core (the picture, the
// caption, the encoders and the notes) for a table of orders, and writes
// each one's PNG and BMP bytes. Built for WebAssembly and run under Node.js
// once for the whole table, its files are compared with the Linux
// command-line tool's (scripts/cross_cards.sh).
//   greetcard-card-files TABLE FOLDER
// TABLE has one order a line, its fields separated by tabs: the name, the
// greeting ("-" for the usual wish, else "+" and the text) and the settings
// (SLOT=VALUE, separated by spaces; the field may be left out). Line N gives
// FOLDER/N.png and FOLDER/N.bmp.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/card_order.h"

namespace gc {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator))
        if (separator != ' ' || !field.empty()) out.push_back(field);
    return out;
}

// The order of one line, or why there is none.
std::string readOrder(const std::string& line, CardOrder& order) {
    std::vector<std::string> fields = split(line, '\t');
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    if (fields.size() < 2 || fields.size() > 3) return "a line has the name, the greeting and the settings";
    order.name = fields[0];
    if (fields[1] == "-")
        order.greeting.reset();
    else if (!fields[1].empty() && fields[1][0] == '+')
        order.greeting = fields[1].substr(1);
    else
        return "the greeting is '-' or '+' and the text";
    if (fields.size() == 3)
        for (const std::string& text : split(fields[2], ' ')) {
            ParsedSetting parsed = parseParamSetting(text);
            if (!parsed.setting) return *parsed.problem;
            order.settings.push_back(*parsed.setting);
        }
    // WebAssembly here runs one thread.
    order.threads = 1;
    return {};
}

bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

int run(const std::string& tablePath, const std::string& folder) {
    std::ifstream table(tablePath);
    if (!table) {
        std::cerr << "greetcard-card-files: cannot read " << tablePath << '\n';
        return 1;
    }
    std::string line;
    int number = 0, failed = 0;
    while (std::getline(table, line)) {
        ++number;
        CardOrder order;
        if (const std::string problem = readOrder(line, order); !problem.empty()) {
            std::cerr << tablePath << ':' << number << ": " << problem << '\n';
            return 1;
        }
        for (const auto& [format, extension] :
             {std::pair{ImageFormat::Png, "png"}, std::pair{ImageFormat::Bmp, "bmp"}}) {
            order.format = format;
            const MadeCard made = makeCard(order);
            const std::string path = folder + '/' + std::to_string(number) + '.' + extension;
            if (made.problem || !writeBytes(path, made.bytes)) {
                std::cerr << path << ": " << (made.problem ? *made.problem : "cannot be written") << '\n';
                ++failed;
            }
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace gc

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: greetcard-card-files TABLE FOLDER\n";
        return 2;
    }
    return gc::run(argv[1], argv[2]);
}
