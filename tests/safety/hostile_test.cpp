// Hostile inputs to the programs as users run them: each is refused with its status and one
// line, within its bounds of time and memory, and no output appears; or, where the input is
// sound after all (a gzip file padded with zeros), it is read as gzip reads it.
#include "support.h"

#include "hostile_inputs.h"

#include <gtest/gtest.h>

namespace safety {
namespace {

using fonttest::Bytes;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Inputs of the cases, made in the case's folder.
struct File {
    std::string name;
    Bytes bytes;
    std::uint64_t sparseTo = 0; // nonzero: a sparse file of this size that begins with bytes
};

struct Case {
    const char* name;
    std::vector<File> files;
    const char* program;           // built program
    std::vector<std::string> args; // "$D" stands for the folder, "$F" for the fixtures
    int status;
    std::string out, err; // all of each, "$D" for the folder
    const char* made;     // the output that must appear; nullptr: nothing may
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The editor without a display, so that a file it loads ends it with 400.
const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
const std::string loaded = "400:Cannot enter graphic mode\n";

std::string many(char c, int n) { return std::string(std::size_t(n), c); }

std::vector<Case> cases() {
    const Bytes psf = fonttest::psf2(fonttest::Psf2{});
    Bytes padded = fonttest::gzip(psf);
    padded.insert(padded.end(), 4096, 0);
    Bytes garbage = fonttest::gzip(psf);
    garbage.insert(garbage.end(), {0, 0, 7});
    const Bytes png = pngDeclaringTheLargestSheet(), claiming = pngWithAChunkPastTheEnd();
    const std::string pngLine = "PNG: damaged PNG (8209 x 16401 pixels cannot come from " +
                                std::to_string(png.size() - 8 - 25 - 12 - 12) +
                                " bytes of image data)";
    const std::string sheetLimit = ", more than the 134635809 of the largest sheet (scale 64, "
                                   "height 16)\n";
    const Bytes gzipHead = {0x1F, 0x8B, 0x08, 0};
    const Bytes fontHead = {0xFF, 'F', 'O', 'N', 'T', ' ', ' ', ' '};
    return {
        // 1: numbers past what the sums on them can hold.
        {"bdf_glyph_box_at_the_end_of_long",
         {{"in.bdf", text(bdfBoxAtTheEdge())}},
         "vorla-convert",
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.bdf: line 6: bad BBX\n",
         nullptr},
        {"bdf_cell_at_the_end_of_long",
         {{"in.bdf", text(bdfBoxAtTheEdge("0 -9223372036854775807", "0 -4"))}},
         "vorla-convert",
         {"$D/in.bdf", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.bdf: line 2: bad FONTBOUNDINGBOX\n",
         nullptr},
        {"bdf_glyph_box_at_the_end_of_long_editor",
         {{"in.bdf", text(bdfBoxAtTheEdge())}},
         "vorla",
         {"$D/in.bdf"},
         118,
         "118:Unusable font, bad BBX\n\n",
         "",
         nullptr},
        // 2: a sample text whose picture would be gigabytes.
        {"text_of_2000_characters_at_scale_64",
         {},
         "vorla-convert",
         {"-c", "437", "-H", "16", "-s", "64", "-t", many('A', 2000), "$F/EGA.CPI", "$D/l.png"},
         2,
         "",
         "vorla-convert: the text makes a picture of 1024000 x 1024 pixels" + sheetLimit,
         nullptr},
        {"text_of_20000_characters_at_scale_64",
         {},
         "vorla-convert",
         {"-c", "437", "-H", "16", "-s", "64", "-t", many('A', 20000), "$F/EGA.CPI", "$D/l.png"},
         2,
         "",
         "vorla-convert: the text makes a picture of 10240000 x 1024 pixels" + sheetLimit,
         nullptr},
        // 6: zeros after the last member, as gzip -dc reads them; other bytes stay damage.
        {"gzip_padded_with_zeros",
         {{"in.psf.gz", padded}},
         "vorla-convert",
         {"-q", "$D/in.psf.gz", "$D/out.cpi"},
         0,
         "",
         "",
         "out.cpi"},
        {"gzip_padded_with_zeros_editor",
         {{"in.psf.gz", padded}},
         "vorla",
         {"$D/in.psf.gz"},
         400 & 0xFF,
         loaded,
         "",
         nullptr},
        {"gzip_followed_by_other_bytes",
         {{"in.psf.gz", garbage}},
         "vorla-convert",
         {"$D/in.psf.gz", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.psf.gz: byte " + std::to_string(garbage.size() - 1) +
             ": damaged gzip stream (incorrect header check)\n",
         nullptr},
        // 8: inputs that would take far more than any font needs.
        {"png_declaring_the_largest_sheet",
         {{"in.png", png}},
         "vorla-convert",
         {"-c", "437", "$D/in.png", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.png: " + pngLine + "\n",
         nullptr},
        {"png_chunk_claiming_2_GB",
         {{"in.png", claiming}},
         "vorla-convert",
         {"-c", "437", "$D/in.png", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.png: byte " + std::to_string(claimingChunkAt) +
             ": damaged PNG (a chunk of 1951551059 bytes, past the end of the file)\n",
         nullptr},
        {"png_chunk_claiming_2_GB_with_only_its_name",
         {{"in.png", Bytes(claiming.begin(), claiming.begin() + long(claimingChunkAt + 8))}},
         "vorla-convert",
         {"-c", "437", "$D/in.png", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.png: byte " + std::to_string(claimingChunkAt) +
             ": damaged PNG (a chunk of 1951551059 bytes, past the end of the file)\n",
         nullptr},
        {"gzip_of_one_63_MiB_bdf_line",
         {{"in.bdf.gz", gzipOfBdfWithALongLine()}},
         "vorla-convert",
         {"$D/in.bdf.gz", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.bdf.gz: line 2: line too long (more than 1024 bytes)\n",
         nullptr},
        {"gzip_of_one_63_MiB_bdf_line_editor",
         {{"in.bdf.gz", gzipOfBdfWithALongLine()}},
         "vorla",
         {"$D/in.bdf.gz"},
         118,
         "118:Unusable font, line too long\n\n",
         "",
         nullptr},
        {"sparse_file_of_10_GiB",
         {{"in.psf.gz", gzipHead, sparseSize}},
         "vorla-convert",
         {"$D/in.psf.gz", "$D/out.cpi"},
         2,
         "",
         "vorla-convert: $D/in.psf.gz: larger than 64 MiB, more than any font\n",
         nullptr},
        {"sparse_file_of_10_GiB_editor",
         {{"in.psf.gz", gzipHead, sparseSize}},
         "vorla",
         {"$D/in.psf.gz"},
         118,
         "118:Unusable font, larger than 64 MiB\n\n",
         "",
         nullptr},
        // A FONT file's records could lie anywhere in it, but none of this size is a font.
        {"sparse_font_file_of_10_GiB_editor",
         {{"in.cpi", fontHead, sparseSize}},
         "vorla",
         {"$D/in.cpi"},
         118,
         "118:Unusable font, larger than 64 MiB\n\n",
         "",
         nullptr},
    };
}

class Hostile : public testing::TestWithParam<Case> {};

TEST_P(Hostile, StatusLineAndNoOutput) {
    const Case& c = GetParam();
    Scratch dir;
    for (const File& f : c.files) {
        if (f.sparseTo) {
            ASSERT_TRUE(makeSparseFile((dir / f.name).string(), f.bytes, f.sparseTo));
        } else {
            writeBytes(dir / f.name, f.bytes);
        }
    }
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(expand(a, dir.path.string()));
    RunOptions options;
    options.env = noDisplay;
    const Outcome r = runProgram(builtProgram(c.program), args, options);
    RecordProperty("milliseconds", int(r.seconds * 1000));
    ASSERT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, expand(c.out, dir.path.string()));
    EXPECT_EQ(r.err, expand(c.err, dir.path.string()));
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(dir.path)) {
        const std::string name = e.path().filename().string();
        if (std::none_of(c.files.begin(), c.files.end(),
                         [&](const File& f) { return f.name == name; }))
            made.push_back(name);
    }
    EXPECT_EQ(made, c.made ? std::vector<std::string>{c.made} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Inputs, Hostile, testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace safety
