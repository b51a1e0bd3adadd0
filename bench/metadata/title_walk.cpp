// The yardstick of a whole search process: a bare program that reads the games
// database and walks every record's key and title with simdjson On-Demand,
// then prints how many titles it saw. Nothing of the program's own matching.
#include <cstdio>

#include "common/file_text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: title_walk DATABASE\n");
        return 1;
    }
    const std::optional<tavrin::FileText> text = tavrin::FileText::load(argv[1]);
    if (!text) {
        return 1;
    }
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    simdjson::ondemand::object games;
    if (parser.iterate(text->padded()).get(doc) || doc["games"].get_object().get(games)) {
        return 1;
    }
    size_t titles = 0;
    size_t bytes = 0;
    for (auto game : games) {
        std::string_view key;
        std::string_view title;
        if (game.unescaped_key().get(key) || game.value()["title"].get_string().get(title)) {
            return 1;
        }
        bytes += key.size() + title.size();
        ++titles;
    }
    std::printf("%zu titles, %zu bytes\n", titles, bytes);
    return 0;
}
