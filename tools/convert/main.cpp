// vorla-convert [options] INPUT... OUTPUT: fonts between FONT files, the Linux console's PSF,
// BDF and PNG pictures. The work is in the convert room; this reads the command line, gives the
// work the file routines and reports.
#include "convert/convert_files.h"
#include "convert/pack.h"
#include "convert/review.h"
#include "files/printed_name.h"
#include "files/replace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <new>
#include <string>

namespace {

const char* const version = "1.3a";
const char* const usage = "usage: vorla-convert [options] INPUT... OUTPUT";
const char* const packUsage = "usage: vorla-convert --check [-o PICTURE.png] FILE\n"
                              "       vorla-convert --unify CP FILE OUTPUT";
const char* const reviewUsage =
    "usage: vorla-convert --diff [-c LIST] [-H LIST] [-o PICTURE.png] BEFORE AFTER\n"
    "       vorla-convert --dump [-c LIST] [-H LIST] FILE";
// The kinds' sentence of the help, from the table of kinds, in lines of at most this many
// characters.
constexpr std::size_t helpWidth = 85;

// A paragraph in lines of at most `width` characters, broken at blanks.
std::string wrapped(const std::string& text, std::size_t width) {
    std::string out, line;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return out + line + "\n";
}

// The sentence on the kinds and the --format line come of the table of kinds.
std::string helpText() {
    return wrapped(kindsHelp(), helpWidth) +
           "Input kinds are known by their content, the output's by its extension. Inputs for the\n"
           "same code page and height fill, each after the first, only the characters still "
           "blank.\n"
           "\n"
           "  -c, --codepage LIST  code pages (numbers, comma-separated) to take from a FONT,\n"
           "                       DRFONT or yaff input, or to give the glyphs of any other input\n"
           "  -H, --height LIST    heights (8, 14, 16) to take from a FONT, DRFONT, yaff, PCF or\n"
           "                       OTB input, or to draw a TrueType or OpenType one at (default\n"
           "                       16; for a FONT or yaff file all three)\n"
           "      --size PX        draw TrueType and OpenType fonts at PX pixels per em, not at "
           "the\n"
           "                       largest that fits the cell\n"
           "  -f, --format KIND    the output's kind: " +
           formatWords() + "\n" +
           "      --fit            fonts of 1 to 32 rows to the nearest of 8, 14 and 16, and 5 to "
           "7\n"
           "                       pixels wide to 8\n"
           "      --missing        list each byte left blank, with its character, on standard "
           "output\n"
           "      --psf1           write PSF version 1, for old tools\n"
           "      --bytes          BDF encodings are the code page's byte values, not Unicode\n"
           "  -s, --scale N        PNG: picture pixels per glyph pixel, each way (default 4)\n"
           "  -t, --text TEXT      PNG: a line of TEXT (UTF-8) set in the font, not the sheet\n"
           "      --check          FILE (FONT or DRFONT): list each character whose glyph differs\n"
           "                       between the code pages that hold it, the pages grouped by "
           "glyph\n"
           "      --unify CP       FILE OUTPUT: every character takes code page CP's glyph in "
           "every\n"
           "                       page that holds it; OUTPUT is a FONT file\n"
           "      --diff           BEFORE AFTER: list each glyph that differs, by code page, "
           "height\n"
           "                       and byte, or by character, and what one file alone has\n"
           "      --dump           FILE: every glyph as text that changes only where a glyph "
           "does\n"
           "                       (for git's textconv)\n"
           "  -o, --output PICTURE with --check or --diff: draw those glyphs in a PNG\n"
           "  -q, --quiet          no warnings and no line when done\n"
           "  -h, --help           this text\n"
           "  -V, --version        the version\n"
           "\n"
           "Exit status: 0 done, 1 an input cannot be read or is of no known kind, 2 an input is\n"
           "damaged or cannot be converted, 3 the output cannot be written, 4 wrong usage. With\n"
           "--check and --diff: 0 no glyph differs, 1 some do, 2 a file cannot be read or\n"
           "compared, 3 and 4 as above.\n";
}

enum LongOnly {
    optPsf1 = 256,
    optBytes,
    optFit,
    optMissing,
    optSize,
    optCheck,
    optUnify,
    optDiff,
    optDump
};

int wrongUsage(const std::string& what, const char* form = usage) {
    std::fprintf(stderr, "vorla-convert: %s\n%s\n", printedName(what).c_str(), form);
    return convertUsage;
}

// A whole decimal number from lo to hi.
bool number(const std::string& word, long lo, long hi, long& value) {
    if (word.empty() || word.size() > 9 ||
        word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtol(word.c_str(), nullptr, 10);
    return value >= lo && value <= hi;
}

bool numberList(const char* text, long lo, long hi, std::vector<long>& out) {
    std::string list = text;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        long v;
        if (!number(list.substr(start, comma - start), lo, hi, v)) return false;
        for (long seen : out)
            if (seen == v) return false;
        out.push_back(v);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// What --check, --unify, --diff and --dump are asked, and the first option of a conversion
// given with them (reviewOption: beside --codepage and --height, which a review takes).
struct PackCommand {
    bool check = false, unify = false, diff = false, dump = false;
    uint16_t codepage = 0;
    std::string picture;
    std::string conversionOption, reviewOption;
};

std::string optionName(const option* options, int c) {
    for (const option* o = options; o->name; o++)
        if (o->val == c) return std::string("--") + o->name;
    return std::string("-") + char(c);
}

void printNotes(const std::vector<std::string>& notes, bool quiet) {
    if (quiet) return;
    for (const std::string& note : notes)
        std::fprintf(stderr, "vorla-convert: warning: %s\n", printedName(note).c_str());
}

// A check's, a unification's or a review's report: its notes, then its trouble on standard error,
// else its lines (asked for, so shown even when quiet; the names in them printed as names are,
// the characters the fonts' own, as UTF-8) and, where there is one, what was done.
template <class Report> int printReport(const Report& report, bool quiet, bool saysDone) {
    printNotes(report.notes, quiet);
    if (!report.error.empty()) {
        std::fprintf(stderr, "vorla-convert: %s\n", printedName(report.error).c_str());
        return report.status;
    }
    for (const std::string& line : report.lines)
        std::printf("%s\n", line.c_str());
    if (saysDone && !quiet) std::printf("vorla-convert: %s\n", printedName(report.done).c_str());
    return report.status;
}

int runPack(const PackCommand& pack, int scale, bool quiet, int count, char** names) {
    if (pack.check == pack.unify)
        return wrongUsage(pack.check ? "--check and --unify are asked apart"
                                     : "--output draws a picture for --check or --diff",
                          packUsage);
    const char* name = pack.check ? "--check" : "--unify";
    if (!pack.conversionOption.empty())
        return wrongUsage(pack.conversionOption + " is no option of " + name, packUsage);
    if (pack.unify && !pack.picture.empty())
        return wrongUsage("--output draws a picture for --check", packUsage);
    if (pack.check && count != 1) return wrongUsage("--check takes one FILE", packUsage);
    if (pack.unify && count != 2)
        return wrongUsage("--unify takes a FILE and an OUTPUT", packUsage);
    const PackReport report = pack.check
                                  ? checkPack(names[0], pack.picture, scale, convertFiles)
                                  : unifyPack(pack.codepage, names[0], names[1], convertFiles);
    return printReport(report, quiet, true);
}

int runReview(const PackCommand& pack, const ConvertRequest& request, bool quiet, int count,
              char** names) {
    if (pack.diff == pack.dump || pack.check || pack.unify)
        return wrongUsage("--check, --unify, --diff and --dump are asked apart", reviewUsage);
    const char* name = pack.diff ? "--diff" : "--dump";
    if (!pack.reviewOption.empty())
        return wrongUsage(pack.reviewOption + " is no option of " + name, reviewUsage);
    if (pack.dump && !pack.picture.empty())
        return wrongUsage("--output draws a picture for --check or --diff", reviewUsage);
    if (pack.diff && count != 2)
        return wrongUsage("--diff takes a BEFORE and an AFTER", reviewUsage);
    if (pack.dump && count != 1) return wrongUsage("--dump takes one FILE", reviewUsage);
    const ReviewChoice choice{request.codepages, request.heights, {}};
    const ReviewReport report =
        pack.diff ? diffFonts(names[0], names[1], choice, pack.picture, request.scale, convertFiles)
                  : dumpFonts(names[0], choice, convertFiles);
    return printReport(report, quiet, pack.diff);
}

int run(int argc, char** argv) {
    ignoreFileSizeSignal();
    static const option options[] = {{"codepage", required_argument, nullptr, 'c'},
                                     {"height", required_argument, nullptr, 'H'},
                                     {"format", required_argument, nullptr, 'f'},
                                     {"psf1", no_argument, nullptr, optPsf1},
                                     {"bytes", no_argument, nullptr, optBytes},
                                     {"fit", no_argument, nullptr, optFit},
                                     {"missing", no_argument, nullptr, optMissing},
                                     {"size", required_argument, nullptr, optSize},
                                     {"scale", required_argument, nullptr, 's'},
                                     {"text", required_argument, nullptr, 't'},
                                     {"check", no_argument, nullptr, optCheck},
                                     {"unify", required_argument, nullptr, optUnify},
                                     {"diff", no_argument, nullptr, optDiff},
                                     {"dump", no_argument, nullptr, optDump},
                                     {"output", required_argument, nullptr, 'o'},
                                     {"quiet", no_argument, nullptr, 'q'},
                                     {"help", no_argument, nullptr, 'h'},
                                     {"version", no_argument, nullptr, 'V'},
                                     {nullptr, 0, nullptr, 0}};
    ConvertRequest request;
    bool quiet = false, psf1 = false;
    PackCommand pack;
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, "c:H:f:s:t:o:qhV", options, nullptr)) != -1;) {
        std::vector<long> values;
        long value;
        const bool ownOption = c == 's' || c == 'q' || c == 'o' || c == optCheck || c == optUnify ||
                               c == optDiff || c == optDump;
        if (!ownOption && pack.conversionOption.empty())
            pack.conversionOption = optionName(options, c);
        if (!ownOption && c != 'c' && c != 'H' && pack.reviewOption.empty())
            pack.reviewOption = optionName(options, c);
        switch (c) {
        case optDiff:
            pack.diff = true;
            break;
        case optDump:
            pack.dump = true;
            break;
        case optCheck:
            pack.check = true;
            break;
        case optUnify:
            if (!number(optarg, 0, 65535, value))
                return wrongUsage(std::string("--unify wants a code page number from 0 to "
                                              "65535: ") +
                                      optarg,
                                  packUsage);
            pack.unify = true;
            pack.codepage = uint16_t(value);
            break;
        case 'o':
            pack.picture = optarg;
            break;
        case 'c':
            if (!numberList(optarg, 0, 65535, values))
                return wrongUsage(std::string("--codepage wants distinct numbers from 0 to "
                                              "65535, separated by commas: ") +
                                  optarg);
            for (long v : values)
                request.codepages.push_back(uint16_t(v));
            break;
        case 'H':
            if (!numberList(optarg, 8, 16, values))
                return wrongUsage(std::string("--height wants 8, 14 or 16, separated by commas: ") +
                                  optarg);
            for (long v : values) {
                if (v != 8 && v != 14 && v != 16)
                    return wrongUsage(
                        std::string("--height wants 8, 14 or 16, separated by commas: ") + optarg);
                request.heights.push_back(int(v));
            }
            break;
        case 'f': {
            const FontKindRow* row = rowOfWord(optarg);
            if (!row || !row->convertWrites)
                return wrongUsage("--format wants " + formatWords() + ": " + optarg);
            request.format = row->output;
            break;
        }
        case optPsf1:
            psf1 = true;
            break;
        case optBytes:
            request.byteValues = true;
            break;
        case optFit:
            request.fit = true;
            break;
        case optMissing:
            request.listMissing = true;
            break;
        case optSize:
            if (!number(optarg, 1, 64, value))
                return wrongUsage(std::string("--size wants a number from 1 to 64: ") + optarg);
            request.pixelSize = int(value);
            break;
        case 's':
            if (!number(optarg, 1, 64, value))
                return wrongUsage(std::string("--scale wants a number from 1 to 64: ") + optarg);
            request.scale = int(value);
            break;
        case 't':
            request.withText = true;
            request.text = optarg;
            break;
        case 'q':
            quiet = true;
            break;
        case 'h':
            // The pack's forms under the conversion's, "usage: " left out.
            std::printf("%s\n       %s\n       %s\n\n%s", usage, packUsage + 7, reviewUsage + 7,
                        helpText().c_str());
            return convertDone;
        case 'V':
            std::printf("vorla-convert %s\n", version);
            return convertDone;
        default:
            return wrongUsage(
                optopt ? std::string("unknown option or missing value: -") + char(optopt)
                       : std::string("unknown option or missing value: ") + argv[optind - 1]);
        }
    }
    if (pack.diff || pack.dump)
        return runReview(pack, request, quiet, argc - optind, argv + optind);
    if (pack.check || pack.unify || !pack.picture.empty())
        return runPack(pack, request.scale, quiet, argc - optind, argv + optind);
    if (argc - optind < 2) return wrongUsage("an INPUT and an OUTPUT are needed");
    request.inputs.assign(argv + optind, argv + argc - 1);
    request.output = argv[argc - 1];
    if (psf1) {
        const OutputFormat named =
            request.format == OutputFormat::byName ? formatOfName(request.output) : request.format;
        if (named != OutputFormat::psf && named != OutputFormat::psf1)
            return wrongUsage("--psf1 is for a PSF output");
        request.format = OutputFormat::psf1;
    }

    const ConvertReport report = convertFonts(request, convertFiles);
    if (report.status == convertUsage) return wrongUsage(report.error);
    // What is said names the files: printed as names are.
    if (!quiet)
        for (const std::string& note : report.notes)
            std::fprintf(stderr, "vorla-convert: warning: %s\n", printedName(note).c_str());
    if (report.status != convertDone) {
        std::fprintf(stderr, "vorla-convert: %s\n", printedName(report.error).c_str());
        return report.status;
    }
    // Asked for by name, so shown even when quiet.
    for (const std::string& line : report.missing)
        std::printf("%s\n", line.c_str());
    if (!quiet) std::printf("vorla-convert: %s\n", printedName(report.done).c_str());
    return convertDone;
}

} // namespace

// No input ends the program by an exception: a file or a picture too large for the memory
// left is refused like any other.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("vorla-convert: not enough memory\n", stderr);
        return convertDamaged;
    }
}
