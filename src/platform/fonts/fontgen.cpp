// Turns the readable font data (font8x8.txt, font8x16.txt) into the C++ arrays of fonts.h.
// Any malformed glyph stops the build with the file and line, so the data cannot drift silently.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    std::string name;
    std::vector<unsigned> rows;
};

std::string hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", v & 0xFFu);
    return b;
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
    std::exit(1);
}

std::vector<Glyph> readFont(const std::string& file, int height) {
    std::ifstream in(file);
    if (!in) fail(file, 0, "cannot open");
    std::vector<Glyph> glyphs;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text.rfind("//", 0) == 0) continue;
        if (text.rfind("0x", 0) == 0) {
            if (!glyphs.empty() && glyphs.back().rows.size() != size_t(height))
                fail(file, line,
                     "previous glyph has " + std::to_string(glyphs.back().rows.size()) + " rows");
            if (glyphs.size() == 256 || text.substr(0, 4) != hex2(glyphs.size()))
                fail(file, line, "expected glyph " + hex2(glyphs.size()));
            glyphs.push_back({text.size() > 5 ? text.substr(5) : "", {}});
            continue;
        }
        if (glyphs.empty()) fail(file, line, "pixel row before the first glyph header");
        if (text.size() != 8 || text.find_first_not_of(".#") != std::string::npos)
            fail(file, line, "a row is 8 characters of '.' and '#'");
        if (glyphs.back().rows.size() == size_t(height)) fail(file, line, "too many rows");
        unsigned bits = 0;
        for (int x = 0; x < 8; ++x)
            if (text[x] == '#') bits |= 0x80u >> x;
        glyphs.back().rows.push_back(bits);
    }
    if (glyphs.size() != 256)
        fail(file, line, "has " + std::to_string(glyphs.size()) + " glyphs, not 256");
    if (glyphs.back().rows.size() != size_t(height)) fail(file, line, "last glyph is short");
    return glyphs;
}

void emit(std::ostream& out, const char* array, int height, const std::vector<Glyph>& glyphs) {
    out << "const uint8_t " << array << "[256][" << height << "] = {\n";
    for (size_t c = 0; c < glyphs.size(); ++c) {
        out << "    {";
        for (int r = 0; r < height; ++r)
            out << (r ? "," : "") << hex2(glyphs[c].rows[r]);
        out << "}, // " << hex2(c) << ' ' << glyphs[c].name << '\n';
    }
    out << "};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen font8x8.txt font8x16.txt out.cpp\n");
        return 2;
    }
    std::ostringstream out;
    out << "// Made by fontgen from font8x8.txt and font8x16.txt; change those, not this.\n"
        << "#include \"platform/fonts.h\"\n\n";
    emit(out, "font8x8", 8, readFont(argv[1], 8));
    out << '\n';
    emit(out, "font8x16", 16, readFont(argv[2], 16));
    std::ofstream file(argv[3]);
    file << out.str();
    if (!file.flush()) fail(argv[3], 0, "cannot write");
    return 0;
}
